/*
 * Reads Word list tables into definitions and counters, works out what list items show, and writes
 * the tables back. While reading, WordLists stores each \list group by its id. It makes a numbered
 * instance for each \listoverride, and that instance's counter gives every item its text; a
 * level's first item also gets a QTextListFormat that carries the kept groups. For display, a
 * ListNumbers object attached to the document recounts every list after any change, and
 * PaintListMarkers draws that text where Qt's own marker is hidden. For a save, ListTableWriter
 * numbers the instances afresh and writes both tables with references resolved.
 */
#include "platform/rtf/Lists.h"

#include <cstring>
#include "platform/rtf/Codepages.h"
#include "platform/rtf/Kept.h"
#include "platform/rtf/Tokenizer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QtMath>

namespace Rtf {

namespace {

const QString &bullet()
{
    static const QString text(QChar(0x2022));
    return text;
}

// Word lists read in this run of the program: a number for each, so that
// lists of two documents put together never count as one.
int g_listInstances = 0;

// The indent step the writer uses for a level that has no indent of its own.
constexpr int kLevelIndent = 360; // twips, a level deeper
// The number of twips in one Qt indent step. It turns a Word level's \li into
// QTextListFormat::indent.
constexpr int kQtIndentTwips = 600; // Qt's indent step (40 pixels)
// Start numbers beyond reason are cut down, so that counting on never overflows.
constexpr int kMaxStart = 1000000;

// --- Kept groups ------------------------------------------------------------------

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One past the closing brace of the group opening at `open`.
qsizetype groupEnd(const QByteArray &rtf, qsizetype open)
{
    // Counts braces from the opening one. A backslash skips the next byte, so \{ and \} are not
    // counted. If the braces never balance, the data's end is returned.
    int depth = 0;
    for (qsizetype i = open; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return rtf.size();
}

// Where the next group that opens with \`word` starts, in [from, end); -1 when none.
qsizetype findGroup(const QByteArray &rtf, const char *word, qsizetype from, qsizetype end)
{
    const QByteArray opening = QByteArray("{\\") + word;
    while (true) {
        const qsizetype at = rtf.indexOf(opening, from);
        if (at < 0 || at >= end)
            return -1;
        const qsizetype after = at + opening.size();
        // The word must not go on with a letter. A search for \list must not stop at \listlevel or
        // \listoverride.
        if (after >= rtf.size() || !isLetter(rtf.at(after)))
            return at;
        from = after;
    }
}

// The \uc a kept group was recorded under (the reader notes one other than 1
// right after the group's first word).
int recordedUc(const QByteArray &kept)
{
    qsizetype i = kept.startsWith("{\\") ? 2 : 0;
    while (i < kept.size() && isLetter(kept.at(i)))
        ++i;
    if (!kept.mid(i).startsWith("\\uc"))
        return 1;
    i += 3;
    int uc = 0;
    while (i < kept.size() && kept.at(i) >= '0' && kept.at(i) <= '9')
        uc = qMin(uc * 10 + (kept.at(i++) - '0'), 100);
    return uc;
}

// The next `word` of the group the tokens begin with, not of the groups
// inside it (`depth` counts the groups open, 0 at the start); false at the end.
bool nextOwnWord(Tokenizer &tokens, int &depth, const char *word, Token *found)
{
    // The depth counts the opening brace of the group, so the tokens must start at that brace for
    // depth 1 to mean the group's own words.
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind == Token::GroupStart) {
            ++depth;
        } else if (t.kind == Token::GroupEnd) {
            --depth;
        } else if (depth == 1 && t.is(word)) {
            *found = t;
            return true;
        }
    }
    return false;
}

// The code page of a level's text: its font's, else the document's. `ansi`
// tells whether the font is an ANSI one (whose text may be written \'hh).
int levelCodepage(const QByteArray &level, int documentCodepage, bool *ansi)
{
    *ansi = true;
    // The level's first \f that carries a reference decides the result. With no such \f, the
    // document's code page is used.
    Tokenizer tokens(level);
    Token t;
    int depth = 0;
    // A font number became a reference: the word has no number of its own.
    while (nextOwnWord(tokens, depth, "f", &t)) {
        // A \f with its own number was never turned into a reference, so it is passed over. A
        // reference follows its word as a separate text token.
        if (!t.hasParam) {
            const Token ref = tokens.next();
            if (ref.kind != Token::Text)
                break;
            int charset = -1;
            QByteArray unused;
            // AppendResolved is used here only to parse the reference. The font callback records
            // the charset, and the output is thrown away.
            AppendResolved(
                QByteArray(ref.data, ref.size), unused,
                [&charset](const QString &, int c) {
                    charset = c;
                    return 0;
                },
                [](const QColor &) { return 0; });
            // A charset other than ANSI uses its own code page when kCharsets has one, else the
            // document's, and its text is never written as Windows-1252 bytes.
            if (charset > 0) {
                *ansi = false;
                const int codepage = CharsetCodepage(charset);
                return codepage ? codepage : documentCodepage;
            }
            // Charset 0 (ANSI) means Windows-1252. A reference that could not be parsed means the
            // document's code page.
            return charset == 0 ? 1252 : documentCodepage;
        }
    }
    return documentCodepage;
}

// Characters of level text bytes: bytes below 0x20 (the length, the numbers'
// places) stand for themselves, the rest is text of the code page.
void decodeLevelBytes(QByteArray &bytes, int codepage, QString &out)
{
    qsizetype from = 0;
    // Decodes the pending bytes from `from` up to `to` as one run. The decoder is stateless
    // because control bytes split the text into separate runs.
    const auto decodeRun = [&](qsizetype to) {
        if (to <= from)
            return;
        const QByteArray run = bytes.mid(from, to - from);
        // A symbol font maps each byte into the range starting at U+F000, as Codepages.h
        // describes.
        if (codepage == kSymbolCodepage) {
            for (const char b : run)
                out += QChar(char16_t(0xF000 + uchar(b)));
            return;
        }
        const char *name = CodepageName(codepage);
        QStringDecoder decoder(name ? name : "windows-1252", QStringConverter::Flag::Stateless);
        // If no converter is available for the name, the bytes are read as Latin-1.
        out += decoder.isValid() ? QString(decoder.decode(run)) : QString::fromLatin1(run);
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A byte below 0x20 ends the current run and goes through as the character of the same
        // value. This keeps the length and the number placeholders in place.
        if (uchar(bytes.at(i)) < 0x20) {
            decodeRun(i);
            out += QChar(char16_t(uchar(bytes.at(i))));
            from = i + 1;
        }
    }
    decodeRun(bytes.size());
    bytes.clear();
}

// The characters of a {\leveltext ...} group (its length first), and its
// words other than text (\leveltemplateid).
QString levelTextChars(const QByteArray &group, int codepage, int uc, QByteArray *words)
{
    QString chars;
    QByteArray bytes;
    int skip = 0;
    Tokenizer tokens(group);
    int depth = 0;
    bool afterWord = false; // the token before was a control word without a number
    bool wordKept = false;  // and it went into `words`
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        const bool wasAfterWord = afterWord;
        afterWord = t.kind == Token::ControlWord && !t.hasParam;
        // Text that does not come right after a bare word breaks the link to that word. A later
        // reference is then not written into `words`.
        if (t.kind == Token::Text && !wasAfterWord)
            wordKept = false;
        switch (t.kind) {
        case Token::GroupStart:
            ++depth;
            break;
        case Token::GroupEnd:
            --depth;
            break;
        case Token::HexByte:
            if (skip > 0)
                --skip;
            else
                bytes += char(t.param);
            break;
        case Token::Text: {
            int i = 0;
            // A font or colour reference (Kept.h) stands for the number of
            // the word before it: it goes with the word, not into the text.
            if (wasAfterWord && t.size > 0 && t.data[0] == '\x01') {
                // The reference runs up to the next 0x01. If there is none, the whole token is
                // taken as the reference. It never becomes part of the text.
                const char *end = static_cast<const char *>(std::memchr(t.data + 1, '\x01', size_t(t.size - 1)));
                i = end ? int(end - t.data) + 1 : t.size;
                // The reference is copied only when its word went into `words`. After a word that
                // was not kept, the reference is dropped.
                if (wordKept && words)
                    words->append(t.data, i);
            }
            for (; i < t.size; ++i) {
                if (skip > 0)
                    --skip;
                else
                    bytes += t.data[i];
            }
            break;
        }
        case Token::ControlSymbol:
            // Escaped specials are literal text bytes. \~ is a non-breaking space; the pending
            // bytes are flushed first so the order is kept.
            if (t.param == '\\' || t.param == '{' || t.param == '}') {
                bytes += char(t.param);
            } else if (t.param == '~') {
                decodeLevelBytes(bytes, codepage, chars);
                chars += QChar(0x00A0);
            }
            break;
        case Token::ControlWord:
            if (t.is("u") && t.hasParam) {
                decodeLevelBytes(bytes, codepage, chars);
                chars += QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param));
                skip = uc;
            } else if (t.is("uc")) {
                uc = t.hasParam ? qMax(0, t.param) : 1;
            } else if (t.is("tab")) {
                decodeLevelBytes(bytes, codepage, chars);
                chars += QLatin1Char('\t');
            } else if (depth == 1 && words && !t.is("leveltext")) {
                *words += '\\';
                // Other words of the group itself, such as \leveltemplateid, are gathered so they
                // can be written back. Words of nested groups are not gathered, and neither is
                // \leveltext itself.
                words->append(t.data, t.size);
                if (t.hasParam)
                    *words += QByteArray::number(t.param);
                wordKept = true;
                break;
            }
            // Every word that is not kept ends up here, so a reference after it is dropped, not
            // copied.
            wordKept = false;
            break;
        default:
            break;
        }
    }
    decodeLevelBytes(bytes, codepage, chars);
    return chars;
}

