#include "platform/RichEdit.h"

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/FileWrite.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Preview.h"
#include "platform/rtf/Pictures.h"
#include "platform/rtf/Lists.h"
#include "platform/rtf/LongParagraphs.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QToolTip>
#include <QUrl>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>

#include <cerrno>
#include <memory>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain text by byte-order mark (UTF-8, UTF-16 either order), else UTF-8
// when the bytes are valid UTF-8, else Windows-1252 as written on Windows.
// Returns false when the data claims an encoding it does not hold.
bool decodePlainText(const QByteArray &data, QString *text)
{
    if (data.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder dec(QStringConverter::Utf8);
        *text = dec.decode(data.mid(3));
        return !dec.hasError();
    }
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder dec(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        *text = dec.decode(data.mid(2));
        return !dec.hasError() && data.size() % 2 == 0;
    }
    // Text has no NUL byte outside UTF-16: such a file is an image or some
    // other binary, not a message, and must not be shown (nor saved back).
    if (data.contains('\0'))
        return false;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    *text = utf8.decode(data);
    if (!utf8.hasError())
        return true;
    QStringDecoder cp1252("windows-1252");
    *text = cp1252.isValid() ? cp1252.decode(data) : QString::fromLatin1(data);
    return true;
}

// Gives every stretch of text whose property `property` equals `oldValue`
// the value `newValue`: a change of the default font reaches the text that
// was written in it, as in the Windows control.
void restyleDefault(QTextDocument *doc, QTextFormat::Property property, const QVariant &oldValue,
                    const QVariant &newValue)
{
    QTextCharFormat change;
    change.setProperty(property, newValue);
    QTextCursor c(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.charFormat().property(property) == oldValue) {
            c.setPosition(b.position());
            QTextCharFormat bf = b.charFormat();
            bf.setProperty(property, newValue);
            c.setBlockCharFormat(bf);
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().property(property) == oldValue) {
                c.setPosition(f.position());
                c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                c.mergeCharFormat(change);
            }
        }
    }
}

} // namespace

TRichEdit::TRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    Rtf::InstallObjectHandlers(document());
    // Text typed next to a picture takes the text's format, not the picture's
    // bytes (nor its size).
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &format) {
        if (format.isImageFormat() && !textCursor().hasSelection())
            setCurrentCharFormat(Rtf::WithoutPicture(format));
    });
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    QTextCharFormat fmt = DefaultCharFormat();
    fmt.setForeground(QColor(0, 0, 0));
    setCurrentCharFormat(fmt);
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] { m_edited = true; });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { keepParagraphsWhole(position, added); });
}

namespace {

// Characters of the document that are no text: objects (pictures, what is
// kept unseen) and soft hyphens, which show only where a line breaks.
bool isShownText(QChar c)
{
    return c != QChar::ObjectReplacementCharacter && c != QChar(QChar::SoftHyphen);
}

QString plainText(const QTextBlock &block)
{
    QString t = block.text();
    t.removeIf([](QChar c) { return !isShownText(c); });
    t.replace(QChar(0x2028), QChar(0x0B));
    return t;
}

// The separator in front of a block: a paragraph break (CR LF), or the soft
// line break after which a paragraph held in several blocks goes on.
int separatorLength(const QTextBlock &next)
{
    return Rtf::IsSoftContinuation(next) ? 1 : 2;
}

} // namespace

QString TRichEdit::Text() const
{
    QString out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin())
            out += separatorLength(b) == 1 ? QString(QChar(0x0B)) : QStringLiteral("\r\n");
        out += plainText(b);
    }
    return out;
}

int TRichEdit::TextOffsetToPosition(int offset) const
{
    int at = 0; // offset in Text() of the block's start
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QString raw = b.text();
        int shown = 0;
        for (int i = 0; i < raw.size(); ++i) {
            if (!isShownText(raw.at(i)))
                continue;
            if (at + shown == offset)
                return b.position() + i;
            ++shown;
        }
        const int separator = b.next().isValid() ? separatorLength(b.next()) : 0;
        if (offset < at + shown + separator || !b.next().isValid())
            return b.position() + int(raw.size()); // at the paragraph's end (or within its CR LF)
        at += shown + separator;
    }
    return 0;
}

void TRichEdit::SetText(const QString &text)
{
    Clear();
    if (!text.isEmpty())
        SetSelText(text);
}

