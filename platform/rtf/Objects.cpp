/*
 * Lays out and draws two kinds of inline object in a document. Kept objects take the width of
 * their shown text, or no room at all when it is empty. InstallObjectHandlers registers that
 * handler and the picture handler on the document's current layout.
 */
#include "platform/rtf/Objects.h"
#include "platform/rtf/Codec.h"
#include "platform/rtf/Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

namespace Rtf {

namespace {

// A kept object's text is drawn raised and at two thirds of its size, as a
// footnote's mark is.
QFont shownFont(const QTextFormat &format)
{
    QFont font = format.toCharFormat().font();
    // A font sized in pixels has no point size, so it keeps its own size.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 2 / 3);
    return font;
}

} // namespace

QSizeF KeptObjectHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const QString shown = format.stringProperty(kKeptShownProperty);
    if (shown.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF normal(format.toCharFormat().font());
    // The height is the normal font's ascent and the width is the smaller text's advance, so the
    // object never rises above the line's text.
    return QSizeF(QFontMetricsF(shownFont(format)).horizontalAdvance(shown), normal.ascent());
}

void KeptObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                   const QTextFormat &format)
{
    const QString shown = format.stringProperty(kKeptShownProperty);
    if (shown.isEmpty())
        return;
    const QFont font = shownFont(format);
    painter->save();
    painter->setFont(font);
    const QBrush foreground = format.foreground();
    // Without a foreground of its own, the text takes the painter's current pen.
    if (foreground.style() != Qt::NoBrush)
        painter->setPen(foreground.color());
    // The baseline lies one small-font ascent below the rectangle's top, so the text hangs from
    // the top and sits raised.
    painter->drawText(QPointF(rect.left(), rect.top() + QFontMetricsF(font).ascent()), shown);
    painter->restore();
}

void InstallObjectHandlers(QTextDocument *document)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    static const char kInstalled[] = "causelin-object-handlers";
    // The flag lives on the layout, so repeated calls register nothing twice, while a new layout
    // set on the document has no flag and gets the handlers again.
    if (layout->property(kInstalled).toBool())
        return;
    layout->setProperty(kInstalled, true);
    layout->registerHandler(kKeptObject, new KeptObjectHandler(layout));
    layout->registerHandler(QTextFormat::ImageObject, new PictureHandler(layout));
}

} // namespace Rtf
