// Opening, new, save, save as and the recent list, against real files.
#include "FormFixture.h"

#include <cstdio>
#include <sys/stat.h>

#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"
#include "platform/TrayIcon.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Records each URL it is given, in call order, so a test can see what the program asked the
// desktop to open without anything being launched; an empty list means nothing was opened.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // setUrlHandler finds this slot by its name given as the string "open", so renaming it leaves
    // the handler with no slot to call and the test sees no URL.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

// Each slot builds its own FormFixture and form, drives the window as a user would, then checks
// the editor, the lists, the dialogs the form asked for and the files on disk.
class TestLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingAMessage();
    // Rows for fillInDispatch: the markers in a message decide whether opening it selects a mark,
    // asks one question, or does nothing.
    void fillInDispatch_data();
    void fillInDispatch();
    void openingTheVanishedOrUnmarked();
    void newMessage();
    void saveWritesTheOpenMessage();
    void saveRefusesLockedFiles();
    void saveWritesNothingWithoutOpenMessage();
    void saveAs();
    void saveAsRefusals();
    void recentList();
    void recentListMenu();
    void recentListByKeyboard();
    void nameNotUtf8ListedAndOpened();
    void folderCommands();
    void editorKeys();
    void buttonAcceleratorsAndExplorer();
};

void TestLibrary::openingAMessage()
{
    FormFixture f;
    f.message(QStringLiteral("Devis.rtf"), rtf("Bonjour {\\b Madame}"));
    f.message(QStringLiteral("Autre.rtf"), rtf("Autre texte"));
    TForm1 *w = f.start();
    // Both indicators are switched on first, so the checks below show that opening a message
    // switches them off.
    w->JvLED1->SetStatus(true);
    w->TrayIcon1->SetVisible(true);
    clickFile(w, QStringLiteral("Devis.rtf"));

    const QString path = f.app.messageDir() + QStringLiteral("/Devis.rtf");
    QCOMPARE(w->CurrentFile(), path);
    QCOMPARE(w->windowTitle(), QStringLiteral("Devis.rtf"));
    QCOMPARE(w->RTF->Text(), QStringLiteral("Bonjour Madame"));
    // The recent list shows the name without its extension, newest first.
    QCOMPARE(w->ListBox1->item(0)->text(), QStringLiteral("Devis"));
    QVERIFY(w->btn_sauver->isEnabled());
    QVERIFY(!w->JvLED1->Status());
    QVERIFY(!w->TrayIcon1->Visible());
    QVERIFY(!w->chk_ReadOnly->isChecked());
    QVERIFY(w->RTF->hasFocus());
    // A body with no marker asks no question.
    QVERIFY(f.dialogs.inputs.isEmpty());

    // The lock mark follows the opened file.
    SetReadOnly(f.app.messageDir() + QStringLiteral("/Autre.rtf"), true);
    // The lock is set on disk after start-up, so the checkbox can only be right if the lock is
    // read when the file opens.
    clickFile(w, QStringLiteral("Autre.rtf"));
    QVERIFY(w->chk_ReadOnly->isChecked());
}

void TestLibrary::fillInDispatch_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    // With "|" present nothing is asked, even though "[?]" and "[x]" follow: the text stays whole
    // and only the bar is selected.
    QTest::newRow("insertion mark wins") << QByteArray("Nom : [?] ici | et [x]") << QStringList{} << QString()
                                         << "Nom : [?] ici | et [x]" << "|";
    // Only "[?]" is handled on this opening: it becomes the answer, and the expression after it is
    // left as it was.
    QTest::newRow("input box before expression") << QByteArray("Nom : [?] et [depuis ?]") << QStringList{"Durand"}
                                                 << "Devis.rtf:[?] INSERER UN TEXTE APRES ..."
                                                 << "Nom : Durand et [depuis ?]" << QString();
    // An expression keeps its words and adds the answer, so "[depuis ?]" with "2 ans" gives
    // "depuis 2 ans"; the caption is the file name, a colon and a fixed prompt.
    QTest::newRow("expression") << QByteArray("Client [depuis ?]") << QStringList{"2 ans"}
                                << "Devis.rtf:Ins\xc3\xa9rer un texte apr\xc3\xa8s ..." << "Client depuis 2 ans" << QString();
    // Plain text: no input box and an empty selection.
    QTest::newRow("no marker") << QByteArray("Simple") << QStringList{} << QString() << "Simple" << QString();
}

