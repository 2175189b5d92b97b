/*
 * Folds only "a" to "z" when comparing entries, in a list widget and in a combo's items.
 * AddToJvCombo makes the phrase one line before it checks for a duplicate.
 */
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
            // takeItem removes the entry and hands it over, so it is deleted here; only the first
            // match goes.
            delete list->takeItem(i);
            return true;
        }
    }
    return false;
}

QString OneLinePhrase(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i; // CR LF is one break
        if (c == u'\r' || c == u'\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029)
            line += QLatin1Char(' ');
        else
            line += QChar(c);
    }
    return line;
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
        // A phrase is one line: a pasted text of several lines is learned
        // with each of its line breaks as one space.
        text = OneLinePhrase(combo->Text());
        if (text != combo->Text())
            combo->SetText(text);
        if (upper)
            text = AsciiUpperCase(text);
        const QString wanted = AsciiUpperCase(text);
        // The comparison folds only "a" to "z", so "Café" and "CAFÉ" count as different entries.
        for (const QString &item : combo->Items()) {
            if (AsciiUpperCase(item) == wanted)
                return false;
        }
        combo->AddItem(text);
        // added is set only once the item is in the list, so the catch removes it only when a
        // later step, such as the information box, throws.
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
