// The main window: start, display modes, panels, resize, keys and close.
#include "FormFixture.h"

#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/FileListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QCalendarWidget>
#include <QToolButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

// Each slot builds its own FormFixture or TempAppDir and ScriptedDialogs as locals, so no window,
// settings file or recorded dialog carries from one slot into the next; the class holds no fields.
class TestForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStart();
    void miniThenMaxiRestoresWidth();
    void maxiReadsSavedWidth_data();
    void maxiReadsSavedWidth();
    void minimizeGivesMiniThenMinimizes();
    void maximizeGives700InPlace();
    void resizeRuleAndGeometryWrite();
    void panelSwitches();
    void savedListPosition_data();
    void savedListPosition();
    void escapeDependsOnFocus();
    void closeInMiniWidensFirst();
    void unreadableGeometryStillShowsWindow();
    void uncaughtErrorsReachDefaultBox();
    void visualStyle();
    void recentListInTwoColumns();
    void stayOnTopKeepsKeys();
    void plainLetterPressesButton();
};

// Checks the window as f.start() gives it: the 741 x 506 size, Maxi mode with its radio mark, the
// three optional panels hidden, an empty file list with no current file, and no dialog raised
// during start.
void TestForm::firstStart()
{
    FormFixture f;
    TForm1 *w = f.start();
    QCOMPARE(w->windowTitle(), QStringLiteral("Causelin ***{:- 1.0.12"));
    QCOMPARE(w->objectName(), QStringLiteral("Form1"));
    QCOMPARE(w->size(), QSize(741, 506));
    QVERIFY(!w->MiniMode);
    QVERIFY(w->AfficherMAXI->isChecked() && !w->AfficherMINI->isChecked());
    QVERIFY(!w->panel_cal->isVisible());
    QVERIFY(!w->PANEL_LISTES->isVisible());
    QVERIFY(!w->StatusBar1->isVisible());
    QVERIFY(QFileInfo(f.app.messageDir()).isDir());
    QCOMPARE(w->JvFileListBox1->Count(), 0);
    QCOMPARE(w->CurrentFile(), QString());
    QCOMPARE(w->lbl_jour->text(), QStringLiteral("..."));
    QCOMPARE(w->JvgDigits1->DisplayText(), QStringLiteral("18:40"));
    QCOMPARE(w->RTF->Text(), QStringLiteral("RTF"));
    QCOMPARE(w->RTF->FontSize(), 8);
    QCOMPARE(w->RTF->textColor(), QColor(Qt::black));
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(f.dialogs.messages.isEmpty());
    // The settings file is checked only after close(), the step this test relies on to have it
    // written.
    f.close();
    QVERIFY(QFileInfo::exists(f.app.iniPath()));
}

void TestForm::miniThenMaxiRestoresWidth()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->resize(780, 480); // within the 800 x 600 screen, frame included
    w->chk_AGENDA->trigger();
    QVERIFY(w->panel_cal->isVisible());

    w->AfficherMINI->trigger();
    QVERIFY(w->MiniMode);
    // The Mini width is the file panel's width plus 20, whatever the width was before.
    QCOMPARE(w->width(), w->FilePanelWidth() + 20);
    QVERIFY(!w->panel_cal->isVisible());
    // QTRY_COMPARE polls until the layout has settled after the resize, so a late relayout cannot
    // fail the check.
    QTRY_COMPARE(w->PANEL_FILES->width(), w->FilePanelWidth()); // the file panel stays whole

    // Maxi gives back the 780 width from before Mini and shows the agenda again, because its
    // switch was still on.
    w->AfficherMAXI->trigger();
    QVERIFY(!w->MiniMode);
    QCOMPARE(w->width(), 780);
    QVERIFY(w->panel_cal->isVisible());

    // With the agenda switched off before Mini, the Mini and Maxi round trip leaves it hidden: the
    // panel comes back only when its switch is on.
    w->chk_AGENDA->trigger();
    w->AfficherMINI->trigger();
    w->AfficherMAXI->trigger();
    QVERIFY(!w->panel_cal->isVisible());
}

// Rows: savedWidth -1 writes nothing to FORM/Width and gives 600; 650 with a 169 panel is used as
// is; 650 with a 700 panel is narrower than the panel and gives 600 again.
void TestForm::maxiReadsSavedWidth_data()
{
    QTest::addColumn<int>("savedWidth");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing saved") << -1 << 169 << 600;
    QTest::newRow("saved width") << 650 << 169 << 650;
    QTest::newRow("file panel wider") << 650 << 700 << 600;
}

