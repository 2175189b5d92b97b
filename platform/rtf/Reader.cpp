#include "platform/rtf/Reader.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Codepages.h"
#include "platform/rtf/CharKinds.h"
#include "platform/rtf/Kept.h"
#include "platform/rtf/Fonts.h"
#include "platform/rtf/LongParagraphs.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace Rtf {

namespace {

// Groups nested deeper than this are skipped whole, so that absurd nesting
// costs neither memory nor time (real documents stay below a few thousand).
constexpr int kMaxDepth = 16384;
// Twips per pixel at 96 dots per inch.
constexpr qreal kTwipsPerPixel = 15.0;
// A list level is a quarter inch deeper than the one above it.
constexpr int kListIndentTwips = 360;
// Items per QTextList (see Reader::addListItem).
constexpr int kBulletChunk = 64;
constexpr int kNumberChunk = 1000;
// Fonts of a document given to the editor by their own name, whatever they
// cost Qt to resolve (see Reader::shownFamily).
constexpr int kFontsShownByName = 32;

enum Toggle { Bold, Italic, Strike, StrikeDouble };
enum CharColor { Highlight, ShadingColor, Background, PatternColor, UnderlineColor };

// Field results carry a number that tells adjacent fields apart, in any document.
int g_fieldIds = 0;

// Windows-1252 differs from Latin-1 in 0x80-0x9F only.
const char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Control characters other than the tab carry nothing a reader should keep,
// nor U+FFFC, which stands for an embedded object and is no character of a
// message (the writer leaves it out too).
bool isDroppedControl(char16_t c) { return (c < 0x20 && c != '\t') || c == 0x7F || c == 0xFFFC; }

void appendCp1252(QString &out, const QByteArray &bytes)
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    QChar *dst = out.data() + start;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        const char16_t c = (u >= 0x80 && u < 0xA0) ? kCp1252High[u - 0x80] : char16_t(u);
        if (!isDroppedControl(c))
            *dst++ = QChar(c);
    }
    out.resize(dst - out.constData());
}

