#pragma once
// The program's clock. Everything that depends on today's date or the time of
// day reads it here, so that tests can set "now" and never depend on the day
// they run.
#include <QDateTime>

// The current local date and time (the set time when one is set).
QDateTime Now();
// Sets the time Now() returns; an invalid value restores the real clock.
void SetNowOverride(const QDateTime &now);
