#include "platform/rtf/Reader.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Codepages.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace Rtf {

namespace {

// Groups nested deeper than this are skipped whole, so that absurd nesting
// costs neither memory nor time (real documents stay below a few thousand).
constexpr int kMaxDepth = 16384;
// Twips per pixel at 96 dots per inch.
constexpr qreal kTwipsPerPixel = 15.0;
// A list level is a quarter inch deeper than the one above it.
constexpr int kListIndentTwips = 360;
// Items per QTextList (see Reader::addListItem).
constexpr int kBulletChunk = 64;
constexpr int kNumberChunk = 1000;

enum Toggle { Bold, Italic, Strike };

// Windows-1252 differs from Latin-1 in 0x80-0x9F only.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Control characters other than the tab carry nothing a reader should keep,
// nor U+FFFC, which stands for an embedded object and is no character of a
// message (the writer leaves it out too).
bool isDroppedControl(char16_t c) { return (c < 0x20 && c != '\t') || c == 0x7F || c == 0xFFFC; }

void appendCp1252(QString &out, const QByteArray &bytes)
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    QChar *dst = out.data() + start;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        const char16_t c = (u >= 0x80 && u < 0xA0) ? kCp1252High[u - 0x80] : char16_t(u);
        if (!isDroppedControl(c))
            *dst++ = QChar(c);
    }
    out.resize(dst - out.constData());
}