void TestForm::maxiReadsSavedWidth()
{
    QFETCH(int, savedWidth);
    QFETCH(int, panelWidth);
    FormFixture f;
    TForm1 *w = f.start();
    // Starting at 1000 wide ensures the result cannot simply be the width the window already had.
    w->resize(1000, 480);
    w->SetFilePanelWidth(panelWidth);
    if (savedWidth >= 0)
        IniWriteInt(QStringLiteral("FORM"), QStringLiteral("Width"), savedWidth);
    w->AfficherMAXI->trigger();
    QFETCH(int, expected);
    QCOMPARE(w->width(), expected);
}

// A minimize request in Maxi mode is turned into Mini mode and the window stays up; only a second
// request, made in Mini mode, really minimizes it.
void TestForm::minimizeGivesMiniThenMinimizes()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->resize(760, 480);
    w->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(w->MiniMode);
    QTRY_VERIFY(!w->isMinimized());
    QCOMPARE(w->width(), w->FilePanelWidth() + 20);
    QVERIFY(w->AfficherMAXI->isChecked()); // the radio mark does not move

    w->setWindowState(Qt::WindowMinimized);
    // No state change can be polled for here, so a short fixed wait lets the window system apply
    // the request.
    QTest::qWait(50);
    QVERIFY(w->isMinimized());
}

// A maximize request is turned into a width of 700 with the position and the 450 height kept, and
// the window does not end up maximized.
void TestForm::maximizeGives700InPlace()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->setGeometry(30, 40, 900, 450);
    QTest::qWait(20);
    const QPoint before = w->pos();
    w->setWindowState(Qt::WindowMaximized);
    QTRY_COMPARE(w->width(), 700);
    QCOMPARE(w->pos(), before);
    QCOMPARE(w->height(), 450);
    QVERIFY(!w->isMaximized());
}

// With the lists shown, each of the five list columns is a sixth of the window width (903 / 6 =
// 150 by integer division), the save button is half the button panel within one pixel of rounding,
// and each resize writes x:y:width:height under causelin/Form1.
void TestForm::resizeRuleAndGeometryWrite()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_LISTES->trigger();
    w->setGeometry(15, 25, 903, 470);
    QTest::qWait(20);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(w->Liste[i]->width(), 903 / 6);
    QVERIFY(qAbs(w->btn_sauver->width() - w->panel_btn->width() / 2) <= 1);
    QCOMPARE(IniReadStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QString()),
             QStringLiteral("%1:%2:903:470").arg(w->x()).arg(w->y()));
    // section(':', 2) keeps only width:height, so this second write is checked without depending
    // on where the window manager placed the window.
    w->resize(880, 470);
    QCOMPARE(IniReadStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QString()).section(QLatin1Char(':'), 2),
             QStringLiteral("880:470"));
}

void TestForm::panelSwitches()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_AGENDA->trigger();
    w->chk_LISTES->trigger();
    w->chk_BARRE->trigger();
    QVERIFY(w->panel_cal->isVisible() && w->PANEL_LISTES->isVisible() && w->StatusBar1->isVisible());
    // The list panel spans the whole window width.
    QCOMPARE(w->PANEL_LISTES->width(), w->width());

    // Closing the calendar with its own button also unchecks the menu switch, so the two never
    // disagree.
    w->panel_cal->CloseButton()->click();
    QVERIFY(!w->panel_cal->isVisible());
    QVERIFY(!w->chk_AGENDA->isChecked());

    // In Mini mode the agenda can still be shown.
    w->AfficherMINI->trigger();
    w->chk_AGENDA->trigger();
    QVERIFY(w->panel_cal->isVisible());

    w->chk_LISTES->trigger();
    w->chk_BARRE->trigger();
    QVERIFY(!w->PANEL_LISTES->isVisible() && !w->StatusBar1->isVisible());

    // Changing window flags hides a QWidget, so the window must still be visible after stay-on-top
    // is turned on.
    w->chk_STAYONTOP->trigger();
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w->isVisible());
    w->chk_STAYONTOP->trigger();
    QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
}

// INDEX is the saved list position; item 0 is marked in every row, index 3 also marks the fourth
// file, and 5 (past the last of five files) or -4 mark nothing more.
void TestForm::savedListPosition_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("fourth of five") << 3 << QList<int>{0, 3};
    QTest::newRow("beyond the list") << 5 << QList<int>{0};
    QTest::newRow("negative counts as 0") << -4 << QList<int>{0};
}

void TestForm::savedListPosition()
{
    QFETCH(int, index);
    FormFixture f;
    // The five files are created before start() so the list loads them at once.
    for (const char *name : {"a.rtf", "b.rtf", "c.rtf", "d.rtf", "e.rtf"})
        f.message(QLatin1String(name));
    IniWriteInt(QStringLiteral("AFFICHER"), QStringLiteral("INDEX"), index);
    TForm1 *w = f.start();
    QList<int> marked;
    for (int i = 0; i < w->JvFileListBox1->Count(); ++i)
        if (w->JvFileListBox1->Selected(i))
            marked << i;
    QFETCH(QList<int>, selected);
    QCOMPARE(marked, selected);
    // Whatever the saved index, the current item stays 0 and the first file is the one loaded, the
    // day label is filled in and the calendar shows today.
    QCOMPARE(w->JvFileListBox1->ItemIndex(), 0);
    QCOMPARE(w->CurrentFile(), f.app.messageDir() + QStringLiteral("/a.rtf"));
    QVERIFY(w->lbl_jour->text() != QStringLiteral("..."));
    QCOMPARE(w->JvMonthCalendar1->selectedDate(), QDate::currentDate());
}