QString TRichEdit::FirstLine() const
{
    const_cast<TRichEdit *>(this)->resumeLayout();
    QTextBlock first = document()->begin();
    // A table starting the text follows an empty paragraph of Qt's own: its first cell's line is the first.
    if (first.length() == 1 && first.blockFormat().boolProperty(Rtf::kTablePlaceholderProperty) && first.next().isValid())
        first = first.next();
    const QString text = first.text();
    // Asking for the block's place lays it out at the editor's current width.
    document()->documentLayout()->blockBoundingRect(first);
    QTextLayout *layout = first.layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        QString part = text.mid(line.textStart(), line.textLength());
        const int soft = part.indexOf(QChar(0x2028));
        if (soft >= 0)
            part.truncate(soft);
        return part;
    }
    const int soft = text.indexOf(QChar(0x2028));
    return soft >= 0 ? text.left(soft) : text;
}

void TRichEdit::Clear()
{
    const QTextCharFormat fmt = DefaultCharFormat();
    document()->clear();
    QTextCursor c(document());
    c.setBlockCharFormat(fmt);
    c.setCharFormat(fmt);
    setTextCursor(c);
    setCurrentCharFormat(fmt);
}

void TRichEdit::ClearAsEdit()
{
    const QTextCharFormat fmt = DefaultCharFormat();
    QTextCursor c(document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    // What is left is one empty paragraph: it takes the look of a new one.
    if (QTextList *list = c.currentList())
        list->remove(c.block());
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(fmt);
    c.endEditBlock();
    setTextCursor(c);
    setCurrentCharFormat(fmt);
}

namespace {

// Opens a message file by its bytes on disk, so that a name that is not
// UTF-8 opens too; raises EFileError when it cannot be opened. Only a regular
// file opens: a named pipe given a template's name would otherwise keep the
// window waiting for a writer (the open does not wait; reads of a regular
// file never do).
void openMessageFile(const QString &path, QFile &file)
{
    const int fd = ::open(NativeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    QString reason;
    struct stat st {};
    if (fd < 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (::fstat(fd, &st) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        reason = QStringLiteral("Ce n'est pas un fichier ordinaire.");
    else if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        reason = file.errorString();
    if (!reason.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        throw EFileError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(path, reason));
    }
}

} // namespace

void TRichEdit::LoadFromFile(const QString &path)
{
    QFile file;
    openMessageFile(path, file);
    LoadFromStream(file.readAll());
}

QString TRichEdit::PreviewFile(const QString &path, int maxChars, int maxLines)
{
    // The text of a template comes early, unless pictures stand first: the
    // first 256 KB, and only when they do not hold enough text, the rest (at
    // most 32 MB).
    QFile file;
    try {
        openMessageFile(path, file);
    } catch (const std::exception &) {
        return QString();
    }
    QByteArray data = file.read(256 * 1024);
    if (Rtf::LooksLikeRtf(data)) {
        bool full = false;
        const QString text = Rtf::PreviewText(data, maxChars, maxLines, &full);
        if (full || file.atEnd())
            return text;
        // Read, not mapped: a file cut short by another program while it is
        // read must not bring the program down.
        data += file.read(32 * 1024 * 1024 - data.size());
    }
    if (Rtf::LooksLikeRtf(data))
        return Rtf::PreviewText(data, maxChars, maxLines);
    // Enough bytes for maxChars characters, cut before a character whose
    // bytes would be cut.
    QByteArray head = data.left(maxChars * 4 + 4);
    if (head.size() < data.size()) {
        qsizetype end = head.size();
        while (end > 0 && (uchar(head.at(end - 1)) & 0xC0) == 0x80)
            --end;
        if (end > 0 && uchar(head.at(end - 1)) >= 0xC0)
            --end;
        head.truncate(end);
    }
    QString text;
    if (!decodePlainText(head, &text))
        return QString();
    return PreviewOfText(text, maxChars, maxLines);
}

QString TRichEdit::PreviewOfText(const QString &text, int maxChars, int maxLines)
{
    // Cut at the end of the last line shown.
    qsizetype cut = text.size();
    for (qsizetype line = 0, from = 0; line < maxLines; ++line) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0) {
            cut = text.size();
            break;
        }
        cut = end;
        from = end + 1;
    }
    QString out = text.left(cut);
    if (out.size() > maxChars)
        out.truncate(maxChars);
    if (out.size() < text.size())
        out += QStringLiteral("…");
    return out;
}

void TRichEdit::LoadFromStream(const QByteArray &data)
{
    const bool rtf = Rtf::LooksLikeRtf(data);
    QString plain;
    if (!rtf && !decodePlainText(data, &plain))
        throw EError(QStringLiteral("Erreur au chargement du flux"));

    QTextDocument *doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    try {
        rebuild([&](QTextCursor &c) {
            if (rtf) {
                Rtf::Read(data, c, DefaultCharFormat(), true);
            } else {
                plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
                c.insertText(plain, DefaultCharFormat());
            }
        });
    } catch (...) {
        doc->setUndoRedoEnabled(undo);
        throw;
    }
    doc->setUndoRedoEnabled(undo);
    m_maxLength = 0;
}

// Replaces the whole document with what `build` inserts at the cursor it is
// given, at the cost of the build alone, however large the text:
// - the layout is suspended meanwhile and resumed once, lazily (see
//   suspendLayout), when the editor is shown;
// - the caret never moves: it waits at the top in an empty paragraph of its
//   own, in front of the one the text goes into, which is removed at the end.
//   A caret moved or set afresh makes the editor lay out the text around it,
//   the whole first paragraph, and a caret carried along by the text would
//   select it all and have it all laid out.
void TRichEdit::rebuild(const std::function<void(QTextCursor &)> &build)
{
    QTextDocument *doc = document();
    // What the build inserts comes with its paragraphs whole.
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    Clear();
    suspendLayout();
    QTextCursor c(doc);
    c.insertBlock(c.blockFormat(), c.blockCharFormat());
    setTextCursor(QTextCursor(doc));
    const auto end = [&] {
        // Away with the caret's paragraph: the text's first one keeps its
        // formats. In an edit block, the cursor leaves its place on screen
        // (which lays out the paragraph) to be worked out when needed.
        // The first paragraph's own character format (an empty line's size)
        // goes with the mark that is removed: it is given back.
        QTextCursor top(doc);
        const QTextCharFormat first = doc->begin().next().charFormat();
        top.beginEditBlock();
        top.deleteChar();
        top.setBlockCharFormat(first);
        top.endEditBlock();
        if (isVisible())
            resumeLayout();
    };
    try {
        build(c);
    } catch (...) {
        end();
        throw;
    }
    end();
    // Typing at the caret takes the format of the text there, as after a click.
    setCurrentCharFormat(QTextCursor(doc).charFormat());
}

void TRichEdit::SaveToFile(const QString &path, FileStamp *written) const
{
    const QByteArray data = SaveToStream();
    QString reason;
    if (!ReplaceFileContent(path, data, &reason, written))
        throw EFileError(QStringLiteral("Impossible de créer le fichier \"%1\". %2").arg(DisplayFileName(path), reason));
}

QByteArray TRichEdit::SaveToStream() const
{
    return Rtf::Write(*document(), DefaultCharFormat());
}

bool TRichEdit::StreamIn(const QByteArray &rtf)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    const bool ok = Rtf::Read(rtf, c, DefaultCharFormat());
    c.endEditBlock();
    if (ok)
        setTextCursor(c);
    return ok;
}

