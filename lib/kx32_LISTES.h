#pragma once
#include <QString>
class QListWidget;
class TJvComboBox;
bool DeleteListItem(const QString &text, QListWidget *list);
bool AddToJvCombo(TJvComboBox *combo, QString text, bool upper, bool announce);