// A level's text from its characters: the length comes first, the ";" that
// ends the group last. A length beyond the characters there are stops at
// that ";", which is no part of the text.
QString levelText(const QString &chars)
{
    if (chars.isEmpty())
        return QString();
    // The first character is the length. For example, the characters 2, placeholder 0, "." and ";"
    // give "\0.;" after the length. Since 2 < 3, nothing is chopped, and left(2) gives placeholder
    // 0 and ".".
    const int length = chars.at(0).unicode();
    QString text = chars.mid(1);
    // When the length reaches or passes the end, the ";" that closes the group is cut first, so it
    // never gets into the text.
    if (length >= text.size() && text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.left(length);
}

// A {\leveltext ...} group written so that it reads the same under any code page.
QByteArray keptLevelText(const QByteArray &group, int codepage, bool ansi, int uc)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray words;
    const QString text = levelText(levelTextChars(group, codepage, uc, &words)).left(255);
    QByteArray out = "{\\leveltext" + words;
    bool unicode = false;
    for (const QChar c : text)
        unicode = unicode || (c.unicode() >= 0x80 && !(ansi && Cp1252Byte(c.unicode())));
    if (unicode && uc != 1)
        out += "\\uc1";
    const auto byte = [&](uchar b) {
        out += "\\'";
        out += hex[b >> 4];
        out += hex[b & 15];
    };
    byte(uchar(text.size()));
    bool delimit = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x20) {
            byte(uchar(c));
            delimit = false;
        } else if (c < 0x7F) {
            if (delimit)
                out += ' ';
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += char(c);
            delimit = false;
        } else if (const uchar b = ansi ? Cp1252Byte(c) : 0) {
            byte(b);
            delimit = false;
        } else {
            out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
            delimit = false;
        }
    }
    // The text ends with ";", as levelText expects when it reads it back.
    out += ";}";
    return out;
}

