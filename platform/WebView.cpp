#include "platform/WebView.h"

#include "platform/Errors.h"

#include "lib/MailClipboard.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kAbout = QStringLiteral("about:");
const QString kBlank = QStringLiteral("about:blank");

// No blank space around paragraphs and lists, as in a mail body.
const QString kStyleSheet = QStringLiteral("p, li, ul, ol { margin-top: 0px; margin-bottom: 0px; }");

// Renames strike tags and encloses runs of list items that stand outside
// any list in <ul>.
QString adjustTags(const QString &html)
{
    return RewriteHtmlTags(html, QStringLiteral("<ul>"), QStringLiteral("</ul>"), [](const HtmlTag &tag, QString &out) {
        if (tag.name == QLatin1String("strike")) {
            out += tag.closing ? QLatin1String("</s") : QLatin1String("<s");
            out += tag.text.mid(tag.closing ? 8 : 7); // what follows the name
        } else {
            out += tag.text;
        }
    });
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
