#include "platform/SimpleCombo.h"
#include "platform/Errors.h"
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
TJvComboBox::TJvComboBox(QWidget *parent, Style) : QWidget(parent), m_edit(new QLineEdit(this)), m_list(new QListWidget(this))
{
    auto *l = new QVBoxLayout(this); l->setContentsMargins(0,0,0,0); l->setSpacing(0); l->addWidget(m_edit); l->addWidget(m_list);
}
QString TJvComboBox::Text() const { return m_edit->text(); }
void TJvComboBox::SetText(const QString &t) { m_edit->setText(t); }
int TJvComboBox::ItemCount() const { return m_list->count(); }
QString TJvComboBox::ItemText(int i) const { return m_list->item(i) ? m_list->item(i)->text() : QString(); }
QStringList TJvComboBox::Items() const { QStringList r; for (int i = 0; i < m_list->count(); ++i) r << m_list->item(i)->text(); return r; }
void TJvComboBox::SetItems(const QStringList &items) { m_list->clear(); m_list->addItems(items); }
void TJvComboBox::AddItem(const QString &t) { m_list->addItem(t); }
void TJvComboBox::DeleteItem(int i) { delete m_list->takeItem(i); }
int TJvComboBox::ItemIndex() const { return m_list->currentRow(); }
void TJvComboBox::SetItemIndex(int i) { m_list->setCurrentRow(i); if (i >= 0 && i < m_list->count()) m_edit->setText(ItemText(i)); }
QString TJvComboBox::SelectedItem() const { if (ItemIndex() < 0) throw EListError(QStringLiteral("Index de liste hors limites (-1)")); return ItemText(ItemIndex()); }
TJvComboBox *TJvComboBox::FromFocusWidget(QWidget *w) { for (; w; w = w->parentWidget()) if (auto *c = qobject_cast<TJvComboBox *>(w)) return c; return nullptr; }