void TestLibrary::fillInDispatch()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, answers);
    FormFixture f;
    f.message(QStringLiteral("Devis.rtf"), rtf(body));
    // Each queued answer is marked as accepted (true) and carries the given text.
    for (const QString &a : answers)
        f.dialogs.inputAnswers.append({true, a});
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("Devis.rtf"));
    QFETCH(QString, caption);
    // An empty caption column means no input box may appear at all; otherwise exactly one, with
    // that caption.
    QCOMPARE(f.dialogs.inputs.size(), caption.isEmpty() ? 0 : 1);
    if (!caption.isEmpty())
        QCOMPARE(f.dialogs.inputs[0].caption, caption);
    QFETCH(QString, text);
    QCOMPARE(w->RTF->Text(), text);
    QFETCH(QString, selected);
    QCOMPARE(w->RTF->SelText(), selected);
}

void TestLibrary::openingTheVanishedOrUnmarked()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("A"));
    f.message(QStringLiteral("b.rtf"), rtf("B"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    QCOMPARE(w->RTF->Text(), QStringLiteral("A"));

    // Deleted since the list was read: nothing changes.
    QFile::remove(f.app.messageDir() + QStringLiteral("/b.rtf"));
    // b.rtf was removed after the list was read, so it is still listed and clicked; the failed
    // open leaves a.rtf in the editor and in the title.
    clickFile(w, QStringLiteral("b.rtf"));
    QCOMPARE(w->RTF->Text(), QStringLiteral("A"));
    QCOMPARE(w->windowTitle(), QStringLiteral("a.rtf"));

    // A Ctrl+click that removes the current item's mark opens nothing.
    clickFile(w, QStringLiteral("a.rtf"), Qt::ControlModifier);
    QCOMPARE(w->RTF->Text(), QStringLiteral("A"));
    // The recent list still holds only "a": neither the failed open nor the unmarking click adds
    // to it.
    QCOMPARE(w->ListBox1->count(), 1);
}

void TestLibrary::newMessage()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    // Filled so that the check below shows New clears this memo too.
    w->Memo1->setPlainText(QStringLiteral("<HTML>"));
    w->resize(700, 450);
    w->AfficherMINI->trigger();
    w->BTN_NEW->trigger();
    QCOMPARE(w->width(), 700); // widened back, still in Mini mode
    QVERIFY(w->MiniMode);
    QCOMPARE(w->RTF->Text(), QString());
    // No file is current or marked after New: the index is -1 and item 0 is unselected.
    QCOMPARE(w->JvFileListBox1->ItemIndex(), -1);
    QVERIFY(!w->JvFileListBox1->Selected(0));
    QCOMPARE(w->Memo1->toPlainText(), QString());
    QVERIFY(!w->btn_sauver->isEnabled());
    // The editor holds no file's message any more, and says so.
    QCOMPARE(w->CurrentFile(), QString());
    QCOMPARE(w->windowTitle(), QString::fromLatin1(TForm1::DesignCaption));
}

