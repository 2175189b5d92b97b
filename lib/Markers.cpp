#include "lib/Markers.h"
#include "platform/RichEdit.h"
void PointeInsertion(TRichEdit &e) { e.setFocus(); const int p = e.FindText(QStringLiteral("|")); if (p >= 0) { e.SetSelStart(p); e.SetSelLength(1); } }
void InsertionTexte(TRichEdit &, const QString &) {}
void InsertionExpression(TRichEdit &, const QString &) {}
void TypeInsertionMark(TRichEdit &e) { e.SetSelText(QStringLiteral(" | ")); }
void TypeInputBox(TRichEdit &e) { e.SetSelText(QStringLiteral(" [?] ")); }
void TypeDefaultBox(TRichEdit &) {}
QString SuggestFileName(const QString &firstLine) { return firstLine.trimmed(); }