// While the document's page size is null, Qt's layout ignores every change.
// Giving the size back starts one layout from the top, done lazily (what is
// shown first, the rest as the event loop allows), where a change of the
// whole text would have it all laid out at once.
void TRichEdit::suspendLayout()
{
    QTextDocument *doc = document();
    if (!m_layoutSuspended && !doc->pageSize().isNull()) {
        m_suspendedPageSize = doc->pageSize();
        m_layoutSuspended = true;
        doc->setPageSize(QSizeF(0, 0));
    }
}

void TRichEdit::resumeLayout()
{
    QTextDocument *doc = document();
    // A resize gives the document its page size on its own.
    if (m_layoutSuspended && doc->pageSize().isNull())
        doc->setPageSize(m_suspendedPageSize);
    m_layoutSuspended = false;
}

void TRichEdit::showEvent(QShowEvent *event)
{
    resumeLayout();
    QTextEdit::showEvent(event);
}

void TRichEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    Rtf::PaintListMarkers(painter, *document(), QRectF(event->rect()).translated(-offset), offset,
                          palette().color(QPalette::Text));
}

void TRichEdit::BeginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TRichEdit::EndUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

int TRichEdit::SelStart() const
{
    return textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int position)
{
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, position, document()->characterCount() - 1));
    setTextCursor(c);
}