// Reads the level text of a kept group (see keptLevelText).
QString keptLevelTextChars(const QByteArray &group)
{
    return levelText(levelTextChars(group, 1252, 1, nullptr));
}

ListLevel parseLevel(const QByteArray &group, const ListLevel &defaults)
{
    ListLevel level = defaults;
    // \levelnfcn wins over \levelnfc, whichever of the two comes first.
    bool nfcn = false;
    Tokenizer tokens(group);
    int depth = 0;
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind == Token::GroupStart) {
            ++depth;
            continue;
        }
        if (t.kind == Token::GroupEnd) {
            --depth;
            continue;
        }
        // Only words of the level group itself count. Words inside nested groups, such as
        // \leveltext, are passed over.
        if (t.kind != Token::ControlWord || depth != 1)
            continue;
        const int value = t.hasParam ? t.param : 0;
        // A \levelnfc is ignored once a \levelnfcn has been read.
        if (t.is("levelnfc") && !nfcn) {
            level.nfc = value;
        } else if (t.is("levelnfcn")) {
            level.nfc = value;
            nfcn = true;
        } else if (t.is("levelstartat")) {
            // Start numbers are clamped to [0, kMaxStart], so counting on from them by ones cannot
            // overflow.
            level.start = qBound(0, value, kMaxStart);
        } else if (t.is("levelfollow")) {
            level.follow = qBound(0, value, 2);
        } else if (t.is("levellegal")) {
            // A bare \levellegal turns legal numbering on, \levellegal0 turns it off, and the same
            // holds for \levelnorestart.
            level.legal = !t.hasParam || value != 0;
        } else if (t.is("levelnorestart")) {
            level.noRestart = !t.hasParam || value != 0;
        } else if (t.is("li") || (t.is("lin") && !level.hasIndent)) {
            // \li always sets the left indent. \lin sets it only when nothing has set an indent
            // yet: not the defaults, not \li, not \fi.
            level.left = value;
            level.hasIndent = true;
        } else if (t.is("fi")) {
            level.first = value;
            level.hasIndent = true;
        }
    }
    // Only the first \leveltext group is read. Without one, the level keeps the text from
    // `defaults`.
    const qsizetype text = findGroup(group, "leveltext", 0, group.size());
    if (text >= 0)
        level.text = keptLevelTextChars(group.mid(text, groupEnd(group, text) - text));
    return level;
}