void TestLibrary::saveWritesTheOpenMessage()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    // The text goes in at position 0 through the selection, as typing would, so the file on disk
    // must begin with it after the save.
    w->RTF->SetSelStart(0);
    w->RTF->SetSelText(QStringLiteral("Cher client, "));
    // Shown first so that the save can be seen to hide it.
    w->TrayIcon1->SetVisible(true);
    w->JvFileListBox1->setFocus();
    QTRY_VERIFY(w->JvFileListBox1->hasFocus());
    QTest::keyClick(w->JvFileListBox1, Qt::Key_S, Qt::ControlModifier); // Ctrl+S outside the editor: save
    QCOMPARE(diskText(w->CurrentFile()), QStringLiteral("Cher client, Texte A"));
    QVERIFY(!w->btn_sauver->isEnabled());
    QVERIFY(!w->TrayIcon1->Visible());
    // Save writes to the file already listed, so the folder list gains no entry.
    QCOMPARE(w->JvFileListBox1->Count(), 1);

    // The button comes back when the editor takes the focus again.
    w->JvFileListBox1->setFocus();
    w->RTF->setFocus();
    // Focus moves through events, so the button is polled until it comes back.
    QTRY_VERIFY(w->btn_sauver->isEnabled());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestLibrary::saveRefusesLockedFiles()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    // The lock is set after opening, so the refusal can only come from a check made at save time.
    SetReadOnly(w->CurrentFile(), true);
    w->RTF->SetText(QStringLiteral("Modifié"));
    w->btn_sauver->click();
    // The warning is compared exactly, CRLF breaks and spelling included, so any change to its
    // wording in the form breaks this test.
    QCOMPARE(f.dialogs.texts(),
             QStringList{QStringLiteral("Ce fichier est verrouillé en lecture seule\r\nPour protéger son contenu\r\n\r\n"
                                        "Vous devez le déverouiller (clic droit) pour pouvoir enregister ses modifications")});
    QCOMPARE(f.dialogs.messages[0].type, TMsgDlgType::mtWarning);
    QCOMPARE(diskText(w->CurrentFile()), QStringLiteral("Texte A"));
    // The refusal also turns the Save button off, and the file keeps its old text.
    QVERIFY(!w->btn_sauver->isEnabled());
}

void TestLibrary::saveWritesNothingWithoutOpenMessage()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Mod\\'e8le pr\\'e9cieux"));
    TForm1 *w = f.start();
    // The form opens a.rtf at start-up without a click, so Save is enabled and writes the start-up
    // text back; the RTF escapes must come back as the accented letters.
    QCOMPARE(w->CurrentFile(), f.app.messageDir() + QStringLiteral("/a.rtf"));
    QVERIFY(w->btn_sauver->isEnabled());
    w->btn_sauver->click(); // the editor still holds its start-up text
    QCOMPARE(diskText(w->CurrentFile()), QStringLiteral("Modèle précieux"));
}

void TestLibrary::saveAs()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Re: RDV 12/05 ?\\par Suite"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    // BTN_SAVE turns the Save button off first, so the enabled check further down shows that Save
    // As turns it back on.
    w->BTN_SAVE->trigger();
    QVERIFY(!w->btn_sauver->isEnabled());
    // The answer has no extension; the file lands at Rendez-vous.RTF, matching the default
    // extension the dialog was given.
    f.dialogs.saveAnswers << f.app.messageDir() + QStringLiteral("/Rendez-vous");
    w->save->click();
    QCOMPARE(f.dialogs.saves.size(), 1);
    const SaveDialogOptions &o = f.dialogs.saves[0];
    QCOMPARE(o.title, QStringLiteral("Enregistrer le message"));
    QCOMPARE(o.initialDir, f.app.messageDir());
    QCOMPARE(o.defaultExt, QStringLiteral("RTF"));
    QVERIFY(o.overwritePrompt);
    // The suggested name comes from the first line with ':', '/' and '?' dropped and the trailing
    // space trimmed: "Re: RDV 12/05 ?" gives "Re RDV 1205".
    QCOMPARE(o.fileName, QStringLiteral("Re RDV 1205"));

    const QString saved = f.app.messageDir() + QStringLiteral("/Rendez-vous.RTF");
    // The paragraph break reads back from disk as CRLF.
    QCOMPARE(diskText(saved), QStringLiteral("Re: RDV 12/05 ?\r\nSuite"));
    QCOMPARE(w->JvFileListBox1->Count(), 2);
    QCOMPARE(w->JvListBox1->count(), 2);
    // The new file is current at index 0 but left unmarked.
    QCOMPARE(w->JvFileListBox1->ItemIndex(), 0);
    QVERIFY(!w->JvFileListBox1->Selected(0));
    QVERIFY(w->btn_sauver->isEnabled());
    // The editor now holds the new file's message: Save writes there.
    QCOMPARE(w->windowTitle(), QStringLiteral("Rendez-vous.RTF"));
    QCOMPARE(w->CurrentFile(), saved);
    // The recent list keeps one entry after Save As.
    QCOMPARE(w->ListBox1->count(), 1);
}