// Escape depends on the focused control: in the editor it starts a new empty message without any
// save dialog, in the file list it presses the save-as button and leaves the text alone.
void TestForm::escapeDependsOnFocus()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->RTF->setFocus();
    QTRY_VERIFY(w->RTF->hasFocus());
    QTest::keyClick(w->RTF, Qt::Key_Escape);
    QCOMPARE(w->RTF->Text(), QString()); // a new, empty message
    QVERIFY(f.dialogs.saves.isEmpty());

    w->RTF->SetText(QStringLiteral("Bonjour"));
    w->JvFileListBox1->setFocus();
    QTRY_VERIFY(w->JvFileListBox1->hasFocus());
    QTest::keyClick(w->JvFileListBox1, Qt::Key_Escape);
    QCOMPARE(f.dialogs.saves.size(), 1); // the save-as button was pressed
    QCOMPARE(w->RTF->Text(), QStringLiteral("Bonjour"));
}

// Closing in Mini mode writes the Maxi geometry (780:460), not the narrow Mini width, both in
// causelin/Form1 and in FORM/Width.
void TestForm::closeInMiniWidensFirst()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->resize(780, 460);
    w->AfficherMINI->trigger();
    QVERIFY(w->width() < 780);
    w->close();
    QCOMPARE(IniReadStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QString()).section(QLatin1Char(':'), 2),
             QStringLiteral("780:460"));
    QCOMPARE(IniReadInt(QStringLiteral("FORM"), QStringLiteral("Width"), 0), 780);
}

void TestForm::unreadableGeometryStillShowsWindow()
{
    FormFixture f;
    // The y field "xx" cannot be read as a number; chk_AGENDA is saved as well to show that later
    // settings are still read.
    IniWriteStr(QStringLiteral("causelin"), QStringLiteral("Form1"), QStringLiteral("10:xx:500:400"));
    IniWriteBool(QStringLiteral("CASES_A_COCHER"), QStringLiteral("chk_AGENDA"), true);
    TForm1 *w = f.start();
    QVERIFY(w->isVisible());
    // Exactly one error box carries the conversion message, and the window is shown anyway.
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].type, TMsgDlgType::mtError);
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("''xx'' n'est pas une valeur entière valide."));
    // Said, and ignored: the rest of the settings, the message folder and
    // the lists load all the same.
    QVERIFY(w->chk_AGENDA->isChecked());
    QCOMPARE(w->MessageDir, f.app.messageDir());
    QCOMPARE(w->Liste[0]->Items().value(0), QStringLiteral("Bonjour,"));
}

namespace {
// Throws an EError from inside event delivery for QEvent::User, so the test can see how an
// exception escaping an event handler is reported.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw EError(QStringLiteral("Panne du gestionnaire"));
        return QObject::event(e);
    }
};
} // namespace

void TestForm::uncaughtErrorsReachDefaultBox()
{
    TempAppDir app;
    ScriptedDialogs dialogs;
    Thrower thrower;
    QEvent event(QEvent::User);
    QApplication::sendEvent(&thrower, &event);
    // The error reaches a single box whose text gains a final period and whose caption is
    // causelin.
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Panne du gestionnaire.")});
    QCOMPARE(dialogs.messages[0].caption, QStringLiteral("causelin"));
}

void TestForm::visualStyle()
{
    TempAppDir app;
    ScriptedDialogs dialogs;
    // An unknown style name returns false and raises one error box naming the style.
    QVERIFY(!TApplication::ApplyStyle(QStringLiteral("Onyx")));
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Style 'Onyx' non trouvé")});
    QCOMPARE(dialogs.messages[0].type, TMsgDlgType::mtError);

    dialogs.clear();
    // A known style returns true without any dialog, and its stylesheet holds the colour checked
    // next.
    QVERIFY(TApplication::ApplyStyle(QStringLiteral("Amethyst Kamri")));
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(qApp->styleSheet().contains(QLatin1String("#5B2C83")));
    // Under the theme the editor still writes black text into messages.
    FormFixture f;
    TForm1 *w = f.start();
    QCOMPARE(w->RTF->DefaultCharFormat().foreground().color(), QColor(Qt::black));
    QCOMPARE(w->RTF->palette().color(QPalette::Text), QColor(Qt::black));
}

