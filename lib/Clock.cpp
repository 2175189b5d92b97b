/*
 * Now() returns the time set by SetNowOverride while it is valid, otherwise the real clock.
 */
#include "lib/Clock.h"

namespace {
QDateTime g_nowOverride;
}

QDateTime Now()
{
    return g_nowOverride.isValid() ? g_nowOverride : QDateTime::currentDateTime();
}

void SetNowOverride(const QDateTime &now)
{
    g_nowOverride = now;
}
