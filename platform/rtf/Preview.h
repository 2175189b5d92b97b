#pragma once
// The beginning of a template's text, read fast: what a tooltip shows of a
// file. Only the text is read (no document is built); the reading stops as
// soon as enough text is found, so the cost does not grow with the file.
#include <QByteArray>
#include <QString>

namespace Rtf {

// The first `maxLines` lines or `maxChars` characters of the text of RTF
// `data`, with "…" after them when the text goes on. Hidden text, fields'
// instructions, pictures and every destination a reader does not show are
// left out; paragraphs and line breaks end lines, cells are parted by tabs.
// `full` tells whether that much text was found (the data may hold more).
QString PreviewText(const QByteArray &data, int maxChars = 1000, int maxLines = 20, bool *full = nullptr);

} // namespace Rtf
