#pragma once
// What a screen reader is told of the program's own drawn controls, which
// the toolkit knows only as plain areas: a role that says what they are (a
// lamp or a clock face reads as a text, its name saying what it shows).
#include <QAccessible>

class QWidget;

// Gives a widget the role a screen reader announces; call it before the
// widget is first asked for (before it is shown).
void SetAccessibleRole(QWidget *widget, QAccessible::Role role);