int TRichEdit::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TRichEdit::SetSelLength(int length)
{
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(qBound(0, start + length, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

QString TRichEdit::SelText() const
{
    const QTextCursor c = textCursor();
    QString t = c.selectedText(); // one character per position
    // The blocks of a paragraph held in several blocks are parted by soft breaks.
    for (QTextBlock b = document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        const int separator = b.position() + b.length() - 1;
        if (separator >= c.selectionEnd())
            break;
        if (Rtf::IsSoftContinuation(b.next()))
            t[separator - c.selectionStart()] = QChar(0x2028);
    }
    t.removeIf([](QChar c) { return !isShownText(c); });
    t.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    t.replace(QChar(0x2028), QChar(0x0B));
    return t;
}

void TRichEdit::SetSelText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar(0x0B), QChar(0x2028));
    insertStartingParagraphs([&](QTextCursor &c) { c.insertText(t); });
}

int TRichEdit::FindText(const QString &text) const
{
    // Searched in the blocks' raw text: the document's own search turns
    // non-breaking spaces into plain ones and would miss "depuis\u00A0?".
    if (text.isEmpty())
        return -1;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int at = b.text().indexOf(text, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return b.position() + at;
    }
    return -1;
}

void TRichEdit::SelectAllText()
{
    selectAll();
}

bool TRichEdit::SelBold() const { return textCursor().charFormat().fontWeight() >= QFont::Bold; }
bool TRichEdit::SelItalic() const { return textCursor().charFormat().fontItalic(); }
bool TRichEdit::SelUnderline() const { return textCursor().charFormat().fontUnderline(); }
bool TRichEdit::SelStrikeOut() const { return textCursor().charFormat().fontStrikeOut(); }

void TRichEdit::SetSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(f);
}

void TRichEdit::SetSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeCurrentCharFormat(f);
}

void TRichEdit::SetSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeCurrentCharFormat(f);
}

void TRichEdit::SetSelStrikeOut(bool on)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeCurrentCharFormat(f);
}

void TRichEdit::ClearSelStyles()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    mergeCurrentCharFormat(f);
}

Qt::Alignment TRichEdit::ParaAlignment() const
{
    const Qt::Alignment a = textCursor().blockFormat().alignment();
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    if (a & Qt::AlignJustify)
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Paragraph commands act on whole paragraphs, however many blocks hold them.
void TRichEdit::SetParaAlignment(Qt::Alignment alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
    QTextCursor c = wholeParagraphs(textCursor());
    c.beginEditBlock();
    c.mergeBlockFormat(f);
    Rtf::FormatParagraphs(document(), c.selectionStart(), c.selectionEnd());
    c.endEditBlock();
}

bool TRichEdit::ParaBullet() const
{
    return Rtf::ParagraphFirstBlock(textCursor().block()).textList() != nullptr;
}

void TRichEdit::SetParaBullet(bool on)
{
    QTextCursor c = wholeParagraphs(textCursor());
    c.beginEditBlock();
    if (on) {
        if (!ParaBullet()) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            c.createList(lf);
            // Qt draws the new bullets: a marker the editor drew in these paragraphs goes.
            const int first = document()->findBlock(c.selectionStart()).blockNumber();
            const int last = document()->findBlock(c.selectionEnd()).blockNumber();
            for (int n = first; n <= last; ++n) {
                QTextBlock b = document()->findBlockByNumber(n);
                if (Rtf::HidesQtMarker(b.blockFormat())) {
                    QTextBlockFormat bf = b.blockFormat();
                    bf.clearProperty(QTextFormat::ListStyle);
                    QTextCursor(b).setBlockFormat(bf);
                }
            }
        }
    } else if (QTextList *list = Rtf::ParagraphFirstBlock(textCursor().block()).textList()) {
        const int first = document()->findBlock(c.selectionStart()).blockNumber();
        const int last = document()->findBlock(c.selectionEnd()).blockNumber();
        for (int n = first; n <= last; ++n) {
            QTextBlock b = document()->findBlockByNumber(n);
            if (QTextList *l = b.textList()) {
                l->remove(b);
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                bf.clearProperty(QTextFormat::ListStyle);
                QTextCursor bc(b);
                bc.setBlockFormat(bf);
            }
        }
        Q_UNUSED(list);
    }
    Rtf::FormatParagraphs(document(), c.selectionStart(), c.selectionEnd());
    c.endEditBlock();
}

