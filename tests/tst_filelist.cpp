// The message file list and the numbered list beside it, on real folders.
#include "platform/Errors.h"
#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "TestSupport.h"

#include <QHelpEvent>
#include <QCollator>
#include <QScrollBar>
#include <QToolTip>
#include <QSignalSpy>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Builds a folder from short descriptions: "name" a file, "dir/" a folder,
// "ro:name" a read-only file, "ln:name>target" a symbolic link.
void populate(const TempAppDir &app, const QString &folder, const QStringList &entries)
{
    // The folder is created first, so the entries below, and an empty entry list, still leave an
    // existing folder.
    QVERIFY(QDir().mkpath(app.file(folder)));
    for (const QString &entry : entries) {
        // The last ':'-separated part drops the "ro:" or "ln:" prefix: "ro:verrou.rtf" gives
        // "verrou.rtf", and "ln:lien.rtf>cible.rtf" gives "lien.rtf>cible.rtf".
        const QString path = app.file(folder + QLatin1Char('/') + entry.section(QLatin1Char(':'), -1));
        // A trailing '/' makes a folder. Listing "sous/" before "sous/dedans.rtf" keeps the
        // folder's creation ahead of the file inside it.
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else if (entry.startsWith(QLatin1String("ln:"))) {
            // The link target is the text after '>', kept relative. The system resolves it against
            // the link's own folder, so "absent.rtf" gives a broken link. The link name is the
            // path before '>'.
            QVERIFY(QFile::link(entry.section(QLatin1Char('>'), 1), path.section(QLatin1Char('>'), 0, 0)));
        } else {
            // Every file gets the same minimal RTF content; only the names matter to the listing
            // tests.
            app.write(folder + QLatin1Char('/') + entry.section(QLatin1Char(':'), -1), "{\\rtf1 }");
            // Mode 0444 leaves the file readable by all and writable by none.
            if (entry.startsWith(QLatin1String("ro:")))
                QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        }
    }
}

// Sets a folder's time of change some seconds back (an hour: a folder left
// untouched for a while).
void setFolderStamp(const QString &folder, qint64 secondsAgo)
{
    // times[0] is the access time and times[1] the modification time; both are set to now minus
    // secondsAgo. A secondsAgo of 0 stamps the folder with the current time.
    timespec times[2] {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    // Flags 0 follow symbolic links; AT_FDCWD resolves a relative path against the current folder.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0);
}

timespec folderStamp(const QString &folder)
{
    struct stat info {};
    ::stat(QFile::encodeName(folder).constData(), &info);
    // st_mtim keeps nanoseconds, so restoreFolderStamp can put back the exact stamp.
    return info.st_mtim;
}

// Puts a folder's time of change back after a change, hiding the change
// from the time stamp.
void restoreFolderStamp(const QString &folder, const timespec &stamp)
{
    // Both access and modification times are set to the saved stamp.
    const timespec times[2] {stamp, stamp};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0);
}

QStringList texts(const TJvFileListBox &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.ItemText(i);
    return out;
}

QList<int> selectedRows(const TJvFileListBox &list)
{
    QList<int> rows;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Selected(i))
            rows << i;
    }
    return rows;
}

// Records OnClick and OnChange in the order they come.
struct EventLog {
    QStringList events;
    explicit EventLog(TJvFileListBox &list)
    {
        QObject::connect(&list, &TJvFileListBox::OnClick, [this] { events << QStringLiteral("click"); });
        QObject::connect(&list, &TJvFileListBox::OnChange, [this] { events << QStringLiteral("change"); });
    }
    // take() returns the events seen so far and clears them, so the next call sees only newer
    // events.
    QString take()
    {
        const QString out = events.join(QLatin1Char(' '));
        events.clear();
        return out;
    }
};

} // namespace

