#include "platform/FileListBox.h"
#include <QDir>
TJvFileListBox::TJvFileListBox(QWidget *parent) : QListWidget(parent) { setSelectionMode(ExtendedSelection); }
void TJvFileListBox::SetDirectory(const QString &dir) { m_dir = dir; QDir::setCurrent(dir); Update(); }
void TJvFileListBox::Update()
{
    clear();
    const QStringList names = QDir(m_dir).entryList({QStringLiteral("*.rtf"), QStringLiteral("*.RTF")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    addItems(names);
    Q_EMIT OnChange();
}
void TJvFileListBox::SetItemIndex(int i) { selectionModel()->setCurrentIndex(i < 0 ? QModelIndex() : model()->index(i, 0), QItemSelectionModel::NoUpdate); }
void TJvFileListBox::SetSelected(int i, bool on)
{
    if (i < 0) { for (int n = 0; n < count(); ++n) item(n)->setSelected(on); return; }
    if (item(i)) item(i)->setSelected(on);
}
QString TJvFileListBox::FileName() const
{
    const int i = currentRow();
    return i >= 0 && item(i)->isSelected() ? m_dir + QLatin1Char('/') + item(i)->text() : QString();
}
