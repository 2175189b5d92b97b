// Writes a QTextDocument as RTF in the form the Windows rich-edit control
// writes: Windows-1252 text with \'hh escapes, \uN? for the other
// characters, a font and a colour table, \par after every paragraph and
// bullets as {\pntext ...}{\*\pn ...}.
#include "platform/rtf/Codec.h"
#include "platform/rtf/Codepages.h"
#include "platform/rtf/CharKinds.h"
#include "platform/rtf/Fonts.h"
#include "platform/rtf/Kept.h"
#include "platform/rtf/WriterTables.h"
#include "platform/rtf/Lists.h"
#include "platform/rtf/LongParagraphs.h"
#include "platform/rtf/Pictures.h"

#include <QHash>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

namespace Rtf {

namespace {

constexpr qreal kTwipsPerPixel = 15.0;
constexpr int kListIndent = 360; // twips per list level

struct RunProps {
    int font = 0;
    int halfPoints = 0;
    int color = 0;
    bool bold = false;
    bool italic = false;
    int underline = 0; // an UnderlineKind
    int strike = 0;    // 0 none, 1 \strike, 2 \striked1
    int vertical = 0;  // 0 normal, 1 superscript, 2 subscript
    int caps = 0;      // 0 none, 1 \caps, 2 \scaps
    int raise = 0;     // half-points, \up (positive) or \dn
    int raiseScale = 0; // {\*\updnprop}
    int highlight = 0; // colour indices of \highlight, \chcbpat, \cb, \chcfpat and \ulc
    int shading = 0;
    int background = 0;
    int pattern = 0;
    int underlineColor = 0;
    int shadingPercent = 0;
};

class Writer {
public:
    Writer(const QTextDocument &document, const QTextCharFormat &defaultFormat);
    QByteArray write();

private:
    int fontIndex(const QString &family, int charset = 0);
    void fontName(const QString &name, int charset, QByteArray &out);
    int colorIndex(QRgb rgb);
    const RunProps &propsOf(int formatIndex, const QTextCharFormat &format);
    RunProps toProps(const QTextCharFormat &format);
    void writeBlock(const QTextBlock &block);
    bool enterTables(const QTextBlock &block);
    void writeCellWords();
    void writeParagraphEnd(const QTextBlock &block);
    void writeFragment(const QTextFragment &fragment);
    void writePicture(const QTextFragment &fragment, const QTextImageFormat &format);
    void writeKept(const QByteArray &kept, int count);
    void appendKept(const QByteArray &kept, QByteArray &out);
    void openField(const QTextCharFormat &format);
    void closeField();
    void openGroup();
    void closeGroup();
    void writeParagraphStart(const QTextBlock &block, const QTextBlock &previous);
    void writeSoftBreak(const QTextBlock &block);
    void writeBullet(const QTextBlock &block, bool describe);
    void writeListItem(const QTextBlock &block, bool describe);
    QByteArray pnText(const char *destination, const QString &text);
    void writeProps(const RunProps &p);
    void word(const char *control);
    void word(const char *control, int value);
    void text(const QString &s, QByteArray &out);
    void text(const QString &s) { text(s, m_body); }