class FileListTest : public QObject {
    Q_OBJECT
private slots:
    // SetDirectory changes the process's current folder (the tests check this), so init saves it.
    void init() { m_cwd = QDir::currentPath(); }
    // cleanup puts back the current folder and the C default locale, since some tests change both.
    void cleanup()
    {
        QDir::setCurrent(m_cwd);
        QLocale::setDefault(QLocale::c());
    }

    void listing_data();
    void listing();
    void readAhead_data();
    void readAhead();
    void collationOrder();
    void orderOfALargeFolder_data();
    void orderOfALargeFolder();
    void enteringAFolder();
    void folderThatCannotBeEntered();
    void refresh();
    void selectionAndCurrentItem();
    void indexOutOfRange();
    void mouse_data();
    void mouse();
    void keyboard_data();
    void keyboard();

    void numberListLook();
    void numberListRefill();
    void numberListClicks();
    void numberListTooltipIsPlainText();

private:
    QString m_cwd;
};

void FileListTest::listing_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("empty folder") << QStringList() << QStringList();
    // Extensions match in any letter case. The order ignores case, and "_DERNIER.RTF" sorts before
    // the letters.
    QTest::newRow("extension in any case") << QStringList{"c.Rtf", "B.RTF", "a.rtf", "_DERNIER.RTF"}
                                           << QStringList{"_DERNIER.RTF", "a.rtf", "B.RTF", "c.Rtf"};
    // Only names ending in ".rtf" are listed. A name starting with a dot is left out even when it
    // ends in ".rtf".
    QTest::newRow("other names left out")
        << QStringList{"m.rtf", "m.rtf.bak", "m.rtfx", "mrtf", "m.txt", "rtf", ".cache.rtf"}
        << QStringList{"m.rtf"};
    // A folder named like a message is not listed, and files inside subfolders do not appear.
    QTest::newRow("folders left out, not looked into")
        << QStringList{"dossier.rtf/", "sous/", "sous/dedans.rtf", "m.rtf"} << QStringList{"m.rtf"};
    // Names that differ only in case keep a fixed order: "A.rtf" before "a.rtf".
    QTest::newRow("names alike but for case, in a fixed order") << QStringList{"b.rtf", "a.rtf", "A.rtf"}
                                                                << QStringList{"A.rtf", "a.rtf", "b.rtf"};
    QTest::newRow("read-only listed") << QStringList{"ro:verrou.rtf", "libre.rtf"}
                                      << QStringList{"libre.rtf", "verrou.rtf"};
    // A link to a file is listed under the link's name; a link whose target is missing is left
    // out.
    QTest::newRow("links to files listed, broken links left out")
        << QStringList{"cible.rtf", "ln:lien.rtf>cible.rtf", "ln:mort.rtf>absent.rtf"}
        << QStringList{"cible.rtf", "lien.rtf"};
}

void FileListTest::listing()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, listed);
    TempAppDir app;
    populate(app, QStringLiteral("RTF"), entries);
    // The folder's stamp is set an hour back so that the list read ahead is accepted (see
    // readAhead).
    setFolderStamp(app.messageDir(), 3600);

    // Read at once, and read ahead on another thread: the same list.
    for (const bool readAhead : {false, true}) {
        TFileListAhead ahead(app.messageDir());
        TJvFileListBox list;
        QSignalSpy changes(&list, &TJvFileListBox::OnChange);
        // A null pointer makes the list read the folder at once; otherwise it uses the list read
        // ahead by another thread.
        list.SetDirectory(app.messageDir(), readAhead ? &ahead : nullptr);
        QCOMPARE(texts(list), listed);
        QCOMPARE(changes.count(), 1);
        // The current item is 0, or -1 when the folder is empty. Nothing is selected, so
        // FileName() is empty.
        QCOMPARE(list.ItemIndex(), listed.isEmpty() ? -1 : 0);
        QCOMPARE(selectedRows(list), QList<int>());
        QCOMPARE(list.FileName(), QString());
        // Setting the directory also makes it the process's current folder.
        QCOMPARE(QDir::currentPath(), app.messageDir());
    }
}

