#pragma once

#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <memory>

// How long a suite waits for anything that takes a moment on an idle
// machine: a program to start, a broker to listen, a message to arrive, a
// window to change. Fifteen suites at once beside a CPU hog stretch a
// moment into seconds, so the bound is far above any figure an idle machine
// shows; a wait that passes ends as soon as its condition holds, and only
// a failing one takes the whole bound. Every such wait of the suites takes
// its bound from here.
constexpr int LoadedMachineWaitMs = 60000;

// Lets events run until `condition` holds or `boundMs` is over; whether it
// holds at the end.
template <typename Condition> bool waitUntil(Condition condition, int boundMs = LoadedMachineWaitMs)
{
    return QTest::qWaitFor(condition, boundMs);
}

// Lets every event that is due now run, a zero timer's included, and what
// those queue in turn: then a check that something did not happen (a second
// box, a frame left over) looks at the outcome of everything already on its
// way, where a fixed sleep would only hope to.
inline bool settle()
{
    const auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, [done] { QTimer::singleShot(0, [done] { *done = true; }); });
    return waitUntil([done] { return *done; });
}

// QtTest's QTRY_VERIFY and QTRY_COMPARE with the bound above in place of
// their five seconds, which a loaded machine can pass.
#define WAIT_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, LoadedMachineWaitMs)
#define WAIT_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, LoadedMachineWaitMs)
#define WAIT_COMPARE(actual, expected)                                                             \
    QTRY_COMPARE_WITH_TIMEOUT(actual, expected, LoadedMachineWaitMs)
