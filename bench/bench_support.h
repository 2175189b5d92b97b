#pragma once
// Timing shared by the parts of causelin-bench.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// Best of up to three runs, in milliseconds; one only when a run takes more
// than a second.
inline double timed(const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (best > 1000)
            break;
    }
    return best;
}
