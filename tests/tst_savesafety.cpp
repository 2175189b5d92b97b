// Nothing the user keeps is lost: saves that never write over the wrong file,
// writes that keep the old file when the disk refuses the new one, settings
// that survive bad input.
#include "FormFixture.h"

#include "lib/TextFile.h"
#include "lib/kx32_ini.h"
#include "platform/Desktop.h"
#include "platform/Errors.h"
#include "platform/FileListBox.h"
#include "platform/FileNames.h"
#include "platform/FileWrite.h"
#include "platform/RichEdit.h"
#include "platform/NumberListBox.h"
#include "platform/SimpleCombo.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text of a message file, or "<absent>".
QString fileText(const QString &path)
{
    return QFileInfo::exists(path) ? diskText(path) : QStringLiteral("<absent>");
}

// Bytes of a small PNG image: NUL bytes, no byte-order mark.
const QByteArray kImage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every file of the folder as "name=text", in name order.
QStringList folderTexts(const QString &dir)
{
    QStringList files;
    for (const QString &name : filesIn(dir))
        files << name + QLatin1Char('=') + fileText(dir + QLatin1Char('/') + name);
    return files;
}

// Moves a file's time of last change by `seconds`.
void shiftModified(const QString &path, int seconds)
{
    // The current times are read first so that the access time is handed back unchanged and only
    // the modification time moves.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // utimensat takes the access time first and the modification time second; adding 5 to tv_sec
    // makes the file look changed five seconds after it was last seen.
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += seconds;
    // AT_FDCWD makes a relative path resolve against the working folder, and flags 0 follows a
    // symbolic link to the file it leads to.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A file written by its bytes, name included.
void writeRaw(const QByteArray &path, const QByteArray &content)
{
    // Opening by raw bytes creates names that are not valid in the locale's encoding exactly as
    // given; O_TRUNC empties an existing file first, and mode 0644 is still reduced by the umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

// Reads a file named by raw bytes, giving an empty array when it cannot be opened, so a missing
// file compares as empty.
QByteArray readRaw(const QByteArray &path)
{
    QFile file;
    // The descriptor is handed to QFile with AutoCloseHandle, so QFile closes it once it is read.
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray();
    return file.readAll();
}

// The names of a folder's entries, as bytes, in byte order.
QList<QByteArray> namesIn(const QByteArray &dir)
{
    QList<QByteArray> names;
    // An unreadable folder yields an empty list rather than a failure.
    if (DIR *folder = ::opendir(dir.constData())) {
        while (const dirent *entry = ::readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        ::closedir(folder);
    }
    // readdir returns entries in no set order; sorting the QByteArray values byte by byte matches
    // the key order of a QMap<QByteArray, …>, so the result compares directly with such keys.
    std::sort(names.begin(), names.end());
    return names;
}

// Clicks the file list's row of the file whose name has these bytes.
void clickFileBytes(TForm1 *w, const QByteArray &name)
{
    TJvFileListBox *list = w->JvFileListBox1;
    for (int i = 0; i < list->Count(); ++i) {
        // The match takes the slash with the name, so a row whose name merely ends with the same
        // bytes, such as one with a longer prefix, is not taken.
        if (NativeFileName(list->ItemPath(i)).endsWith('/' + name)) {
            // The click lands on the centre of the row's rectangle, as a user's click would.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->RowRect(i).center());
            return;
        }
    }
    // Reaching this point means no row carried the name, and the test stops here.
    QFAIL("no such row");
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name without the suffix, and
// runs each data row as its own case.
class TestSaveSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveRule_data();
    void saveRule();
    void saveAsFindsTheSameNameWithAnotherExtensionCase();
    void recentEntriesDifferingInCaseOpenTheirOwnFile();
    void writesOnAFullDisk_data();
    void writesOnAFullDisk();
    void readOnlyFolderWithWritableFiles();
    void failedSettingsLoadKeepsWhatWasNeverLoaded();
    void settingsFileThatIsAFolderIsReportedOnce();
    void changedOnDiskSinceOpened_data();
    void changedOnDiskSinceOpened();
    void namesNotUtf8_data();
    void namesNotUtf8();
    void longNames_data();
    void longNames();
    void saveKeepsModeOwnerAndGroup_data();
    void saveKeepsModeOwnerAndGroup();
    void saveThroughLinks_data();
    void saveThroughLinks();
    void recentEntriesStayInTheFolder_data();
    void recentEntriesStayInTheFolder();
};

// Each sequence is run as a user would; afterwards every file holds what the
// user expects, and the dialogs shown are the expected ones.
void TestSaveSafety::saveRule_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expectedFiles"); // name=text, in name order
    QTest::addColumn<int>("saveDialogs");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("editorFile"); // the file Save writes to afterwards
    // This is the exact notice the "lock" row expects when Save meets a file that has been locked
    // read-only.
    const QString locked = QStringLiteral("Ce fichier est verrouillé en lecture seule\r\nPour protéger son contenu\r\n\r\n"
                                          "Vous devez le déverouiller (clic droit) pour pouvoir enregister ses modifications");

    // In each row, saveDialogs counts the save dialogs that were shown, and an empty editorFile
    // means the editor is left naming no file.
    QTest::newRow("open, edit, save") << QStringList{"open A.rtf", "type Modifié", "save"}
                                      << QStringList{"A.rtf=Modifié", "B.rtf=Texte B", "image.rtf=<image>"} << 0 << QStringList{} << QStringLiteral("A.rtf");
    QTest::newRow("open, lock, save") << QStringList{"open A.rtf", "lock", "type Modifié", "save"}
                                      << QStringList{"A.rtf=Texte A", "B.rtf=Texte B", "image.rtf=<image>"} << 0 << QStringList{locked} << QStringLiteral("A.rtf");
    // The answer is queued before the save that shows the dialog; the row expects the name "C" to
    // become "C.RTF" on disk.
    QTest::newRow("new, save asks a name")
        << QStringList{"open A.rtf", "new", "type Nouveau", "answer C", "save"}
        << QStringList{"A.rtf=Texte A", "B.rtf=Texte B", "C.RTF=Nouveau", "image.rtf=<image>"} << 1 << QStringList{} << QStringLiteral("C.RTF");
    // The save dialog that opens here has no queued answer, and the row expects nothing written
    // for it and the editor to name no file.
    QTest::newRow("new, copy, click, save")
        << QStringList{"open A.rtf", "new", "type Nouveau", "copy", "click editor", "save"}
        << QStringList{"A.rtf=Texte A", "B.rtf=Texte B", "_DERNIER.RTF=Nouveau", "image.rtf=<image>"} << 1 << QStringList{} << QStringLiteral("");
    QTest::newRow("new, save as B2, save writes B2")
        << QStringList{"open A.rtf", "new", "type Nouveau", "answer B2", "save as", "type Nouveau 2", "save"}
        << QStringList{"A.rtf=Texte A", "B.rtf=Texte B", "B2.RTF=Nouveau 2", "image.rtf=<image>"} << 1 << QStringList{} << QStringLiteral("B2.RTF");
    QTest::newRow("open, save as, save writes the new file")
        << QStringList{"open A.rtf", "answer A2", "save as", "type Suite", "save"}
        << QStringList{"A.rtf=Texte A", "A2.RTF=Suite", "B.rtf=Texte B", "image.rtf=<image>"} << 1 << QStringList{} << QStringLiteral("A2.RTF");
    // The image cannot be loaded as a message, so the row expects Save to ask for a name rather
    // than write over A.rtf or the image.
    QTest::newRow("failed load, save")
        << QStringList{"open A.rtf", "open image.rtf", "save"}
        << QStringList{"A.rtf=Texte A", "B.rtf=Texte B", "image.rtf=<image>"} << 1 << QStringList{} << QStringLiteral("");
    QTest::newRow("save before anything is opened")
        << QStringList{"type Texte de départ", "save"}
        << QStringList{"A.rtf=Texte A", "B.rtf=Texte B", "image.rtf=<image>"} << 1 << QStringList{} << QStringLiteral("");
    // Once the opened file has been removed, the row expects Save to ask for a name and not
    // recreate A.rtf, while the editor still names A.rtf.
    QTest::newRow("open, delete the file, save")
        << QStringList{"open A.rtf", "delete A.rtf", "save"}
        << QStringList{"B.rtf=Texte B", "image.rtf=<image>"} << 1 << QStringList{} << QStringLiteral("A.rtf");
}

void TestSaveSafety::saveRule()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expectedFiles);
    QFETCH(int, saveDialogs);
    QFETCH(QStringList, notices);
    QFETCH(QString, editorFile);

    FormFixture f;
    f.message(QStringLiteral("A.rtf"), rtf("Texte A"));
    f.message(QStringLiteral("B.rtf"), rtf("Texte B"));
    f.message(QStringLiteral("image.rtf"), kImage);
    TForm1 *w = f.start();
    const QString dir = f.app.messageDir() + QLatin1Char('/');

    for (const QString &step : steps) {
        // section(' ', 1) keeps everything after the first space, so "type Texte de départ" keeps
        // its inner spaces.
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (step.startsWith(QLatin1String("open ")))
            clickFile(w, arg);
        else if (step.startsWith(QLatin1String("type ")))
            w->RTF->SetText(arg);
        else if (step.startsWith(QLatin1String("answer ")))
            f.dialogs.saveAnswers << dir + arg;
        else if (step.startsWith(QLatin1String("delete ")))
            QVERIFY(QFile::remove(dir + arg));
        else if (step == QLatin1String("new"))
            w->BTN_NEW->trigger();
        else if (step == QLatin1String("lock"))
            SetReadOnly(w->EditorFile(), true);
        else if (step == QLatin1String("copy"))
            w->BTN_COPY->trigger();
        else if (step == QLatin1String("click editor"))
            QTest::mouseClick(w->RTF->viewport(), Qt::LeftButton);
        else if (step == QLatin1String("save"))
            w->BTN_SAVE->trigger();
        else if (step == QLatin1String("save as"))
            w->btn_saveAS->trigger();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }

    // The image's bytes are matched before fileText is called, so a file that is not RTF shows as
    // the "<image>" marker instead of being read as a message.
    QStringList files;
    for (const QString &name : filesIn(f.app.messageDir())) {
        const QByteArray bytes = f.app.read(QStringLiteral("RTF/") + name);
        files << name + QLatin1Char('=') + (bytes == kImage ? QStringLiteral("<image>") : fileText(dir + name));
    }
    // Both lists are sorted before comparing, so the order in which a row writes its expected
    // files does not matter.
    files.sort();
    expectedFiles.sort();
    QCOMPARE(files, expectedFiles);
    QCOMPARE(f.dialogs.saves.size(), saveDialogs);
    QStringList shown = f.dialogs.texts();
    // Empty texts are dropped, and the load error is filtered out next, because only the image row
    // expects it and that row checks for it separately below.
    shown.removeAll(QString()); // the load error of the image is checked below
    QStringList withoutLoadError;
    for (const QString &text : shown)
        if (!text.contains(QLatin1String("Erreur au chargement du flux")))
            withoutLoadError << text;
    QCOMPARE(withoutLoadError, notices);

    // The status bar and the title tell which file Save writes to.
    QCOMPARE(QFileInfo(w->EditorFile()).fileName(), editorFile);
    if (!editorFile.isEmpty()) {
        QCOMPARE(w->CurrentFile(), dir + editorFile);
        QCOMPARE(w->windowTitle(), editorFile);
    } else if (steps.constFirst().startsWith(QLatin1String("open"))) {
        QCOMPARE(w->CurrentFile(), QString());
        QCOMPARE(w->windowTitle(), QString::fromLatin1(TForm1::DesignCaption));
    }
    // The row that opens the image must have shown the load error somewhere among all the dialogs.
    if (steps.contains(QStringLiteral("open image.rtf")))
        QVERIFY(f.dialogs.texts().join(QLatin1Char('\n')).contains(QLatin1String("Erreur au chargement du flux")));
}

