#include "lib/HtmlExport.h"

#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Fonts.h"
#include "platform/rtf/Lists.h"
#include "platform/rtf/LongParagraphs.h"
#include "platform/rtf/Pictures.h"

#include <QBuffer>
#include <QList>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace {

const QStringList kHeader = {
    QStringLiteral("<HTML>"),
    QStringLiteral("  <HEAD>"),
    QStringLiteral("    <TITLE><#TITLE></TITLE>"),
    QStringLiteral("  </HEAD>"),
    QStringLiteral("  <BODY>"),
};
const QStringList kFooter = {
    QStringLiteral("  </BODY>"),
    QStringLiteral("</HTML>"),
};

bool isLineEnd(QChar c)
{
    return c == QChar(0x2028) || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B);
}

// "&name;" where the character has a named entity, the character itself
// otherwise (ASCII letters, digits and "_" have none).
void appendEscaped(QChar c, QString &out)
{
    // Of ASCII, only these five have a named entity: no table search for the rest.
    const char16_t u = c.unicode();
    if (u < 0x80 && u != '"' && u != '&' && u != '<' && u != '>' && u != '\'') {
        out += c;
        return;
    }
    const QString name = HtmlEntityName(c);
    if (name.isEmpty())
        out += c;
    else
        out += QLatin1Char('&') + name + QLatin1Char(';');
}

// --- Paragraphs ---------------------------------------------------------

QString pixels(qreal value)
{
    return QString::number(qRound(value)) + QStringLiteral("px");
}

// What a paragraph looks like. The plain formats say its alignment and
// whether it is a bulleted item; what the editor shows beyond them (spacing,
// indents, a number) is added to its style, and only then.
struct Paragraph {
    QString align = QStringLiteral("left"); // justified paragraphs are written as left-aligned
    bool bullet = false;
    QString style;  // margins and indents, each as " name: value;"
    QString marker; // the number a numbered item shows, written before its text
    int hang = 0;   // the room (px) its number takes, left of the text

    bool operator==(const Paragraph &o) const
    {
        return align == o.align && bullet == o.bullet && style == o.style && marker == o.marker;
    }
    // A paragraph with spacing, an indent or a number is a box of its own,
    // opened afresh at each of its starts (a soft line break stays inside).
    bool ownBox() const { return !style.isEmpty() || !marker.isEmpty(); }
    QString opening() const
    {
        return QStringLiteral("<%1 STYLE=\"text-align: %2;%3\">").arg(tag(), align, style);
    }
    QString closing() const { return QStringLiteral("</%1>").arg(tag()); }
    QString tag() const { return bullet ? QStringLiteral("LI") : QStringLiteral("P"); }
};

void addStyle(QString &style, const char *name, qreal px)
{
    if (qRound(px) != 0)
        style += QStringLiteral(" %1: %2;").arg(QLatin1String(name), pixels(px));
}

Paragraph paragraphOf(const QTextBlock &block)
{
    Paragraph p;
    // A paragraph held in several blocks has its space after on its last.
    const QTextBlockFormat bf = Rtf::ParagraphFormat(block);
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        p.align = QStringLiteral("right");
    else if (a & Qt::AlignHCenter)
        p.align = QStringLiteral("center");

    const qreal step = block.document()->indentWidth();
    qreal left = bf.leftMargin() + bf.indent() * step;
    qreal first = bf.textIndent();
    QString listStyle;
    if (const QTextList *list = block.textList()) {
        const QTextListFormat lf = list->format();
        // Qt starts an item's text at its list's indent, the marker left of it.
        const qreal textStart = lf.indent() * step;
        if (Rtf::IsBulletStyle(lf.style())) {
            // A bulleted item, as the plain formats have it; one nested
            // deeper than the first level is moved right by its extra levels.
            p.bullet = true;
            left += textStart - step;
            if (lf.style() == QTextListFormat::ListCircle)
                listStyle = QStringLiteral(" list-style-type: circle;");
            else if (lf.style() == QTextListFormat::ListSquare)
                listStyle = QStringLiteral(" list-style-type: square;");
        } else {
            // A numbered item shows its number as the editor does; a level
            // without a number is a plain paragraph at its indent.
            left += textStart;
            p.marker = Rtf::ListItemText(block);
            if (!p.marker.isEmpty()) {
                p.hang = qMax(1, qRound(qMin(textStart, step)));
                first -= p.hang;
            }
        }
    }
    addStyle(p.style, "margin-top", bf.topMargin());
    addStyle(p.style, "margin-bottom", bf.bottomMargin());
    addStyle(p.style, "margin-left", left);
    addStyle(p.style, "margin-right", bf.rightMargin());
    addStyle(p.style, "text-indent", first);
    // Line spacing as a multiple of single spacing, or exactly so high.
    if (bf.lineHeightType() == QTextBlockFormat::ProportionalHeight && qRound(bf.lineHeight()) != 100)
        p.style += QStringLiteral(" line-height: %1%;").arg(qRound(bf.lineHeight()));
    else if (bf.lineHeightType() == QTextBlockFormat::FixedHeight)
        addStyle(p.style, "line-height", bf.lineHeight());
    p.style += listStyle;
    return p;
}

