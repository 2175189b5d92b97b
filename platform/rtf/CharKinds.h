#pragma once
// Character formatting that RTF tells apart more finely than Qt shows it:
// the kinds of underline and strike-out, raised or lowered text and the
// three kinds of background. The editor shows each as closely as Qt can; the
// format keeps what was read, so that a save writes it back as it was.
#include "platform/rtf/Codec.h"

#include <QTextCharFormat>

namespace Rtf {

// The RTF underline kinds, in the order of kUnderlineWords.
enum UnderlineKind : quint8 {
    UnderlineNone, UnderlineSingle, UnderlineDotted, UnderlineDash, UnderlineDashDot, UnderlineDashDotDot,
    UnderlineDouble, UnderlineWords, UnderlineWave, UnderlineThick, UnderlineThickDotted, UnderlineThickDash,
    UnderlineThickDashDot, UnderlineThickDashDotDot, UnderlineLongDash, UnderlineThickLongDash,
    UnderlineDoubleWave, UnderlineHeavyWave, UnderlineKindCount
};
// The control word of each kind ("ulnone" for none).
extern const char *const kUnderlineWords[UnderlineKindCount];
// What Qt shows for each kind.
QTextCharFormat::UnderlineStyle UnderlineStyleOf(UnderlineKind kind);
// The kind a format holds: the one read, else the nearest to what Qt shows.
UnderlineKind UnderlineKindOf(const QTextCharFormat &format);

// Character format properties.
constexpr int kUnderlineKindProperty = QTextFormat::UserProperty + 50; // int, an UnderlineKind
constexpr int kRaiseProperty = QTextFormat::UserProperty + 51;         // int, half-points (\up / \dn)
constexpr int kHighlightProperty = QTextFormat::UserProperty + 52;     // QColor (\highlight)
constexpr int kShadingColorProperty = QTextFormat::UserProperty + 53;  // QColor (\chcbpat)
constexpr int kBackgroundProperty = QTextFormat::UserProperty + 54;    // QColor (\cb)
constexpr int kPatternColorProperty = QTextFormat::UserProperty + 55;  // QColor (\chcfpat)
constexpr int kShadingPercentProperty = QTextFormat::UserProperty + 56; // int (\chshdng)
constexpr int kDoubleStrikeProperty = QTextFormat::UserProperty + 57;  // bool (\striked1)
constexpr int kRaiseScaleProperty = QTextFormat::UserProperty + 58;    // int ({\*\updnprop})

} // namespace Rtf
