#pragma once
// Builds a QTextDocument from RTF tokens: keeps the group state (character
// and paragraph properties, destination, \uc count), reads the font, colour
// and list tables, decodes text through the code page in force, and inserts
// text run by run at a cursor.
#include "platform/rtf/Lists.h"
#include "platform/rtf/Pictures.h"
#include "platform/rtf/Tokenizer.h"

#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

class QTextList;

namespace Rtf {

class Reader {
public:
    Reader(QTextCursor &cursor, const QTextCharFormat &defaultFormat, bool wholeDocument = false);
    void read(const QByteArray &data);

    struct Keyword;

    // Kept: a destination the editor does not show, kept whole as RTF at its place
    // (read as Skip); KeptPart: one of the document's own parts, kept with the document.
    enum class Dest : quint8 { Text, Skip, Kept, KeptPart, FontTable, ColorTable, ListTable, ListOverrideTable, Pn, PnText, Upr, FieldInstruction,
                              PnBefore, PnAfter, Picture };
    enum class ListKind : quint8 { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

    struct CharProps {
        int font = -1;        // -1: the document's default font
        int halfPoints = -1;  // -1: RTF's default size (12 points)
        int color = 0;        // index in the colour table, 0: automatic
        int highlight = 0;    // \highlight, \chcbpat, \cb, \chcfpat, \ulc: colour indices
        int shading = 0;
        int background = 0;
        int patternColor = 0;
        int underlineColor = 0;
        int shadingPercent = 0; // \chshdng, in hundredths of a percent
        int raise = 0;        // \up (positive) or \dn (negative), half-points
        int raiseScale = 0;   // {\*\updnprop}: the size of raised text, 0: none given
        bool bold = false;
        bool italic = false;
        bool hidden = false;  // \v
        quint8 underline = 0; // an UnderlineKind
        quint8 strike = 0;    // 0 none, 1 \strike, 2 \striked1
        quint8 vertical = 0;  // 0 normal, 1 superscript, 2 subscript
        quint8 caps = 0;      // 0 none, 1 \caps, 2 \scaps
        bool operator==(const CharProps &o) const;
        bool operator!=(const CharProps &o) const { return !(*this == o); }
    };

    struct ParaProps {
        Qt::Alignment align = Qt::AlignLeft;
        int left = 0, right = 0, first = 0, before = 0, after = 0; // twips
        ListKind list = ListKind::None; // from \pn / \pntext / \listtext
        int ls = 0;                     // Word list override number
        int level = 0;
        int pnStart = 0;                // \pnstart of a \pn description, 0: none
        QString pnBefore, pnAfter;      // {\pntxtb ...} and {\pntxta ...} of a \pn description
        bool pnAfterGiven = false;
        QByteArray kept;                // words the editor does not read, kept RTF
        int lineSpacing = 0;            // \sl, twips (negative: exactly)
        bool lineMultiple = false;      // \slmult1
        bool pageBreakBefore = false;   // \pagebb
        int itap = 0;                   // table nesting of the paragraph (\intbl, \itapN), 0: none
    };

private:
    static const Keyword *findKeyword(const Token &t);

    struct State {
        CharProps chr;
        ParaProps para;
        int uc = 1;
        Dest dest = Dest::Text;
    };
    struct Font {
        QString name;
        int codepage = 0; // 0: the document's code page
        int charset = -1; // \fcharset, -1: none given
        QString family;   // the family the editor is given (shownFamily), once asked
    };

    // Token handling.
    void groupStart();
    void groupEnd();
    void controlWord(const Token &t);
    void controlSymbol(int c);
    void bytes(const char *data, int size);