// A list read ahead is taken only for its own folder, once, and only when
// nothing can have changed in the folder since it was read.
void FileListTest::readAhead_data()
{
    QTest::addColumn<QString>("aheadOf");
    QTest::addColumn<QString>("folder");   // "old", "recent" or "absent" when read ahead
    QTest::addColumn<QString>("change");   // after the reading: "", "add", "add, same stamp"
    QTest::addColumn<QStringList>("shown");

    const QStringList before{"a.rtf"};
    const QStringList after{"a.rtf", "b.rtf"};
    // b.rtf is added, but the stamp is set back, so the list read ahead still applies and shows
    // only a.rtf.
    QTest::newRow("taken") << "RTF" << "old" << "add, same stamp" << before; // the list read ahead is shown
    // A path spelled differently but naming the same folder still matches.
    QTest::newRow("same folder named otherwise") << "RTF/../RTF/" << "old" << "add, same stamp" << before;
    QTest::newRow("another folder") << "autre" << "old" << "add, same stamp" << after;
    // The added file moves the folder's stamp, so the list read ahead is rejected and the folder
    // is read again.
    QTest::newRow("changed since") << "RTF" << "old" << "add" << after;
    // The folder was stamped with the current time before the reading. Even with the stamp set
    // back, the list read ahead is not taken.
    QTest::newRow("changed just before") << "RTF" << "recent" << "add, same stamp" << after;
    // The folder did not exist during the reading, so the list is read after it has been made.
    QTest::newRow("made since") << "RTF" << "absent" << "add" << after;
}

void FileListTest::readAhead()
{
    QFETCH(QString, aheadOf);
    QFETCH(QString, folder);
    QFETCH(QString, change);
    QFETCH(QStringList, shown);
    TempAppDir app;
    populate(app, QStringLiteral("autre"), {"x.rtf"});
    // In the "absent" case the RTF folder does not exist yet when the reading starts.
    if (folder != QLatin1String("absent")) {
        populate(app, QStringLiteral("RTF"), {"a.rtf"});
        setFolderStamp(app.messageDir(), folder == QLatin1String("old") ? 3600 : 0);
    }

    TFileListAhead ahead(app.file(aheadOf));
    // Waiting for the reading to finish guarantees it happened before the change below.
    ahead.Wait();
    // The stamp is taken after the reading and before the change, so restoring it hides only the
    // change.
    const timespec stamp = folderStamp(app.messageDir());
    // In the "absent" case both files are created now; otherwise only b.rtf is added.
    populate(app, QStringLiteral("RTF"), folder == QLatin1String("absent") ? QStringList{"a.rtf", "b.rtf"}
                                                                           : QStringList{"b.rtf"});
    if (change == QLatin1String("add, same stamp"))
        restoreFolderStamp(app.messageDir(), stamp);

    TJvFileListBox list;
    QSignalSpy changes(&list, &TJvFileListBox::OnChange);
    // Each row expects one OnChange, a current item of 0, and the folder as the current folder.
    list.SetDirectory(app.messageDir(), &ahead);
    QCOMPARE(texts(list), shown);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(list.ItemIndex(), 0);
    QCOMPARE(QDir::currentPath(), app.messageDir());

    // The same list read ahead is passed again. It was used up by the first call, so the folder is
    // read afresh and shows both files.
    list.SetDirectory(app.messageDir(), &ahead); // taken once: read again
    QCOMPARE(texts(list), (QStringList{"a.rtf", "b.rtf"}));
}

// Letter case ignored and accents placed by the user's collation, not by
// character codes.
void FileListTest::collationOrder()
{
    // With French collation, letter case is ignored and accented letters sort next to their plain
    // letters.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TempAppDir app;
    populate(app, QStringLiteral("RTF"),
             {"zèbre.rtf", "étoile.rtf", "Bravo.rtf", "Élan.rtf", "eau.rtf", "abc.rtf"});
    TJvFileListBox list;
    list.SetDirectory(app.messageDir());
    // "eau", "Élan" and "étoile" group under e, not after z as raw character codes would place É
    // and é.
    QCOMPARE(texts(list), (QStringList{"abc.rtf", "Bravo.rtf", "eau.rtf", "Élan.rtf", "étoile.rtf", "zèbre.rtf"}));
}