// The words of a group itself, not of the groups inside it.
bool hasOwnWord(const QByteArray &group, const char *word, int *value = nullptr)
{
    Tokenizer tokens(group);
    Token t;
    int depth = 0;
    if (!nextOwnWord(tokens, depth, word, &t))
        return false;
    if (value)
        *value = t.hasParam ? t.param : 0;
    return true;
}

QTextListFormat::Style styleOf(int nfc)
{
    // Maps Word number formats that Qt has a style for. Any other format shows as decimal in Qt's
    // terms; the item's own text comes from LevelNumber.
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    case 255: return QTextListFormat::ListStyleUndefined;
    default: return QTextListFormat::ListDecimal;
    }
}

QString roman(int n, bool upper)
{
    static const struct {
        int value;
        const char *text;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},   {1, "i"}};
    QString out;
    // Greedy subtraction: 14 takes "x" and then "iv", giving "xiv". Zero and negative numbers give
    // an empty string.
    for (const auto &e : table) {
        for (; n >= e.value; n -= e.value)
            out += QLatin1String(e.text);
    }
    return upper ? out.toUpper() : out;
}

// The level's text with the numbers of `values` from `from` to `to` (characters of the text).
QString expandLevelText(const ListDefinition &definition, int level, const int values[9], qsizetype from,
                        qsizetype to)
{
    const ListLevel &own = definition.levels[level];
    QString out;
    for (qsizetype i = from; i < to && i < own.text.size(); ++i) {
        const char16_t c = own.text.at(i).unicode();
        // Characters 0 to 8 are placeholders for that level's number. At level 1 with values 3 and
        // 2, the text "placeholder 0, '.', placeholder 1" gives "3.2".
        if (c < 9) {
            int nfc = definition.levels[c].nfc;
            // A legal level shows the numbers of the levels above it in decimal (nfc 0), except
            // levels that show no number.
            if (own.legal && c < level && nfc != 255)
                nfc = 0;
            out += LevelNumber(values[c], nfc);
        } else if (c >= 0x20 || c == '\t') {
            out += QChar(c);
        }
    }
    return out;
}

// --- The numbers items show ---------------------------------------------------------

// Worked out for the whole document at once, again after each change.
class ListNumbers : public QObject {
public:
    struct Entry {
        QString text;
        int number = 0;
    };

    // Parented to the document, so it is deleted with the document. Any contents change marks the
    // entries stale, and the next query recounts every list.
    explicit ListNumbers(QTextDocument *document)
        : QObject(document)
        , m_document(document)
    {
        connect(document, &QTextDocument::contentsChange, this, [this] { m_valid = false; });
    }

    Entry at(const QTextBlock &block)
    {
        if (!m_valid)
            rebuild();
        // The entries are keyed by block position. A block with no entry gets an empty one: no
        // text, number 0.
        return m_entries.value(block.position());
    }

private:
    void rebuild()
    {
        m_entries.clear();
        // Each Qt list's items are counted in document order, so the nth block of a list gets
        // index n - 1.
        QHash<const QTextList *, int> counts;
        struct Word {
            ListDefinition definition;
            ListCounter counter;
        };
        // One counter for each Word list instance, shared by every QTextList that carries it. A
        // Word list split over several Qt lists therefore counts on across them.
        QHash<int, Word> words;
        for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
            const QTextList *list = b.textList();
            if (!list)
                continue;
            const int index = counts[list]++;
            const QTextListFormat format = list->format();
            Entry entry;
            if (IsWordList(format)) {
                const int instance = format.intProperty(kListInstanceProperty);
                auto word = words.find(instance);
                if (word == words.end()) {
                    // The definition is parsed once for each instance on each rebuild, from the
                    // kept groups of the first Qt list found with that instance.
                    word = words.insert(instance, {ParseListDefinition(format.property(kListDefinitionProperty).toByteArray(),
                                                                       format.property(kListOverrideProperty).toByteArray()),
                                                   ListCounter()});
                }
                // The level is clamped to 0 to 8, as the reader clamps it.
                const ListCounter::Step step = word->counter.next(word->definition,
                                                                  qBound(0, format.intProperty(kListLevelProperty), 8));
                entry.number = step.number;
                // A Word list now styled as bullets shows a bullet, even when its kept level has
                // numbers.
                entry.text = IsBulletStyle(format.style()) ? bullet() : step.text;
            } else {
                // Other lists count from kListStartProperty, or from 1: with start 5, the third
                // item shows 7.
                entry.number = (format.hasProperty(kListStartProperty) ? format.intProperty(kListStartProperty) : 1)
                    + index;
                entry.text = QtItemText(format, entry.number);
            }
            m_entries.insert(b.position(), entry);
        }
        m_valid = true;
    }

    QTextDocument *m_document;
    QHash<int, Entry> m_entries; // by block position
    bool m_valid = false;
};

