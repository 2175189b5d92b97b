// Phrase lists: a phrase typed into a list is learned when the focus leaves
// it; the lists' pop-up menu inserts the selected phrase into the message or
// deletes it from its list.
#include "ui/Unit1.h"

#include "lib/kx32_LISTES.h"
#include "platform/Application.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"
#include "platform/Widgets.h"

#include <QAction>

void TForm1::connectPhraseLists()
{
    connect(Insrer1, &QAction::triggered, this, [this] { RunGuarded([this] { Insrer1Click(); }); });
    connect(Supprimer2, &QAction::triggered, this, [this] { RunGuarded([this] { Supprimer2Click(); }); });
}

// The lists themselves, once made.
void TForm1::connectPhraseListControls()
{
    for (int i = 0; i < 6; ++i) {
        TJvComboBox *list = Liste[i];
        attachPopup(list, PopupCombo);
        connect(list, &TJvComboBox::OnExit, this, [this, list] { RunGuarded([this, list] { ListeExit(list); }); });
        if (i != 2)
            connect(list, &TJvComboBox::OnDblClick, this, [this] { RunGuarded([this] { ListeDblClick(); }); });
    }
}

TJvComboBox *TForm1::FocusedPhraseList() const
{
    TJvComboBox *combo = TJvComboBox::FromFocusWidget(focusWidget());
    if (!combo)
        return nullptr;
    for (const TMadeOnUse<TJvComboBox> &list : Liste) {
        if (list.IfMade() == combo)
            return combo;
    }
    return nullptr;
}

TJvComboBox *TForm1::FocusedJvCombo() const
{
    if (TJvComboBox::FromFocusWidget(focusWidget()) == combosize)
        return combosize;
    return FocusedPhraseList();
}

void TForm1::ListeExit(TJvComboBox *Sender)
{
    // A learned phrase is on disk at once: a crash or a power cut later
    // does not lose it.
    if (AddToJvCombo(Sender, QString(), false, true))
        savePhraseList(Sender);
}

void TForm1::ListeDblClick()
{
}

void TForm1::Insrer1Click()
{
    TJvComboBox *combo = FocusedJvCombo();
    if (!combo)
        return;
    // Raises the list-index error when no phrase is selected.
    RTF->SetSelText(combo->SelectedItem() + QStringLiteral("\r\n\r\n"));
}

void TForm1::Supprimer2Click()
{
    TJvComboBox *combo = FocusedJvCombo();
    if (combo && combo->ItemIndex() >= 0) {
        const QString deleted = combo->SelectedItem();
        combo->DeleteItem(combo->ItemIndex());
        // A phrase list's edit line lets the deleted phrase go too: it would
        // be learned again as soon as the focus leaves the list.
        if (combo != combosize && AsciiUpperCase(combo->Text()) == AsciiUpperCase(deleted))
            combo->SetText(QString());
        savePhraseList(combo);
    }
}