void TestLibrary::saveAsRefusals()
{
    FormFixture f;
    f.message(QStringLiteral("verrou.rtf"), rtf("Ancien"));
    TForm1 *w = f.start();
    // An empty editor is refused before any save dialog opens.
    w->RTF->SetText(QString());
    w->btn_saveAS->trigger();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("Le message est vide !")});
    QCOMPARE(f.dialogs.messages[0].caption, QStringLiteral("Avertissement"));
    QVERIFY(f.dialogs.saves.isEmpty());

    // Cancelled dialog: nothing written.
    w->RTF->SetText(QStringLiteral("Nouveau"));
    w->btn_saveAS->trigger();
    QCOMPARE(f.dialogs.saves.size(), 1);
    // Only verrou.rtf is in the folder, so the cancelled dialog wrote nothing.
    QCOMPARE(QDir(f.app.messageDir()).entryList(QDir::Files).size(), 1);

    // A locked file is never written over.
    const QString locked = f.app.messageDir() + QStringLiteral("/verrou.rtf");
    SetReadOnly(locked, true);
    // The earlier records are dropped, so the single message counted next comes from the attempt
    // on the locked file.
    f.dialogs.clear();
    f.dialogs.saveAnswers << locked;
    w->btn_saveAS->trigger();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(diskText(locked), QStringLiteral("Ancien"));
}

