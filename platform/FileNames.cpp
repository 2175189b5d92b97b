#include "platform/FileNames.h"


#include <sys/stat.h>

namespace {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned min, cp;
        if ((c & 0xE0) == 0xC0) { extra = 1; min = 0x80; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; min = 0x800; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; min = 0x10000; cp = c & 0x07; }
        else return false;
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

} // namespace

QString DecodeFileName(const char *name, qsizetype length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(name);
    if (isValidUtf8(bytes, bytes + length))
        return QString::fromUtf8(name, length);
    return QString::fromLatin1(name, length);
}

QByteArray NativeFileName(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    struct stat st;
    if (path.isEmpty() || ::lstat(utf8.constData(), &st) == 0)
        return utf8;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString base = path.mid(slash + 1);
    bool latin1 = false;
    for (const QChar c : base) {
        if (c.unicode() > 0xFF)
            return utf8;
        latin1 = latin1 || c.unicode() > 0x7F;
    }
    if (!latin1)
        return utf8;
    const QByteArray other = path.left(slash + 1).toUtf8() + base.toLatin1();
    return ::lstat(other.constData(), &st) == 0 ? other : utf8;
}

bool IsFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(NativeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