ListNumbers *numbersOf(const QTextDocument *document)
{
    // The object is found again through a dynamic property of the document, so each document has
    // only one.
    static const char kProperty[] = "causelin-list-numbers";
    QObject *numbers = document->property(kProperty).value<QObject *>();
    if (!numbers) {
        // The cache is made on demand even for const callers. Its QObject parent is the document,
        // which owns it.
        auto *doc = const_cast<QTextDocument *>(document);
        numbers = new ListNumbers(doc);
        doc->setProperty(kProperty, QVariant::fromValue(numbers));
    }
    return static_cast<ListNumbers *>(numbers);
}

} // namespace

// --- What a list item shows ---------------------------------------------------------

bool IsBulletStyle(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
}

QString ListItemText(const QTextBlock &block)
{
    if (!block.isValid() || !block.textList())
        return QString();
    return numbersOf(block.document())->at(block).text;
}

int ListItemNumber(const QTextBlock &block)
{
    if (!block.isValid() || !block.textList())
        return 0;
    return numbersOf(block.document())->at(block).number;
}

void HideQtMarker(QTextBlockFormat &format)
{
    // Setting ListStyleUndefined on the block itself marks the items whose text PaintListMarkers
    // draws (see HidesQtMarker).
    format.setProperty(QTextFormat::ListStyle, int(QTextListFormat::ListStyleUndefined));
}

bool HidesQtMarker(const QTextBlockFormat &format)
{
    return format.hasProperty(QTextFormat::ListStyle)
        && format.intProperty(QTextFormat::ListStyle) == QTextListFormat::ListStyleUndefined;
}

// Where Qt would draw it: right-aligned before the first line's text, a
// space away, in the format of the paragraph's first character.
void PaintListMarkers(QPainter &painter, const QTextDocument &document, const QRectF &area, const QPointF &offset,
                      const QColor &text)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // Starts at the block under the area's top-left corner, so blocks above the area are never
    // visited. hitTest can give -1, hence the qMax.
    const int first = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
    for (QTextBlock block = document.findBlock(qMax(0, first)); block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        // Blocks come in layout order, so the first block that starts below the area ends the
        // walk.
        if (bounds.top() > area.bottom())
            break;
        if (bounds.bottom() < area.top() || !block.textList() || !HidesQtMarker(block.blockFormat()))
            continue;
        const QTextLayout *lines = block.layout();
        if (!lines || lines->lineCount() == 0)
            continue;
        const QString marker = ListItemText(block);
        if (marker.isEmpty())
            continue;
        // The block's bounds start where its layout stands, its lines within it.
        const QPointF start = bounds.topLeft() + lines->lineAt(0).naturalTextRect().topLeft() + offset;
        const QTextCharFormat format = QTextCursor(block).charFormat();
        // The font is resolved for the painter's device, so the measured widths match what is
        // drawn.
        const QFont font(format.font(), painter.device());
        QTextLayout shown(marker, font, painter.device());
        shown.beginLayout();
        QTextLine line = shown.createLine();
        if (line.isValid())
            line.setLeadingIncluded(true);
        shown.endLayout();
        const QFontMetricsF metrics(font);
        // Falls back to the metrics' advance when no line could be laid out.
        const qreal width = line.isValid() ? line.naturalTextWidth() : metrics.horizontalAdvance(marker);
        painter.save();
        // Uses the character's own colour when it sets a brush, else the text colour passed in.
        painter.setPen(format.foreground().style() != Qt::NoBrush ? format.foreground().color() : text);
        // The marker's right edge sits one space's width left of the text. With the text at x 80,
        // a space of 4 and a marker 20 wide, the marker is drawn at 56.
        shown.draw(&painter, QPointF(start.x() - metrics.horizontalAdvance(QLatin1Char(' ')) - width, start.y()));
        painter.restore();
    }
}