// --- Character formats ----------------------------------------------------

// "#RRGGBB", as the document writes every colour.
QString hexColour(const QColor &c)
{
    return QString::asprintf("#%02X%02X%02X", c.red(), c.green(), c.blue());
}

// A character format as the document writes it; two formats that write the
// same tags are the same format.
struct RunFormat {
    QString opening;
    QString closing;
    QString span;       // the SPAN opening alone
    bool marks = false; // a link, raised or lowered text: no place for a list number

    bool operator==(const RunFormat &o) const { return opening == o.opening; }
};

// A font's name as a CSS family: as it is when CSS reads it as a plain name
// (letters, digits, spaces, "-", "_", characters above ASCII), else as a
// quoted string with "\" and "'" escaped and control characters left out.
QString cssFamily(const QString &name)
{
    bool plain = std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-')
            || c == QLatin1Char('_');
    });
    // A word of a plain name may not start with a digit (nor "-" and a digit).
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const bool wordStart = i == 0 || name.at(i - 1) == QLatin1Char(' ');
        const QChar next = i + 1 < name.size() ? name.at(i + 1) : QChar();
        if (wordStart && (name.at(i).isDigit() || (name.at(i) == QLatin1Char('-') && (next.isDigit() || next == '-'))))
            plain = false;
    }
    if (plain)
        return name;
    QString quoted = QStringLiteral("'");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            continue;
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('\'');
}

QString faceName(const QTextCharFormat &fmt)
{
    return Rtf::FontNameOf(fmt);
}

QColor textColour(const QTextCharFormat &fmt)
{
    if (fmt.hasProperty(QTextFormat::ForegroundBrush) && fmt.foreground().style() != Qt::NoBrush)
        return fmt.foreground().color();
    return QColor();
}

bool isUnderlined(const QTextCharFormat &fmt)
{
    const auto style = fmt.underlineStyle();
    return fmt.fontUnderline()
        || (style != QTextCharFormat::NoUnderline && style != QTextCharFormat::SpellCheckUnderline);
}

// Superscript (or raised) and subscript (or lowered) text.
bool isRaised(const QTextCharFormat &fmt, bool up)
{
    const auto va = fmt.verticalAlignment();
    if (va == QTextCharFormat::AlignSuperScript || va == QTextCharFormat::AlignSubScript)
        return (va == QTextCharFormat::AlignSuperScript) == up;
    return up ? fmt.baselineOffset() > 0 : fmt.baselineOffset() < 0;
}

// A link's address, encoded and escaped for an attribute, when it is a web
// or mail address; "" otherwise (no link, an anchor, a file, a script).
QString linkAddress(const QTextCharFormat &fmt)
{
    if (!fmt.isAnchor() || fmt.anchorHref().isEmpty())
        return QString();
    const QUrl url(fmt.anchorHref());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
                           && scheme != QLatin1String("mailto")))
        return QString();
    QString out;
    for (const QChar c : QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)))
        appendEscaped(c, out);
    return out;
}

class FormatWriter {
public:
    explicit FormatWriter(const QTextCharFormat &defaultFormat)
        : m_default(defaultFormat)
    {
    }

