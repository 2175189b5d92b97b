#pragma once
// Copier on a template: the whole command in the main window (export, the web
// view's copy, the clipboard, _DERNIER.RTF, the list re-read), beside what the
// e-mail export alone takes.
#include <QString>

// Milliseconds of the best of three Copier runs on the template `file`,
// opened in a shown main window whose application folder is a temporary one;
// the bytes of the HTML put on the clipboard in htmlBytes. Negative when the
// file does not open.
double CopierMs(const QString &file, qint64 *htmlBytes);
