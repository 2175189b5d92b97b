/*
 * Converts between RTF's Windows character sets (\fcharset) and code pages, in both directions,
 * through one table that is searched in order. It also names the text converter for a code page
 * and finds the Windows-1252 byte of a character. Each lookup walks its list from the start. A
 * miss gives 0, or nullptr for a converter name, and callers read that as "none".
 */
#include "platform/rtf/Codepages.h"

#include <iterator>

namespace Rtf {

namespace {

struct CharsetEntry {
    int charset;
    int codepage;
};

// The first entry of a code page is the charset a writer names it with.
const CharsetEntry kCharsets[] = {
    {0, 1252},    {2, kSymbolCodepage}, {77, 10000}, {128, 932},  {78, 932},   {129, 949},
    {130, 949},   {134, 936},           {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
    {177, 1255},  {178, 1256},          {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
    {254, 437},   {255, 850},
};

} // namespace

unsigned char Cp1252Byte(char16_t c)
{
    // Windows-1252 bytes 0x80-0x9F; the rest of 0xA0-0xFF is Latin-1.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // From 0xA0 to 0xFF, Windows-1252 and Latin-1 agree, so the character's value is its byte:
    // U+00E9 gives 0xE9.
    if (c >= 0xA0 && c <= 0xFF)
        return static_cast<unsigned char>(c);
    // Only 0x80 to 0x9F differ from Latin-1. The index of the matching entry in `high` is the
    // byte's offset from 0x80.
    for (int i = 0; i < 32; ++i) {
        if (high[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

int CharsetCodepage(int charset)
{
    // The first match wins. Several charsets can name the same code page, but each charset appears
    // once, so this direction gives one answer.
    for (const CharsetEntry &e : kCharsets) {
        if (e.charset == charset)
            return e.codepage;
    }
    return 0;
}

int CodepageCharset(int codepage)
{
    // A code page named by several charsets gives the first of them in kCharsets. The order of the
    // table therefore decides which charset a save writes.
    for (const CharsetEntry &e : kCharsets) {
        if (e.codepage == codepage)
            return e.charset;
    }
    return 0;
}

const char *CodepageName(int codepage)
{
    // Lists.cpp gives these names to QStringDecoder. A code page not listed here gets nullptr, and
    // that caller then falls back to windows-1252.
    switch (codepage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 10006: return "x-mac-greek";
    case 10007: return "x-mac-cyrillic";
    case 10029: return "x-mac-ce";
    case 10081: return "x-mac-turkish";
    case 20866: return "KOI8-R";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 28597: return "ISO-8859-7";
    case 28605: return "ISO-8859-15";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

} // namespace Rtf
