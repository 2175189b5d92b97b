// The side files and the settings file against what a disk, a crash or a
// colleague can do: a file that cannot be read, writes that fail at close, a
// phrase learned just before the program is killed, a second copy of the
// program on the same folder.
#include "FormFixture.h"

#include "lib/SideFile.h"
#include "lib/TextFile.h"
#include "platform/SimpleCombo.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>

#include <optional>
#include <sys/stat.h>

namespace {

// The side files in the order they are read.
const QStringList kSideFiles = {"heures.txt", "minutes.txt", "Liste1.txt", "Liste2.txt", "Liste3.txt",
                                "Liste4.txt", "Liste5.txt", "Liste6.txt", "DERNIERS.TXT"};

// Two lines built from the file's name, e.g. "Liste3.txt" gives "Liste3.txt-a" and "Liste3.txt-b",
// so no two files share content and a file written to the wrong place shows up in the comparisons.
QStringList contentOf(const QString &name)
{
    return {name + QStringLiteral("-a"), name + QStringLiteral("-b")};
}

// Each line becomes UTF-8 followed by CR LF, the last line included; comparisons expect this form
// from untouched and rewritten files alike.
QByteArray bytesOf(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The items of the list that a side file fills.
QStringList itemsOf(TForm1 *w, const QString &name)
{
    if (name == QLatin1String("heures.txt"))
        return w->HEURES->Items();
    if (name == QLatin1String("minutes.txt"))
        return w->MINUTES->Items();
    // mid(5, 1) is the digit after "Liste": "Liste4.txt" gives 4 and so Liste[3].
    if (name.startsWith(QLatin1String("Liste")))
        return w->Liste[name.mid(5, 1).toInt() - 1]->Items();
    // The one name left in kSideFiles, DERNIERS.TXT, fills ListBox1, which is read item by item.
    QStringList items;
    for (int i = 0; i < w->ListBox1->count(); ++i)
        items << w->ListBox1->item(i)->text();
    return items;
}

// A change such as the user makes to that list.
void changeList(TForm1 *w, const QString &name, const QString &entry)
{
    // Recent entries go to the top of ListBox1; the other lists get the entry appended.
    if (name == QLatin1String("DERNIERS.TXT"))
        w->ListBox1->insertItem(0, entry);
    else if (name == QLatin1String("heures.txt"))
        w->HEURES->AddItem(entry);
    else if (name == QLatin1String("minutes.txt"))
        w->MINUTES->AddItem(entry);
    else
        w->Liste[name.mid(5, 1).toInt() - 1]->AddItem(entry);
}

// Puts in place of a file something that cannot be read as one, in a way
// that holds for the superuser too.
bool makeUnreadable(const TempAppDir &app, const QString &name, const QString &way, const QByteArray &content = "x")
{
    // Each way returns whether it was set up, so a failed setup stops the test before the start.
    // "link to nothing" points at "absent", which these helpers never create, and "looping link"
    // points at itself. The ways past the links first write content: "17 MB" then grows the file
    // to 17 * 1024 * 1024 = 17,825,792 bytes, "no read permission" leaves only the owner's write
    // bit, and any way not named here returns false.
    const QString path = app.file(name);
    if (way == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (way == QLatin1String("named pipe"))
        return mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (way == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (way == QLatin1String("link to nothing"))
        return QFile::link(app.file(QStringLiteral("absent")), path);
    if (way == QLatin1String("looping link"))
        return QFile::link(path, path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    if (way == QLatin1String("17 MB"))
        return file.resize(17 * 1024 * 1024);
    if (way == QLatin1String("no read permission"))
        return file.setPermissions(QFile::WriteOwner);
    return way == QLatin1String("content");
}

// What stands at a path: the bytes of a file, the kind of anything else.
QByteArray standing(const QString &path)
{
    // lstat rather than stat describes a link as itself, so dangling and looping links are
    // reported by their target instead of failing to resolve.
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "<nothing>";
    if (S_ISLNK(st.st_mode))
        return "<link to " + QFile::encodeName(QFile::symLinkTarget(path)) + ">";
    if (S_ISDIR(st.st_mode))
        return "<folder>";
    if (S_ISFIFO(st.st_mode))
        return "<named pipe>";
    // Anything over 1 MiB is described by its size, so the "17 MB" file reads as "<17825792
    // bytes>" without its contents being loaded.
    if (st.st_size > 1024 * 1024)
        return "<" + QByteArray::number(qint64(st.st_size)) + " bytes>";
    // Only the permission bits are kept; the file is opened to its owner just for the read and
    // then given back exactly those bits, so a "no read permission" file compares equal before and
    // after.
    const mode_t mode = st.st_mode & 0777;
    chmod(QFile::encodeName(path).constData(), 0600);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    chmod(QFile::encodeName(path).constData(), mode);
    return bytes;
}

void activate(QWidget *w)
{
    w->activateWindow();
    // Waits until the window is really active, so focus given to its widgets afterwards takes
    // effect.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Types a phrase into a list and leaves it, as the user learns a phrase.
void learn(TForm1 *w, TJvComboBox *list, const QString &phrase)
{
    activate(w);
    list->Edit()->setFocus(Qt::MouseFocusReason);
    // Each QTRY_COMPARE waits until the focus change has gone through the event loop; without the
    // final move to RTF the list is never left and the phrase is never learned.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list->Edit()));
    list->SetText(phrase);
    w->RTF->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RTF));
}

// Deletes a phrase with the lists' pop-up menu.
void forget(TForm1 *w, TJvComboBox *list, const QString &phrase)
{
    activate(w);
    list->Edit()->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list->Edit()));
    // The phrase is chosen by its index among the items; QVERIFY stops the helper when indexOf
    // gives -1 because the phrase is not in the list.
    list->SetItemIndex(list->Items().indexOf(phrase));
    QVERIFY(list->ItemIndex() >= 0);
    w->Supprimer2->trigger();
    // The deleted phrase stays in the edit line, to be learned again when
    // the focus leaves the list: the user clears it.
    list->SetText(QString());
}

QStringList linesOf(const QString &path)
{
    // Gives the lines as LoadTextLines reads them, so checks compare lines rather than bytes.
    return LoadTextLines(path).lines;
}

} // namespace

class TestSideFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreadableSideFile_data();
    void unreadableSideFile();
    void unreadableSettingsFile_data();
    void unreadableSettingsFile();
    void failuresAtClose_data();
    void failuresAtClose();
    void phraseIsOnDiskAtOnce_data();
    void phraseIsOnDiskAtOnce();
    void twoCopies_data();
    void twoCopies();
    void merge_data();
    void merge();
    void panelsMadeOnUse_data();
    void panelsMadeOnUse();
};

