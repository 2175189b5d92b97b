#include "platform/rtf/Pictures.h"
#include "platform/rtf/Tokenizer.h"
#include "platform/rtf/Codec.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <string_view>

namespace Rtf {

namespace {

constexpr qreal kTwipsPerPixel = 15.0;
// Hex digits per line of a picture's data as the writer writes it.
constexpr int kBytesPerLine = 64;
// A picture is decoded at the size shown, but never to more pixels than this
// (a larger picture is drawn scaled up from it).
constexpr qint64 kMaxDecodedPixels = 8 * 1024 * 1024;
// Beyond this a picture whose decoder cannot scale while decoding is not decoded.
constexpr qint64 kMaxFullDecodeBytes = 128 * 1024 * 1024;
// What the decoded pictures may hold, in bytes.
constexpr qint64 kCacheBytes = 64 * 1024 * 1024;
// Either side of a picture's image, as Qt's decoders accept it.
constexpr int kMaxImageSide = 32767;
// The frame shown for a picture whose size is unknown.
constexpr qreal kDefaultSide = 32;
constexpr char kPlace = '\x02';


void appendEscaped(uchar b, QByteArray &out)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\'";
    out += hex[b >> 4];
    out += hex[b & 15];
}

// The image format the bytes are in, from their first bytes; null when Qt
// is not to decode them.
const char *imageFormatOf(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (data.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return "gif";
    if (data.startsWith("BM"))
        return "bmp";
    return nullptr;
}

quint32 readLe32(const QByteArray &d, int at)
{
    if (d.size() < at + 4)
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 readLe16(const QByteArray &d, int at)
{
    if (d.size() < at + 2)
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(d.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// A device-independent bitmap (\dibitmap) is a BMP file without its file
// header: the header is put in front so that Qt's BMP decoder reads it.
QByteArray dibAsBmp(const QByteArray &dib)
{
    if (dib.startsWith("BM"))
        return dib;
    const quint32 headerSize = readLe32(dib, 0);
    if (headerSize != 12 && headerSize < 40)
        return QByteArray();
    const bool core = headerSize == 12;
    const int bitCount = core ? readLe16(dib, 10) : readLe16(dib, 14);
    const quint32 used = core ? 0 : readLe32(dib, 32);
    const quint32 compression = core ? 0 : readLe32(dib, 16);
    qint64 colors = used ? used : (bitCount <= 8 ? (1 << bitCount) : 0);
    qint64 offset = 14 + qint64(headerSize) + colors * (core ? 3 : 4);
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16; // the colour masks after the header
    if (colors > 256 || offset > 14 + dib.size())
        return QByteArray();
    QByteArray bmp;
    bmp.reserve(14 + dib.size());
    const quint32 fileSize = quint32(qMin<qint64>(14 + dib.size(), 0xFFFFFFFF));
    const char header[14] = {'B', 'M', char(fileSize), char(fileSize >> 8), char(fileSize >> 16), char(fileSize >> 24),
                             0, 0, 0, 0, char(offset), char(offset >> 8), char(offset >> 16), char(offset >> 24)};
    bmp.append(header, 14);
    bmp.append(dib);
    return bmp;
}

// A DIB header's size, as one of the known headers has it.
bool dibHeaderAt(const QByteArray &d, qint64 at)
{
    if (at < 0 || at + 40 > d.size())
        return false;
    const quint32 size = readLe32(d, int(at));
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// The bitmap a metafile draws, as a DIB: most metafiles of word processors
// and mail programs are a bitmap put on the page by one record (a pasted
// picture, a scanned logo). The largest such bitmap; empty when the
// metafile holds none (drawings, text): Qt draws no metafile itself.
QByteArray metafileBitmap(const QByteArray &data, PictureType type)
{
    QByteArray best;
    const qint64 n = data.size();
    if (type == PictureType::Wmf) {
        qint64 at = 0;
        if (data.startsWith("\xD7\xCD\xC6\x9A"))
            at = 22; // the placeable header
        if (at + 18 > n)
            return QByteArray();
        at += qint64(readLe16(data, int(at) + 2)) * 2; // the header, in words
        while (at + 6 <= n) {
            const qint64 size = qint64(readLe32(data, int(at))) * 2;
            const quint16 function = readLe16(data, int(at) + 4);
            if (size < 6 || at + size > n)
                break;
            // META_STRETCHDIB, META_DIBSTRETCHBLT, META_DIBBITBLT: the DIB
            // follows their fixed fields.
            qint64 dib = -1;
            if (function == 0x0F43)
                dib = at + 28;
            else if (function == 0x0B41)
                dib = at + 26;
            else if (function == 0x0940)
                dib = at + 22;
            if (dib > 0 && dibHeaderAt(data, dib) && size - (dib - at) > best.size())
                best = data.mid(dib, size - (dib - at));
            if (function == 0)
                break; // META_EOF
            at += size;
        }
        return best;
    }
    if (type == PictureType::Emf) {
        qint64 at = 0;
        while (at + 8 <= n) {
            const quint32 record = readLe32(data, int(at));
            const qint64 size = readLe32(data, int(at) + 4);
            if (size < 8 || at + size > n)
                break;
            // EMR_SETDIBITSTODEVICE, EMR_STRETCHDIBITS; EMR_BITBLT, EMR_STRETCHBLT:
            // where their bitmap's header and bits are, within the record.
            const qint64 fields = record == 0x50 || record == 0x51 ? 48 : record == 0x4C || record == 0x4D ? 84 : -1;
            if (fields > 0 && fields + 16 <= size) {
                const qint64 offBmi = readLe32(data, int(at + fields)), cbBmi = readLe32(data, int(at + fields + 4));
                const qint64 offBits = readLe32(data, int(at + fields + 8)), cbBits = readLe32(data, int(at + fields + 12));
                if (cbBmi >= 12 && cbBits > 0 && offBmi + cbBmi <= size && offBits + cbBits <= size
                    && dibHeaderAt(data, at + offBmi) && cbBmi + cbBits > best.size())
                    best = data.mid(at + offBmi, cbBmi) + data.mid(at + offBits, cbBits);
            }
            if (record == 14)
                break; // EMR_EOF
            at += size;
        }
        return best;
    }
    return QByteArray();
}

// The pixel size a picture's bytes claim, read from their header without decoding them.
QSize claimedSize(const QByteArray &data, PictureType type)
{
    if (type == PictureType::Dib && !data.startsWith("BM")) {
        if (readLe32(data, 0) == 12)
            return QSize(readLe16(data, 4), readLe16(data, 6));
        const qint64 w = qint32(readLe32(data, 4));
        const qint64 h = qint32(readLe32(data, 8));
        return QSize(int(qBound<qint64>(0, w, qint64(INT_MAX))), int(qBound<qint64>(0, std::abs(h), qint64(INT_MAX))));
    }
    const char *format = imageFormatOf(data);
    if (!format)
        return QSize();
    QByteArray bytes = data; // shared, not copied
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

bool drawableType(PictureType type)
{
    return type == PictureType::Png || type == PictureType::Jpeg || type == PictureType::Dib
        || type == PictureType::Unknown;
}

// Keeps a size within kMaxPictureSide either way, its proportions kept.
QSizeF bounded(QSizeF size)
{
    if (!(size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height())))
        return QSizeF();
    const qreal factor = qMin(1.0, qMin(kMaxPictureSide / size.width(), kMaxPictureSide / size.height()));
    return QSizeF(qMax<qreal>(1, size.width() * factor), qMax<qreal>(1, size.height() * factor));
}

int hashOf(const QByteArray &data, const QByteArray &kept)
{
    return int(qHash(data) ^ (qHash(kept) * 31));
}

// The image of a picture Qt made itself (from HTML): the document's resource.
QImage resourceImage(const QTextImageFormat &format, const QTextDocument *document)
{
    if (!document || format.name().isEmpty())
        return QImage();
    const QVariant v = document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (v.userType() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.userType() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    if (v.userType() == QMetaType::QByteArray)
        return QImage::fromData(v.toByteArray());
    return QImage();
}

int g_decoded = 0;

// Decodes bytes at a size (never larger than the picture's own, nor than
// kMaxDecodedPixels); null when they are not a picture Qt draws, are broken,
// or claim more than may be allocated.
QImage decode(const QByteArray &data, PictureType type, QSize want)
{
    if (type == PictureType::Wmf || type == PictureType::Emf) {
        const QByteArray dib = metafileBitmap(data, type);
        return dib.isEmpty() ? QImage() : decode(dib, PictureType::Dib, want);
    }
    if (!drawableType(type))
        return QImage();
    QByteArray bytes = type == PictureType::Dib ? dibAsBmp(data) : data;
    const char *format = imageFormatOf(bytes);
    if (!format)
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    const QSize source = reader.size();
    if (source.width() <= 0 || source.height() <= 0 || source.width() > kMaxImageSide
        || source.height() > kMaxImageSide)
        return QImage();
    const qint64 fullBytes = qint64(source.width()) * source.height() * 4;
    const qint64 limit = QImageReader::allocationLimit() > 0
        ? qMin<qint64>(kMaxFullDecodeBytes, qint64(QImageReader::allocationLimit()) * 1024 * 1024)
        : kMaxFullDecodeBytes;
    // Only the JPEG decoder decodes at a smaller size; the others decode
    // the whole picture first.
    if (fullBytes > limit && std::strcmp(format, "jpeg") != 0)
        return QImage();
    if (!want.isValid() || want.width() > source.width() || want.height() > source.height())
        want = source;
    const qint64 pixels = qint64(want.width()) * want.height();
    if (pixels > kMaxDecodedPixels) {
        const qreal f = std::sqrt(qreal(kMaxDecodedPixels) / pixels);
        want = QSize(qMax(1, int(want.width() * f)), qMax(1, int(want.height() * f)));
    }
    if (want != source)
        reader.setScaledSize(want);
    ++g_decoded;
    return reader.read();
}

struct CacheKey {
    int hash;
    qsizetype bytes;
    int type;
    int width, height;
    bool operator==(const CacheKey &o) const
    {
        return hash == o.hash && bytes == o.bytes && type == o.type && width == o.width && height == o.height;
    }
};

size_t qHash(const CacheKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.hash, k.bytes, k.type, k.width, k.height);
}

// Decoded pictures, by their bytes and size; a null image records a picture
// that cannot be drawn, so that it is not tried again.
QCache<CacheKey, QImage> &imageCache()
{
    static QCache<CacheKey, QImage> cache(kCacheBytes);
    return cache;
}

void appendHexLines(const QByteArray &data, QByteArray &out)
{
    static const char digits[] = "0123456789abcdef";
    const qsizetype n = data.size();
    if (n == 0)
        return;
    const qsizetype lines = (n + kBytesPerLine - 1) / kBytesPerLine;
    const qsizetype start = out.size();
    out.resize(start + n * 2 + lines * 2);
    char *p = out.data() + start;
    const auto *s = reinterpret_cast<const uchar *>(data.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (i % kBytesPerLine == 0) {
            *p++ = '\r';
            *p++ = '\n';
        }
        *p++ = digits[s[i] >> 4];
        *p++ = digits[s[i] & 15];
    }
}

// True when the RTF opens a group with the word, as the reader sees it: "{", maybe "\*", the word.
bool opensWith(QByteArrayView rtf, std::string_view word)
{
    if (rtf.startsWith("{\\*"))
        rtf = rtf.sliced(3);
    else if (rtf.startsWith("{"))
        rtf = rtf.sliced(1);
    else
        return false;
    if (!rtf.startsWith("\\") || !rtf.sliced(1).startsWith(QByteArrayView(word.data(), qsizetype(word.size()))))
        return false;
    const qsizetype after = 1 + qsizetype(word.size());
    return rtf.size() == after || !QChar::isLetter(uchar(rtf.at(after)));
}

// True when the kept RTF is a \shppict group with the \nonshppict group
// that the reader joined to it.
bool joinedPair(const QByteArray &kept)
{
    int depth = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const char c = kept.at(i);
        if (c == '\\')
            ++i; // an escaped brace is no group
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return opensWith(QByteArrayView(kept).sliced(i + 1), "nonshppict");
    }
    return false;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? png : QByteArray();
}

} // namespace

// --- Reading ------------------------------------------------------------------

void PictureReader::start(const Token &w, bool starred, const QTextCharFormat &base, References references)
{
    m_kept.clear();
    m_slots.clear();
    m_groups.clear();
    m_objw = m_objh = 0;
    m_objscalex = m_objscaley = 100;
    for (int i = 0; i < 4; ++i) {
        m_shape[i] = 0;
        m_shapeSeen[i] = false;
    }
    m_base = base;
    m_references = std::move(references);
    m_pending = false;
    m_pair = w.is("shppict");
    join(w, starred);
}

void PictureReader::join(const Token &w, bool starred)
{
    m_pending = false;
    m_reading = true;
    m_kept += starred ? "{\\*" : "{";
    m_groups.push_back(-1);
    m_groupOpened = true;
    word(w);
}

void PictureReader::word(const Token &t)
{
    const std::string_view w(t.data, size_t(t.size));
    const bool opens = m_groupOpened;
    m_groupOpened = false;
    if (opens && (w == "pict" || w == "objdata")) {
        Slot slot;
        slot.picture = w == "pict";
        if (!slot.picture)
            slot.type = PictureType::ObjectData;
        m_slots.push_back(slot);
        m_groups.back() = int(m_slots.size() - 1);
    }
    const int index = m_groups.back();
    const int v = t.hasParam ? t.param : 0;
    if (index >= 0 && m_slots[size_t(index)].picture) {
        Slot &s = m_slots[size_t(index)];
        static const std::pair<std::string_view, PictureType> kTypes[] = {
            {"pngblip", PictureType::Png}, {"jpegblip", PictureType::Jpeg}, {"emfblip", PictureType::Emf},
            {"wmetafile", PictureType::Wmf}, {"dibitmap", PictureType::Dib}, {"wbitmap", PictureType::Bitmap},
            {"macpict", PictureType::MacPict}, {"pmmetafile", PictureType::Os2Metafile}};
        for (const auto &[name, type] : kTypes) {
            if (w == name)
                s.type = type;
        }
        if (w == "picw") s.picw = v;
        else if (w == "pich") s.pich = v;
        else if (w == "picwgoal") s.goalw = v;
        else if (w == "pichgoal") s.goalh = v;
        else if (w == "picscalex") s.scalex = v;
        else if (w == "picscaley") s.scaley = v;
        else if (w == "piccropl") s.cropl = v;
        else if (w == "piccropr") s.cropr = v;
        else if (w == "piccropt") s.cropt = v;
        else if (w == "piccropb") s.cropb = v;
    } else if (w == "objw") {
        m_objw = v;
    } else if (w == "objh") {
        m_objh = v;
    } else if (w == "objscalex") {
        m_objscalex = v;
    } else if (w == "objscaley") {
        m_objscaley = v;
    } else if (w.size() > 3 && w.substr(0, 3) == "shp") {
        static const std::string_view kSides[] = {"shpleft", "shptop", "shpright", "shpbottom"};
        for (int i = 0; i < 4; ++i) {
            if (w == kSides[i] && !m_shapeSeen[i]) {
                m_shape[i] = v;
                m_shapeSeen[i] = true;
            }
        }
    }
    if (!m_references || !m_references(t, m_kept)) {
        m_kept += '\\';
        m_kept.append(t.data, t.size);
        if (t.hasParam)
            m_kept += QByteArray::number(t.param);
    }
    m_afterWord = true;
}

bool PictureReader::take(const Token &t)
{
    switch (t.kind) {
    case Token::GroupStart:
        m_kept += '{';
        m_groups.push_back(-1);
        m_groupOpened = true;
        m_afterWord = false;
        return false;
    case Token::GroupEnd:
        m_kept += '}';
        m_groups.pop_back();
        m_groupOpened = false;
        m_afterWord = false;
        if (!m_groups.empty())
            return false;
        m_reading = false;
        m_pending = m_pair;
        m_pair = false; // a \nonshppict joins once
        return true;
    case Token::ControlWord:
        word(t);
        return false;
    case Token::ControlSymbol:
        if (t.param == '*') { // the group stays open to the word that names it
            m_kept += "\\*";
            m_afterWord = false;
            return false;
        }
        // A symbol that is not kept does not stand between a group and its word.
        if (t.param > 0x20 && t.param < 0x7F && t.param != '\'') {
            m_kept += '\\';
            m_kept += char(t.param);
            m_afterWord = false;
            m_groupOpened = false;
        }
        return false;
    case Token::HexByte:
        m_groupOpened = false;
        appendEscaped(uchar(t.param), m_kept);
        m_afterWord = false;
        return false;
    case Token::Text:
    case Token::Binary: {
        const int index = m_groups.back();
        if (index >= 0) {
            appendData(m_slots[size_t(index)], index, t.data, t.size, t.kind == Token::Text);
            m_groupOpened = false;
        } else if (t.kind == Token::Text) {
            // Control characters alone are not kept: a word after them still opens the group.
            if (keepText(t.data, t.size))
                m_groupOpened = false;
        } else if (t.size > 0) {
            for (int i = 0; i < t.size; ++i)
                appendEscaped(uchar(t.data[i]), m_kept);
            m_afterWord = false;
            m_groupOpened = false;
        }
        return false;
    }
    case Token::End:
        return false;
    }
    return false;
}

void PictureReader::appendData(Slot &slot, int index, const char *data, int size, bool hex)
{
    const qsizetype before = slot.data.size();
    if (hex) {
        slot.data.resize(before + size / 2 + 1);
        char *out = slot.data.data() + before;
        for (int i = 0; i < size; ++i) {
            const int v = HexValue(data[i]);
            if (v < 0)
                continue;
            if (slot.nibble < 0) {
                slot.nibble = v;
            } else {
                *out++ = char(slot.nibble << 4 | v);
                slot.nibble = -1;
            }
        }
        slot.data.resize(out - slot.data.constData());
    } else {
        slot.data.append(data, size);
    }
    if (!slot.placed && slot.data.size() > before) { // a lone digit is no byte yet
        m_kept += kPlace;
        m_kept += QByteArray::number(index);
        m_kept += kPlace;
        slot.placed = true;
        m_afterWord = false;
    }
}

// Text kept as read, 7-bit: bytes above ASCII as \'hh.
bool PictureReader::keepText(const char *data, int size)
{
    bool kept = false;
    for (int i = 0; i < size; ++i) {
        const auto b = uchar(data[i]);
        if (b >= 0x80) {
            appendEscaped(b, m_kept);
        } else if (b >= 0x20 || b == '\t') {
            if (m_afterWord) // the word's delimiter, where text follows it
                m_kept += ' ';
            m_kept += char(b);
        } else {
            continue; // control characters are dropped
        }
        m_afterWord = false;
        kept = true;
    }
    return kept;
}

QTextImageFormat PictureReader::finish()
{
    while (!m_groups.empty()) { // a file cut short: its groups close here
        m_kept += '}';
        m_groups.pop_back();
    }
    m_reading = m_pending = m_pair = false;

    // The picture shown: the first that Qt draws, else the first.
    int shown = -1;
    for (size_t i = 0; i < m_slots.size() && shown < 0; ++i) {
        Slot &s = m_slots[i];
        if (!s.picture)
            continue;
        if (s.type == PictureType::Unknown || s.type == PictureType::Png || s.type == PictureType::Jpeg) {
            // The bytes tell what they are better than a missing or wrong word.
            const char *f = imageFormatOf(s.data);
            if (f && std::strcmp(f, "png") == 0)
                s.type = PictureType::Png;
            else if (f && std::strcmp(f, "jpeg") == 0)
                s.type = PictureType::Jpeg;
            if (f)
                shown = int(i);
        } else if (s.type == PictureType::Dib && !s.data.isEmpty()) {
            shown = int(i);
        }
    }
    for (size_t i = 0; i < m_slots.size() && shown < 0; ++i) {
        if (m_slots[i].picture)
            shown = int(i);
    }

    // The bytes shown take the place numbered 0, the others 1, 2... in their order.
    QVector<int> number(int(m_slots.size()), 0);
    QVariantList more;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (int(i) != shown && m_slots[i].placed) {
            more.append(m_slots[i].data);
            number[int(i)] = int(more.size());
        }
    }
    QByteArray kept;
    kept.reserve(m_kept.size());
    for (qsizetype from = 0;;) {
        const qsizetype at = m_kept.indexOf(kPlace, from);
        const qsizetype end = at < 0 ? -1 : m_kept.indexOf(kPlace, at + 1);
        if (end < 0) {
            kept.append(m_kept.constData() + from, m_kept.size() - from);
            break;
        }
        kept.append(m_kept.constData() + from, at - from);
        const int index = m_kept.mid(at + 1, end - at - 1).toInt();
        kept += kPlace;
        kept += QByteArray::number(number.value(index));
        kept += kPlace;
        from = end + 1;
    }

    QTextCharFormat base = m_base;
    base.setObjectType(QTextFormat::ImageObject);
    QTextImageFormat format = base.toImageFormat();
    QByteArray data;
    PictureType type = PictureType::Unknown;
    QSizeF size;
    QRectF crop;
    if (shown >= 0) {
        Slot &s = m_slots[size_t(shown)];
        s.data.squeeze();
        data = s.data;
        type = s.type;
        // The size shown: the goal in twips, else the picture's own size
        // (pixels of a bitmap, hundredths of a millimetre of a metafile),
        // less the cropped parts, times the scale.
        const bool metafile = type == PictureType::Emf || type == PictureType::Wmf || type == PictureType::Os2Metafile;
        QSizeF natural(s.picw > 0 ? s.picw : 0, s.pich > 0 ? s.pich : 0);
        if (metafile)
            natural = natural * 96.0 / 2540.0;
        if ((s.goalw <= 0 || s.goalh <= 0) && drawableType(type)) {
            const QSize claimed = claimedSize(data, type);
            if (claimed.width() > 0 && claimed.height() > 0)
                natural = QSizeF(claimed);
        }
        QSizeF whole(s.goalw > 0 ? s.goalw / kTwipsPerPixel : natural.width(),
                     s.goalh > 0 ? s.goalh / kTwipsPerPixel : natural.height());
        const qreal l = s.cropl / kTwipsPerPixel, r = s.cropr / kTwipsPerPixel;
        const qreal t = s.cropt / kTwipsPerPixel, b = s.cropb / kTwipsPerPixel;
        const QSizeF visible(whole.width() - l - r, whole.height() - t - b);
        // A crop that leaves (next to) nothing is not drawn magnified: it is ignored.
        if ((l || r || t || b) && whole.width() > 0 && whole.height() > 0
            && visible.width() >= whole.width() / 1000 && visible.height() >= whole.height() / 1000) {
            crop = QRectF(l / whole.width(), t / whole.height(), visible.width() / whole.width(),
                          visible.height() / whole.height());
            whole = visible;
        }
        size = QSizeF(whole.width() * (s.scalex > 0 ? s.scalex : 100) / 100.0,
                      whole.height() * (s.scaley > 0 ? s.scaley : 100) / 100.0);
    } else if (m_objw > 0 && m_objh > 0) {
        // An object with no picture shows as a frame of its size, and a shape too.
        size = QSizeF(m_objw / kTwipsPerPixel * (m_objscalex > 0 ? m_objscalex : 100) / 100.0,
                      m_objh / kTwipsPerPixel * (m_objscaley > 0 ? m_objscaley : 100) / 100.0);
    }
    // A shape shows its picture stretched to the shape's own size.
    const QSizeF shape = QSizeF(qreal(m_shape[2]) - m_shape[0], qreal(m_shape[3]) - m_shape[1]) / kTwipsPerPixel;
    if (m_shapeSeen[0] && m_shapeSeen[1] && m_shapeSeen[2] && m_shapeSeen[3] && shape.width() > 0
        && shape.height() > 0)
        size = shape;
    size = bounded(size);
    if (size.isValid()) {
        format.setWidth(size.width());
        format.setHeight(size.height());
    }
    format.setProperty(kPictureDataProperty, data);
    format.setProperty(kPictureTypeProperty, int(type));
    format.setProperty(kPictureRtfProperty, kept);
    if (!more.isEmpty())
        format.setProperty(kPictureMoreDataProperty, more);
    if (crop.isValid())
        format.setProperty(kPictureCropProperty, crop);
    format.setProperty(kPictureHashProperty, hashOf(data, kept));

    m_kept.clear();
    m_slots.clear();
    m_base = QTextCharFormat();
    m_references = nullptr;
    return format;
}

// --- Writing ------------------------------------------------------------------

bool AppendPicture(const QTextImageFormat &format, const QTextDocument *document, QByteArray &out,
                   const std::function<void(const QByteArray &, QByteArray &)> &appendKept, bool afterLoneShppict)
{
    const QByteArray kept = format.property(kPictureRtfProperty).toByteArray();
    const QByteArray data = format.property(kPictureDataProperty).toByteArray();
    if (!kept.isEmpty()) {
        if (afterLoneShppict && opensWith(kept, "nonshppict"))
            out += "{}";
        const QVariantList more = format.property(kPictureMoreDataProperty).toList();
        for (qsizetype from = 0;;) {
            const qsizetype at = kept.indexOf(kPlace, from);
            const qsizetype end = at < 0 ? -1 : kept.indexOf(kPlace, at + 1);
            if (end < 0) {
                appendKept(kept.mid(from), out);
                return opensWith(kept, "shppict") && !joinedPair(kept);
            }
            appendKept(kept.mid(from, at - from), out);
            const int n = kept.mid(at + 1, end - at - 1).toInt();
            appendHexLines(n == 0 ? data : more.value(n - 1).toByteArray(), out);
            from = end + 1;
        }
    }

    // A picture made in the editor, or by Qt: a PNG (or the JPEG it holds).
    QByteArray bytes = data;
    const char *kind = imageFormatOf(bytes);
    if (!kind || (std::strcmp(kind, "png") != 0 && std::strcmp(kind, "jpeg") != 0)) {
        const QImage image = bytes.isEmpty() ? resourceImage(format, document)
                                             : decode(bytes, PictureType::Unknown, QSize());
        bytes = image.isNull() ? QByteArray() : pngOf(image);
        kind = "png";
    }
    if (bytes.isEmpty())
        return false;
    const QSize pixels = claimedSize(bytes, PictureType::Png);
    QSizeF shown(format.width() > 0 ? format.width() : pixels.width(),
                 format.height() > 0 ? format.height() : pixels.height());
    out += std::strcmp(kind, "jpeg") == 0 ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    out += "\\picw" + QByteArray::number(pixels.width()) + "\\pich" + QByteArray::number(pixels.height());
    out += "\\picwgoal" + QByteArray::number(qRound(shown.width() * kTwipsPerPixel));
    out += "\\pichgoal" + QByteArray::number(qRound(shown.height() * kTwipsPerPixel));
    appendHexLines(bytes, out);
    out += '}';
    return false;
}

QTextCharFormat WithoutPicture(QTextCharFormat format)
{
    for (int p = kPictureDataProperty; p <= QTextFormat::UserProperty + 19; ++p)
        format.clearProperty(p);
    for (int p : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                  int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality), int(QTextFormat::ImageTitle),
                  int(QTextFormat::ImageAltText)})
        format.clearProperty(p);
    return format;
}

void InsertPicture(QTextCursor &cursor, const QImage &image)
{
    if (cursor.isNull() || image.isNull())
        return;
    const QByteArray png = pngOf(image);
    if (png.isEmpty())
        return;
    // The text's format, without what a picture next to the cursor carries.
    QTextCharFormat base = WithoutPicture(cursor.charFormat());
    base.setObjectType(QTextFormat::ImageObject);
    QTextImageFormat format = base.toImageFormat();
    const QSizeF size = bounded(QSizeF(image.size()));
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setProperty(kPictureDataProperty, png);
    format.setProperty(kPictureTypeProperty, int(PictureType::Png));
    format.setProperty(kPictureHashProperty, hashOf(png, QByteArray()));
    cursor.insertImage(format);
}

// --- Showing ------------------------------------------------------------------

QSizeF PictureSize(const QTextImageFormat &format, const QTextDocument *document)
{
    const QSizeF given(format.width(), format.height());
    if (given.width() > 0 && given.height() > 0)
        return bounded(given);
    if (!format.hasProperty(kPictureDataProperty)) {
        // Qt's own picture: its image, at the width or height it is given.
        const QImage image = resourceImage(format, document);
        if (!image.isNull()) {
            QSizeF size = image.deviceIndependentSize();
            if (given.width() > 0)
                size = QSizeF(given.width(), size.height() * given.width() / size.width());
            else if (given.height() > 0)
                size = QSizeF(size.width() * given.height() / size.height(), given.height());
            return bounded(size);
        }
    }
    return QSizeF(kDefaultSide, kDefaultSide);
}

QImage PictureImage(const QTextImageFormat &format, const QSize &size, const QTextDocument *document)
{
    if (!format.hasProperty(kPictureDataProperty)) {
        const QImage image = resourceImage(format, document);
        return image.isNull() || image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio,
                                                                             Qt::SmoothTransformation);
    }
    const QByteArray data = format.property(kPictureDataProperty).toByteArray();
    const auto type = PictureType(format.intProperty(kPictureTypeProperty));
    const CacheKey key{format.hasProperty(kPictureHashProperty) ? format.intProperty(kPictureHashProperty)
                                                                : int(qHash(data)),
                       data.size(), int(type), size.width(), size.height()};
    QCache<CacheKey, QImage> &cache = imageCache();
    if (const QImage *cached = cache.object(key))
        return *cached;
    const QImage image = decode(data, type, size);
    cache.insert(key, new QImage(image), qMax<qsizetype>(64, image.sizeInBytes()));
    return image;
}