void TestSaveSafety::saveAsFindsTheSameNameWithAnotherExtensionCase()
{
    FormFixture f;
    f.message(QStringLiteral("03 prefix.rtf"), rtf("Ancien"));
    TForm1 *w = f.start();
    const QString dir = f.app.messageDir() + QLatin1Char('/');
    // The folder holds "03 prefix.rtf"; saving as "03 prefix" is expected to meet that name with
    // its extension in a different case.
    w->RTF->SetText(QStringLiteral("Nouveau"));

    // "Non": nothing is written, no second file appears.
    f.dialogs.saveAnswers << dir + QStringLiteral("03 prefix");
    w->btn_saveAS->trigger();
    // No question answer is queued, and the row expects that refusal to leave the old file
    // untouched and add no second file.
    QCOMPARE(f.dialogs.questions.size(), 1);
    QCOMPARE(f.dialogs.questions[0].text, QStringLiteral("Le fichier 03 prefix.rtf existe déjà\nVoulez-vous l'écraser ?"));
    QCOMPARE(filesIn(f.app.messageDir()), QStringList{QStringLiteral("03 prefix.rtf")});
    QCOMPARE(diskText(dir + QStringLiteral("03 prefix.rtf")), QStringLiteral("Ancien"));

    // "Oui": the existing file is the one written.
    f.dialogs.saveAnswers << dir + QStringLiteral("03 prefix");
    // Queued "Oui" answer: this time the existing lower-case-extension file is expected to be
    // overwritten rather than a new one created.
    f.dialogs.questionAnswers << true;
    w->btn_saveAS->trigger();
    QCOMPARE(filesIn(f.app.messageDir()), QStringList{QStringLiteral("03 prefix.rtf")});
    QCOMPARE(diskText(dir + QStringLiteral("03 prefix.rtf")), QStringLiteral("Nouveau"));
    QCOMPARE(w->EditorFile(), dir + QStringLiteral("03 prefix.rtf"));

    // A name that exists as typed is the dialog's own question: none more.
    f.dialogs.clear();
    // This name already carries the existing extension, so no extra question is expected on top of
    // the dialog's own.
    f.dialogs.saveAnswers << dir + QStringLiteral("03 prefix.rtf");
    w->btn_saveAS->trigger();
    QVERIFY(f.dialogs.questions.isEmpty());
}