    RunFormat runOf(const QTextCharFormat &fmt) const
    {
        QColor colour = textColour(fmt);
        if (!colour.isValid())
            colour = textColour(m_default);
        if (!colour.isValid())
            colour = Qt::black;
        const qreal size = fmt.hasProperty(QTextFormat::FontPointSize) ? fmt.fontPointSize()
                                                                        : m_default.fontPointSize();
        int points = qAbs(qRound(size));
        if (points == 0)
            points = 8;
        QString face = faceName(fmt);
        if (face.isEmpty())
            face = faceName(m_default);

        // Escaped like text, so that no face name can end the attribute, and
        // quoted for CSS when it holds what CSS would read as more than a
        // name (a ";" would start another property).
        QString escapedFace;
        for (const QChar c : cssFamily(face))
            appendEscaped(c, escapedFace);

        // What the plain formats cannot say is added where a run has it.
        QString extra;
        if (fmt.background().style() != Qt::NoBrush) {
            extra += QStringLiteral(" background-color: %1;").arg(hexColour(fmt.background().color()));
        }
        if (fmt.fontCapitalization() == QFont::AllUppercase)
            extra += QStringLiteral(" text-transform: uppercase;");
        else if (fmt.fontCapitalization() == QFont::SmallCaps)
            extra += QStringLiteral(" font-variant: small-caps;");

        RunFormat run;
        run.opening = QStringLiteral("<SPAN style=\"color: %1; font-size: %2pt; font-family: %3;%4\">")
                          .arg(hexColour(colour))
                          .arg(points)
                          .arg(escapedFace, extra);
        run.span = run.opening;
        // A link: web and mail addresses only; any other is written as its text.
        const QString href = linkAddress(fmt);
        if (!href.isEmpty())
            run.opening += QStringLiteral("<A HREF=\"%1\">").arg(href);
        const struct {
            bool on;
            const char *tag;
        } styles[] = {
            {fmt.fontWeight() >= QFont::Bold, "B"},
            {fmt.fontItalic(), "I"},
            {fmt.fontStrikeOut(), "STRIKE"},
            {isUnderlined(fmt), "U"},
            {isRaised(fmt, true), "SUP"},
            {isRaised(fmt, false), "SUB"},
        };
        QString closing;
        for (const auto &s : styles) {
            if (!s.on)
                continue;
            run.opening += QStringLiteral("<%1>").arg(QLatin1String(s.tag));
            closing.prepend(QStringLiteral("</%1>").arg(QLatin1String(s.tag)));
        }
        if (!href.isEmpty())
            closing += QStringLiteral("</A>");
        run.closing = closing + QStringLiteral("</SPAN>");
        run.marks = !href.isEmpty() || isRaised(fmt, true) || isRaised(fmt, false);
        return run;
    }

private:
    QTextCharFormat m_default;
};

// --- Text lines -------------------------------------------------------------

struct Segment {
    QString text;
    RunFormat format;
    QString markup; // written as it is (a picture), in place of text
};

// A picture as an <IMG> holding its bytes (PNG or JPEG as stored, another
// kind the editor can draw as PNG), at the size the editor shows it; "" for
// a picture that cannot be drawn.
QString pictureMarkup(const QTextImageFormat &format, const QTextDocument &document)
{
    const QByteArray bytes = format.property(Rtf::kPictureDataProperty).toByteArray();
    const auto type = Rtf::PictureType(format.intProperty(Rtf::kPictureTypeProperty));
    QByteArray data;
    QByteArray mime;
    if (type == Rtf::PictureType::Png || type == Rtf::PictureType::Jpeg) {
        data = bytes;
        mime = type == Rtf::PictureType::Png ? "image/png" : "image/jpeg";
    }
    const QSizeF size = Rtf::PictureSize(format, &document);
    if (data.isEmpty()) {
        const QImage image = Rtf::PictureImage(format, size.toSize());
        if (image.isNull())
            return QString();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        mime = "image/png";
    }
    return QStringLiteral("<IMG SRC=\"data:%1;base64,%2\" WIDTH=\"%3\" HEIGHT=\"%4\">")
        .arg(QString::fromLatin1(mime), QString::fromLatin1(data.toBase64()))
        .arg(qRound(size.width()))
        .arg(qRound(size.height()));
}

// One text line of the message: cut at paragraph ends and at line breaks
// inside a paragraph.
struct TextLine {
    Paragraph paragraph;
    bool paragraphStart = false; // the first line of its paragraph
    RunFormat startFormat;       // the format in force at the start of the line
    QList<Segment> segments;
};

