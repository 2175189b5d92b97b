/*
 * Applies the fixed design settings of the window's two rich-text editors: the visible message
 * editor, which tracks the mouse with no button pressed, and the hidden scratch editor, fixed at
 * 78 pixels high.
 */
#include "ui/MessageEditors.h"

#include "platform/RichEdit.h"

void SetUpMessageEditor(TRichEdit *editor)
{
    editor->setObjectName(QStringLiteral("RTF"));
    editor->SetFontName(QStringLiteral("Tahoma"));
    editor->SetFontSize(8);
    editor->SetText(QStringLiteral("RTF"));
    editor->setMouseTracking(true);
}

void SetUpScratchEditor(TRichEdit *editor)
{
    editor->setObjectName(QStringLiteral("RTF_TEMP"));
    editor->SetFontName(QStringLiteral("Tahoma"));
    editor->SetFontSize(12);
    editor->setFixedHeight(78);
    editor->hide();
}