void TestSaveSafety::recentEntriesDifferingInCaseOpenTheirOwnFile()
{
    FormFixture f;
    f.message(QStringLiteral("Été.rtf"), rtf("Majuscule"));
    f.message(QStringLiteral("été.rtf"), rtf("Minuscule"));
    f.message(QStringLiteral("Devis.RTF"), rtf("Devis"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("Été.rtf"));
    clickFile(w, QStringLiteral("été.rtf"));
    clickFile(w, QStringLiteral("Devis.RTF"));
    // Each of the three opened files adds an entry to the recent list.
    QCOMPARE(w->ListBox1->count(), 3);
    // Expected texts run newest first: the reverse of the order the files were opened in.
    const QStringList expected{QStringLiteral("Devis"), QStringLiteral("Minuscule"), QStringLiteral("Majuscule")};
    for (int row = 0; row < 3; ++row) {
        // New empties the editor before each click, so the text checked can only come from the
        // entry clicked.
        w->BTN_NEW->trigger();
        QTest::mouseClick(w->ListBox1->viewport(), Qt::LeftButton, {},
                          w->ListBox1->visualItemRect(w->ListBox1->item(row)).center());
        QCOMPARE(w->RTF->Text(), expected[row]);
    }
}

void TestSaveSafety::writesOnAFullDisk_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("size");
    // Every writer is tried with two sizes; 3 KB and 30 KB are both above the 1 KB the limited
    // disk takes.
    for (const char *writer : {"routine", "message", "side file", "settings"}) {
        QTest::addRow("%s, 3 KB", writer) << QString::fromLatin1(writer) << 3 * 1024;
        QTest::addRow("%s, 30 KB", writer) << QString::fromLatin1(writer) << 30 * 1024;
    }
}