    // Keyword handlers; `arg` comes from the keyword table.
    void kwDestination(const Token &t, int arg);
    void kwChar(const Token &t, int arg);
    void kwPar(const Token &t, int arg);
    void kwField(const Token &t, int arg);
    void kwSect(const Token &t, int arg);
    void kwFootnoteMark(const Token &t, int arg);
    void kwPard(const Token &t, int arg);
    void kwPlain(const Token &t, int arg);
    void kwToggle(const Token &t, int arg);
    void kwUnderline(const Token &t, int arg);
    void kwVertical(const Token &t, int arg);
    void kwFont(const Token &t, int arg);
    void kwFontSize(const Token &t, int arg);
    void kwColor(const Token &t, int arg);
    void kwColorComponent(const Token &t, int arg);
    void kwAlign(const Token &t, int arg);
    void kwIndent(const Token &t, int arg);
    void kwUnicode(const Token &t, int arg);
    void kwUnicodeSkip(const Token &t, int arg);
    void kwCodepage(const Token &t, int arg);
    void kwDefaultFont(const Token &t, int arg);
    void kwFontCharset(const Token &t, int arg);
    void kwFontCodepage(const Token &t, int arg);
    void kwList(const Token &t, int arg);
    void kwListId(const Token &t, int arg);
    void kwListOverride(const Token &t, int arg);
    void pnTextEnd(const State &closed, State &outer);
    void kwLs(const Token &t, int arg);
    void kwIlvl(const Token &t, int arg);
    void kwPnKind(const Token &t, int arg);
    void kwPnStart(const Token &t, int arg);
    void kwHidden(const Token &t, int arg);
    void kwCharColor(const Token &t, int arg);
    void kwRaise(const Token &t, int arg);
    void kwCaps(const Token &t, int arg);
    void kwRaiseScale(const Token &t, int arg);
    int canonicalFont(int id);
    int canonicalColor(int index);
    void kwShading(const Token &t, int arg);
    void kwLineSpacing(const Token &t, int arg);
    void kwParaKept(const Token &t, int arg);
    void kwDocumentKept(const Token &t, int arg);
    void kwBreak(const Token &t, int arg);
    void kwLine(const Token &t, int arg);
    void kwPicture(const Token &t, int arg);

    // Kept RTF (see Kept.h).
    enum class KeptUse : quint8 { Inline, Document, FieldPrefix, ListDefinition, ListOverride };
    void startRecording(KeptUse use, const QByteArray &opening);
    void record(const Token &t);
    void recordWord(const Token &t, QByteArray &out);
    void endRecording();
    void keepWord(const Token &t);
    void unrecordListNumber(const Token &t, KeptUse use);
    void insertKept(const QByteArray &kept, const QString &shown = QString());
    void flushKeptWords();
    void applyField(QTextCharFormat &format) const;

    // Pictures (Pictures.h): their groups are read whole by m_picture.
    bool pictureToken(const Token &t)
    {
        return (m_picture.reading() || m_picture.pending() || (t.kind == Token::ControlWord && m_groupJustOpened))
            && readPicture(t);
    }
    bool readPicture(const Token &t);
    void startPicture(const Token &t, bool starred);
    void insertPicture();

    // Document building.
    State &state() { return m_stack.back(); }
    void tableText(const char *data, int size);
    void commitFont();
    void appendFontName();
    void addChar(char16_t c);
    void startRun();
    void decodeBytes();
    void flushRun();
    void endParagraph();
    void applyParagraph();
    void newBlock();
    QTextBlockFormat blockFormat(const ParaProps &p, ListKind kind) const;
    void finish();
    // Paragraphs of very many soft line breaks, held in several blocks (LongParagraphs.h).
    void splitParagraph();
    void applyHeldParagraph();
    void endHeldParagraphs();
    void endField();
    void fieldResult();
    struct Field;
    bool insertSymbol(Field &field);
    ListKind listKindOf(const ParaProps &p) const;
    // A list as the document means it: one or more QTextLists of one format.
    struct ListRun {
        QTextListFormat format;
        QTextList *chunk = nullptr;
        int chunkSize = 0;
        int chunkLimit = 0;
        int count = 0;
        int pnRun = 0;
        int first = 1;      // the number of its first item
        int widest = 0;     // the length of the longest marker so far
        bool word = false;  // a Word list's level: its numbers come from WordLists
        QString shown;      // what the Word list's latest item shows
    };
    ListRun *listFor(const ParaProps &p, ListKind kind, bool described, int shownNumber);
    ListRun *wordListFor(const ParaProps &p);
    ListRun *newList(ListKind kind, int indent);
    void addListItem(ListRun *run);
    QTextCharFormat charFormat(const CharProps &c);
    QString shownFamily(const QString &name);
    void setBlockCharFormat(const QTextCharFormat &format);
    int codepage();
    QStringDecoder *decoder(int codepage);

