#pragma once
// Pictures in templates: a large logo and many small pictures, loaded
// headless and into a shown editor, and saved, beside a letter of text of
// the same size; and the peak memory of causelin-export on a template that
// is mostly a picture.

// Prints the figures.
void RunPictureShapes();

#include <QByteArray>

// A short letter signed with a logo that is one PNG picture of about
// `logoBytes`, in hex as office suites write it.
QByteArray LogoTemplate(int logoBytes);
