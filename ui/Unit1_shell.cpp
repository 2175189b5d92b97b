// The window shell: start, display modes, panels, resize, keys and close.
#include "ui/Unit1.h"

#include "lib/kx32_LISTES.h"
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Errors.h"
#include "platform/ScreenFit.h"
#include "platform/FileListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"
#include "platform/StayOnTop.h"
#include "platform/Widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

void TForm1::FormCreate()
{
    try {
        INI_GETExecute();
    } catch (const std::exception &e) {
        // The window is still created and shown; the later load steps and
        // the minimize hook wait for the next start.
        ShowUncaught(&e);
        return;
    }
    AppMinimizeAttached = true;
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Before the window manager takes it: the whole frame on the screen.
        keepOnScreen();
        RunGuarded([this] { FormShow(); });
        // Showing restores the file list's position: the window starts from here.
        rememberSettingsAsStarted();
    }
}

void TForm1::FormShow()
{
    AfficherExecute();
    if (JvFileListBox1->Count() == 0)
        return;
    JvFileListBox1->SetItemIndex(0);
    JvFileListBox1->SetSelected(0, true);
    SetCurrentFile(JvFileListBox1->FileName());
    chk_ReadOnly->setChecked(IsReadOnly(JvFileListBox1->FileName()));
    InitAgendaToNow();
}

void TForm1::AfficherExecute()
{
    SetStayOnTop(this, chk_STAYONTOP->isChecked());
    try {
        int index = IniReadInt(QStringLiteral("AFFICHER"), QStringLiteral("INDEX"), 0);
        if (index < 0)
            index = 0;
        if (index < JvFileListBox1->Count()) {
            JvFileListBox1->SetItemIndex(index);
            JvFileListBox1->SetSelected(index, true);
        }
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("ERR#382 -> AfficherExecute : \r\n") + ExceptionMessage(e));
    }
    showAgenda(chk_AGENDA->isChecked());
    showPhraseLists(chk_LISTES->isChecked());
    StatusBar1->setVisible(chk_BARRE->isChecked());
}

// Panels never made are hidden already: hiding them makes nothing.
void TForm1::showAgenda(bool shown)
{
    if (shown || OptionalPanels.IsMade())
        panel_cal->setVisible(shown);
}

void TForm1::showPhraseLists(bool shown)
{
    if (shown || OptionalPanels.IsMade())
        PANEL_LISTES->setVisible(shown);
}

void TForm1::AfficherMINIExecute()
{
    MiniMode = true;
    RememberedWidth = width();
    resize(FilePanelWidth() + 20, height());
    showAgenda(false);
}

void TForm1::AfficherMAXIExecute()
{
    MiniMode = false;
    showAgenda(chk_AGENDA->isChecked());
    if (RememberedWidth > width()) {
        resize(RememberedWidth, height());
    } else {
        resize(IniReadInt(QStringLiteral("FORM"), QStringLiteral("WIDTH"), 600), height());
        if (FilePanelWidth() > width())
            resize(600, height());
    }
    // A width remembered or saved on a larger screen stays within this one.
    keepOnScreen();
}

QSize TForm1::UsableMinimumSize() const
{
    // About as narrow as Mini mode makes the window at its design size, and
    // high enough for the menu, the buttons and a few messages of the list.
    return QSize(200, 300);
}

void TForm1::keepOnScreen()
{
    KeepFrameOnScreen(this, UsableMinimumSize());
}

void TForm1::AppMinimize()
{
    if (MiniMode)
        return;
    m_adjustingState = true;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    m_adjustingState = false;
    AfficherMINIExecute();
}