int MarkerIndent(const QString &marker, const QFont &font, qreal indentWidth)
{
    if (marker.isEmpty() || indentWidth <= 0)
        return 0;
    const QFontMetricsF metrics(font);
    // The number of indent steps the marker plus one space needs, rounded up. A marker 50 wide and
    // a space of 4, with steps of 40, gives 2.
    return qCeil((metrics.horizontalAdvance(marker) + metrics.horizontalAdvance(QLatin1Char(' '))) / indentWidth);
}

// --- Word list definitions ------------------------------------------------------------

QByteArray ListGroupForKeeping(const QByteArray &kept, int codepage)
{
    const int uc = recordedUc(kept);
    QByteArray out;
    qsizetype from = 0;
    // Each \listlevel's first \leveltext is replaced by its 7-bit rewrite. Everything between
    // them, and levels with no \leveltext, are copied unchanged.
    qsizetype at = findGroup(kept, "listlevel", 0, kept.size());
    while (at >= 0) {
        const qsizetype end = groupEnd(kept, at);
        const qsizetype text = findGroup(kept, "leveltext", at + 1, end);
        if (text >= 0) {
            const qsizetype textEnd = groupEnd(kept, text);
            bool ansi = true;
            // The level's font decides which code page its text bytes were written in.
            const int levelCp = levelCodepage(kept.mid(at, end - at), codepage, &ansi);
            out += kept.mid(from, text - from);
            out += keptLevelText(kept.mid(text, textEnd - text), levelCp, ansi, uc);
            from = textEnd;
        }
        at = findGroup(kept, "listlevel", end, kept.size());
    }
    out += kept.mid(from);
    return out;
}

ListDefinition ParseListDefinition(const QByteArray &list, const QByteArray &override)
{
    ListDefinition definition;
    for (int i = 0; i < 9; ++i) {
        // A level the list does not describe numbers like "1.", a level deeper.
        definition.levels[i].text = QString(QChar(char16_t(i))) + QLatin1Char('.');
    }
    int index = 0;
    // Up to nine \listlevel groups are read, in order, into levels 0 to 8. Any further ones are
    // ignored.
    for (qsizetype at = findGroup(list, "listlevel", 0, list.size()); at >= 0 && index < 9; ++index) {
        const qsizetype end = groupEnd(list, at);
        definition.levels[index] = parseLevel(list.mid(at, end - at), ListLevel());
        at = findGroup(list, "listlevel", end, list.size());
    }
    // {\lfolevel ...} groups change the levels in order: a new start, a new format.
    index = 0;
    // The nth \lfolevel changes level n. Its own \ilvl is not consulted.
    for (qsizetype at = findGroup(override, "lfolevel", 0, override.size()); at >= 0 && index < 9; ++index) {
        const qsizetype end = groupEnd(override, at);
        const QByteArray group = override.mid(at, end - at);
        ListLevel &level = definition.levels[index];
        const qsizetype inner = findGroup(group, "listlevel", 1, group.size());
        // \listoverrideformat replaces the level with its nested \listlevel, read over the current
        // values. The old start is kept unless the override also restarts.
        if (inner >= 0 && hasOwnWord(group, "listoverrideformat")) {
            const int start = level.start;
            level = parseLevel(group.mid(inner, groupEnd(group, inner) - inner), level);
            if (!hasOwnWord(group, "listoverridestartat"))
                level.start = start;
        }
        // A restart takes the \levelstartat of the \lfolevel itself, else the start of the nested
        // level. With neither, the level keeps its start.
        if (hasOwnWord(group, "listoverridestartat")) {
            int start = level.start;
            if (hasOwnWord(group, "levelstartat", &start))
                level.start = qBound(0, start, kMaxStart);
            else if (inner >= 0)
                level.start = parseLevel(group.mid(inner, groupEnd(group, inner) - inner), level).start;
        }
        at = findGroup(override, "lfolevel", end, override.size());
    }
    return definition;
}

QString LevelNumber(int n, int nfc)
{
    switch (nfc) {
    case 23:
    case 255:
        // Formats 23 and 255 show no number.
        return QString();
    case 1:
    case 2:
        // Roman numerals cover only 1 to 4999; other numbers are written in decimal.
        return n > 0 && n < 5000 ? roman(n, nfc == 1) : QString::number(n);
    case 3:
    case 4: {
        if (n <= 0)
            return QString::number(n);
        // a, b... z, aa, bb... as Word counts
        const QChar letter(char16_t((nfc == 3 ? 'A' : 'a') + (n - 1) % 26));
        return QString(qMin((n - 1) / 26 + 1, 64), letter);
    }
    case 22:
        // Format 22 pads 0 to 9 with a leading zero: 7 gives "07".
        return n >= 0 && n < 10 ? QLatin1Char('0') + QString::number(n) : QString::number(n);
    default:
        return QString::number(n);
    }
}

