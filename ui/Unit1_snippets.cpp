// The numbered snippet list: a click previews a message file, a double click
// or "InsertNumero" types its text at the caret, "AjouteNumero" appends its
// formatted content to the open message and saves it.
#include "ui/Unit1.h"

#include "lib/kx32_RTF.h"
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/FileListBox.h"
#include "platform/FileNames.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"

#include <QAction>
#include <QFileInfo>

void TForm1::connectSnippets()
{
    connect(InsertNumero, &QAction::triggered, this, [this] { RunGuarded([this] { InsertNumeroExecute(); }); });
    connect(AjouteNumero, &QAction::triggered, this, [this] { RunGuarded([this] { AjouteNumeroExecute(); }); });
    connect(JvListBox1, &TJvListBox::OnClick, this, [this] { RunGuarded([this] { JvListBox1Click(); }); });
    connect(JvListBox1, &TJvListBox::OnDblClick, this, [this] { RunGuarded([this] { InsertNumeroExecute(); }); });
    // Number k stands beside file k, and shows the beginning of its text.
    JvListBox1->SetRowSource(JvFileListBox1);
    JvListBox1->RowToolTip = [this](int row) {
        if (row < 0 || row >= JvFileListBox1->Count())
            return QString();
        return TRichEdit::PreviewFile(SnippetPath(row));
    };
}

// The path of the message file that number n designates; raises EListError
// when there is no such file in the list.
QString TForm1::SnippetPath(int n) const
{
    return JvFileListBox1->ItemPath(n);
}

void TForm1::JvListBox1Click()
{
    const int row = JvListBox1->ItemIndex();
    if (row < 0)
        return;
    try {
        // The file of the number clicked before loses its mark (a list
        // re-read since then may have left that index behind).
        const int previous = JvListBox1->Tag;
        if (previous >= 0 && previous < JvFileListBox1->Count())
            JvFileListBox1->SetSelected(previous, false);
        const int n = StrToInt(JvListBox1->ItemText(row));
        JvListBox1->Tag = n;
        if (n >= 0 && n < JvFileListBox1->Count())
            JvFileListBox1->SetSelected(n, true);
        const QString path = SnippetPath(n);
        if (IsFile(path)) {
            RTF_TEMP->LoadFromFile(path);
            JvListBox1->setToolTip(TRichEdit::PreviewOfText(RTF_TEMP->Text()));
        }
    } catch (...) {
        // A preview that fails says nothing.
        JvListBox1->Tag = 0;
    }
}

void TForm1::InsertNumeroExecute()
{
    const int n = JvListBox1->ItemIndex();
    if (n < 0 || n >= JvFileListBox1->Count())
        return;
    RTF_TEMP->LoadFromFile(SnippetPath(n));
    RTF->SetSelText(RTF_TEMP->Text());
}

void TForm1::AjouteNumeroExecute()
{
    const int n = JvListBox1->ItemIndex();
    if (n < 0 || n >= JvFileListBox1->Count())
        return;
    // Loading leaves the scratch editor's caret at the start: the message
    // goes in front of the snippet, and the editor takes both, formatted.
    RTF_TEMP->LoadFromFile(SnippetPath(n));
    AppendRTF(*RTF, *RTF_TEMP);
    CopyRTF(*RTF_TEMP, *RTF);
    BTN_SAVEExecute();
}
