/*
 * Builds the references that kept RTF holds in place of font and colour numbers, and resolves them
 * again. A reference sits between two 0x01 bytes: "F", the charset, a comma and the
 * percent-encoded family; or "C" and the hex RGB value. AppendResolved copies the text between
 * references and asks the writer's callbacks for each number. AppendUnicodeText writes text that
 * reads the same under any code page.
 */
#include "platform/rtf/Kept.h"

namespace Rtf {

namespace {

constexpr char kRef = '\x01';

} // namespace

QByteArray FontRef(const QString &family, int charset)
{
    QByteArray out;
    out += kRef;
    out += 'F';
    out += QByteArray::number(charset);
    out += ',';
    // Percent-encoding turns commas, braces, 0x01 and bytes above ASCII into %hh. The family
    // therefore cannot end the reference early, and the reference stays 7-bit.
    out += family.toUtf8().toPercentEncoding();
    out += kRef;
    return out;
}

QByteArray ColorRef(const QColor &color)
{
    // An invalid colour is written as the plain number 0, not as a reference, so it stays
    // "automatic" whatever the writer's colour table holds.
    if (!color.isValid())
        return QByteArrayLiteral("0");
    QByteArray out;
    out += kRef;
    out += 'C';
    // Alpha is dropped: pure red gives "C" followed by ff0000.
    out += QByteArray::number(color.rgb() & 0xFFFFFF, 16);
    out += kRef;
    return out;
}

void AppendResolved(const QByteArray &kept, QByteArray &out,
                    const std::function<int(const QString &, int)> &font,
                    const std::function<int(const QColor &)> &color)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype start = kept.indexOf(kRef, from);
        const qsizetype end = start < 0 ? -1 : kept.indexOf(kRef, start + 1);
        // A last 0x01 with no partner is copied as plain text along with the rest.
        if (end < 0) {
            out.append(kept.constData() + from, kept.size() - from);
            return;
        }
        out.append(kept.constData() + from, start - from);
        const QByteArray ref = kept.mid(start + 1, end - start - 1);
        int number = 0;
        if (ref.startsWith('F')) {
            const qsizetype comma = ref.indexOf(',');
            const int charset = ref.mid(1, comma - 1).toInt();
            number = font(QString::fromUtf8(QByteArray::fromPercentEncoding(ref.mid(comma + 1))), charset);
        } else if (ref.startsWith('C')) {
            number = color(QColor::fromRgb(QRgb(ref.mid(1).toUInt(nullptr, 16))));
        }
        // A reference that is neither F nor C becomes 0.
        out += QByteArray::number(number);
        from = end + 1;
    }
}

void AppendUnicodeText(const QString &text, QByteArray &out)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // Printable ASCII is written as it is, with RTF's three special characters escaped. Tab,
        // line separator and paragraph separator become their control words.
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == 0x2028) {
            out += "\\line ";
        } else if (c == 0x2029) {
            out += "\\par ";
        } else if (c >= 0x20 && c != 0xFFFC) {
            out += "\\u";
            out += QByteArray::number(int(qint16(c)));
            out += '?';
        }
    }
}

} // namespace Rtf
