#pragma once
// The rich-text editor of the messages: a QTextEdit that speaks RTF and offers
// the operations the window relies on. Positions (SelStart, SelLength,
// FindText) count a paragraph break as one character; Text() joins the
// paragraphs with CR LF.
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>

struct FileStamp;

class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);

    // --- Plain text -----------------------------------------------------
    // The whole plain text: paragraphs joined by CR LF, a soft line break
    // written as a vertical tab (U+000B); every other character as stored,
    // but for objects (pictures, hidden text) and soft hyphens.
    QString Text() const;
    // The editor position of an offset in Text(): objects and soft hyphens are
    // not in the plain text, and a paragraph break is two characters there.
    int TextOffsetToPosition(int offset) const;
    // Replaces the document with plain text ("" empties it).
    void SetText(const QString &text);
    // The first display line (the part of the first paragraph that fits on
    // the first wrapped line), without its line break.
    QString FirstLine() const;
    // Lines.Clear: empties the document.
    void Clear();
    // Empties the document as one edit of the user's: Undo gives the text
    // back, formatting included.
    void ClearAsEdit();

    // --- Files and streams ------------------------------------------------
    // Replace the document: RTF, otherwise plain text (UTF-16 or UTF-8 by
    // byte-order mark, else valid UTF-8, else Windows-1252). Raises EError
    // "Erreur au chargement du flux" when nothing can be read, EFileError
    // ("Impossible d'ouvrir le fichier ...") when the file cannot be opened.
    // Afterwards the length limit is lifted.
    void LoadFromFile(const QString &path);
    void LoadFromStream(const QByteArray &data);
    // The beginning of a message file's text, read without building a
    // document and in a time that does not grow with the file (a tooltip's
    // preview): at most maxLines lines or maxChars characters, "…" after
    // them when the text goes on; "" when the file cannot be read.
    static QString PreviewFile(const QString &path, int maxChars = 1000, int maxLines = 20);
    // The same of a text: its first lines and characters, "…" when it goes on.
    // Lines end at LF (a CR LF stays as it is).
    static QString PreviewOfText(const QString &text, int maxChars = 1000, int maxLines = 20);
    // Write the whole document as RTF. SaveToFile replaces the file
    // atomically and raises EFileError ("Impossible de créer le fichier ...");
    // `written`, when given, receives the state of the file as written.
    void SaveToFile(const QString &path, FileStamp *written = nullptr) const;
    QByteArray SaveToStream() const;
    // EM_STREAMIN with SF_RTF|SFF_SELECTION: the RTF replaces the selection,
    // formatting included. Returns false (nothing changed) when it cannot be
    // read.
    bool StreamIn(const QByteArray &rtf);

    // --- Limits and redrawing -------------------------------------------
    int MaxLength() const { return m_maxLength; } // 0: no limit
    void SetMaxLength(int length) { m_maxLength = length; }
    void BeginUpdate();
    void EndUpdate();

    // --- Selection --------------------------------------------------------
    int SelStart() const;
    void SetSelStart(int position);   // caret at position, nothing selected
    int SelLength() const;
    void SetSelLength(int length);    // extends from the caret, scrolled into view
    QString SelText() const;          // selected plain text (CR LF between paragraphs)
    void SetSelText(const QString &text); // replaces the selection; CR LF / LF start paragraphs
    int FindText(const QString &text) const; // case-insensitive, -1 when absent
    void SelectAllText();

    // --- Character styles of the selection --------------------------------
    bool SelBold() const;
    bool SelItalic() const;
    bool SelUnderline() const;
    bool SelStrikeOut() const;
    void SetSelBold(bool on);
    void SetSelItalic(bool on);
    void SetSelUnderline(bool on);
    void SetSelStrikeOut(bool on);
    // Removes bold, italic, underline and strike-out; colours, fonts, sizes stay.
    void ClearSelStyles();

    // --- Paragraphs of the selection ----------------------------------------
    Qt::Alignment ParaAlignment() const;
    void SetParaAlignment(Qt::Alignment alignment);
    bool ParaBullet() const;
    void SetParaBullet(bool on);

    // --- Default font -------------------------------------------------------
    int FontSize() const;             // default size in points
    void SetFontSize(int points);
    QString FontName() const;
    void SetFontName(const QString &family);
    // The default character format: face, size, black text.
    QTextCharFormat DefaultCharFormat() const;

    // --- Links --------------------------------------------------------------
    // The address of the link at a point of the viewport, "" when none.
    QString LinkAt(const QPoint &viewportPos) const;
    // Opens a link's address with the desktop's handler: web and mail
    // addresses only (http, https, mailto). False when refused or not opened.
    static bool OpenLink(const QString &href);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    // Draws the list markers Qt cannot show (a list starting at 3, "1.2.").
    void paintEvent(QPaintEvent *event) override;

private:
    void applyDefaultFont(const QFont &font);
    void rebuild(const std::function<void(QTextCursor &)> &build);
    void suspendLayout();
    void resumeLayout();
    // Paragraphs held in several blocks (platform/rtf/LongParagraphs.h).
    void keepParagraphsWhole(int position, int added);
    QTextCursor wholeParagraphs(const QTextCursor &cursor) const;
    void insertStartingParagraphs(const std::function<void(QTextCursor &)> &insert);

    int m_maxLength = 0;
    int m_updateDepth = 0;
    bool m_layoutSuspended = false;
    bool m_loading = false;     // a load replaces the document (its paragraphs come whole)
    bool m_edited = false;      // the last change was an edit, not an undo or a redo
    QSizeF m_suspendedPageSize; // the page size to give back once laid out
};