// What a kept object shows (a footnote's mark), raised as the editor draws it.
QString shownMarkup(const QTextCharFormat &format)
{
    const QString shown = format.stringProperty(Rtf::kKeptShownProperty);
    if (shown.isEmpty())
        return QString();
    // A mark in a raised run is raised by the run's own tags already.
    const bool raised = isRaised(format, true);
    QString out = raised ? QString() : QStringLiteral("<SUP>");
    for (const QChar c : shown)
        appendEscaped(c, out);
    return raised ? out : out + QStringLiteral("</SUP>");
}

// The text lines of one block of a paragraph. A line that is empty takes the
// format of the break that ends it, or `end` at the block's end.
void appendLines(const QTextBlock &block, const Paragraph &paragraph, bool paragraphStart,
                 const QTextCharFormat &end, const FormatWriter &writer, QList<TextLine> &lines)
{
    TextLine line{paragraph, paragraphStart, {}, {}};
    bool started = false; // the line's start format is known
    const auto markup = [&](const QTextCharFormat &format, const QString &html, int count) {
        const RunFormat run = writer.runOf(format);
        if (!started) {
            line.startFormat = run;
            started = true;
        }
        for (int i = 0; i < count; ++i)
            line.segments.append({QString(), run, html});
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        // Objects are no text: what the editor keeps unseen (hidden text, a
        // footnote) never goes into the e-mail, but for the mark it shows.
        if (Rtf::IsKeptObject(fragment.charFormat())) {
            const QString shown = shownMarkup(fragment.charFormat());
            if (!shown.isEmpty())
                markup(fragment.charFormat(), shown, fragment.length());
            continue;
        }
        if (fragment.charFormat().isImageFormat()) {
            const QString html = pictureMarkup(fragment.charFormat().toImageFormat(), *block.document());
            if (!html.isEmpty())
                markup(fragment.charFormat(), html, fragment.length());
            continue;
        }
        const RunFormat run = writer.runOf(fragment.charFormat());
        const QString text = fragment.text();
        for (qsizetype from = 0;;) {
            qsizetype i = from;
            while (i < text.size() && !isLineEnd(text.at(i)))
                ++i;
            if (!started && (i > from || i < text.size())) {
                line.startFormat = run;
                started = true;
            }
            if (i > from)
                line.segments.append({text.mid(from, i - from), run, QString()});
            if (i == text.size())
                break;
            lines.append(line); // ended by a line break
            line = TextLine{paragraph, false, {}, {}};
            started = false;
            from = i + 1;
        }
    }
    if (!started)
        line.startFormat = writer.runOf(end);
    lines.append(line);
}

// Writes the characters of a line; a space after a space is "&nbsp;"; a tab
// keeps its width, as a browser shows it only where white space is kept.
void writeText(const QString &text, QChar &previous, QString &out)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') && previous == QLatin1Char(' '))
            out += QStringLiteral("&nbsp;");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("<SPAN style=\"white-space: pre;\">\t</SPAN>");
        else
            appendEscaped(c, out);
        previous = c;
    }
}

// --- Tables -----------------------------------------------------------------

const char *cssBorderStyle(QTextFrameFormat::BorderStyle style)
{
    switch (style) {
    case QTextFrameFormat::BorderStyle_Dotted:
    case QTextFrameFormat::BorderStyle_DotDotDash:
        return "dotted";
    case QTextFrameFormat::BorderStyle_Dashed:
    case QTextFrameFormat::BorderStyle_DotDash:
        return "dashed";
    case QTextFrameFormat::BorderStyle_Double:
        return "double";
    case QTextFrameFormat::BorderStyle_Groove:
        return "groove";
    case QTextFrameFormat::BorderStyle_Ridge:
        return "ridge";
    case QTextFrameFormat::BorderStyle_Inset:
        return "inset";
    case QTextFrameFormat::BorderStyle_Outset:
        return "outset";
    default:
        return "solid";
    }
}

// One side of a cell as the editor draws it: the cell's own border, or the
// table's where the cell has none of its own (tables made in the editor).
QString cellBorder(const QTextTableCellFormat &cell, const QTextTableFormat &table, int side)
{
    static const struct {
        QTextFormat::Property width, style, brush;
        const char *name;
    } kSides[] = {
        {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellTopBorderBrush,
         "border-top"},
        {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
         QTextFormat::TableCellRightBorderBrush, "border-right"},
        {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
         QTextFormat::TableCellBottomBorderBrush, "border-bottom"},
        {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
         QTextFormat::TableCellLeftBorderBrush, "border-left"},
    };
    const auto &s = kSides[side];
    qreal width = table.border();
    auto style = table.borderStyle();
    QBrush brush = table.borderBrush();
    if (cell.hasProperty(s.width)) {
        width = cell.doubleProperty(s.width);
        style = QTextFrameFormat::BorderStyle(cell.intProperty(s.style));
        brush = cell.brushProperty(s.brush);
    }
    if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
        return QString();
    const QColor colour = brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
    return QStringLiteral(" %1: %2 %3 %4;")
        .arg(QLatin1String(s.name), pixels(qMax<qreal>(1, width)), QLatin1String(cssBorderStyle(style)),
             hexColour(colour));
}

