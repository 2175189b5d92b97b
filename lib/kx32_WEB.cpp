#include "lib/kx32_WEB.h"
#include "platform/WebView.h"
void WebBrowser_ShowHTML(TWebBrowser *wb, const QString &html) { wb->Navigate(QStringLiteral("about:") + html); }
void WebBrowser_CopyToClipBoard(TWebBrowser *wb) { wb->setFocus(); wb->selectAll(); wb->copy(); }
