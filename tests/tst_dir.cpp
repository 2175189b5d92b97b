// Message folder routines: folder creation, the desktop trash, the lock and
// the file manager, on real files in a temporary folder.
#include "lib/kx32_DIR.h"
#include "platform/Desktop.h"
#include "TestSupport.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void setMode(const QString &path, mode_t mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

// Receives the folders handed to the desktop's file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class DirTest : public QObject {
    Q_OBJECT
private slots:
    void forceDir_data();
    void forceDir();
    void deleteToRecycleBin();
    void deleteToRecycleBinFailure_data();
    void deleteToRecycleBinFailure();
    void lock_data();
    void lock();
    void lockMissingFile();
    void openFolder();
};

void DirTest::forceDir_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");
    QTest::newRow("existing folder") << QStringLiteral("RTF") << true;
    QTest::newRow("link to a folder") << QStringLiteral("lien") << true;
    QTest::newRow("missing with parents") << QStringLiteral("a/b/RTF") << true;
    QTest::newRow("a file is in the way") << QStringLiteral("fichier") << false;
    QTest::newRow("parent is a file") << QStringLiteral("fichier/RTF") << false;
}

void DirTest::forceDir()
{
    QFETCH(QString, path);
    QFETCH(bool, result);
    TempAppDir app;
    ScriptedDialogs dialogs;
    QVERIFY(QDir().mkpath(app.file(QStringLiteral("RTF"))));
    QVERIFY(QFile::link(app.file(QStringLiteral("RTF")), app.file(QStringLiteral("lien"))));
    app.write(QStringLiteral("fichier"), "x");

    const QString full = app.file(path);
    QCOMPARE(ForceDir(full), result);
    QCOMPARE(QFileInfo(full).isDir(), result);
    if (result) {
        QVERIFY(dialogs.messages.isEmpty());
    } else {
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].type, TMsgDlgType::mtCustom);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("Echec de création du dossier \r\n\r\n") + full);
    }
}

// The file leaves the folder for the trash, with the information file that
// lets the desktop put it back where it was. The user's data folder does not
// exist yet, and the message folder is the current directory, as it is in
// the program: nothing may land there.
void DirTest::deleteToRecycleBin()
{
    TempAppDir app;
    const QString cwd = QDir::currentPath();
    // The trash of the home's file system is chosen for files on it.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", app.path().toUtf8());
    const QString name = QStringLiteral("Réponse type.rtf");
    app.write(QStringLiteral("RTF/") + name, "{\\rtf1 x}");
    const QString path = app.file(QStringLiteral("RTF/") + name);

    QDir::setCurrent(app.file(QStringLiteral("RTF")));
    const bool deleted = DeleteToRecycleBin(path);
    QDir::setCurrent(cwd);
    qputenv("HOME", home);
    QVERIFY(deleted);
    QCOMPARE(QDir(app.file(QStringLiteral("RTF"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    const QString trash = app.file(QStringLiteral("xdg-data/Trash"));
    QFile trashed(trash + QStringLiteral("/files/") + name);
    QVERIFY(trashed.open(QIODevice::ReadOnly));
    QCOMPARE(trashed.readAll(), QByteArray("{\\rtf1 x}"));
    QSettings info(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"), QSettings::IniFormat);
    const QString stored = info.value(QStringLiteral("Trash Info/Path")).toString();
    QCOMPARE(QUrl::fromPercentEncoding(stored.toUtf8()), path);
}

void DirTest::deleteToRecycleBinFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no file selected") << QString();
    QTest::newRow("missing file") << QStringLiteral("absent.rtf");
}

void DirTest::deleteToRecycleBinFailure()
{
    QFETCH(QString, name);
    TempAppDir app;
    QVERIFY(!DeleteToRecycleBin(name.isEmpty() ? QString() : app.file(name)));
}

// Locked means no write bit at all, whoever runs the program (the
// super-user can write to any file, so a trial write would not tell).
void DirTest::lock_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("after");

    QTest::newRow("lock 0644") << 0644 << true << 022 << 0444;
    QTest::newRow("lock 0664") << 0664 << true << 022 << 0444;
    QTest::newRow("lock 0600") << 0600 << true << 022 << 0400;
    QTest::newRow("lock group-writable only") << 0460 << true << 022 << 0440;
    QTest::newRow("unlock 0444") << 0444 << false << 022 << 0644;
    QTest::newRow("unlock 0755") << 0755 << false << 022 << 0644;
    QTest::newRow("unlock under umask 077") << 0444 << false << 077 << 0600;
    QTest::newRow("unlock under umask 277") << 0000 << false << 0277 << 0600;
}

void DirTest::lock()
{
    QFETCH(int, before);
    QFETCH(bool, locked);
    QFETCH(int, umask);
    QFETCH(int, after);
    TempAppDir app;
    app.write(QStringLiteral("RTF/a.rtf"), "x");
    const QString path = app.file(QStringLiteral("RTF/a.rtf"));
    setMode(path, before);

    const mode_t saved = ::umask(umask);
    const bool ok = SetReadOnly(path, locked);
    ::umask(saved);
    QVERIFY(ok);
    QCOMPARE(int(modeOf(path)), after);
    QCOMPARE(IsReadOnly(path), locked);
}

void DirTest::lockMissingFile()
{
    TempAppDir app;
    QVERIFY(!SetReadOnly(app.file(QStringLiteral("absent.rtf")), true));
    QVERIFY(!SetReadOnly(QString(), false));
    QVERIFY(!IsReadOnly(app.file(QStringLiteral("absent.rtf"))));
}

void DirTest::openFolder()
{
    TempAppDir app;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const bool opened = OpenFolderInFileManager(app.path());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(opened);
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(app.path())});
}

QTEST_MAIN(DirTest)
#include "tst_dir.moc"