QString tableOpening(const QTextTable &table)
{
    const QTextTableFormat f = table.format();
    QString style = QStringLiteral("border-collapse: collapse;");
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        style += QStringLiteral(" margin-left: auto; margin-right: auto;");
    else if (a & Qt::AlignRight)
        style += QStringLiteral(" margin-left: auto;");
    else
        addStyle(style, "margin-left", f.leftMargin());
    return QStringLiteral("<TABLE CELLSPACING=\"0\" STYLE=\"%1\">").arg(style);
}

QString cellOpening(const QTextTable &table, const QTextTableCell &cell)
{
    const QTextTableFormat tf = table.format();
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    QString attributes;
    if (cell.columnSpan() > 1)
        attributes += QStringLiteral(" COLSPAN=\"%1\"").arg(cell.columnSpan());
    if (cell.rowSpan() > 1)
        attributes += QStringLiteral(" ROWSPAN=\"%1\"").arg(cell.rowSpan());

    QString style;
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    qreal width = 0;
    for (int c = cell.column(); c < cell.column() + cell.columnSpan(); ++c) {
        if (c >= widths.size() || widths.at(c).type() != QTextLength::FixedLength) {
            width = 0;
            break;
        }
        width += widths.at(c).rawValue();
    }
    addStyle(style, "width", width);
    const auto va = f.verticalAlignment();
    style += va == QTextCharFormat::AlignMiddle   ? QStringLiteral(" vertical-align: middle;")
           : va == QTextCharFormat::AlignBottom ? QStringLiteral(" vertical-align: bottom;")
                                                : QStringLiteral(" vertical-align: top;");
    for (int side = 0; side < 4; ++side)
        style += cellBorder(f, tf, side);
    if (f.background().style() != Qt::NoBrush)
        style += QStringLiteral(" background-color: %1;").arg(hexColour(f.background().color()));
    const auto padding = [&](QTextFormat::Property p) {
        return f.hasProperty(p) ? f.doubleProperty(p) : tf.cellPadding();
    };
    style += QStringLiteral(" padding: %1 %2 %3 %4;")
                 .arg(pixels(padding(QTextFormat::TableCellTopPadding)),
                      pixels(padding(QTextFormat::TableCellRightPadding)),
                      pixels(padding(QTextFormat::TableCellBottomPadding)),
                      pixels(padding(QTextFormat::TableCellLeftPadding)));
    return QStringLiteral("<TD%1 STYLE=\"%2\">").arg(attributes, style.trimmed());
}

// --- The document -----------------------------------------------------------

// Writes the text lines of a flow of paragraphs (the document, a table's
// cell), each as one line of the document: a line after another starts with
// "<BR>"; a paragraph unlike the one before closes it and opens its own; a
// change of format closes the run and opens the next. A table ends the
// paragraph before it; the line after it opens its own.
class DocumentWriter {
public:
    DocumentWriter(const FormatWriter &writer, QStringList &out)
        : m_writer(writer)
        , m_out(out)
    {
    }

    // The document's flow, opened by the default paragraph and format.
    void writeDocument(const QTextDocument &document, const QTextCharFormat &defaultFormat)
    {
        Flow flow;
        flow.format = m_writer.runOf(defaultFormat);
        flow.open = true;
        m_out << flow.paragraph.opening() << flow.format.opening;
        if (!document.isEmpty())
            writeFrame(document.rootFrame()->begin(), flow);
        if (flow.open)
            m_out << flow.format.closing << flow.paragraph.closing();
    }

private:
    struct Flow {
        Paragraph paragraph;
        RunFormat format;
        bool open = false;  // a paragraph and a format are open
        bool first = true;  // no line written yet
        Paragraph current;  // the paragraph the blocks being read belong to
    };