// A disk that takes no more than 1 KB of a new file: the write is refused,
// the error raised, and the old file stays whole with no temporary file left.
void TestSaveSafety::writesOnAFullDisk()
{
    QFETCH(QString, writer);
    QFETCH(int, size);
    TempAppDir app;
    // The settings writer works on the settings file; the other writers work on a plain file.
    const QString name = writer == QLatin1String("settings") ? QStringLiteral("causelin.INI") : QStringLiteral("fichier");
    const QByteArray old = writer == QLatin1String("settings") ? QByteArray("[S]\r\nK=ancien\r\n") : QByteArray("ancien");
    app.write(name, old);
    const QString path = app.file(name);
    // Each 'x' is one byte in UTF-8, so for example 3 * 1024 gives 3072 bytes, three times what
    // the limited disk accepts.
    const QString text(size, QLatin1Char('x'));

    QString error;
    {
        // The limit is scoped to this block, so the checks below read the files without it.
        FileSizeLimit full(1024);
        // Writers report a failure in two ways, through a false return with a reason or through an
        // EError exception, and both paths fill error.
        try {
            if (writer == QLatin1String("routine")) {
                // A failure that gives no reason is recorded as "?" so that it still counts as
                // reported.
                QString reason;
                if (!ReplaceFileContent(path, text.toUtf8(), &reason))
                    error = reason.isEmpty() ? QStringLiteral("?") : reason;
            } else if (writer == QLatin1String("message")) {
                TRichEdit editor;
                editor.SetText(text);
                editor.SaveToFile(path);
            } else if (writer == QLatin1String("side file")) {
                SaveTextLines(path, {text});
            } else {
                // The settings file is expected to be this folder's causelin.INI, as the error
                // text checked below shows.
                IniWriteStr(QStringLiteral("S"), QStringLiteral("K"), text);
            }
        } catch (const EError &e) {
            error = e.Message();
        }
    }
    QVERIFY2(!error.isEmpty(), "the failed write was reported");
    // Only the settings writer and the file writers have a fixed message to check; for the routine
    // a non-empty reason is enough.
    if (writer == QLatin1String("settings"))
        QCOMPARE(error, QStringLiteral("Impossible d'écrire dans %1").arg(path));
    else if (writer != QLatin1String("routine"))
        QVERIFY(error.startsWith(QStringLiteral("Impossible de créer le fichier \"%1\".").arg(path)));
    // The old bytes must be intact.
    QCOMPARE(app.read(name), old);
    // Hidden files are listed too, so a leftover temporary file, even one with a dot name, fails
    // this check.
    QCOMPARE(filesIn(app.path()), QStringList{name});
}

// A folder the user may not add files to, holding files he may write: every
// save still goes through, written in place.
void TestSaveSafety::readOnlyFolderWithWritableFiles()
{
    TempAppDir app;
    app.write(QStringLiteral("causelin.INI"), "[FONT]\r\nSIZE=8\r\n");
    app.write(QStringLiteral("Liste1.txt"), "Bonjour,\r\n");
    app.write(QStringLiteral("RTF/a.rtf"), rtf("Ancien"));
    // Read and search rights without write: entries of both folders can be opened but none can be
    // added.
    QVERIFY(QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(app.messageDir(), QFile::ReadOwner | QFile::ExeOwner));
    {
        // Within this scope the probe confirms that creating a new file in the folder is refused.
        ObeyPermissionBits obey;
        QFile probe(app.file(QStringLiteral("nouveau")));
        QVERIFY2(!probe.open(QIODevice::WriteOnly), "the folder refuses new files");

        // All three kinds of save must still succeed here.
        IniWriteInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), 12);
        SaveTextLines(app.file(QStringLiteral("Liste1.txt")), {QStringLiteral("Salut,")});
        TRichEdit editor;
        editor.SetText(QStringLiteral("Nouveau"));
        editor.SaveToFile(app.file(QStringLiteral("RTF/a.rtf")));
    }
    // Write permission is given back once the block has ended, before the results are read.
    QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(app.messageDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(IniReadInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), 0), 12);
    // The expected bytes show each saved line ending in CR LF.
    QCOMPARE(app.read(QStringLiteral("Liste1.txt")), QByteArray("Salut,\r\n"));
    QCOMPARE(diskText(app.file(QStringLiteral("RTF/a.rtf"))), QStringLiteral("Nouveau"));
}

void TestSaveSafety::failedSettingsLoadKeepsWhatWasNeverLoaded()
{
    FormFixture f;
    // The first field of the stored window geometry is not a number, while every other setting is
    // valid.
    f.app.write(QStringLiteral("causelin.INI"),
                "[causelin]\r\nForm1=abc:10:500:400\r\n[FONT]\r\nSIZE=12\r\n[CASES_A_COCHER]\r\nchk_LISTES=1\r\n");
    f.app.write(QStringLiteral("Liste1.txt"), "Salut,\r\n");
    f.app.write(QStringLiteral("heures.txt"), "8\r\n9\r\n");
    TForm1 *w = f.start();
    // The bad geometry must produce exactly one notice, at start.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("''abc'' n'est pas une valeur entière valide.")});

    // The user changes one option; everything else is left as it was.
    w->chk_AutoCopy->setChecked(true);
    // Closing writes the settings and lists, and the checks below read what it left on disk.
    f.close();

    QCOMPARE(f.app.read(QStringLiteral("Liste1.txt")), QByteArray("Salut,\r\n"));
    QCOMPARE(f.app.read(QStringLiteral("heures.txt")), QByteArray("8\r\n9\r\n"));
    // The load went on past the bad geometry: a list whose file was missing
    // is created at close, as at any first close.
    QVERIFY(f.app.read(QStringLiteral("Liste2.txt")).startsWith("Ch"));
    QCOMPARE(IniReadInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), 0), 12);
    QVERIFY(IniReadBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_LISTES"), false));
    QVERIFY(IniReadBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AutoCopy"), false));
    // The bad geometry gives way to the window's own.
    const QStringList geometry = IniReadStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QString()).split(':');
    QCOMPARE(geometry.size(), 4);
    for (const QString &field : geometry) {
        int value = 0;
        QVERIFY(TryStrToInt(field, value));
    }
}