QString QtItemText(const QTextListFormat &format, int n)
{
    const QTextListFormat::Style style = format.style();
    if (IsBulletStyle(style))
        return bullet();
    QString number;
    switch (style) {
    case QTextListFormat::ListDecimal:
        number = QString::number(n);
        break;
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
        if (n > 0) {
            // a, b... z, aa, ab... as Qt counts
            for (int c = n; c > 0; c /= 26) {
                // Counts in base 26 without a zero digit: 27 gives "aa", 28 gives "ab".
                --c;
                number.prepend(QChar(char16_t((style == QTextListFormat::ListUpperAlpha ? 'A' : 'a') + c % 26)));
            }
        } else {
            number = QString::number(n);
        }
        break;
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        // From 5000 up, Qt's numbering gives "?".
        number = n < 5000 ? roman(n, style == QTextListFormat::ListUpperRoman) : QStringLiteral("?");
        break;
    default:
        return QString();
    }
    // An explicit suffix wins over the default ".", even an empty one.
    const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                                              : QStringLiteral(".");
    return format.numberPrefix() + number + suffix;
}

ListCounter::Step ListCounter::next(const ListDefinition &definition, int level)
{
    level = qBound(0, level, 8);
    Step step;
    // `restarted` is true on a level's first item, and again after an item of a higher level has
    // reset the level.
    step.restarted = !m_started[level];
    // With a start of 3, the items give 3, 4, 5. After an item of level 0, level 1 begins again at
    // its own start.
    m_value[level] = m_started[level] ? m_value[level] + 1 : definition.levels[level].start;
    m_started[level] = true;
    // The levels below count afresh after this item, unless they say otherwise.
    for (int l = level + 1; l < 9; ++l) {
        // A \levelnorestart level goes on counting across items of higher levels.
        if (!definition.levels[l].noRestart)
            m_started[l] = false;
    }
    step.number = m_value[level];
    step.text = text(definition, level);
    return step;
}

int ListCounter::value(const ListDefinition &definition, int level) const
{
    // A level not yet started reports its start, so a deeper level's text can show it before that
    // level has had an item.
    return m_started[level] ? m_value[level] : definition.levels[level].start;
}

QString ListCounter::text(const ListDefinition &definition, int level) const
{
    int values[9];
    for (int l = 0; l < 9; ++l)
        values[l] = value(definition, l);
    return expandLevelText(definition, level, values, 0, definition.levels[level].text.size());
}

QTextListFormat WordLevelFormat(const ListDefinition &definition, int level, const ListCounter &counter)
{
    QTextListFormat format;
    // The indent is at least one step per level, more when the level's \li asks for it. Level 2
    // with \li1800 gives max(3, 3) = 3; level 0 with \li1440 gives max(1, 2) = 2.
    const ListLevel &own = definition.levels[level];
    // A level deeper than the one above it, as deep as the list says when deeper still.
    format.setIndent(qMax(level + 1, own.hasIndent ? qRound(own.left / qreal(kQtIndentTwips)) : 0));
    // The level's own placeholder splits its text. The part before becomes Qt's prefix and the
    // part after its suffix, with other levels' numbers filled in from the counter's current
    // values.
    const qsizetype place = own.text.indexOf(QChar(char16_t(level)));
    if (own.nfc == 23) {
        format.setStyle(QTextListFormat::ListDisc);
        return format;
    }
    if (own.nfc == 255 || place < 0) {
        // No number: the item shows its text (if any) but no marker of Qt's.
        format.setStyle(QTextListFormat::ListStyleUndefined);
        return format;
    }
    format.setStyle(styleOf(own.nfc));
    int values[9];
    for (int l = 0; l < 9; ++l)
        values[l] = counter.value(definition, l);
    format.setNumberPrefix(expandLevelText(definition, level, values, 0, place));
    format.setNumberSuffix(expandLevelText(definition, level, values, place + 1, own.text.size()));
    return format;
}

// --- Reading ----------------------------------------------------------------------------

void WordLists::addList(int id, const QByteArray &kept, int codepage)
{
    // Kept under its \listid. A later list with the same id replaces the earlier one.
    m_lists.insert(id, ListGroupForKeeping(kept, codepage));
}

