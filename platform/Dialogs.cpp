#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QtDialogs g_qtDialogs;
DialogSeam *g_seam = nullptr;

// The frame the window manager puts around a window: its own when it is
// known already, else as measured on a window of the program on screen.
QMargins windowFrame(QWidget *window)
{
    QWidgetList windows = QApplication::topLevelWidgets();
    windows.prepend(window);
    for (QWidget *w : windows) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        if (frame != inner)
            return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                            frame.right() - inner.right(), frame.bottom() - inner.bottom());
    }
    return QMargins();
}

void centreOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = windowFrame(w);
    const QSize outer = w->size().grownBy(frame);
    // move() places the frame's corner of a window already framed, the inner
    // corner of one the window manager has not framed yet.
    QPoint corner(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
    if (w->frameGeometry() == w->geometry())
        corner += QPoint(frame.left(), frame.top());
    w->move(corner);
}

// A dialog that centres itself once it has laid itself out: a message box
// takes its final size only as it is shown.
template <typename Dialog>
class Centred : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent *event) override
    {
        Dialog::showEvent(event);
        if (!event->spontaneous())
            centreOnScreen(this);
    }
};

// The width a window needs for its caption to show whole in its title bar:
// the caption in the title bar's bold type, the window icon and the three
// title-bar buttons, within the screen's width.
int captionWidth(const QWidget *w, const QString &caption)
{
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    if (title.pointSizeF() > 0 && w->font().pointSizeF() > title.pointSizeF())
        title.setPointSizeF(w->font().pointSizeF());
    const int text = QFontMetrics(title).horizontalAdvance(caption);
    const int needed = text + text / 10 + 4 * 24 + 24;
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().width() - 20 : needed;
    return qMin(needed, limit);
}

// A message box is as wide as its caption needs: the box sizes itself by
// its text alone, and a short text left the window manager room for the
// caption's first and last letters only ("Infor…tions"). Called once the
// box has its text and buttons (setting them lays the box out anew).
void widenForCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(captionWidth(&box, box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A box of the platform with plain text, modal for the whole program.
void prepareBox(QMessageBox &box, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    box.setIcon(icon);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
}
} // namespace

DialogSeam &Dialogs()
{
    return g_seam ? *g_seam : static_cast<DialogSeam &>(g_qtDialogs);
}

void SetDialogs(DialogSeam *seam)
{
    g_seam = seam;
}

QString DialogCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Avertissement");
    case TMsgDlgType::mtError: return QStringLiteral("Erreur");
    case TMsgDlgType::mtInformation: return QStringLiteral("Informations");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirmer");
    case TMsgDlgType::mtCustom: break;
    }
    return QCoreApplication::applicationName();
}

void QtDialogs::message(TMsgDlgType type, const QString &caption, const QString &text)
{
    Centred<QMessageBox> box(QApplication::activeWindow());
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: break;
    }
    prepareBox(box, icon, caption, text);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    widenForCaption(box);
    box.exec();
}

bool QtDialogs::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    Centred<QDialog> dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(&dlg);
    auto *label = new QLabel(prompt, &dlg);
    label->setTextFormat(Qt::PlainText);
    auto *edit = new QLineEdit(value, &dlg);
    edit->selectAll();
    edit->setMinimumWidth(360);
    auto *buttons = new QDialogButtonBox(&dlg);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dlg.setMinimumWidth(captionWidth(&dlg, caption));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

bool QtDialogs::saveDialog(const SaveDialogOptions &options, QString &fileName)
{
    Centred<QFileDialog> dlg(QApplication::activeWindow(), options.title, options.initialDir);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    dlg.setOption(QFileDialog::ReadOnly, false);
    dlg.setDefaultSuffix(options.defaultExt);
    dlg.setSizeGripEnabled(true);
    dlg.selectFile(options.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = dlg.selectedFiles().constFirst();
    return true;
}

bool QtDialogs::question(const QString &caption, const QString &text)
{
    Centred<QMessageBox> box(QApplication::activeWindow());
    prepareBox(box, QMessageBox::Question, caption, text);
    QPushButton *yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    widenForCaption(box);
    box.exec();
    return box.clickedButton() == yes;
}

ScriptedDialogs::ScriptedDialogs()
{
    SetDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    if (&Dialogs() == this)
        SetDialogs(nullptr);
}

void ScriptedDialogs::message(TMsgDlgType type, const QString &caption, const QString &text)
{
    messages.append({type, caption, text});
    if (onMessage)
        onMessage();
}

bool ScriptedDialogs::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    inputs.append({caption, prompt, value});
    if (inputAnswers.isEmpty())
        return false;
    const Answer answer = inputAnswers.takeFirst();
    if (!answer.ok)
        return false;
    value = answer.text;
    return true;
}

bool ScriptedDialogs::saveDialog(const SaveDialogOptions &options, QString &fileName)
{
    saves.append(options);
    if (saveAnswers.isEmpty())
        return false;
    QString answer = saveAnswers.takeFirst();
    if (answer.isEmpty())
        return false;
    // The real dialog adds the default extension to a name typed without one.
    if (!options.defaultExt.isEmpty() && QFileInfo(answer).suffix().isEmpty())
        answer += QLatin1Char('.') + options.defaultExt;
    fileName = answer;
    return true;
}

bool ScriptedDialogs::question(const QString &caption, const QString &text)
{
    questions.append({TMsgDlgType::mtConfirmation, caption, text});
    return !questionAnswers.isEmpty() && questionAnswers.takeFirst();
}

void ScriptedDialogs::clear()
{
    messages.clear();
    questions.clear();
    inputs.clear();
    saves.clear();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Message &m : messages)
        out << m.text;
    return out;
}
