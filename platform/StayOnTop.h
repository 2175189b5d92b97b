#pragma once
// Keeping a top-level window above the others.
class QWidget;

// Puts the window above the others, or back among them. A window already on
// screen keeps its native window: it stays active, its focused control keeps
// the focus and its keys keep working (re-creating it, as a plain change of
// window flags does, would leave it shown but inactive).
void SetStayOnTop(QWidget *window, bool onTop);