void TestSaveSafety::settingsFileThatIsAFolderIsReportedOnce()
{
    FormFixture f;
    // A folder takes the settings file's name, so the settings can be neither read nor written as
    // a file.
    QVERIFY(QDir().mkpath(f.app.file(QStringLiteral("causelin.INI"))));
    TForm1 *w = f.start();
    // The two resizes and the event pass give the window the chance to report the folder again;
    // the checks below expect no further dialog.
    w->resize(640, 480);
    w->resize(700, 500);
    QCoreApplication::processEvents();
    // Said once, at start, as a file that cannot be read.
    const QStringList once = f.dialogs.texts();
    QCOMPARE(once.size(), 1);
    QVERIFY2(once[0].contains(f.app.file(QStringLiteral("causelin.INI")) + QStringLiteral(" (c'est un dossier)")),
             qPrintable(once[0]));
    // The program is usable with its defaults, and closes without more boxes.
    QCOMPARE(w->Liste[0]->Text(), QStringLiteral("Bonjour,"));
    f.close();
    // Closing must add no box to the one shown at start.
    QCOMPARE(f.dialogs.texts(), once);
}

// Another program (or a colleague on a shared folder) writes the open
// template: Save asks before writing over that version. Steps:
//   open NAME / type TEXT / save / copy / append N (the snippet of number N)
//   other NAME TEXT   another program writes TEXT into NAME
//   touch NAME        its time of last change moves, its bytes stay
//   yes / no          the answer to the next question
//   answer NAME       the name chosen in the next save dialog
void TestSaveSafety::changedOnDiskSinceOpened_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expectedFiles");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("saveDialogs");
    QTest::addColumn<QString>("editorFile");

    // In each row, questions counts the confirmations shown, and saveDialogs counts the name
    // dialogs.
    QTest::newRow("unchanged: no question")
        << QStringList{"open A.rtf", "type Mien", "save"}
        << QStringList{"A.rtf=Mien", "B.rtf=Texte B"} << 0 << 0 << "A.rtf";
    QTest::newRow("rewritten, Oui: replaced")
        << QStringList{"open A.rtf", "type Mien", "other A.rtf Version du collègue", "yes", "save"}
        << QStringList{"A.rtf=Mien", "B.rtf=Texte B"} << 1 << 0 << "A.rtf";
    // After "Non", the row expects the save dialog to be offered, the colleague's version kept,
    // and the editor moved to the new name.
    QTest::newRow("rewritten, Non: kept, saved under another name")
        << QStringList{"open A.rtf", "type Mien", "other A.rtf Version du collègue", "no", "answer A2", "save"}
        << QStringList{"A.rtf=Version du collègue", "A2.RTF=Mien", "B.rtf=Texte B"} << 1 << 1 << "A2.RTF";
    // Refusing and then giving no name in the dialog writes nothing, and the editor keeps A.rtf.
    QTest::newRow("rewritten, Non, no other name: nothing written")
        << QStringList{"open A.rtf", "type Mien", "other A.rtf Version du collègue", "no", "save"}
        << QStringList{"A.rtf=Version du collègue", "B.rtf=Texte B"} << 1 << 1 << "A.rtf";
    // Identical bytes with a later modification time are still expected to trigger the question,
    // so the time alone is enough.
    QTest::newRow("same bytes, later time: asked")
        << QStringList{"open A.rtf", "type Mien", "touch A.rtf", "no", "save"}
        << QStringList{"A.rtf=Texte A", "B.rtf=Texte B"} << 1 << 1 << "A.rtf";
    // Writes made by the program itself must not count as changes made by another program.
    QTest::newRow("our own saves: no question")
        << QStringList{"open A.rtf", "type Un", "save", "type Deux", "save"}
        << QStringList{"A.rtf=Deux", "B.rtf=Texte B"} << 0 << 0 << "A.rtf";
    QTest::newRow("rewritten after our save: asked")
        << QStringList{"open A.rtf", "type Un", "save", "other A.rtf Version du collègue", "type Deux", "no", "save"}
        << QStringList{"A.rtf=Version du collègue", "B.rtf=Texte B"} << 1 << 1 << "A.rtf";
    // Once "Oui" has been answered and the file saved, that save becomes the new reference, so the
    // second save asks nothing.
    QTest::newRow("Oui, then our own save: asked once")
        << QStringList{"open A.rtf", "other A.rtf Version du collègue", "type Un", "yes", "save", "type Deux", "save"}
        << QStringList{"A.rtf=Deux", "B.rtf=Texte B"} << 1 << 0 << "A.rtf";
    // Appending a snippet saves too, so it must ask the same question; with "Non" and no name
    // given, A.rtf keeps the colleague's text.
    QTest::newRow("append saves: asked, Non keeps it")
        << QStringList{"open A.rtf", "other A.rtf Version du collègue", "no", "append 1"}
        << QStringList{"A.rtf=Version du collègue", "B.rtf=Texte B"} << 1 << 1 << "A.rtf";
    QTest::newRow("append saves: asked, Oui replaces")
        << QStringList{"open A.rtf", "other A.rtf Version du collègue", "yes", "append 1"}
        << QStringList{"A.rtf=Texte A\r\nTexte B", "B.rtf=Texte B"} << 1 << 0 << "A.rtf";
    // _DERNIER.RTF is itself the open file when it is copied to, and that write by the program
    // must not count as an outside change.
    QTest::newRow("the last copy open, copied again, saved: no question")
        << QStringList{"open A.rtf", "copy", "open _DERNIER.RTF", "type Mien", "copy", "type Mien 2", "save"}
        << QStringList{"A.rtf=Texte A", "B.rtf=Texte B", "_DERNIER.RTF=Mien 2"} << 0 << 0 << "_DERNIER.RTF";
}

