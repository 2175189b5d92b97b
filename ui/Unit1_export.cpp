// Copy as e-mail: the message goes to the clipboard as rendered HTML.
#include "ui/Unit1.h"

#include "lib/HtmlExport.h"
#include "lib/kx32_WEB.h"
#include "platform/FileListBox.h"
#include "platform/FileNames.h"
#include "platform/FileWrite.h"
#include "platform/RichEdit.h"
#include "platform/TrayIcon.h"
#include "platform/WebView.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>

void TForm1::BTN_COPYExecute()
{
    QApplication::clipboard()->clear();
    QStringList lines;
    TJvRichEditToHtml converter;
    converter.ConvertToHtmlStrings(RTF, lines);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    const QString html = lines.join(QStringLiteral("\r\n"));
    WebBrowser_ShowHTML(WebBrowser1, html);
    QApplication::processEvents();
    WebBrowser_CopyToClipBoard(WebBrowser1);
    QApplication::processEvents();
    const QString last = MessageDir + QStringLiteral("/_DERNIER.RTF");
    FileStamp written;
    RTF->SaveToFile(last, &written);
    NoteFileWritten(last, written);
    const QString name = DisplayFileName(QFileInfo(JvFileListBox1->FileName()).completeBaseName());
    JvFileListBox1->Update();
    TrayIcon1->SetVisible(true);
    TrayIcon1->BalloonHint = name;
    TrayIcon1->ShowBalloonHint();
    JvLED1->SetStatus(true);
}

void TForm1::ShowStatusNotice(const QString &text)
{
    constexpr int kShownMs = 8000;
    StatusBar1->showMessage(text, kShownMs);
    if (StatusBar1->isVisible())
        return;
    StatusBar1->show();
    QTimer::singleShot(kShownMs, StatusBar1, [this] { StatusBar1->setVisible(chk_BARRE->isChecked()); });
}