// Many names sharing long prefixes, differing in case and accents only:
// the list's order is the one the collator gives, case ignored, names that
// collate alike in a fixed order. Run in the C locale (where Qt collates as
// QString::compare does) and in French.
void FileListTest::orderOfALargeFolder_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
}

void FileListTest::orderOfALargeFolder()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    // Sixteen words combined in pairs give 256 file names. The mix covers case, accents, a
    // ligature, digits, punctuation and a character outside the Basic Multilingual Plane.
    const QStringList words{"réponse", "Réponse", "REPONSE", "relance", "Élan", "élan", "elan", "zèbre", "Œuvre",
                            "_note", "2 juin", "10 juin", "devis-b", "devis b", "devis_b", "\U0001F600 Sourire"};
    QStringList names;
    for (const QString &a : words)
        for (const QString &b : words)
            names << a + QLatin1Char(' ') + b + QStringLiteral(".rtf");
    TempAppDir app;
    populate(app, QStringLiteral("RTF"), names);

    // The expected order uses a case-insensitive collator for the locale. Ties are broken by
    // QString's operator<, so "A.rtf" comes before "a.rtf" because 'A' has the lower code.
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    // The stamp is set an hour back so the list read ahead is taken at the second SetDirectory.
    setFolderStamp(app.messageDir(), 3600);
    TFileListAhead ahead(app.messageDir());
    TJvFileListBox list;
    list.SetDirectory(app.messageDir());
    QCOMPARE(texts(list), names);
    list.SetDirectory(app.messageDir(), &ahead); // read on another thread
    QCOMPARE(texts(list), names);
}

void FileListTest::enteringAFolder()
{
    TempAppDir app;
    populate(app, QStringLiteral("RTF"), {"a.rtf"});
    // The current folder is the application folder, so "RTF/" below is resolved against it.
    QDir::setCurrent(app.path());
    TJvFileListBox list;
    list.SetDirectory(QStringLiteral("RTF/"));
    // Directory() gives the absolute path, with no trailing slash, even though a relative path was
    // passed.
    QCOMPARE(list.Directory(), app.messageDir());
    QCOMPARE(QDir::currentPath(), app.messageDir());
    // The bare item name opens the file only because the current folder is now the message folder.
    QVERIFY(QFile::exists(list.ItemText(0))); // a bare item text opens the file

    QDir::setCurrent(app.path());
    // Update() enters the listed folder again, even after the current folder was moved elsewhere.
    list.Update();
    QCOMPARE(QDir::currentPath(), app.messageDir());
}

void FileListTest::folderThatCannotBeEntered()
{
    TempAppDir app;
    populate(app, QStringLiteral("RTF"), {"a.rtf"});
    app.write(QStringLiteral("fichier"), "x");
    TJvFileListBox list;
    list.SetDirectory(app.messageDir());

    // A missing path and a plain file are both refused with an EError whose message names the
    // path. Directory, current folder and items stay as they were.
    for (const QString &bad : {app.file(QStringLiteral("absent")), app.file(QStringLiteral("fichier"))}) {
        try {
            list.SetDirectory(bad);
            QFAIL("no error raised");
        } catch (const EError &e) {
            QVERIFY2(e.Message().contains(bad), qPrintable(e.Message()));
        }
        QCOMPARE(list.Directory(), app.messageDir());
        QCOMPARE(QDir::currentPath(), app.messageDir());
        QCOMPARE(texts(list), QStringList{"a.rtf"});
    }
}