void TestSaveSafety::changedOnDiskSinceOpened()
{
    QFETCH(QStringList, steps);
    FormFixture f;
    f.message(QStringLiteral("A.rtf"), rtf("Texte A"));
    f.message(QStringLiteral("B.rtf"), rtf("Texte B"));
    TForm1 *w = f.start();
    const QString dir = f.app.messageDir() + QLatin1Char('/');

    for (const QString &step : steps) {
        // Unlike saveRule, the verb is matched as a whole word, and the argument is everything
        // after the first space.
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("open")) {
            clickFile(w, arg);
        } else if (verb == QLatin1String("type")) {
            w->RTF->SetText(arg);
        } else if (verb == QLatin1String("other")) {
            // The argument holds the file name, then the text with its spaces; the text is saved
            // as real RTF so the file stays readable.
            const QString name = arg.section(QLatin1Char(' '), 0, 0);
            TRichEdit other;
            other.SetText(arg.section(QLatin1Char(' '), 1));
            QFile file(dir + name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(other.SaveToStream());
            file.close();
            // Moving the time forward by five seconds makes the outside write show in the
            // modification time even when it lands within the same clock tick as the open.
            shiftModified(dir + name, 5);
        } else if (verb == QLatin1String("touch")) {
            shiftModified(dir + arg, 5);
        } else if (verb == QLatin1String("yes") || verb == QLatin1String("no")) {
            f.dialogs.questionAnswers << (verb == QLatin1String("yes"));
        } else if (verb == QLatin1String("answer")) {
            f.dialogs.saveAnswers << dir + arg;
        } else if (verb == QLatin1String("save")) {
            w->BTN_SAVE->trigger();
        } else if (verb == QLatin1String("copy")) {
            w->BTN_COPY->trigger();
        } else if (verb == QLatin1String("append")) {
            // The snippet of row N is chosen by clicking that row, and AjouteNumero then appends
            // it.
            QTest::mouseClick(w->JvListBox1->viewport(), Qt::LeftButton, {}, w->JvListBox1->RowRect(arg.toInt()).center());
            w->AjouteNumero->trigger();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // QTEST compares the result with the data column of that name, in the name order that
    // folderTexts gives.
    QTEST(folderTexts(f.app.messageDir()), "expectedFiles");
    QFETCH(int, questions);
    QCOMPARE(f.dialogs.questions.size(), questions);
    for (const ScriptedDialogs::Message &q : f.dialogs.questions) {
        // Every question must be the confirmation about A.rtf having changed since it was opened.
        QCOMPARE(q.caption, DialogCaption(TMsgDlgType::mtConfirmation));
        QVERIFY2(q.text.startsWith(QStringLiteral("Le fichier A.rtf a changé sur le disque depuis que vous l'avez ouvert")),
                 qPrintable(q.text));
    }
    QTEST(int(f.dialogs.saves.size()), "saveDialogs");
    // No message other than the questions is expected.
    QVERIFY(f.dialogs.messages.isEmpty());
    QTEST(QFileInfo(w->EditorFile()).fileName(), "editorFile");
}

// Names written on Windows (8-bit, not UTF-8), alone or beside their UTF-8
// twin ("été.rtf" both ways): each row opens, saves, locks, trashes and
// reopens from the recent list its own file, and no other.
void TestSaveSafety::namesNotUtf8_data()
{
    QTest::addColumn<bool>("twin");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("action");
    // The 8-bit name and its UTF-8 twin both display as "été.rtf".
    const QByteArray windows("\xe9t\xe9.rtf"), utf8("\xc3\xa9t\xc3\xa9.rtf");
    for (const char *action : {"save", "trash", "lock", "recent"}) {
        QTest::addRow("alone, %s", action) << false << windows << QString::fromLatin1(action);
        QTest::addRow("twin, Windows name, %s", action) << true << windows << QString::fromLatin1(action);
        QTest::addRow("twin, UTF-8 name, %s", action) << true << utf8 << QString::fromLatin1(action);
    }
}

void TestSaveSafety::namesNotUtf8()
{
    QFETCH(bool, twin);
    QFETCH(QByteArray, row);
    QFETCH(QString, action);
    FormFixture f;
    const QByteArray windows("\xe9t\xe9.rtf"), utf8("\xc3\xa9t\xc3\xa9.rtf");
    // The folder is kept as bytes, so that files can be created and found under names that are not
    // valid UTF-8.
    const QByteArray dir = QFile::encodeName(f.app.messageDir()) + '/';
    QDir().mkpath(f.app.messageDir());
    // The map is keyed by raw bytes, so keys() comes out in the same byte order as namesIn.
    QMap<QByteArray, QString> texts{{windows, QStringLiteral("Windows")}};
    if (twin)
        texts.insert(utf8, QStringLiteral("Unicode"));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        writeRaw(dir + it.key(), rtf(it.value().toLatin1()));
    TForm1 *w = f.start();
    // Even when both names display alike, each must be a row of its own in the file list.
    QCOMPARE(w->JvFileListBox1->Count(), int(texts.size()));

    clickFileBytes(w, row);
    QCOMPARE(w->RTF->Text(), texts.value(row));
    QCOMPARE(w->windowTitle(), QStringLiteral("été.rtf"));
    QCOMPARE(w->CurrentFile(), f.app.messageDir() + QStringLiteral("/été.rtf"));
    // The full path is rebuilt through the application's own name decoding, so that IsReadOnly is
    // asked about this exact file.
    const QString path = DecodeFileName((dir + row).constData(), dir.size() + row.size());

    if (action == QLatin1String("save")) {
        w->RTF->SetText(QStringLiteral("Nouveau"));
        w->BTN_SAVE->trigger();
        QCOMPARE(f.dialogs.saves.size(), 0);
        texts[row] = QStringLiteral("Nouveau");
    } else if (action == QLatin1String("trash")) {
        // The bytes are taken before the move, to check that the trashed copy is the same file.
        const QByteArray before = readRaw(dir + row);
        w->Supprimer1->trigger();
        const QByteArray trash = QFile::encodeName(f.app.file(QStringLiteral("xdg-data/Trash")));
        // The trashed file keeps its raw-byte name under the trash's files folder.
        QCOMPARE(readRaw(trash + "/files/" + row), before);
        // The trash knows where to put it back: its own bytes, URL-escaped.
        const QByteArray info = readRaw(trash + "/info/" + row + ".trashinfo");
        // indexOf returns -1 when the key is absent, which makes at equal to 5; any value above 5
        // means "Path=" was found.
        const qsizetype at = info.indexOf("\nPath=") + 6;
        QVERIFY2(at > 5, info.constData());
        // The Path value is percent-encoded, and once decoded it must give back the original
        // bytes, so a restore would return the file to its own name.
        QCOMPARE(QByteArray::fromPercentEncoding(info.mid(at, info.indexOf('\n', at) - at)), dir + row);
        texts.remove(row);
        // The list must drop exactly the one trashed row.
        QCOMPARE(w->JvFileListBox1->Count(), int(texts.size()));
    } else if (action == QLatin1String("lock")) {
        w->chk_ReadOnly->trigger();
        QVERIFY(IsReadOnly(path));
    } else if (action == QLatin1String("recent")) {
        // New empties the editor first, so the text checked afterwards comes only from reopening
        // the recent entry.
        w->BTN_NEW->trigger();
        QTest::mouseClick(w->ListBox1->viewport(), Qt::LeftButton, {},
                          w->ListBox1->visualItemRect(w->ListBox1->item(0)).center());
        // The recent entry shows the decoded name without its extension.
        QCOMPARE(w->ListBox1->item(0)->text(), QStringLiteral("été"));
        QCOMPARE(w->RTF->Text(), texts.value(row));
    }

    // Every file holds its own text; only the row acted on was locked.
    QCOMPARE(namesIn(dir), texts.keys());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString file = DecodeFileName((dir + it.key()).constData(), dir.size() + it.key().size());
        QCOMPARE(diskText(file), it.value());
        QCOMPARE(IsReadOnly(file), action == QLatin1String("lock") && it.key() == row);
    }
    QVERIFY(f.dialogs.messages.isEmpty());
}

// Names as long as the file system allows (255 bytes) are saved in place,
// and created by "save as" and then saved.
void TestSaveSafety::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    // 251 'n' and ".rtf" make 255 ASCII bytes.
    const QString ascii = QString(251, QLatin1Char('n')) + QStringLiteral(".rtf");
    // U+00E9 takes two bytes in UTF-8: 125 × 2 = 250, plus 5 for "x.rtf", gives 255.
    const QString accented = QString(125, QChar(0xE9)) + QStringLiteral("x.rtf");
    QCOMPARE(ascii.toUtf8().size(), 255);
    QCOMPARE(accented.toUtf8().size(), 255);
    QTest::newRow("255 ASCII bytes, save") << ascii << true;
    QTest::newRow("255 bytes with accents, save") << accented << true;
    QTest::newRow("255 bytes, save as, then save") << ascii << false;
}

