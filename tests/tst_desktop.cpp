// The window as a desktop program: read by a screen reader, driven by the
// keyboard alone, whole on a small screen, its menus and captions readable.
#include "FormFixture.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/PopupMenu.h"
#include "platform/RichEdit.h"
#include "platform/ScreenFit.h"
#include "platform/SimpleCombo.h"
#include "platform/Widgets.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QLabel>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Roles that only hold other objects, and the entries of lists, tables and
// menus, which are named by their own text: none needs a name of its own.
bool needsNoName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Window:
    case QAccessible::Splitter:
    case QAccessible::Separator:
    case QAccessible::ScrollBar:
    case QAccessible::Cell:
    case QAccessible::Row:
    case QAccessible::Column:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::MenuItem:
    case QAccessible::PopupMenu:
    case QAccessible::ToolTip:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *iface)
{
    QStringList path;
    for (QObject *o = iface->object(); o; o = o->parent())
        path.prepend(o->objectName().isEmpty() ? QLatin1String(o->metaObject()->className()) : o->objectName());
    return QStringLiteral("role %1 at %2").arg(int(iface->role())).arg(path.join(QLatin1Char('/')));
}

// Every shown object of the accessibility tree that a user reaches, as a
// screen reader walks it; the entries of a list are its own text.
void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed, int &shown)
{
    if (!iface || iface->state().invisible)
        return;
    ++shown;
    if (!needsNoName(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << describe(iface);
    switch (iface->role()) {
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::MenuBar:
        return;
    default:
        break;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, shown);
}

QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Keys as the user types them: to the window that has the focus.
void typeKey(Qt::Key key, Qt::KeyboardModifiers mods, const QString &text = QString())
{
    QWindow *target = QGuiApplication::focusWindow();
    QVERIFY(target);
    if (text.isEmpty())
        QTest::keyClick(target, key, mods);
    else
        QTest::sendKeyEvent(QTest::Click, target, key, text, mods);
}

// The darkest grey of a part of an image: that of the text drawn there.
int darkest(const QImage &image, const QRect &part)
{
    int least = 255;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            least = qMin(least, qGray(image.pixel(x, y)));
    return least;
}

// The menu that opens while `open` runs, closed again as soon as it shows.
QMenu *menuOpenedBy(const std::function<void()> &open)
{
    QMenu *shown = nullptr;
    QTimer watch;
    int ticks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = menu;
            menu->close();
        }
        if (shown || ++ticks > 200)
            watch.stop();
    });
    watch.start(10);
    open();
    QTest::qWait(20);
    watch.stop();
    return shown;
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyControlIsNamed();
    void lampSaysItsStateInWords();
    void shiftF10OpensTheControlsMenu_data();
    void shiftF10OpensTheControlsMenu();
    void altChordsTypeNothing_data();
    void altChordsTypeNothing();
    void disabledMenuItemsAreGreyed_data();
    void disabledMenuItemsAreGreyed();
    void fitFrameIn_data();
    void fitFrameIn();
    void startAndMaxiKeepTheWindowOnScreen_data();
    void startAndMaxiKeepTheWindowOnScreen();
    void escapeThenUndoGivesTheMessageBack();
    void eraseThenUndo();
    void saveAsCaptionWrapsBesideTheAgenda();
    void messageBoxesShowTheirCaption_data();
    void messageBoxesShowTheirCaption();
    void narrowBarsShowTheirMoreSign();
};

void TestDesktop::initTestCase()
{
    QVERIFY(TApplication::ApplyStyle(QStringLiteral("Amethyst Kamri")));
}

