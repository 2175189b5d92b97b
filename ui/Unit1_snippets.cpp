// The numbered snippet list: a click previews a message file, a double click
// or "InsertNumero" types its text at the caret, "AjouteNumero" appends its
// formatted content to the open message and saves it.
#include "ui/Unit1.h"

#include "lib/kx32_RTF.h"
#include "lib/kx32_ini.h"
#include "platform/Application.h"
#include "platform/FileListBox.h"
#include "platform/NumberListBox.h"
#include "platform/RichEdit.h"

#include <QAction>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace {

// A page with a few lines of text, and a mark: an arrow into the page
// (insert at the caret) or a plus at its foot (append).
QIcon snippetIcon(bool append)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2E, 0x1A, 0x47);
    const QColor mark(0x8E, 0x5B, 0xC7);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 0.5, 10, 14));
    for (qreal y : {3.5, 6.5})
        p.drawLine(QPointF(6.5, y), QPointF(12.5, y));
    if (append) {
        p.drawLine(QPointF(6.5, 9.5), QPointF(9.5, 9.5));
        p.setPen(QPen(mark, 2));
        p.drawLine(QPointF(12, 9), QPointF(12, 16));
        p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
    } else {
        p.drawLine(QPointF(10.5, 8.5), QPointF(10.5, 13.5)); // the caret
        p.setPen(QPen(mark, 2));
        p.drawLine(QPointF(0, 11), QPointF(8, 11));
        p.drawLine(QPointF(5, 8), QPointF(8, 11));
        p.drawLine(QPointF(5, 14), QPointF(8, 11));
    }
    p.end();
    return QIcon(pm);
}

} // namespace

void TForm1::connectSnippets()
{
    InsertNumero->setIcon(snippetIcon(false));
    AjouteNumero->setIcon(snippetIcon(true));
    connect(InsertNumero, &QAction::triggered, this, [this] { RunGuarded([this] { InsertNumeroExecute(); }); });
    connect(AjouteNumero, &QAction::triggered, this, [this] { RunGuarded([this] { AjouteNumeroExecute(); }); });
    connect(JvListBox1, &TJvListBox::OnClick, this, [this] { RunGuarded([this] { JvListBox1Click(); }); });
    connect(JvListBox1, &TJvListBox::OnDblClick, this, [this] { RunGuarded([this] { InsertNumeroExecute(); }); });
    // Number k stands beside file k.
    JvListBox1->SetRowSource(JvFileListBox1);
}

// The path of the message file that number n designates; raises EListError
// when there is no such file in the list.
QString TForm1::SnippetPath(int n) const
{
    QString dir = JvFileListBox1->Directory();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + JvFileListBox1->ItemText(n);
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
        if (QFileInfo(path).isFile()) {
            RTF_TEMP->LoadFromFile(path);
            JvListBox1->setToolTip(RTF_TEMP->Text());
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
