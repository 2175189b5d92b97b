// The web view, the copy of the rendered message to the clipboard, and the
// tray balloon.
#include "lib/HtmlExport.h"
#include "lib/MailClipboard.h"
#include "lib/kx32_WEB.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/RichEdit.h"
#include "platform/TrayIcon.h"
#include "platform/WebView.h"

#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

// Registers TNoticeChannel as a meta-type so it can be a data column read with QFETCH.
Q_DECLARE_METATYPE(TNoticeChannel)

namespace {

// A message with every kind of formatting the e-mail must keep.
void buildMessage(TRichEdit &editor)
{
    // Every piece goes in through one cursor at the document's end, and each run gets its own
    // character format derived from the editor's default.
    QTextCursor c(editor.document());
    const QTextCharFormat plain = editor.DefaultCharFormat();
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(255, 0, 0));
    QTextCharFormat struck = plain;
    struck.setFontStrikeOut(true);
    QTextCharFormat large = plain;
    large.setFontPointSize(16);
    large.setFontFamilies({QStringLiteral("Courier New")});

    // Two spaces; the rendered document shows them as a space followed by a no-break space.
    c.insertText(QStringLiteral("Bonjour  "), plain);
    c.insertText(QStringLiteral("gras"), bold);
    c.insertText(QStringLiteral(" "), plain);
    c.insertText(QStringLiteral("rouge"), red);
    c.insertText(QStringLiteral(" "), plain);
    c.insertText(QStringLiteral("barré"), struck);
    // insertBlock starts a new block, and setBlockFormat on the next lines centres only that new
    // block.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    c.insertText(QStringLiteral("centré"), large);
    // Passing a default block format leaves the third block uncentred.
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("point un"), plain);
    // createList turns the current block, point un, into the first item of a new bullet list.
    QTextList *list = c.createList(QTextListFormat::ListDisc);
    c.insertBlock(QTextBlockFormat(), plain);
    // A block made by insertBlock with a default format is outside the list, so it has to be added
    // to become the second item.
    list->add(c.block());
    c.insertText(QStringLiteral("point deux"), plain);
    c.insertBlock(QTextBlockFormat(), plain);
    // U+2028, the Unicode line separator, breaks the line without starting a new block.
    c.insertText(QStringLiteral("fin") + QChar(0x2028) + QStringLiteral("l'été"), plain);
}

QString exportDocument(TRichEdit &editor)
{
    QStringList lines;
    // The editor's content is converted to HTML lines and joined with CR LF, the form the view is
    // given and the copy starts from.
    TJvRichEditToHtml().ConvertToHtmlStrings(&editor, lines);
    return lines.join(QStringLiteral("\r\n"));
}

QStringList blockTexts(const QTextDocument *doc)
{
    QStringList texts;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

// The format of the first occurrence of a word in the view's document.
QTextCharFormat formatOf(QTextDocument *doc, const QString &word)
{
    const QTextCursor found = doc->find(word);
    // A missing word gives a default format, so the caller's checks fail instead of reading
    // through an empty cursor.
    if (found.isNull())
        return QTextCharFormat();
    QTextCursor at(doc);
    // charFormat reports the character just before the position, so one past the match start reads
    // the word's first character.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

} // namespace

// Checks RenderableHtml, MailClipboardHtml and MailPlainText on fixed snippets, then the display
// and copy of a message built in a TRichEdit by TWebBrowser, then how TTrayIcon delivers notices.
class TestWebView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void renderable_data();
    void renderable();
    void clipboardHtml_data();
    void clipboardHtml();
    void plainText_data();
    void plainText();
    void showsWhatTheDocumentExpresses();
    void navigation();
    void copyPutsTheRenderedMessageOnTheClipboard();
    void copyTakesTheWholeDocument();
    void copyOfAnEmptyMessage();
    void copyFailureIsReported_data();
    void copyFailureIsReported();
    void balloon_data();
    void balloon();
    void noticeWithoutNotificationArea_data();
    void noticeWithoutNotificationArea();

private:
    // Records the messages the code under test shows, so the copy tests can check that none or
    // exactly one appeared.
    ScriptedDialogs m_dialogs;
};