void TestSideFiles::unreadableSideFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("taken");  // a file already beside it
    QTest::addColumn<QString>("beside"); // where the changed list goes
    auto besideName = [](const QString &name, int n) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        return QStringLiteral("%1 (%2)%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
    };
    // Every side file gets the folder case; the other ways are tried on Liste2.txt and
    // DERNIERS.TXT. besideName splits at the last dot, so besideName("Liste4.txt", 2) is "Liste4
    // (2).txt".
    for (const QString &name : kSideFiles)
        QTest::addRow("folder as %s", qPrintable(name)) << name << "folder" << QString() << besideName(name, 2);
    for (const QString &name : {QStringLiteral("Liste2.txt"), QStringLiteral("DERNIERS.TXT")}) {
        for (const char *way : {"named pipe", "link to /dev/zero", "link to nothing", "looping link", "17 MB",
                                "no read permission"})
            QTest::addRow("%s as %s", way, qPrintable(name)) << name << way << QString() << besideName(name, 2);
    }
    // With "Liste4 (2).txt" already present, the changes must go to "Liste4 (3).txt" and the
    // present file must stay as it was.
    QTest::newRow("next free name") << "Liste4.txt" << "folder" << "Liste4 (2).txt" << "Liste4 (3).txt";
}

// One file that cannot be read is said once at start, the others load; it
// is never written over, and its list's changes go to a file beside it.
void TestSideFiles::unreadableSideFile()
{
    QFETCH(QString, name);
    QFETCH(QString, way);
    QFETCH(QString, taken);
    QFETCH(QString, beside);
    FormFixture f;
    // Every other file gets distinct content, so any of them that shows up in the notice or loses
    // its items is caught.
    for (const QString &other : kSideFiles) {
        if (other != name)
            f.app.write(other, bytesOf(contentOf(other)));
    }
    if (!taken.isEmpty())
        f.app.write(taken, "autre\r\n");
    QVERIFY(makeUnreadable(f.app, name, way));
    const QString path = f.app.file(name);
    const QByteArray before = standing(path);
    // Held in an optional so that it exists only for the permission row and can be ended by
    // reset() before the file is inspected after the close.
    std::optional<ObeyPermissionBits> obey;
    if (way == QLatin1String("no read permission"))
        obey.emplace();

    TForm1 *w = f.start();
    // Exactly one warning: it names the blocked path followed by " (", and no other side file's
    // path appears in it.
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].type, TMsgDlgType::mtWarning);
    const QString notice = f.dialogs.messages[0].text;
    QVERIFY2(notice.contains(path + QStringLiteral(" (")), qPrintable(notice));
    for (const QString &other : kSideFiles) {
        if (other == name)
            continue;
        QVERIFY2(!notice.contains(f.app.file(other)), qPrintable(other));
        QCOMPARE(itemsOf(w, other), contentOf(other));
    }

    // Unchanged, the list writes nothing.
    w->INI_SAVE->trigger();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(standing(f.app.file(beside)), QByteArray("<nothing>"));

    // The items are taken after the change, so they include "ajout" when they are compared with
    // the beside file.
    changeList(w, name, QStringLiteral("ajout"));
    const QStringList changed = itemsOf(w, name);
    f.close();
    obey.reset();
    // The obstacle is untouched, the changed items sit in the beside file, and the second message,
    // from the close, names that file.
    QCOMPARE(standing(path), before);
    QCOMPARE(linesOf(f.app.file(beside)), changed);
    QCOMPARE(f.dialogs.messages.size(), 2);
    QVERIFY2(f.dialogs.messages[1].text.contains(f.app.file(beside)), qPrintable(f.dialogs.messages[1].text));
    // A file that already held the first free name keeps its own line.
    if (!taken.isEmpty())
        QCOMPARE(f.app.read(taken), QByteArray("autre\r\n"));
    for (const QString &other : kSideFiles) {
        if (other != name)
            QCOMPARE(f.app.read(other), bytesOf(contentOf(other)));
    }
}

