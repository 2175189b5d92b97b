#pragma once
// A small owner of one compiled PCRE2 pattern (8-bit library, UTF-8 mode).
//
// Matching rules: every Unicode line break (CR, LF, CR LF, VT, FF, NEL, LS,
// PS) is a newline, so "." never crosses one; case-sensitive; no dot-all;
// "\b" and "\w" know the ASCII letters, digits and underscore only (an
// accented letter is not a word character). Subjects and results are
// QStrings; the UTF-8 conversion happens here. A subject holding a lone
// UTF-16 surrogate is matched as if it held U+FFFD there.
#include <QList>
#include <QString>

struct pcre2_real_code_8;

// The outcome of one match: whether it matched, and its groups.
class PcreMatch {
public:
    bool matched() const { return !m_starts.isEmpty(); }
    // Text of group n (0: the whole match); empty when the group is unset.
    QString group(int n) const;
    // UTF-16 offset of group n in the subject, or -1 when the group is unset.
    int start(int n) const;

private:
    friend class Pcre;
    QList<QString> m_groups;
    QList<int> m_starts;
};

class Pcre {
public:
    // Raises EError with the engine's message and offset, such as
    // "missing terminating ] for character class at offset 12".
    explicit Pcre(const QString &pattern);
    ~Pcre();
    Pcre(const Pcre &) = delete;
    Pcre &operator=(const Pcre &) = delete;

    // The leftmost match in the subject. Raises EError when the engine gives
    // up (match or depth limit reached by a pathological pattern).
    PcreMatch match(const QString &subject) const;
    // The subject with every match replaced by the literal replacement.
    QString replaceAll(const QString &subject, const QString &replacement) const;

private:
    pcre2_real_code_8 *m_code = nullptr;
};