// QtTest runs this before each test function, so the recorded messages and the clipboard start
// empty every time.
void TestWebView::init()
{
    m_dialogs.clear();
    QGuiApplication::clipboard()->clear();
}

void TestWebView::renderable_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("rendered");

    // Strike tags in either case become s tags with their attributes kept, and the tags around
    // them stay as written.
    QTest::newRow("strike tags") << "<B><STRIKE>x</STRIKE></B><strike class=\"a\">y</strike>"
                                 << "<B><s>x</s></B><s class=\"a\">y</s>";
    // Each run of bare items gets its own ul, and the paragraph d splits these into two lists; the
    // attribute on the first item is kept.
    QTest::newRow("bare items enclosed in one list")
        << "<P>a</P><LI A>b</LI><LI>c</LI><P>d</P><LI>e</LI>"
        << "<P>a</P><ul><LI A>b</LI><LI>c</LI></ul><P>d</P><ul><LI>e</LI></ul>";
    QTest::newRow("items of a list left alone") << "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol>"
                                                << "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol>";
    // A break just before the end of a paragraph or item is dropped together with the CR LF before
    // it, even when a closing SPAN or B tag sits between.
    QTest::newRow("break ending a paragraph or item")
        << "<P>a<BR></SPAN></P><LI>b\r\n<BR></B></LI>" << "<P>a</SPAN></P><ul><LI>b</B></LI></ul>";
    // Of two breaks ending a paragraph only the last goes, so one empty line stays.
    QTest::newRow("only the last of two ending breaks")
        << "<P>a<BR><BR></P>" << "<P>a<BR></P>";
    // a, a blank and CR LF before BR become just a; after the nbsp entity the blank and CR LF go
    // but the entity stays; CR LF between closing tags also goes.
    QTest::newRow("blanks at a line end, entities kept")
        << "<P>a \r\n<BR>b&nbsp; \r\n</SPAN>\r\n</P>\r\n</BODY>"
        << "<P>a<BR>b&nbsp;</SPAN></P></BODY>";
    // Double blanks between words and a CR LF between two pieces of text are kept as written.
    QTest::newRow("blanks inside a line kept") << "<P>a  <B>b</B> c\r\nd</P>" << "<P>a  <B>b</B> c\r\nd</P>";
}

void TestWebView::renderable()
{
    QFETCH(QString, html);
    QFETCH(QString, rendered);
    QCOMPARE(RenderableHtml(html), rendered);
}

void TestWebView::clipboardHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("copied");
    // Every expected result contains this declaration, and bare is the margin style added to
    // paragraphs, items and lists made by the conversion.
    const QString meta = QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    const QString bare = QStringLiteral("margin-top: 0; margin-bottom: 0;");

    // With a head present, the declaration goes right after the HEAD tag; there is no paragraph
    // here, so nothing else changes.
    QTest::newRow("charset in the head") << "<HTML>\r\n<HEAD><TITLE></TITLE></HEAD></HTML>"
                                         << "<HTML>\r\n<HEAD>" + meta + "<TITLE></TITLE></HEAD></HTML>";
    QTest::newRow("charset first without a head") << "<P>a</P>" << meta + "<P STYLE=\"" + bare + "\">a</P>";
    // The paragraph's own margin-bottom is kept, and only the missing margin-top is appended.
    QTest::newRow("margins of its own kept")
        << "<P STYLE=\"text-align: left; margin-bottom: 9px;\">a</P>"
        << meta + "<P STYLE=\"text-align: left; margin-bottom: 9px; margin-top: 0;\">a</P>";
    // A style without a final semicolon gets one before the margins, and the > inside the quoted
    // title does not end the tag.
    QTest::newRow("a style without its last semicolon, a quoted >")
        << "<p title=\"a>b\" style=\"color: red\">x</p>"
        << meta + "<p title=\"a>b\" style=\"color: red; " + bare + "\">x</p>";
    // Bare items are wrapped in a styled UL; the existing OL gets no style but its item does, and
    // unlike RenderableHtml the BR ending an item stays.
    QTest::newRow("bare items in one list, lists left alone")
        << "<LI>a</LI>\r\n<LI>b<BR></LI><P>c</P><OL><LI>d</LI></OL>"
        << meta + "<UL STYLE=\"" + bare + "\"><LI STYLE=\"" + bare + "\">a</LI>\r\n<LI STYLE=\"" + bare
            + "\">b<BR></LI></UL><P STYLE=\"" + bare + "\">c</P><OL><LI STYLE=\"" + bare + "\">d</LI></OL>";
    // A < followed by a blank or a digit starts no tag, so the text is left as written and only
    // the declaration is added.
    QTest::newRow("a < that starts no tag") << "a < b <3" << meta + "a < b <3";
}