// Ten CRLF-separated entries are written to DERNIERS.TXT so the recent list has enough items to
// need a second column.
void TestForm::recentListInTwoColumns()
{
    FormFixture f;
    f.app.write(QStringLiteral("DERNIERS.TXT"), "un\r\ndeux\r\ntrois\r\nquatre\r\ncinq\r\nsix\r\nsept\r\nhuit\r\nneuf\r\ndix\r\n");
    TForm1 *w = f.start();
    QListWidget *list = w->ListBox1;
    const QRect first = list->visualItemRect(list->item(0));
    const QRect second = list->visualItemRect(list->item(1));
    QCOMPARE(second.left(), first.left()); // the first column fills top to bottom
    QVERIFY(second.top() > first.top());
    int column2 = -1;
    for (int i = 1; i < list->count(); ++i)
        if (list->visualItemRect(list->item(i)).left() > first.left()) {
            column2 = i;
            break;
        }
    // column2 > 1 requires at least two items in the first column before the list wraps; the
    // second column begins at half the viewport width.
    QVERIFY(column2 > 1);
    QCOMPARE(list->visualItemRect(list->item(column2)).left(), list->viewport()->width() / 2);
}

// Keys as the user types them: to the window that has the focus, which hands
// them to its focused control.
static void typeKey(TForm1 *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Falls back to the form's own window handle when no window has the focus yet.
    QWindow *target = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : w->windowHandle();
    QTest::keyClick(target, key, mods);
}

// Alt+A toggles stay-on-top from the editor; after the flag change the window is visible and
// active again and the focus is back in the editor.
void TestForm::stayOnTopKeepsKeys()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->RTF->setFocus();
    QTRY_VERIFY(w->RTF->hasFocus());
    w->RTF->SetText(QStringLiteral("Bonjour"));

    typeKey(w, Qt::Key_A, Qt::AltModifier);
    QVERIFY(w->chk_STAYONTOP->isChecked());
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w->isVisible());
    QTRY_VERIFY(w->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RTF));

    // Every key still acts, the same one first.
    typeKey(w, Qt::Key_A, Qt::AltModifier);
    QVERIFY(!w->chk_STAYONTOP->isChecked());
    QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
    // Alt+A acts as the switch and is not typed as a letter.
    QCOMPARE(w->RTF->Text(), QStringLiteral("Bonjour")); // no "a" typed
    typeKey(w, Qt::Key_A, Qt::AltModifier);
    QVERIFY(w->chk_STAYONTOP->isChecked());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->RTF));
    // Ctrl+Shift+Y and Escape both empty the editor after the flag change, so no key binding is
    // lost on the way.
    typeKey(w, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->RTF->Text(), QString());
    w->RTF->SetText(QStringLiteral("Bonjour"));
    typeKey(w, Qt::Key_Escape);
    QCOMPARE(w->RTF->Text(), QString());

    // From the menu, with the focus elsewhere: the focus stays where it was.
    w->RTF->SetText(QStringLiteral("Bonjour"));
    w->JvFileListBox1->setFocus();
    QTRY_VERIFY(w->JvFileListBox1->hasFocus());
    // Toggling from the menu with the file list focused leaves the focus on the list, so Escape
    // there presses save-as as in escapeDependsOnFocus.
    w->chk_STAYONTOP->trigger();
    QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(w->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->JvFileListBox1));
    typeKey(w, Qt::Key_Escape);
    QCOMPARE(f.dialogs.saves.size(), 1);
}

// With a button focused, a plain letter presses the button whose mnemonic it is; a letter no
// button has does nothing; in the editor the letter is typed instead.
void TestForm::plainLetterPressesButton()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->RTF->SetText(QStringLiteral("Bonjour"));
    w->save->setFocus();
    QTRY_VERIFY(w->save->hasFocus());
    typeKey(w, Qt::Key_R); // "En&registrer le message sous ..."
    QTRY_COMPARE(f.dialogs.saves.size(), 1);

    w->save->setFocus();
    QTRY_VERIFY(w->save->hasFocus());
    typeKey(w, Qt::Key_X); // no button has it: nothing happens
    typeKey(w, Qt::Key_N); // "&Nouveau"
    QTRY_COMPARE(w->RTF->Text(), QString());

    // In the editor the letter is typed.
    w->RTF->setFocus();
    QTRY_VERIFY(w->RTF->hasFocus());
    typeKey(w, Qt::Key_R);
    QTest::qWait(50);
    QCOMPARE(w->RTF->Text(), QStringLiteral("r"));
    QCOMPARE(f.dialogs.saves.size(), 1);
}

int main(int argc, char **argv)
{
    // The TApplication is created before the test object, so its handling of styles and errors is
    // in place for every slot that qExec runs.
    TApplication app(argc, argv);
    TestForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form.moc"
