#pragma once
// Our RTF reader and writer on QTextDocument.
#include <QByteArray>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace Rtf {

// A character format property: the Windows character set (\fcharset) of the
// format's font when it is not ANSI, so that a save names the font as it was read.
constexpr int kFontCharsetProperty = QTextFormat::UserProperty + 1;

// True when the data starts like an RTF document ("{\rtf", after blanks or a UTF-8 byte-order mark).
bool LooksLikeRtf(const QByteArray &data);

// Reads an RTF document and inserts its content at the cursor, replacing the
// cursor's selection. Text with no explicit font or colour takes
// defaultFormat's; text with no size takes RTF's default of 12 points.
// Returns false, leaving the document unchanged, when the data is not RTF.
bool Read(const QByteArray &data, QTextCursor &cursor, const QTextCharFormat &defaultFormat);

// Writes the whole document as RichEdit-style RTF.
QByteArray Write(const QTextDocument &document, const QTextCharFormat &defaultFormat);

} // namespace Rtf
