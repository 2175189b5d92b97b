/*
 * Wraps a web view pointer. A null one makes existing() throw EError, which ShowHTML swallows and
 * CopyToClipBoard reports.
 */
#include "lib/kx32_WEB.h"

#include "lib/kx32_ini.h"
#include "platform/Errors.h"
#include "platform/WebView.h"

namespace {

TWebBrowser &existing(TWebBrowser *wb)
{
    if (!wb)
        throw EError(QStringLiteral("Aucune vue web"));
    return *wb;
}

} // namespace

void WebBrowser_ShowHTML(TWebBrowser *wb, const QString &html)
{
    try {
        existing(wb).Navigate(QStringLiteral("about:") + html);
    } catch (const std::exception &) {
        // A failed navigation leaves the previous page; the copy takes it.
    }
}

void WebBrowser_CopyToClipBoard(TWebBrowser *wb)
{
    try {
        TWebBrowser &view = existing(wb);
        // A step that throws skips those after it, so the selection may stay in place.
        view.SetFocusOrFail();
        view.SelectAllCommand();
        view.CopyCommand();
        view.ClearSelectionCommand();
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("ERR:KX_WEB|WebBrowser_CopyToClipBoard =>") + ExceptionMessage(e));
    }
}