QTextListFormat::Style listStyle(Reader::ListKind kind)
{
    switch (kind) {
    case Reader::ListKind::Decimal: return QTextListFormat::ListDecimal;
    case Reader::ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case Reader::ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case Reader::ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case Reader::ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// The target of a HYPERLINK field's instruction: its address (quoted or
// not) and its \\l "anchor", "" when the instruction is not a link.
QString LinkTarget(const QString &instruction)
{
    static const QRegularExpression link(QStringLiteral("^\\s*HYPERLINK\\b(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression argument(
        QStringLiteral("\\G\\s*(?:\\\\([a-zA-Z])\\s*)?(?:\"([^\"]*)\"|([^\\s\"\\\\]+))?"));
    const QRegularExpressionMatch m = link.match(instruction);
    if (!m.hasMatch())
        return QString();
    const QString rest = m.captured(1);
    QString address, anchor;
    qsizetype at = 0;
    while (at < rest.size()) {
        const QRegularExpressionMatch a = argument.match(rest, at);
        if (!a.hasMatch() || a.capturedLength(0) == 0)
            break;
        at = a.capturedEnd(0);
        const QString value = a.captured(2).isNull() ? a.captured(3) : a.captured(2);
        const QString sw = a.captured(1);
        if (sw.isEmpty() && address.isEmpty())
            address = value;
        else if (sw == QLatin1String("l"))
            anchor = value;
    }
    if (!anchor.isEmpty())
        return address + QLatin1Char('#') + anchor;
    return address;
}

} // namespace

struct Reader::Keyword {
    void (Reader::*handler)(const Token &, int);
    int arg;
    bool destination;
};

// Every control word the reader acts on; the others are ignored.
const Reader::Keyword *Reader::findKeyword(const Token &t)
{
    using R = Reader;
    const auto dest = [](Dest d) { return Keyword{&R::kwDestination, int(d), true}; };
    const auto chr = [](char16_t c) { return Keyword{&R::kwChar, int(c), false}; };
    const auto kw = [](void (R::*h)(const Token &, int), int arg = 0) { return Keyword{h, arg, false}; };
    // A picture is read by its own code; a look ahead over a table sees it as one piece of content.
    const auto picture = [] { return Keyword{&R::kwPicture, int(Dest::Picture), true}; };
    static const std::unordered_map<std::string_view, Keyword> table = {
        // Destinations: tables we read, text we keep, text that is not part of the message.
        {"fonttbl", dest(Dest::FontTable)}, {"colortbl", dest(Dest::ColorTable)},
        {"listtable", dest(Dest::ListTable)}, {"listoverridetable", dest(Dest::ListOverrideTable)},
        {"pn", dest(Dest::Pn)}, {"pntext", dest(Dest::PnText)}, {"listtext", dest(Dest::PnText)},
        {"field", kw(&R::kwField)}, {"fldinst", dest(Dest::FieldInstruction)}, {"fldrslt", dest(Dest::Text)},
        {"nesttableprops", dest(Dest::Text)}, {"nonesttables", dest(Dest::Skip)},
        {"upr", dest(Dest::Upr)}, {"ud", dest(Dest::Text)},
        {"stylesheet", dest(Dest::KeptPart)}, {"info", dest(Dest::KeptPart)}, {"wgrffmtfilter", dest(Dest::KeptPart)},
        {"header", dest(Dest::KeptPart)}, {"headerl", dest(Dest::KeptPart)}, {"headerr", dest(Dest::KeptPart)},
        {"headerf", dest(Dest::KeptPart)}, {"footer", dest(Dest::KeptPart)}, {"footerl", dest(Dest::KeptPart)},
        {"footerr", dest(Dest::KeptPart)}, {"footerf", dest(Dest::KeptPart)}, {"pict", picture()},
        {"object", picture()}, {"objdata", dest(Dest::Skip)}, {"shp", picture()}, {"shpgrp", picture()},
        {"shppict", picture()}, {"nonshppict", picture()}, {"filetbl", dest(Dest::KeptPart)},
        {"revtbl", dest(Dest::KeptPart)}, {"rsidtbl", dest(Dest::Skip)}, {"xmlnstbl", dest(Dest::KeptPart)},
        {"generator", dest(Dest::Skip)}, {"themedata", dest(Dest::KeptPart)}, {"datastore", dest(Dest::KeptPart)},
        {"colorschememapping", dest(Dest::KeptPart)}, {"latentstyles", dest(Dest::KeptPart)},
        {"pntxtb", dest(Dest::PnBefore)}, {"pntxta", dest(Dest::PnAfter)}, {"pnseclvl", dest(Dest::Skip)},
        {"bkmkstart", dest(Dest::Kept)}, {"bkmkend", dest(Dest::Kept)}, {"xe", dest(Dest::Kept)},
        {"tc", dest(Dest::Kept)}, {"template", dest(Dest::KeptPart)}, {"docvar", dest(Dest::KeptPart)},
        {"footnote", dest(Dest::Kept)}, {"annotation", dest(Dest::Kept)}, {"atnid", dest(Dest::Kept)},
        {"atnauthor", dest(Dest::Kept)}, {"private", dest(Dest::KeptPart)}, {"userprops", dest(Dest::KeptPart)},
        {"background", dest(Dest::KeptPart)}, {"mmathPr", dest(Dest::KeptPart)}, {"fchars", dest(Dest::KeptPart)},
        {"lchars", dest(Dest::KeptPart)}, {"pgdsctbl", dest(Dest::KeptPart)}, {"listpicture", dest(Dest::KeptPart)},
        {"ftnsep", dest(Dest::KeptPart)}, {"ftnsepc", dest(Dest::KeptPart)}, {"aftnsep", dest(Dest::KeptPart)},
        {"aftnsepc", dest(Dest::KeptPart)}, {"ftncn", dest(Dest::KeptPart)}, {"aftncn", dest(Dest::KeptPart)},
        // Characters.
        {"tab", chr('\t')}, {"line", kw(&R::kwLine)}, {"emdash", chr(0x2014)}, {"endash", chr(0x2013)},
        {"lquote", chr(0x2018)}, {"rquote", chr(0x2019)}, {"ldblquote", chr(0x201C)},
        {"rdblquote", chr(0x201D)}, {"bullet", chr(0x2022)}, {"emspace", chr(0x2003)},
        {"enspace", chr(0x2002)}, {"qmspace", chr(0x2005)}, {"zwj", chr(0x200D)}, {"zwnj", chr(0x200C)},
        {"ltrmark", chr(0x200E)}, {"rtlmark", chr(0x200F)},
        // Paragraphs (table cells and rows: ReaderTables.cpp).
        {"par", kw(&R::kwPar)},
        {"sect", kw(&R::kwBreak)}, {"page", kw(&R::kwBreak, 1)}, {"column", kw(&R::kwBreak)},
        {"chftn", kw(&R::kwFootnoteMark)},
        {"pard", kw(&R::kwPard)}, {"plain", kw(&R::kwPlain)},
        {"ql", kw(&R::kwAlign, Qt::AlignLeft)}, {"qr", kw(&R::kwAlign, Qt::AlignRight)},
        {"qc", kw(&R::kwAlign, Qt::AlignHCenter)}, {"qj", kw(&R::kwAlign, Qt::AlignJustify)},
        {"qd", kw(&R::kwAlign, Qt::AlignJustify)},
        {"li", kw(&R::kwIndent, 0)}, {"lin", kw(&R::kwIndent, 0)}, {"ri", kw(&R::kwIndent, 1)},
        {"rin", kw(&R::kwIndent, 1)}, {"fi", kw(&R::kwIndent, 2)}, {"sb", kw(&R::kwIndent, 3)},
        {"sa", kw(&R::kwIndent, 4)},
        // Characters' formatting.
        {"b", kw(&R::kwToggle, Bold)}, {"i", kw(&R::kwToggle, Italic)},
        {"strike", kw(&R::kwToggle, Strike)}, {"striked", kw(&R::kwToggle, StrikeDouble)},
        {"ul", kw(&R::kwUnderline, UnderlineSingle)}, {"uld", kw(&R::kwUnderline, UnderlineDotted)},
        {"uldash", kw(&R::kwUnderline, UnderlineDash)}, {"uldashd", kw(&R::kwUnderline, UnderlineDashDot)},
        {"uldashdd", kw(&R::kwUnderline, UnderlineDashDotDot)}, {"uldb", kw(&R::kwUnderline, UnderlineDouble)},
        {"ulw", kw(&R::kwUnderline, UnderlineWords)}, {"ulwave", kw(&R::kwUnderline, UnderlineWave)},
        {"ulth", kw(&R::kwUnderline, UnderlineThick)}, {"ulthd", kw(&R::kwUnderline, UnderlineThickDotted)},
        {"ulthdash", kw(&R::kwUnderline, UnderlineThickDash)},
        {"ulthdashd", kw(&R::kwUnderline, UnderlineThickDashDot)},
        {"ulthdashdd", kw(&R::kwUnderline, UnderlineThickDashDotDot)},
        {"ulldash", kw(&R::kwUnderline, UnderlineLongDash)}, {"ulthldash", kw(&R::kwUnderline, UnderlineThickLongDash)},
        {"ululdbwave", kw(&R::kwUnderline, UnderlineDoubleWave)}, {"ulhwave", kw(&R::kwUnderline, UnderlineHeavyWave)},
        {"ulnone", kw(&R::kwUnderline, UnderlineNone)}, {"ulc", kw(&R::kwCharColor, UnderlineColor)},
        {"v", kw(&R::kwHidden)}, {"highlight", kw(&R::kwCharColor, Highlight)},
        {"chcbpat", kw(&R::kwCharColor, ShadingColor)}, {"cb", kw(&R::kwCharColor, Background)},
        {"chcfpat", kw(&R::kwCharColor, PatternColor)}, {"chshdng", kw(&R::kwShading)},
        {"up", kw(&R::kwRaise, 1)}, {"dn", kw(&R::kwRaise, -1)},
        {"updnprop", Keyword{&R::kwRaiseScale, 0, true}},
        {"caps", kw(&R::kwCaps, 1)}, {"scaps", kw(&R::kwCaps, 2)},
        // Paragraph properties kept as they were read.
        {"sl", kw(&R::kwLineSpacing, 0)}, {"slmult", kw(&R::kwLineSpacing, 1)},
        {"pagebb", kw(&R::kwLineSpacing, 2)},
        {"super", kw(&R::kwVertical, 1)}, {"sub", kw(&R::kwVertical, 2)},
        {"nosupersub", kw(&R::kwVertical, 0)},
        {"f", kw(&R::kwFont)}, {"fs", kw(&R::kwFontSize)}, {"cf", kw(&R::kwColor)},
        {"red", kw(&R::kwColorComponent, 0)}, {"green", kw(&R::kwColorComponent, 1)},
        {"blue", kw(&R::kwColorComponent, 2)},
        // Text encoding.
        {"u", kw(&R::kwUnicode)}, {"uc", kw(&R::kwUnicodeSkip)},
        {"ansicpg", kw(&R::kwCodepage)}, {"ansi", kw(&R::kwCodepage, 1252)},
        {"mac", kw(&R::kwCodepage, 10000)}, {"pc", kw(&R::kwCodepage, 437)},
        {"pca", kw(&R::kwCodepage, 850)}, {"deff", kw(&R::kwDefaultFont)},
        {"fcharset", kw(&R::kwFontCharset)}, {"cpg", kw(&R::kwFontCodepage)},
        // Lists: Word's list tables and RichEdit's \pn paragraphs.
        {"list", kw(&R::kwList)}, {"listid", kw(&R::kwListId)},
        {"listoverride", kw(&R::kwListOverride)}, {"ls", kw(&R::kwLs)}, {"ilvl", kw(&R::kwIlvl)},
        {"pnlvlblt", kw(&R::kwPnKind, int(ListKind::Bullet))},
        {"pnlvlbody", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pnlvlcont", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pnlvl", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pndec", kw(&R::kwPnKind, int(ListKind::Decimal))},
        {"pnlcltr", kw(&R::kwPnKind, int(ListKind::LowerAlpha))},
        {"pnucltr", kw(&R::kwPnKind, int(ListKind::UpperAlpha))},
        {"pnlcrm", kw(&R::kwPnKind, int(ListKind::LowerRoman))},
        {"pnucrm", kw(&R::kwPnKind, int(ListKind::UpperRoman))}, {"pnstart", kw(&R::kwPnStart)},
        // Paragraph, document and section words kept as they were read.
        {"keep", kw(&R::kwParaKept)}, {"keepn", kw(&R::kwParaKept)}, {"widctlpar", kw(&R::kwParaKept)},
        {"nowidctlpar", kw(&R::kwParaKept)}, {"hyphpar", kw(&R::kwParaKept)}, {"nocwrap", kw(&R::kwParaKept)},
        {"nooverflow", kw(&R::kwParaKept)}, {"aspalpha", kw(&R::kwParaKept)}, {"aspnum", kw(&R::kwParaKept)},
        {"faauto", kw(&R::kwParaKept)}, {"fahang", kw(&R::kwParaKept)}, {"facenter", kw(&R::kwParaKept)},
        {"faroman", kw(&R::kwParaKept)}, {"favar", kw(&R::kwParaKept)}, {"fafixed", kw(&R::kwParaKept)},
        {"adjustright", kw(&R::kwParaKept)}, {"adjustleft", kw(&R::kwParaKept)}, {"sbauto", kw(&R::kwParaKept)},
        {"saauto", kw(&R::kwParaKept)}, {"contextualspace", kw(&R::kwParaKept)}, {"outlinelevel",
        kw(&R::kwParaKept)}, {"s", kw(&R::kwParaKept)}, {"tx", kw(&R::kwParaKept)}, {"tqr", kw(&R::kwParaKept)},
        {"tqc", kw(&R::kwParaKept)}, {"tqdec", kw(&R::kwParaKept)}, {"tldot", kw(&R::kwParaKept)}, {"tlmdot",
        kw(&R::kwParaKept)}, {"tlhyph", kw(&R::kwParaKept)}, {"tlul", kw(&R::kwParaKept)}, {"tlth",
        kw(&R::kwParaKept)}, {"tleq", kw(&R::kwParaKept)}, {"tb", kw(&R::kwParaKept)}, {"noline",
        kw(&R::kwParaKept)}, {"rtlpar", kw(&R::kwParaKept)}, {"ltrpar", kw(&R::kwParaKept)}, {"lisa",
        kw(&R::kwParaKept)}, {"lisb", kw(&R::kwParaKept)}, {"nosnaplinegrid", kw(&R::kwParaKept)},
        {"snaptogrid", kw(&R::kwParaKept)}, {"collapsed", kw(&R::kwParaKept)}, {"yts", kw(&R::kwParaKept)},
        {"paperw", kw(&R::kwDocumentKept)}, {"paperh", kw(&R::kwDocumentKept)}, {"psz", kw(&R::kwDocumentKept)},
        {"margl", kw(&R::kwDocumentKept)}, {"margr", kw(&R::kwDocumentKept)}, {"margt", kw(&R::kwDocumentKept)},
        {"margb", kw(&R::kwDocumentKept)}, {"gutter", kw(&R::kwDocumentKept)}, {"gutterprl",
        kw(&R::kwDocumentKept)}, {"margmirror", kw(&R::kwDocumentKept)}, {"landscape", kw(&R::kwDocumentKept)},
        {"facingp", kw(&R::kwDocumentKept)}, {"deftab", kw(&R::kwDocumentKept)}, {"deflang",
        kw(&R::kwDocumentKept)}, {"deflangfe", kw(&R::kwDocumentKept)}, {"adeflang", kw(&R::kwDocumentKept)},
        {"widowctrl", kw(&R::kwDocumentKept)}, {"ftnbj", kw(&R::kwDocumentKept)}, {"ftnstart",
        kw(&R::kwDocumentKept)}, {"ftnrstcont", kw(&R::kwDocumentKept)}, {"ftnrstpg", kw(&R::kwDocumentKept)},
        {"ftnrestart", kw(&R::kwDocumentKept)}, {"ftnnar", kw(&R::kwDocumentKept)}, {"ftnnalc",
        kw(&R::kwDocumentKept)}, {"ftnnauc", kw(&R::kwDocumentKept)}, {"ftnnrlc", kw(&R::kwDocumentKept)},
        {"ftnnruc", kw(&R::kwDocumentKept)}, {"ftntj", kw(&R::kwDocumentKept)}, {"aenddoc",
        kw(&R::kwDocumentKept)}, {"aendnotes", kw(&R::kwDocumentKept)}, {"aftnbj", kw(&R::kwDocumentKept)},
        {"aftntj", kw(&R::kwDocumentKept)}, {"aftnnrlc", kw(&R::kwDocumentKept)}, {"aftnnar",
        kw(&R::kwDocumentKept)}, {"aftnnalc", kw(&R::kwDocumentKept)}, {"aftnnauc", kw(&R::kwDocumentKept)},
        {"aftnnruc", kw(&R::kwDocumentKept)}, {"aftnstart", kw(&R::kwDocumentKept)}, {"aftnrstcont",
        kw(&R::kwDocumentKept)}, {"aftnrestart", kw(&R::kwDocumentKept)}, {"enddoc", kw(&R::kwDocumentKept)},
        {"endnotes", kw(&R::kwDocumentKept)}, {"hyphauto", kw(&R::kwDocumentKept)}, {"hyphhotz",
        kw(&R::kwDocumentKept)}, {"hyphconsec", kw(&R::kwDocumentKept)}, {"hyphcaps", kw(&R::kwDocumentKept)},
        {"formshade", kw(&R::kwDocumentKept)}, {"viewscale", kw(&R::kwDocumentKept)}, {"viewzk",
        kw(&R::kwDocumentKept)}, {"viewbksp", kw(&R::kwDocumentKept)}, {"dntblnsbdb", kw(&R::kwDocumentKept)},
        {"noxlattoyen", kw(&R::kwDocumentKept)}, {"expshrtn", kw(&R::kwDocumentKept)}, {"noultrlspc",
        kw(&R::kwDocumentKept)}, {"dntultrlspc", kw(&R::kwDocumentKept)}, {"nospaceforul",
        kw(&R::kwDocumentKept)}, {"horzdoc", kw(&R::kwDocumentKept)}, {"vertdoc", kw(&R::kwDocumentKept)},
        {"splytwnine", kw(&R::kwDocumentKept)}, {"htmautsp", kw(&R::kwDocumentKept)}, {"allowfieldendsel",
        kw(&R::kwDocumentKept)}, {"nobrkwrptbl", kw(&R::kwDocumentKept)}, {"snaptogridincell",
        kw(&R::kwDocumentKept)}, {"wrppunct", kw(&R::kwDocumentKept)}, {"asianbrkrule", kw(&R::kwDocumentKept)},
        {"newtblstyruls", kw(&R::kwDocumentKept)}, {"nogrowautofit", kw(&R::kwDocumentKept)}, {"utinl",
        kw(&R::kwDocumentKept)}, {"fet", kw(&R::kwDocumentKept)}, {"ilfomacatclnup", kw(&R::kwDocumentKept)},
        {"nouicompat", kw(&R::kwDocumentKept)}, {"noqfpromote", kw(&R::kwDocumentKept)}, {"lytexcttp",
        kw(&R::kwDocumentKept)}, {"lytprtmet", kw(&R::kwDocumentKept)}, {"msmcap", kw(&R::kwDocumentKept)},
        {"jcompress", kw(&R::kwDocumentKept)}, {"jexpand", kw(&R::kwDocumentKept)}, {"doctemp",
        kw(&R::kwDocumentKept)}, {"linkstyles", kw(&R::kwDocumentKept)}, {"makebackup", kw(&R::kwDocumentKept)},
        {"defformat", kw(&R::kwDocumentKept)}, {"showplaceholdtext", kw(&R::kwDocumentKept)}, {"showxmlerrors",
        kw(&R::kwDocumentKept)}, {"validatexml", kw(&R::kwDocumentKept)}, {"trackmoves",
        kw(&R::kwDocumentKept)}, {"trackformatting", kw(&R::kwDocumentKept)}, {"donotembedsysfont",
        kw(&R::kwDocumentKept)}, {"donotembedlingdata", kw(&R::kwDocumentKept)}, {"relyonvml",
        kw(&R::kwDocumentKept)}, {"themelang", kw(&R::kwDocumentKept)}, {"themelangfe", kw(&R::kwDocumentKept)},
        {"themelangcs", kw(&R::kwDocumentKept)}, {"stshfdbch", kw(&R::kwDocumentKept)}, {"stshfloch",
        kw(&R::kwDocumentKept)}, {"stshfhich", kw(&R::kwDocumentKept)}, {"stshfbi", kw(&R::kwDocumentKept)},
        {"viewnobound", kw(&R::kwDocumentKept)}, {"nolnhtadjtbl", kw(&R::kwDocumentKept)}, {"nojkernpunct",
        kw(&R::kwDocumentKept)}, {"pgbrdrhead", kw(&R::kwDocumentKept)}, {"pgbrdrfoot", kw(&R::kwDocumentKept)},
        {"pgbrdrt", kw(&R::kwDocumentKept)}, {"pgbrdrb", kw(&R::kwDocumentKept)}, {"pgbrdrl",
        kw(&R::kwDocumentKept)}, {"pgbrdrr", kw(&R::kwDocumentKept)}, {"pgbrdropt", kw(&R::kwDocumentKept)},
        {"pgbrdrsnap", kw(&R::kwDocumentKept)}, {"rtldoc", kw(&R::kwDocumentKept)}, {"ltrdoc",
        kw(&R::kwDocumentKept)}, {"sectd", kw(&R::kwDocumentKept)}, {"sbknone", kw(&R::kwDocumentKept)},
        {"sbkcol", kw(&R::kwDocumentKept)}, {"sbkpage", kw(&R::kwDocumentKept)}, {"sbkeven",
        kw(&R::kwDocumentKept)}, {"sbkodd", kw(&R::kwDocumentKept)}, {"pgwsxn", kw(&R::kwDocumentKept)},
        {"pghsxn", kw(&R::kwDocumentKept)}, {"marglsxn", kw(&R::kwDocumentKept)}, {"margrsxn",
        kw(&R::kwDocumentKept)}, {"margtsxn", kw(&R::kwDocumentKept)}, {"margbsxn", kw(&R::kwDocumentKept)},
        {"guttersxn", kw(&R::kwDocumentKept)}, {"margmirsxn", kw(&R::kwDocumentKept)}, {"lndscpsxn",
        kw(&R::kwDocumentKept)}, {"titlepg", kw(&R::kwDocumentKept)}, {"headery", kw(&R::kwDocumentKept)},
        {"footery", kw(&R::kwDocumentKept)}, {"pgnstarts", kw(&R::kwDocumentKept)}, {"pgncont",
        kw(&R::kwDocumentKept)}, {"pgnrestart", kw(&R::kwDocumentKept)}, {"pgndec", kw(&R::kwDocumentKept)},
        {"pgnucrm", kw(&R::kwDocumentKept)}, {"pgnlcrm", kw(&R::kwDocumentKept)}, {"pgnucltr",
        kw(&R::kwDocumentKept)}, {"pgnlcltr", kw(&R::kwDocumentKept)}, {"pgnhn", kw(&R::kwDocumentKept)},
        {"pgnhnsc", kw(&R::kwDocumentKept)}, {"pgnhnsh", kw(&R::kwDocumentKept)}, {"pgnhnsp",
        kw(&R::kwDocumentKept)}, {"pgnhnsm", kw(&R::kwDocumentKept)}, {"pgnhnsn", kw(&R::kwDocumentKept)},
        {"cols", kw(&R::kwDocumentKept)}, {"colsx", kw(&R::kwDocumentKept)}, {"colno", kw(&R::kwDocumentKept)},
        {"colsr", kw(&R::kwDocumentKept)}, {"colw", kw(&R::kwDocumentKept)}, {"linebetcol",
        kw(&R::kwDocumentKept)}, {"linemod", kw(&R::kwDocumentKept)}, {"linex", kw(&R::kwDocumentKept)},
        {"linestarts", kw(&R::kwDocumentKept)}, {"linerestart", kw(&R::kwDocumentKept)}, {"lineppage",
        kw(&R::kwDocumentKept)}, {"linecont", kw(&R::kwDocumentKept)}, {"endnhere", kw(&R::kwDocumentKept)},
        {"binfsxn", kw(&R::kwDocumentKept)}, {"binsxn", kw(&R::kwDocumentKept)}, {"vertalt",
        kw(&R::kwDocumentKept)}, {"vertalc", kw(&R::kwDocumentKept)}, {"vertalj", kw(&R::kwDocumentKept)},
        {"vertalb", kw(&R::kwDocumentKept)}, {"sectlinegrid", kw(&R::kwDocumentKept)}, {"sectdefaultcl",
        kw(&R::kwDocumentKept)}, {"sftnbj", kw(&R::kwDocumentKept)}, {"sftntj", kw(&R::kwDocumentKept)},
        {"sftnstart", kw(&R::kwDocumentKept)}, {"sftnrstpg", kw(&R::kwDocumentKept)}, {"sftnrstcont",
        kw(&R::kwDocumentKept)}, {"sftnrestart", kw(&R::kwDocumentKept)}, {"sftnnar", kw(&R::kwDocumentKept)},
        {"sftnnalc", kw(&R::kwDocumentKept)}, {"sftnnauc", kw(&R::kwDocumentKept)}, {"sftnnrlc",
        kw(&R::kwDocumentKept)}, {"sftnnruc", kw(&R::kwDocumentKept)}, {"saftnnar", kw(&R::kwDocumentKept)},
        {"saftnnalc", kw(&R::kwDocumentKept)}, {"saftnnauc", kw(&R::kwDocumentKept)}, {"saftnnrlc",
        kw(&R::kwDocumentKept)}, {"saftnnruc", kw(&R::kwDocumentKept)}, {"saftnstart", kw(&R::kwDocumentKept)},
        {"saftnrestart", kw(&R::kwDocumentKept)}, {"saftnrstcont", kw(&R::kwDocumentKept)}, {"sectunlocked",
        kw(&R::kwDocumentKept)}, {"stextflow", kw(&R::kwDocumentKept)}, {"rtlsect", kw(&R::kwDocumentKept)},
        {"ltrsect", kw(&R::kwDocumentKept)}, {"sectexpand", kw(&R::kwDocumentKept)}, {"sectspecifyl",
        kw(&R::kwDocumentKept)}, {"sectspecifycl", kw(&R::kwDocumentKept)}, {"sectspecifygen",
        kw(&R::kwDocumentKept)},
    };
    const auto it = table.find(std::string_view(t.data, size_t(t.size)));
    return it == table.end() ? nullptr : &it->second;
}

// What the look ahead over a table (ReaderTables.cpp) needs to know of a
// control word: the destination it opens, or whether it puts text or a
// paragraph end in the document.
Reader::WordRole Reader::wordRole(const Token &t, Dest *dest)
{
    const Keyword *k = findKeyword(t);
    if (!k)
        return WordRole::Unknown;
    if (k->destination) {
        *dest = Dest(k->arg);
        return WordRole::Destination;
    }
    if (k->handler == &Reader::kwPar || k->handler == &Reader::kwChar || k->handler == &Reader::kwUnicode
        || k->handler == &Reader::kwFootnoteMark || k->handler == &Reader::kwBreak)
        return WordRole::Content;
    return k->handler == &Reader::kwPard ? WordRole::Pard : WordRole::Other;
}

bool Reader::CharProps::operator==(const CharProps &o) const
{
    return font == o.font && halfPoints == o.halfPoints && color == o.color && highlight == o.highlight
        && shading == o.shading && background == o.background && patternColor == o.patternColor
        && underlineColor == o.underlineColor && shadingPercent == o.shadingPercent && raise == o.raise
        && raiseScale == o.raiseScale
        && bold == o.bold && italic == o.italic && hidden == o.hidden && underline == o.underline
        && strike == o.strike && vertical == o.vertical && caps == o.caps;
}

size_t qHash(const Reader::CharProps &c, size_t seed)
{
    return qHashMulti(seed, c.font, c.halfPoints, c.color, c.highlight, c.shading, c.background, c.patternColor,
                      c.underlineColor, c.shadingPercent, c.raise, c.raiseScale, c.bold, c.italic, c.hidden, c.underline, c.strike,
                      c.vertical, c.caps);
}

Reader::Reader(QTextCursor &cursor, const QTextCharFormat &defaultFormat, bool wholeDocument)
    : m_cursor(cursor)
    , m_default(defaultFormat)
    , m_wholeDocument(wholeDocument)
{
    m_stack.reserve(64);
    m_stack.append(State());
}

void Reader::read(const QByteArray &data)
{
    if (m_cursor.hasSelection())
        m_cursor.removeSelectedText();
    m_hostBlockFormat = m_cursor.blockFormat();
    m_blockFormat = m_hostBlockFormat;
    m_blockCharFormat = m_cursor.blockCharFormat();
    m_blockOwned = m_cursor.block().length() == 1;
    if (IsSoftContinuation(m_cursor.block()) || IsSoftContinuation(m_cursor.block().next())) {
        // Read into a paragraph held in several blocks: its properties are its first block's.
        m_readFrom = m_cursor.position();
        if (IsSoftContinuation(m_cursor.block())) {
            m_heldFirst = ParagraphFirstBlock(m_cursor.block()).position();
            m_hostBlockFormat = ParagraphFirstBlock(m_cursor.block()).blockFormat();
        }
    }

    Tokenizer tokens(data);
    m_tokens = &tokens;
    // The document is the first group; what stands around it is ignored.
    Token t = tokens.next();
    while (t.kind != Token::GroupStart && t.kind != Token::End)
        t = tokens.next();
    bool done = false;
    for (; t.kind != Token::End && !done; t = tokens.next()) {
        if (m_overflowDepth > 0 && t.kind != Token::GroupStart && t.kind != Token::GroupEnd)
            continue;
        if (pictureToken(t))
            continue;
        const bool justOpened = m_groupJustOpened;
        m_groupJustOpened = false;
        if (m_rec.active)
            record(t);
        switch (t.kind) {
        case Token::GroupStart:
            groupStart();
            break;
        case Token::GroupEnd:
            // The document's own group ends: the last paragraph is finished
            // in the document's state, not in the state outside it.
            done = m_stack.size() == 2 && m_overflowDepth == 0;
            if (!done)
                groupEnd();
            break;
        case Token::ControlWord:
            m_ignorableWord = justOpened && m_ignorablePending;
            if (justOpened && m_ignorablePending) {
                m_ignorablePending = false;
                const Keyword *k = findKeyword(t);
                if (!k || !k->destination) {
                    // A destination we do not know: kept whole where it stands in
                    // the message, skipped elsewhere.
                    if (state().dest == Dest::Text && !m_rec.active) {
                        QByteArray opening = "{\\*";
                        recordWord(t, opening);
                        const bool ownPart = m_wholeDocument && !m_bodyStarted && m_stack.size() == 3;
                        startRecording(ownPart ? KeptUse::Document : KeptUse::Inline, opening);
                    }
                    state().dest = Dest::Skip;
                    break;
                }
            }
            controlWord(t);
            break;
        case Token::ControlSymbol:
            controlSymbol(t.param);
            m_groupJustOpened = justOpened && t.param == '*';
            break;
        case Token::HexByte: {
            const char b = char(t.param);
            bytes(&b, 1);
            break;
        }
        case Token::Text:
            bytes(t.data, t.size);
            break;
        case Token::Binary:
            if (m_skip > 0)
                --m_skip;
            break;
        case Token::End:
            break;
        }
    }
    finish();
    endHeldParagraphs();
}

void Reader::groupStart()
{
    m_skip = 0;
    m_ignorablePending = false;
    m_groupJustOpened = true;
    if (m_stack.size() >= kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    m_stack.append(m_stack.back());
}

void Reader::groupEnd()
{
    m_skip = 0;
    m_ignorablePending = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return; // unbalanced closing brace: nothing to close
    const bool fieldEnds = !m_fields.isEmpty() && m_fields.last().depth == m_stack.size();
    const State closed = m_stack.takeLast();
    if (m_rec.active && m_stack.size() < m_rec.depth)
        endRecording();
    if (fieldEnds)
        endField();
    State &outer = state();
    switch (closed.dest) {
    case Dest::FontTable:
        // An entry may end with its group instead of a semicolon.
        if (!m_fontName.trimmed().isEmpty() || !m_fontText.trimmed().isEmpty())
            commitFont();
        m_fontId = -1;
        m_fontName.clear();
        m_fontText.clear();
        break;
    case Dest::PnBefore:
    case Dest::PnAfter:
        pnTextEnd(closed, outer);
        break;
    case Dest::Pn:
    case Dest::PnText:
        // A bullet's text and its \pn description mark the paragraph they belong to.
        if (outer.dest == Dest::Text) {
            if (closed.dest == Dest::Pn) {
                outer.para.pnStart = closed.para.pnStart;
                pnTextEnd(closed, outer);
                m_pnDescribed = true;
            }
            if (closed.para.list != ListKind::None)
                outer.para.list = closed.para.list;
            else if (outer.para.list == ListKind::None)
                outer.para.list = ListKind::Bullet;
        }
        break;
    default:
        break;
    }
}

void Reader::controlWord(const Token &t)
{
    State &s = state();
    if (s.dest == Dest::Skip || s.dest == Dest::Kept || s.dest == Dest::KeptPart)
        return;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const Keyword *k = findKeyword(t);
    // Between a field's start and its result, words are the field's own:
    // kept with it, they change nothing else (its instruction and result
    // are destinations of their own).
    if (m_rec.active && m_rec.use == KeptUse::FieldPrefix && s.dest == Dest::Text && (!k || !k->destination))
        return;
    if (!k) {
        tableWord(t);
        return;
    }
    (this->*k->handler)(t, k->arg);
}

void Reader::controlSymbol(int c)
{
    State &s = state();
    if (c == '*') {
        m_ignorablePending = true;
        return;
    }
    if (s.dest == Dest::Skip || s.dest == Dest::Kept || s.dest == Dest::KeptPart)
        return;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (c) {
    case '\\': case '{': case '}': {
        const char b = char(c);
        bytes(&b, 1);
        break;
    }
    case '~': addChar(0x00A0); break;
    case '_': addChar(0x2011); break;
    case '-': addChar(0x00AD); break;
    case '\t': addChar('\t'); break;
    default: break; // \: (index), broken escapes
    }
}

void Reader::bytes(const char *data, int size)
{
    if (m_skip > 0) {
        const int skipped = qMin(m_skip, size);
        m_skip -= skipped;
        data += skipped;
        size -= skipped;
        if (size == 0)
            return;
    }
    State &s = state();
    switch (s.dest) {
    case Dest::PnText:
        // The number a bullet's text shows ("3."): its first run of digits.
        for (int i = 0; i < size && !m_pnTextNumberRead; ++i) {
            if (data[i] >= '0' && data[i] <= '9')
                m_pnTextNumber = qMin(m_pnTextNumber, 1000000) * 10 + (data[i] - '0');
            else
                m_pnTextNumberRead = m_pnTextNumber > 0;
        }
        return;
    case Dest::PnBefore:
    case Dest::PnAfter:
        if (QString &text = s.dest == Dest::PnBefore ? s.para.pnBefore : s.para.pnAfter; text.size() < 64)
            appendCp1252(text, QByteArray(data, qMin(size, 64)));
        return;
    case Dest::FieldInstruction:
        if (!m_fields.isEmpty() && m_fields.last().instruction.size() < 1024)
            appendCp1252(m_fields.last().instruction, QByteArray(data, qMin(size, 1024)));
        return;
    case Dest::Text:
        // Control characters are no text: they neither start a run nor
        // place what waits for the next text.
        if (std::all_of(data, data + size, [](char c) { return uchar(c) < 0x20 && c != '\t'; }))
            return;
        if (!m_fields.isEmpty()) {
            // Text of a field's group outside its result is kept with the
            // field, not shown.
            if (!m_fields.last().inResult)
                return;
        }
        if (s.para.itap != m_tableLevel && !cellText(data, size))
            return;
        if (!m_fields.isEmpty())
            m_fields.last().hasResult = true;
        startRun();
        if (const int cp = codepage(); cp != m_bytesCodepage) {
            decodeBytes();
            m_bytesCodepage = cp;
        }
        m_bytes.append(data, size);
        m_blockHasText = true;
        return;
    case Dest::FontTable:
    case Dest::ColorTable:
        tableText(data, size);
        return;
    default:
        return;
    }
}

void Reader::tableText(const char *data, int size)
{
    const bool fonts = state().dest == Dest::FontTable;
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != ';') {
            if (fonts && m_fontId >= 0)
                m_fontName.append(c);
            continue;
        }
        if (fonts) {
            commitFont();
        } else {
            m_colors.append(m_red < 0 && m_green < 0 && m_blue < 0
                                ? QColor()
                                : QColor(qBound(0, m_red, 255), qBound(0, m_green, 255), qBound(0, m_blue, 255)));
            m_red = m_green = m_blue = -1;
        }
    }
}

void Reader::commitFont()
{
    if (m_fontId >= 0) {
        appendFontName();
        m_fonts[m_fontId].name = m_fontText.trimmed();
    }
    m_fontName.clear();
    m_fontText.clear();
    m_fontId = -1;
}

// Font names are in their font's code page, as its text is.
void Reader::appendFontName()
{
    if (m_fontName.isEmpty() || m_fontId < 0)
        return;
    const auto ascii = std::all_of(m_fontName.cbegin(), m_fontName.cend(), [](char c) { return uchar(c) < 0x80; });
    const Font &font = m_fonts[m_fontId];
    const int cp = font.codepage ? font.codepage : m_docCodepage;
    const char *name = cp == kSymbolCodepage || cp == 1252 || ascii ? nullptr : CodepageName(cp);
    QStringDecoder decoder;
    if (name)
        decoder = QStringDecoder(name, QStringConverter::Flag::Stateless);
    if (decoder.isValid()) {
        QString text = decoder.decode(m_fontName);
        text.removeIf([](QChar c) { return isDroppedControl(c.unicode()); });
        m_fontText += text;
    } else {
        appendCp1252(m_fontText, m_fontName);
    }
    m_fontName.clear();
}

// --- Keyword handlers -------------------------------------------------------

void Reader::kwDestination(const Token &t, int arg)
{
    const Dest d = Dest(arg);
    State &s = state();
    // The font and colour tables are the document's, read in front of its
    // text; one met later, or inside another destination (a document
    // embedded in the text, a damaged list table), redefines nothing.
    if ((d == Dest::FontTable || d == Dest::ColorTable)
        && (m_bodyStarted || (s.dest != Dest::Text && s.dest != Dest::Upr))) {
        s.dest = Dest::Skip;
        return;
    }
    if (d == Dest::FontTable)
        m_fontFirst.clear();
    if (d == Dest::ColorTable)
        m_colorFirst.clear();
    if (d == Dest::Kept || d == Dest::KeptPart) {
        // Kept whole: with the document when it is one of the document's own
        // parts (before the text, directly in the document's group), else at
        // its place in the text; inside other destinations it goes with them.
        if (s.dest == Dest::Text && !m_rec.active) {
            const bool ownPart = d == Dest::KeptPart && m_wholeDocument && !m_bodyStarted && m_stack.size() == 3;
            QByteArray opening = m_ignorableWord ? "{\\*" : "{";
            recordWord(t, opening);
            startRecording(ownPart ? KeptUse::Document : KeptUse::Inline, opening);
        }
        s.dest = d;
        return;
    }
    if (d == Dest::Text && s.dest == Dest::Text && !m_fields.isEmpty() && !m_fields.last().inResult
        && m_fields.last().depth == m_stack.size() - 1) {
        fieldResult();
        return;
    }
    // A field result inside skipped or table text stays there; the Unicode
    // half of a \upr pair replaces its 8-bit half.
    if (d == Dest::Text && s.dest != Dest::Text && s.dest != Dest::Upr)
        return;
    s.dest = d;
    if (d == Dest::Pn || d == Dest::PnText)
        s.para.list = ListKind::None;
    if (d == Dest::Pn || d == Dest::PnBefore)
        s.para.pnBefore.clear();
    if (d == Dest::Pn || d == Dest::PnAfter)
        s.para.pnAfter.clear();
    if (d == Dest::Pn)
        s.para.pnAfterGiven = false;
    if (d == Dest::PnText) {
        m_pnTextNumber = 0;
        m_pnTextNumberRead = false;
    }
}

void Reader::kwChar(const Token &, int arg)
{
    addChar(char16_t(arg));
}

void Reader::kwPar(const Token &, int)
{
    if (state().dest != Dest::Text)
        return;
    // A hidden paragraph mark joins its paragraph to the next, hidden with its text.
    if (state().chr.hidden)
        addChar(0x2029);
    else
        endParagraph();
}

void Reader::kwField(const Token &, int)
{
    if (state().dest != Dest::Text || m_fields.size() >= 64)
        return;
    flushRun();
    Field field;
    field.depth = int(m_stack.size());
    m_fields.append(field);
    // What comes before the result is kept as it is: the writer puts it back
    // in front of the result.
    if (!m_rec.active)
        startRecording(KeptUse::FieldPrefix, "\\field");
}

// The field's result begins: the text from here on is the field's result,
// shown, and carries the field's RTF; a link's result is a link.
void Reader::fieldResult()
{
    flushRun();
    Field &field = m_fields.last();
    if (m_rec.active && m_rec.use == KeptUse::FieldPrefix && m_rec.depth == field.depth) {
        // The result's opening brace and word were recorded already.
        const qsizetype brace = m_rec.bytes.lastIndexOf('{');
        field.rtf = m_rec.bytes.left(qMax<qsizetype>(0, brace));
        m_rec = Recording();
    }
    field.inResult = true;
    field.id = ++g_fieldIds;
    field.href = LinkTarget(field.instruction);
    state().dest = Dest::Text;
}

// A field with no result is kept whole, but a SYMBOL field shows its
// character, in its font when it names one, as the field's result.
void Reader::endField()
{
    flushRun();
    Field field = m_fields.takeLast();
    if (!field.hasResult && !field.rtf.isEmpty() && state().dest == Dest::Text) {
        if (insertSymbol(field))
            return;
        insertKept("{" + field.rtf + "}");
    }
}

bool Reader::insertSymbol(Field &field)
{
    static const QRegularExpression symbol(QStringLiteral(
        "^\\s*SYMBOL\\s+(0[xX][0-9a-fA-F]+|[0-9]+)(?:.*\\\\f\\s*\"([^\"]*)\")?"));
    const QRegularExpressionMatch m = symbol.match(field.instruction);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const uint code = m.captured(1).toUInt(&ok, 0);
    if (!ok || code == 0 || code > 0xFFFF)
        return false;
    QString text;
    if (code < 0x100 && !field.instruction.contains(QLatin1String("\\u"))) {
        const QByteArray byte(1, char(code));
        appendCp1252(text, byte);
    } else {
        text = QChar(char16_t(code));
    }
    if (text.isEmpty())
        return false;
    startRun();
    flushRun();
    QTextCharFormat f = charFormat(state().chr);
    if (!m.captured(2).isEmpty()) {
        f.setFontFamilies({m.captured(2)});
        f.setProperty(kFontNameProperty, m.captured(2));
    }
    f.setProperty(kFieldRtfProperty, field.rtf);
    f.setProperty(kFieldIdProperty, ++g_fieldIds);
    m_cursor.insertText(text, f);
    m_blockHasText = true;
    return true;
}

// A section, page or column break ends the paragraph it stands in; the
// break itself is kept at the start of the next paragraph, where it means
// the same and reads back the same.
void Reader::kwBreak(const Token &t, int arg)
{
    if (state().dest != Dest::Text)
        return;
    if (m_blockHasText)
        endParagraph();
    if (arg == 1) {
        // A page break: the next paragraph starts a page.
        if (m_pendingBreak)
            m_pageBreakNext = true;
        else
            m_blockPageBreak = true;
        return;
    }
    recordWord(t, m_keptWords);
}

// \line, a soft line break. A paragraph of very many of them is held in
// several blocks (LongParagraphs.h): the break past kSoftBreaksPerBlock in a
// block ends the block. Hidden breaks and those of a field's result stay
// characters.
void Reader::kwLine(const Token &, int)
{
    const State &s = state();
    if (s.dest == Dest::Text && !s.chr.hidden && m_fields.isEmpty()) {
        startRun();
        if (++m_lineBreaks > kSoftBreaksPerBlock) {
            splitParagraph();
            return;
        }
    }
    addChar(0x2028);
}

// A footnote's mark shows its number, raised; the footnote itself follows
// as a kept group.
void Reader::kwFootnoteMark(const Token &t, int)
{
    if (state().dest != Dest::Text)
        return;
    QByteArray kept;
    recordWord(t, kept);
    insertKept(kept, QString::number(++m_footnotes));
}

void Reader::kwPard(const Token &, int)
{
    state().para = ParaProps();
    // The text begins with its first paragraph's properties: what comes
    // after them belongs to the text, not to the document's own parts.
    if (state().dest == Dest::Text)
        m_bodyStarted = true;
}

void Reader::kwPlain(const Token &, int)
{
    state().chr = CharProps();
}

void Reader::kwToggle(const Token &t, int arg)
{
    const bool on = !t.hasParam || t.param != 0;
    CharProps &c = state().chr;
    switch (arg) {
    case Bold: c.bold = on; break;
    case Italic: c.italic = on; break;
    case Strike: c.strike = on ? 1 : 0; break;
    case StrikeDouble: c.strike = on ? 2 : 0; break;
    }
}

void Reader::kwUnderline(const Token &t, int arg)
{
    state().chr.underline = quint8((!t.hasParam || t.param != 0) ? arg : UnderlineNone);
}

// \super0 and \sub0 switch their own kind off.
void Reader::kwVertical(const Token &t, int arg)
{
    CharProps &c = state().chr;
    if (t.hasParam && t.param == 0) {
        if (c.vertical == arg)
            c.vertical = 0;
        return;
    }
    c.vertical = quint8(arg);
}

void Reader::kwHidden(const Token &t, int)
{
    state().chr.hidden = !t.hasParam || t.param != 0;
}

void Reader::kwCharColor(const Token &t, int arg)
{
    CharProps &c = state().chr;
    const int index = canonicalColor(t.hasParam ? qMax(0, t.param) : 0);
    switch (arg) {
    case Highlight: c.highlight = index; break;
    case ShadingColor: c.shading = index; break;
    case Background: c.background = index; break;
    case PatternColor: c.patternColor = index; break;
    case UnderlineColor: c.underlineColor = index; break;
    }
}

void Reader::kwShading(const Token &t, int)
{
    state().chr.shadingPercent = qBound(0, t.hasParam ? t.param : 0, 10000);
}

// \up and \dn raise and lower by half-points (3 when no number is given).
void Reader::kwRaise(const Token &t, int arg)
{
    state().chr.raise = qBound(-3276, (t.hasParam ? t.param : 6) * arg, 3276);
}

// {\*\updnprop N}: the size of raised text, in hundredths of a percent of
// the text's; it belongs to the text around its group.
void Reader::kwRaiseScale(const Token &t, int)
{
    if (m_stack.size() >= 2 && state().dest == Dest::Text)
        m_stack[m_stack.size() - 2].chr.raiseScale = qBound(0, t.hasParam ? t.param : 0, 100000);
    state().dest = Dest::Skip;
}

void Reader::kwCaps(const Token &t, int arg)
{
    CharProps &c = state().chr;
    if (!t.hasParam || t.param != 0)
        c.caps = quint8(arg);
    else if (c.caps == arg)
        c.caps = 0;
}

void Reader::kwLineSpacing(const Token &t, int arg)
{
    ParaProps &p = state().para;
    switch (arg) {
    case 0: p.lineSpacing = qBound(-31680, t.hasParam ? t.param : 0, 31680); break;
    case 1: p.lineMultiple = !t.hasParam || t.param != 0; break;
    case 2: p.pageBreakBefore = !t.hasParam || t.param != 0; break;
    }
}

// Paragraph words the editor does not read are kept with the paragraph.
void Reader::kwParaKept(const Token &t, int)
{
    if (state().dest == Dest::Text && state().para.kept.size() < 4096)
        recordWord(t, state().para.kept);
}

// Document and section words: kept with the document when they stand in
// front of its text, else at their place in the text.
void Reader::kwDocumentKept(const Token &t, int)
{
    if (state().dest != Dest::Text)
        return;
    if (m_wholeDocument && !m_bodyStarted && m_stack.size() == 2)
        recordWord(t, m_docKept);
    else if (m_keptWords.size() < 65536)
        recordWord(t, m_keptWords);
}

// --- Kept RTF ----------------------------------------------------------------

namespace {

bool isFontWord(const Token &t)
{
    return t.is("f") || t.is("af") || t.is("pnf");
}

bool isColorWord(const Token &t)
{
    static const char *const words[] = {"cf", "cb", "highlight", "chcbpat", "chcfpat", "cbpat", "cfpat", "brdrcf",
                                        "clcbpat", "clcfpat", "clcbpatraw", "clcfpatraw", "trcbpat", "trcfpat",
                                        "ulc", "pncf"};
    for (const char *w : words) {
        if (t.is(w))
            return true;
    }
    return false;
}

} // namespace

// A control word as kept RTF: a font or colour number becomes a reference.
void Reader::recordWord(const Token &t, QByteArray &out)
{
    out += '\\';
    out.append(t.data, t.size);
    if (t.hasParam) {
        if (isFontWord(t) && state().dest != Dest::FontTable) {
            const auto font = m_fonts.constFind(t.param);
            if (font != m_fonts.constEnd()) {
                const int charset = font->charset >= 0 ? font->charset : CodepageCharset(font->codepage ? font->codepage : m_docCodepage);
                out += FontRef(font->name, qMax(0, charset));
            } else {
                out += '0';
            }
        } else if (isColorWord(t)) {
            out += ColorRef(t.param > 0 && t.param < m_colors.size() ? m_colors.at(t.param) : QColor());
        } else {
            out += QByteArray::number(t.param);
        }
    }
}

void Reader::startRecording(KeptUse use, const QByteArray &opening)
{
    m_rec.active = true;
    m_rec.use = use;
    m_rec.depth = int(m_stack.size());
    m_rec.bytes = opening;
    m_rec.delimit = true;
    // The group is read where \uc may say otherwise than the writer's \uc1.
    if (state().uc != 1 && use != KeptUse::FieldPrefix)
        m_rec.bytes += "\\uc" + QByteArray::number(state().uc);
}

// Every token of a kept group, as it was, but 7-bit and with references.
void Reader::record(const Token &t)
{
    QByteArray &out = m_rec.bytes;
    static const char hex[] = "0123456789abcdef";
    switch (t.kind) {
    case Token::GroupStart:
        out += '{';
        m_rec.delimit = false;
        return;
    case Token::GroupEnd:
        out += '}';
        m_rec.delimit = false;
        return;
    case Token::ControlWord:
        recordWord(t, out);
        m_rec.delimit = true;
        return;
    case Token::ControlSymbol:
        // Symbols are ASCII; a backslash before any other byte means nothing.
        if (t.param != '\'' && t.param > 0x20 && t.param < 0x7F) {
            out += '\\' + QByteArray(1, char(t.param));
            m_rec.delimit = false;
        }
        return;
    case Token::HexByte:
        out += "\\'";
        out += hex[(t.param >> 4) & 15];
        out += hex[t.param & 15];
        m_rec.delimit = false;
        return;
    case Token::Text:
    case Token::Binary:
        for (int i = 0; i < t.size; ++i) {
            const auto b = static_cast<unsigned char>(t.data[i]);
            if (t.kind == Token::Binary || (b >= 0x20 && b < 0x7F)) {
                if (m_rec.delimit)
                    out += ' ';
                m_rec.delimit = false;
                if (t.kind == Token::Binary) {
                    out += hex[b >> 4];
                    out += hex[b & 15];
                } else {
                    out += char(b);
                }
            } else if (b >= 0x80) {
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
                m_rec.delimit = false;
            } else if (b == '\t') {
                out += "\\tab";
                m_rec.delimit = true;
            }
        }
        return;
    case Token::End:
        return;
    }
}

void Reader::endRecording()
{
    Recording rec = std::move(m_rec);
    m_rec = Recording();
    switch (rec.use) {
    case KeptUse::Document:
        m_docKept += rec.bytes;
        break;
    case KeptUse::Inline:
        insertKept(rec.bytes);
        break;
    case KeptUse::FieldPrefix:
        // The field ended without a result: its group's closing brace was recorded.
        if (!m_fields.isEmpty()) {
            if (rec.bytes.endsWith('}'))
                rec.bytes.chop(1);
            m_fields.last().rtf = rec.bytes;
        }
        break;
    case KeptUse::ListDefinition:
        m_lists.addList(m_listId, rec.bytes, m_docCodepage);
        break;
    case KeptUse::ListOverride:
        m_lists.addOverride(m_overrideLs, m_overrideListId, rec.bytes, m_docCodepage);
        break;
    }
}

// An inline object that stands for kept RTF, in the character format in force.
void Reader::insertKept(const QByteArray &kept, const QString &shown)
{
    if (state().dest != Dest::Text || kept.isEmpty())
        return;
    startRun();
    flushRun();
    // What a field's result holds, unseen or not, is its result: the field
    // is written back around it, once.
    if (!m_fields.isEmpty() && m_fields.last().inResult)
        m_fields.last().hasResult = true;
    CharProps props = state().chr;
    props.hidden = false;
    QTextCharFormat f = charFormat(props);
    f.setObjectType(kKeptObject);
    f.setProperty(kKeptRtfProperty, kept);
    if (!shown.isEmpty())
        f.setProperty(kKeptShownProperty, shown);
    applyField(f);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
    m_blockHasText = true;
}

// Words kept in the text go in front of what comes next.
void Reader::flushKeptWords()
{
    if (m_keptWords.isEmpty())
        return;
    const QByteArray words = m_keptWords;
    m_keptWords.clear();
    insertKept(words);
}

void Reader::applyField(QTextCharFormat &format) const
{
    if (m_fields.isEmpty() || !m_fields.last().inResult)
        return;
    const Field &field = m_fields.last();
    format.setProperty(kFieldRtfProperty, field.rtf);
    format.setProperty(kFieldIdProperty, field.id);
    if (!field.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(field.href);
    }
}

void Reader::kwFont(const Token &t, int)
{
    m_codepageKnown = false;
    const int id = t.hasParam ? t.param : 0;
    State &s = state();
    if (s.dest == Dest::FontTable) {
        m_fontId = id;
        m_fontName.clear();
        m_fontText.clear();
        m_fonts.insert(id, Font());
    } else {
        s.chr.font = canonicalFont(id);
    }
}

// Two entries of a table that mean the same font or colour are one: text in
// either is written alike, and must read back as one run.
int Reader::canonicalFont(int id)
{
    if (m_fontFirst.isEmpty() && !m_fonts.isEmpty()) {
        // Once per font table: each entry's first twin, in the order of their numbers.
        QList<int> ids = m_fonts.keys();
        std::sort(ids.begin(), ids.end());
        QHash<QString, int> first;
        for (const int i : std::as_const(ids)) {
            const Font &f = m_fonts[i];
            const QString key = f.name + QLatin1Char('\n') + QString::number(f.charset) + QLatin1Char('/')
                + QString::number(f.codepage);
            m_fontFirst.insert(i, *first.insert(key, first.value(key, i)));
        }
    }
    return m_fontFirst.value(id, id);
}

int Reader::canonicalColor(int index)
{
    if (index <= 0 || index >= m_colors.size() || !m_colors.at(index).isValid())
        return 0;
    if (m_colorFirst.isEmpty()) {
        for (int i = int(m_colors.size()) - 1; i > 0; --i) {
            if (m_colors.at(i).isValid())
                m_colorFirst.insert(m_colors.at(i).rgb(), i);
        }
    }
    return m_colorFirst.value(m_colors.at(index).rgb(), index);
}

void Reader::kwFontSize(const Token &t, int)
{
    // Sizes run from 1 to 1638 points; anything else means the default.
    const int halfPoints = t.hasParam ? t.param : 24;
    state().chr.halfPoints = (halfPoints >= 2 && halfPoints <= 3276) ? halfPoints : -1;
}

void Reader::kwColor(const Token &t, int)
{
    state().chr.color = canonicalColor(t.hasParam ? t.param : 0);
}

void Reader::kwColorComponent(const Token &t, int arg)
{
    const int v = t.hasParam ? t.param : 0;
    (arg == 0 ? m_red : arg == 1 ? m_green : m_blue) = v;
}

void Reader::kwAlign(const Token &, int arg)
{
    state().para.align = Qt::Alignment(arg);
}

void Reader::kwIndent(const Token &t, int arg)
{
    // Indents beyond 22 inches are nonsense; keep them within reason.
    const int v = qBound(-31680, t.hasParam ? t.param : 0, 31680);
    ParaProps &p = state().para;
    switch (arg) {
    case 0: p.left = v; break;
    case 1: p.right = v; break;
    case 2: p.first = v; break;
    case 3: p.before = v; break;
    case 4: p.after = v; break;
    }
}

void Reader::kwUnicode(const Token &t, int)
{
    if (!t.hasParam)
        return;
    int n = t.param;
    if (n < 0)
        n += 65536;
    if (state().dest == Dest::FieldInstruction) {
        // A link's address may hold any character.
        if (!m_fields.isEmpty() && m_fields.last().instruction.size() < 1024)
            m_fields.last().instruction += QChar((n >= 0 && n <= 0xFFFF) ? char16_t(n) : char16_t(0xFFFD));
        m_skip = state().uc;
        return;
    }
    if (state().dest == Dest::FontTable && m_fontId >= 0) {
        appendFontName();
        m_fontText += QChar((n >= 0 && n <= 0xFFFF) ? char16_t(n) : char16_t(0xFFFD));
        m_skip = state().uc;
        return;
    }
    addChar((n >= 0 && n <= 0xFFFF) ? char16_t(n) : char16_t(0xFFFD));
    m_skip = state().uc;
}

void Reader::kwUnicodeSkip(const Token &t, int)
{
    state().uc = t.hasParam ? qMax(0, t.param) : 1;
}

void Reader::kwCodepage(const Token &t, int arg)
{
    // The document's code page is said in the document's own group; one met
    // in another group (kept with a list, a damaged table) changes nothing,
    // or the text after that group would read otherwise once saved.
    if (m_stack.size() != 2)
        return;
    m_codepageKnown = false;
    const int cp = arg ? arg : (t.hasParam ? t.param : 1252);
    if (arg == 0 || m_docCodepage == 1252)
        m_docCodepage = cp;
}

void Reader::kwDefaultFont(const Token &t, int)
{
    m_codepageKnown = false;
    m_defaultFont = t.hasParam ? t.param : 0;
}

void Reader::kwFontCharset(const Token &t, int)
{
    m_codepageKnown = false;
    if (state().dest != Dest::FontTable || m_fontId < 0)
        return;
    Font &font = m_fonts[m_fontId];
    font.charset = t.hasParam ? qMax(0, t.param) : 0;
    if (font.codepage == 0) // an explicit \cpg wins
        font.codepage = CharsetCodepage(font.charset);
}

void Reader::kwFontCodepage(const Token &t, int)
{
    m_codepageKnown = false;
    if (state().dest == Dest::FontTable && m_fontId >= 0 && t.hasParam && t.param > 0)
        m_fonts[m_fontId].codepage = t.param;
}

// Word's list table: each {\list ...} and {\listoverride ...} is kept whole
// (see WordLists), but for its own numbers: the writer numbers lists anew.
void Reader::kwList(const Token &t, int)
{
    if (state().dest != Dest::ListTable || m_rec.active)
        return;
    m_listId = 0;
    QByteArray opening = "{";
    recordWord(t, opening);
    startRecording(KeptUse::ListDefinition, opening);
}

void Reader::kwListOverride(const Token &t, int)
{
    m_overrideLs = 0;
    m_overrideListId = 0;
    if (state().dest != Dest::ListOverrideTable || m_rec.active)
        return;
    QByteArray opening = "{";
    recordWord(t, opening);
    startRecording(KeptUse::ListOverride, opening);
}

void Reader::kwListId(const Token &t, int)
{
    const int id = t.hasParam ? t.param : 0;
    const Dest d = state().dest;
    if (d == Dest::ListTable) {
        m_listId = id;
        unrecordListNumber(t, KeptUse::ListDefinition);
    } else if (d == Dest::ListOverrideTable) {
        m_overrideListId = id;
        unrecordListNumber(t, KeptUse::ListOverride);
    }
}

void Reader::kwLs(const Token &t, int)
{
    const int ls = t.hasParam ? t.param : 0;
    State &s = state();
    if (s.dest == Dest::ListOverrideTable) {
        m_overrideLs = ls;
        unrecordListNumber(t, KeptUse::ListOverride);
    } else if (s.dest == Dest::Text) {
        s.para.ls = ls;
    }
}

// A list's \listid or \ls, just recorded, is left out of its kept group.
void Reader::unrecordListNumber(const Token &t, KeptUse use)
{
    if (!m_rec.active || m_rec.use != use || m_rec.depth != m_stack.size())
        return;
    QByteArray word;
    recordWord(t, word);
    if (m_rec.bytes.endsWith(word))
        m_rec.bytes.chop(word.size());
}

// The text before and after a \pn number goes with its description, and the
// description with the paragraph.
void Reader::pnTextEnd(const State &closed, State &outer)
{
    if (closed.dest == Dest::Pn || (closed.dest == Dest::PnBefore && outer.dest == Dest::Pn))
        outer.para.pnBefore = closed.para.pnBefore;
    if (closed.dest == Dest::Pn || (closed.dest == Dest::PnAfter && outer.dest == Dest::Pn)) {
        outer.para.pnAfter = closed.para.pnAfter;
        outer.para.pnAfterGiven = closed.para.pnAfterGiven || closed.dest == Dest::PnAfter;
    }
}

void Reader::kwIlvl(const Token &t, int)
{
    state().para.level = qBound(0, t.hasParam ? t.param : 0, 8);
}

void Reader::kwPnStart(const Token &t, int)
{
    if (state().dest == Dest::Pn)
        state().para.pnStart = qBound(1, t.hasParam ? t.param : 1, 1000000);
}

void Reader::kwPnKind(const Token &, int arg)
{
    State &s = state();
    if (s.dest != Dest::Pn)
        return;
    const ListKind kind = ListKind(arg);
    // \pnlvlblt decides; the number styles refine a numbered list only.
    if (kind == ListKind::Bullet || s.para.list != ListKind::Bullet)
        s.para.list = (kind == ListKind::Decimal && s.para.list > ListKind::Decimal) ? s.para.list : kind;
}

// A picture's groups, read whole: a \pict, a {\*\shppict} and the
// {\nonshppict} that follows it (one picture), an \object, a shape (\shp,
// \shpgrp). The picture goes in where its groups end.
bool Reader::readPicture(const Token &t)
{
    if (m_picture.reading()) {
        if (!m_picture.take(t))
            return true;
        groupEnd(); // the picture's group, opened before its first word
        if (!m_picture.pending())
            insertPicture();
        return true;
    }
    if (m_picture.pending()) {
        // A \shppict waits for its \nonshppict: {, maybe \*, then the word.
        if (t.kind == Token::GroupStart || (t.kind == Token::ControlSymbol && t.param == '*' && m_groupJustOpened))
            return false;
        if (t.kind == Token::ControlWord && m_groupJustOpened && t.is("nonshppict") && state().dest == Dest::Text) {
            m_picture.join(t, m_ignorablePending);
            state().dest = Dest::Picture;
            m_groupJustOpened = m_ignorablePending = false;
            return true;
        }
        insertPicture();
    }
    if (t.kind != Token::ControlWord || !m_groupJustOpened || state().dest != Dest::Text || m_rec.active
        || !(t.is("pict") || t.is("shppict") || t.is("nonshppict") || t.is("object") || t.is("shp")
             || t.is("shpgrp")))
        return false;
    startPicture(t, m_ignorablePending);
    return true;
}

// A picture word that does not open its group ({\f1\pict ...}).
void Reader::kwPicture(const Token &t, int)
{
    if (state().dest != Dest::Text || m_rec.active) // a kept group records it
        state().dest = Dest::Skip;
    else if (m_stack.size() > 2) // not the document's own group
        startPicture(t, false);
}

void Reader::startPicture(const Token &t, bool starred)
{
    // Words are kept as other kept RTF is: fonts and colours as references.
    CharProps props = state().chr;
    props.hidden = false;
    m_picture.start(t, starred, charFormat(props), [this](const Token &w, QByteArray &out) {
        recordWord(w, out);
        return true;
    });
    state().dest = Dest::Picture;
    m_groupJustOpened = m_ignorablePending = false;
}

void Reader::insertPicture()
{
    QTextImageFormat format = m_picture.finish();
    if (!m_fields.isEmpty())
        m_fields.last().hasResult = true;
    startRun();
    flushRun();
    applyField(format);
    m_cursor.insertImage(format);
    m_blockHasText = true;
}

// --- Building the document -----------------------------------------------------

int Reader::codepage()
{
    // Asked for every piece of text: the answer for the last font is kept
    // until the font table or the document's code page change.
    const int font = m_stack.back().chr.font >= 0 ? m_stack.back().chr.font : m_defaultFont;
    if (!m_codepageKnown || font != m_codepageFont) {
        const auto it = m_fonts.constFind(font);
        m_codepage = (it != m_fonts.constEnd() && it->codepage) ? it->codepage : m_docCodepage;
        m_codepageFont = font;
        m_codepageKnown = true;
    }
    return m_codepage;
}

QStringDecoder *Reader::decoder(int codepage)
{
    auto it = m_decoders.find(codepage);
    if (it == m_decoders.end()) {
        const char *name = CodepageName(codepage);
        std::unique_ptr<QStringDecoder> d;
        if (name) {
            d = std::make_unique<QStringDecoder>(name);
            if (!d->isValid())
                d.reset();
        }
        it = m_decoders.emplace(codepage, std::move(d)).first;
    }
    return it->second.get();
}

void Reader::decodeBytes()
{
    if (m_bytes.isEmpty())
        return;
    if (m_bytesCodepage == kSymbolCodepage) {
        // Symbol fonts map their bytes to U+F000 + byte, as Windows does.
        for (const char b : std::as_const(m_bytes)) {
            const auto u = static_cast<unsigned char>(b);
            if (u >= 0x20)
                m_run.append(QChar(char16_t(0xF000 + u)));
        }
        m_bytes.clear();
        return;
    }
    QStringDecoder *d = m_bytesCodepage == 1252 ? nullptr : decoder(m_bytesCodepage);
    if (d) {
        QString text = d->decode(m_bytes);
        text.removeIf([](QChar c) { return isDroppedControl(c.unicode()); });
        m_run += text;
    } else {
        appendCp1252(m_run, m_bytes);
    }
    m_bytes.clear();
}

void Reader::startRun()
{
    m_bodyStarted = true;
    if (state().para.itap != m_tableLevel)
        syncTables();
    if (m_pendingBreak) {
        flushRun();
        newBlock();
        m_pendingBreak = false;
        m_blockHasText = false;
    }
    flushKeptWords();
    if (!m_runActive || m_runProps != state().chr) {
        flushRun();
        m_runProps = state().chr;
        m_runActive = true;
    }
}

void Reader::addChar(char16_t c)
{
    const State &s = state();
    if (s.dest != Dest::Text || isDroppedControl(c))
        return;
    if (!m_fields.isEmpty()) {
        if (!m_fields.last().inResult)
            return;
        m_fields.last().hasResult = true;
    }
    startRun();
    decodeBytes();
    m_run.append(QChar(c));
    m_blockHasText = true;
}

void Reader::flushRun()
{
    decodeBytes();
    if (m_run.isEmpty())
        return;
    if (m_runProps.hidden) {
        // Hidden text is not shown: a kept object carries it, in its format.
        QByteArray kept = "{\\v ";
        AppendUnicodeText(m_run, kept);
        kept += '}';
        m_run.clear();
        CharProps props = m_runProps;
        props.hidden = false;
        QTextCharFormat f = charFormat(props);
        f.setObjectType(kKeptObject);
        f.setProperty(kKeptRtfProperty, kept);
        applyField(f);
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
        return;
    }
    if (!m_fields.isEmpty() && m_fields.last().inResult) {
        QTextCharFormat f = charFormat(m_runProps);
        applyField(f);
        m_cursor.insertText(m_run, f);
    } else {
        m_cursor.insertText(m_run, charFormat(m_runProps));
    }
    m_run.clear();
}

void Reader::endParagraph()
{
    m_bodyStarted = true;
    if (state().para.itap != m_tableLevel)
        syncTables();
    if (!m_keptWords.isEmpty())
        startRun();
    flushRun();
    if (m_pendingBreak)
        newBlock();
    applyParagraph();
    m_pendingBreak = true;
    m_blockHasText = false;
}

Reader::ListKind Reader::listKindOf(const ParaProps &p) const
{
    // A Word list item: its list tells how it is numbered (see wordListFor);
    // one that names no list we know is a bullet.
    if (p.ls > 0)
        return m_lists.knows(p.ls) ? ListKind::Decimal : ListKind::Bullet;
    return p.list;
}

// The block format of a paragraph; a list item's indent comes from its list.
QTextBlockFormat Reader::blockFormat(const ParaProps &p, ListKind kind) const
{
    QTextBlockFormat bf;
    bf.setAlignment(p.align);
    if (kind == ListKind::None) {
        bf.setLeftMargin(p.left / kTwipsPerPixel);
        bf.setTextIndent(p.first / kTwipsPerPixel);
    }
    bf.setRightMargin(p.right / kTwipsPerPixel);
    bf.setTopMargin(p.before / kTwipsPerPixel);
    bf.setBottomMargin(p.after / kTwipsPerPixel);
    if (p.lineSpacing) {
        // \sl: a multiple of single spacing (240 = single) with \slmult1, else
        // at least (positive) or exactly (negative) so many twips.
        if (p.lineMultiple)
            bf.setLineHeight(qBound(10.0, p.lineSpacing * 100.0 / 240, 1000.0), QTextBlockFormat::ProportionalHeight);
        else
            bf.setLineHeight(qAbs(p.lineSpacing) / kTwipsPerPixel,
                             p.lineSpacing > 0 ? QTextBlockFormat::MinimumHeight : QTextBlockFormat::FixedHeight);
        bf.setProperty(kLineSpacingProperty, p.lineSpacing);
        bf.setProperty(kLineMultipleProperty, p.lineMultiple);
    }
    if (p.pageBreakBefore || m_blockPageBreak)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (!p.kept.isEmpty())
        bf.setProperty(kParaKeptProperty, p.kept);
    return bf;
}

// Opens the next paragraph with the formats in force: most paragraphs keep
// them to their end, and then cost the document one change instead of three.
void Reader::newBlock()
{
    m_blockPageBreak = m_pageBreakNext;
    m_pageBreakNext = false;
    const ParaProps &p = state().para;
    m_blockFormat = blockFormat(p, listKindOf(p));
    m_blockCharFormat = charFormat(state().chr);
    m_cursor.insertBlock(m_blockFormat, m_blockCharFormat);
    m_blockOwned = true;
    m_lineBreaks = 0;
}

void Reader::applyParagraph()
{
    if (m_heldFirst >= 0) {
        applyHeldParagraph();
        return;
    }
    const State &s = state();
    const ParaProps &p = s.para;
    const ListKind kind = listKindOf(p);
    const QTextBlockFormat bf = blockFormat(p, kind);
    if (bf != m_blockFormat) {
        m_cursor.setBlockFormat(bf);
        m_blockFormat = bf;
    }
    const QTextCharFormat cf = charFormat(s.chr);
    if (cf != m_blockCharFormat) {
        setBlockCharFormat(cf);
        m_blockCharFormat = cf;
    }

    const bool described = m_pnDescribed;
    m_pnDescribed = false;
    const int shownNumber = m_pnTextNumber;
    m_pnTextNumber = 0;
    m_pnTextNumberRead = false;
    if (kind == ListKind::None) {
        ++m_pnRun;
        return;
    }
    addListItem(listFor(p, kind, described, shownNumber));
}

// Paragraphs of one level of a Word list share a list wherever they stand,
// until an item of a level above (see wordListFor). RichEdit's bullets form a
// list per run of consecutive items of one kind and level (the level is where
// the bullet stands: \li plus \fi, in steps of a quarter inch); a \pn
// description with \pnstart starts a new list, or continues the last one of
// its kind, level and text around the number whose numbers it carries on (as
// the number in its bullet text, when there is one, says).
Reader::ListRun *Reader::listFor(const ParaProps &p, ListKind kind, bool described, int shownNumber)
{
    if (p.ls > 0) {
        if (ListRun *run = wordListFor(p))
            return run;
        const qint64 key = (qint64(p.ls) << 16) | (p.level << 8) | int(kind);
        ListRun *&run = m_wordLists[key];
        if (!run)
            run = newList(kind, p.level + 1);
        return run;
    }
    const int indent = qBound(1, qRound((p.left + p.first) / qreal(kListIndentTwips)) + 1, 9);
    ListRun *&last = m_pnLists[(int(kind) << 4) | indent];
    // The number the item shows, when its text has one, tells better than
    // \pnstart, which some writers repeat on every item of a list.
    const int number = shownNumber > 0 ? shownNumber : p.pnStart;
    const bool numbered = kind != ListKind::Bullet;
    const bool sameText = !last || !numbered
        || (last->format.numberPrefix() == p.pnBefore
            && last->format.hasProperty(QTextFormat::ListNumberSuffix) == p.pnAfterGiven
            && (!p.pnAfterGiven || last->format.numberSuffix() == p.pnAfter));
    const bool continues = sameText
        && (described && number > 0 ? last && number > 1 && last->first + last->count == number
                                    : last && last->pnRun == m_pnRun);
    if (!continues) {
        last = newList(kind, indent);
        if (numbered) {
            // A list that starts elsewhere than at 1 keeps its first number.
            last->first = number > 0 ? number : 1;
            if (!p.pnBefore.isEmpty())
                last->format.setNumberPrefix(p.pnBefore);
            if (p.pnAfterGiven)
                last->format.setNumberSuffix(p.pnAfter);
        }
    }
    last->pnRun = m_pnRun;
    return last;
}

// A Word list's level holds a list per run of items numbered on from one
// another: an item of a level above starts the next.
Reader::ListRun *Reader::wordListFor(const ParaProps &p)
{
    WordLists::Item item;
    if (!m_lists.next(p.ls, p.level, &item))
        return nullptr;
    ListRun *&run = m_wordLists[(qint64(p.ls) << 16) | (p.level << 8) | 0xFF];
    if (!run || item.restarted) {
        auto list = std::make_unique<ListRun>();
        list->format = item.format;
        list->word = true;
        list->chunkLimit = IsBulletStyle(item.format.style()) ? kBulletChunk : kNumberChunk;
        m_listRuns.push_back(std::move(list));
        run = m_listRuns.back().get();
    }
    run->shown = item.text;
    return run;
}

Reader::ListRun *Reader::newList(ListKind kind, int indent)
{
    auto run = std::make_unique<ListRun>();
    run->format.setStyle(listStyle(kind));
    run->format.setIndent(indent);
    run->chunkLimit = kind == ListKind::Bullet ? kBulletChunk : kNumberChunk;
    m_listRuns.push_back(std::move(run));
    return m_listRuns.back().get();
}

// Qt's lists touch every item each time one joins (a list of n items costs
// n squared): long lists are held in several lists of the same format, which
// show the same bullets. Numbers restart only past kNumberChunk items.
void Reader::addListItem(ListRun *run)
{
    if (!run->chunk || run->chunkSize >= run->chunkLimit) {
        // A later part carries on the numbers of the part before it.
        QTextListFormat format = run->format;
        if (!run->word && run->first + run->count != 1)
            format.setProperty(kListStartProperty, run->first + run->count);
        run->chunk = m_cursor.createList(format);
        run->chunkSize = 0;
    } else {
        run->chunk->add(m_cursor.block());
    }
    ++run->chunkSize;
    ++run->count;
    // Qt numbers a list's items from 1, in its own way: an item that shows
    // another number has its marker drawn by the editor.
    const QString shown = run->word ? run->shown : QtItemText(run->format, run->first + run->count - 1);
    if (IsBulletStyle(run->format.style()))
        return;
    if (QtItemText(run->format, run->chunkSize) != shown) {
        QTextBlockFormat hide;
        HideQtMarker(hide);
        m_cursor.mergeBlockFormat(hide);
    }
    // A marker stands in its list's indent: a wider one moves the list right.
    if (shown.size() > run->widest) {
        run->widest = int(shown.size());
        const int indent = MarkerIndent(shown, QTextCursor(m_cursor.block()).charFormat().font(),
                                        m_cursor.document()->indentWidth());
        if (indent > run->format.indent()) {
            run->format.setIndent(indent);
            QTextListFormat format = run->chunk->format();
            format.setIndent(indent);
            run->chunk->setFormat(format);
        }
    }
}

void Reader::finish()
{
    if (m_picture.reading() || m_picture.pending())
        insertPicture();
    if (!m_keptWords.isEmpty())
        startRun();
    endTables();
    flushRun();
    if (m_rec.active && m_rec.use != KeptUse::FieldPrefix) {
        // A kept group cut short by the end of the file: kept as far as it goes.
        for (int depth = int(m_stack.size()); depth >= m_rec.depth; --depth)
            m_rec.bytes += '}';
        endRecording();
        flushRun();
    }
    if (m_wholeDocument && !m_docKept.isEmpty()) {
        QTextFrameFormat root = m_cursor.document()->rootFrame()->frameFormat();
        root.setProperty(kDocumentKeptProperty, m_docKept);
        m_cursor.document()->rootFrame()->setFrameFormat(root);
    }
    if (m_pendingBreak) {
        // The last paragraph mark ends the last paragraph; it opens a new one
        // only when the insertion point had text after it.
        if (!m_cursor.atBlockEnd() || m_cursor.block().next().isValid())
            m_cursor.insertBlock(m_hostBlockFormat, m_cursor.blockCharFormat());
        return;
    }
    if (m_blockOwned && m_blockHasText)
        applyParagraph();
}

// The block ends where the break stood; the block separator takes the
// break's format (the next block's character format, as Qt keeps it), and
// the next block continues the paragraph.
void Reader::splitParagraph()
{
    flushRun();
    m_lineBreaks = 0;
    if (m_heldFirst < 0)
        m_heldFirst = m_cursor.block().position();
    const ParaProps &p = state().para;
    m_blockFormat = ContinuationFormat(blockFormat(p, listKindOf(p)));
    m_blockCharFormat = charFormat(state().chr);
    m_cursor.insertBlock(m_blockFormat, m_blockCharFormat);
}

// A paragraph held in several blocks: its properties, its character format
// and its list item go to its first block, and the blocks after it follow.
void Reader::applyHeldParagraph()
{
    const int end = m_cursor.position();
    m_cursor.setPosition(m_heldFirst);
    m_heldFirst = -1;
    m_blockFormat = m_cursor.blockFormat();
    m_blockCharFormat = m_cursor.blockCharFormat();
    applyParagraph();
    FormatParagraph(m_cursor.block());
    m_cursor.setPosition(end);
    m_blockFormat = m_cursor.blockFormat();
    m_blockCharFormat = m_cursor.blockCharFormat();
}

// What a read leaves open: a paragraph held in several blocks that did not
// end, and the paragraphs where the read began and ended, when it began in
// such a paragraph.
void Reader::endHeldParagraphs()
{
    QTextDocument *doc = m_cursor.document();
    if (m_heldFirst >= 0)
        FormatParagraph(doc->findBlock(m_heldFirst));
    m_heldFirst = -1;
    if (m_readFrom >= 0) {
        FormatParagraphs(doc, m_readFrom - 1, m_readFrom + 1);
        FormatParagraphs(doc, m_cursor.position() - 1, m_cursor.position() + 1);
    }
}

QTextCharFormat Reader::charFormat(const CharProps &c)
{
    const CharProps &key = c;
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return *it;

    QTextCharFormat f = m_default;
    auto font = m_fonts.find(c.font >= 0 ? c.font : m_defaultFont);
    if (font == m_fonts.end() || font->name.isEmpty())
        font = m_fonts.find(m_defaultFont);
    if (font != m_fonts.end() && !font->name.isEmpty()) {
        if (font->family.isEmpty())
            font->family = shownFamily(font->name);
        f.setFontFamilies({font->family});
        f.setProperty(kFontNameProperty, font->name);
        const int charset = font->charset >= 0 ? font->charset
                                               : CodepageCharset(font->codepage ? font->codepage : m_docCodepage);
        if (charset > 0)
            f.setProperty(kFontCharsetProperty, charset);
    }
    // Text that names no size takes RTF's default of 12 points.
    f.setFontPointSize(c.halfPoints > 0 ? c.halfPoints / 2.0 : 12.0);
    if (c.color > 0 && c.color < m_colors.size() && m_colors.at(c.color).isValid())
        f.setForeground(m_colors.at(c.color));
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline != UnderlineNone);
    if (c.underline > UnderlineSingle && c.underline < UnderlineKindCount) {
        f.setUnderlineStyle(UnderlineStyleOf(UnderlineKind(c.underline)));
        f.setProperty(kUnderlineKindProperty, int(c.underline));
    }
    f.setFontStrikeOut(c.strike != 0);
    if (c.strike == 2)
        f.setProperty(kDoubleStrikeProperty, true);
    if (c.vertical)
        f.setVerticalAlignment(c.vertical == 1 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    if (c.caps)
        f.setFontCapitalization(c.caps == 1 ? QFont::AllUppercase : QFont::SmallCaps);
    const auto colorAt = [this](int index) {
        return index > 0 && index < m_colors.size() ? m_colors.at(index) : QColor();
    };
    // What the text shows behind it: the highlight, else the shading, else \cb.
    const QColor highlight = colorAt(c.highlight), shading = colorAt(c.shading), background = colorAt(c.background);
    if (highlight.isValid())
        f.setProperty(kHighlightProperty, highlight);
    if (shading.isValid())
        f.setProperty(kShadingColorProperty, shading);
    if (background.isValid())
        f.setProperty(kBackgroundProperty, background);
    if (const QColor pattern = colorAt(c.patternColor); pattern.isValid())
        f.setProperty(kPatternColorProperty, pattern);
    if (c.shadingPercent)
        f.setProperty(kShadingPercentProperty, c.shadingPercent);
    const QColor shown = highlight.isValid() ? highlight : shading.isValid() ? shading : background;
    if (shown.isValid())
        f.setBackground(shown);
    if (const QColor underline = colorAt(c.underlineColor); underline.isValid())
        f.setUnderlineColor(underline);
    if (c.raise) {
        // Raised or lowered by half-points: a share of the font's height.
        const int size = c.halfPoints > 0 ? c.halfPoints : 24;
        f.setBaselineOffset(100.0 * c.raise / size);
        f.setProperty(kRaiseProperty, c.raise);
        if (c.raiseScale)
            f.setProperty(kRaiseScaleProperty, c.raiseScale);
    }
    m_formats.insert(key, f);
    return f;
}

// The family the editor is given for a font of the table: its own name for
// the first fonts a document uses, as for every font the system can show by
// that name; past them, a name the system would show in the family of
// unknown names is given that family at once (see Fonts.h), and a save still
// writes its own name.
QString Reader::shownFamily(const QString &name)
{
    const bool own = m_fontsShown++ < kFontsShownByName || ShowsInItsOwnFamily(name);
    return own ? name : UnknownNameFamily();
}

// --- Entry points ------------------------------------------------------------

bool LooksLikeRtf(const QByteArray &data)
{
    // Some writers put a UTF-8 byte-order mark in front of the document.
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool Read(const QByteArray &data, QTextCursor &cursor, const QTextCharFormat &defaultFormat, bool wholeDocument)
{
    if (!LooksLikeRtf(data) || cursor.isNull())
        return false;
    // One edit block: one undo step, one change notification, one layout pass.
    cursor.beginEditBlock();
    Reader reader(cursor, defaultFormat, wholeDocument);
    reader.read(data);
    cursor.endEditBlock();
    return true;
}

} // namespace Rtf
