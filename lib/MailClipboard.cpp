#include "lib/MailClipboard.h"

#include "lib/HtmlExport.h"

#include <QSet>
#include <QStringList>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
        || c == QLatin1Char('\f');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Reads the tag starting at `at` (a "<"); false when what starts there is no
// tag (a "<" in text). `end` is set after it. A comment is a tag named "!--".
bool readTag(QStringView s, qsizetype at, HtmlTag *tag, qsizetype *end)
{
    if (s.mid(at).startsWith(u"<!--")) {
        const qsizetype close = s.indexOf(u"-->", at + 4);
        *end = close < 0 ? s.size() : close + 3;
        tag->text = s.mid(at, *end - at);
        tag->name = QStringLiteral("!--");
        tag->closing = false;
        return true;
    }
    qsizetype i = at + 1;
    tag->closing = i < s.size() && s.at(i) == QLatin1Char('/');
    if (tag->closing)
        ++i;
    const qsizetype nameStart = i;
    if (i >= s.size() || !(isAsciiLetter(s.at(i)) || s.at(i) == QLatin1Char('!')))
        return false;
    while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('!')))
        ++i;
    tag->name = s.mid(nameStart, i - nameStart).toString().toLower();
    // To the ">" that ends the tag, past quoted attribute values.
    QChar quote;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            break;
        }
    }
    *end = qMin(s.size(), i + 1);
    tag->text = s.mid(at, *end - at);
    return true;
}

// Tags that may stand between the items of one list without ending it.
bool staysInList(const QString &tag)
{
    static const QSet<QString> inlineTags = {
        QStringLiteral("li"), QStringLiteral("span"), QStringLiteral("b"), QStringLiteral("i"),
        QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("strike"), QStringLiteral("br"),
        QStringLiteral("font"), QStringLiteral("em"), QStringLiteral("strong"), QStringLiteral("sub"),
        QStringLiteral("sup"), QStringLiteral("a"), QStringLiteral("img"), QStringLiteral("!--"),
    };
    return inlineTags.contains(tag);
}

const QString kNoMargins = QStringLiteral("margin-top: 0; margin-bottom: 0;");

// A paragraph's or item's opening tag with no vertical margin it does not set.
QString withoutBlankMargins(QStringView tag)
{
    QString missing;
    for (const char *side : {"margin-top", "margin-bottom"}) {
        if (!tag.contains(QLatin1String(side), Qt::CaseInsensitive))
            missing += QStringLiteral(" %1: 0;").arg(QLatin1String(side));
    }
    if (missing.isEmpty())
        return tag.toString();
    QString out = tag.toString();
    const qsizetype style = out.indexOf(QLatin1String("style=\""), 0, Qt::CaseInsensitive);
    const qsizetype close = style < 0 ? -1 : out.indexOf(QLatin1Char('"'), style + 7);
    if (close < 0) {
        const qsizetype gt = out.endsWith(QLatin1String("/>")) ? out.size() - 2 : out.size() - 1;
        out.insert(gt, QStringLiteral(" STYLE=\"%1\"").arg(missing.mid(1)));
        return out;
    }
    QString value = out.mid(style + 7, close - style - 7).trimmed();
    if (!value.isEmpty() && !value.endsWith(QLatin1Char(';')))
        value += QLatin1Char(';');
    value += value.isEmpty() ? missing.mid(1) : missing;
    out.replace(style + 7, close - style - 7, value);
    return out;
}

const QString kCharset = QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");

// Reads an entity at `at` (a "&"); appends its character and returns the
// position after it, or -1 when it is no entity the reader knows.
qsizetype readEntity(QStringView s, qsizetype at, QString &out)
{
    qsizetype i = at + 1;
    while (i < s.size() && i - at <= 12 && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('#')))
        ++i;
    if (i >= s.size() || s.at(i) != QLatin1Char(';') || i == at + 1)
        return -1;
    const QStringView name = s.mid(at + 1, i - at - 1);
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF)
            return -1;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
        return i + 1;
    }
    const QChar c = HtmlEntityChar(name);
    if (c.isNull())
        return -1;
    out += c;
    return i + 1;
}

