// Composition aids: the fill-in markers and the commands that type them.
#include "ui/Unit1.h"

#include "lib/Markers.h"
#include "platform/FileListBox.h"
#include "platform/FileNames.h"
#include "platform/RichEdit.h"

#include <QFileInfo>

QString TForm1::CaptionFileName() const
{
    return DisplayFileName(QFileInfo(JvFileListBox1->FileName()).fileName());
}

void TForm1::PointeInsertionExecute()
{
    ::PointeInsertion(*RTF);
}

void TForm1::InsertionTexteExecute()
{
    ::InsertionTexte(*RTF, CaptionFileName());
}

void TForm1::InsertionExpressionExecute()
{
    ::InsertionExpression(*RTF, CaptionFileName());
}

void TForm1::InsrerunemarquedInsertion1Click()
{
    TypeInsertionMark(*RTF);
}

void TForm1::Insrerunboitedesaisie1Click()
{
    TypeInputBox(*RTF);
}

void TForm1::Insreruenbotedesaisieavecvaleurpardfaut1Click()
{
    TypeDefaultBox(*RTF);
}

void TForm1::EraseEditor()
{
    // Undo gives the erased message back.
    RTF->ClearAsEdit();
}
