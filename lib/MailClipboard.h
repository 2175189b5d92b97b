#pragma once
// What the copy puts on the clipboard, made from the e-mail document the web
// view shows: the HTML a mail program reads, styled as the view shows it,
// and the text a reader sees. Both are worked out from the document's markup
// without laying it out, so that a long message copies in a moment.
#include <QString>
#include <QStringView>

#include <functional>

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

// One tag of some markup: `name` in lower case ("!--" for a comment),
// `closing` for "</...>", `text` the whole tag from "<" to ">".
struct HtmlTag {
    QStringView text;
    QString name;
    bool closing = false;
};

// Copies html with each tag replaced by what `write` appends for it, and
// each run of list items that stand outside any list enclosed between
// listOpening and listClosing.
QString RewriteHtmlTags(QStringView html, const QString &listOpening, const QString &listClosing,
                        const std::function<void(const HtmlTag &, QString &)> &write);