    struct Recording {
        bool active = false;
        KeptUse use = KeptUse::Inline;
        int depth = 0;        // stack size of the group recorded
        bool delimit = false; // a control word was recorded last
        QByteArray bytes;
    };
    Recording m_rec;
    QByteArray m_docKept;    // the document's own parts, kept for the whole document
    QByteArray m_keptWords;  // words kept in the body, waiting for the next content
    bool m_bodyStarted = false;
    QHash<int, int> m_fontFirst;     // each font table entry -> the first entry of the same font
    QHash<QRgb, int> m_colorFirst;   // the first entry of each colour of the table
    bool m_pageBreakNext = false;  // a page break waits for the next paragraph
    bool m_blockPageBreak = false; // the current paragraph starts a page

    QTextCursor &m_cursor;
    QTextCharFormat m_default;
    bool m_wholeDocument = false; // the document's own parts go to the document, not the cursor
    QVector<State> m_stack;
    int m_overflowDepth = 0;     // groups opened beyond the depth we keep
    bool m_ignorablePending = false; // just after {\*
    bool m_groupJustOpened = false;
    int m_skip = 0;              // characters still to skip after \u
    bool m_ignorableWord = false; // the control word being handled follows {\*

    int m_docCodepage = 1252;
    bool m_codepageKnown = false; // m_codepage is the code page of m_codepageFont
    int m_codepageFont = 0;
    int m_codepage = 0;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    int m_fontId = -1;           // font being read in the font table
    QByteArray m_fontName;       // bytes of the font name not yet decoded
    QString m_fontText;          // the font name decoded so far
    QVector<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    struct Field {
        int depth = 0;           // stack size of the field's group
        QString instruction;
        bool hasResult = false;
        bool inResult = false;   // its \fldrslt is being read
        int id = 0;
        QByteArray rtf;          // the field's kept RTF before its result
        QString href;            // a link's target
    };
    QVector<Field> m_fields;     // fields being read, innermost last
    WordLists m_lists;
    int m_listId = 0;            // \listid of the {\list ...} being read
    int m_overrideLs = 0, m_overrideListId = 0;

    QString m_run;
    QByteArray m_bytes;
    int m_bytesCodepage = 0;
    CharProps m_runProps;
    bool m_runActive = false;
    bool m_pendingBreak = false;
    bool m_blockOwned = false;   // the current block is one this read created or filled from empty
    bool m_blockHasText = false;
    QTextBlockFormat m_hostBlockFormat;
    QTextBlockFormat m_blockFormat;      // what the current block was given
    QTextCharFormat m_blockCharFormat;
    int m_footnotes = 0;
    int m_pnRun = 0;             // RichEdit bullet lists: a new list after every plain paragraph
    bool m_pnDescribed = false;  // the paragraph carries a \pn description
    int m_pnTextNumber = 0;      // the number its \pntext shows, 0: none
    bool m_pnTextNumberRead = false;
    std::vector<std::unique_ptr<ListRun>> m_listRuns;
    QHash<qint64, ListRun *> m_wordLists; // by \ls and level
    QHash<int, ListRun *> m_pnLists;      // by kind and indent: the latest
    QHash<CharProps, QTextCharFormat> m_formats;
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
    int m_fontsShown = 0;        // fonts of the table given a family so far

    // Tables (ReaderTables.cpp).
    struct Tables;
    enum class TableEvent : quint8 { Content, CellEnd, RowEnd };
    struct ScannedRow;
    bool tableWord(const Token &t);
    bool cellText(const char *data, int size);
    void syncTables();
    void reachTableLevel(int level, TableEvent first);
    void openTable(int level, TableEvent first);
    void closeTable();
    void endTables();
    void tableCell(bool nested);
    void tableRow(bool nested);
    void enterCell();
    std::vector<ScannedRow> scanTable(int level, TableEvent first);
    enum class WordRole : quint8 { Unknown, Destination, Content, Pard, Other };
    static WordRole wordRole(const Token &t, Dest *dest);
    Tables &tables();
    Tokenizer *m_tokens = nullptr;
    struct TablesDeleter {
        void operator()(Tables *tables) const;
    };
    std::unique_ptr<Tables, TablesDeleter> m_tables;
    int m_tableLevel = 0; // tables open at the cursor, nested ones included
    int m_lineBreaks = 0;        // soft line breaks in the current block
    int m_heldFirst = -1;        // the first block of the paragraph held in several blocks, -1: none
    int m_readFrom = -1;         // where the read began, when it began inside such a paragraph
    PictureReader m_picture;
};

size_t qHash(const Reader::CharProps &c, size_t seed = 0);

} // namespace Rtf
