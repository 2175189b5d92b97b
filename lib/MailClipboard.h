#pragma once
// What the copy puts on the clipboard, made from the e-mail document the web
// view shows: the HTML a mail program reads, styled as the view shows it,
// and the text a reader sees. Both are worked out from the document's markup
// without laying it out, so that a long message copies in a moment.
#include <QString>
#include <QStringView>

// The document for the clipboard: declared UTF-8, every paragraph without
// the blank margins a browser gives it unless it has margins of its own (the
// view shows none), and list items standing alone enclosed in a list.
QString MailClipboardHtml(QStringView document);

// The document's text as a reader sees it: one line per paragraph and line
// break, table cells parted by tabs, bulleted items marked "• ", white
// space as HTML shows it (runs of blanks as one, tabs kept where the markup
// keeps white space), entities read; the head, scripts and style sheets left out.
QString MailPlainText(QStringView document);

// True when the document shows nothing to copy: no text and no picture.
bool MailIsEmpty(QStringView document, const QString &plainText);