void TForm1::MaximizeInPlace()
{
    // The maximized geometry is 700 pixels wide at the current position and
    // height; X11 offers no query for it, so the window is put back there.
    const QRect before = m_normalGeometry;
    m_adjustingState = true;
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(before.x(), before.y(), 700, before.height());
    m_adjustingState = false;
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_adjustingState)
        return;
    if (isMinimized()) {
        if (AppMinimizeAttached)
            QTimer::singleShot(0, this, [this] { RunGuarded([this] { AppMinimize(); }); });
    } else if (isMaximized()) {
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { MaximizeInPlace(); }); });
    }
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager has put its frame around the window, of a size the
    // start could only guess: the window is fitted again, once.
    if (!m_frameMeasured && frameGeometry() != geometry()) {
        m_frameMeasured = true;
        keepOnScreen();
    }
    if (windowState() == Qt::WindowNoState)
        m_normalGeometry = geometry();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (windowState() == Qt::WindowNoState)
        m_normalGeometry = geometry();
    RunGuarded([this] { FormResize(); });
}

void TForm1::FormResize()
{
    saveSettingsQuietlyAfterFirstFailure([this] { SaveFormPos(this); });
    // The save bar's layout keeps "Sauver" at half of its width; the file
    // panel keeps its width.
    SetFilePanelWidth(m_filePanelWidth);
    m_phraseListWidth = width() / 6;
    sizePhraseLists();
}

void TForm1::chk_STAYONTOPClick()
{
    AfficherExecute();
}

void TForm1::chk_AGENDAClick()
{
    showAgenda(chk_AGENDA->isChecked());
    FormResize();
}

void TForm1::chk_LISTESClick()
{
    showPhraseLists(chk_LISTES->isChecked());
    FormResize();
}

void TForm1::chk_BARREClick()
{
    StatusBar1->setVisible(chk_BARRE->isChecked());
    FormResize();
}

void TForm1::panel_calButtonClick()
{
    panel_cal->hide();
    chk_AGENDA->setChecked(false);
    FormResize();
}

int TForm1::FilePanelWidth() const
{
    return m_filePanelWidth;
}

void TForm1::SetFilePanelWidth(int width)
{
    m_filePanelWidth = qMax(0, width);
    Splitter1->setSizes({m_filePanelWidth, qMax(1, this->width() - m_filePanelWidth - Splitter1->handleWidth())});
}

void TForm1::FormClose()
{
    // The focus does not leave a list when the window closes: a phrase typed
    // just before is learned here, and written with the other lists below.
    if (TJvComboBox *list = FocusedPhraseList())
        AddToJvCombo(list, QString(), false, true);
    if (RememberedWidth > width())
        resize(RememberedWidth, height());
    saveAll(true);
}

void TForm1::saveSettingsQuietlyAfterFirstFailure(const std::function<void()> &save)
{
    // A settings file the system refuses (a folder in its place, a locked
    // file) is reported once; the window goes on with what it has, instead of
    // a box at every resize that would keep the user from the program.
    try {
        save();
    } catch (const EIniWriteError &) {
        if (m_settingsWriteFailureReported)
            return;
        m_settingsWriteFailureReported = true;
        throw;
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A settings save that fails is reported; the window closes all the same,
    // so that an unwritable settings file never keeps the user from quitting.
    RunGuarded([this] { FormClose(); });
    event->accept();
}

// --- Keys ---------------------------------------------------------------------

bool TForm1::findInMenu(QMenu *menu, const QKeySequence &key, QAction **found) const
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->property("key").value<QKeySequence>() == key && !key.isEmpty()) {
            *found = a;
            return true;
        }
        if (a->menu() && findInMenu(a->menu(), key, found))
            return true;
    }
    return false;
}

