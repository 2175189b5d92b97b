// The message library: the folder's commands, opening, new, save, save as,
// and the recent list.
#include "ui/Unit1.h"

#include "lib/Markers.h"
#include "lib/TextFile.h"
#include "lib/kx32_DIR.h"
#include "lib/kx32_LISTES.h"
#include "lib/kx32_ini.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileListBox.h"
#include "platform/FileNames.h"
#include "platform/FileWrite.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"
#include "platform/TrayIcon.h"
#include "platform/WebView.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The file name without folder and without its last extension, as the
// program carries it (see FileNames.h).
QString entryName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

// Message names are looked up with their extension in any letter case, as
// on the system the templates come from ("Devis.RTF" finds "Devis.rtf"); the
// rest of the name must match exactly, since on this file system "Été.rtf"
// and "été.rtf" are two messages.
QString findWithAnyExtensionCase(const QString &path)
{
    if (PathExists(path))
        return path;
    const QFileInfo info(path);
    const QString wanted = info.fileName();
    const int dot = wanted.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path;
    const QDir dir = info.dir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (name.size() == wanted.size() && QStringView(name).left(dot + 1) == QStringView(wanted).left(dot + 1)
            && QStringView(name).mid(dot + 1).compare(QStringView(wanted).mid(dot + 1), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return path;
}

// A recent entry names a message of the folder only when it is a bare name:
// with no folder part it cannot lead out of the folder ("Rdv..matin" is a
// name like any other). Anything else was not written by this program.
bool isBareName(const QString &entry)
{
    return !entry.isEmpty() && !entry.contains(QLatin1Char('/')) && !entry.contains(QChar(0))
        && entry != QLatin1String(".") && entry != QLatin1String("..");
}

// The exact file a recent entry was recorded from in this session, when its
// name is not UTF-8: the entry's text alike would also fit its UTF-8 twin.
constexpr int kRecentFileRole = Qt::UserRole + 1;

bool askReplaceOtherVersion(const QString &path)
{
    return Dialogs().question(
        DialogCaption(TMsgDlgType::mtConfirmation),
        QStringLiteral("Le fichier %1 a changé sur le disque depuis que vous l'avez ouvert : "
                       "un autre programme ou un collègue l'a modifié.\n\n"
                       "Voulez-vous remplacer cette autre version par votre message ?\n"
                       "(Non : le fichier reste tel quel et vous pouvez enregistrer votre message sous un autre nom.)")
            .arg(DisplayFileName(QFileInfo(path).fileName())));
}

void WarnLocked()
{
    MsgWarning(QStringLiteral("Ce fichier est verrouillé en lecture seule\r\nPour protéger son contenu\r\n\r\n"
                              "Vous devez le déverouiller (clic droit) pour pouvoir enregister ses modifications"));
}

} // namespace

// --- Folder commands ----------------------------------------------------------

void TForm1::Rafraichir1Click()
{
    JvFileListBox1->Update();
    if (JvFileListBox1->Count() > 0) {
        JvFileListBox1->SetItemIndex(0);
        JvFileListBox1->SetSelected(0, true);
    }
}

void TForm1::Supprimer1Click()
{
    DeleteToRecycleBin(JvFileListBox1->FileName());
    JvFileListBox1->Update();
}

void TForm1::chk_ReadOnlyClick()
{
    const QString path = JvFileListBox1->FileName();
    if (!path.isEmpty())
        SetReadOnly(path, chk_ReadOnly->isChecked());
}

void TForm1::ExplorerClick()
{
    OpenFolderInFileManager(GetAppDir());
}

void TForm1::JvFileListBox1Change()
{
    try {
        JvListBox1->Refill(JvFileListBox1->Count());
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("ERREUR 895 - JvFileListBox1Change\r\n") + ExceptionMessage(e));
    }
}

// --- Opening --------------------------------------------------------------------

void TForm1::JvFileListBox1Click()
{
    try {
        ChargeMessage(JvFileListBox1->FileName(), true);
    } catch (const std::exception &e) {
        ReportError(1190, e, QStringLiteral("JvFileListBox1Click"));
    }
}

