// Copy as e-mail from the window: clipboard, last-copy file, list, balloon, lamp.
#include "FormFixture.h"

#include "lib/MailClipboard.h"
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"
#include "platform/TrayIcon.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>

namespace {

// A small RTF with a centred line, bold, a colour taken from colour-table entry 1, strikeout, a
// second font, hex-escaped ANSI bytes and two bulleted paragraphs. The checks below look for each
// of these in the exported HTML.
const QByteArray kFormatted =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}{\\f1\\froman Times New Roman;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 "
    "\\pard\\qc Cher client\\par "
    "\\pard Votre {\\b devis} {\\cf1 urgent} {\\strike ancien} {\\f1\\fs28 prix} \\'e9t\\'e9 \\'80\\par "
    "{\\pntext\\f0 \\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720 premier\\par "
    "{\\pntext\\f0 \\'b7\\tab}second\\par}";

// Returns an empty string when the clipboard holds no MIME data at all.
QString clipboardHtml()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data ? data->html() : QString();
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyOfAnOpenMessage();
    void copyOfANewMessage();
    void autoCopyAfterOpening();
    void unwritableFolderAfterClipboard();
};

void TestExport::copyOfAnOpenMessage()
{
    // A desktop with neither notification area nor notification service.
    const auto trayBefore = TTrayIcon::TrayAvailable;
    // Both hooks are replaced with ones that return false. The notice then has no tray and no
    // notification service, and the check below expects the status bar to be used instead.
    const auto sendBefore = TTrayIcon::SendDesktopNotification;
    // The guard puts the original hooks back even when a failing check returns early, so later
    // tests see the real ones.
    const auto restore = qScopeGuard([&] {
        TTrayIcon::TrayAvailable = trayBefore;
        TTrayIcon::SendDesktopNotification = sendBefore;
    });
    TTrayIcon::TrayAvailable = [] { return false; };
    TTrayIcon::SendDesktopNotification = [](const QString &, const QString &) { return false; };
    FormFixture f;
    f.message(QStringLiteral("Devis.rtf"), kFormatted);
    TForm1 *w = f.start();
    // The first file is made current and selected before it is opened, as a click on it would do.
    w->JvFileListBox1->SetItemIndex(0);
    w->JvFileListBox1->SetSelected(0, true);
    w->ChargeMessage(w->JvFileListBox1->FileName(), true);
    const QString before = w->RTF->Text();

    w->RTF->setFocus();
    // Ctrl+Shift+C is sent to the focused editor, which runs the copy-as-e-mail command.
    QTest::keyClick(w->RTF, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    const QString html = clipboardHtml();
    QVERIFY2(html.contains(QLatin1String("devis")) && html.contains(QLatin1String("premier")), qPrintable(html));
    QVERIFY(html.contains(QLatin1String("<b>devis</b>"), Qt::CaseInsensitive));
    QVERIFY(html.contains(QLatin1String("#ff0000"), Qt::CaseInsensitive));
    QVERIFY(html.contains(QLatin1String("<strike>ancien"), Qt::CaseInsensitive));
    QVERIFY(html.contains(QLatin1String("<li"), Qt::CaseInsensitive));
    QVERIFY(html.contains(QLatin1String("center")));
    // What the window copies is what the export tool prints: the clipboard
    // form of the document the window keeps.
    const QString document = w->Memo1->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
    // Both clipboard forms, HTML and plain text, must equal what the library builds from that same
    // document.
    QCOMPARE(html, MailClipboardHtml(document));
    QCOMPARE(QGuiApplication::clipboard()->text(), MailPlainText(document));
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Votre devis urgent")));

    QVERIFY(w->Memo1->toPlainText().startsWith(QStringLiteral("<HTML>")));
    // The accented letters and the euro sign from the RTF's escaped bytes appear as named HTML
    // entities in the copy.
    QVERIFY(w->Memo1->toPlainText().contains(QStringLiteral("&eacute;t&eacute; &euro;")));
    // Copying leaves the editor's text unchanged.
    QCOMPARE(w->RTF->Text(), before);

    const QString last = f.app.messageDir() + QStringLiteral("/_DERNIER.RTF");
    TRichEdit reread;
    reread.LoadFromFile(last);
    // The last-copy file reads back to the same text the editor showed.
    QCOMPARE(reread.Text(), before);
    // The list is re-read after the copy: it now holds Devis.rtf and _DERNIER.RTF, and the earlier
    // selection is gone.
    QCOMPARE(w->JvFileListBox1->Count(), 2);
    QCOMPARE(w->JvListBox1->count(), 2);
    QVERIFY(!w->JvFileListBox1->Selected(0) && !w->JvFileListBox1->Selected(1));

    QVERIFY(w->TrayIcon1->Visible());
    QCOMPARE(w->TrayIcon1->balloons.size(), 1);
    QCOMPARE(w->TrayIcon1->balloons[0].title, QStringLiteral("Le message est dans le presse papier"));
    // The balloon names the message by its file name without the extension.
    QCOMPARE(w->TrayIcon1->balloons[0].text, QStringLiteral("Devis"));
    QCOMPARE(w->TrayIcon1->balloons[0].kind, TBalloonFlags::bfInfo);
    // The status bar says it, shown for the while though the user hides it.
    QCOMPARE(w->TrayIcon1->balloons[0].channel, TNoticeChannel::StatusBar);
    QVERIFY(w->StatusBar1->isVisible());
    QCOMPARE(w->StatusBar1->currentMessage(), QStringLiteral("Le message est dans le presse papier : Devis"));
    QVERIFY(!w->StatusPanel0->isVisible()); // the notice does not write over the file's name
    QVERIFY(w->JvLED1->Status());
    QVERIFY(f.dialogs.messages.isEmpty());

    // The lamp goes out when the mouse moves over the editor.
    QTest::mouseMove(w->RTF->viewport(), QPoint(10, 10));
    QTest::mouseMove(w->RTF->viewport(), QPoint(20, 12));
    QTRY_VERIFY(!w->JvLED1->Status());
}

void TestExport::copyOfANewMessage()
{
    FormFixture f;
    TForm1 *w = f.start();
    // A new message has no file name, so the copy that follows runs without one.
    w->BTN_NEW->trigger();
    w->BTN_COPY->trigger();
    QVERIFY(w->TrayIcon1->Visible());
    QVERIFY(w->TrayIcon1->balloons.isEmpty()); // no name, no balloon
    QVERIFY(QFileInfo::exists(f.app.messageDir() + QStringLiteral("/_DERNIER.RTF")));
    QVERIFY(w->JvLED1->Status());
    const QStringList lines = w->Memo1->toPlainText().split(QLatin1Char('\n'));
    // The document kept in Memo1 starts with an HTML opening tag on its own line.
    QCOMPARE(lines.first(), QStringLiteral("<HTML>"));

    // Copying twice rewrites the file and re-reads the list each time.
    w->BTN_COPY->trigger();
    // A second copy overwrites _DERNIER.RTF instead of adding a file, so the list still holds one
    // entry.
    QCOMPARE(w->JvFileListBox1->Count(), 1);
}

void TestExport::autoCopyAfterOpening()
{
    FormFixture f;
    f.message(QStringLiteral("Relance.rtf"), "{\\rtf1\\ansi Bonjour [?]\\par}");
    // The auto-copy setting is written before start(), so it is in place when the window opens.
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AutoCopy"), true);
    f.dialogs.inputAnswers.append({true, QStringLiteral("Martin")});
    TForm1 *w = f.start();
    // The clipboard is emptied so the check below can only see content from this copy.
    QGuiApplication::clipboard()->clear();
    w->JvFileListBox1->SetItemIndex(0);
    w->JvFileListBox1->SetSelected(0, true);
    w->ChargeMessage(w->JvFileListBox1->FileName(), true);
    // The prompt ran first, the copy took its answer.
    QVERIFY2(clipboardHtml().contains(QLatin1String("Bonjour Martin")), qPrintable(clipboardHtml()));
    // value(0) gives a default balloon when none was shown, so a missing balloon fails the
    // comparison instead of indexing out of range.
    QCOMPARE(w->TrayIcon1->balloons.value(0).text, QStringLiteral("Relance"));
}

void TestExport::unwritableFolderAfterClipboard()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->RTF->SetText(QStringLiteral("Texte copié"));
    // Something that is not a folder stands where the message folder was.
    QDir(f.app.messageDir()).removeRecursively();
    // A plain file named RTF now stands where the message folder was, so the last-copy file cannot
    // be created.
    f.app.write(QStringLiteral("RTF"), "x");
    w->BTN_COPY->trigger();
    // The failure gives exactly one error box, and its text starts with the full path that could
    // not be created.
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].type, TMsgDlgType::mtError);
    QVERIFY2(f.dialogs.messages[0].text.startsWith(
                 QStringLiteral("Impossible de créer le fichier \"%1/_DERNIER.RTF\".").arg(f.app.messageDir())),
             qPrintable(f.dialogs.messages[0].text));
    // The clipboard was still written, so the copied text is there despite the error. The tray
    // icon and lamp stay off.
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Texte copié")));
    QVERIFY(!w->TrayIcon1->Visible());
    QVERIFY(!w->JvLED1->Status());
}

int main(int argc, char **argv)
{
    // A hand-written main lets the application object be the program's TApplication rather than
    // the one QTEST_MAIN would make.
    TApplication app(argc, argv);
    TestExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_export.moc"
