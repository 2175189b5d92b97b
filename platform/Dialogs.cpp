#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QtDialogs g_qtDialogs;
DialogSeam *g_seam = nullptr;

void centreOnScreen(QWidget *w)
{
    w->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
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
    QMessageBox box(QApplication::activeWindow());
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
    centreOnScreen(&box);
    box.exec();
}

bool QtDialogs::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(&dlg);
    auto *label = new QLabel(prompt, &dlg);
    label->setTextFormat(Qt::PlainText);
    auto *edit = new QLineEdit(value, &dlg);
    edit->selectAll();
    edit->setMinimumWidth(qMax(360, dlg.fontMetrics().horizontalAdvance(caption) + 80));
    auto *buttons = new QDialogButtonBox(&dlg);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    centreOnScreen(&dlg);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

bool QtDialogs::saveDialog(const SaveDialogOptions &options, QString &fileName)
{
    QFileDialog dlg(QApplication::activeWindow(), options.title, options.initialDir);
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
    QMessageBox box(QApplication::activeWindow());
    prepareBox(box, QMessageBox::Question, caption, text);
    QPushButton *yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    centreOnScreen(&box);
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