void TForm1::ChargeMessage(const QString &NomFichierAsked, bool AjoutListe)
{
    // A name given as text (the recent list's) stays with the file it found.
    const QString NomFichier = ExactFileName(NomFichierAsked);
    if (NomFichier.isEmpty() || !IsFile(NomFichier))
        return;
    btn_sauver->setEnabled(true);
    chk_ReadOnly->setChecked(IsReadOnly(NomFichier));
    JvLED1->SetStatus(false);
    bool loaded = false;
    try {
        SetCurrentFile(NomFichier);
        setWindowTitle(DisplayFileName(QFileInfo(NomFichier).fileName()));
        if (AjoutListe)
            AddLISTEExecute();
        // The state is taken before the read: a change made while the file
        // is read is one Save must ask about.
        const FileStamp stamp = StampOf(NomFichier);
        RTF->LoadFromFile(NomFichier);
        loaded = true;
        SetEditorFile(NomFichier, stamp);
        TrayIcon1->SetVisible(false);
        RTF->setFocus();

        switch (ChooseFillIn(RTF->Text())) {
        case FillInCommand::PointeInsertion: PointeInsertionExecute(); break;
        case FillInCommand::InsertionTexte: InsertionTexteExecute(); break;
        case FillInCommand::InsertionExpression: InsertionExpressionExecute(); break;
        }

        if (chk_AutoCopy->isChecked())
            BTN_COPYExecute();
    } catch (const std::exception &e) {
        // A file that did not load is not the editor's: Save must not write
        // what the editor still shows over it.
        if (!loaded)
            SetEditorFile(QString());
        ReportError(340, e, QStringLiteral("TForm1.ChargeMessage(NomFichier : string);"));
    }
}

// --- The file the editor holds -------------------------------------------------

QString TForm1::EditorFile() const
{
    return m_editorFile;
}

void TForm1::SetEditorFile(const QString &path, const FileStamp &stamp)
{
    m_editorFile = path;
    m_editorFileStamp = stamp;
    SetCurrentFile(path);
    setWindowTitle(path.isEmpty() ? QString::fromLatin1(DesignCaption) : DisplayFileName(QFileInfo(path).fileName()));
}

void TForm1::NoteFileWritten(const QString &path, const FileStamp &stamp)
{
    if (SameFile(path, m_editorFile))
        m_editorFileStamp = stamp;
}

// --- New, save, save as -----------------------------------------------------------

void TForm1::BTN_NEWExecute()
{
    if (width() < RememberedWidth)
        resize(RememberedWidth, height());
    try {
        const int current = JvFileListBox1->ItemIndex();
        JvFileListBox1->SetSelected(current, false); // every item when there is no current one
        JvFileListBox1->SetItemIndex(-1);
        // The message typed so far comes back with Undo.
        RTF->ClearAsEdit();
        SetEditorFile(QString());
        RTF->setFocus();
        Memo1->clear();
        WebBrowser1->Navigate(QStringLiteral("about:blank"));
    } catch (const std::exception &e) {
        ReportError(254, e, QStringLiteral("BTN_NEWExecute"));
    }
    btn_sauver->setEnabled(false);
}

void TForm1::BTN_SAVEExecute()
{
    btn_sauver->setEnabled(false);
    // Save writes a file only when the editor holds that file's message.
    // A message of no file (a new one, the start-up text, one whose file
    // failed to load or has gone) is given a name, as with "save as".
    const QString path = m_editorFile;
    if (path.isEmpty() || !PathExists(path)) {
        btn_saveASExecute();
        TrayIcon1->SetVisible(false);
        return;
    }
    try {
        if (IsReadOnly(path)) {
            WarnLocked();
            return;
        }
        // Another program (or a colleague, on a shared folder) may have
        // written the file since the editor took it: its version is not
        // written over without asking. "Non" leaves it as it is and offers
        // to save the message under another name.
        if (StampOf(path) != m_editorFileStamp && !askReplaceOtherVersion(path)) {
            btn_saveASExecute();
            TrayIcon1->SetVisible(false);
            return;
        }
        FileStamp written;
        RTF->SaveToFile(path, &written);
        m_editorFileStamp = written;
    } catch (const std::exception &e) {
        ReportError(474, e, QStringLiteral("btn_saveExecute + ") + DisplayFileName(path));
    }
    TrayIcon1->SetVisible(false);
}