// A re-read shows files added and removed meanwhile and forgets the
// selection; a folder that has gone gives an empty list.
void FileListTest::refresh()
{
    TempAppDir app;
    populate(app, QStringLiteral("RTF"), {"a.rtf", "b.rtf", "c.rtf"});
    TJvFileListBox list;
    list.SetDirectory(app.messageDir());
    list.SetSelected(-1, true);
    list.SetItemIndex(2);

    QVERIFY(QFile::remove(app.file(QStringLiteral("RTF/b.rtf"))));
    populate(app, QStringLiteral("RTF"), {"0.rtf"});
    QSignalSpy changes(&list, &TJvFileListBox::OnChange);
    // The re-read shows the added and removed files, clears the selection, resets the current item
    // to 0 and reports one change.
    list.Update();
    QCOMPARE(texts(list), (QStringList{"0.rtf", "a.rtf", "c.rtf"}));
    QCOMPARE(selectedRows(list), QList<int>());
    QCOMPARE(list.ItemIndex(), 0);
    QCOMPARE(changes.count(), 1);

    // Once the folder is gone, Update() empties the list, sets no current item and still reports a
    // change.
    QVERIFY(QDir(app.messageDir()).removeRecursively());
    list.Update();
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(changes.count(), 2);
}

void FileListTest::selectionAndCurrentItem()
{
    TempAppDir app;
    populate(app, QStringLiteral("RTF"), {"a.rtf", "b.rtf", "c.rtf", "d.rtf"});
    TJvFileListBox list;
    list.SetDirectory(app.messageDir());
    QSignalSpy changes(&list, &TJvFileListBox::OnChange);

    // The selection and the current item are separate: selecting item 2 leaves item 0 current.
    list.SetSelected(2, true);
    QCOMPARE(selectedRows(list), QList<int>{2});
    QCOMPARE(list.ItemIndex(), 0);
    // FileName() is given only when the current item is also selected.
    QCOMPARE(list.FileName(), QString()); // the current item is not selected

    list.SetItemIndex(2);
    QCOMPARE(list.FileName(), app.messageDir() + QStringLiteral("/c.rtf"));
    list.SetItemIndex(1); // moving the current item selects nothing
    QCOMPARE(selectedRows(list), QList<int>{2});
    QCOMPARE(list.FileName(), QString());

    list.SetSelected(-1, true);
    QCOMPARE(selectedRows(list), (QList<int>{0, 1, 2, 3}));
    // With every item selected and item 1 current, FileName() gives b.rtf.
    QCOMPARE(list.FileName(), app.messageDir() + QStringLiteral("/b.rtf"));
    list.SetItemIndex(-1); // no current item, even with several selected
    QCOMPARE(list.ItemIndex(), -1);
    QCOMPARE(list.FileName(), QString());
    list.SetSelected(-1, false);
    QCOMPARE(selectedRows(list), QList<int>());
    // None of the calls above emitted OnChange.
    QCOMPARE(changes.count(), 0); // changes made by the program are not reported
}

void FileListTest::indexOutOfRange()
{
    TempAppDir app;
    populate(app, QStringLiteral("RTF"), {"a.rtf", "b.rtf"});
    TJvFileListBox list;
    list.SetDirectory(app.messageDir());
    const auto expectError = [](const std::function<void()> &call, const QString &text) {
        try {
            call();
            QFAIL("no error raised");
        } catch (const EListError &e) {
            QCOMPARE(e.Message(), text);
        }
    };
    // Out-of-range indexes raise EListError with the index in the message, for reading and for
    // setting.
    expectError([&] { list.Selected(2); }, QStringLiteral("Index de liste hors limites (2)"));
    expectError([&] { list.SetSelected(-2, true); }, QStringLiteral("Index de liste hors limites (-2)"));
    expectError([&] { list.ItemText(-1); }, QStringLiteral("Index de liste hors limites (-1)"));
    // SetItemIndex does not raise for an out-of-range index; it leaves no current item.
    list.SetItemIndex(5);
    QCOMPARE(list.ItemIndex(), -1);
}

