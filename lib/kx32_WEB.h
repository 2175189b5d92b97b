#pragma once
// The web view routines: show an HTML document, copy it rendered to the
// clipboard.
#include <QString>

class TWebBrowser;

// Shows the document in the view (the address "about:" + html). A failure
// is ignored: the view keeps what it showed.
void WebBrowser_ShowHTML(TWebBrowser *wb, const QString &html);

// Gives the view the focus, selects all, copies and clears the selection.
// A failing step skips the rest and is reported in the plain message box
// "ERR:KX_WEB|WebBrowser_CopyToClipBoard =>" followed by the error's text.
void WebBrowser_CopyToClipBoard(TWebBrowser *wb);