    void writeFrame(QTextFrame::iterator it, Flow &flow)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *frame = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(frame))
                    writeTable(*table, flow);
                else
                    writeFrame(frame->begin(), flow);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (block.blockFormat().hasProperty(Rtf::kTablePlaceholderProperty))
                continue;
            // A paragraph held in several blocks goes on in the next block
            // after a soft line break, in the format of the separator
            // (LongParagraphs.h).
            const bool start = flow.first || !Rtf::IsSoftContinuation(block);
            if (start)
                flow.current = paragraphOf(block);
            const QTextBlock next = block.next();
            QList<TextLine> lines;
            appendLines(block, flow.current, start,
                        Rtf::IsSoftContinuation(next) ? next.charFormat() : block.charFormat(), m_writer, lines);
            for (const TextLine &line : lines)
                writeLine(line, flow);
        }
    }

    void writeLine(const TextLine &line, Flow &flow)
    {
        QString text;
        bool reopen = true;
        if (flow.open) {
            if (!flow.first)
                text = QStringLiteral("<BR>");
            reopen = !(line.paragraph == flow.paragraph) || line.paragraph.bullet
                || (line.paragraphStart && line.paragraph.ownBox());
            if (reopen)
                text += flow.format.closing + flow.paragraph.closing();
        }
        const bool marker = line.paragraphStart && !line.paragraph.marker.isEmpty();
        if (reopen) {
            text += line.paragraph.opening();
            // A number stands outside a link or a raised run that starts its item.
            if (marker && line.startFormat.marks)
                text += line.startFormat.span + markerBox(line.paragraph) + QStringLiteral("</SPAN>");
            text += line.startFormat.opening;
            flow.paragraph = line.paragraph;
            flow.format = line.startFormat;
        }
        if (marker && !line.startFormat.marks)
            text += markerBox(line.paragraph);
        flow.open = true;
        flow.first = false;
        QChar previous;
        for (const Segment &segment : line.segments) {
            if (!(segment.format == flow.format)) {
                text += flow.format.closing + segment.format.opening;
                flow.format = segment.format;
            }
            if (!segment.markup.isEmpty()) {
                text += segment.markup;
                previous = QChar();
                continue;
            }
            writeText(segment.text, previous, text);
        }
        m_out << text;
    }

    // A numbered item's number in a box as wide as its hanging indent; the
    // space after it kept where white space collapses.
    static QString markerBox(const Paragraph &paragraph)
    {
        QString box = QStringLiteral("<SPAN style=\"display: inline-block; min-width: %1; text-indent: 0; white-space: pre;\">")
                          .arg(pixels(paragraph.hang));
        for (const QChar c : paragraph.marker)
            appendEscaped(c, box);
        return box + QStringLiteral("&nbsp;</SPAN>");
    }

    void close(Flow &flow)
    {
        if (flow.open)
            m_out << flow.format.closing + flow.paragraph.closing();
        flow.open = false;
    }

    void writeTable(const QTextTable &table, Flow &flow)
    {
        close(flow);
        m_out << tableOpening(table);
        for (int r = 0; r < table.rows(); ++r) {
            m_out << QStringLiteral("<TR>");
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue; // covered by a cell spanning it
                m_out << cellOpening(table, cell);
                Flow inner;
                writeFrame(cell.begin(), inner);
                close(inner);
                m_out << QStringLiteral("</TD>");
            }
            m_out << QStringLiteral("</TR>");
        }
        m_out << QStringLiteral("</TABLE>");
    }

    const FormatWriter &m_writer;
    QStringList &m_out;
};

} // namespace

QString HtmlEscapeChar(QChar c)
{
    QString out;
    appendEscaped(c, out);
    return out;
}

QStringList RichTextToHtmlLines(const QTextDocument &document, const QTextCharFormat &defaultFormat,
                                const QString &title)
{
    const FormatWriter writer(defaultFormat);
    QStringList out;
    for (QString line : kHeader)
        out << line.replace(QStringLiteral("<#TITLE>"), title);
    out << QString();
    DocumentWriter(writer, out).writeDocument(document, defaultFormat);
    out << QString();
    out << kFooter;
    return out;
}

void TJvRichEditToHtml::ConvertToHtmlStrings(TRichEdit *editor, QStringList &lines) const
{
    const QSignalBlocker blocker(editor);
    lines = RichTextToHtmlLines(*editor->document(), editor->DefaultCharFormat(), Title);
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    editor->setTextCursor(end);
}
