// Settings load and save: every remembered value lives in a control and is
// copied between it and the settings file or a side file.
#include "ui/Unit1.h"

#include "platform/Application.h"

#include "lib/kx32_DIR.h"
#include "lib/kx32_ini.h"
#include "platform/Errors.h"
#include "platform/FileListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"

#include <QAction>
#include <QDir>
#include <QListWidget>

namespace {

constexpr int kRecentEntries = 20;

QStringList listItems(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Puts the items into a list in one step, keeping the current entry where it
// still exists.
void setListItems(QListWidget *list, const QStringList &items)
{
    const int current = list->currentRow();
    list->clear();
    list->addItems(items);
    if (current >= 0 && current < list->count())
        list->setCurrentRow(current);
}

QString unreadableLine(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), reason);
}

// Shows in one box what a save could not do: an error when a file could not
// be written, a notice when a list went to a new file.
void reportSaves(const QStringList &failures, const QStringList &notes)
{
    if (failures.isEmpty() && notes.isEmpty())
        return;
    const QString text = (failures + notes).join(QStringLiteral("\r\n\r\n"));
    if (!failures.isEmpty())
        throw EFileError(text);
    MsgWarning(text);
}

} // namespace

void TForm1::INI_GETExecute()
{
    try {
        loadSettings();
    } catch (...) {
        // What the load has not reached still holds the design values: the
        // saves of this run write only what the user changes from there.
        rememberSettingsAsStarted();
        throw;
    }
    rememberSettingsAsStarted();
}

QString TForm1::messageFolder()
{
    return GetAppDir() + QStringLiteral("RTF");
}

void TForm1::buildSideLists()
{
    const QString dir = GetAppDir();
    m_sideLists.clear();
    // The lists of the optional panels, made or not.
    auto addList = [this, &dir](TMadeOnUse<TJvComboBox> &list, const QString &name, int phraseList) {
        m_sideLists.push_back({TSideFile(dir + name, regionListItems(list)),
                               [this, &list] { return regionListItems(list); },
                               [this, &list](const QStringList &items) { setRegionListItems(list, items); },
                               phraseList});
    };
    addList(HEURES, QStringLiteral("heures.txt"), -1);
    addList(MINUTES, QStringLiteral("minutes.txt"), -1);
    for (int i = 0; i < 6; ++i)
        addList(Liste[i], QStringLiteral("Liste%1.txt").arg(i + 1), i);
    m_sideLists.push_back({TSideFile(dir + QStringLiteral("DERNIERS.TXT"), listItems(ListBox1), kRecentEntries),
                           [this] { return listItems(ListBox1); },
                           [this](const QStringList &items) { setListItems(ListBox1, items); }, -1});
}

void TForm1::loadSettings()
{
    // Until a side file is read, its list is written only when the user
    // changes it, merged with the file.
    buildSideLists();
    QStringList unreadable;
    QString reason;
    const bool settingsUnreadable = !IniFileReadable(&reason);
    if (settingsUnreadable) {
        // Left as it is: every value reads as its default, and no write
        // replaces the file. Said once, here.
        unreadable << unreadableLine(GetIniFileName(), reason);
        m_settingsWriteFailureReported = true;
    }

    // A stored position that is no number is said, as every failure is, and
    // ignored: the message folder, the lists and the other settings load
    // all the same.
    RunGuarded([this] { LoadFormPos(this); });
    keepOnScreen(); // frame included, and never too small to use
    LoadCheckItems(this);
    MiniMode = false;

    MessageDir = messageFolder();
    ForceDir(MessageDir);
    JvFileListBox1->SetDirectory(MessageDir, m_filesAhead.get());

    RTF->SetFontSize(IniReadInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), RTF->FontSize()));
    combosize->SetText(QString::number(RTF->FontSize()));
    SetFilePanelWidth(IniReadInt(QStringLiteral("PANEL"), QStringLiteral("Width"), FilePanelWidth()));

    // Each side file on its own: one that cannot be read leaves its list as
    // designed and the others load.
    bool listUnreadable = false;
    for (SideList &list : m_sideLists) {
        QStringList items;
        switch (list.file.Load(items, &reason)) {
        case FileReadResult::Read:
            list.setItems(items);
            break;
        case FileReadResult::Failed:
            unreadable << unreadableLine(list.file.Path(), reason);
            listUnreadable = true;
            break;
        case FileReadResult::Missing:
            break;
        }
        if (list.phraseList >= 0)
            showFirstItem(Liste[list.phraseList]);
    }

    if (!unreadable.isEmpty()) {
        QString text = QStringLiteral("Impossible de lire ces fichiers ; ils sont laissés tels quels :\r\n\r\n")
            + unreadable.join(QStringLiteral("\r\n"))
            + QStringLiteral("\r\n\r\nLe programme utilise à leur place ses valeurs par défaut.");
        if (settingsUnreadable)
            text += QStringLiteral(" Les réglages ne seront pas enregistrés tant que leur fichier ne pourra pas être lu.");
        if (listUnreadable)
            text += QStringLiteral(" Une liste modifiée sera enregistrée dans un nouveau fichier à côté du sien.");
        MsgWarning(text);
    }
}

