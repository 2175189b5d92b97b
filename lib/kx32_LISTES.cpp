#include "lib/kx32_LISTES.h"
#include <QListWidget>
static QString upAscii(QString s) { for (QChar &c : s) if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32); return s; }
bool DeleteListItem(const QString &text, QListWidget *list)
{
    const QString t = upAscii(text);
    for (int i = 0; i < list->count(); ++i) if (upAscii(list->item(i)->text()) == t) { delete list->takeItem(i); return true; }
    return false;
}
bool AddToJvCombo(TJvComboBox *, QString, bool, bool) { return false; }