void TestSaveSafety::longNames()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    FormFixture f;
    if (exists)
        f.message(name, rtf("Ancien"));
    else
        QDir().mkpath(f.app.messageDir());
    TForm1 *w = f.start();
    const QString path = f.app.messageDir() + QLatin1Char('/') + name;
    if (exists) {
        clickFile(w, name);
        QCOMPARE(w->RTF->Text(), QStringLiteral("Ancien"));
    } else {
        w->RTF->SetText(QStringLiteral("Nouveau"));
        f.dialogs.saveAnswers << path;
        w->btn_saveAS->trigger();
        QCOMPARE(diskText(path), QStringLiteral("Nouveau"));
    }
    w->RTF->SetText(QStringLiteral("Modifié"));
    w->BTN_SAVE->trigger();
    QCOMPARE(diskText(path), QStringLiteral("Modifié"));
    // Only the long-named file may remain: no temporary file or shortened name is left beside it.
    QCOMPARE(filesIn(f.app.messageDir()), QStringList{name});
    QCOMPARE(f.dialogs.texts(), QStringList{});
}

// A template shared by a group keeps its permissions, its group and its
// owner through a save; changing the owner and group takes the super-user
// (as CI runs), otherwise those rows are skipped.
void TestSaveSafety::saveKeepsModeOwnerAndGroup_data()
{
    QTest::addColumn<int>("mode");
    // For chown, -1 leaves the owner or group as it is.
    QTest::addColumn<int>("owner"); // -1: the process's own
    QTest::addColumn<int>("group");
    QTest::newRow("0600") << 0600 << -1 << -1;
    QTest::newRow("0755") << 0755 << -1 << -1;
    // 4242 and 4343 are ids that the rows give to the file's group and owner.
    QTest::newRow("0664 of a shared group") << 0664 << -1 << 4242;
    QTest::newRow("0640 of a colleague and a shared group") << 0640 << 4343 << 4242;
    QTest::newRow("02664 of a shared group") << 02664 << -1 << 4242;
}