void TestDesktop::everyControlIsNamed()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    f.app.write(QStringLiteral("DERNIERS.TXT"), "a\r\n");
    f.app.write(QStringLiteral("causelin.INI"),
                "[CASES_A_COCHER]\r\nchk_AGENDA=1\r\nchk_LISTES=1\r\nchk_BARRE=1\r\n");
    TForm1 *w = f.start();
    w->resize(780, 560);
    QVERIFY(w->panel_cal->isVisible() && w->PANEL_LISTES->isVisible() && w->StatusBar1->isVisible());

    QStringList unnamed;
    int shown = 0;
    collectUnnamed(QAccessible::queryAccessibleInterface(w), unnamed, shown);
    QVERIFY2(shown > 60, qPrintable(QString::number(shown))); // the walk reached the whole window
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));

    // Named in French for what they are, not by their contents.
    QCOMPARE(accessibleName(w->JvFileListBox1), QStringLiteral("Messages"));
    QCOMPARE(accessibleName(w->Liste[2]->Edit()), QStringLiteral("Phrases 3"));
    QCOMPARE(accessibleName(w->combosize->Edit()), QStringLiteral("Taille des caractères"));
    // A label reads as its text; the clock face as the time it shows.
    QCOMPARE(accessibleName(w->lbl_jour), w->lbl_jour->text());
    QCOMPARE(accessibleName(w->JvgDigits1), w->JvgDigits1->DisplayText());
    QCOMPARE(accessibleName(w->StatusPanel0), w->CurrentFile());
}

void TestDesktop::lampSaysItsStateInWords()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    TForm1 *w = f.start();
    QCOMPARE(accessibleName(w->JvLED1), QStringLiteral("Message non copié"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w->JvLED1)->role(), QAccessible::StaticText);
    clickFile(w, QStringLiteral("a.rtf"));
    w->BTN_COPY->trigger();
    QVERIFY(w->JvLED1->Status());
    QCOMPARE(accessibleName(w->JvLED1), QStringLiteral("Message copié"));
    QCOMPARE(w->JvLED1->toolTip(), QStringLiteral("Message copié")); // said to the eye too
    clickFile(w, QStringLiteral("a.rtf"));
    QCOMPARE(accessibleName(w->JvLED1), QStringLiteral("Message non copié"));
}

void TestDesktop::shiftF10OpensTheControlsMenu_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("menu");
    QTest::newRow("editor") << "RTF" << "PopupRTF";
    QTest::newRow("file list") << "JvFileListBox1" << "Popup_files";
    QTest::newRow("numbers") << "JvListBox1" << "Popup_Numeros";
    QTest::newRow("recent list") << "ListBox1" << "Popup_LISTE";
    QTest::newRow("phrase list") << "Liste2" << "PopupCombo";
}

void TestDesktop::shiftF10OpensTheControlsMenu()
{
    QFETCH(QString, control);
    QFETCH(QString, menu);
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte A"));
    f.app.write(QStringLiteral("DERNIERS.TXT"), "a\r\n");
    f.app.write(QStringLiteral("causelin.INI"), "[CASES_A_COCHER]\r\nchk_LISTES=1\r\n");
    TForm1 *w = f.start();
    w->ListBox1->setCurrentRow(0);
    auto *target = w->findChild<QWidget *>(control);
    QVERIFY(target);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    QMenu *shown = menuOpenedBy([] { typeKey(Qt::Key_F10, Qt::ShiftModifier); });
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), menu);
    // At the control's height, not where the mouse is (a wide menu moves
    // sideways to stay on the screen).
    const QRect place(target->mapToGlobal(QPoint(0, 0)), target->size());
    QVERIFY2(shown->y() >= place.top() - 2 && shown->y() <= place.bottom() + 2,
             qPrintable(QStringLiteral("menu at %1,%2").arg(shown->x()).arg(shown->y())));
}

