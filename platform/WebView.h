#pragma once
// The window's web view: shows an HTML document and copies it to the
// clipboard as a browser showing it would (see MailClipboard.h). Built on
// Qt's own rich-text engine. The document it was given is kept as it is;
// what is drawn is a copy adjusted so that the engine draws everything the
// document expresses (see RenderableHtml). The window gives the view one
// pixel: it lays the document out only when it is given room to show it,
// or asked for what it draws, never for a copy.
#include <QString>
#include <QTextBrowser>

class TWebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget *parent = nullptr);

    // "about:" followed by an HTML document shows that document;
    // "about:blank" shows an empty page. Any other address raises EError.
    void Navigate(const QString &url);
    // The document last shown, exactly as it was given ("" for a blank page).
    QString DocumentHtml() const { return m_document; }
    // The document as the view draws it, laid out.
    QTextDocument *RenderedDocument();

    // The commands of the view; each raises EError when it cannot run.
    void SetFocusOrFail();   // a disabled view cannot take the focus
    void SelectAllCommand(); // selects the whole document
    void CopyCommand();      // the whole document, as text/html and text/plain
    void ClearSelectionCommand();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();

    QString m_document;
    bool m_rendered = true; // what the view holds is the document
    bool m_allSelected = false;
};

// The document adjusted for Qt's engine, which draws <s> but not <STRIKE>,
// shows list items only inside a list, and gives paragraphs and lists a
// blank margin above and below: strike tags become <s>, runs of bare <LI>
// items are enclosed in <ul>, and a <BR> that ends a paragraph (which a
// browser does not draw as a line of its own) is left out.
QString RenderableHtml(const QString &html);
