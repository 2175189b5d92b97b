#include "platform/StayOnTop.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

void SetStayOnTop(QWidget *window, bool onTop)
{
    const Qt::WindowFlags flags = window->windowFlags();
    if (bool(flags & Qt::WindowStaysOnTopHint) == onTop)
        return;
    const Qt::WindowFlags wanted = onTop ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint;
    QWindow *handle = window->windowHandle();
    if (!handle || !window->testAttribute(Qt::WA_WState_Created)) {
        // Not on screen yet: the flag is read when the window is created.
        window->setWindowFlags(wanted);
        return;
    }
    // The platform window takes the new flags in place (on X11 the window
    // manager is told through the window's state).
    const bool wasActive = window->isActiveWindow();
    QPointer<QWidget> focus = window->focusWidget();
    window->overrideWindowFlags(wanted);
    handle->setFlags(wanted);
    if (wasActive && !window->isActiveWindow()) {
        window->activateWindow();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}