void TestSideFiles::unreadableSettingsFile_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QByteArray>("content");
    // Each stored value differs from a default (SIZE=12 against 8, chk_LISTES=1 against
    // unchecked), so the test can see that none of them was applied.
    const QByteArray stored("[FONT]\r\nSIZE=12\r\n[CASES_A_COCHER]\r\nchk_LISTES=1\r\n");
    for (const char *way : {"folder", "named pipe", "link to /dev/zero", "looping link", "17 MB", "no read permission"})
        QTest::addRow("%s", way) << way << stored;
    // Read up to the NUL, the values after it would be lost at the next write.
    QTest::newRow("NUL byte") << "content"
                              << QByteArray("[FONT]\r\nSIZE=12\r\n\0[CASES_A_COCHER]\r\nchk_LISTES=1\r\n", 47);
}

// A settings file that cannot be read is said once, the program runs with
// its defaults, and the file is left as it is; the side files still work.
void TestSideFiles::unreadableSettingsFile()
{
    QFETCH(QString, way);
    QFETCH(QByteArray, content);
    FormFixture f;
    f.app.write(QStringLiteral("Liste1.txt"), "Salut,\r\n");
    QVERIFY(makeUnreadable(f.app, QStringLiteral("causelin.INI"), way, content));
    const QByteArray before = standing(f.app.iniPath());
    std::optional<ObeyPermissionBits> obey;
    if (way == QLatin1String("no read permission"))
        obey.emplace();

    TForm1 *w = f.start();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].text.contains(f.app.iniPath() + QStringLiteral(" (")),
             qPrintable(f.dialogs.messages[0].text));
    // The defaults show even in the NUL row, where SIZE=12 comes before the NUL, so the file is
    // refused as a whole rather than read in part.
    QCOMPARE(w->RTF->FontSize(), 8);
    QVERIFY(!w->chk_LISTES->isChecked());
    QCOMPARE(w->Liste[0]->Items(), QStringList{QStringLiteral("Salut,")});

    // Window size, a check box and a phrase change after the start give the close something to
    // write; the message count staying 1 and the unchanged standing show that the settings file
    // was neither written over nor reported.
    w->resize(640, 480);
    w->chk_AutoCopy->setChecked(true);
    w->Liste[0]->AddItem(QStringLiteral("Bonsoir,"));
    f.close();
    obey.reset();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(standing(f.app.iniPath()), before);
    // Liste1.txt gets both lines and heures.txt is created, so the side files are saved even
    // though the settings file is not.
    QCOMPARE(f.app.read(QStringLiteral("Liste1.txt")), QByteArray("Salut,\r\nBonsoir,\r\n"));
    QVERIFY(QFileInfo::exists(f.app.file(QStringLiteral("heures.txt"))));
}

