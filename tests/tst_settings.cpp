// Settings load and save: every remembered value between the disk and the window.
#include "FormFixture.h"

#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/FileListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QListWidget>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstCloseWritesEverything();
    void restoresWhatWasSaved();
    void sideFiles_data();
    void sideFiles();
    void emptyPhraseFile();
    void recentListCutTo20_data();
    void recentListCutTo20();
    void unwritableSettingsAreReported();
    void saveCommandKey();
};

// Nothing is written to the folder before the start, so every value checked after the close comes
// from the window's defaults, and one close must create the whole set: the settings keys and each
// side file.
void TestSettings::firstCloseWritesEverything()
{
    FormFixture f;
    TForm1 *w = f.start();
    // With no side file written by the test, the phrase lists show their design texts; Liste[4]
    // has none and reads as an empty string.
    QCOMPARE(w->Liste[0]->Text(), QStringLiteral("Bonjour,"));
    QCOMPARE(w->Liste[1]->Text(), QStringLiteral("Chère madame,"));
    QCOMPARE(w->Liste[4]->Text(), QString());
    QCOMPARE(w->combosize->Text(), QStringLiteral("8"));
    f.close();

    const QStringList keys = {"causelin/Form1", "CASES_A_COCHER/chk_ReadOnly", "CASES_A_COCHER/chk_STAYONTOP",
                              "CASES_A_COCHER/chk_AGENDA", "CASES_A_COCHER/chk_LISTES", "CASES_A_COCHER/chk_BARRE",
                              "CASES_A_COCHER/chk_AutoCopy", "PANEL/Width", "FORM/Width", "AFFICHER/INDEX", "FONT/SIZE"};
    for (const QString &key : keys)
        QVERIFY2(IniReadStr(key.section('/', 0, 0), key.section('/', 1), QStringLiteral("<none>")) != QStringLiteral("<none>"),
                 qPrintable(key));
    // INDEX follows the selection in JvFileListBox1: -1 here with nothing selected, 1 after
    // SetItemIndex(1) in restoresWhatWasSaved.
    QCOMPARE(IniReadInt(QStringLiteral("AFFICHER"), QStringLiteral("INDEX"), 0), -1);
    QCOMPARE(IniReadInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), 0), 8);
    QCOMPARE(IniReadInt(QStringLiteral("PANEL"), QStringLiteral("Width"), 0), 169);

    // Every line is written with CR LF after it, the last one included, and a list with no items
    // gives a zero-byte file rather than a lone line end.
    const QList<QPair<QString, QByteArray>> files = {
        {"heures.txt", "9\r\n10\r\n11\r\n12\r\n14\r\n15\r\n16\r\n17\r\n18\r\n"},
        {"minutes.txt", "00\r\n15\r\n20\r\n30\r\n40\r\n45\r\n"},
        {"Liste1.txt", "Bonjour,\r\n"},
        {"Liste2.txt", "Ch\xc3\xa8re madame,\r\n"},
        {"Liste3.txt", "Merci de confirmer\r\n"},
        {"Liste4.txt", "Bien cordialement.\r\n"},
        {"Liste5.txt", ""},
        {"Liste6.txt", ""},
        {"DERNIERS.TXT", ""}};
    for (const auto &file : files) {
        // Existence is checked first so that a missing file fails under its own name, not as a
        // content mismatch.
        QVERIFY2(QFileInfo::exists(f.app.file(file.first)), qPrintable(file.first));
        QCOMPARE(f.app.read(file.first), file.second);
    }
}