    const QTextDocument &m_doc;
    QString m_defaultFamily;
    int m_defaultHalfPoints;
    QRgb m_defaultColor;
    struct FontEntry {
        QString family;
        int charset;
    };
    QList<FontEntry> m_fonts;
    QHash<QPair<QString, int>, int> m_fontIndex;
    enum class TextMode : quint8 { Ansi, Unicode, Symbol };
    static TextMode textMode(int charset);
    TextMode m_textMode = TextMode::Ansi; // how the text of the font in force is written
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QHash<int, RunProps> m_props;
    int m_symbolFont = -1;
    RunProps m_current;
    bool m_haveCurrent = false;
    // Groups the body has open: the properties in force outside each of them.
    struct OpenGroup {
        RunProps current;
        bool haveCurrent;
    };
    QList<OpenGroup> m_groups;
    int m_fieldId = 0;  // the field whose result is being written, 0: none
    qsizetype m_hiddenEnd = -1; // where the last hidden group written ends
    qsizetype m_loneShppictEnd = -1; // where a picture that a \nonshppict would join ends
    QTextBlock m_previous;
    ListTableWriter m_lists;
    QTextBlock m_paragraph;  // the first block of the paragraph being written
    bool m_held = false;     // the paragraph goes on in the next block (LongParagraphs.h)
    bool m_needDelimiter = false;
    QByteArray m_body;
    TableWriter m_tables;
};

Writer::Writer(const QTextDocument &document, const QTextCharFormat &defaultFormat)
    : m_doc(document)
    , m_tables(
          document, [this](const QByteArray &kept, QByteArray &out) { appendKept(kept, out); },
          [this](QRgb rgb) { return colorIndex(rgb); })
{
    m_defaultFamily = defaultFormat.fontFamilies().toStringList().value(0);
    if (m_defaultFamily.isEmpty())
        m_defaultFamily = document.defaultFont().family();
    const qreal size = defaultFormat.fontPointSize() > 0 ? defaultFormat.fontPointSize()
                                                         : document.defaultFont().pointSizeF();
    m_defaultHalfPoints = qMax(2, qRound(size * 2));
    m_defaultColor = defaultFormat.foreground().style() != Qt::NoBrush ? defaultFormat.foreground().color().rgb()
                                                                       : qRgb(0, 0, 0);
    fontIndex(m_defaultFamily); // \deff0
}

int Writer::fontIndex(const QString &family, int charset)
{
    const QPair<QString, int> key(family, charset);
    const auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.constEnd())
        return *it;
    m_fonts.append({family, charset});
    m_fontIndex.insert(key, int(m_fonts.size() - 1));
    return int(m_fonts.size() - 1);
}

int Writer::colorIndex(QRgb rgb)
{
    rgb |= 0xFF000000;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors.append(rgb);
    m_colorIndex.insert(rgb, int(m_colors.size())); // entry 0 is "automatic"
    return int(m_colors.size());
}

RunProps Writer::toProps(const QTextCharFormat &f)
{
    RunProps p;
    QString family = FontNameOf(f);
    if (family.isEmpty())
        family = m_defaultFamily;
    p.font = fontIndex(family, qMax(0, f.intProperty(kFontCharsetProperty)));
    p.halfPoints = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
        ? qBound(2, qRound(f.fontPointSize() * 2), 3276)
        : m_defaultHalfPoints;
    p.color = colorIndex(f.foreground().style() != Qt::NoBrush ? f.foreground().color().rgb() : m_defaultColor);
    p.bold = f.fontWeight() >= QFont::DemiBold;
    p.italic = f.fontItalic();
    p.underline = UnderlineKindOf(f);
    p.strike = f.fontStrikeOut() ? (f.boolProperty(kDoubleStrikeProperty) ? 2 : 1) : 0;
    const auto va = f.verticalAlignment();
    p.vertical = va == QTextCharFormat::AlignSuperScript ? 1 : va == QTextCharFormat::AlignSubScript ? 2 : 0;
    const QFont::Capitalization caps = f.fontCapitalization();
    p.caps = caps == QFont::AllUppercase ? 1 : caps == QFont::SmallCaps ? 2 : 0;
    if (f.baselineOffset() != 0)
        p.raise = f.hasProperty(kRaiseProperty) ? f.intProperty(kRaiseProperty)
                                                 : qRound(f.baselineOffset() * p.halfPoints / 100);
    if (p.raise)
        p.raiseScale = f.intProperty(kRaiseScaleProperty);
    const auto color = [&](int property) {
        return f.hasProperty(property) ? colorIndex(f.colorProperty(property).rgb()) : 0;
    };
    p.highlight = color(kHighlightProperty);
    p.shading = color(kShadingColorProperty);
    p.background = color(kBackgroundProperty);
    p.pattern = color(kPatternColorProperty);
    p.shadingPercent = f.intProperty(kShadingPercentProperty);
    // A background given in the editor (or pasted) is written as shading.
    if (f.background().style() != Qt::NoBrush && !p.highlight && !p.shading && !p.background)
        p.shading = colorIndex(f.background().color().rgb());
    if (f.hasProperty(QTextFormat::TextUnderlineColor) && f.underlineColor().isValid())
        p.underlineColor = colorIndex(f.underlineColor().rgb());
    return p;
}

const RunProps &Writer::propsOf(int formatIndex, const QTextCharFormat &format)
{
    auto it = m_props.find(formatIndex);
    if (it == m_props.end())
        it = m_props.insert(formatIndex, toProps(format));
    return *it;
}

void Writer::word(const char *control)
{
    m_body += '\\';
    m_body += control;
    m_needDelimiter = true;
}

void Writer::word(const char *control, int value)
{
    m_body += '\\';
    m_body += control;
    m_body += QByteArray::number(value);
    m_needDelimiter = true;
}

// Writes only what differs from the properties in force.
void Writer::writeProps(const RunProps &p)
{
    const RunProps &c = m_current;
    const bool all = !m_haveCurrent;
    if (all || p.bold != c.bold)
        p.bold ? word("b") : word("b0");
    if (all || p.italic != c.italic)
        p.italic ? word("i") : word("i0");
    if (all || p.underline != c.underline)
        word(kUnderlineWords[qBound(0, p.underline, int(UnderlineKindCount) - 1)]);
    if (all || p.strike != c.strike)
        word(p.strike == 2 ? "striked1" : p.strike == 1 ? "strike" : c.strike == 2 && !all ? "striked0" : "strike0");
    if (all || p.vertical != c.vertical)
        word(p.vertical == 1 ? "super" : p.vertical == 2 ? "sub" : "nosupersub");
    if (all || p.font != c.font)
        word("f", p.font);
    m_textMode = textMode(m_fonts.at(p.font).charset);
    if (all || p.halfPoints != c.halfPoints)
        word("fs", p.halfPoints);
    if (all || p.color != c.color)
        word("cf", p.color);
    // The finer kinds are written where they differ from plain text.
    static const RunProps plain;
    const RunProps &was = all ? plain : c;
    if (p.caps != was.caps)
        word(p.caps == 1 ? "caps" : p.caps == 2 ? "scaps" : was.caps == 1 ? "caps0" : "scaps0");
    if (p.raise != was.raise || p.raiseScale != was.raiseScale) {
        if (p.raiseScale)
            m_body += "{\\*\\updnprop" + QByteArray::number(p.raiseScale) + '}';
        if (p.raise)
            word(p.raise > 0 ? "up" : "dn", qAbs(p.raise));
        else
            word(was.raise > 0 ? "up" : "dn", 0);
    }
    if (p.highlight != was.highlight)
        word("highlight", p.highlight);
    if (p.shadingPercent != was.shadingPercent)
        word("chshdng", p.shadingPercent);
    if (p.pattern != was.pattern)
        word("chcfpat", p.pattern);
    if (p.shading != was.shading)
        word("chcbpat", p.shading);
    if (p.background != was.background)
        word("cb", p.background);
    if (p.underlineColor != was.underlineColor)
        word("ulc", p.underlineColor);
    m_current = p;
    m_haveCurrent = true;
}

// A font of another character set reads its \'hh bytes in its own code
// page, and a symbol font reads every byte as a symbol: their text goes out
// as \uN (its fallback, a question mark, is skipped by readers).
Writer::TextMode Writer::textMode(int charset)
{
    if (charset == 0)
        return TextMode::Ansi;
    return CharsetCodepage(charset) == kSymbolCodepage ? TextMode::Symbol : TextMode::Unicode;
}

void Writer::text(const QString &s, QByteArray &out)
{
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x7F && m_textMode != TextMode::Symbol) {
            if (m_needDelimiter) {
                out += ' ';
                m_needDelimiter = false;
            }
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += char(c);
            continue;
        }
        if (c == '\t') {
            out += "\\tab";
            m_needDelimiter = true;
        } else if (c == 0x2028) {
            out += "\\line";
            m_needDelimiter = true;
        } else if (c < 0x20 || c == 0x7F || c == 0xFFFC || c == 0x2029) {
            continue; // control characters and object placeholders hold no text
        } else if (const unsigned char b = m_textMode == TextMode::Ansi ? Cp1252Byte(c) : 0) {
            static const char hex[] = "0123456789abcdef";
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
            m_needDelimiter = false;
        } else {
            out += "\\u";
            out += QByteArray::number(int(qint16(c)));
            out += '?';
            m_needDelimiter = false;
        }
    }
}

