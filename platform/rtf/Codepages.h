#pragma once
// Code pages of RTF text: the Windows character sets of \fcharset, the code
// pages of \ansicpg and \cpg, and the converter names that decode them.

namespace Rtf {

// Stands for a symbol font (\fcharset2): bytes map to U+F000 + byte.
constexpr int kSymbolCodepage = 42;

// The code page of a font's \fcharset; 0 when the charset names none.
int CharsetCodepage(int charset);
// The \fcharset that names a code page; 0 (ANSI) when none does.
int CodepageCharset(int codepage);
// The converter name of a code page, or nullptr when we have none.
const char *CodepageName(int codepage);
// The Windows-1252 byte of a character above ASCII, or 0 when there is none.
unsigned char Cp1252Byte(char16_t c);

} // namespace Rtf
