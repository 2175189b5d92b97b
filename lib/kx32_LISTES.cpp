#include "lib/kx32_LISTES.h"

#include "lib/kx32_ini.h"
#include "platform/Errors.h"
#include "platform/SimpleCombo.h"

#include <QListWidget>

QString AsciiUpperCase(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

bool DeleteListItem(const QString &text, QListWidget *list)
{
    const QString wanted = AsciiUpperCase(text);
    for (int i = 0; i < list->count(); ++i) {
        if (AsciiUpperCase(list->item(i)->text()) == wanted) {
            delete list->takeItem(i);
            return true;
        }
    }
    return false;
}

bool AddToJvCombo(TJvComboBox *combo, QString text, bool upper, bool announce)
{
    int added = -1;
    try {
        if (!text.isEmpty())
            combo->SetText(text);
        else
            text = combo->Text();
        if (text.isEmpty())
            return false;
        text = combo->Text();
        if (upper)
            text = AsciiUpperCase(text);
        const QString wanted = AsciiUpperCase(text);
        for (const QString &item : combo->Items()) {
            if (AsciiUpperCase(item) == wanted)
                return false;
        }
        combo->AddItem(text);
        added = combo->ItemCount() - 1;
        if (announce)
            MsgInfo(QStringLiteral("\"%1\" ajouté à la liste").arg(text));
        return true;
    } catch (const std::exception &e) {
        // A failure leaves the list as it was.
        if (added >= 0 && added < combo->ItemCount())
            combo->DeleteItem(added);
        ShowMessage(QStringLiteral("ERR:AddToJvCombo =>") + ExceptionMessage(e));
        return false;
    }
}
