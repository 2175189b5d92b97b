// The editing and formatting commands on the editor, the font-size box,
// clearing the editor and removing character styles.
#include "ui/Unit1.h"

#include "platform/Application.h"
#include "platform/RichEdit.h"
#include "platform/SimpleCombo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

// Wires the editing actions, the formatting toggles and the size box to RTF. It ends by computing
// the enabled and checked states once, so they are right before any editor or clipboard signal
// arrives.
void TForm1::connectEditingCommands()
{
    connect(EditionEditCut1, &QAction::triggered, RTF, &QTextEdit::cut);
    connect(EditionEditCopy1, &QAction::triggered, RTF, &QTextEdit::copy);
    connect(EditionEditPaste1, &QAction::triggered, RTF, &QTextEdit::paste);
    connect(EditionEditSelectAll1, &QAction::triggered, RTF, &QTextEdit::selectAll);

    // Each toggle reads the current state and sets the opposite. For example, bold on gives bold
    // off. The checked marks are then refreshed at once from the new format.
    connect(FormatRichEditBold1, &QAction::triggered, this, [this] { RTF->SetSelBold(!RTF->SelBold()); updateFormatMarks(); });
    connect(FormatRichEditItalic1, &QAction::triggered, this, [this] { RTF->SetSelItalic(!RTF->SelItalic()); updateFormatMarks(); });
    connect(FormatRichEditUnderline1, &QAction::triggered, this, [this] { RTF->SetSelUnderline(!RTF->SelUnderline()); updateFormatMarks(); });
    connect(FormatRichEditStrikeOut1, &QAction::triggered, this, [this] { RTF->SetSelStrikeOut(!RTF->SelStrikeOut()); updateFormatMarks(); });
    connect(FormatRichEditBullets1, &QAction::triggered, this, [this] { RTF->SetParaBullet(!RTF->ParaBullet()); updateFormatMarks(); });
    connect(FormatRichEditAlignLeft1, &QAction::triggered, this, [this] { RTF->SetParaAlignment(Qt::AlignLeft); updateFormatMarks(); });
    connect(FormatRichEditAlignRight1, &QAction::triggered, this, [this] { RTF->SetParaAlignment(Qt::AlignRight); updateFormatMarks(); });
    connect(FormatRichEditAlignCenter1, &QAction::triggered, this, [this] { RTF->SetParaAlignment(Qt::AlignHCenter); updateFormatMarks(); });

    // Cursor and format changes refresh the checked marks. Selection, text and clipboard changes
    // refresh which commands are enabled.
    connect(RTF, &QTextEdit::cursorPositionChanged, this, &TForm1::updateFormatMarks);
    connect(RTF, &QTextEdit::currentCharFormatChanged, this, &TForm1::updateFormatMarks);
    connect(RTF, &QTextEdit::selectionChanged, this, &TForm1::updateEditingCommands);
    connect(RTF, &QTextEdit::textChanged, this, &TForm1::updateEditingCommands);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::updateEditingCommands);
    connect(Supprimertouselsstyles1, &QAction::triggered, this, [this] { RunGuarded([this] { Supprimertouselsstyles1Click(); }); });

    // The size is taken from the list, as the user picks it or types.
    connect(combosize, &TJvComboBox::OnClick, this, [this] { RunGuarded([this] { combosizeChange(); }); });
    // textEdited fires only for typing by the user, not for SetText. Setting the initial "10" in
    // buildEditorArea therefore does not apply a size.
    connect(combosize->Edit(), &QLineEdit::textEdited, this, [this] { RunGuarded([this] { combosizeChange(); }); });
    updateEditingCommands();
    updateFormatMarks();
}

// Cut needs a selection and a writable editor. Copy needs only a selection. Paste needs a writable
// editor and text on the clipboard. Select-all needs a non-empty document.
void TForm1::updateEditingCommands()
{
    const bool selected = RTF->textCursor().hasSelection();
    const bool writable = !RTF->isReadOnly();
    // mimeData() can be null, so the paste rule tests the pointer before asking for text.
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    EditionEditCut1->setEnabled(selected && writable);
    EditionEditCopy1->setEnabled(selected);
    EditionEditPaste1->setEnabled(writable && clip && clip->hasText());
    EditionEditSelectAll1->setEnabled(!RTF->document()->isEmpty());
}

void TForm1::updateFormatMarks()
{
    FormatRichEditBold1->setChecked(RTF->SelBold());
    FormatRichEditItalic1->setChecked(RTF->SelItalic());
    FormatRichEditUnderline1->setChecked(RTF->SelUnderline());
    FormatRichEditStrikeOut1->setChecked(RTF->SelStrikeOut());
    FormatRichEditBullets1->setChecked(RTF->ParaBullet());
    const Qt::Alignment a = RTF->ParaAlignment();
    // Justified text and paragraphs with no alignment set (a == 0) are both shown as left-aligned.
    // So exactly one of the three alignment marks is checked only for left, right or centre, and
    // none for any other value.
    FormatRichEditAlignLeft1->setChecked(a == Qt::AlignLeft || a == Qt::AlignJustify || a == 0);
    FormatRichEditAlignRight1->setChecked(a == Qt::AlignRight);
    FormatRichEditAlignCenter1->setChecked(a == Qt::AlignHCenter);
}

// Gives the editor focus, selects the whole text and clears its character styles. Setting the
// start to 0 then collapses the selection, leaving the cursor at the top.
void TForm1::Supprimertouselsstyles1Click()
{
    RTF->setFocus();
    RTF->SelectAllText();
    RTF->ClearSelStyles();
    RTF->SetSelStart(0);
}

void TForm1::combosizeChange()
{
    // The picked or typed text is read as a number, for example "14" gives 14. The viewport is
    // repainted afterwards so the new size shows at once.
    const int size = combosize->SelectedItem().toInt();
    RTF->SetFontSize(size);
    RTF->viewport()->update();
}
