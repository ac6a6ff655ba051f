// The toolkit's test interface: what tests and benchmarks may do to the
// windows that the game itself never does. Nothing of the game includes
// this header.
#pragma once

#include "toolkit/Controls.h"

#include <QTimer>

namespace toolkit::testing {

struct TimerAccess {
    // The running timer of a window, to stop, restart or read its interval.
    static QTimer &clock(Timer &timer) { return timer.m_clock; }
    // One tick, delivered by hand as the running timer delivers it.
    static void tick(Timer &timer) { timer.tick(); }
};

} // namespace toolkit::testing
