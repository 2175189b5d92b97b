#pragma once
// Kept RTF: what the reader keeps of a template without showing it, written
// back by the writer. It is RTF as read, with two changes that let it move
// from one document to another (a snippet appended to a message, a copy
// between editors): font and colour numbers are replaced by references that
// name the font (family and character set) or the colour itself, and the
// writer turns them back into numbers of its own tables; and it is 7-bit
// (bytes above ASCII and \bin payloads come as \'hh).
#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>

namespace Rtf {

// A reference to a font or a colour, standing where the number was.
QByteArray FontRef(const QString &family, int charset);
QByteArray ColorRef(const QColor &color); // an invalid colour stands for "automatic" (0)

// Appends `kept` to `out` with every reference replaced by the number that
// `font` or `color` gives for it.
void AppendResolved(const QByteArray &kept, QByteArray &out,
                    const std::function<int(const QString &family, int charset)> &font,
                    const std::function<int(const QColor &color)> &color);

// Appends text as RTF that reads back as the same characters whatever the
// code page in force: ASCII as is (with \\, \{ and \} escaped), the rest as \uN?.
void AppendUnicodeText(const QString &text, QByteArray &out);

} // namespace Rtf
