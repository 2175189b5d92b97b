#include "platform/RichEdit.h"

#include "platform/Errors.h"
#include "platform/RtfCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

QString decodePlainText(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        auto enc = data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder dec(enc);
        return dec.decode(data.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(data);
    return QString::fromLatin1(data);
}

} // namespace

TRichEdit::TRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    QTextCharFormat fmt = DefaultCharFormat();
    fmt.setForeground(QColor(0, 0, 0));
    setCurrentCharFormat(fmt);
}

QString TRichEdit::Text() const
{
    QString out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin())
            out += QStringLiteral("\r\n");
        QString t = b.text();
        t.replace(QChar(0x2028), QChar(0x0B));
        out += t;
    }
    return out;
}

void TRichEdit::SetText(const QString &text)
{
    Clear();
    if (!text.isEmpty())
        SetSelText(text);
}

QString TRichEdit::FirstLine() const
{
    QTextBlock first = document()->begin();
    const QString text = first.text();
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

void TRichEdit::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(path, file.errorString()));
    LoadFromStream(file.readAll());
}

void TRichEdit::LoadFromStream(const QByteArray &data)
{
    QTextDocument *doc = document();
    const bool wasUndo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    Clear();
    QTextCursor c(doc);
    c.beginEditBlock();
    bool ok = Rtf::LooksLikeRtf(data) && Rtf::Read(data, c, DefaultCharFormat());
    c.endEditBlock();
    if (!ok) {
        Clear();
        const QString text = decodePlainText(data);
        QTextCursor pc(doc);
        QString normal = text;
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        pc.insertText(normal, DefaultCharFormat());
    }
    doc->setUndoRedoEnabled(wasUndo);
    m_maxLength = 0;
    QTextCursor start(doc);
    setTextCursor(start);
}

void TRichEdit::SaveToFile(const QString &path) const
{
    const QByteArray data = SaveToStream();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(QStringLiteral("Impossible de créer le fichier \"%1\". %2").arg(path, file.errorString()));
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
    QString t = textCursor().selectedText();
    t.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    t.replace(QChar(0x2028), QChar(0x0B));
    return t;
}

void TRichEdit::SetSelText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar(0x0B), QChar(0x2028));
    QTextCursor c = textCursor();
    c.insertText(t);
    setTextCursor(c);
}

int TRichEdit::FindText(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    const QTextCursor found = document()->find(text, 0);
    return found.isNull() ? -1 : found.selectionStart();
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
    return textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

void TRichEdit::SetParaAlignment(Qt::Alignment alignment)
{
    setAlignment(alignment | Qt::AlignAbsolute);
}

bool TRichEdit::ParaBullet() const
{
    return textCursor().currentList() != nullptr;
}

void TRichEdit::SetParaBullet(bool on)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (on) {
        if (!c.currentList()) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            c.createList(lf);
        }
    } else if (QTextList *list = c.currentList()) {
        const int first = document()->findBlock(c.selectionStart()).blockNumber();
        const int last = document()->findBlock(c.selectionEnd()).blockNumber();
        for (int n = first; n <= last; ++n) {
            QTextBlock b = document()->findBlockByNumber(n);
            if (QTextList *l = b.textList()) {
                l->remove(b);
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                QTextCursor bc(b);
                bc.setBlockFormat(bf);
            }
        }
        Q_UNUSED(list);
    }
    c.endEditBlock();
}

int TRichEdit::FontSize() const
{
    return qRound(document()->defaultFont().pointSizeF());
}

void TRichEdit::SetFontSize(int points)
{
    if (points <= 0)
        return;
    QFont f = document()->defaultFont();
    f.setPointSize(points);
    document()->setDefaultFont(f);
    QFont wf = font();
    wf.setPointSize(points);
    setFont(wf);
    document()->setDefaultFont(f);
}

QString TRichEdit::FontName() const
{
    return document()->defaultFont().family();
}

void TRichEdit::SetFontName(const QString &family)
{
    QFont f = document()->defaultFont();
    f.setFamily(family);
    document()->setDefaultFont(f);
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