int TRichEdit::FontSize() const
{
    return qRound(document()->defaultFont().pointSizeF());
}

void TRichEdit::SetFontSize(int points)
{
    if (points <= 0 || points > 1638 || points == FontSize())
        return;
    const qreal old = DefaultCharFormat().fontPointSize();
    QFont f = document()->defaultFont();
    f.setPointSize(points);
    applyDefaultFont(f);
    restyleDefault(document(), QTextFormat::FontPointSize, old, qreal(points));
}

QString TRichEdit::FontName() const
{
    return document()->defaultFont().family();
}

void TRichEdit::SetFontName(const QString &family)
{
    if (family.isEmpty() || family == FontName())
        return;
    const QVariant old = QStringList{FontName()};
    QFont f = document()->defaultFont();
    f.setFamilies({family});
    applyDefaultFont(f);
    restyleDefault(document(), QTextFormat::FontFamilies, old, QStringList{family});
}

// The widget's font and the document's default font stay one: QTextEdit
// copies the former into the latter whenever the widget's font changes.
void TRichEdit::applyDefaultFont(const QFont &font)
{
    setFont(font);
    document()->setDefaultFont(font);
    QTextCharFormat typing = currentCharFormat();
    typing.setFontFamilies({font.family()});
    typing.setFontPointSize(font.pointSizeF());
    typing.setForeground(QColor(0, 0, 0));
    setCurrentCharFormat(typing);
}

QTextCharFormat TRichEdit::DefaultCharFormat() const
{
    QTextCharFormat fmt;
    const QFont f = document()->defaultFont();
    fmt.setFontFamilies({f.family()});
    fmt.setFontPointSize(f.pointSizeF() > 0 ? f.pointSizeF() : 8);
    fmt.setForeground(QColor(0, 0, 0));
    return fmt;
}

// --- Links --------------------------------------------------------------------

namespace {

// Only web and mail addresses are opened from a message: a template's link
// to a file, a program or a script is shown, never followed.
bool isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("mailto"));
}

} // namespace

QString TRichEdit::LinkAt(const QPoint &viewportPos) const
{
    return anchorAt(viewportPos);
}

bool TRichEdit::OpenLink(const QString &href)
{
    const QUrl url(href, QUrl::StrictMode);
    if (!isOpenableLink(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool TRichEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString href = LinkAt(viewport()->mapFrom(this, help->pos()));
        if (!href.isEmpty()) {
            QToolTip::showText(help->globalPos(), href, this);
            return true;
        }
    }
    return QTextEdit::event(event);
}

void TRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // Ctrl + click follows a link; a plain click places the caret as in any text.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const QString href = LinkAt(event->position().toPoint());
        if (!href.isEmpty()) {
            QTextEdit::mouseReleaseEvent(event);
            OpenLink(href);
            return;
        }
    }
    QTextEdit::mouseReleaseEvent(event);
}

void TRichEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    const bool overLink = (event->modifiers() & Qt::ControlModifier)
        && !LinkAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// --- Clipboard ------------------------------------------------------------------

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfMimeAlt = QStringLiteral("application/rtf");

} // namespace

// The selection goes out as RTF as well, so that what the editor keeps
// unseen (hidden text, fields, pictures' bytes) comes back with a paste, here
// or in an office suite; the plain text is the text a reader sees.
QMimeData *TRichEdit::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return QTextEdit::createMimeDataFromSelection();
    // Qt's own data lists a fixed set of formats: its flavours are copied
    // into data that can carry one more.
    const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
    auto *data = new QMimeData;
    for (const QString &type : own->formats())
        data->setData(type, own->data(type));
    QTextDocument copy;
    QTextCursor into(&copy);
    into.insertFragment(selection.selection());
    // The selection never holds the mark of its last paragraph: the copy ends
    // without one, so that a paste inside a paragraph does not cut it in two.
    QByteArray rtf = Rtf::Write(copy, DefaultCharFormat());
    static const QByteArray lastMark = "\\par\r\n}\r\n";
    if (rtf.endsWith(lastMark))
        rtf.replace(rtf.size() - lastMark.size(), lastMark.size(), "}\r\n");
    data->setData(kRtfMime, rtf);
    data->setText(SelText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return data;
}