const char *numberStyleWord(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha: return "pnlcltr";
    case QTextListFormat::ListUpperAlpha: return "pnucltr";
    case QTextListFormat::ListLowerRoman: return "pnlcrm";
    case QTextListFormat::ListUpperRoman: return "pnucrm";
    default: return "pndec";
    }
}

bool isBulletStyle(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

// The bullet's text, then (when `describe`) the \pn description that makes
// the paragraph a list item.
void Writer::writeBullet(const QTextBlock &block, bool describe)
{
    QTextList *list = block.textList();
    const QTextListFormat::Style style = list->format().style();
    if (IsWordList(list->format())) {
        writeListItem(block, describe);
        return;
    }
    if (isBulletStyle(style)) {
        if (m_symbolFont < 0) {
            // An entry of its own: a text font of the same name keeps its code page.
            m_fonts.append({QStringLiteral("Symbol"), 2});
            m_symbolFont = int(m_fonts.size() - 1);
        }
        m_body += "{\\pntext\\f" + QByteArray::number(m_symbolFont) + "\\'b7\\tab}";
        if (describe)
            m_body += "{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(m_symbolFont) + "\\pnindent0{\\pntxtb\\'b7}}";
    } else {
        const int number = ListItemNumber(block);
        m_body += "{\\pntext\\f" + QByteArray::number(m_current.font) + ' ';
        m_needDelimiter = false;
        QString marker = ListItemText(block);
        if (marker.isEmpty())
            marker = QString::number(number) + QLatin1Char('.');
        text(marker);
        m_body += "\\tab}";
        if (describe) {
            const QTextListFormat format = list->format();
            m_body += "{\\*\\pn\\pnlvlbody\\pnf" + QByteArray::number(m_current.font) + "\\pnindent0\\pnstart"
                + QByteArray::number(number) + '\\' + numberStyleWord(style);
            if (!format.numberPrefix().isEmpty())
                m_body += pnText("pntxtb", format.numberPrefix());
            m_body += format.hasProperty(QTextFormat::ListNumberSuffix) ? pnText("pntxta", format.numberSuffix())
                                                                       : QByteArray("{\\pntxta.}");
            m_body += '}';
        }
    }
    m_needDelimiter = false;
}

// The text before or after a \pn number.
QByteArray Writer::pnText(const char *destination, const QString &s)
{
    QByteArray out = QByteArray("{\\") + destination;
    m_needDelimiter = !s.isEmpty() && (s.at(0).isLetterOrNumber() || s.at(0) == QLatin1Char(' '));
    text(s, out);
    out += '}';
    m_needDelimiter = false;
    return out;
}

// A Word list's item: the number it shows, for readers that know no list
// tables, then (when `describe`) its list and level, and the level's indents.
void Writer::writeListItem(const QTextBlock &block, bool describe)
{
    const ListTableWriter::Paragraph item = m_lists.paragraph(block);
    m_body += "{\\listtext\\f" + QByteArray::number(m_current.font) + ' ';
    m_needDelimiter = false;
    text(item.text);
    if (item.follow == 0) {
        m_body += "\\tab";
    } else if (item.follow == 1) {
        m_body += m_needDelimiter ? "  " : " ";
    }
    m_body += '}';
    m_needDelimiter = false;
    if (describe) {
        word("ls", item.ls);
        word("ilvl", item.level);
        word("fi", item.first);
        word("li", item.left);
    }
}

void Writer::writeParagraphStart(const QTextBlock &block, const QTextBlock &previous)
{
    const QTextBlockFormat bf = ParagraphFormat(block);
    const QTextBlockFormat before = ParagraphFormat(previous);
    QTextList *list = block.textList();
    // A list item that continues the list of the paragraph before it, with the
    // same layout, only needs its bullet text: the \pn description stays in force.
    if (list && previous.isValid() && previous.textList() == list
        && before.alignment() == bf.alignment()
        && before.rightMargin() == bf.rightMargin()
        && before.topMargin() == bf.topMargin()
        && before.bottomMargin() == bf.bottomMargin()
        && before.property(kParaKeptProperty) == bf.property(kParaKeptProperty)
        && before.property(kLineSpacingProperty) == bf.property(kLineSpacingProperty)
        && before.property(kLineMultipleProperty) == bf.property(kLineMultipleProperty)
        && !(bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
        writeBullet(block, false);
        return;
    }
    word("pard");
    // The paragraph's kept words come first: a style (\sN) among them gives
    // its own indents and alignment, which the words after it then set as the
    // paragraph has them, zero and left included, as office suites write them.
    const QByteArray kept = bf.property(kParaKeptProperty).toByteArray();
    bool styled = false;
    for (qsizetype at = kept.indexOf("\\s"); at >= 0 && !styled; at = kept.indexOf("\\s", at + 2))
        styled = at + 2 < kept.size() && kept.at(at + 2) >= '0' && kept.at(at + 2) <= '9';
    if (!kept.isEmpty()) {
        appendKept(kept, m_body);
        m_needDelimiter = true;
    }
    if (list) {
        writeBullet(block, true);
        if (!IsWordList(list->format())) {
            const int indent = kListIndent * qMax(1, list->format().indent());
            word("fi", -kListIndent);
            word("li", indent);
        }
    } else {
        if (const int fi = qRound(bf.textIndent() * kTwipsPerPixel); fi || styled)
            word("fi", fi);
        if (const int li = qRound(bf.leftMargin() * kTwipsPerPixel); li || styled)
            word("li", li);
    }
    if (const int ri = qRound(bf.rightMargin() * kTwipsPerPixel); ri || styled)
        word("ri", ri);
    if (const int sb = qRound(bf.topMargin() * kTwipsPerPixel); sb || styled)
        word("sb", sb);
    if (const int sa = qRound(bf.bottomMargin() * kTwipsPerPixel); sa || styled)
        word("sa", sa);
    const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignRight)
        word("qr");
    else if (align & Qt::AlignHCenter)
        word("qc");
    else if (align & Qt::AlignJustify)
        word("qj");
    else if (styled)
        word("ql");
    if (bf.hasProperty(kLineSpacingProperty)) {
        word("sl", bf.intProperty(kLineSpacingProperty));
        word("slmult", bf.boolProperty(kLineMultipleProperty) ? 1 : 0);
    }
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        word("pagebb");
}

// A font's name is written in its character set's code page, as readers
// decode it; what that page cannot hold goes out as \uN.
void Writer::fontName(const QString &name, int charset, QByteArray &out)
{
    const int codepage = CharsetCodepage(charset);
    const char *codec = codepage == 0 || codepage == 1252 || codepage == kSymbolCodepage ? nullptr
                                                                                        : CodepageName(codepage);
    QStringEncoder encoder;
    QStringDecoder decoder;
    if (codec) {
        encoder = QStringEncoder(codec, QStringConverter::Flag::Stateless);
        decoder = QStringDecoder(codec, QStringConverter::Flag::Stateless);
    }
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == ';' || c < 0x20 || c == 0x7F)
            continue;
        if (c < 0x7F) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += char(c);
            continue;
        }
        QByteArray bytes;
        if (encoder.isValid() && decoder.isValid()) {
            // Kept only when it reads back as the same character.
            bytes = encoder.encode(QStringView(&qc, 1));
            if (QString(decoder.decode(bytes)) != QString(qc))
                bytes.clear();
            encoder.resetState();
            decoder.resetState();
        } else if (codepage != kSymbolCodepage) {
            if (const unsigned char b = Cp1252Byte(c))
                bytes = QByteArray(1, char(b));
        }
        static const char hex[] = "0123456789abcdef";
        for (const char b : std::as_const(bytes)) {
            out += "\\'";
            out += hex[uchar(b) >> 4];
            out += hex[uchar(b) & 15];
        }
        if (bytes.isEmpty())
            out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
    }
}

