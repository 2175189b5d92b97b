#pragma once
#include <QString>
class TRichEdit;
void PointeInsertion(TRichEdit &editor);
void InsertionTexte(TRichEdit &editor, const QString &fileName);
void InsertionExpression(TRichEdit &editor, const QString &fileName);
void TypeInsertionMark(TRichEdit &editor);
void TypeInputBox(TRichEdit &editor);
void TypeDefaultBox(TRichEdit &editor);
QString SuggestFileName(const QString &firstLine);