void TestSideFiles::failuresAtClose_data()
{
    // failed lists the files whose paths the single error must name; written lists the files that
    // must hold their list's items after the close.
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("settings file a folder at close")
        << "settings folder" << QStringList{"causelin.INI"} << QStringList{"Liste1.txt", "Liste4.txt", "DERNIERS.TXT"};
    // The new lists do not fit on the disk, the empty ones do.
    QTest::newRow("full disk") << "full disk" << QStringList{"causelin.INI", "Liste1.txt", "Liste4.txt", "DERNIERS.TXT"}
                               << QStringList{"Liste5.txt", "Liste6.txt"};
}

// Every file is written on its own; what failed is said once, together.
void TestSideFiles::failuresAtClose()
{
    QFETCH(QString, obstacle);
    QFETCH(QStringList, failed);
    QFETCH(QStringList, written);
    FormFixture f;
    f.app.write(QStringLiteral("causelin.INI"), "[FONT]\r\nSIZE=10\r\n");
    for (const QString &name : kSideFiles)
        f.app.write(name, bytesOf(contentOf(name)));
    f.app.write(QStringLiteral("Liste5.txt"), "");
    f.app.write(QStringLiteral("Liste6.txt"), "");
    TForm1 *w = f.start();
    QCOMPARE(f.dialogs.texts(), QStringList());
    // Five side files and the font change, while heures.txt, minutes.txt, Liste2.txt and
    // Liste3.txt stay unchanged; the loop over the message checks that their paths are not named.
    w->Liste[0]->AddItem(QStringLiteral("un"));
    w->Liste[3]->AddItem(QStringLiteral("deux"));
    // An empty item still counts as a change, so Liste5.txt and Liste6.txt are written as a single
    // empty line.
    w->Liste[4]->AddItem(QString());
    w->Liste[5]->AddItem(QString());
    w->ListBox1->insertItem(0, QStringLiteral("trois"));
    w->combosize->SetText(QStringLiteral("12"));
    w->RTF->SetFontSize(12);

    // The settings bytes are taken before the obstacle is set, so the full-disk row can check that
    // the old file was kept whole.
    const QByteArray settings = f.app.read(QStringLiteral("causelin.INI"));
    std::optional<FileSizeLimit> full;
    if (obstacle == QLatin1String("full disk")) {
        full.emplace(4);
    } else {
        // The settings file becomes a folder only after the start, so only the write at close
        // meets it.
        QVERIFY(QFile::remove(f.app.iniPath()));
        QVERIFY(QDir().mkpath(f.app.iniPath()));
    }
    f.close();
    full.reset();

    // One error for all failures; each name appears in its text exactly when the row lists it as
    // failed.
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].type, TMsgDlgType::mtError);
    const QString text = f.dialogs.messages[0].text;
    for (const QString &name : kSideFiles + QStringList{QStringLiteral("causelin.INI")})
        QCOMPARE(text.contains(f.app.file(name)), failed.contains(name));
    for (const QString &name : written)
        QCOMPARE(linesOf(f.app.file(name)), itemsOf(w, name));
    // Failed side files keep the bytes they had before the start.
    for (const QString &name : failed) {
        if (name != QLatin1String("causelin.INI"))
            QCOMPARE(f.app.read(name), bytesOf(contentOf(name)));
    }
    if (obstacle == QLatin1String("full disk"))
        QCOMPARE(f.app.read(QStringLiteral("causelin.INI")), settings);
}