void Writer::writeBlock(const QTextBlock &block)
{
    const bool continued = m_held;
    if (continued) {
        writeSoftBreak(block);
    } else {
        if (!enterTables(block))
            return;
        writeParagraphStart(block, m_previous);
        writeCellWords();
        m_paragraph = block;
    }
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        writeFragment(fragment);
        empty = false;
    }
    if (empty)
        writeProps(toProps(block.charFormat())); // the empty line keeps its size
    m_held = IsSoftContinuation(block.next());
    if (m_held)
        return;
    // A field's group closes in its paragraph, whose mark must see the
    // paragraph's properties and not the group's.
    closeField();
    // Some readers take a paragraph whose mark is raised for a note's text.
    if (m_haveCurrent && m_current.vertical != 0)
        writeProps([this] { RunProps p = m_current; p.vertical = 0; return p; }());
    writeParagraphEnd(block);
    m_previous = m_paragraph;
}

// The blocks of a paragraph held in several blocks are parted by the soft
// line break they stand for, in the format of their separator (the block's
// character format, as Qt keeps it).
void Writer::writeSoftBreak(const QTextBlock &block)
{
    // The break belongs to a field only when the field goes on after it.
    int field = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().isValid()) {
            field = it.fragment().charFormat().intProperty(kFieldIdProperty);
            break;
        }
    }
    if (field != m_fieldId)
        closeField();
    RunProps props = propsOf(block.charFormatIndex(), block.charFormat());
    props.caps = props.raise = props.raiseScale = 0; // such text is written in groups of its own
    writeProps(props);
    word("line");
}

