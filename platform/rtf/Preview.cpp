#include "platform/rtf/Preview.h"

#include "platform/rtf/Codepages.h"
#include "platform/rtf/Tokenizer.h"

#include <QStringDecoder>

#include <cstring>
#include <memory>
#include <vector>

namespace Rtf {

namespace {

// Groups whose text is not the document's text.
bool isDestination(const Token &t)
{
    static const char *const kWords[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "object", "fldinst", "listtable",
        "listoverridetable", "pntext", "pntxta", "pntxtb", "listtext", "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "rsidtbl", "generator", "shp", "shpinst", "nonshppict",
        "annotation", "filetbl", "revtbl", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn",
        "template", "userprops", "docvar", "xe", "tc", "bkmkstart", "bkmkend", "comment", "title", "author",
    };
    // A linear scan; it runs only on a group's first word, so its cost stays small.
    for (const char *w : kWords) {
        if (t.is(w))
            return true;
    }
    return false;
}

struct Group {
    bool hidden = false;
    int uc = 1;
};

class Previewer {
public:
    Previewer(int maxChars, int maxLines)
        : m_maxChars(maxChars)
        , m_maxLines(maxLines)
    {
        // Text before any \ansicpg decodes as Windows-1252.
        setCodepage(1252);
    }

    // False once enough text is read.
    bool more() const { return !m_full; }

    void setCodepage(int codepage)
    {
        // Buffered bytes are decoded with the old code page before the decoder changes.
        flush();
        const char *name = CodepageName(codepage);
        auto decoder = std::make_unique<QStringDecoder>(name ? name : "windows-1252");
        // A code page with no name falls back to windows-1252. A named but invalid decoder leaves
        // the current one in place, and Latin-1 is used only when there is none yet.
        if (decoder->isValid())
            m_decoder = std::move(decoder);
        else if (!m_decoder)
            m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
    }
    void bytes(const char *data, int size)
    {
        for (int i = 0; i < size; ++i) {
            if (m_skipChars > 0) {
                --m_skipChars;
                continue;
            }
            m_bytes += data[i];
        }
    }
    void character(QChar c)
    {
        flush();
        append(QString(c));
    }
    void newLine()
    {
        flush();
        if (m_full)
            return;
        // Empty lines at the start and repeated empty lines show nothing useful.
        if (m_text.isEmpty() || m_text.endsWith(QStringLiteral("\n\n")))
            return;
        // With maxLines 20, the 20th break sets full instead of being appended, so at most 20
        // lines show. A newline is added only while the text is below maxChars, so it never pushes
        // the text past the limit.
        if (++m_lines >= m_maxLines || m_text.size() >= m_maxChars) {
            m_full = true;
            return;
        }
        m_text += QLatin1Char('\n');
    }
    void skipChars(int n) { m_skipChars = n; }

    QString result()
    {
        flush();
        QString text = m_text;
        // Trailing breaks are chopped before the ellipsis, so "…" follows the last text directly.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (m_full)
            text += QStringLiteral("…");
        return text;
    }

    void flush()
    {
        if (m_bytes.isEmpty())
            return;
        const QString s = m_decoder->decode(m_bytes);
        m_bytes.clear();
        append(s);
    }

private:
    void append(const QString &s)
    {
        if (m_full)
            return;
        // With room 3 and a 10-character string, only 3 characters are kept and the preview is
        // marked full.
        const qsizetype room = m_maxChars - m_text.size();
        if (s.size() > room) {
            m_text += s.left(room);
            m_full = true;
            return;
        }
        m_text += s;
    }

    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_bytes;
    QString m_text;
    int m_lines = 0;
    int m_skipChars = 0;
    bool m_full = false;
    const int m_maxChars;
    const int m_maxLines;
};

// Control words that stand for a character.
const struct {
    const char *word;
    char16_t c;
} kSymbols[] = {
    {"tab", u'\t'},      {"cell", u'\t'},      {"nestcell", u'\t'}, {"lquote", u'\u2018'},
    {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"bullet", u'\u2022'},
    {"endash", u'\u2013'}, {"emdash", u'\u2014'}, {"enspace", u'\u2002'}, {"emspace", u'\u2003'},
};

} // namespace

QString PreviewText(const QByteArray &data, int maxChars, int maxLines, bool *full)
{
    Previewer out(maxChars, maxLines);
    Tokenizer tokens(data);
    // The bottom Group is never popped, so unbalanced closing braces leave a valid state.
    std::vector<Group> groups{Group()};
    bool groupStart = false;
    // A group whose text is not shown is passed over whole.
    const auto skipGroup = [&] {
        // The Group pushed at this group's '{' is popped here, because its closing brace is never
        // seen as a GroupEnd.
        tokens.skipGroup();
        if (groups.size() > 1)
            groups.pop_back();
    };
    for (Token t = tokens.next(); t.kind != Token::End && out.more(); t = tokens.next()) {
        // `first` is true only for the token right after '{', so the destination and \* tests
        // apply to a group's opening word alone.
        const bool first = groupStart;
        groupStart = false;
        Group &g = groups.back();
        switch (t.kind) {
        case Token::GroupStart:
            out.flush();
            groups.push_back(groups.back());
            groupStart = true;
            break;
        case Token::GroupEnd:
            out.flush();
            if (groups.size() > 1)
                groups.pop_back();
            break;
        case Token::ControlSymbol:
            if (t.param == '*' && first)
                skipGroup();
            else if (g.hidden)
                break;
            else if (t.param == '~')
                out.character(QChar(0x00A0));
            else if (t.param == '_')
                out.character(QChar(0x2011));
            else if (t.param == '\\' || t.param == '{' || t.param == '}') {
                const char c = char(t.param);
                out.bytes(&c, 1);
            }
            break;
        case Token::ControlWord:
            if (first && isDestination(t)) {
                skipGroup();
                break;
            }
            if (t.is("uc")) {
                g.uc = qMax(0, t.param);
            } else if (t.is("v")) {
                g.hidden = !t.hasParam || t.param != 0;
            } else if (t.is("plain")) {
                g.hidden = false;
            } else if (t.is("ansicpg")) {
                out.setCodepage(t.param);
            } else if (g.hidden) {
                break;
            } else if (t.is("par") || t.is("line") || t.is("sect") || t.is("row") || t.is("page")) {
                out.newLine();
            } else if (t.is("u")) {
                out.character(QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param)));
                out.skipChars(g.uc);
            } else {
                for (const auto &s : kSymbols) {
                    if (t.is(s.word)) {
                        out.character(QChar(s.c));
                        break;
                    }
                }
            }
            break;
        case Token::HexByte:
            if (!g.hidden) { // after \u, bytes() passes over its stand-in
                const char byte = char(t.param);
                out.bytes(&byte, 1);
            }
            break;
        case Token::Text:
            if (!g.hidden)
                out.bytes(t.data, t.size);
            break;
        case Token::Binary:
        case Token::End:
            break;
        }
    }
    // `full` is true when a limit stopped the read, and false when the data ended first.
    if (full)
        *full = !out.more();
    return out.result();
}

} // namespace Rtf