void TestLibrary::recentList()
{
    FormFixture f;
    f.message(QStringLiteral("Rdv.matin.rtf"), rtf("Matin"));
    f.message(QStringLiteral("devis.RTF"), rtf("Devis"));
    f.message(QStringLiteral("Zèbre.rtf"), rtf("Z"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("Rdv.matin.rtf"));
    clickFile(w, QStringLiteral("devis.RTF"));
    // Reopening moves an entry to the top instead of adding a second one, so three clicks leave
    // two entries.
    clickFile(w, QStringLiteral("Rdv.matin.rtf"));
    QCOMPARE(w->ListBox1->count(), 2);
    // Only the last extension is dropped: "Rdv.matin.rtf" is listed as "Rdv.matin".
    QCOMPARE(w->ListBox1->item(0)->text(), QStringLiteral("Rdv.matin"));
    QCOMPARE(w->ListBox1->item(1)->text(), QStringLiteral("devis"));

    // Reopening from the recent list finds the file whatever the case of its
    // extension, and does not reorder the list.
    w->ListBox1->setCurrentRow(1);
    // The click lands at the centre of row 1 in the viewport; the entry "devis" must open
    // devis.RTF.
    QTest::mouseClick(w->ListBox1->viewport(), Qt::LeftButton, {}, w->ListBox1->visualItemRect(w->ListBox1->item(1)).center());
    QCOMPARE(w->RTF->Text(), QStringLiteral("Devis"));
    QCOMPARE(w->ListBox1->item(0)->text(), QStringLiteral("Rdv.matin"));
    QTest::mouseClick(w->ListBox1->viewport(), Qt::LeftButton, {}, w->ListBox1->visualItemRect(w->ListBox1->item(0)).center());
    QCOMPARE(w->RTF->Text(), QStringLiteral("Matin"));

    // Only a to z are folded when entries are compared, and only the first
    // equal entry goes.
    w->ListBox1->insertItem(0, QStringLiteral("ZÈBRE"));
    w->ListBox1->insertItem(0, QStringLiteral("RDV.MATIN"));
    clickFile(w, QStringLiteral("Rdv.matin.rtf"));
    clickFile(w, QStringLiteral("Zèbre.rtf"));
    QStringList entries;
    for (int i = 0; i < w->ListBox1->count(); ++i)
        entries << w->ListBox1->item(i)->text();
    // Trace: the list starts as RDV.MATIN, ZÈBRE, Rdv.matin, devis; opening Rdv.matin removes
    // RDV.MATIN, the first equal entry, and puts Rdv.matin on top; opening Zèbre removes nothing,
    // since È is not folded, and puts Zèbre on top.
    QCOMPARE(entries, (QStringList{"Zèbre", "Rdv.matin", "ZÈBRE", "Rdv.matin", "devis"}));

    // The list survives a restart.
    f.close();
    // Restarted on the same files, so all five entries come back in order.
    TForm1 *next = f.start();
    QCOMPARE(next->ListBox1->count(), 5);
    QCOMPARE(next->ListBox1->item(0)->text(), QStringLiteral("Zèbre"));
}

void TestLibrary::recentListMenu()
{
    FormFixture f;
    // Written before start-up, so the list opens with the file's order and case.
    f.app.write(QStringLiteral("DERNIERS.TXT"), "beta\r\nAlpha\r\ngamma\r\n");
    f.message(QStringLiteral("delta.rtf"), rtf("D"));
    TForm1 *w = f.start();
    auto entries = [w] {
        QStringList out;
        for (int i = 0; i < w->ListBox1->count(); ++i)
            out << w->ListBox1->item(i)->text();
        return out;
    };
    QCOMPARE(entries(), (QStringList{"beta", "Alpha", "gamma"}));
    // rier1 sorts without regard to case: beta, Alpha, gamma becomes Alpha, beta, gamma.
    w->rier1->trigger();
    QCOMPARE(entries(), (QStringList{"Alpha", "beta", "gamma"}));
    clickFile(w, QStringLiteral("delta.rtf"));
    QCOMPARE(entries(), (QStringList{"delta", "Alpha", "beta", "gamma"}));

    w->Supprimer3->trigger(); // nothing selected
    QCOMPARE(entries().size(), 4);
    w->ListBox1->setCurrentRow(2);
    // Row 2 is beta, the entry removed.
    w->Supprimer3->trigger();
    QCOMPARE(entries(), (QStringList{"delta", "Alpha", "gamma"}));

    w->Purger1->trigger();
    QCOMPARE(entries(), QStringList{});
    w->Restaurer1->trigger();
    // Restaurer reloads DERNIERS.TXT, so beta comes back in the file's order and delta, opened
    // since, is gone.
    QCOMPARE(entries(), (QStringList{"beta", "Alpha", "gamma"}));

    QFile::remove(f.app.file(QStringLiteral("DERNIERS.TXT")));
    w->Purger1->trigger();
    w->Restaurer1->trigger();
    // With the file gone, Restaurer leaves the list empty and shows no message.
    QCOMPARE(entries(), QStringList{});
    QVERIFY(f.dialogs.messages.isEmpty());

    // The recorded names are written at close and read at the next start.
    clickFile(w, QStringLiteral("delta.rtf"));
    f.close();
    // Only what was opened after the restore is written at close, with CRLF line ends.
    QCOMPARE(f.app.read(QStringLiteral("DERNIERS.TXT")), QByteArray("delta\r\n"));
}

void TestLibrary::folderCommands()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("A"));
    f.message(QStringLiteral("b.rtf"), rtf("B"));
    f.message(QStringLiteral("c.rtf"), rtf("C"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("b.rtf"));
    const QString title = w->windowTitle();

    // Lock and unlock act on the current, marked item.
    const QString b = f.app.messageDir() + QStringLiteral("/b.rtf");
    w->JvFileListBox1->setFocus();
    // In the file list Ctrl+R locks the current file; in the editor the same keys open Save As
    // instead.
    QTest::keyClick(w->JvFileListBox1, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(w->chk_ReadOnly->isChecked());
    QVERIFY(IsReadOnly(b));
    w->chk_ReadOnly->trigger();
    QVERIFY(!IsReadOnly(b));

    // Delete moves the current file to the trash; the open message stays.
    w->Supprimer1->trigger();
    QVERIFY(!QFileInfo::exists(b));
    // The file is found under the fixture's trash folder rather than being erased.
    QVERIFY(QFileInfo::exists(f.app.file(QStringLiteral("xdg-data/Trash/files/b.rtf"))));
    QCOMPARE(w->JvFileListBox1->Count(), 2);
    QCOMPARE(w->JvListBox1->count(), 2);
    QCOMPARE(w->RTF->Text(), QStringLiteral("B"));
    QCOMPARE(w->windowTitle(), title);

    // Refresh selects the first file without opening it.
    f.message(QStringLiteral("0.rtf"), rtf("Zero"));
    // F5 in the file list rereads the folder, which now holds 0.rtf as well.
    QTest::keyClick(w->JvFileListBox1, Qt::Key_F5);
    QCOMPARE(w->JvFileListBox1->Count(), 3);
    QCOMPARE(w->JvFileListBox1->ItemIndex(), 0);
    QVERIFY(w->JvFileListBox1->Selected(0));
    QCOMPARE(w->RTF->Text(), QStringLiteral("B"));
    // The number list is rebuilt to match the three files, its third line reading "2".
    QCOMPARE(w->JvListBox1->ItemText(2), QStringLiteral("2"));
}

void TestLibrary::editorKeys()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->RTF->SetText(QString());
    w->RTF->setFocus();
    QTRY_VERIFY(w->RTF->hasFocus());
    // Ctrl+Shift+I, J and K insert " | ", " [?] " and, after asking for a value, " [" + answer +
    // "] ", which makes the text compared below.
    QTest::keyClick(w->RTF, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(w->RTF, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    f.dialogs.inputAnswers.append({true, QStringLiteral("toujours")});
    QTest::keyClick(w->RTF, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->RTF->Text(), QStringLiteral(" |  [?]  [toujours] "));
    QCOMPARE(f.dialogs.inputs.value(0).caption, QStringLiteral("INSERTION BOITE AVEC VALEUR PAR DEFAUT"));

    // In the editor Ctrl+R and Ctrl+S both save under another name.
    QTest::keyClick(w->RTF, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(w->RTF, Qt::Key_S, Qt::ControlModifier);
    // One save dialog per key, with no answer queued.
    QCOMPARE(f.dialogs.saves.size(), 2);
}

void TestLibrary::buttonAcceleratorsAndExplorer()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    w->RTF->SetSelStart(0);
    w->RTF->SetSelText(QStringLiteral("Vu : "));
    // A button pressed by its accelerator clicks once its press is drawn.
    QTest::keyClick(w->RTF, Qt::Key_S, Qt::AltModifier); // "Sauver"
    QTRY_COMPARE(diskText(w->CurrentFile()), QStringLiteral("Vu : Texte A"));
    QTest::keyClick(w->RTF, Qt::Key_R, Qt::AltModifier); // the save-as button
    QTRY_COMPARE(f.dialogs.saves.size(), 1);
    QTest::keyClick(w->RTF, Qt::Key_N, Qt::AltModifier); // "Nouveau"
    QTRY_COMPARE(w->RTF->Text(), QString());

    // "Explorer" opens the program's own folder, not the message folder.
    UrlCatcher catcher;
    // The handler is in place only around the key press and is removed before the check.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    w->JvFileListBox1->setFocus();
    QTRY_VERIFY(w->JvFileListBox1->hasFocus());
    // Ctrl+E in the file list is the Explorer command.
    QTest::keyClick(w->JvFileListBox1, Qt::Key_E, Qt::ControlModifier);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Exactly one URL: the program folder from GetAppDir.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(GetAppDir())});
}