void TestSideFiles::phraseIsOnDiskAtOnce_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("learned");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("learned") << QByteArray("Salut,\r\n") << "Bonsoir," << QString() << QByteArray("Salut,\r\nBonsoir,\r\n");
    // With no file yet, the list starts from its design text "Bonjour,", which is written along
    // with the learned phrase; the 8-bit row expects the new phrase in the file's 8-bit form, not
    // in UTF-8.
    QTest::newRow("learned, no file yet") << QByteArray() << "Bonsoir," << QString()
                                          << QByteArray("Bonjour,\r\nBonsoir,\r\n");
    QTest::newRow("learned into an 8-bit file") << QByteArray("R\xe9ponse\r\n") << "Été" << QString()
                                                << QByteArray("R\xe9ponse\r\n\xc9t\xe9\r\n");
    QTest::newRow("deleted") << QByteArray("Salut,\r\nAdieu\r\n") << QString() << "Salut," << QByteArray("Adieu\r\n");
}

// A learned or deleted phrase is on disk before anything else happens: the
// window is then destroyed without closing, as a killed program would be.
void TestSideFiles::phraseIsOnDiskAtOnce()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, learned);
    QFETCH(QString, deleted);
    QFETCH(QByteArray, after);
    FormFixture f;
    if (!before.isEmpty())
        f.app.write(QStringLiteral("Liste1.txt"), before);
    TForm1 *w = f.start();
    // Shows the phrase lists so that their edit lines can take focus.
    w->chk_LISTES->trigger();
    if (!learned.isEmpty())
        learn(w, w->Liste[0], learned);
    else
        forget(w, w->Liste[0], deleted);
    // Read right after the action, with no save or close in between.
    QCOMPARE(f.app.read(QStringLiteral("Liste1.txt")), after);
    // Destroying the form directly skips the close, so no close-time save can put the phrase on
    // disk; the file must already be final.
    f.form.reset();
    QCOMPARE(f.app.read(QStringLiteral("Liste1.txt")), after);
    // Only Liste1.txt matches "Liste1*": no beside file or writing leftover stays in the folder.
    QCOMPARE(QDir(f.app.path()).entryList({QStringLiteral("Liste1*")}, QDir::Files), QStringList{"Liste1.txt"});
}

void TestSideFiles::twoCopies_data()
{
    QTest::addColumn<QStringList>("first");  // what the user does in the first copy
    QTest::addColumn<QStringList>("second"); // then in the second copy
    QTest::addColumn<bool>("secondClosesFirst");
    QTest::addColumn<QStringList>("phrases"); // Liste1.txt at the end
    QTest::addColumn<bool>("autoCopy");
    QTest::addColumn<int>("fontSize");

    const QStringList none;
    QTest::newRow("first learns and closes, second idle")
        << QStringList{"learn Alpha"} << none << false << QStringList{"Bonjour,", "Alpha"} << false << 8;
    // Both learn: the first copy writes Bonjour, and Alpha; the second, which read only Bonjour,
    // and added Beta, ends with its own order and then the other's addition: Bonjour, Beta, Alpha.
    QTest::newRow("both learn") << QStringList{"learn Alpha"} << QStringList{"learn Beta"} << false
                                << QStringList{"Bonjour,", "Beta", "Alpha"} << false << 8;
    QTest::newRow("both learn, second closes first") << QStringList{"learn Alpha"} << QStringList{"learn Beta"} << true
                                                     << QStringList{"Bonjour,", "Beta", "Alpha"} << false << 8;
    QTest::newRow("one deletes, the other learns") << QStringList{"delete Bonjour,"} << QStringList{"learn Beta"}
                                                   << false << QStringList{"Beta"} << false << 8;
    // Both changes survive whichever copy closes last, so a close keeps the setting it did not
    // change.
    QTest::newRow("each changes its own setting") << QStringList{"auto copy"} << QStringList{"font 12"} << false
                                                  << QStringList{"Bonjour,"} << true << 12;
    QTest::newRow("each changes its own setting, second closes first")
        << QStringList{"auto copy"} << QStringList{"font 12"} << true << QStringList{"Bonjour,"} << true << 12;
    // The second copy closes first with 14, then the first writes 12, which stays.
    QTest::newRow("the same setting: the last writer's value")
        << QStringList{"font 12"} << QStringList{"font 14"} << true << QStringList{"Bonjour,"} << false << 12;
}

