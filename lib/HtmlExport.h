#pragma once
#include <QString>
#include <QStringList>
class TRichEdit;
class TJvRichEditToHtml {
public:
    QString Title;
    void ConvertToHtml(TRichEdit *editor, QStringList &lines) const;
};