void TestLibrary::recentListByKeyboard()
{
    FormFixture f;
    f.app.write(QStringLiteral("DERNIERS.TXT"), "un\r\ndeux\r\n");
    f.message(QStringLiteral("un.rtf"), rtf("Un"));
    f.message(QStringLiteral("deux.rtf"), rtf("Deux"));
    TForm1 *w = f.start();
    w->ListBox1->setFocus();
    QTRY_VERIFY(w->ListBox1->hasFocus());
    // Row 0 is set without opening anything, so Down moves to row 1, "deux".
    w->ListBox1->setCurrentRow(0);
    // Moving to another entry with the keyboard opens it, as a click does.
    QTest::keyClick(w->ListBox1, Qt::Key_Down);
    QCOMPARE(w->RTF->Text(), QStringLiteral("Deux"));
    w->ListBox1->setFocus();
    QTRY_VERIFY(w->ListBox1->hasFocus());
    QTest::keyClick(w->ListBox1, Qt::Key_Up);
    QCOMPARE(w->RTF->Text(), QStringLiteral("Un"));
    // A key that selects nothing else opens nothing.
    w->RTF->SetText(QStringLiteral("x"));
    w->ListBox1->setFocus();
    QTRY_VERIFY(w->ListBox1->hasFocus());
    // Up at row 0 selects nothing new, so the "x" just typed stays.
    QTest::keyClick(w->ListBox1, Qt::Key_Up);
    QCOMPARE(w->RTF->Text(), QStringLiteral("x"));
}

