/*
 * Converts side files between bytes and lines of text. DecodeText picks the encoding from a
 * byte-order mark, or else from whether the bytes are valid UTF-8. SplitTextLines cuts the text
 * into lines, and ReadTextLines ties both to ReadWholeFile. SaveTextLines joins the lines with CR
 * LF and encodes them in the encoding that was read. The one Windows-1252 table serves both
 * directions, so bytes read in that code page are written back as the same bytes.
 */
#include "lib/TextFile.h"

#include "platform/Errors.h"
#include "platform/FileWrite.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>

namespace {

const QByteArray kBomUtf8("\xEF\xBB\xBF", 3);
const QByteArray kBomUtf16LE("\xFF\xFE", 2);
const QByteArray kBomUtf16BE("\xFE\xFF", 2);

// Windows-1252 bytes 0x80 to 0x9F. The five bytes that the code page leaves
// undefined map to the control character of the same value, so that they
// survive a round trip.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    // Below 0x80 and from 0xA0 to 0xFF the code page's byte equals the character's value; only
    // other characters need the table search, where index i stands for byte 0x80 + i.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QString decodeCp1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Byte 0x80 + i reads as kCp1252High[i]; every other byte reads as the character of the
        // same value.
        text.append(u >= 0x80 && u < 0xA0 ? QChar(kCp1252High[u - 0x80]) : QChar(u));
    }
    return text;
}

// Decodes with Qt's converter, keeping a leading U+FEFF of the content (the
// file's own mark has already been taken off). Sets *ok to false on bytes
// that are not valid in the encoding.
QString decodeWith(QStringConverter::Encoding encoding, const QByteArray &bytes, bool *ok = nullptr)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless
                                         | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (ok)
        *ok = !decoder.hasError();
    return text;
}

// UTF-8 in which a byte that is no part of a valid sequence (a Windows
// byte in a file marked UTF-8) reads as its Windows-1252 character rather
// than as U+FFFD, so that writing the text back loses nothing.
QString decodeUtf8Leniently(const QByteArray &bytes)
{
    bool valid = false;
    const QString strict = decodeWith(QStringConverter::Utf8, bytes, &valid);
    if (valid)
        return strict;
    QString text;
    text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        // The lead byte gives the sequence length: 1 for ASCII, 2 to 4 for the multi-byte
        // patterns. It gives 0 for a continuation byte or a byte from 0xF8 up, which can never
        // start a sequence.
        int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && length > 1) {
            // Each sequence that looks complete is decoded alone, so one the decoder still reports
            // as an error falls back like a bad byte.
            QStringDecoder one(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString c = one.decode(QByteArrayView(bytes.constData() + i, length));
            ok = !one.hasError();
            if (ok)
                text += c;
        } else if (ok) {
            text += QChar(b);
        }
        if (ok) {
            i += length;
        } else {
            // A bad byte becomes exactly one character, and the walk resumes at the next byte. For
            // example, a final 0xE9 with no continuation bytes reads as U+00E9.
            text += decodeCp1252(QByteArray(1, char(b)));
            ++i;
        }
    }
    return text;
}

QByteArray encodeWith(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless
                                         | QStringConverter::Flag::ConvertInitialBom);
    return encoder.encode(text);
}

} // namespace

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Example: "a\r\nb\n\nc" gives "a", "b", "" and "c". The LF of a CR LF pair is skipped, so the
    // pair is one break.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // After a final break, start equals the length, so no empty last line is added; an empty text
    // gives no lines.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool FitsWindows1252(const QString &text)
{
    for (const QChar c : text) {
        if (cp1252Byte(c) < 0)
            return false;
    }
    return true;
}

QString DecodeText(const QByteArray &bytes, TextEncoding *encoding)
{
    TextEncoding found;
    QString text;
    if (bytes.startsWith(kBomUtf8)) {
        found = TextEncoding::Utf8Bom;
        text = decodeUtf8Leniently(bytes.mid(kBomUtf8.size()));
    } else if (bytes.startsWith(kBomUtf16LE)) {
        found = TextEncoding::Utf16LE;
        text = decodeWith(QStringConverter::Utf16LE, bytes.mid(kBomUtf16LE.size()));
    } else if (bytes.startsWith(kBomUtf16BE)) {
        found = TextEncoding::Utf16BE;
        text = decodeWith(QStringConverter::Utf16BE, bytes.mid(kBomUtf16BE.size()));
    } else {
        bool valid = false;
        text = decodeWith(QStringConverter::Utf8, bytes, &valid);
        found = TextEncoding::Utf8;
        // Without a mark, one invalid sequence anywhere makes the whole file Windows-1252, which
        // decodes any byte.
        if (!valid) {
            found = TextEncoding::Windows1252;
            text = decodeCp1252(bytes);
        }
    }
    if (encoding)
        *encoding = found;
    return text;
}

QByteArray EncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf8Bom:
        // The mark is prepended here because the encoder, lacking WriteBom, writes none.
        // ConvertInitialBom encodes a leading U+FEFF of the text as content, as decoding kept it.
        return kBomUtf8 + encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf16LE:
        return kBomUtf16LE + encodeWith(QStringConverter::Utf16LE, text);
    case TextEncoding::Utf16BE:
        return kBomUtf16BE + encodeWith(QStringConverter::Utf16BE, text);
    case TextEncoding::Windows1252:
        break;
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const int b = cp1252Byte(c);
        // A character the code page lacks becomes "?"; SaveTextLines tests FitsWindows1252 first,
        // so its writes never reach this.
        bytes.append(static_cast<char>(b < 0 ? '?' : b));
    }
    return bytes;
}

FileReadResult ReadTextLines(const QString &path, TextLines &text, QString *reason)
{
    QByteArray bytes;
    const FileReadResult result = ReadWholeFile(path, kMaxTextFileBytes, bytes, reason);
    if (result == FileReadResult::Read)
        text.lines = SplitTextLines(DecodeText(bytes, &text.encoding));
    return result;
}

TextLines LoadTextLines(const QString &path)
{
    TextLines text;
    QString reason;
    const FileReadResult result = ReadTextLines(path, text, &reason);
    if (result == FileReadResult::Read)
        return text;
    if (result == FileReadResult::Missing)
        reason = QString::fromLocal8Bit(std::strerror(ENOENT));
    throw EFileError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(path, reason));
}

TextEncoding SaveTextLines(const QString &path, const QStringList &lines, TextEncoding encoding)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    // The test covers the whole joined text, so one character outside the code page writes the
    // whole file as UTF-8 without a mark. The caller learns this from the return value.
    if (encoding == TextEncoding::Windows1252 && !FitsWindows1252(text))
        encoding = TextEncoding::Utf8;

    QString reason;
    if (!ReplaceFileContent(path, EncodeText(text, encoding), &reason))
        throw EFileError(QStringLiteral("Impossible de créer le fichier \"%1\". %2").arg(path, reason));
    return encoding;
}
