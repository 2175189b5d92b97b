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
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>

// Converts RTF to HTML lines, puts them newline-joined in the hidden Memo1, and loads them
// CRLF-joined into the one-pixel web view. It copies from there to the clipboard, saves the
// message as _DERNIER.RTF in MessageDir, then signals the copy through the tray balloon and the
// LED.
void TForm1::BTN_COPYExecute()
{
    QApplication::clipboard()->clear();
    QStringList lines;
    TJvRichEditToHtml converter;
    converter.ConvertToHtmlStrings(RTF, lines);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    const QString html = lines.join(QStringLiteral("\r\n"));
    WebBrowser_ShowHTML(WebBrowser1, html);
    // Lets pending events, such as the view loading the new HTML, run before the copy, and again
    // before the save continues.
    QApplication::processEvents();
    WebBrowser_CopyToClipBoard(WebBrowser1);
    QApplication::processEvents();
    const QString last = MessageDir + QStringLiteral("/_DERNIER.RTF");
    FileStamp written;
    RTF->SaveToFile(last, &written);
    NoteFileWritten(last, written);
    // The balloon text is the current file's display name without its extension.
    const QString name = DisplayFileName(QFileInfo(JvFileListBox1->FileName()).completeBaseName());
    JvFileListBox1->Update();
    TrayIcon1->SetVisible(true);
    TrayIcon1->BalloonHint = name;
    TrayIcon1->ShowBalloonHint();
    JvLED1->SetStatus(true);
}

// Shows a notice for 8000 ms in place of the file-name panel, showing the bar if it was hidden.
void TForm1::ShowStatusNotice(const QString &text)
{
    constexpr int kShownMs = 8000;
    const bool wasVisible = StatusBar1->isVisible();
    StatusBar1->show();
    // The notice takes the place of the file's name for its while.
    StatusPanel0->hide();
    StatusBar1->showMessage(text, kShownMs);
    // When the time is up, the name panel returns only if no other message is still showing. A bar
    // that was hidden before goes back to what the chk_BARRE setting asks for.
    QTimer::singleShot(kShownMs, StatusBar1, [this, wasVisible] {
        if (StatusBar1->currentMessage().isEmpty())
            StatusPanel0->show();
        if (!wasVisible)
            StatusBar1->setVisible(chk_BARRE->isChecked());
    });
}