void TestWebView::clipboardHtml()
{
    QFETCH(QString, html);
    QFETCH(QString, copied);
    QCOMPARE(MailClipboardHtml(html), copied);
}

void TestWebView::plainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraphs and line breaks") << "<P>a<BR>b</P><P>c</P>" << "a\nb\nc";
    QTest::newRow("a break ending a paragraph draws no line") << "<P>a<BR></SPAN></P><P>b</P>" << "a\nb";
    // Trace: a; a line end from the first BR; an empty line from the second; b; the empty P and
    // the span-only P add nothing; the P holding one BR adds one empty line; then c.
    QTest::newRow("empty lines and paragraphs")
        << "<P>a<BR><BR>b</P><P></P><P><SPAN></SPAN></P><P><BR></P><P>c</P>" << "a\n\nb\n\nc";
    // Runs of blanks, tabs and line ends collapse to one space and leading and trailing ones go,
    // but the nbsp entity is not merged with the blank before it, so two spaces come before c.
    QTest::newRow("white space as a browser shows it")
        << "<P>\r\n<SPAN>\r\n a \t b &nbsp;c \r\n</SPAN>\r\n</P>" << "a b  c";
    // Named, decimal and hex references decode once, so the escaped ampersand before lt gives &lt;
    // as text; an unknown name and &#0; stay as written.
    QTest::newRow("entities") << "&eacute;&nbsp;&#233;&#xE9;&apos;&amp;lt;&bogus;&#0;" << "é éé'&lt;&bogus;&#0;";
    QTest::newRow("head, title, style and script left out")
        << "<HTML><HEAD><TITLE>t</TITLE><STYLE>p{}</STYLE></HEAD><BODY><SCRIPT>x<P>y</SCRIPT><P>a</P></BODY></HTML>"
        << "a";
    // Cells are separated by a tab and rows by a line end; the blank ending cell a is dropped, and
    // the empty last cell still leaves its tab.
    QTest::newRow("table cells parted by tabs")
        << "<P>avant</P><TABLE><TR><TD><P>a </P></TD><TD><P>b</P></TD></TR><TR><TD>c</TD><TD></TD></TR></TABLE>"
           "<P>apr&egrave;s</P>"
        << "avant\na\tb\nc\t\naprès";
    QTest::newRow("a tab kept where white space is kept")
        << "<P>a<SPAN style=\"white-space: pre;\">\t</SPAN>b</P>" << "a\tb";
    // Bare items are shown with a bullet and a space, while a number written in the HTML is kept
    // as plain text.
    QTest::newRow("bullets and numbers as shown")
        << "<LI>un</LI><LI>deux<BR>suite</LI><P><SPAN style=\"display: inline-block;\">1.&nbsp;</SPAN>trois</P>"
        << "• un\n• deux\nsuite\n1. trois";
    QTest::newRow("pictures are no text") << "<P>a<IMG SRC=\"data:image/png;base64,AA==\">b</P>" << "ab";
}

void TestWebView::plainText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(MailPlainText(html), text);
}