QList<TForm1::SettingsValue> TForm1::settingsValues()
{
    QList<SettingsValue> values;
    for (QAction *item : CheckItemsOf(this)) {
        values.append({QStringLiteral("CASES_A_COCHER"), item->objectName(),
                       item->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    }
    auto number = [&values](const QString &section, const QString &key, int value) {
        values.append({section, key, QString::number(value)});
    };
    number(QStringLiteral("PANEL"), QStringLiteral("Width"), FilePanelWidth());
    number(QStringLiteral("FORM"), QStringLiteral("Width"), width());
    number(QStringLiteral("AFFICHER"), QStringLiteral("INDEX"), JvFileListBox1->ItemIndex());
    number(QStringLiteral("FONT"), QStringLiteral("SIZE"), RTF->FontSize());
    return values;
}

void TForm1::rememberSettingsAsStarted()
{
    m_settingsAtStart.clear();
    for (const SettingsValue &value : settingsValues())
        m_settingsAtStart.insert(value.section + QLatin1Char('/') + value.key, value.text);
}

void TForm1::writeChangedSettings()
{
    // A value this copy did not change keeps what is on disk, which another
    // copy of the program may have written meanwhile. A value missing from
    // the file is written, so that the file holds every key.
    for (const SettingsValue &value : settingsValues()) {
        const QString id = value.section + QLatin1Char('/') + value.key;
        if (m_settingsAtStart.value(id) == value.text && IniKeyExists(value.section, value.key))
            continue;
        IniWriteStr(value.section, value.key, value.text);
        m_settingsAtStart.insert(id, value.text);
    }
}

void TForm1::saveSideList(SideList &list, QStringList &failures, QStringList &notes)
{
    const QStringList items = list.items();
    try {
        const TSideFile::Saved saved = list.file.Save(items);
        if (saved.items != items)
            list.setItems(saved.items);
        if (!saved.aside.isEmpty()) {
            notes << QStringLiteral("%1 n'a pas pu être lu : la liste est enregistrée à côté, dans %2.")
                         .arg(QDir::toNativeSeparators(list.file.Path()), QDir::toNativeSeparators(saved.aside));
        }
    } catch (const EError &e) {
        failures << e.Message();
    }
}

void TForm1::savePhraseList(TJvComboBox *phrases)
{
    for (SideList &list : m_sideLists) {
        if (phrases && list.phraseList >= 0 && Liste[list.phraseList].IfMade() == phrases) {
            QStringList failures, notes;
            saveSideList(list, failures, notes);
            reportSaves(failures, notes);
        }
    }
}

void TForm1::INI_SAVEExecute()
{
    saveAll(false);
}

void TForm1::saveAll(bool closing)
{
    QStringList failures, notes;
    try {
        if (!MiniMode)
            SaveFormPos(this);
        writeChangedSettings();
    } catch (const EIniWriteError &e) {
        // At close a settings file already reported is not reported again.
        if (!closing || !m_settingsWriteFailureReported)
            failures << e.Message();
        m_settingsWriteFailureReported = true;
    }

    // The recent list is cut in one step, however long it has grown.
    if (ListBox1->count() > kRecentEntries)
        setListItems(ListBox1, listItems(ListBox1).mid(0, kRecentEntries));

    // Every file on its own: one that fails does not keep the others from
    // being written.
    for (SideList &list : m_sideLists)
        saveSideList(list, failures, notes);
    reportSaves(failures, notes);
}
