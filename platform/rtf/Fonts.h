#pragma once
// The font family the editor is given for a font name read from a document.
//
// Qt resolves every family the system lacks through fontconfig, once per
// name and style (about half a millisecond each here), and its font cache
// walks all its entries each time one is added past its limit: a document of
// thousands of fonts the system lacks froze the window for minutes. A name
// that the system lacks and that its font configuration does not know shows
// in the family fontconfig gives any unknown name; such names can be given
// that family directly, at no cost, and keep their own name for a save in
// the format (kFontNameProperty).
#include <QString>

class QTextCharFormat;

namespace Rtf {

// True when the editor must be given the name itself: the system has the
// family, its font configuration names it (an alias, a substitute), or the
// name is out of what this check can tell (not ASCII, a foundry in brackets).
bool ShowsInItsOwnFamily(const QString &name);

// The family the system shows for a name it does not know.
QString UnknownNameFamily();

// The name of a format's font: the name it was read with when the editor
// shows it in UnknownNameFamily() in its place, else its first family.
QString FontNameOf(const QTextCharFormat &format);

} // namespace Rtf