// Values are stored before the start, so the window must take each one from the file: 14 and 230
// differ from the 8 and 169 that a first close writes.
void TestSettings::restoresWhatWasSaved()
{
    FormFixture f;
    // Two message files give JvFileListBox1 two entries, so index 1 exists for the save at the
    // end.
    f.message(QStringLiteral("a.rtf"));
    f.message(QStringLiteral("b.rtf"));
    IniWriteInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), 14);
    IniWriteInt(QStringLiteral("PANEL"), QStringLiteral("Width"), 230);
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AGENDA"), true);
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AutoCopy"), true);
    // Only the last two fields are checked here, as the window size 760 by 470.
    IniWriteStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QStringLiteral("20:30:760:470"));
    TForm1 *w = f.start();
    QCOMPARE(w->RTF->FontSize(), 14);
    QCOMPARE(w->combosize->Text(), QStringLiteral("14"));
    QCOMPARE(w->FilePanelWidth(), 230);
    QCOMPARE(w->PANEL_FILES->width(), 230);
    QVERIFY(w->chk_AGENDA->isChecked() && w->panel_cal->isVisible());
    QVERIFY(w->chk_AutoCopy->isChecked());
    QCOMPARE(w->size(), QSize(760, 470));
    QCOMPARE(w->MessageDir, f.app.messageDir());
    QCOMPARE(w->JvFileListBox1->Count(), 2);
    QCOMPARE(QDir::currentPath(), f.app.messageDir());

    // Selecting the second entry and saving stores its index, 1, under AFFICHER/INDEX.
    w->JvFileListBox1->SetItemIndex(1);
    w->INI_SAVE->trigger();
    QCOMPARE(IniReadInt(QStringLiteral("AFFICHER"), QStringLiteral("INDEX"), 0), 1);
}

void TestSettings::sideFiles_data()
{
    // Each row gives raw file bytes and the items they must load as; the written column keeps the
    // encoding and mark that were read, but puts CR LF after every line.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("written"); // after "fin" is added to the list
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFsalut\r\nd\xC3\xA9j\xC3\xA0\r\n")
                                     << QStringList{"salut", "déjà"}
                                     << QByteArray("\xEF\xBB\xBFsalut\r\nd\xC3\xA9j\xC3\xA0\r\nfin\r\n");
    QTest::newRow("UTF-8 without mark, LF only") << QByteArray("a\nd\xC3\xA9j\xC3\xA0\n")
                                                 << QStringList{"a", "déjà"} << QByteArray("a\r\nd\xC3\xA9j\xC3\xA0\r\nfin\r\n");
    QTest::newRow("Windows-1252, CR only") << QByteArray("caf\xE9\r\x80 5\r")
                                           << QStringList{"café", "€ 5"} << QByteArray("caf\xE9\r\n\x80 5\r\nfin\r\n");
    // The explicit lengths keep the NUL bytes: 10 is 2 bytes of mark, 4 for "ok" and 4 for CR LF,
    // and 20 adds 6 for "fin" and 4 for its line end.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEo\0k\0\r\0\n\0", 10) << QStringList{"ok"}
                               << QByteArray("\xFF\xFEo\0k\0\r\0\n\0f\0i\0n\0\r\0\n\0", 20);
    // The empty middle line stays an item, and the line end missing after "b" is added on rewrite.
    QTest::newRow("empty middle line") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"}
                                       << QByteArray("a\r\n\r\nb\r\nfin\r\n");
    // A byte that is not UTF-8 in a file marked as UTF-8 (written by a
    // Windows program) reads as its Windows character: the file keeps its
    // bytes until the list is changed, then holds that character in UTF-8.
    QTest::newRow("stray Windows-1252 byte in UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBF" "caf\xE9 \x80\r\nd\xC3\xA9j\xC3\xA0\r\n") << QStringList{"café €", "déjà"}
        << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\nd\xC3\xA9j\xC3\xA0\r\nfin\r\n");
}

