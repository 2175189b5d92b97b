#include "lib/Pcre.h"

#include "platform/Errors.h"

#include <pcre2.h>

#include <memory>

namespace {

// UTF-8 bytes of a text; a lone surrogate, which has no UTF-8 form, becomes
// U+FFFD (one UTF-16 unit as well, so offsets keep their meaning).
QByteArray toUtf8(const QString &text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            clean[i] = QChar::ReplacementCharacter;
    }
    return clean.toUtf8();
}

// Number of UTF-16 units that the first `bytes` bytes of valid UTF-8 make.
int utf16Length(const char *utf8, size_t bytes)
{
    int units = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

QString errorText(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return QStringLiteral("PCRE2 error %1").arg(code);
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer));
}

PCRE2_SPTR bytesOf(const QByteArray &data)
{
    return reinterpret_cast<PCRE2_SPTR>(data.constData());
}

struct MatchDataDeleter {
    void operator()(pcre2_match_data *data) const { pcre2_match_data_free(data); }
};

struct CompileContextDeleter {
    void operator()(pcre2_compile_context *context) const { pcre2_compile_context_free(context); }
};

} // namespace

QString PcreMatch::group(int n) const
{
    return n >= 0 && n < m_groups.size() ? m_groups.at(n) : QString();
}

int PcreMatch::start(int n) const
{
    return n >= 0 && n < m_starts.size() ? m_starts.at(n) : -1;
}

Pcre::Pcre(const QString &pattern)
{
    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(pcre2_compile_context_create(nullptr));
    if (!context)
        throw EError(errorText(PCRE2_ERROR_NOMEMORY));
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANY);

    const QByteArray utf8 = toUtf8(pattern);
    int code = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(bytesOf(utf8), utf8.size(), PCRE2_UTF, &code, &offset, context.get());
    if (!m_code)
        throw EError(QStringLiteral("%1 at offset %2").arg(errorText(code)).arg(offset));
    // Machine code where the system allows it (otherwise the interpreter
    // runs): patterns such as \b(.+)\[ cost the interpreter time in the
    // square of a paragraph's length, a minute for a 40,000-character one.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
}

Pcre::~Pcre()
{
    pcre2_code_free(m_code);
}

PcreMatch Pcre::match(const QString &subject) const
{
    const QByteArray utf8 = toUtf8(subject);
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(m_code, nullptr));
    if (!data)
        throw EError(errorText(PCRE2_ERROR_NOMEMORY));

    PcreMatch result;
    int rc = pcre2_match(m_code, bytesOf(utf8), utf8.size(), 0, 0, data.get(), nullptr);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) // too deep for the machine code's stack
        rc = pcre2_match(m_code, bytesOf(utf8), utf8.size(), 0, PCRE2_NO_JIT, data.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH)
        return result;
    if (rc < 0)
        throw EError(errorText(rc));

    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data.get());
    const int groups = static_cast<int>(pcre2_get_ovector_count(data.get()));
    for (int n = 0; n < groups; ++n) {
        const PCRE2_SIZE begin = ovector[2 * n];
        const PCRE2_SIZE end = ovector[2 * n + 1];
        // A group is unset when it did not take part, or when "\K" moved the
        // start past the end.
        if (begin == PCRE2_UNSET || end < begin) {
            result.m_groups.append(QString());
            result.m_starts.append(-1);
            continue;
        }
        result.m_groups.append(QString::fromUtf8(utf8.constData() + begin, qsizetype(end - begin)));
        result.m_starts.append(utf16Length(utf8.constData(), begin));
    }
    return result;
}

QString Pcre::replaceAll(const QString &subject, const QString &replacement) const
{
    const QByteArray utf8 = toUtf8(subject);
    const QByteArray with = toUtf8(replacement);
    const uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;

    QByteArray out(utf8.size() + 1, '\0');
    for (;;) {
        PCRE2_SIZE length = out.size();
        const int rc = pcre2_substitute(m_code, bytesOf(utf8), utf8.size(), 0, options, nullptr, nullptr,
                                        bytesOf(with), with.size(),
                                        reinterpret_cast<PCRE2_UCHAR *>(out.data()), &length);
        if (rc == PCRE2_ERROR_NOMEMORY) {
            out.resize(qsizetype(length));
            continue;
        }
        if (rc < 0)
            throw EError(errorText(rc));
        return QString::fromUtf8(out.constData(), qsizetype(length));
    }
}
