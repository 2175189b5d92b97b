// Placeholder codec until the real reader and writer land.
#include "platform/RtfCodec.h"

#include <QTextCursor>
#include <QTextDocument>

namespace Rtf {

// Leading and trailing whitespace is ignored, so data with blank space before the RTF header still
// counts as RTF.
bool LooksLikeRtf(const QByteArray &data)
{
    return data.trimmed().startsWith("{\\rtf");
}

bool Read(const QByteArray &data, QTextCursor &cursor, const QTextCharFormat &defaultFormat)
{
    if (!LooksLikeRtf(data))
        return false;
    // Each byte becomes one Latin-1 character in the default format, header and braces included.
    cursor.insertText(QString::fromLatin1(data), defaultFormat);
    return true;
}

QByteArray Write(const QTextDocument &document, const QTextCharFormat &)
{
    // Wraps the document's plain text, converted to Latin-1, in an RTF header and a closing brace.
    return "{\\rtf1\\ansi " + document.toPlainText().toLatin1() + "}";
}

} // namespace Rtf
