#include "lib/HtmlExport.h"
#include "platform/RichEdit.h"
void TJvRichEditToHtml::ConvertToHtml(TRichEdit *editor, QStringList &lines) const
{
    lines = QStringList{QStringLiteral("<HTML>"), QStringLiteral("<BODY>"), editor->toHtml(), QStringLiteral("</BODY>"), QStringLiteral("</HTML>")};
}