// Clicks are written "2" (plain), "c2" (Ctrl), "s2" (Shift), "r2" (right
// button), "d2" (double click) on the row, "below" under the last row. The list has five files
// and has just been read: item 0 current, nothing selected.
void FileListTest::mouse_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("events");

    QTest::newRow("click another item") << QStringList{"1"} << QList<int>{1} << 1 << "click change";
    QTest::newRow("click the current item") << QStringList{"0"} << QList<int>{0} << 0 << "click";
    // A second click on the now-current item reports only a click, not a change.
    QTest::newRow("click twice") << QStringList{"3", "3"} << QList<int>{3} << 3 << "click change click";
    QTest::newRow("a click selects alone") << QStringList{"1", "3"} << QList<int>{3} << 3
                                           << "click change click change";
    QTest::newRow("ctrl adds") << QStringList{"1", "c3"} << QList<int>{1, 3} << 3
                               << "click change click change";
    // Ctrl on item 1 removes it from the selection but still makes it current.
    QTest::newRow("ctrl removes") << QStringList{"1", "c3", "c1"} << QList<int>{3} << 1
                                  << "click change click change click change";
    // Shift selects from the last clicked item through the clicked one, inclusive.
    QTest::newRow("shift extends") << QStringList{"1", "s3"} << QList<int>{1, 2, 3} << 3
                                   << "click change click change";
    QTest::newRow("click inside a selection") << QStringList{"1", "s3", "2"} << QList<int>{2} << 2
                                              << "click change click change click change";
    QTest::newRow("click on the selected current item") << QStringList{"1", "c3", "3"} << QList<int>{3} << 3
                                                        << "click change click change click";
    // A double click is reported as the single click that comes before it, with no second click or
    // change.
    QTest::newRow("double click") << QStringList{"d2"} << QList<int>{2} << 2 << "click change";
    QTest::newRow("double click on the selected item") << QStringList{"2", "d2"} << QList<int>{2} << 2
                                                       << "click change click";
    // A right click leaves selection and current item alone and reports nothing.
    QTest::newRow("right click changes nothing") << QStringList{"1", "r3"} << QList<int>{1} << 1
                                                 << "click change";
    QTest::newRow("click below the items") << QStringList{"1", "below"} << QList<int>{1} << 1
                                           << "click change";
}

void FileListTest::mouse()
{
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QString, events);

    TempAppDir app;
    populate(app, QStringLiteral("RTF"), {"a.rtf", "b.rtf", "c.rtf", "d.rtf", "e.rtf"});
    TJvFileListBox list;
    list.resize(200, 300);
    list.show();
    list.SetDirectory(app.messageDir());
    EventLog log(list);

    for (const QString &click : clicks) {
        QPoint pos;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button = Qt::LeftButton;
        if (click == QLatin1String("below")) {
            // The point lies 20 pixels under the bottom edge of the fifth and last row.
            pos = QPoint(10, list.RowRect(4).bottom() + 20);
        } else {
            const QChar kind = click.at(0);
            if (kind == QLatin1Char('c'))
                modifiers = Qt::ControlModifier;
            else if (kind == QLatin1Char('s'))
                modifiers = Qt::ShiftModifier;
            else if (kind == QLatin1Char('r'))
                button = Qt::RightButton;
            // Stripping the lowercase letters leaves the row number: "c3" gives 3, "d2" gives 2.
            const int row = QString(click).remove(QRegularExpression(QStringLiteral("[a-z]"))).toInt();
            pos = list.RowRect(row).center();
        }
        if (click.startsWith(QLatin1Char('d'))) {
            // What a real double click sends: a click, then a double-click
            // press and its release.
            QTest::mouseClick(list.viewport(), button, modifiers, pos);
            QTest::mouseDClick(list.viewport(), button, modifiers, pos);
            QTest::mouseRelease(list.viewport(), button, modifiers, pos);
        } else
            QTest::mouseClick(list.viewport(), button, modifiers, pos);
    }
    QCOMPARE(selectedRows(list), selected);
    QCOMPARE(list.ItemIndex(), current);
    // The full event string is compared, so both the count and the order of clicks and changes
    // matter.
    QCOMPARE(log.take(), events);
}