int PicturesDecoded()
{
    return g_decoded;
}

QSizeF PictureHandler::intrinsicSize(QTextDocument *document, int, const QTextFormat &format)
{
    return PictureSize(format.toImageFormat(), document);
}

void PictureHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                                const QTextFormat &format)
{
    const QTextImageFormat f = format.toImageFormat();
    // A cropped picture is drawn whole, its shown part in the rectangle.
    QRectF whole = rect;
    const QRectF crop = f.property(kPictureCropProperty).toRectF();
    if (crop.width() > 0 && crop.height() > 0) {
        whole.setSize(QSizeF(rect.width() / crop.width(), rect.height() / crop.height()));
        whole.moveTopLeft(QPointF(rect.left() - crop.left() * whole.width(), rect.top() - crop.top() * whole.height()));
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSizeF want = whole.size() * ratio;
    const QSize pixels(int(qBound<qreal>(1, std::ceil(want.width()), kMaxImageSide)),
                       int(qBound<qreal>(1, std::ceil(want.height()), kMaxImageSide)));
    const QImage image = PictureImage(f, pixels, document);
    painter->save();
    if (image.isNull()) {
        painter->setPen(QColor(0xC8, 0xC8, 0xC8));
        painter->setBrush(QColor(0xF4, 0xF4, 0xF4));
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter->setClipRect(rect, Qt::IntersectClip);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(whole, image);
    }
    painter->restore();
}

} // namespace Rtf
