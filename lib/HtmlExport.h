#pragma once
// The e-mail HTML document of a message: the editor's paragraphs, alignment,
// bullets and character formats written as a small HTML 4 page, one entry per
// line, ready to be shown in the web view and copied from there.
#include <QChar>
#include <QString>
#include <QStringView>
#include <QStringList>

class QTextCharFormat;
class QTextDocument;
class TRichEdit;

// The name of the character's HTML 4.01 named entity ("eacute" for U+00E9),
// "apos" for the apostrophe, empty when the character has none.
QString HtmlEntityName(QChar c);
// The character of a named entity ("eacute" gives U+00E9, "apos" the
// apostrophe); a null character for a name HTML 4.01 does not have.
QChar HtmlEntityChar(QStringView name);

// One character as the document writes it: ASCII letters, digits and "_"
// unchanged, "&name;" where a named entity exists, anything else unchanged.
QString HtmlEscapeChar(QChar c);

// The document's lines for a rich-text document. Character properties the
// text leaves unset (face, size, colour) come from defaultFormat, the
// editor's default character format; title replaces "<#TITLE>" in the header.
QStringList RichTextToHtmlLines(const QTextDocument &document, const QTextCharFormat &defaultFormat,
                                const QString &title = QString());

// The converter the main window uses on its editor.
class TJvRichEditToHtml {
public:
    QString Title; // written into the header's <TITLE>

    // Replaces lines with the document of the editor's content. The editor's
    // content stays as it was and it signals nothing; its selection ends
    // collapsed at the end of the text.
    void ConvertToHtmlStrings(TRichEdit *editor, QStringList &lines) const;
};