void TestWebView::showsWhatTheDocumentExpresses()
{
    TRichEdit editor;
    buildMessage(editor);
    const QString html = exportDocument(editor);
    TWebBrowser view;
    // DocumentHtml must return exactly the HTML that was shown, not a rendered form of it.
    WebBrowser_ShowHTML(&view, html);
    QCOMPARE(view.DocumentHtml(), html);

    QTextDocument *doc = view.RenderedDocument();
    // One block per paragraph, no blank lines, spaces and soft breaks kept.
    QCOMPARE(blockTexts(doc), QStringList({QStringLiteral("Bonjour \u00A0gras rouge barré"), QStringLiteral("centré"),
                                           QStringLiteral("point un"), QStringLiteral("point deux"),
                                           QStringLiteral("fin\u2028l'été")}));
    // Every block must have zero top and bottom margins, and exactly the blocks starting with
    // point must be list items.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QCOMPARE(b.blockFormat().topMargin(), 0.0);
        QCOMPARE(b.blockFormat().bottomMargin(), 0.0);
        QCOMPARE(b.textList() != nullptr, b.text().startsWith(QStringLiteral("point")));
    }
    // Both items must belong to one list, not to two lists of one item each.
    QCOMPARE(doc->findBlockByNumber(2).textList(), doc->findBlockByNumber(3).textList());
    // The alignment is masked to its horizontal part, so any vertical flags set alongside do not
    // affect the comparison.
    QCOMPARE(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // At least bold, so a heavier weight also passes.
    QVERIFY(formatOf(doc, QStringLiteral("gras")).fontWeight() >= QFont::Bold);
    QVERIFY(formatOf(doc, QStringLiteral("barré")).fontStrikeOut());
    QVERIFY(!formatOf(doc, QStringLiteral("Bonjour")).fontStrikeOut());
    QCOMPARE(formatOf(doc, QStringLiteral("rouge")).foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat large = formatOf(doc, QStringLiteral("centré"));
    QCOMPARE(large.fontPointSize(), 16.0);
    QCOMPARE(large.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
}

void TestWebView::navigation()
{
    TWebBrowser view;
    // about: followed by markup shows that markup, and DocumentHtml returns it without the prefix.
    view.Navigate(QStringLiteral("about:<P>un</P>"));
    QCOMPARE(view.RenderedDocument()->toPlainText(), QStringLiteral("un"));
    QCOMPARE(view.DocumentHtml(), QStringLiteral("<P>un</P>"));

    view.Navigate(QStringLiteral("about:blank"));
    QCOMPARE(view.RenderedDocument()->toPlainText(), QString());
    QCOMPARE(view.DocumentHtml(), QString());

    WebBrowser_ShowHTML(&view, QStringLiteral("<P>deux</P>"));
    // Any other address throws EError and leaves the shown content in place.
    QVERIFY_THROWS_EXCEPTION(EError, view.Navigate(QStringLiteral("http://example.org/")));
    QCOMPARE(view.RenderedDocument()->toPlainText(), QStringLiteral("deux"));

    // A failing show is silent.
    WebBrowser_ShowHTML(nullptr, QStringLiteral("<P>trois</P>"));
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestWebView::copyPutsTheRenderedMessageOnTheClipboard()
{
    TRichEdit editor;
    buildMessage(editor);
    TWebBrowser view;
    view.show();
    WebBrowser_ShowHTML(&view, exportDocument(editor));
    WebBrowser_CopyToClipBoard(&view);

    QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.texts().join('|')));
    // The copy must leave no selection behind in the view.
    QVERIFY(!view.textCursor().hasSelection());
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasHtml() && data->hasText());
    // The plain text comes from the rendered message: list items gain bullets, and the line
    // separator becomes a line end.
    QCOMPARE(data->text(), QStringLiteral("Bonjour  gras rouge barré\ncentré\n• point un\n• point deux\nfin\nl'été"));
    // What a mail program reads, nothing that carries the text unescaped (Markdown, an office document).
    QStringList formats = data->formats();
    formats.sort();
    // Sorted so the result does not depend on the order the formats were set.
    QCOMPARE(formats, (QStringList{QStringLiteral("text/html"), QStringLiteral("text/plain")}));

    // The document as the view shows it: declared UTF-8, paragraphs without
    // a browser's blank margins, the bare items in one list.
    const QString html = data->html();
    // The HTML on the clipboard must equal MailClipboardHtml of the exported document; the
    // patterns below then check each feature in it.
    QCOMPARE(html, MailClipboardHtml(exportDocument(editor)));
    // Each entry pairs a feature name with a pattern the copied HTML must match; unlike the view,
    // the copy keeps STRIKE and the break that ends a paragraph.
    const struct {
        const char *what;
        QString pattern;
    } kept[] = {
        {"charset", QStringLiteral("<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")},
        {"bold", QStringLiteral("<B>gras</B>")},
        {"colour", QStringLiteral("color: #FF0000;[^>]*>rouge<")},
        {"strike-out", QStringLiteral("<STRIKE>barr&eacute;\r\n<BR></STRIKE>")},
        {"centring", QStringLiteral("<P STYLE=\"text-align: center; margin-top: 0; margin-bottom: 0;\">")},
        {"size and face", QStringLiteral("font-size: 16pt; font-family: Courier New;\">centr")},
        {"bullets", QStringLiteral("<UL STYLE=\"margin-top: 0; margin-bottom: 0;\"><LI [^>]*><SPAN[^>]*>point un"
                                   "\\s*<BR></SPAN></LI><LI [^>]*><SPAN[^>]*>point deux\\s*<BR></SPAN></LI></UL>")},
        {"line break", QStringLiteral(">fin\r\n<BR>l&apos;&eacute;t&eacute;")},
    };
    for (const auto &k : kept) {
        const QRegularExpression re(k.pattern, QRegularExpression::DotMatchesEverythingOption);
        // A failure names the lost feature and the pattern that found no match.
        QVERIFY2(re.match(html).hasMatch(), qPrintable(QStringLiteral("%1 lost: no match for %2").arg(k.what, k.pattern)));
    }
}

