/*
 * Gives the program a proxy style that replaces a few standard icons with shapes painted at
 * whatever size is asked for: a page for the file icon, a double chevron for the toolbar extension
 * button, and single chevrons for the calendar's month arrows. ShapeEngine draws one shape in one
 * colour. The style chooses the colour by where the widget stands: white inside a menu bar and on
 * the calendar, dark ink elsewhere. All other icons come from the base style.
 */
#include "platform/ProgramStyle.h"

#include <QCalendarWidget>
#include <QIconEngine>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>

namespace {

enum class Shape { DoubleRight, Left, Right, Page };

class ShapeEngine : public QIconEngine {
public:
    ShapeEngine(Shape shape, const QColor &colour)
        : m_shape(shape), m_colour(colour)
    {
    }
    QIconEngine *clone() const override { return new ShapeEngine(m_shape, m_colour); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor colour = m_colour;
        // A disabled icon is drawn in the same colour at 40% opacity.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(0.4);
        const qreal side = qMin(rect.width(), rect.height());
        const QPointF centre = QRectF(rect).center();
        // The stroke is a seventh of the side, at least 1.5: a side of 16 gives about 2.3.
        QPen pen(colour, qMax(1.5, side / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        const qreal h = side * 0.28; // half the height of a chevron
        QPainterPath path;
        auto chevron = [&path, h](qreal tipX, qreal y, bool right) {
            const qreal back = right ? tipX - h : tipX + h;
            path.moveTo(back, y - h);
            path.lineTo(tipX, y);
            path.lineTo(back, y + h);
        };
        if (m_shape == Shape::Page) {
            // A sheet with a folded corner and a few lines of text.
            const qreal s = side / 16.0;
            const QRectF r(centre.x() - 5.5 * s, centre.y() - 7 * s, 11 * s, 14 * s);
            QPainterPath sheet;
            sheet.moveTo(r.topLeft());
            sheet.lineTo(r.right() - 3.5 * s, r.top());
            sheet.lineTo(r.right(), r.top() + 3.5 * s);
            sheet.lineTo(r.bottomRight());
            sheet.lineTo(r.bottomLeft());
            sheet.closeSubpath();
            painter->setPen(QPen(colour, qMax(1.0, s)));
            painter->setBrush(mode == QIcon::Disabled ? QColor(0xF4, 0xF0, 0xF8) : QColor(Qt::white));
            painter->drawPath(sheet);
            painter->setPen(QPen(QColor(0x8E, 0x5B, 0xC7), qMax(1.0, s)));
            // Lines every 2.5 units from 5 below the top, stopping 1.5 above the bottom, which
            // gives three lines at 5, 7.5 and 10 units.
            for (qreal y = r.top() + 5 * s; y < r.bottom() - 1.5 * s; y += 2.5 * s)
                painter->drawLine(QPointF(r.left() + 2 * s, y), QPointF(r.right() - 2 * s, y));
            painter->restore();
            return;
        }
        switch (m_shape) {
        case Shape::DoubleRight:
            chevron(centre.x(), centre.y(), true);
            // The second chevron's tip lies h to the right of the first's.
            chevron(centre.x() + h, centre.y(), true);
            break;
        case Shape::Left:
            // A chevron is h wide, so moving its tip by h/2 centres it: pointing left, it spans
            // from centre - h/2 to centre + h/2.
            chevron(centre.x() - h / 2, centre.y(), false);
            break;
        case Shape::Right:
            chevron(centre.x() + h / 2, centre.y(), true);
            break;
        case Shape::Page:
            break;
        }
        painter->drawPath(path);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // Transparent, so only the shape shows on whatever lies beneath.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

private:
    Shape m_shape;
    QColor m_colour;
};

// True when the widget or any of its ancestors is a menu bar.
bool inMenuBar(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QMenuBar *>(w))
            return true;
    return false;
}

const QColor White(0xFF, 0xFF, 0xFF);
const QColor Ink(0x2E, 0x1A, 0x47);

class TProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap image, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (image) {
        case SP_FileIcon:
            return QIcon(new ShapeEngine(Shape::Page, Ink));
        case SP_ToolBarHorizontalExtensionButton:
            return QIcon(new ShapeEngine(Shape::DoubleRight, inMenuBar(widget) ? White : Ink));
        case SP_ArrowLeft:
        case SP_ArrowRight:
            // Arrows on any other widget keep the base style's icons.
            if (qobject_cast<const QCalendarWidget *>(widget))
                return QIcon(new ShapeEngine(image == SP_ArrowLeft ? Shape::Left : Shape::Right, White));
            break;
        default:
            break;
        }
        return QProxyStyle::standardIcon(image, option, widget);
    }
};

} // namespace

QStyle *ProgramStyle(QStyle *base)
{
    return new TProgramStyle(base);
}
