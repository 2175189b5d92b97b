#pragma once
#include <QString>
class TWebBrowser;
void WebBrowser_ShowHTML(TWebBrowser *wb, const QString &html);
void WebBrowser_CopyToClipBoard(TWebBrowser *wb);
