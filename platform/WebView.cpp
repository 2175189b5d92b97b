#include "platform/WebView.h"

#include "platform/Errors.h"

#include "lib/MailClipboard.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kAbout = QStringLiteral("about:");
const QString kBlank = QStringLiteral("about:blank");

// No blank space around paragraphs and lists, as in a mail body.
const QString kStyleSheet = QStringLiteral("p, li, ul, ol { margin-top: 0px; margin-bottom: 0px; }");

// Tags that may stand between the items of one list without ending it.
bool staysInList(const QString &tag)
{
    static const QSet<QString> inlineTags = {
        QStringLiteral("li"), QStringLiteral("span"), QStringLiteral("b"), QStringLiteral("i"),
        QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("strike"), QStringLiteral("br"),
        QStringLiteral("font"), QStringLiteral("em"), QStringLiteral("strong"), QStringLiteral("sub"),
        QStringLiteral("sup"), QStringLiteral("a"),
    };
    return inlineTags.contains(tag);
}

// Renames strike tags and encloses runs of list items that stand outside
// any list in <ul>.
QString adjustTags(const QString &html)
{
    static const QRegularExpression tagPattern(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)([^>]*)>"));
    QString out;
    out.reserve(html.size() + 64);
    int listDepth = 0;
    bool openedList = false;
    qsizetype from = 0;
    for (auto it = tagPattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const bool closing = !m.capturedView(1).isEmpty();
        const QString tag = m.captured(2).toLower();

        if (openedList && listDepth == 0 && !staysInList(tag)) {
            out += QStringLiteral("</ul>");
            openedList = false;
        }
        if (tag == QLatin1String("li") && !closing && listDepth == 0 && !openedList) {
            out += QStringLiteral("<ul>");
            openedList = true;
        }
        if (tag == QLatin1String("ul") || tag == QLatin1String("ol"))
            listDepth = qMax(0, listDepth + (closing ? -1 : 1));

        if (tag == QLatin1String("strike"))
            out += QLatin1Char('<') + m.captured(1) + QLatin1Char('s') + m.captured(3) + QLatin1Char('>');
        else
            out += m.capturedView(0);
    }
    out += QStringView(html).mid(from);
    if (openedList)
        out += QStringLiteral("</ul>");
    return out;
}

} // namespace

QString RenderableHtml(const QString &html)
{
    // A line break that ends its paragraph or list item draws no line in a
    // browser; Qt's engine would draw an empty one.
    static const QRegularExpression endingBreak(
        QStringLiteral("<br\\s*/?>(?=(?:\\s|</(?:span|b|i|u|s|strike|font|em|strong|a)\\s*>)*</(?:p|li)\\s*>)"),
        QRegularExpression::CaseInsensitiveOption);
    // Blanks at the end of a line are not drawn by a browser; Qt's engine
    // keeps one, which would reach the copied text.
    static const QRegularExpression lineEndBlanks(
        QStringLiteral("(?:[ \\t\\r\\n\\f]|</(?:span|b|i|u|s|strike|font|em|strong|a)\\s*>)+"
                       "(?=<br\\b|</?(?:p|li|ul|ol|div|body|head|html)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n\\f]+"));

    QString adjusted = html;
    adjusted.remove(endingBreak);
    QString out;
    qsizetype from = 0;
    for (auto it = lineEndBlanks.globalMatch(adjusted); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(adjusted).mid(from, m.capturedStart() - from);
        out += m.captured().remove(blanks);
        from = m.capturedEnd();
    }
    out += QStringView(adjusted).mid(from);
    return adjustTags(out);
}

TWebBrowser::TWebBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(1);
}

void TWebBrowser::Navigate(const QString &url)
{
    if (!url.startsWith(kAbout))
        throw EError(QStringLiteral("Adresse non prise en charge : %1").arg(url));
    m_allSelected = false;
    clear();
    m_rendered = true;
    if (url == kBlank) {
        m_document.clear();
        return;
    }
    m_document = url.mid(kAbout.size());
    m_rendered = false;
    if (height() > 1)
        render();
}

void TWebBrowser::render()
{
    if (m_rendered)
        return;
    m_rendered = true;
    document()->setDefaultStyleSheet(kStyleSheet);
    setHtml(RenderableHtml(m_document));
    if (m_allSelected)
        selectAll();
}

QTextDocument *TWebBrowser::RenderedDocument()
{
    render();
    document()->documentLayout()->documentSize();
    return document();
}

void TWebBrowser::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    if (height() > 1)
        render();
}

void TWebBrowser::SetFocusOrFail()
{
    if (!isEnabled())
        throw EError(QStringLiteral("Impossible de donner le focus à une fenêtre désactivée"));
    setFocus(Qt::OtherFocusReason);
}

void TWebBrowser::SelectAllCommand()
{
    m_allSelected = true;
    if (m_rendered)
        selectAll();
}

void TWebBrowser::CopyCommand()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw EError(QStringLiteral("Le presse-papiers n'est pas disponible"));
    if (!m_allSelected || m_document.isEmpty())
        return;
    // What a mail program reads, and nothing else (no Markdown nor office
    // document, which would carry the message's text unescaped).
    const QString text = MailPlainText(m_document);
    if (MailIsEmpty(m_document, text))
        return;
    auto *data = new QMimeData;
    data->setHtml(MailClipboardHtml(m_document));
    data->setText(text);
    clipboard->setMimeData(data);
    const QMimeData *held = clipboard->mimeData();
    if (!held || !held->hasHtml())
        throw EError(QStringLiteral("Impossible de copier dans le presse-papiers"));
}

void TWebBrowser::ClearSelectionCommand()
{
    m_allSelected = false;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
}