void TForm1::btn_saveASExecute()
{
    if (RTF->Text().isEmpty()) {
        MsgShow(QStringLiteral("Le message est vide !"), TMsgDlgType::mtWarning);
        return;
    }
    SaveDialogOptions options;
    options.title = QStringLiteral("Enregistrer le message");
    options.initialDir = MessageDir;
    options.defaultExt = QStringLiteral("RTF");
    options.overwritePrompt = true;
    options.fileName = SuggestFileName(RTF->FirstLine());
    QString path;
    if (!Dialogs().saveDialog(options, path))
        return;
    // "Devis.RTF" typed where "Devis.rtf" exists is the same message: the
    // user is asked before it is replaced, in the words of the save dialog
    // itself, and that file is written.
    const QString existing = findWithAnyExtensionCase(path);
    if (existing != path) {
        if (!Dialogs().question(DialogCaption(TMsgDlgType::mtConfirmation),
                                QStringLiteral("Le fichier %1 existe déjà\nVoulez-vous l'écraser ?")
                                    .arg(QFileInfo(existing).fileName())))
            return;
        path = existing;
    }
    if (PathExists(path) && IsReadOnly(path)) {
        // A locked message is never written over, whatever the account may do.
        WarnLocked();
        return;
    }
    FileStamp written;
    RTF->SaveToFile(path, &written);
    // From now on the editor holds the message of the file just written.
    SetEditorFile(path, written);
    JvFileListBox1->Update();
    btn_sauver->setEnabled(true);
}

void TForm1::RTFEnter()
{
    btn_sauver->setEnabled(true);
}

void TForm1::RTFMouseMove()
{
    JvLED1->SetStatus(false);
}

// --- Recent list ------------------------------------------------------------------

void TForm1::AddLISTEExecute()
{
    const QString path = JvFileListBox1->FileName();
    const QString entry = DisplayFileName(entryName(path));
    DeleteListItem(entry, ListBox1);
    auto *item = new QListWidgetItem(entry);
    if (CarriesBytes(path))
        item->setData(kRecentFileRole, path);
    ListBox1->insertItem(0, item);
}

void TForm1::ListBox1Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item)
        return;
    const QString recorded = item->data(kRecentFileRole).toString();
    if (!recorded.isEmpty()) {
        ChargeMessage(recorded, false);
        return;
    }
    // An entry that is not a bare name stays in the list, and opens nothing.
    if (!isBareName(item->text()))
        return;
    QString dir = JvFileListBox1->Directory();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    ChargeMessage(findWithAnyExtensionCase(dir + item->text() + QStringLiteral(".RTF")), false);
}

void TForm1::Supprimer3Click()
{
    const int row = ListBox1->currentRow();
    if (row >= 0 && ListBox1->item(row)->isSelected())
        delete ListBox1->takeItem(row);
}

void TForm1::Purger1Click()
{
    ListBox1->clear();
}

void TForm1::Restaurer1Click()
{
    const QString path = GetAppDir() + QStringLiteral("DERNIERS.TXT");
    if (!QFileInfo::exists(path))
        return;
    const TextLines text = LoadTextLines(path);
    ListBox1->clear();
    ListBox1->addItems(text.lines);
}

void TForm1::rier1Click()
{
    // The entries move with what they know of their file.
    QList<QListWidgetItem *> entries;
    while (ListBox1->count() > 0)
        entries << ListBox1->takeItem(0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const QListWidgetItem *a, const QListWidgetItem *b) {
        return collator.compare(a->text(), b->text()) < 0;
    });
    for (QListWidgetItem *item : entries)
        ListBox1->addItem(item);
}