// The plain text, line by line, as a browser lays the markup out.
class PlainText {
public:
    void text(QStringView s)
    {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('&')) {
                QString decoded;
                const qsizetype next = readEntity(s, i, decoded);
                if (next > 0) {
                    for (const QChar d : decoded)
                        character(d);
                    i = next - 1;
                    continue;
                }
            }
            character(c);
        }
    }
    // The end or start of a block: what follows starts a line. A paragraph
    // opening a table cell stays on the row's line; a row or a table does not.
    void boundary(bool row = false)
    {
        if (row)
            m_cellStart = false;
        if (!m_cellStart)
            m_pendingBreak = true;
    }
    void item()
    {
        boundary();
        m_bullet = true;
    }
    // A cell after the first of its row goes on the row's line after a tab.
    void cell(bool first)
    {
        m_bullet = false;
        if (first) {
            startContent();
        } else {
            m_pendingBreak = false;
            if (m_line.endsWith(QLatin1Char(' ')))
                m_line.chop(1);
            m_line += QLatin1Char('\t');
        }
        m_cellStart = true;
    }
    void lineBreak()
    {
        startContent();
        pushLine(true);
    }
    QString finish()
    {
        if (!m_line.isEmpty())
            pushLine(false);
        QString out = m_lines.join(QLatin1Char('\n'));
        out.replace(QChar(0x00A0), QLatin1Char(' '));
        return out;
    }
    int preserveWhiteSpace = 0;

private:
    void character(QChar c)
    {
        if (preserveWhiteSpace == 0 && isBlank(c)) {
            // A blank at the start of a line, or after a blank, shows nothing.
            if (m_pendingBreak || m_line.isEmpty() || m_line.endsWith(QLatin1Char(' ')) || m_cellStart)
                return;
            m_line += QLatin1Char(' ');
            return;
        }
        startContent();
        m_line += c;
    }
    void startContent()
    {
        if (m_pendingBreak && (!m_line.isEmpty()))
            pushLine(false);
        m_pendingBreak = false;
        m_cellStart = false;
        if (m_bullet) {
            m_line += QStringLiteral("\u2022 ");
            m_bullet = false;
        }
    }
    void pushLine(bool evenEmpty)
    {
        // A blank at the end of a line shows nothing.
        if (m_line.endsWith(QLatin1Char(' ')))
            m_line.chop(1);
        if (evenEmpty || !m_line.isEmpty())
            m_lines << m_line;
        m_line.clear();
    }

    QStringList m_lines;
    QString m_line;
    bool m_pendingBreak = false; // a block ended: the next content starts a line
    bool m_cellStart = false;    // at the start of a table cell
    bool m_bullet = false;       // the next content starts a bulleted item
};

bool isBlock(const QString &name)
{
    static const QSet<QString> blocks = {
        QStringLiteral("p"),     QStringLiteral("div"),   QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("table"), QStringLiteral("tr"),    QStringLiteral("h1"), QStringLiteral("h2"),
        QStringLiteral("h3"),    QStringLiteral("h4"),    QStringLiteral("h5"), QStringLiteral("h6"),
        QStringLiteral("body"),  QStringLiteral("html"),  QStringLiteral("blockquote"),
        QStringLiteral("pre"),   QStringLiteral("li"),    QStringLiteral("dl"), QStringLiteral("dd"),
        QStringLiteral("dt"),    QStringLiteral("hr"),    QStringLiteral("center"),
    };
    return blocks.contains(name);
}