// Two copies of the program on one folder: neither loses the other's
// phrases or settings.
void TestSideFiles::twoCopies()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, secondClosesFirst);
    FormFixture f;
    TForm1 *a = f.start();
    // A second TForm1 on the same folder, outside the fixture, shown and exposed like the first.
    auto b = std::make_unique<TForm1>();
    b->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.get()));

    // Each step is a verb with an argument taken after the first space: "delete Bonjour," gives
    // "Bonjour," and "font 12" gives "12"; "auto copy" ignores its "copy".
    auto act = [](TForm1 *w, const QStringList &steps) {
        for (const QString &step : steps) {
            const QString arg = step.section(QLatin1Char(' '), 1);
            if (step.startsWith(QLatin1String("learn ")))
                learn(w, w->Liste[0], arg);
            else if (step.startsWith(QLatin1String("delete ")))
                forget(w, w->Liste[0], arg);
            else if (step == QLatin1String("auto copy"))
                w->chk_AutoCopy->setChecked(true);
            else if (step.startsWith(QLatin1String("font ")))
                w->RTF->SetFontSize(arg.toInt());
        }
    };
    act(a, first);
    act(b.get(), second);
    // The first copy closes first unless secondClosesFirst makes the second close before it.
    if (secondClosesFirst)
        b->close();
    f.close();
    b->close();

    QFETCH(QStringList, phrases);
    QFETCH(bool, autoCopy);
    QFETCH(int, fontSize);
    QCOMPARE(linesOf(f.app.file(QStringLiteral("Liste1.txt"))), phrases);
    QCOMPARE(IniReadBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AutoCopy"), false), autoCopy);
    QCOMPARE(IniReadInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), 0), fontSize);
    // Liste2.txt, changed by neither copy, still holds only the design text.
    QCOMPARE(linesOf(f.app.file(QStringLiteral("Liste2.txt"))), QStringList{QStringLiteral("Chère madame,")});
}

void TestSideFiles::merge_data()
{
    // base is the list as last read, mine the list in the window, disk what is on disk now. Traced
    // on a, b, c: mine's items come first in mine's order, then disk's new items, and an item
    // deleted by either side is gone.
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("mine");
    QTest::addColumn<QStringList>("disk");
    QTest::addColumn<QStringList>("merged");
    const QStringList abc{"a", "b", "c"};
    // The disk equals base, so mine is taken whole, its reordering and the loss of b included.
    QTest::newRow("nobody else wrote") << abc << QStringList{"c", "a", "x"} << abc << QStringList{"c", "a", "x"};
    QTest::newRow("other added") << abc << QStringList{"a", "b", "c", "x"} << QStringList{"a", "b", "c", "y"}
                                 << QStringList{"a", "b", "c", "x", "y"};
    QTest::newRow("other deleted what I kept") << abc << QStringList{"a", "b", "c", "x"} << QStringList{"a", "c"}
                                               << QStringList{"a", "c", "x"};
    QTest::newRow("I deleted what other kept") << abc << QStringList{"a", "c"} << QStringList{"a", "b", "c", "y"}
                                               << QStringList{"a", "c", "y"};
    // An item that both sides added appears once.
    QTest::newRow("both added the same") << abc << QStringList{"a", "b", "c", "x"} << QStringList{"a", "b", "c", "x"}
                                         << QStringList{"a", "b", "c", "x"};
}

void TestSideFiles::merge()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, mine);
    QFETCH(QStringList, disk);
    QFETCH(QStringList, merged);
    // Merge is static and takes plain lists, so it is tested without a window.
    QCOMPARE(TSideFile::Merge(base, mine, disk), merged);
}

// QTEST_MAIN defines main, which creates the application and runs every private slot, including
// those defined below.
QTEST_MAIN(TestSideFiles)
void TestSideFiles::panelsMadeOnUse_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("use"); // what the user does after the start
    QTest::addColumn<bool>("madeAtStart");
    QTest::addColumn<bool>("made");
    // madeAtStart is true only in the row whose settings show the lists; made is what IsMade must
    // report after the use.
    QTest::newRow("never shown") << QByteArray() << QString() << false << false;
    QTest::newRow("agenda from the menu") << QByteArray() << "agenda" << false << true;
    QTest::newRow("phrase lists from the menu") << QByteArray() << "lists" << false << true;
    QTest::newRow("appointment written, agenda hidden") << QByteArray() << "appointment" << false << true;
    QTest::newRow("settings read again, then lists shown") << QByteArray() << "reload lists" << false << true;
    QTest::newRow("lists shown by the settings")
        << QByteArray("[CASES_A_COCHER]\r\nchk_LISTES=1\r\n") << QString() << true << true;
}

