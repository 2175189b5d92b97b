#include "platform/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace {

QMargins measuredFrame(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

} // namespace

QMargins WindowFrameMargins(const QWidget *window)
{
    if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())
        return measuredFrame(window); // none at all where no window manager frames it
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !other->isMinimized() && other->frameGeometry() != other->geometry())
            return measuredFrame(other);
    }
    const int border = 4;
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(border, title + border, border, border);
}

QRect FitFrameIn(const QRect &inside, const QMargins &frame, const QRect &area, const QSize &minimum)
{
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    const QSize least = minimum.boundedTo(room);
    const QSize size(qBound(least.width(), inside.width(), qMax(least.width(), room.width())),
                     qBound(least.height(), inside.height(), qMax(least.height(), room.height())));
    // The frame's corner: moved in from the right and bottom first, so that
    // the title bar and the left edge stay on the area whatever happens.
    QPoint corner = inside.topLeft() - QPoint(frame.left(), frame.top());
    const QSize outer = size.grownBy(frame);
    corner.setX(qMax(area.left(), qMin(corner.x(), area.right() + 1 - outer.width())));
    corner.setY(qMax(area.top(), qMin(corner.y(), area.bottom() + 1 - outer.height())));
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}

bool KeepFrameOnScreen(QWidget *window, const QSize &minimum)
{
    QScreen *screen = window->isVisible() ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QMargins frame = WindowFrameMargins(window);
    // The window's position is that of its frame (or, not framed yet, of
    // where the frame will be); its size that of its inside.
    const QRect inside(window->pos() + QPoint(frame.left(), frame.top()), window->size());
    const QRect fitted = FitFrameIn(inside, frame, screen->availableGeometry(), minimum);
    if (fitted == inside)
        return false;
    if (fitted.size() != window->size())
        window->resize(fitted.size());
    const QPoint corner = fitted.topLeft() - QPoint(frame.left(), frame.top());
    if (corner != window->pos())
        window->move(corner);
    return true;
}