// Keys pressed after a click on item 1.
void FileListTest::keyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("events");

    QTest::newRow("down") << int(Qt::Key_Down) << 0 << QList<int>{2} << 2 << "click change";
    QTest::newRow("shift+down") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << QList<int>{1, 2} << 2
                                << "click change";
    // Ctrl+Down moves the current item to 2 but keeps the selection on 1 and reports nothing.
    QTest::newRow("ctrl+down moves the mark only") << int(Qt::Key_Down) << int(Qt::ControlModifier)
                                                   << QList<int>{1} << 2 << "";
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << QList<int>{0} << 0 << "click change";
}

void FileListTest::keyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QString, events);

    TempAppDir app;
    populate(app, QStringLiteral("RTF"), {"a.rtf", "b.rtf", "c.rtf", "d.rtf"});
    TJvFileListBox list;
    list.resize(200, 300);
    list.show();
    list.SetDirectory(app.messageDir());
    // The click on item 1 happens before the log is made, so only events from the key press are
    // recorded.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.RowRect(1).center());
    EventLog log(list);

    QTest::keyClick(&list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(selectedRows(list), selected);
    QCOMPARE(list.ItemIndex(), current);
    QCOMPARE(log.take(), events);
}

// The column keeps its blue background and white numbers under the
// window's style sheet, which colours every other list.
void FileListTest::numberListLook()
{
    // The window's style sheet is loaded from the resources and set for the whole application, to
    // check the number column against it.
    QFile sheet(QStringLiteral(":/resources/amethystkamri.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));

    TJvListBox numbers;
    numbers.resize(40, 200);
    numbers.Refill(30);
    numbers.show();
    // Under the style sheet the column keeps its 40-pixel width, no frame and 9-point Tahoma.
    QCOMPARE(numbers.width(), 40);
    QCOMPARE(numbers.frameShape(), QFrame::NoFrame);
    QCOMPARE(numbers.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(numbers.font().pointSize(), 9);

    // Every row has the same height, including rows 10 and 11, whose numbers have two digits.
    const int height = numbers.RowHeight();
    for (int row : {0, 9, 10, 11})
        QCOMPARE(numbers.RowRect(row).height(), height);
    // The image is grabbed before the style sheet is removed, so it shows the styled drawing.
    const QImage image = numbers.grab().toImage();
    QVERIFY(numbers.verticalScrollBar()->maximum() > 0); // thirty rows need their own scrolling
    qApp->setStyleSheet(QString());
    const QRect row0 = numbers.RowRect(0);
    // The pixel at x = 1, halfway down row 0, must be the blue background.
    QCOMPARE(QColor(image.pixel(1, row0.center().y())), QColor(128, 128, 255));
    // The number "0" is drawn in white, centred between the row's edges.
    int left = -1, right = -1;
    // Every pixel of row 0 with lightness above 200 counts as part of the white "0". left becomes
    // the first such column and right the last.
    for (int x = 0; x < row0.width(); ++x) {
        for (int y = row0.top(); y <= row0.bottom(); ++y) {
            if (QColor(image.pixel(x, y)).lightness() > 200) {
                right = x;
                left = left < 0 ? x : left;
            }
        }
    }
    QVERIFY2(left >= 0, "no white number drawn");
    // The digit's midpoint must be within 2 pixels of the row's. With a 40-pixel row, left 17 and
    // right 22 give 19 against 20, which passes.
    QVERIFY2(qAbs((left + right) / 2 - row0.width() / 2) <= 2, "number not centred");
}

void FileListTest::numberListRefill()
{
    TJvListBox numbers;
    // Before its first fill, the list holds one empty row.
    QCOMPARE(numbers.count(), 1); // one empty row before the first fill
    QCOMPARE(numbers.ItemText(0), QString());

    for (int count : {3, 0, 2}) {
        // Before each refill the last row is made current, so the refill must clear it. At 0 rows
        // the index is invalid, with row -1.
        numbers.setCurrentIndex(numbers.model()->index(numbers.count() - 1, 0));
        numbers.Refill(count);
        // A refill gives rows numbered 0 to count - 1, with no selection and no current row.
        QCOMPARE(numbers.count(), count);
        for (int n = 0; n < count; ++n)
            QCOMPARE(numbers.ItemText(n), QString::number(n));
        QCOMPARE(numbers.selectionModel()->selectedRows().size(), 0);
        QCOMPARE(numbers.currentIndex().row(), -1);
    }
}

// A left click selects a row and is reported; a right click opens the menu
// on the row already selected and changes nothing.
void FileListTest::numberListClicks()
{
    TJvListBox numbers;
    numbers.resize(40, 200);
    numbers.Refill(4);
    numbers.show();
    QSignalSpy clicks(&numbers, &TJvListBox::OnClick);
    const auto rowCentre = [&](int row) { return numbers.RowRect(row).center(); };

    QTest::mouseClick(numbers.viewport(), Qt::LeftButton, {}, rowCentre(2));
    QCOMPARE(numbers.currentIndex().row(), 2);
    QCOMPARE(numbers.ItemIndex(), 2);
    QCOMPARE(clicks.count(), 1);
    // A click on the row already selected is reported too (it previews again).
    QTest::mouseClick(numbers.viewport(), Qt::LeftButton, {}, rowCentre(2));
    QCOMPARE(clicks.count(), 2);
    // A right click on row 3 keeps row 2 current and is not counted. The Down key then moves to
    // row 3 and counts as a click.
    QTest::mouseClick(numbers.viewport(), Qt::RightButton, {}, rowCentre(3));
    QCOMPARE(numbers.ItemIndex(), 2);
    QTest::keyClick(&numbers, Qt::Key_Down);
    QCOMPARE(numbers.ItemIndex(), 3);
    QCOMPARE(clicks.count(), 3);

    // A double click selects first, then reports the double click.
    QStringList order;
    // These connections come after the spy, so only the double click below is recorded in order.
    connect(&numbers, &TJvListBox::OnClick, [&order] { order << QStringLiteral("click"); });
    connect(&numbers, &TJvListBox::OnDblClick, [&order] { order << QStringLiteral("dblclick"); });
    QTest::mouseDClick(numbers.viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(numbers.ItemIndex(), 1);
    QCOMPARE(order, (QStringList{"click", "dblclick"}));
}

// The tooltip holds the text of a message: markup in it is shown as typed,
// and its lines stay lines.
void FileListTest::numberListTooltipIsPlainText()
{
    TJvListBox numbers;
    numbers.resize(40, 200);
    numbers.Refill(2);
    numbers.show();
    QVERIFY(QTest::qWaitForWindowExposed(&numbers));
    // The tooltip text holds markup, an ampersand and a CRLF line break.
    numbers.setToolTip(QStringLiteral("<b>Cher</b> client\r\nA & B"));
    const QPoint at(10, 5);
    // A ToolTip help event is sent straight to the viewport instead of waiting for the mouse to
    // hover.
    QHelpEvent help(QEvent::ToolTip, at, numbers.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(numbers.viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // The markup comes back escaped and the CRLF as <br>, so the tooltip shows the text exactly as
    // typed.
    QVERIFY2(QToolTip::text().contains(QStringLiteral("&lt;b&gt;Cher&lt;/b&gt; client<br>")), qPrintable(QToolTip::text()));
    QVERIFY2(QToolTip::text().contains(QStringLiteral("A &amp; B")), qPrintable(QToolTip::text()));
    // The tooltip is hidden so it does not stay on screen after the test.
    QToolTip::hideText();
}

QTEST_MAIN(FileListTest)
#include "tst_filelist.moc"