// Read in the file's own form; an unchanged list leaves its file's bytes as
// they are at close; a changed one is written back in the form it was read.
void TestSettings::sideFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, items);
    QFETCH(QByteArray, written);
    FormFixture f;
    f.app.write(QStringLiteral("Liste3.txt"), content);
    TForm1 *w = f.start();
    QCOMPARE(w->Liste[2]->Items(), items);
    // After loading, the edit line shows the first item.
    QCOMPARE(w->Liste[2]->Text(), items.first());
    f.close();
    QCOMPARE(f.app.read(QStringLiteral("Liste3.txt")), content);

    // A second start on the same folder, followed by an explicit save, still writes nothing for
    // the unchanged list.
    w = f.start();
    w->INI_SAVE->trigger();
    QCOMPARE(f.app.read(QStringLiteral("Liste3.txt")), content);
    w->Liste[2]->AddItem(QStringLiteral("fin"));
    f.close();
    QCOMPARE(f.app.read(QStringLiteral("Liste3.txt")), written);
    QCOMPARE(f.dialogs.texts(), QStringList());
}

// An existing empty file gives the list no items, and the close leaves it at zero bytes, unlike
// firstCloseWritesEverything, where Liste1.txt ends up holding "Bonjour,".
void TestSettings::emptyPhraseFile()
{
    FormFixture f;
    f.app.write(QStringLiteral("Liste1.txt"), "");
    TForm1 *w = f.start();
    QCOMPARE(w->Liste[0]->ItemCount(), 0);
    QCOMPARE(w->Liste[0]->Text(), QStringLiteral("Bonjour,")); // the design text stays in the edit line
    f.close();
    QCOMPARE(f.app.read(QStringLiteral("Liste1.txt")), QByteArray());
}

void TestSettings::recentListCutTo20_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("kept");
    // 25 and 600,000 entries are cut to 20, exactly 20 stays as it is, and 3 is below the limit.
    QTest::newRow("25") << 25 << 20;
    QTest::newRow("600,000") << 600000 << 20;
    QTest::newRow("20") << 20 << 20;
    QTest::newRow("3") << 3 << 3;
}

void TestSettings::recentListCutTo20()
{
    QFETCH(int, entries);
    QFETCH(int, kept);
    FormFixture f;
    QByteArray file;
    for (int i = 1; i <= entries; ++i)
        file += "msg" + QByteArray::number(i) + "\r\n";
    f.app.write(QStringLiteral("DERNIERS.TXT"), file);
    TForm1 *w = f.start();
    // Loading keeps every entry; only the save cuts the list.
    QCOMPARE(w->ListBox1->count(), entries);
    w->INI_SAVE->trigger();
    QCOMPARE(w->ListBox1->count(), kept);
    // The file's first entries survive: with 25 entries, msg1 to msg20 stay and the last kept item
    // is msg20.
    QCOMPARE(w->ListBox1->item(kept - 1)->text(), QStringLiteral("msg%1").arg(kept));
    // Each written line ends with CR LF, so their count is the number of lines on disk.
    QCOMPARE(f.app.read(QStringLiteral("DERNIERS.TXT")).count("\r\n"), kept);
}

void TestSettings::unwritableSettingsAreReported()
{
    FormFixture f;
    TForm1 *w = f.start();
    QFile::remove(f.app.iniPath());
    QDir().mkpath(f.app.iniPath()); // a folder in the way of the settings file
    // Clearing the dialogs first leaves only what the save reports: exactly one message, naming
    // the settings path.
    f.dialogs.clear();
    w->INI_SAVE->trigger();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Impossible d'écrire dans %1.").arg(f.app.iniPath()));
    QVERIFY(QFileInfo::exists(f.app.file(QStringLiteral("heures.txt")))); // the side files are still written
    w->close();                                                         // the window still closes
    QVERIFY(!w->isVisible());
}

void TestSettings::saveCommandKey()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->RTF->setFocus();
    // QTRY_VERIFY waits because focus arrives through the event loop, and the key must reach the
    // focused editor.
    QTRY_VERIFY(w->RTF->hasFocus());
    // heures.txt is absent before the key press, so its presence afterwards shows that Ctrl+W ran
    // a save.
    QVERIFY(!QFileInfo::exists(f.app.file(QStringLiteral("heures.txt"))));
    QTest::keyClick(w->RTF, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(QFileInfo::exists(f.app.file(QStringLiteral("heures.txt"))));
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
