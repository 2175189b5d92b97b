/*
 * Converts between the underline kinds read from RTF and Qt's fewer underline styles, and lists
 * the RTF control word of each kind. Several kinds share one Qt style, so the exact kind is kept
 * in the format under kUnderlineKindProperty. UnderlineKindOf recovers it only while it still
 * agrees with the style.
 */
#include "platform/rtf/CharKinds.h"

namespace Rtf {

const char *const kUnderlineWords[UnderlineKindCount] = {
    "ulnone", "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulw", "ulwave", "ulth", "ulthd",
    "ulthdash", "ulthdashd", "ulthdashdd", "ulldash", "ulthldash", "ululdbwave", "ulhwave"};

QTextCharFormat::UnderlineStyle UnderlineStyleOf(UnderlineKind kind)
{
    switch (kind) {
    case UnderlineNone: return QTextCharFormat::NoUnderline;
    case UnderlineDotted: case UnderlineThickDotted: return QTextCharFormat::DotLine;
    case UnderlineDash: case UnderlineThickDash: case UnderlineLongDash: case UnderlineThickLongDash:
        return QTextCharFormat::DashUnderline;
    case UnderlineDashDot: case UnderlineThickDashDot: return QTextCharFormat::DashDotLine;
    case UnderlineDashDotDot: case UnderlineThickDashDotDot: return QTextCharFormat::DashDotDotLine;
    case UnderlineWave: case UnderlineDoubleWave: case UnderlineHeavyWave: return QTextCharFormat::WaveUnderline;
    // Every kind not listed above is shown as a single line.
    default: return QTextCharFormat::SingleUnderline;
    }
}

UnderlineKind UnderlineKindOf(const QTextCharFormat &format)
{
    const QTextCharFormat::UnderlineStyle style = format.underlineStyle();
    if (style == QTextCharFormat::NoUnderline)
        return UnderlineNone;
    if (format.hasProperty(kUnderlineKindProperty)) {
        const int kind = format.intProperty(kUnderlineKindProperty);
        // Kept only while Qt still shows what it was read as (the user may
        // have changed the underline since).
        if (kind > UnderlineNone && kind < UnderlineKindCount && UnderlineStyleOf(UnderlineKind(kind)) == style)
            return UnderlineKind(kind);
    }
    // Also reached when the kept kind no longer agrees. A format read as thick dotted and later
    // switched to a wave still carries the thick-dotted kind, but its style DotLine differs from
    // WaveUnderline, so UnderlineWave is returned.
    switch (style) {
    case QTextCharFormat::DotLine: return UnderlineDotted;
    case QTextCharFormat::DashUnderline: return UnderlineDash;
    case QTextCharFormat::DashDotLine: return UnderlineDashDot;
    case QTextCharFormat::DashDotDotLine: return UnderlineDashDotDot;
    case QTextCharFormat::WaveUnderline: case QTextCharFormat::SpellCheckUnderline: return UnderlineWave;
    default: return UnderlineSingle;
    }
}

} // namespace Rtf
