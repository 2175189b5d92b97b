#include "lib/HtmlExport.h"

#include "platform/RichEdit.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Fonts.h"
#include "platform/rtf/LongParagraphs.h"
#include "platform/rtf/Pictures.h"

#include <QBuffer>
#include <QList>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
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

struct Paragraph {
    QString align = QStringLiteral("left"); // justified paragraphs are written as left-aligned
    bool bullet = false;

    bool operator==(const Paragraph &o) const { return align == o.align && bullet == o.bullet; }
    QString opening() const
    {
        return QStringLiteral("<%1 STYLE=\"text-align: %2;\">").arg(tag(), align);
    }
    QString closing() const { return QStringLiteral("</%1>").arg(tag()); }
    QString tag() const { return bullet ? QStringLiteral("LI") : QStringLiteral("P"); }
};

Paragraph paragraphOf(const QTextBlock &block)
{
    Paragraph p;
    const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        p.align = QStringLiteral("right");
    else if (a & Qt::AlignHCenter)
        p.align = QStringLiteral("center");
    p.bullet = block.textList() != nullptr;
    return p;
}

// --- Character formats ----------------------------------------------------

// A character format as the document writes it; two formats that write the
// same tags are the same format.
struct RunFormat {
    QString opening;
    QString closing;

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
            const QColor bg = fmt.background().color();
            extra += QStringLiteral(" background-color: #%1;")
                         .arg(QString::asprintf("%02X%02X%02X", bg.red(), bg.green(), bg.blue()));
        }
        if (fmt.fontCapitalization() == QFont::AllUppercase)
            extra += QStringLiteral(" text-transform: uppercase;");
        else if (fmt.fontCapitalization() == QFont::SmallCaps)
            extra += QStringLiteral(" font-variant: small-caps;");

        RunFormat run;
        run.opening = QStringLiteral("<SPAN style=\"color: #%1; font-size: %2pt; font-family: %3;%4\">")
                          .arg(QString::asprintf("%02X%02X%02X", colour.red(), colour.green(), colour.blue()))
                          .arg(points)
                          .arg(escapedFace, extra);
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
    RunFormat startFormat; // the format in force at the start of the line
    QList<Segment> segments;
};

// The text lines of one block of a paragraph. A line that is empty takes the
// format of the break that ends it, or `end` at the block's end.
void appendLines(const QTextBlock &block, const Paragraph &paragraph, const QTextCharFormat &end,
                 const FormatWriter &writer, QList<TextLine> &lines)
{
    TextLine line{paragraph, {}, {}};
    bool started = false; // the line's start format is known
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Objects are no text: what the editor keeps unseen (hidden text, a
        // footnote) never goes into the e-mail.
        if (!fragment.isValid() || Rtf::IsKeptObject(fragment.charFormat()))
            continue;
        if (fragment.charFormat().isImageFormat()) {
            const QString markup = pictureMarkup(fragment.charFormat().toImageFormat(), *block.document());
            if (!markup.isEmpty()) {
                const RunFormat run = writer.runOf(fragment.charFormat());
                if (!started) {
                    line.startFormat = run;
                    started = true;
                }
                for (int i = 0; i < fragment.length(); ++i)
                    line.segments.append({QString(), run, markup});
            }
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
                line.segments.append({text.mid(from, i - from), run});
            if (i == text.size())
                break;
            lines.append(line); // ended by a line break
            line = TextLine{paragraph, {}, {}};
            started = false;
            from = i + 1;
        }
    }
    if (!started)
        line.startFormat = writer.runOf(end);
    lines.append(line);
}

QList<TextLine> textLines(const QTextDocument &document, const FormatWriter &writer)
{
    QList<TextLine> lines;
    if (document.isEmpty())
        return lines;
    // A paragraph held in several blocks goes on in the next block after a
    // soft line break, in the format of the separator (LongParagraphs.h).
    Paragraph paragraph;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block == document.begin() || !Rtf::IsSoftContinuation(block))
            paragraph = paragraphOf(block);
        const QTextBlock next = block.next();
        appendLines(block, paragraph, Rtf::IsSoftContinuation(next) ? next.charFormat() : block.charFormat(),
                    writer, lines);
    }
    return lines;
}

// Writes the characters of a line; a space after a space is "&nbsp;".
void writeText(const QString &text, QChar &previous, QString &out)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') && previous == QLatin1Char(' '))
            out += QStringLiteral("&nbsp;");
        else
            appendEscaped(c, out);
        previous = c;
    }
}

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

    Paragraph paragraph;
    RunFormat format = writer.runOf(defaultFormat);
    out << paragraph.opening() << format.opening;

    bool first = true;
    for (const TextLine &line : textLines(document, writer)) {
        QString text = first ? QString() : QStringLiteral("<BR>");
        first = false;
        if (!(line.paragraph == paragraph) || line.paragraph.bullet) {
            text += format.closing + paragraph.closing() + line.paragraph.opening() + line.startFormat.opening;
            paragraph = line.paragraph;
            format = line.startFormat;
        }
        QChar previous;
        for (const Segment &segment : line.segments) {
            if (!(segment.format == format)) {
                text += format.closing + segment.format.opening;
                format = segment.format;
            }
            if (!segment.markup.isEmpty()) {
                text += segment.markup;
                previous = QChar();
                continue;
            }
            writeText(segment.text, previous, text);
        }
        out << text;
    }

    out << format.closing << paragraph.closing() << QString();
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