// Tables (WriterTables.cpp): the rows and cells to end and start before a
// paragraph, after which no list or field goes on from the paragraph before.
bool Writer::enterTables(const QTextBlock &block)
{
    const TableWriter::Step step = m_tables.enter(block, m_body, [this] { closeField(); });
    if (step == TableWriter::Moved) {
        m_previous = QTextBlock();
        m_needDelimiter = false;
    }
    return step != TableWriter::Skip;
}

void Writer::writeCellWords()
{
    if (m_tables.inTable()) {
        m_tables.paragraphWords(m_body);
        m_needDelimiter = true;
    }
}

// \par, or \cell after a cell's last paragraph: a field does not go on past it.
void Writer::writeParagraphEnd(const QTextBlock &block)
{
    if (m_tables.endsCell(block))
        closeField();
    m_tables.paragraphEnd(block, m_body);
    m_needDelimiter = false;
}

void Writer::writeFragment(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    openField(format);
    const bool kept = IsKeptObject(format);
    const QByteArray keptRtf = kept ? format.property(kKeptRtfProperty).toByteArray() : QByteArray();
    // Kept words that are no text (a section break, section settings) stand
    // before the text's properties, as they were read.
    if (kept && keptRtf.startsWith('\\') && !format.hasProperty(kKeptShownProperty)) {
        writeKept(keptRtf, fragment.length());
        return;
    }
    const RunProps &props = propsOf(fragment.charFormatIndex(), format);
    // Raised or lowered text and capitals go in a group of their own, so
    // that what makes them ends with them for every reader (some do not
    // switch capitals off as asked, or keep a raise's size).
    const bool grouped = props.raise != 0 || props.caps != 0;
    if (grouped) {
        if (!m_haveCurrent) {
            // What holds outside the group is written outside it.
            RunProps outside = props;
            outside.caps = outside.raise = outside.raiseScale = 0;
            writeProps(outside);
        }
        openGroup();
    }
    writeProps(props);
    if (format.isImageFormat())
        writePicture(fragment, format.toImageFormat());
    else if (kept)
        writeKept(keptRtf, fragment.length());
    else
        text(fragment.text());
    if (grouped)
        closeGroup();
}