void TestDesktop::altChordsTypeNothing_data()
{
    QTest::addColumn<bool>("phraseList");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    const int alt = Qt::AltModifier, altGr = Qt::GroupSwitchModifier;
    QTest::newRow("Alt+x, editor") << false << int(Qt::Key_X) << alt << "x" << "";
    QTest::newRow("Alt+Shift+X, editor") << false << int(Qt::Key_X) << int(alt | Qt::ShiftModifier) << "X" << "";
    QTest::newRow("Alt+1, editor") << false << int(Qt::Key_1) << alt << "1" << "";
    QTest::newRow("AltGr+E gives €, editor") << false << int(Qt::Key_E) << altGr << "€" << "€";
    QTest::newRow("Ctrl+Alt+E gives €, editor") << false << int(Qt::Key_E) << int(alt | Qt::ControlModifier) << "€"
                                                << "€";
    QTest::newRow("AltGr @, editor") << false << int(Qt::Key_At) << altGr << "@" << "@";
    QTest::newRow("plain x, editor") << false << int(Qt::Key_X) << 0 << "x" << "x";
    QTest::newRow("Alt+x, phrase list") << true << int(Qt::Key_X) << alt << "x" << "";
    QTest::newRow("AltGr [, phrase list") << true << int(Qt::Key_BracketLeft) << altGr << "[" << "[";
}

void TestDesktop::altChordsTypeNothing()
{
    QFETCH(bool, phraseList);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    FormFixture f;
    f.app.write(QStringLiteral("causelin.INI"), "[CASES_A_COCHER]\r\nchk_LISTES=1\r\n");
    TForm1 *w = f.start();
    w->RTF->SetText(QString());
    TJvComboBox *list = w->Liste[4]; // empty at design
    QWidget *target = phraseList ? static_cast<QWidget *>(list->Edit()) : w->RTF;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    typeKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(phraseList ? list->Text() : w->RTF->Text(), typed);
    if (phraseList) {
        // Leaving the list learns what it holds: nothing when nothing was typed.
        w->RTF->setFocus();
        QTRY_VERIFY(w->RTF->hasFocus());
        QCOMPARE(list->ItemCount(), typed.isEmpty() ? 0 : 1);
        QCOMPARE(f.dialogs.messages.size(), typed.isEmpty() ? 0 : 1);
    }
    QVERIFY(!w->chk_STAYONTOP->isChecked()); // no command ran
}

void TestDesktop::disabledMenuItemsAreGreyed_data()
{
    QTest::addColumn<QString>("menu");
    QTest::newRow("program's pop-up menu") << "own";
    QTest::newRow("plain menu") << "plain";
    QTest::newRow("line edit's own menu") << "lineedit";
    QTest::newRow("editor's own menu") << "textedit";
}

void TestDesktop::disabledMenuItemsAreGreyed()
{
    QFETCH(QString, menu);
    QLineEdit line(QStringLiteral("Bonjour"));
    QTextEdit editor(QStringLiteral("Bonjour"));
    std::unique_ptr<QMenu> m;
    if (menu == QLatin1String("own") || menu == QLatin1String("plain")) {
        m.reset(menu == QLatin1String("own") ? new TPopupMenu : new QMenu);
        m->addAction(QStringLiteral("Coller"))->setEnabled(false);
        m->addAction(QStringLiteral("Tout sélectionner"));
    } else {
        // The toolkit's menu: nothing to undo, and a text to select.
        m.reset(menu == QLatin1String("lineedit") ? line.createStandardContextMenu()
                                                  : editor.createStandardContextMenu());
    }
    QAction *disabled = nullptr, *enabled = nullptr;
    for (QAction *a : m->actions()) {
        if (a->isSeparator())
            continue;
        if (!a->isEnabled() && !disabled)
            disabled = a;
        if (a->isEnabled() && !enabled)
            enabled = a;
    }
    QVERIFY(disabled && enabled);
    m->popup(QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(m.get()));
    const QImage image = m->grab().toImage();
    auto rectOf = [&m](QAction *a) {
        if (auto *own = qobject_cast<TPopupMenu *>(m.get()))
            return own->itemRect(a);
        return m->actionGeometry(a);
    };
    const int enabledInk = darkest(image, rectOf(enabled));
    const int disabledInk = darkest(image, rectOf(disabled));
    m->close();
    // The enabled caption is dark; the disabled one clearly lighter.
    QVERIFY2(enabledInk < 90 && disabledInk > enabledInk + 60,
             qPrintable(QStringLiteral("enabled %1, disabled %2").arg(enabledInk).arg(disabledInk)));
}

