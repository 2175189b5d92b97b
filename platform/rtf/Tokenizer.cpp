/*
 * Cuts RTF bytes into tokens by moving a cursor from m_pos towards m_end; tokens point into the
 * caller's bytes instead of copying them, so the QByteArray must outlive them. next() drops line
 * ends, returns braces itself and hands a backslash to readControl() and anything else to
 * readText(). skipGroup() moves the same cursor past a whole group without making tokens, leaning
 * on readControl() to step over escapes and \bin payloads.
 */
#include "platform/rtf/Tokenizer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Rtf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool Token::is(const char *word) const
{
    // Lengths are compared first, so "b" does not match "bin" and memcmp never reads past the
    // token's bytes.
    return kind == ControlWord && int(std::strlen(word)) == size && std::memcmp(word, data, size_t(size)) == 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Tokenizer::Tokenizer(const QByteArray &data)
    : m_pos(data.constData())
    , m_end(data.constData() + data.size())
{
}

Token Tokenizer::next()
{
    // Line ends carry no meaning in RTF.
    while (m_pos < m_end && (*m_pos == '\r' || *m_pos == '\n'))
        ++m_pos;
    Token t;
    // At the end of the data the default token, of kind End, comes back.
    if (m_pos >= m_end)
        return t;
    switch (*m_pos) {
    case '{':
        ++m_pos;
        t.kind = Token::GroupStart;
        return t;
    case '}':
        ++m_pos;
        t.kind = Token::GroupEnd;
        return t;
    case '\\':
        return readControl();
    default:
        return readText();
    }
}

void Tokenizer::skipGroup()
{
    // The next of each special character, found once and kept until passed.
    const char *next[3] = {nullptr, nullptr, nullptr};
    static const char kSpecial[3] = {'{', '}', '\\'};
    int depth = 1;
    while (m_pos < m_end) {
        const char *nearest = m_end;
        for (int i = 0; i < 3; ++i) {
            if (!next[i] || next[i] < m_pos) {
                const void *found = std::memchr(m_pos, kSpecial[i], size_t(m_end - m_pos));
                next[i] = found ? static_cast<const char *>(found) : m_end;
            }
            nearest = std::min(nearest, next[i]);
        }
        m_pos = nearest;
        if (m_pos >= m_end)
            return;
        if (*m_pos == '{') {
            ++m_pos;
            ++depth;
        } else if (*m_pos == '}') {
            ++m_pos;
            if (--depth == 0)
                return;
        } else {
            readControl(); // an escaped brace, or \bin and its payload
        }
    }
}

Token Tokenizer::readText()
{
    Token t;
    t.kind = Token::Text;
    t.data = m_pos;
    // Line ends stop a run so that next() can drop them between runs.
    while (m_pos < m_end && *m_pos != '\\' && *m_pos != '{' && *m_pos != '}' && *m_pos != '\r' && *m_pos != '\n')
        ++m_pos;
    t.size = int(m_pos - t.data);
    return t;
}

Token Tokenizer::readControl()
{
    Token t;
    ++m_pos; // backslash
    // A backslash that is the data's last byte gives an End token.
    if (m_pos >= m_end)
        return t;
    const char c = *m_pos;
    if (isLetter(c)) {
        t.kind = Token::ControlWord;
        t.data = m_pos;
        while (m_pos < m_end && isLetter(*m_pos))
            ++m_pos;
        t.size = int(m_pos - t.data);
        // The minus counts only before a digit: in "\li-x" the "-x" stays for readText().
        const bool negative = m_pos + 1 < m_end && *m_pos == '-' && isDigit(m_pos[1]);
        if (negative)
            ++m_pos;
        if (m_pos < m_end && isDigit(*m_pos)) {
            long long value = 0;
            while (m_pos < m_end && isDigit(*m_pos)) {
                // Digits past INT_MAX still advance the cursor but stop growing the value, so a
                // long run like "99999999999" cannot overflow and is clamped to INT_MAX (-INT_MAX
                // when negative).
                if (value <= INT_MAX)
                    value = value * 10 + (*m_pos - '0');
                ++m_pos;
            }
            if (value > INT_MAX)
                value = INT_MAX;
            t.hasParam = true;
            t.param = int(negative ? -value : value);
        }
        // One space after a control word is its delimiter and belongs to it, not to the text.
        if (m_pos < m_end && *m_pos == ' ')
            ++m_pos;
        if (t.is("bin") && t.hasParam && t.param > 0) {
            // The payload follows at once; it may hold any byte, braces included.
            t.kind = Token::Binary;
            t.data = m_pos;
            // A count larger than what remains is cut to the remaining bytes: "\bin100 " followed
            // by 40 bytes gives size 40.
            t.size = int(qMin<long long>(t.param, m_end - m_pos));
            m_pos += t.size;
        }
        return t;
    }
    ++m_pos;
    if (c == '\'') {
        const int high = m_pos < m_end ? HexValue(m_pos[0]) : -1;
        const int low = m_pos + 1 < m_end ? HexValue(m_pos[1]) : -1;
        if (high < 0 || low < 0) {
            // A broken escape comes out as the symbol \' which the reader
            // ignores; a lone hex digit belongs to it (a file cut after "\'8").
            if (high >= 0)
                ++m_pos;
            t.kind = Token::ControlSymbol;
            t.param = '\'';
            return t;
        }
        m_pos += 2;
        t.kind = Token::HexByte;
        t.param = high * 16 + low;
        return t;
    }
    // The line end itself has already been passed, so it is not read again as a line end.
    if (c == '\r' || c == '\n') {
        // A backslash before a line end is a paragraph mark.
        static const char par[] = "par";
        t.kind = Token::ControlWord;
        t.data = par;
        t.size = 3;
        return t;
    }
    t.kind = Token::ControlSymbol;
    // The cast keeps bytes above 0x7F in 128..255 instead of going negative.
    t.param = static_cast<unsigned char>(c);
    return t;
}

} // namespace Rtf