QTextListFormat::Style listStyle(Reader::ListKind kind)
{
    switch (kind) {
    case Reader::ListKind::Decimal: return QTextListFormat::ListDecimal;
    case Reader::ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case Reader::ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case Reader::ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case Reader::ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// Word's level number formats (\levelnfc).
Reader::ListKind nfcKind(int nfc)
{
    switch (nfc) {
    case 1: return Reader::ListKind::UpperRoman;
    case 2: return Reader::ListKind::LowerRoman;
    case 3: return Reader::ListKind::UpperAlpha;
    case 4: return Reader::ListKind::LowerAlpha;
    case 23: case 255: return Reader::ListKind::Bullet;
    default: return Reader::ListKind::Decimal;
    }
}

} // namespace

struct Reader::Keyword {
    void (Reader::*handler)(const Token &, int);
    int arg;
    bool destination;
};

// Every control word the reader acts on; the others are ignored.
const Reader::Keyword *Reader::findKeyword(const Token &t)
{
    using R = Reader;
    const auto dest = [](Dest d) { return Keyword{&R::kwDestination, int(d), true}; };
    const auto chr = [](char16_t c) { return Keyword{&R::kwChar, int(c), false}; };
    const auto kw = [](void (R::*h)(const Token &, int), int arg = 0) { return Keyword{h, arg, false}; };
    static const std::unordered_map<std::string_view, Keyword> table = {
        // Destinations: tables we read, text we keep, text that is not part of the message.
        {"fonttbl", dest(Dest::FontTable)}, {"colortbl", dest(Dest::ColorTable)},
        {"listtable", dest(Dest::ListTable)}, {"listoverridetable", dest(Dest::ListOverrideTable)},
        {"pn", dest(Dest::Pn)}, {"pntext", dest(Dest::PnText)}, {"listtext", dest(Dest::PnText)},
        {"field", kw(&R::kwField)}, {"fldinst", dest(Dest::FieldInstruction)}, {"fldrslt", dest(Dest::Text)},
        {"nesttableprops", dest(Dest::Text)}, {"nonesttables", dest(Dest::Skip)},
        {"upr", dest(Dest::Upr)}, {"ud", dest(Dest::Text)},
        {"stylesheet", dest(Dest::Skip)}, {"info", dest(Dest::Skip)}, {"wgrffmtfilter", dest(Dest::Skip)},
        {"header", dest(Dest::Skip)}, {"headerl", dest(Dest::Skip)}, {"headerr", dest(Dest::Skip)},
        {"headerf", dest(Dest::Skip)}, {"footer", dest(Dest::Skip)}, {"footerl", dest(Dest::Skip)},
        {"footerr", dest(Dest::Skip)}, {"footerf", dest(Dest::Skip)}, {"pict", dest(Dest::Skip)},
        {"object", dest(Dest::Skip)}, {"objdata", dest(Dest::Skip)}, {"shp", dest(Dest::Skip)},
        {"shppict", dest(Dest::Skip)}, {"nonshppict", dest(Dest::Skip)}, {"filetbl", dest(Dest::Skip)},
        {"revtbl", dest(Dest::Skip)}, {"rsidtbl", dest(Dest::Skip)}, {"xmlnstbl", dest(Dest::Skip)},
        {"generator", dest(Dest::Skip)}, {"themedata", dest(Dest::Skip)}, {"datastore", dest(Dest::Skip)},
        {"colorschememapping", dest(Dest::Skip)}, {"latentstyles", dest(Dest::Skip)},
        {"pntxtb", dest(Dest::Skip)}, {"pntxta", dest(Dest::Skip)}, {"pnseclvl", dest(Dest::Skip)},
        {"bkmkstart", dest(Dest::Skip)}, {"bkmkend", dest(Dest::Skip)}, {"xe", dest(Dest::Skip)},
        {"tc", dest(Dest::Skip)}, {"template", dest(Dest::Skip)}, {"docvar", dest(Dest::Skip)},
        {"footnote", dest(Dest::Skip)}, {"annotation", dest(Dest::Skip)}, {"atnid", dest(Dest::Skip)},
        {"atnauthor", dest(Dest::Skip)}, {"private", dest(Dest::Skip)}, {"userprops", dest(Dest::Skip)},
        {"background", dest(Dest::Skip)}, {"mmathPr", dest(Dest::Skip)}, {"fchars", dest(Dest::Skip)},
        {"lchars", dest(Dest::Skip)}, {"pgdsctbl", dest(Dest::Skip)}, {"listpicture", dest(Dest::Skip)},
        {"ftnsep", dest(Dest::Skip)}, {"ftnsepc", dest(Dest::Skip)}, {"aftnsep", dest(Dest::Skip)},
        {"aftnsepc", dest(Dest::Skip)}, {"ftncn", dest(Dest::Skip)}, {"aftncn", dest(Dest::Skip)},
        // Characters.
        {"tab", chr('\t')}, {"line", chr(0x2028)}, {"emdash", chr(0x2014)}, {"endash", chr(0x2013)},
        {"lquote", chr(0x2018)}, {"rquote", chr(0x2019)}, {"ldblquote", chr(0x201C)},
        {"rdblquote", chr(0x201D)}, {"bullet", chr(0x2022)}, {"emspace", chr(0x2003)},
        {"enspace", chr(0x2002)}, {"qmspace", chr(0x2005)}, {"zwj", chr(0x200D)}, {"zwnj", chr(0x200C)},
        {"ltrmark", chr(0x200E)}, {"rtlmark", chr(0x200F)},
        // Paragraphs (table cells and rows: ReaderTables.cpp).
        {"par", kw(&R::kwPar)},
        {"sect", kw(&R::kwSect)}, {"page", kw(&R::kwSect)}, {"column", kw(&R::kwSect)},
        {"chftn", kw(&R::kwFootnoteMark)},
        {"pard", kw(&R::kwPard)}, {"plain", kw(&R::kwPlain)},
        {"ql", kw(&R::kwAlign, Qt::AlignLeft)}, {"qr", kw(&R::kwAlign, Qt::AlignRight)},
        {"qc", kw(&R::kwAlign, Qt::AlignHCenter)}, {"qj", kw(&R::kwAlign, Qt::AlignJustify)},
        {"qd", kw(&R::kwAlign, Qt::AlignJustify)},
        {"li", kw(&R::kwIndent, 0)}, {"lin", kw(&R::kwIndent, 0)}, {"ri", kw(&R::kwIndent, 1)},
        {"rin", kw(&R::kwIndent, 1)}, {"fi", kw(&R::kwIndent, 2)}, {"sb", kw(&R::kwIndent, 3)},
        {"sa", kw(&R::kwIndent, 4)},
        // Characters' formatting.
        {"b", kw(&R::kwToggle, Bold)}, {"i", kw(&R::kwToggle, Italic)},
        {"strike", kw(&R::kwToggle, Strike)}, {"striked", kw(&R::kwToggle, Strike)},
        {"ul", kw(&R::kwUnderline, 1)}, {"uld", kw(&R::kwUnderline, 1)}, {"uldash", kw(&R::kwUnderline, 1)},
        {"uldashd", kw(&R::kwUnderline, 1)}, {"uldashdd", kw(&R::kwUnderline, 1)},
        {"uldb", kw(&R::kwUnderline, 1)}, {"ulth", kw(&R::kwUnderline, 1)}, {"ulw", kw(&R::kwUnderline, 1)},
        {"ulwave", kw(&R::kwUnderline, 1)}, {"ulnone", kw(&R::kwUnderline, 0)},
        {"super", kw(&R::kwVertical, 1)}, {"sub", kw(&R::kwVertical, 2)},
        {"nosupersub", kw(&R::kwVertical, 0)},
        {"f", kw(&R::kwFont)}, {"fs", kw(&R::kwFontSize)}, {"cf", kw(&R::kwColor)},
        {"red", kw(&R::kwColorComponent, 0)}, {"green", kw(&R::kwColorComponent, 1)},
        {"blue", kw(&R::kwColorComponent, 2)},
        // Text encoding.
        {"u", kw(&R::kwUnicode)}, {"uc", kw(&R::kwUnicodeSkip)},
        {"ansicpg", kw(&R::kwCodepage)}, {"ansi", kw(&R::kwCodepage, 1252)},
        {"mac", kw(&R::kwCodepage, 10000)}, {"pc", kw(&R::kwCodepage, 437)},
        {"pca", kw(&R::kwCodepage, 850)}, {"deff", kw(&R::kwDefaultFont)},
        {"fcharset", kw(&R::kwFontCharset)}, {"cpg", kw(&R::kwFontCodepage)},
        // Lists: Word's list tables and RichEdit's \pn paragraphs.
        {"list", kw(&R::kwList)}, {"listid", kw(&R::kwListId)}, {"listlevel", kw(&R::kwListLevel)},
        {"levelnfc", kw(&R::kwLevelNfc)}, {"levelnfcn", kw(&R::kwLevelNfc)},
        {"listoverride", kw(&R::kwListOverride)}, {"ls", kw(&R::kwLs)}, {"ilvl", kw(&R::kwIlvl)},
        {"pnlvlblt", kw(&R::kwPnKind, int(ListKind::Bullet))},
        {"pnlvlbody", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pnlvlcont", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pnlvl", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pndec", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pnlcltr", kw(&R::kwPnKind, int(ListKind::LowerAlpha))},
        {"pnucltr", kw(&R::kwPnKind, int(ListKind::UpperAlpha))},
        {"pnlcrm", kw(&R::kwPnKind, int(ListKind::LowerRoman))},
        {"pnucrm", kw(&R::kwPnKind, int(ListKind::UpperRoman))}, {"pnstart", kw(&R::kwPnStart)},
    };
    const auto it = table.find(std::string_view(t.data, size_t(t.size)));
    return it == table.end() ? nullptr : &it->second;
}

// What the look ahead over a table (ReaderTables.cpp) needs to know of a
// control word: the destination it opens, or whether it puts text or a
// paragraph end in the document.
Reader::WordRole Reader::wordRole(const Token &t, Dest *dest)
{
    const Keyword *k = findKeyword(t);
    if (!k)
        return WordRole::Unknown;
    if (k->destination) {
        *dest = Dest(k->arg);
        return WordRole::Destination;
    }
    if (k->handler == &Reader::kwPar || k->handler == &Reader::kwChar || k->handler == &Reader::kwUnicode
        || k->handler == &Reader::kwFootnoteMark)
        return WordRole::Content;
    return k->handler == &Reader::kwPard ? WordRole::Pard : WordRole::Other;
}

bool Reader::CharProps::operator==(const CharProps &o) const
{
    return font == o.font && halfPoints == o.halfPoints && color == o.color && bold == o.bold
        && italic == o.italic && underline == o.underline && strike == o.strike && vertical == o.vertical;
}

Reader::Reader(QTextCursor &cursor, const QTextCharFormat &defaultFormat, bool wholeDocument)
    : m_cursor(cursor)
    , m_default(defaultFormat)
    , m_wholeDocument(wholeDocument)
{
    m_stack.reserve(64);
    m_stack.append(State());
}

void Reader::read(const QByteArray &data)
{
    if (m_cursor.hasSelection())
        m_cursor.removeSelectedText();
    m_hostBlockFormat = m_cursor.blockFormat();
    m_blockFormat = m_hostBlockFormat;
    m_blockCharFormat = m_cursor.blockCharFormat();
    m_blockOwned = m_cursor.block().length() == 1;

    Tokenizer tokens(data);
    m_tokens = &tokens;
    // The document is the first group; what stands around it is ignored.
    Token t = tokens.next();
    while (t.kind != Token::GroupStart && t.kind != Token::End)
        t = tokens.next();
    bool done = false;
    for (; t.kind != Token::End && !done; t = tokens.next()) {
        if (m_overflowDepth > 0 && t.kind != Token::GroupStart && t.kind != Token::GroupEnd)
            continue;
        const bool justOpened = m_groupJustOpened;
        m_groupJustOpened = false;
        switch (t.kind) {
        case Token::GroupStart:
            groupStart();
            break;
        case Token::GroupEnd:
            groupEnd();
            done = m_stack.size() == 1 && m_overflowDepth == 0;
            break;
        case Token::ControlWord:
            if (justOpened && m_ignorablePending) {
                m_ignorablePending = false;
                const Keyword *k = findKeyword(t);
                if (!k || !k->destination) {
                    state().dest = Dest::Skip;
                    break;
                }
            }
            controlWord(t);
            break;
        case Token::ControlSymbol:
            controlSymbol(t.param);
            m_groupJustOpened = justOpened && t.param == '*';
            break;
        case Token::HexByte: {
            const char b = char(t.param);
            bytes(&b, 1);
            break;
        }
        case Token::Text:
            bytes(t.data, t.size);
            break;
        case Token::Binary:
            if (m_skip > 0)
                --m_skip;
            break;
        case Token::End:
            break;
        }
    }
    finish();
}

void Reader::groupStart()
{
    m_skip = 0;
    m_ignorablePending = false;
    m_groupJustOpened = true;
    if (m_stack.size() >= kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    m_stack.append(m_stack.back());
}

void Reader::groupEnd()
{
    m_skip = 0;
    m_ignorablePending = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return; // unbalanced closing brace: nothing to close
    const bool fieldEnds = !m_fields.isEmpty() && m_fields.last().depth == m_stack.size();
    const State closed = m_stack.takeLast();
    if (fieldEnds)
        endField();
    State &outer = state();
    switch (closed.dest) {
    case Dest::FontTable:
        // An entry may end with its group instead of a semicolon.
        if (!m_fontName.trimmed().isEmpty() || !m_fontText.trimmed().isEmpty())
            commitFont();
        m_fontId = -1;
        m_fontName.clear();
        m_fontText.clear();
        break;
    case Dest::Pn:
    case Dest::PnText:
        // A bullet's text and its \pn description mark the paragraph they belong to.
        if (outer.dest == Dest::Text) {
            if (closed.dest == Dest::Pn) {
                outer.para.pnStart = closed.para.pnStart;
                m_pnDescribed = true;
            }
            if (closed.para.list != ListKind::None)
                outer.para.list = closed.para.list;
            else if (outer.para.list == ListKind::None)
                outer.para.list = ListKind::Bullet;
        }
        break;
    default:
        break;
    }
}

void Reader::controlWord(const Token &t)
{
    State &s = state();
    if (s.dest == Dest::Skip)
        return;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const Keyword *k = findKeyword(t);
    if (!k) {
        tableWord(t);
        return;
    }
    (this->*k->handler)(t, k->arg);
}

void Reader::controlSymbol(int c)
{
    State &s = state();
    if (c == '*') {
        m_ignorablePending = true;
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (c) {
    case '\\': case '{': case '}': {
        const char b = char(c);
        bytes(&b, 1);
        break;
    }
    case '~': addChar(0x00A0); break;
    case '_': addChar(0x2011); break;
    case '\t': addChar('\t'); break;
    default: break; // \- (optional hyphen), \: (index), broken escapes
    }
}

void Reader::bytes(const char *data, int size)
{
    if (m_skip > 0) {
        const int skipped = qMin(m_skip, size);
        m_skip -= skipped;
        data += skipped;
        size -= skipped;
        if (size == 0)
            return;
    }
    State &s = state();
    switch (s.dest) {
    case Dest::PnText:
        // The number a bullet's text shows ("3."): its first run of digits.
        for (int i = 0; i < size && !m_pnTextNumberRead; ++i) {
            if (data[i] >= '0' && data[i] <= '9')
                m_pnTextNumber = qMin(m_pnTextNumber, 1000000) * 10 + (data[i] - '0');
            else
                m_pnTextNumberRead = m_pnTextNumber > 0;
        }
        return;
    case Dest::FieldInstruction:
        if (!m_fields.isEmpty() && m_fields.last().instruction.size() < 1024)
            m_fields.last().instruction.append(data, qMin(size, 1024));
        return;
    case Dest::Text:
        if (s.para.itap != m_tableLevel && !cellText(data, size))
            return;
        if (!m_fields.isEmpty())
            m_fields.last().hasResult = true;
        startRun();
        if (const int cp = codepage(); cp != m_bytesCodepage) {
            decodeBytes();
            m_bytesCodepage = cp;
        }
        m_bytes.append(data, size);
        m_blockHasText = true;
        return;
    case Dest::FontTable:
    case Dest::ColorTable:
        tableText(data, size);
        return;
    default:
        return;
    }
}

void Reader::tableText(const char *data, int size)
{
    const bool fonts = state().dest == Dest::FontTable;
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != ';') {
            if (fonts && m_fontId >= 0)
                m_fontName.append(c);
            continue;
        }
        if (fonts) {
            commitFont();
        } else {
            m_colors.append(m_red < 0 && m_green < 0 && m_blue < 0
                                ? QColor()
                                : QColor(qBound(0, m_red, 255), qBound(0, m_green, 255), qBound(0, m_blue, 255)));
            m_red = m_green = m_blue = -1;
        }
    }
}

void Reader::commitFont()
{
    if (m_fontId >= 0) {
        appendFontName();
        m_fonts[m_fontId].name = m_fontText.trimmed();
    }
    m_fontName.clear();
    m_fontText.clear();
    m_fontId = -1;
}

// Font names are in their font's code page, as its text is.
void Reader::appendFontName()
{
    if (m_fontName.isEmpty() || m_fontId < 0)
        return;
    const auto ascii = std::all_of(m_fontName.cbegin(), m_fontName.cend(), [](char c) { return uchar(c) < 0x80; });
    const Font &font = m_fonts[m_fontId];
    const int cp = font.codepage ? font.codepage : m_docCodepage;
    const char *name = cp == kSymbolCodepage || cp == 1252 || ascii ? nullptr : CodepageName(cp);
    QStringDecoder decoder;
    if (name)
        decoder = QStringDecoder(name, QStringConverter::Flag::Stateless);
    if (decoder.isValid()) {
        QString text = decoder.decode(m_fontName);
        text.removeIf([](QChar c) { return isDroppedControl(c.unicode()); });
        m_fontText += text;
    } else {
        appendCp1252(m_fontText, m_fontName);
    }
    m_fontName.clear();
}

// --- Keyword handlers -------------------------------------------------------

void Reader::kwDestination(const Token &, int arg)
{
    const Dest d = Dest(arg);
    State &s = state();
    // A field result inside skipped or table text stays there; the Unicode
    // half of a \upr pair replaces its 8-bit half.
    if (d == Dest::Text && s.dest != Dest::Text && s.dest != Dest::Upr)
        return;
    s.dest = d;
    if (d == Dest::Pn || d == Dest::PnText)
        s.para.list = ListKind::None;
    if (d == Dest::PnText) {
        m_pnTextNumber = 0;
        m_pnTextNumberRead = false;
    }
}

void Reader::kwChar(const Token &, int arg)
{
    addChar(char16_t(arg));
}

void Reader::kwPar(const Token &, int)
{
    if (state().dest == Dest::Text)
        endParagraph();
}

void Reader::kwField(const Token &, int)
{
    if (state().dest == Dest::Text && m_fields.size() < 64)
        m_fields.append(Field{int(m_stack.size()), QByteArray(), false});
}

// A SYMBOL field with no result shows its character, in its font when it names one.
void Reader::endField()
{
    const Field field = m_fields.takeLast();
    static const QRegularExpression symbol(QStringLiteral(
        "^\\s*SYMBOL\\s+(0[xX][0-9a-fA-F]+|[0-9]+)(?:.*\\\\f\\s*\"([^\"]*)\")?"));
    const QRegularExpressionMatch m = symbol.match(QString::fromLatin1(field.instruction));
    if (field.hasResult || !m.hasMatch() || state().dest != Dest::Text)
        return;
    bool ok = false;
    const uint code = m.captured(1).toUInt(&ok, 0);
    if (!ok || code == 0 || code > 0xFFFF)
        return;
    QString text;
    if (code < 0x100 && !field.instruction.contains("\\u")) {
        const QByteArray byte(1, char(code));
        appendCp1252(text, byte);
    } else {
        text = QChar(char16_t(code));
    }
    if (text.isEmpty())
        return;
    startRun();
    flushRun();
    QTextCharFormat f = charFormat(state().chr);
    if (!m.captured(2).isEmpty())
        f.setFontFamilies({m.captured(2)});
    m_cursor.insertText(text, f);
    m_blockHasText = true;
}

void Reader::kwSect(const Token &t, int arg)
{
    // A section, page or column break ends the paragraph it stands in.
    if (m_blockHasText)
        kwPar(t, arg);
}

void Reader::kwFootnoteMark(const Token &, int)
{
    if (state().dest != Dest::Text)
        return;
    for (const QChar c : QString::number(++m_footnotes))
        addChar(c.unicode());
}

void Reader::kwPard(const Token &, int)
{
    state().para = ParaProps();
}

void Reader::kwPlain(const Token &, int)
{
    state().chr = CharProps();
}

void Reader::kwToggle(const Token &t, int arg)
{
    const bool on = !t.hasParam || t.param != 0;
    CharProps &c = state().chr;
    switch (arg) {
    case Bold: c.bold = on; break;
    case Italic: c.italic = on; break;
    case Strike: c.strike = on; break;
    }
}

void Reader::kwUnderline(const Token &t, int arg)
{
    state().chr.underline = arg != 0 && (!t.hasParam || t.param != 0);
}

void Reader::kwVertical(const Token &, int arg)
{
    state().chr.vertical = quint8(arg);
}

void Reader::kwFont(const Token &t, int)
{
    m_codepageKnown = false;
    const int id = t.hasParam ? t.param : 0;
    State &s = state();
    if (s.dest == Dest::FontTable) {
        m_fontId = id;
        m_fontName.clear();
        m_fontText.clear();
        m_fonts.insert(id, Font());
    } else {
        s.chr.font = id;
    }
}

void Reader::kwFontSize(const Token &t, int)
{
    // Sizes run from 1 to 1638 points; anything else means the default.
    const int halfPoints = t.hasParam ? t.param : 24;
    state().chr.halfPoints = (halfPoints >= 2 && halfPoints <= 3276) ? halfPoints : -1;
}

void Reader::kwColor(const Token &t, int)
{
    state().chr.color = t.hasParam ? t.param : 0;
}

void Reader::kwColorComponent(const Token &t, int arg)
{
    const int v = t.hasParam ? t.param : 0;
    (arg == 0 ? m_red : arg == 1 ? m_green : m_blue) = v;
}

void Reader::kwAlign(const Token &, int arg)
{
    state().para.align = Qt::Alignment(arg);
}

void Reader::kwIndent(const Token &t, int arg)
{
    // Indents beyond 22 inches are nonsense; keep them within reason.
    const int v = qBound(-31680, t.hasParam ? t.param : 0, 31680);
    ParaProps &p = state().para;
    switch (arg) {
    case 0: p.left = v; break;
    case 1: p.right = v; break;
    case 2: p.first = v; break;
    case 3: p.before = v; break;
    case 4: p.after = v; break;
    }
}

void Reader::kwUnicode(const Token &t, int)
{
    if (!t.hasParam)
        return;
    int n = t.param;
    if (n < 0)
        n += 65536;
    if (state().dest == Dest::FontTable && m_fontId >= 0) {
        appendFontName();
        m_fontText += QChar((n >= 0 && n <= 0xFFFF) ? char16_t(n) : char16_t(0xFFFD));
        m_skip = state().uc;
        return;
    }
    addChar((n >= 0 && n <= 0xFFFF) ? char16_t(n) : char16_t(0xFFFD));
    m_skip = state().uc;
}

void Reader::kwUnicodeSkip(const Token &t, int)
{
    state().uc = t.hasParam ? qMax(0, t.param) : 1;
}

void Reader::kwCodepage(const Token &t, int arg)
{
    m_codepageKnown = false;
    const int cp = arg ? arg : (t.hasParam ? t.param : 1252);
    if (arg == 0 || m_docCodepage == 1252)
        m_docCodepage = cp;
}

void Reader::kwDefaultFont(const Token &t, int)
{
    m_codepageKnown = false;
    m_defaultFont = t.hasParam ? t.param : 0;
}

void Reader::kwFontCharset(const Token &t, int)
{
    m_codepageKnown = false;
    if (state().dest != Dest::FontTable || m_fontId < 0)
        return;
    Font &font = m_fonts[m_fontId];
    font.charset = t.hasParam ? qMax(0, t.param) : 0;
    if (font.codepage == 0) // an explicit \cpg wins
        font.codepage = CharsetCodepage(font.charset);
}

void Reader::kwFontCodepage(const Token &t, int)
{
    m_codepageKnown = false;
    if (state().dest == Dest::FontTable && m_fontId >= 0 && t.hasParam && t.param > 0)
        m_fonts[m_fontId].codepage = t.param;
}

void Reader::kwList(const Token &, int)
{
    if (state().dest == Dest::ListTable)
        m_listDefs.append(ListDef());
}

void Reader::kwListId(const Token &t, int)
{
    const int id = t.hasParam ? t.param : 0;
    const Dest d = state().dest;
    if (d == Dest::ListTable && !m_listDefs.isEmpty()) {
        m_listDefs.last().id = id;
        if (!m_listDefIndex.contains(id))
            m_listDefIndex.insert(id, int(m_listDefs.size() - 1));
    }
    else if (d == Dest::ListOverrideTable) {
        m_overrideListId = id;
        if (m_overrideLs)
            m_overrides.insert(m_overrideLs, id);
    }
}

void Reader::kwListLevel(const Token &, int)
{
    if (state().dest == Dest::ListTable && !m_listDefs.isEmpty())
        ++m_listDefs.last().levels;
}

void Reader::kwLevelNfc(const Token &t, int)
{
    if (state().dest != Dest::ListTable || m_listDefs.isEmpty())
        return;
    ListDef &def = m_listDefs.last();
    const int level = def.levels - 1;
    if (level >= 0 && level < 9)
        def.nfc[level] = t.hasParam ? t.param : 0;
}

void Reader::kwListOverride(const Token &, int)
{
    m_overrideLs = 0;
    m_overrideListId = 0;
}

void Reader::kwLs(const Token &t, int)
{
    const int ls = t.hasParam ? t.param : 0;
    State &s = state();
    if (s.dest == Dest::ListOverrideTable) {
        m_overrideLs = ls;
        if (m_overrideListId)
            m_overrides.insert(ls, m_overrideListId);
    } else if (s.dest == Dest::Text) {
        s.para.ls = ls;
    }
}

void Reader::kwIlvl(const Token &t, int)
{
    state().para.level = qBound(0, t.hasParam ? t.param : 0, 8);
}

void Reader::kwPnStart(const Token &t, int)
{
    if (state().dest == Dest::Pn)
        state().para.pnStart = qMax(1, t.hasParam ? t.param : 1);
}

void Reader::kwPnKind(const Token &, int arg)
{
    State &s = state();
    if (s.dest != Dest::Pn)
        return;
    const ListKind kind = ListKind(arg);
    // \pnlvlblt decides; the number styles refine a numbered list only.
    if (kind == ListKind::Bullet || s.para.list != ListKind::Bullet)
        s.para.list = (kind == ListKind::Decimal && s.para.list > ListKind::Decimal) ? s.para.list : kind;
}

// --- Building the document -----------------------------------------------------

int Reader::codepage()
{
    // Asked for every piece of text: the answer for the last font is kept
    // until the font table or the document's code page change.
    const int font = m_stack.back().chr.font >= 0 ? m_stack.back().chr.font : m_defaultFont;
    if (!m_codepageKnown || font != m_codepageFont) {
        const auto it = m_fonts.constFind(font);
        m_codepage = (it != m_fonts.constEnd() && it->codepage) ? it->codepage : m_docCodepage;
        m_codepageFont = font;
        m_codepageKnown = true;
    }
    return m_codepage;
}

QStringDecoder *Reader::decoder(int codepage)
{
    auto it = m_decoders.find(codepage);
    if (it == m_decoders.end()) {
        const char *name = CodepageName(codepage);
        std::unique_ptr<QStringDecoder> d;
        if (name) {
            d = std::make_unique<QStringDecoder>(name);
            if (!d->isValid())
                d.reset();
        }
        it = m_decoders.emplace(codepage, std::move(d)).first;
    }
    return it->second.get();
}

void Reader::decodeBytes()
{
    if (m_bytes.isEmpty())
        return;
    if (m_bytesCodepage == kSymbolCodepage) {
        // Symbol fonts map their bytes to U+F000 + byte, as Windows does.
        for (const char b : std::as_const(m_bytes)) {
            const auto u = static_cast<unsigned char>(b);
            if (u >= 0x20)
                m_run.append(QChar(char16_t(0xF000 + u)));
        }
        m_bytes.clear();
        return;
    }
    QStringDecoder *d = m_bytesCodepage == 1252 ? nullptr : decoder(m_bytesCodepage);
    if (d) {
        QString text = d->decode(m_bytes);
        text.removeIf([](QChar c) { return isDroppedControl(c.unicode()); });
        m_run += text;
    } else {
        appendCp1252(m_run, m_bytes);
    }
    m_bytes.clear();
}

void Reader::startRun()
{
    if (state().para.itap != m_tableLevel)
        syncTables();
    if (m_pendingBreak) {
        flushRun();
        newBlock();
        m_pendingBreak = false;
        m_blockHasText = false;
    }
    if (!m_runActive || m_runProps != state().chr) {
        flushRun();
        m_runProps = state().chr;
        m_runActive = true;
    }
}

void Reader::addChar(char16_t c)
{
    const State &s = state();
    if (s.dest != Dest::Text || isDroppedControl(c))
        return;
    if (!m_fields.isEmpty())
        m_fields.last().hasResult = true;
    startRun();
    decodeBytes();
    m_run.append(QChar(c));
    m_blockHasText = true;
}

void Reader::flushRun()
{
    decodeBytes();
    if (!m_run.isEmpty()) {
        m_cursor.insertText(m_run, charFormat(m_runProps));
        m_run.clear();
    }
}

void Reader::endParagraph()
{
    if (state().para.itap != m_tableLevel)
        syncTables();
    flushRun();
    if (m_pendingBreak)
        newBlock();
    applyParagraph();
    m_pendingBreak = true;
    m_blockHasText = false;
}

Reader::ListKind Reader::listKindOf(const ParaProps &p) const
{
    if (p.ls > 0) {
        const int id = m_overrides.value(p.ls, 0);
        const auto def = m_listDefIndex.constFind(id);
        if (id != 0 && def != m_listDefIndex.constEnd())
            return nfcKind(m_listDefs.at(*def).nfc[p.level]);
        return ListKind::Bullet;
    }
    return p.list;
}

// The block format of a paragraph; a list item's indent comes from its list.
QTextBlockFormat Reader::blockFormat(const ParaProps &p, ListKind kind) const
{
    QTextBlockFormat bf;
    bf.setAlignment(p.align);
    if (kind == ListKind::None) {
        bf.setLeftMargin(p.left / kTwipsPerPixel);
        bf.setTextIndent(p.first / kTwipsPerPixel);
    }
    bf.setRightMargin(p.right / kTwipsPerPixel);
    bf.setTopMargin(p.before / kTwipsPerPixel);
    bf.setBottomMargin(p.after / kTwipsPerPixel);
    return bf;
}

// Opens the next paragraph with the formats in force: most paragraphs keep
// them to their end, and then cost the document one change instead of three.
void Reader::newBlock()
{
    const ParaProps &p = state().para;
    m_blockFormat = blockFormat(p, listKindOf(p));
    m_blockCharFormat = charFormat(state().chr);
    m_cursor.insertBlock(m_blockFormat, m_blockCharFormat);
    m_blockOwned = true;
}

void Reader::applyParagraph()
{
    const State &s = state();
    const ParaProps &p = s.para;
    const ListKind kind = listKindOf(p);
    const QTextBlockFormat bf = blockFormat(p, kind);
    if (bf != m_blockFormat) {
        m_cursor.setBlockFormat(bf);
        m_blockFormat = bf;
    }
    const QTextCharFormat cf = charFormat(s.chr);
    if (cf != m_blockCharFormat) {
        setBlockCharFormat(cf);
        m_blockCharFormat = cf;
    }

    const bool described = m_pnDescribed;
    m_pnDescribed = false;
    const int shownNumber = m_pnTextNumber;
    m_pnTextNumber = 0;
    m_pnTextNumberRead = false;
    if (kind == ListKind::None) {
        ++m_pnRun;
        return;
    }
    addListItem(listFor(p, kind, described, shownNumber));
}

// Paragraphs of one Word list share a list wherever they stand. RichEdit's
// bullets form a list per run of consecutive items of one kind and level (the
// level is where the bullet stands: \li plus \fi, in steps of a quarter
// inch); a \pn description with \pnstart starts a new list, or continues
// the last one of its kind and level whose numbers it carries on (as the
// number in its bullet text, when there is one, says).
Reader::ListRun *Reader::listFor(const ParaProps &p, ListKind kind, bool described, int shownNumber)
{
    if (p.ls > 0) {
        const qint64 key = (qint64(p.ls) << 16) | (p.level << 8) | int(kind);
        ListRun *&run = m_wordLists[key];
        if (!run)
            run = newList(kind, p.level + 1);
        return run;
    }
    const int indent = qBound(1, qRound((p.left + p.first) / qreal(kListIndentTwips)) + 1, 9);
    ListRun *&last = m_pnLists[(int(kind) << 4) | indent];
    // The number the item shows, when its text has one, tells better than
    // \pnstart, which some writers repeat on every item of a list.
    const int number = shownNumber > 0 ? shownNumber : p.pnStart;
    const bool continues = described && number > 0 ? last && number > 1 && last->count == number - 1
                                                    : last && last->pnRun == m_pnRun;
    if (!continues)
        last = newList(kind, indent);
    last->pnRun = m_pnRun;
    return last;
}

Reader::ListRun *Reader::newList(ListKind kind, int indent)
{
    auto run = std::make_unique<ListRun>();
    run->format.setStyle(listStyle(kind));
    run->format.setIndent(indent);
    run->chunkLimit = kind == ListKind::Bullet ? kBulletChunk : kNumberChunk;
    m_listRuns.push_back(std::move(run));
    return m_listRuns.back().get();
}

// Qt's lists touch every item each time one joins (a list of n items costs
// n squared): long lists are held in several lists of the same format, which
// show the same bullets. Numbers restart only past kNumberChunk items.
void Reader::addListItem(ListRun *run)
{
    if (!run->chunk || run->chunkSize >= run->chunkLimit) {
        run->chunk = m_cursor.createList(run->format);
        run->chunkSize = 0;
    } else {
        run->chunk->add(m_cursor.block());
    }
    ++run->chunkSize;
    ++run->count;
}

void Reader::finish()
{
    endTables();
    flushRun();
    if (m_pendingBreak) {
        // The last paragraph mark ends the last paragraph; it opens a new one
        // only when the insertion point had text after it.
        if (!m_cursor.atBlockEnd() || m_cursor.block().next().isValid())
            m_cursor.insertBlock(m_hostBlockFormat, m_cursor.blockCharFormat());
        return;
    }
    if (m_blockOwned && m_blockHasText)
        applyParagraph();
}

QTextCharFormat Reader::charFormat(const CharProps &c)
{
    const QPair<qint64, qint64> key(qint64((quint64(quint32(c.font)) << 32) | quint32(c.halfPoints)),
                                    qint64((quint64(quint32(c.color)) << 32) | (c.bold << 0) | (c.italic << 1)
                                           | (c.underline << 2) | (c.strike << 3) | (c.vertical << 4)));
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return *it;

    QTextCharFormat f = m_default;
    auto font = m_fonts.constFind(c.font >= 0 ? c.font : m_defaultFont);
    if (font == m_fonts.constEnd() || font->name.isEmpty())
        font = m_fonts.constFind(m_defaultFont);
    if (font != m_fonts.constEnd() && !font->name.isEmpty()) {
        f.setFontFamilies({font->name});
        const int charset = font->charset >= 0 ? font->charset
                                               : CodepageCharset(font->codepage ? font->codepage : m_docCodepage);
        if (charset > 0)
            f.setProperty(kFontCharsetProperty, charset);
    }
    // Text that names no size takes RTF's default of 12 points.
    f.setFontPointSize(c.halfPoints > 0 ? c.halfPoints / 2.0 : 12.0);
    if (c.color > 0 && c.color < m_colors.size() && m_colors.at(c.color).isValid())
        f.setForeground(m_colors.at(c.color));
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.vertical)
        f.setVerticalAlignment(c.vertical == 1 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    m_formats.insert(key, f);
    return f;
}

// --- Entry points ------------------------------------------------------------

bool LooksLikeRtf(const QByteArray &data)
{
    // Some writers put a UTF-8 byte-order mark in front of the document.
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool Read(const QByteArray &data, QTextCursor &cursor, const QTextCharFormat &defaultFormat, bool wholeDocument)
{
    if (!LooksLikeRtf(data) || cursor.isNull())
        return false;
    InstallObjectHandlers(cursor.document());
    // One edit block: one undo step, one change notification, one layout pass.
    cursor.beginEditBlock();
    Reader reader(cursor, defaultFormat, wholeDocument);
    reader.read(data);
    cursor.endEditBlock();
    return true;
}

} // namespace Rtf