void WordLists::addOverride(int ls, int listId, const QByteArray &kept, int codepage)
{
    const auto list = m_lists.constFind(listId);
    // An override whose \ls is 0 or less, or whose list has not been read, is ignored, and next()
    // then returns false for that \ls.
    if (ls <= 0 || list == m_lists.constEnd())
        return;
    Instance instance;
    // Numbered across the whole run, so instances from different documents never share a counter
    // in ListNumbers.
    instance.id = ++g_listInstances;
    instance.list = *list;
    instance.override = ListGroupForKeeping(kept, codepage);
    instance.definition = ParseListDefinition(instance.list, instance.override);
    // A repeated \ls replaces the earlier instance, counter included.
    m_instances.insert(ls, instance);
}

bool WordLists::next(int ls, int level, Item *item)
{
    const auto it = m_instances.find(ls);
    if (it == m_instances.end())
        return false;
    Instance &instance = *it;
    level = qBound(0, level, 8);
    const ListCounter::Step step = instance.counter.next(instance.definition, level);
    item->text = step.text;
    item->restarted = step.restarted;
    // Only an item that starts or restarts its level gets a new format. Otherwise item->format is
    // left untouched.
    if (step.restarted) {
        item->format = WordLevelFormat(instance.definition, level, instance.counter);
        item->format.setProperty(kListDefinitionProperty, instance.list);
        item->format.setProperty(kListOverrideProperty, instance.override);
        item->format.setProperty(kListInstanceProperty, instance.id);
        item->format.setProperty(kListLevelProperty, level);
    }
    return true;
}

// --- Writing ------------------------------------------------------------------------------

ListTableWriter::Paragraph ListTableWriter::paragraph(const QTextBlock &block)
{
    Paragraph p;
    const QTextListFormat format = block.textList()->format();
    const int instance = format.intProperty(kListInstanceProperty);
    // Instances get numbers from 1 in the order they are first met. tables() uses that number as
    // both the \listid and the \ls.
    auto number = m_numbers.constFind(instance);
    if (number == m_numbers.constEnd()) {
        Entry entry;
        entry.list = format.property(kListDefinitionProperty).toByteArray();
        entry.override = format.property(kListOverrideProperty).toByteArray();
        entry.definition = ParseListDefinition(entry.list, entry.override);
        m_entries.append(entry);
        number = m_numbers.insert(instance, int(m_entries.size()));
    }
    p.ls = *number;
    p.level = qBound(0, format.intProperty(kListLevelProperty), 8);
    const ListLevel &level = m_entries.at(p.ls - 1).definition.levels[p.level];
    p.text = ListItemText(block);
    p.follow = level.follow;
    // A level with no indent of its own is written at 360 twips per level, hanging by 360. Level 1
    // gives a left indent of 720 and a first-line indent of -360.
    p.left = level.hasIndent ? level.left : kLevelIndent * (p.level + 1);
    p.first = level.hasIndent ? level.first : -kLevelIndent;
    return p;
}

QByteArray ListTableWriter::tables(const std::function<void(const QByteArray &, QByteArray &)> &resolve) const
{
    if (m_entries.isEmpty())
        return QByteArray();
    QByteArray out = "{\\*\\listtable";
    for (int i = 0; i < m_entries.size(); ++i) {
        QByteArray list;
        // resolve turns the kept group's references back into this save's font and colour numbers.
        resolve(m_entries.at(i).list, list);
        // The new \listid is written just before the closing brace. A group that does not start
        // with {\list is written as a bare \list with no levels.
        if (list.endsWith('}'))
            list.chop(1);
        if (!list.startsWith("{\\list"))
            list = "{\\list";
        out += list + "\\listid" + QByteArray::number(i + 1) + '}';
    }
    out += "}\r\n{\\*\\listoverridetable";
    static const QByteArray head = "{\\listoverride";
    for (int i = 0; i < m_entries.size(); ++i) {
        QByteArray override;
        resolve(m_entries.at(i).override, override);
        // An override that is not a {\listoverride group is written with \listoverridecount0.
        QByteArray rest = override.startsWith(head) ? override.mid(head.size()) : QByteArray("\\listoverridecount0}");
        if (rest.endsWith('}'))
            rest.chop(1);
        const QByteArray n = QByteArray::number(i + 1);
        // The second entry, for example, is written as {\listoverride\listid2 ... \ls2}.
        out += head + "\\listid" + n + rest + "\\ls" + n + '}';
    }
    out += "}\r\n";
    return out;
}

} // namespace Rtf
