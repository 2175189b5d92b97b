/*
 * Converts file names between the bytes on disk and QStrings so that every name round-trips. A
 * well-formed UTF-8 name decodes normally; otherwise each non-ASCII byte becomes a "carried" code
 * point at kCarriedBase plus the byte. NativeFileName writes those bytes back exactly, and
 * DisplayFileName shows them read as Windows-1252. For a name with nothing carried whose UTF-8
 * path is missing, NativeFileName also tries the last component in Windows-1252, and ExactFileName
 * turns such a match into a carried name. IsFile, PathExists and SameFile all stat through
 * NativeFileName.
 */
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
        // Fewer than extra bytes follow the lead byte: 0xE2 as the last byte gives end - p = 1,
        // which is at most 2, so it is rejected.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms fail the minimum: C0 80 decodes to 0, below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

constexpr char16_t kCarriedBase = 0xDC00;

bool isCarried(char16_t u)
{
    // Only 0xDC80 to 0xDCFF: ASCII bytes are never carried, and fromUtf8 never yields these lone
    // surrogates from the well-formed UTF-8 accepted above.
    return u >= kCarriedBase + 0x80 && u <= kCarriedBase + 0xFF;
}

// Windows-1252 from 0x80 to 0x9F; its five unused bytes read as Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1252ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte);
}

// The Windows-1252 byte of a character, or 0 when it has none.
unsigned char unicodeToCp1252(char16_t u)
{
    // Bytes 0xA0 to 0xFF are the same code points; the 32-entry table covers the rest, and 0
    // reports no byte.
    if (u >= 0xA0 && u <= 0xFF)
        return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// The bytes of a path that carries bytes: carried code points give their
// byte, the rest is UTF-8 (surrogate pairs included).
QByteArray carriedBytes(const QString &path)
{
    QByteArray out;
    out.reserve(path.size() * 2);
    const qsizetype n = path.size();
    qsizetype plain = 0; // start of the run of text not yet encoded
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = path.at(i).unicode();
        // A whole surrogate pair stays in the plain run, so toUtf8 encodes it as one four-byte
        // character.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (!isCarried(u))
            continue;
        // Example: "a" followed by U+DCE9 gives the byte 'a' and then the single byte 0xE9.
        out += QStringView(path).mid(plain, i - plain).toUtf8();
        out += char(u - kCarriedBase);
        plain = i + 1;
    }
    out += QStringView(path).mid(plain).toUtf8();
    return out;
}

} // namespace

QString DecodeFileName(const char *name, qsizetype length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(name);
    if (isValidUtf8(bytes, bytes + length))
        return QString::fromUtf8(name, length);
    // One QChar per byte, so the length is unchanged: bytes 'c', 'a', 0xE9 give "ca" and U+DCE9.
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(bytes[i] < 0x80 ? char16_t(bytes[i]) : char16_t(kCarriedBase + bytes[i]));
    return text;
}

bool CarriesBytes(const QString &path)
{
    for (const QChar c : path) {
        if (isCarried(c.unicode()))
            return true;
    }
    return false;
}

QString DisplayFileName(const QString &path)
{
    if (!CarriesBytes(path))
        return path;
    QString shown = path;
    for (QChar &c : shown) {
        if (isCarried(c.unicode()))
            c = QChar(cp1252ToUnicode(static_cast<unsigned char>(c.unicode() - kCarriedBase)));
    }
    return shown;
}

QByteArray NativeFileName(const QString &path)
{
    if (CarriesBytes(path))
        return carriedBytes(path);
    const QByteArray utf8 = path.toUtf8();
    struct stat st;
    // lstat, so a broken link still counts as present and keeps its UTF-8 spelling.
    if (path.isEmpty() || ::lstat(utf8.constData(), &st) == 0)
        return utf8;
    // With no slash, slash is -1: the whole path is the base and the folder part is empty.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString base = path.mid(slash + 1);
    QByteArray windows;
    windows.reserve(base.size());
    bool eightBit = false;
    for (const QChar c : base) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            windows += char(u);
            continue;
        }
        const unsigned char byte = unicodeToCp1252(u);
        // A character with no Windows-1252 byte leaves no other spelling to try.
        if (byte == 0)
            return utf8;
        windows += char(byte);
        eightBit = true;
    }
    // A base that is all ASCII has the same bytes in both encodings.
    if (!eightBit)
        return utf8;
    const QByteArray other = path.left(slash + 1).toUtf8() + windows;
    return ::lstat(other.constData(), &st) == 0 ? other : utf8;
}

QString ExactFileName(const QString &path)
{
    if (CarriesBytes(path))
        return path;
    const QByteArray bytes = NativeFileName(path);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QByteArray folder = path.left(slash + 1).toUtf8();
    // Equal bytes mean no Windows-1252 spelling was found.
    if (bytes == path.toUtf8() || !bytes.startsWith(folder))
        return path;
    const QByteArray name = bytes.mid(folder.size());
    // The result carries bytes, so a later NativeFileName returns them without another lstat.
    return path.left(slash + 1) + DecodeFileName(name.constData(), name.size());
}

bool IsFile(const QString &path)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts as a file.
    return !path.isEmpty() && ::stat(NativeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(NativeFileName(path).constData(), &st) == 0;
}

bool SameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    // Same device and inode: two paths or links naming one file.
    return !a.isEmpty() && !b.isEmpty() && ::stat(NativeFileName(a).constData(), &sa) == 0
        && ::stat(NativeFileName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