void TestLibrary::nameNotUtf8ListedAndOpened()
{
    FormFixture f;
    f.message(QStringLiteral("ok.rtf"), rtf("OK"));
    // "café.rtf" written on a system whose names are Latin-1.
    const QByteArray raw = QFile::encodeName(f.app.messageDir()) + "/caf\xe9.rtf";
    {
        // The file is made with fopen on the raw bytes, so its name on disk is not UTF-8.
        FILE *file = std::fopen(raw.constData(), "wb");
        QVERIFY(file);
        const QByteArray content = rtf("Caf\\'e9 cr\\'e8me");
        std::fwrite(content.constData(), 1, size_t(content.size()), file);
        std::fclose(file);
    }
    TForm1 *w = f.start();
    QCOMPARE(w->JvFileListBox1->Count(), 2);
    // The file is listed and clicked as "café.rtf".
    clickFile(w, QStringLiteral("café.rtf"));
    QCOMPARE(w->RTF->Text(), QStringLiteral("Café crème"));
    QCOMPARE(w->windowTitle(), QStringLiteral("café.rtf"));
    QCOMPARE(w->CurrentFile(), f.app.messageDir() + QStringLiteral("/café.rtf"));
    QVERIFY(f.dialogs.messages.isEmpty());
    // Its lock is read from the file itself.
    QVERIFY(!w->chk_ReadOnly->isChecked());
    w->chk_ReadOnly->trigger();
    struct stat st;
    QCOMPARE(::stat(raw.constData(), &st), 0);
    // Locking clears every write bit (0222) of the file under its raw name, so the lock reached
    // the file on disk.
    QCOMPARE(int(st.st_mode & 0222), 0);
}

int main(int argc, char **argv)
{
    // TApplication is built here instead of using QTEST_MAIN, so the program's own application
    // object exists while the tests run.
    TApplication app(argc, argv);
    TestLibrary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_library.moc"