void TestDesktop::fitFrameIn_data()
{
    QTest::addColumn<QRect>("inside");
    QTest::addColumn<QRect>("expected");
    // On a screen of 800 x 600, a minimum of 200 x 300. The frame: 4 pixels of border, 30 at the top with the title bar.
    QTest::newRow("fits as it is") << QRect(100, 100, 500, 400) << QRect(100, 100, 500, 400);
    QTest::newRow("too high for the screen") << QRect(4, 30, 741, 700) << QRect(4, 30, 741, 566);
    QTest::newRow("reaches past the bottom") << QRect(50, 200, 600, 500) << QRect(50, 96, 600, 500);
    QTest::newRow("reaches past the right") << QRect(500, 50, 500, 300) << QRect(296, 50, 500, 300);
    QTest::newRow("title bar above the screen") << QRect(-50, -10, 300, 300) << QRect(4, 30, 300, 300);
    QTest::newRow("larger than the screen both ways") << QRect(0, 0, 1600, 1200) << QRect(4, 30, 792, 566);
    QTest::newRow("a few pixels: raised to the minimum") << QRect(5, 5, 1, 1) << QRect(5, 30, 200, 300);
}

void TestDesktop::fitFrameIn()
{
    QFETCH(QRect, inside);
    QFETCH(QRect, expected);
    const QMargins frame(4, 30, 4, 4);
    QCOMPARE(FitFrameIn(inside, frame, QRect(0, 0, 800, 600), QSize(200, 300)), expected);
    // A screen smaller than the minimum: the window takes the whole screen.
    const QRect tiny = FitFrameIn(inside, frame, QRect(0, 0, 150, 200), QSize(200, 300));
    QCOMPARE(tiny, QRect(4, 30, 142, 166));
}

void TestDesktop::startAndMaxiKeepTheWindowOnScreen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QSize>("least");
    QTest::newRow("larger than the screen") << "0:0:1000:900" << QSize();
    QTest::newRow("below the screen's bottom") << "300:500:700:500" << QSize();
    QTest::newRow("a few pixels") << "5:5:1:1" << QSize(200, 300);
}

void TestDesktop::startAndMaxiKeepTheWindowOnScreen()
{
    QFETCH(QString, stored);
    QFETCH(QSize, least);
    FormFixture f;
    IniWriteStr(QStringLiteral("causelin"), QStringLiteral("Form1"), stored);
    IniWriteInt(QStringLiteral("FORM"), QStringLiteral("Width"), 2000); // saved on a wider screen
    TForm1 *w = f.start();
    // The offscreen platform's screen is 800 x 600 and draws no frame around
    // windows: the window leaves room for the one a window manager would
    // add, a title bar and borders.
    const QRect screen = w->screen()->availableGeometry();
    const int titleBar = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    QVERIFY2(screen.contains(w->frameGeometry()) && w->height() <= screen.height() - titleBar
                 && w->width() < screen.width(),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
    if (least.isValid())
        QVERIFY(w->width() >= least.width() && w->height() >= least.height());

    w->AfficherMAXI->trigger(); // the saved width of 2000
    QVERIFY(screen.contains(w->frameGeometry()));
    QVERIFY(w->width() > 700);
}

void TestDesktop::escapeThenUndoGivesTheMessageBack()
{
    FormFixture f;
    f.message(QStringLiteral("a.rtf"), rtf("Texte \\b A\\b0"));
    TForm1 *w = f.start();
    clickFile(w, QStringLiteral("a.rtf"));
    QCOMPARE(w->RTF->Text(), QStringLiteral("Texte A"));
    w->RTF->setFocus();
    QTRY_VERIFY(w->RTF->hasFocus());
    QTest::keyClicks(w->RTF, QStringLiteral(" et B"));
    const QString typed = w->RTF->Text();

    typeKey(Qt::Key_Escape, Qt::NoModifier);
    QCOMPARE(w->RTF->Text(), QString());
    QCOMPARE(w->CurrentFile(), QString());
    QCOMPARE(w->windowTitle(), QString::fromLatin1(TForm1::DesignCaption));

    typeKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->RTF->Text(), typed);
    QVERIFY(formatAt(w->RTF->document(), typed.indexOf(QLatin1Char('A'))).font().bold());
    // Only the text comes back: the editor still holds a new message, which
    // Save does not write over the file it came from.
    QCOMPARE(w->CurrentFile(), QString());
    QCOMPARE(w->EditorFile(), QString());
    QVERIFY(!w->btn_sauver->isEnabled());
    // Redo clears it again.
    typeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->RTF->Text(), QString());
}