bool keepsWhiteSpace(QStringView tag)
{
    const qsizetype at = tag.indexOf(QLatin1String("white-space"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    const QStringView rest = tag.mid(at + 11).trimmed();
    return rest.startsWith(QLatin1Char(':')) && rest.mid(1).trimmed().startsWith(QLatin1String("pre"), Qt::CaseInsensitive);
}

} // namespace

QString RewriteHtmlTags(QStringView html, const QString &listOpening, const QString &listClosing,
                        const std::function<void(const HtmlTag &, QString &)> &write)
{
    QString out;
    out.reserve(html.size() + html.size() / 8 + 256);
    int listDepth = 0;
    bool openedList = false;
    qsizetype from = 0;
    for (qsizetype i = html.indexOf(QLatin1Char('<')); i >= 0 && i < html.size(); i = html.indexOf(QLatin1Char('<'), i)) {
        HtmlTag tag;
        qsizetype end = 0;
        if (!readTag(html, i, &tag, &end)) {
            ++i;
            continue;
        }
        out += html.mid(from, i - from);
        from = i = end;
        if (openedList && listDepth == 0 && !staysInList(tag.name)) {
            out += listClosing;
            openedList = false;
        }
        if (tag.name == QLatin1String("li") && !tag.closing && listDepth == 0 && !openedList) {
            out += listOpening;
            openedList = true;
        }
        if (tag.name == QLatin1String("ul") || tag.name == QLatin1String("ol"))
            listDepth = qMax(0, listDepth + (tag.closing ? -1 : 1));
        write(tag, out);
    }
    out += html.mid(from);
    if (openedList)
        out += listClosing;
    return out;
}

QString MailClipboardHtml(QStringView document)
{
    // The charset goes first in the head, or first of all without one.
    bool charsetWritten = false;
    QString out = RewriteHtmlTags(document, QStringLiteral("<UL STYLE=\"%1\">").arg(kNoMargins), QStringLiteral("</UL>"),
                                  [&](const HtmlTag &tag, QString &out) {
        if (!tag.closing && (tag.name == QLatin1String("p") || tag.name == QLatin1String("li")))
            out += withoutBlankMargins(tag.text);
        else
            out += tag.text;
        if (tag.name == QLatin1String("head") && !tag.closing && !charsetWritten) {
            out += kCharset;
            charsetWritten = true;
        }
    });
    if (!charsetWritten)
        out.prepend(kCharset);
    return out;
}

QString MailPlainText(QStringView document)
{
    PlainText text;
    QString skipUntil;            // the closing tag of a part that shows no text
    QList<bool> spans;            // for each open SPAN: whether it keeps white space
    QList<int> cellsInRow = {0};  // cells so far in the row of each open table
    qsizetype from = 0;
    for (qsizetype i = document.indexOf(QLatin1Char('<')); i >= 0 && i < document.size();
         i = document.indexOf(QLatin1Char('<'), i)) {
        HtmlTag tag;
        qsizetype end = 0;
        if (!readTag(document, i, &tag, &end)) {
            ++i;
            continue;
        }
        if (skipUntil.isEmpty())
            text.text(document.mid(from, i - from));
        from = i = end;
        if (!skipUntil.isEmpty()) {
            if (tag.closing && tag.name == skipUntil)
                skipUntil.clear();
            continue;
        }
        const QString &name = tag.name;
        if (!tag.closing && (name == QLatin1String("head") || name == QLatin1String("title")
                             || name == QLatin1String("script") || name == QLatin1String("style"))) {
            skipUntil = name;
        } else if (name == QLatin1String("br")) {
            text.lineBreak();
        } else if (name == QLatin1String("span")) {
            if (tag.closing) {
                if (!spans.isEmpty() && spans.takeLast())
                    --text.preserveWhiteSpace;
            } else {
                spans << keepsWhiteSpace(tag.text);
                if (spans.last())
                    ++text.preserveWhiteSpace;
            }
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            if (!tag.closing)
                text.cell(cellsInRow.last()++ == 0);
        } else if (name == QLatin1String("tr")) {
            cellsInRow.last() = 0;
            text.boundary(true);
        } else if (name == QLatin1String("table")) {
            if (tag.closing && cellsInRow.size() > 1)
                cellsInRow.removeLast();
            else if (!tag.closing)
                cellsInRow << 0;
            text.boundary(true);
        } else if (name == QLatin1String("li") && !tag.closing) {
            text.item();
        } else if (isBlock(name)) {
            text.boundary();
        }
    }
    if (skipUntil.isEmpty())
        text.text(document.mid(from));
    return text.finish();
}

bool MailIsEmpty(QStringView document, const QString &plainText)
{
    return plainText.trimmed().isEmpty() && !document.contains(QLatin1String("<img"), Qt::CaseInsensitive);
}