// A picture is written with its groups and bytes as read (Pictures.cpp),
// once per object character.
void Writer::writePicture(const QTextFragment &fragment, const QTextImageFormat &format)
{
    for (int i = 0; i < fragment.length(); ++i) {
        if (AppendPicture(format, &m_doc, m_body, [this](const QByteArray &kept, QByteArray &out) { appendKept(kept, out); },
                          m_body.size() == m_loneShppictEnd))
            m_loneShppictEnd = m_body.size();
    }
    m_needDelimiter = false;
}

// A kept object stands for its RTF, once per object character.
void Writer::writeKept(const QByteArray &kept, int count)
{
    if (kept.isEmpty())
        return;
    const bool hidden = kept.startsWith("{\\v ");
    for (int i = 0; i < count; ++i) {
        // Hidden text that follows hidden text written in the same format
        // joins it: read back, it is one run, and a save must not change.
        if (hidden && m_hiddenEnd == m_body.size()) {
            m_body.chop(1);
            appendKept(kept.mid(4), m_body);
        } else {
            appendKept(kept, m_body);
        }
        if (hidden)
            m_hiddenEnd = m_body.size();
    }
    // Kept RTF that ends with a control word needs a delimiter before text.
    m_needDelimiter = !kept.endsWith('}');
}

