#pragma once
// Our RTF reader and writer on QTextDocument.
//
// What the editor shows is held in ordinary Qt formats. What a template holds
// that the editor cannot show (a hidden run, a footnote, a header, a field
// without result, an unknown group) is kept as RTF, in format properties or
// in inline objects of no width, and written back at its place by a save.
#include <QByteArray>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace Rtf {

// --- Format properties ------------------------------------------------------
// Character formats:
// the Windows character set (\fcharset) of the format's font when it is not
// ANSI, so that a save names the font as it was read;
constexpr int kFontCharsetProperty = QTextFormat::UserProperty + 1;
// the name of the format's font as read (a string). Qt hashes a format's
// list of families by its type alone: formats told apart by their font only
// would share one hash, and a document of thousands of fonts would take time
// in their square to build; this property parts them. It also keeps the name
// of a font shown in the family of unknown names (see Fonts.h) for a save;
constexpr int kFontNameProperty = QTextFormat::UserProperty + 90;
// the kept RTF of an inline kept object (kKeptObject), written back in its place;
constexpr int kKeptRtfProperty = QTextFormat::UserProperty + 2;
// what a kept object shows (a footnote's number), drawn in the object's format;
constexpr int kKeptShownProperty = QTextFormat::UserProperty + 3;
// a field's result carries the kept RTF of the field before its result
// (`\field` ... `{\*\fldinst ...}`) and a number telling adjacent fields apart.
constexpr int kFieldRtfProperty = QTextFormat::UserProperty + 4;
constexpr int kFieldIdProperty = QTextFormat::UserProperty + 5;
// Pictures (QTextImageFormat, see Pictures.h), UserProperty + 10 to + 19:
// the bytes of the picture shown (QByteArray, binary); their kind (an int,
// Rtf::PictureType); the RTF of the picture's groups as read, with a place
// "\x02N\x02" for bytes (0: the bytes shown, N: the Nth of the other bytes);
// the other bytes (QVariantList of QByteArray: an alternative picture, an
// object's data); the part shown when the picture is cropped (QRectF in
// fractions of the picture); a hash of the bytes, which tells pictures apart.
constexpr int kPictureDataProperty = QTextFormat::UserProperty + 10;
constexpr int kPictureTypeProperty = QTextFormat::UserProperty + 11;
constexpr int kPictureRtfProperty = QTextFormat::UserProperty + 12;
constexpr int kPictureMoreDataProperty = QTextFormat::UserProperty + 13;
constexpr int kPictureCropProperty = QTextFormat::UserProperty + 14;
constexpr int kPictureHashProperty = QTextFormat::UserProperty + 15;
// Tables and their cells: UserProperty + 20 to + 39. A table read from RTF
// keeps in its format, for each row, the row's definition as read (the words
// after \trowd up to its last \cellx, as kept RTF; empty when the reader made
// the row up) and where that definition's cells went: a byte per cell, its
// first column, with kCellMerged when the cell was merged into another one;
// and the left edge of its cells in twips (Qt's margins cannot be negative).
constexpr int kTableRowsProperty = QTextFormat::UserProperty + 20;  // QByteArrayList
constexpr int kTableCellsProperty = QTextFormat::UserProperty + 21; // QByteArrayList
constexpr int kTableLeftProperty = QTextFormat::UserProperty + 22;  // int
constexpr char kCellMerged = char(0x80);
// A cell that stands for no RTF cell: the room a row narrower than the table
// leaves (the table's columns are those of all its rows).
constexpr int kCellFillerProperty = QTextFormat::UserProperty + 23;
// Block format: the empty paragraph Qt keeps in front of a table read at the
// start of the document or of a cell, where RTF has none; a save leaves it out.
constexpr int kTablePlaceholderProperty = QTextFormat::UserProperty + 24;
// Lists (QTextListFormat; see Lists.h): a Word list's kept {\list ...}
// definition and {\listoverride ...} (without their \listid and \ls), the
// Word list it belongs to (a number unique in the program's run) and its
// level (\ilvl); for other lists, the number of the first item when it is not 1.
constexpr int kListDefinitionProperty = QTextFormat::UserProperty + 40;
constexpr int kListOverrideProperty = QTextFormat::UserProperty + 41;
constexpr int kListInstanceProperty = QTextFormat::UserProperty + 42;
constexpr int kListLevelProperty = QTextFormat::UserProperty + 43;
constexpr int kListStartProperty = QTextFormat::UserProperty + 44;
// Character formats the editor shows in part (underline kinds, raised text,
// highlight): UserProperty + 50 to + 69.
// Paragraph formats: the paragraph's RTF that the reader keeps unread
// (line spacing, keep-with-next and the like), written back as it was.
constexpr int kParaKeptProperty = QTextFormat::UserProperty + 70;
// \sl as read (twips; negative: exactly) and \slmult, beside the line height shown.
constexpr int kLineSpacingProperty = QTextFormat::UserProperty + 71;
constexpr int kLineMultipleProperty = QTextFormat::UserProperty + 72;
// A paragraph of very many soft line breaks is held in several blocks (see
// LongParagraphs.h): the blocks after its first carry kSoftContinuationProperty,
// and its first the space after the paragraph, shown after its last block.
constexpr int kSoftContinuationProperty = QTextFormat::UserProperty + 75;
constexpr int kSoftSpaceAfterProperty = QTextFormat::UserProperty + 76;
// The root frame's format: the document's own RTF kept unseen (style sheet,
// information, headers, footers, page and section settings), written after
// the font and colour tables.
constexpr int kDocumentKeptProperty = QTextFormat::UserProperty + 80;

// Inline objects (the object replacement character U+FFFC in the text) that
// carry kept RTF; they take no room and are not part of the plain text.
constexpr int kKeptObject = QTextFormat::UserObject + 1;

// True when the character format is that of a kept object.
inline bool IsKeptObject(const QTextFormat &f) { return f.objectType() == kKeptObject; }

// Gives the document's layout the handlers of our inline objects (kept
// objects, pictures). Safe to call more than once.
void InstallObjectHandlers(QTextDocument *document);

// True when the data starts like an RTF document ("{\rtf", after blanks or a UTF-8 byte-order mark).
bool LooksLikeRtf(const QByteArray &data);

// Reads an RTF document and inserts its content at the cursor, replacing the
// cursor's selection. Text with no explicit font or colour takes
// defaultFormat's; text with no size takes RTF's default of 12 points.
// With `wholeDocument`, the document's own parts (style sheet, headers, page
// settings...) are kept with the document; otherwise they are kept at the
// cursor. Returns false, leaving the document unchanged, when the data is not RTF.
bool Read(const QByteArray &data, QTextCursor &cursor, const QTextCharFormat &defaultFormat,
          bool wholeDocument = false);

// Writes the whole document as RichEdit-style RTF.
QByteArray Write(const QTextDocument &document, const QTextCharFormat &defaultFormat);

} // namespace Rtf