void TestSaveSafety::saveKeepsModeOwnerAndGroup()
{
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(int, group);
    // Rows that change the owner or group need the super-user; the other rows run for any user.
    if ((owner != -1 || group != -1) && ::geteuid() != 0)
        QSKIP("giving a file to another owner or group takes the super-user");
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Ancien"));
    const QByteArray path = QFile::encodeName(f.app.messageDir() + QStringLiteral("/a.rtf"));
    // With -1 for both owner and group, chown changes nothing, so the rows without ids also pass
    // here unprivileged.
    QCOMPARE(::chown(path.constData(), uid_t(owner), gid_t(group)), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    struct stat before {};
    // The owner and group are taken after chown, so they are compared against what the fixture
    // actually set up.
    QCOMPARE(::stat(path.constData(), &before), 0);

    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    w->RTF->SetText(QStringLiteral("Nouveau"));
    w->BTN_SAVE->trigger();

    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    QCOMPARE(diskText(QFile::decodeName(path)), QStringLiteral("Nouveau"));
    // 07777 keeps the permission bits together with the set-id and sticky bits, and drops the
    // file-type bits.
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(f.dialogs.texts(), QStringList{});
}

// Through a symbolic link, the file it leads to is saved and the link stays.
// A template with a second name (a hard link) gets a file of its own under
// the name saved: the other name keeps its text, as a backup sharing the
// file's data would (nothing is written in place, see ReplaceFileContent).
void TestSaveSafety::saveThroughLinks_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("symbolic link") << true;
    QTest::newRow("hard link") << false;
}

void TestSaveSafety::saveThroughLinks()
{
    QFETCH(bool, symbolic);
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Ancien"));
    const QString a = f.app.messageDir() + QStringLiteral("/a.rtf");
    const QString b = f.app.messageDir() + QStringLiteral("/b.rtf");
    // The link target "a.rtf" is relative, so it resolves inside the message folder.
    if (symbolic)
        QVERIFY(QFile::link(QStringLiteral("a.rtf"), b));
    else
        QCOMPARE(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("b.rtf"));
    w->RTF->SetText(QStringLiteral("Nouveau"));
    w->BTN_SAVE->trigger();
    QCOMPARE(diskText(b), QStringLiteral("Nouveau"));
    QCOMPARE(QFileInfo(b).isSymLink(), symbolic);
    // A symbolic link writes through to a.rtf; with a hard link, the other name must keep
    // "Ancien".
    QCOMPARE(diskText(a), symbolic ? QStringLiteral("Nouveau") : QStringLiteral("Ancien"));
    // Exactly the two names must remain, with no temporary file beside them.
    QCOMPARE(filesIn(f.app.messageDir()), (QStringList{"a.rtf", "b.rtf"}));
    QCOMPARE(f.dialogs.texts(), QStringList{});
}

// An entry of the recent list names a message of the folder: one with a
// folder part is kept in the list but opens nothing, so that Save cannot
// write outside the folder either.
void TestSaveSafety::recentEntriesStayInTheFolder_data()
{
    QTest::addColumn<QString>("entry");
    // A file is written at that path holding "Secret", so any read or overwrite through the entry
    // shows up.
    QTest::addColumn<QString>("file"); // the file the entry would name, from the application folder
    QTest::addColumn<bool>("opens");
    QTest::newRow("parent folder") << "../dehors" << "dehors.RTF" << false;
    QTest::newRow("through a sub-folder") << "sous/../../dehors" << "dehors.RTF" << false;
    QTest::newRow("sub-folder") << "sous/dedans" << "RTF/sous/dedans.RTF" << false;
    // ".." alone, with the extension appended, would name "...RTF" in the message folder; it is
    // still expected to be rejected.
    QTest::newRow("two periods alone") << ".." << "RTF/...RTF" << false;
    // Two periods inside a name are not a folder part, so this entry opens its file as usual.
    QTest::newRow("two periods in a name") << "Rdv..matin" << "RTF/Rdv..matin.rtf" << true;
}

void TestSaveSafety::recentEntriesStayInTheFolder()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    QFETCH(bool, opens);
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    // The sub-folder is created first so the sub-folder row's file can be written.
    QDir().mkpath(f.app.file(QStringLiteral("RTF/sous")));
    f.app.write(file, rtf("Secret"));
    // The recent list file holds this single entry, ending in CR LF.
    f.app.write(QStringLiteral("DERNIERS.TXT"), entry.toUtf8() + "\r\n");
    TForm1 *w = f.start();
    w->RTF->SetText(QStringLiteral("Mon message"));
    // The click is on the first row of the recent list, the entry loaded from the list file.
    QTest::mouseClick(w->ListBox1->viewport(), Qt::LeftButton, {},
                      w->ListBox1->visualItemRect(w->ListBox1->item(0)).center());
    // An entry that is rejected leaves the typed text in place.
    QCOMPARE(w->RTF->Text(), opens ? QStringLiteral("Secret") : QStringLiteral("Mon message"));
    w->RTF->SetText(QStringLiteral("Écrasé"));
    w->BTN_SAVE->trigger(); // a message of no file: a name is asked (cancelled)
    // Saving may overwrite the file only when the entry had opened it.
    QCOMPARE(diskText(f.app.file(file)), opens ? QStringLiteral("Écrasé") : QStringLiteral("Secret"));
    QCOMPARE(f.dialogs.saves.size(), opens ? 0 : 1);
    f.close();
    // The rejected entry must still be written back, unchanged, when the program closes.
    QCOMPARE(f.app.read(QStringLiteral("DERNIERS.TXT")), entry.toUtf8() + "\r\n");
}

// QTEST_MAIN creates the application object and runs every slot of the class; the .moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestSaveSafety)
#include "tst_savesafety.moc"