// The agenda and the phrase lists are made when first shown or used: until
// then their lists live as their files gave them, and a window that never
// shows them leaves the files as they are.
void TestSideFiles::panelsMadeOnUse()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, use);
    FormFixture f;
    f.message(QStringLiteral("a.rtf"));
    // Bytes a rewrite would change: an 8-bit byte, no line end at the end.
    const QByteArray hours = "8\r\n13\r\n", minutes = "05\r\n50", phrases = "Cher Ren\xe9,\r\nSalut";
    f.app.write(QStringLiteral("heures.txt"), hours);
    f.app.write(QStringLiteral("minutes.txt"), minutes);
    f.app.write(QStringLiteral("Liste2.txt"), phrases);
    // With an empty ini column the test writes no settings file.
    if (!ini.isEmpty())
        f.app.write(QStringLiteral("causelin.INI"), ini);
    TForm1 *w = f.start();
    QFETCH(bool, madeAtStart);
    QCOMPARE(w->OptionalPanels.IsMade(), madeAtStart);

    if (use == QLatin1String("agenda")) {
        w->chk_AGENDA->trigger();
        QVERIFY(w->panel_cal->isVisible());
    } else if (use == QLatin1String("lists")) {
        w->chk_LISTES->trigger();
        QVERIFY(w->PANEL_LISTES->isVisible());
    } else if (use == QLatin1String("appointment")) {
        w->RV->trigger();
        // The slot the lists show: their design text, whatever the files hold.
        QVERIFY2(w->RTF->Text().contains(QStringLiteral("à 09:00")), qPrintable(w->RTF->Text()));
        QVERIFY(!w->panel_cal->isVisible());
    } else if (use == QLatin1String("reload lists")) {
        // Reading the settings again leaves the panels unmade; showing the lists afterwards makes
        // them.
        w->INI_GET->trigger();
        QVERIFY(!w->OptionalPanels.IsMade());
        w->chk_LISTES->trigger();
    }
    QFETCH(bool, made);
    QCOMPARE(w->OptionalPanels.IsMade(), made);
    if (made) {
        QCOMPARE(w->HEURES->Items(), QStringList({"8", "13"}));
        QCOMPARE(w->MINUTES->Items(), QStringList({"05", "50"}));
        QCOMPARE(w->Liste[1]->Items(), QStringList({QStringLiteral("Cher René,"), QStringLiteral("Salut")}));
        // Liste[1]'s edit line shows its file's first item, while Liste[0], with no file written
        // by the test, keeps "Bonjour,".
        QCOMPARE(w->Liste[1]->Text(), QStringLiteral("Cher René,"));
        QCOMPARE(w->Liste[0]->Text(), QStringLiteral("Bonjour,"));
        QCOMPARE(w->JvMonthCalendar1->DateTime().date(), QDate::currentDate());
        // In the tab order as designed: the editor area, the agenda, the lists.
        QStringList order;
        // Walks the focus chain from the window until it comes back round, keeping named widgets
        // in order.
        QWidget *next = w;
        do {
            if (!next->objectName().isEmpty())
                order << next->objectName();
            next = next->nextInFocusChain();
        } while (next != w);
        const QStringList expected = {"RTF", "JvMonthCalendar1", "HEURES", "MINUTES", "Liste1", "Liste6"};
        // Each expected name must come after the previous one; at starts at -1 so that the first
        // may sit at 0, and a missing name gives indexOf -1, which fails the check.
        int at = -1;
        for (const QString &name : expected) {
            const int found = order.indexOf(name);
            QVERIFY2(found > at, qPrintable(name + QStringLiteral(": ") + order.join(QLatin1Char(' '))));
            at = found;
        }
    }
    f.close();
    // The three files keep bytes that a rewrite would change, so unchanged lists are never
    // written, whether the panels were made or not.
    QCOMPARE(f.app.read(QStringLiteral("heures.txt")), hours);
    QCOMPARE(f.app.read(QStringLiteral("minutes.txt")), minutes);
    QCOMPARE(f.app.read(QStringLiteral("Liste2.txt")), phrases);
    QCOMPARE(QDir(f.app.path()).entryList({QStringLiteral("* (*")}, QDir::Files), QStringList());
    QCOMPARE(f.dialogs.messages.size(), 0);
}

#include "tst_sidefiles.moc"
