// Settings load and save: every remembered value lives in a control and is
// copied between it and the settings file or a side file.
#include "ui/Unit1.h"

#include "lib/TextFile.h"
#include "lib/kx32_DIR.h"
#include "lib/kx32_ini.h"
#include "platform/FileListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>

namespace {

// Loads a side file into a list when the file exists; remembers its encoding
// so that it is written back the same way.
bool loadSideFile(const QString &path, QHash<QString, TextEncoding> &encodings, QStringList &items)
{
    if (!QFileInfo::exists(path))
        return false;
    const TextLines text = LoadTextLines(path);
    encodings.insert(path, text.encoding);
    items = text.lines;
    return true;
}

QStringList listItems(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

void TForm1::INI_GETExecute()
{
    try {
        loadSettings();
    } catch (...) {
        // What the load has not reached still holds the design values: the
        // saves of this run must not write them over the stored ones.
        m_settingsAtFailedLoad.clear();
        for (const SettingsEntry &entry : settingsEntries())
            m_settingsAtFailedLoad.insert(entry.id, entry.value);
        m_settingsLoadFailed = true;
        throw;
    }
}

QString TForm1::messageFolder()
{
    return GetAppDir() + QStringLiteral("RTF");
}

void TForm1::loadSettings()
{
    LoadFormPos(this);
    LoadCheckItems(this);
    MiniMode = false;

    MessageDir = messageFolder();
    ForceDir(MessageDir);
    JvFileListBox1->SetDirectory(MessageDir, m_filesAhead.get());

    RTF->SetFontSize(IniReadInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), RTF->FontSize()));
    combosize->SetText(QString::number(RTF->FontSize()));
    SetFilePanelWidth(IniReadInt(QStringLiteral("PANEL"), QStringLiteral("Width"), FilePanelWidth()));

    const QString dir = GetAppDir();
    QStringList items;
    if (loadSideFile(dir + QStringLiteral("heures.txt"), m_sideFileEncodings, items))
        HEURES->SetItems(items);
    if (loadSideFile(dir + QStringLiteral("minutes.txt"), m_sideFileEncodings, items))
        MINUTES->SetItems(items);
    for (int i = 1; i <= 6; ++i) {
        TJvComboBox *list = findChild<TJvComboBox *>(QStringLiteral("Liste%1").arg(i));
        if (!list)
            continue;
        if (loadSideFile(dir + list->objectName() + QStringLiteral(".txt"), m_sideFileEncodings, items))
            list->SetItems(items);
        if (list->ItemCount() > 0)
            list->SetText(list->ItemText(0));
    }
    if (loadSideFile(dir + QStringLiteral("DERNIERS.TXT"), m_sideFileEncodings, items)) {
        ListBox1->clear();
        ListBox1->addItems(items);
    }
}

QList<TForm1::SettingsEntry> TForm1::settingsEntries()
{
    QList<SettingsEntry> entries;
    for (QAction *item : CheckItemsOf(this)) {
        const QString key = item->objectName();
        const bool checked = item->isChecked();
        entries.append({QStringLiteral("CASES_A_COCHER/") + key, checked,
                        [key, checked] { IniWriteBool(QStringLiteral("CASES_A_COCHER"), key, checked); }});
    }
    auto intEntry = [&entries](const QString &section, const QString &key, int value) {
        entries.append({section + QLatin1Char('/') + key, value,
                        [section, key, value] { IniWriteInt(section, key, value); }});
    };
    intEntry(QStringLiteral("PANEL"), QStringLiteral("Width"), FilePanelWidth());
    intEntry(QStringLiteral("FORM"), QStringLiteral("Width"), width());
    intEntry(QStringLiteral("AFFICHER"), QStringLiteral("INDEX"), JvFileListBox1->ItemIndex());
    intEntry(QStringLiteral("FONT"), QStringLiteral("SIZE"), RTF->FontSize());

    const QString dir = GetAppDir();
    auto listEntry = [this, &entries](const QString &path, const QStringList &items) {
        entries.append({path, items, [this, path, items] {
                            SaveTextLines(path, items, m_sideFileEncodings.value(path, TextEncoding::Utf8));
                        }});
    };
    listEntry(dir + QStringLiteral("heures.txt"), HEURES->Items());
    listEntry(dir + QStringLiteral("minutes.txt"), MINUTES->Items());
    for (int i = 1; i <= 6; ++i)
        if (TJvComboBox *list = findChild<TJvComboBox *>(QStringLiteral("Liste%1").arg(i)))
            listEntry(dir + list->objectName() + QStringLiteral(".txt"), list->Items());
    QStringList recent = listItems(ListBox1);
    if (recent.size() > 20)
        recent = recent.mid(0, 20);
    listEntry(dir + QStringLiteral("DERNIERS.TXT"), recent);
    return entries;
}

void TForm1::INI_SAVEExecute()
{
    if (!MiniMode)
        SaveFormPos(this);
    while (ListBox1->count() > 20)
        delete ListBox1->takeItem(20);
    // After a load that failed part-way, only the values that the user has
    // changed since are written: the others were never read from the disk.
    for (const SettingsEntry &entry : settingsEntries()) {
        if (!m_settingsLoadFailed || m_settingsAtFailedLoad.value(entry.id) != entry.value)
            entry.write();
    }
}