void TestWebView::copyTakesTheWholeDocument()
{
    QString html = QStringLiteral("<P>");
    // Trace: each BR becomes a line end, so the copied text must run from ligne 0 to ligne 2999
    // and then dernière, with none of the 3000 lines lost.
    for (int i = 0; i < 3000; ++i)
        html += QStringLiteral("ligne %1<BR>").arg(i);
    html += QStringLiteral("dernière</P>");
    TWebBrowser view;
    view.show();
    WebBrowser_ShowHTML(&view, html);
    WebBrowser_CopyToClipBoard(&view);
    // A view of one pixel lays nothing out for a copy.
    QVERIFY(view.document()->isEmpty());
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY(text.startsWith(QStringLiteral("ligne 0\n")));
    QVERIFY(text.endsWith(QStringLiteral("ligne 2999\ndernière")));
}

void TestWebView::copyOfAnEmptyMessage()
{
    TRichEdit editor;
    TWebBrowser view;
    view.show();
    WebBrowser_ShowHTML(&view, exportDocument(editor));
    WebBrowser_CopyToClipBoard(&view);
    QVERIFY(m_dialogs.messages.isEmpty());
    // An empty editor still exports a document, yet the copy must put empty text on the clipboard
    // and show no message.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestWebView::copyFailureIsReported_data()
{
    QTest::addColumn<bool>("missingView");
    QTest::addColumn<QString>("error");
    QTest::newRow("disabled view cannot take the focus")
        << false << QStringLiteral("Impossible de donner le focus à une fenêtre désactivée");
    QTest::newRow("no view") << true << QStringLiteral("Aucune vue web");
}

void TestWebView::copyFailureIsReported()
{
    QFETCH(bool, missingView);
    QFETCH(QString, error);
    // Text that a successful copy would replace; it must still be there after the failure.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    TWebBrowser view;
    view.show();
    WebBrowser_ShowHTML(&view, QStringLiteral("<P>message</P>"));
    // The view is disabled in both rows, and in the no-view row a null pointer is passed instead.
    view.setEnabled(false);

    WebBrowser_CopyToClipBoard(missingView ? nullptr : &view);

    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages.at(0).type, TMsgDlgType::mtCustom);
    // The message joins a fixed prefix naming the routine with the failure's reason from the data
    // row.
    QCOMPARE(m_dialogs.messages.at(0).text, QStringLiteral("ERR:KX_WEB|WebBrowser_CopyToClipBoard =>") + error);
    // The steps after the failure did not run.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
    QVERIFY(!view.textCursor().hasSelection());
}

