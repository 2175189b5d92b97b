// Settings load and save: every remembered value lives in a control and is
// copied between it and the settings file or a side file.
#include "ui/Unit1.h"

#include "lib/TextFile.h"
#include "lib/kx32_DIR.h"
#include "lib/kx32_ini.h"
#include "platform/FileListBox.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"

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
    LoadFormPos(this);
    LoadCheckItems(this);
    MiniMode = false;

    MessageDir = GetAppDir() + QStringLiteral("RTF");
    ForceDir(MessageDir);
    JvFileListBox1->SetDirectory(MessageDir);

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

void TForm1::INI_SAVEExecute()
{
    if (!MiniMode)
        SaveFormPos(this);
    SaveCheckItems(this);
    IniWriteInt(QStringLiteral("PANEL"), QStringLiteral("Width"), FilePanelWidth());
    IniWriteInt(QStringLiteral("FORM"), QStringLiteral("Width"), width());
    IniWriteInt(QStringLiteral("AFFICHER"), QStringLiteral("INDEX"), JvFileListBox1->ItemIndex());
    IniWriteInt(QStringLiteral("FONT"), QStringLiteral("SIZE"), RTF->FontSize());

    const QString dir = GetAppDir();
    auto saveList = [this](const QString &path, const QStringList &items) {
        SaveTextLines(path, items, m_sideFileEncodings.value(path, TextEncoding::Utf8));
    };
    saveList(dir + QStringLiteral("heures.txt"), HEURES->Items());
    saveList(dir + QStringLiteral("minutes.txt"), MINUTES->Items());
    for (int i = 1; i <= 6; ++i)
        if (TJvComboBox *list = findChild<TJvComboBox *>(QStringLiteral("Liste%1").arg(i)))
            saveList(dir + list->objectName() + QStringLiteral(".txt"), list->Items());

    while (ListBox1->count() > 20)
        delete ListBox1->takeItem(20);
    saveList(dir + QStringLiteral("DERNIERS.TXT"), listItems(ListBox1));
}