bool TForm1::routeKey(QKeyEvent *event)
{
    const int mods = int(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const int k = event->key();
    if (k == Qt::Key_Control || k == Qt::Key_Shift || k == Qt::Key_Alt || k == Qt::Key_Meta || k == Qt::Key_unknown)
        return false;
    const QKeySequence key{QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(k))};
    QWidget *focus = QApplication::focusWidget();

    // 1. The pop-up menus of the focused control and its parents.
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (QMenu *menu = m_popups.value(w)) {
            QAction *a = nullptr;
            if (findInMenu(menu, key, &a)) {
                if (a->isEnabled())
                    a->trigger();
                return true;
            }
        }
    }
    // 2. The main menu.
    for (QAction *top : menuBar()->actions()) {
        QAction *a = nullptr;
        if (top->menu() && findInMenu(top->menu(), key, &a)) {
            if (a->isEnabled())
                a->trigger();
            return true;
        }
    }
    // 3. The command list: a command takes the key only when it runs. The
    // editing and formatting commands run only while the editor has the focus.
    for (QAction *a : ActionList1) {
        if (a->property("key").value<QKeySequence>() != key || !a->isEnabled())
            continue;
        const QString category = a->property("category").toString();
        if ((category == QLatin1String("Edition") || category == QLatin1String("Format")) && focus != RTF)
            continue;
        a->trigger();
        return true;
    }
    return false;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on the application: it sees every event, the
    // editor's focus and mouse moves included.
    if (watched == RTF && event->type() == QEvent::FocusIn)
        RunGuarded([this] { RTFEnter(); });
    if ((watched == RTF || watched == RTF->viewport()) && event->type() == QEvent::MouseMove)
        RunGuarded([this] { RTFMouseMove(); });

    if (event->type() != QEvent::KeyPress || !isActiveWindow())
        return QMainWindow::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this || widget != QApplication::focusWidget())
        return QMainWindow::eventFilter(watched, event);

    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        if (QApplication::focusWidget() == RTF) {
            // The window sees the Escape first and starts a new message; the
            // editor still receives the key.
            RunGuarded([this] { BTN_NEWExecute(); });
            return false;
        }
        // Elsewhere Escape presses the cancel button.
        if (save->isVisible() && save->isEnabled())
            save->click();
        return true;
    }
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
        openContextMenuByKey(widget);
        return true;
    }
    if (pressButtonByLetter(key))
        return true;
    bool consumed = false;
    RunGuarded([&] { consumed = routeKey(key); });
    if (consumed)
        return true;
    // Alt with a character key that nothing above took does nothing: the
    // character must not be typed into the editor, nor learned by a phrase
    // list. AltGr, and Ctrl+Alt which stands for it on some keyboards,
    // still type their characters.
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::GroupSwitchModifier))
        && !key->text().isEmpty() && key->text().at(0).isPrint())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::openContextMenuByKey(QWidget *focus)
{
    // The menu the Menu key opens, at the place of the current entry or of
    // the caret, else in the middle of the control. A list or an editor
    // places its menus by the points of its viewport, as a click gives them.
    QWidget *area = focus;
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(focus))
        area = scroll->viewport();
    QPoint pos = area->rect().center();
    auto *view = qobject_cast<QAbstractItemView *>(focus);
    if (view && view->currentIndex().isValid()) {
        const QRect item = view->visualRect(view->currentIndex()).intersected(area->rect());
        if (!item.isEmpty())
            pos = item.center();
    } else if (!view) {
        const QRect caret = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (caret.isValid() && area->rect().contains(caret.center()))
            pos = caret.center();
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, area->mapToGlobal(pos), Qt::NoModifier);
    QApplication::sendEvent(focus, &menu);
}

bool TForm1::pressButtonByLetter(QKeyEvent *event)
{
    // On a button, which takes no typed characters, the plain underlined
    // letter of a button's caption presses that button, as Alt with it does.
    if (event->modifiers() != Qt::NoModifier || !qobject_cast<QAbstractButton *>(QApplication::focusWidget()))
        return false;
    const int k = event->key();
    if (!((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)))
        return false;
    const QKeySequence mnemonic(QKeyCombination(Qt::AltModifier, Qt::Key(k)));
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (button->shortcut() == mnemonic && button->isVisible() && button->isEnabled()) {
            button->animateClick();
            return true;
        }
    }
    return false;
}