void TestWebView::balloon_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shown");
    QTest::newRow("visible icon with a text") << true << QStringLiteral("Devis") << 1;
    QTest::newRow("empty text shows no balloon") << true << QString() << 0;
    QTest::newRow("hidden icon shows no balloon") << false << QStringLiteral("Devis") << 0;
}

void TestWebView::balloon()
{
    QFETCH(bool, visible);
    QFETCH(QString, text);
    QFETCH(int, shown);
    // No notification area here: nothing may fail, and the balloon is recorded.
    TTrayIcon tray;
    tray.SetIcon(QIcon(QPixmap(16, 16)));
    tray.BalloonTitle = QStringLiteral("Le message est dans le presse papier");
    tray.BalloonFlags = TBalloonFlags::bfInfo;
    tray.SetVisible(visible);
    tray.BalloonHint = text;
    // A balloon is recorded only when the icon is visible and the hint text is not empty.
    tray.ShowBalloonHint();
    QCOMPARE(tray.Visible(), visible);
    QCOMPARE(tray.balloons.size(), shown);
    if (shown) {
        QCOMPARE(tray.balloons.at(0).title, QStringLiteral("Le message est dans le presse papier"));
        QCOMPARE(tray.balloons.at(0).text, QStringLiteral("Devis"));
        QCOMPARE(tray.balloons.at(0).kind, TBalloonFlags::bfInfo);
    }
}

void TestWebView::noticeWithoutNotificationArea_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<TNoticeChannel>("channel");
    QTest::newRow("notification area") << true << true << TNoticeChannel::Tray;
    QTest::newRow("desktop notifications, no area (GNOME)") << false << true << TNoticeChannel::DesktopNotification;
    QTest::newRow("neither: the status bar") << false << false << TNoticeChannel::StatusBar;
}

// The copy's notice reaches the user on any desktop.
void TestWebView::noticeWithoutNotificationArea()
{
    QFETCH(bool, tray);
    QFETCH(bool, notifications);
    QFETCH(TNoticeChannel, channel);
    // TrayAvailable and SendDesktopNotification are replaceable hooks; the old ones are saved
    // here, and the scope guard restores them when the function leaves, including after a failed
    // check returns early.
    const auto trayBefore = TTrayIcon::TrayAvailable;
    const auto sendBefore = TTrayIcon::SendDesktopNotification;
    const auto restore = qScopeGuard([&] {
        TTrayIcon::TrayAvailable = trayBefore;
        TTrayIcon::SendDesktopNotification = sendBefore;
    });
    QStringList sent;
    TTrayIcon::TrayAvailable = [&] { return tray; };
    // The fake hook succeeds and records title|text only when the row turns desktop notifications
    // on.
    TTrayIcon::SendDesktopNotification = [&](const QString &title, const QString &text) {
        if (notifications)
            sent << title + QLatin1Char('|') + text;
        return notifications;
    };
    TTrayIcon icon;
    // Watches StatusNotice, the path taken when neither a notification area nor desktop
    // notifications are available.
    QSignalSpy status(&icon, &TTrayIcon::StatusNotice);
    icon.BalloonTitle = QStringLiteral("Le message est dans le presse papier");
    icon.BalloonHint = QStringLiteral("Devis");
    icon.SetVisible(true);
    icon.ShowBalloonHint();
    QCOMPARE(icon.balloons.size(), 1);
    // Expected channel: the notification area when it is available, otherwise a desktop
    // notification when the hook succeeds, otherwise the status bar signal.
    QCOMPARE(icon.balloons.at(0).channel, channel);
    QCOMPARE(sent, channel == TNoticeChannel::DesktopNotification
                       ? QStringList{QStringLiteral("Le message est dans le presse papier|Devis")}
                       : QStringList());
    QCOMPARE(status.count(), channel == TNoticeChannel::StatusBar ? 1 : 0);
    // The status notice joins the title and the text with a spaced colon.
    if (status.count())
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Le message est dans le presse papier : Devis"));
}

QTEST_MAIN(TestWebView)
#include "tst_webview.moc"