void Writer::appendKept(const QByteArray &kept, QByteArray &out)
{
    AppendResolved(
        kept, out, [this](const QString &family, int charset) { return fontIndex(family, charset); },
        [this](const QColor &color) { return colorIndex(color.rgb()); });
}

// The text of a field's result is written inside the field's group, after
// the field's instruction: consecutive fragments of one field share one group.
void Writer::openField(const QTextCharFormat &format)
{
    const int id = format.intProperty(kFieldIdProperty);
    if (id == m_fieldId)
        return;
    closeField();
    const QByteArray field = format.property(kFieldRtfProperty).toByteArray();
    if (id == 0 || field.isEmpty())
        return;
    openGroup();
    appendKept(field, m_body);
    m_needDelimiter = false;
    openGroup();
    m_body += "\\fldrslt";
    m_needDelimiter = true;
    m_fieldId = id;
}

void Writer::closeField()
{
    if (m_fieldId == 0)
        return;
    closeGroup();
    closeGroup();
    m_fieldId = 0;
}

// A group keeps the properties in force outside it: they come back when it closes.
void Writer::openGroup()
{
    m_body += '{';
    m_groups.append({m_current, m_haveCurrent});
    m_needDelimiter = false;
}

void Writer::closeGroup()
{
    m_body += '}';
    const OpenGroup outer = m_groups.takeLast();
    m_current = outer.current;
    m_haveCurrent = outer.haveCurrent;
    if (m_haveCurrent)
        m_textMode = textMode(m_fonts.at(m_current.font).charset);
    m_needDelimiter = false;
}

QByteArray Writer::write()
{
    m_body.reserve(m_doc.characterCount() * 2 + 256);
    // The document's own kept parts name fonts and colours too: resolved
    // first, so that the tables hold them.
    QByteArray documentKept;
    appendKept(m_doc.rootFrame()->frameFormat().property(kDocumentKeptProperty).toByteArray(), documentKept);
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
        writeBlock(block);
    closeField();
    m_tables.finish(m_body);
    const QByteArray lists = m_lists.tables([this](const QByteArray &kept, QByteArray &to) { appendKept(kept, to); });

    QByteArray out;
    out.reserve(m_body.size() + 512);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        const FontEntry &font = m_fonts.at(i);
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + QByteArray::number(font.charset) + ' ';
        fontName(font.family, font.charset, out);
        out += ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const QRgb rgb : std::as_const(m_colors)) {
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
            + QByteArray::number(qBlue(rgb)) + ';';
    }
    out += "}\r\n";
    out += lists;
    out += documentKept;
    out += "\\viewkind4\\uc1 ";
    out += m_body;
    out += "}\r\n";
    return out;
}

} // namespace

QByteArray Write(const QTextDocument &document, const QTextCharFormat &defaultFormat)
{
    Writer writer(document, defaultFormat);
    return writer.write();
}

} // namespace Rtf