bool TRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasFormat(kRtfMime) || source->hasFormat(kRtfMimeAlt) || source->hasImage()
        || QTextEdit::canInsertFromMimeData(source);
}

void TRichEdit::insertFromMimeData(const QMimeData *source)
{
    for (const QString &type : {kRtfMime, kRtfMimeAlt}) {
        if (source->hasFormat(type) && StreamIn(source->data(type))) {
            ensureCursorVisible();
            return;
        }
    }
    // A picture alone (a screenshot, an image copied from a viewer) is kept
    // with the message and saved as PNG.
    if (source->hasImage() && !source->hasText()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull()) {
            QTextCursor c = textCursor();
            c.beginEditBlock();
            Rtf::InsertPicture(c, image);
            c.endEditBlock();
            setTextCursor(c);
            ensureCursorVisible();
            return;
        }
    }
    insertStartingParagraphs([&](QTextCursor &) { QTextEdit::insertFromMimeData(source); });
    ensureCursorVisible();
}

// --- Paragraphs held in several blocks ------------------------------------------
// (platform/rtf/LongParagraphs.h)

// After an edit (a paragraph break deleted, a bullet taken off, an
// alignment given to some of the blocks), the blocks of a paragraph held in
// several blocks follow its first block again, in the same step of undo.
// An undo or a redo gives back what an edit left whole: nothing to do then.
void TRichEdit::keepParagraphsWhole(int position, int added)
{
    QTextDocument *doc = document();
    const bool edited = std::exchange(m_edited, false) || !doc->isUndoRedoEnabled();
    if (m_loading || !edited || !Rtf::FormatParagraphs(doc, position - 1, position + added + 1, false))
        return;
    QTextCursor c(doc);
    c.joinPreviousEditBlock();
    Rtf::FormatParagraphs(doc, position - 1, position + added + 1);
    c.endEditBlock();
    m_edited = false;
}

// The selection stretched over the whole of the paragraphs it touches.
QTextCursor TRichEdit::wholeParagraphs(const QTextCursor &cursor) const
{
    const QTextBlock first = Rtf::ParagraphFirstBlock(document()->findBlock(cursor.selectionStart()));
    const QTextBlock last = Rtf::ParagraphLastBlock(document()->findBlock(cursor.selectionEnd()));
    QTextCursor c(document());
    c.setPosition(first.position());
    c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    return c;
}

// Inserts at the caret, in one step of undo; a paragraph break that comes
// into a paragraph held in several blocks starts a paragraph there.
void TRichEdit::insertStartingParagraphs(const std::function<void(QTextCursor &)> &insert)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    const int from = c.selectionStart();
    insert(c);
    Rtf::StartParagraphs(document(), from, c.position());
    c.endEditBlock();
    setTextCursor(c);
}

void TRichEdit::keyPressEvent(QKeyEvent *event)
{
    QTextDocument *doc = document();
    const QTextCursor c = textCursor();
    const auto held = [](const QTextBlock &b) {
        return Rtf::IsSoftContinuation(b) || Rtf::IsSoftContinuation(b.next());
    };
    if (!isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator)
        && (held(doc->findBlock(c.selectionStart())) || held(doc->findBlock(c.selectionEnd())))) {
        insertStartingParagraphs([](QTextCursor &at) { at.insertBlock(); });
        ensureCursorVisible();
        event->accept();
        return;
    }
    // Backspace and Delete next to a paragraph held in several blocks make
    // one step of undo with what keeps the paragraph whole (Qt makes a lone
    // deleted character a step of its own, which nothing can join).
    const QTextBlock block = c.block();
    if (isReadOnly() || c.hasSelection() || (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        || !(held(block.previous()) || held(block) || held(block.next()))) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor step(doc);
    step.beginEditBlock();
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier))
        && c.atBlockStart() && Rtf::IsSoftContinuation(block)) {
        // At the start of a block that continues a paragraph, Backspace
        // removes the soft break in front of it (Qt would take an indent off).
        QTextCursor at = c;
        at.deletePreviousChar();
        setTextCursor(at);
        event->accept();
    } else {
        QTextEdit::keyPressEvent(event);
    }
    step.endEditBlock();
    ensureCursorVisible();
}