void TestDesktop::eraseThenUndo()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->RTF->setFocus();
    QTRY_VERIFY(w->RTF->hasFocus());
    w->RTF->SetText(QString());
    QTest::keyClicks(w->RTF, QStringLiteral("Bonjour"));
    typeKey(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier); // "Effacer"
    QCOMPARE(w->RTF->Text(), QString());
    typeKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->RTF->Text(), QStringLiteral("Bonjour"));
}

void TestDesktop::saveAsCaptionWrapsBesideTheAgenda()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->chk_AGENDA->trigger();
    QTRY_VERIFY(w->panel_cal->isVisible());
    QPushButton *save = w->save;
    const QFontMetrics metrics(save->font());
    QString plain = save->text();
    plain.remove(QLatin1Char('&'));
    // Half of the bar is too narrow for the caption on one line ...
    QVERIFY(metrics.horizontalAdvance(plain) > save->width() - 8);
    // ... and it shows whole on two lines, clear of the button's sides: a
    // caption cut by the button would run up to where the drawing stops.
    const QImage image = save->grab().toImage();
    int left = image.width(), right = -1;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80) { // the caption's ink, darker than the border
                left = qMin(left, x);
                right = qMax(right, x);
            }
    QVERIFY(right > left);
    QVERIFY2(left >= 11 && right <= image.width() - 12,
             qPrintable(QStringLiteral("ink from %1 to %2 of %3").arg(left).arg(right).arg(image.width())));
}

void TestDesktop::messageBoxesShowTheirCaption_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("question");
    QTest::newRow("information") << int(TMsgDlgType::mtInformation) << false;
    QTest::newRow("warning") << int(TMsgDlgType::mtWarning) << false;
    QTest::newRow("error") << int(TMsgDlgType::mtError) << false;
    QTest::newRow("question") << int(TMsgDlgType::mtConfirmation) << true;
}

void TestDesktop::messageBoxesShowTheirCaption()
{
    QFETCH(int, kind);
    QFETCH(bool, question);
    TempAppDir app;
    SetDialogs(nullptr);
    const QString caption = DialogCaption(TMsgDlgType(kind));
    int width = 0;
    QTimer::singleShot(50, [&width] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            width = box->width();
            box->done(0);
        }
    });
    if (question)
        Dialogs().question(caption, QStringLiteral("Oui ?"));
    else
        Dialogs().message(TMsgDlgType(kind), caption, QStringLiteral("Vide !"));
    // Room for the caption in the title bar's bold type, beside the window's
    // icon and its three buttons.
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const int needed = QFontMetrics(title).horizontalAdvance(caption) + 4 * 24;
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

void TestDesktop::narrowBarsShowTheirMoreSign()
{
    FormFixture f;
    TForm1 *w = f.start();
    w->SetFilePanelWidth(120); // Mini mode narrower than the menu bar's menus
    w->AfficherMINI->trigger();
    auto *more = w->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(more);
    QTRY_VERIFY(more->isVisible()); // the menu bar has no room for its last menu
    // The sign stands out on the violet bar: light, where the bar is dark.
    const QImage sign = more->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int light = 0, dark = 0;
    for (int y = 0; y < sign.height(); ++y)
        for (int x = 0; x < sign.width(); ++x) {
            const QRgb p = sign.pixel(x, y);
            if (qAlpha(p) > 128 && qGray(p) > 200)
                ++light;
            else if (qAlpha(p) > 128 && qGray(p) < 100)
                ++dark;
        }
    QVERIFY2(light > 8 && dark == 0, qPrintable(QStringLiteral("%1 light, %2 dark").arg(light).arg(dark)));
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
