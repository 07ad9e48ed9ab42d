/*
 * Runs a nested event loop that ends when a repeating tick finds the condition true or the
 * deadline fires.
 */
#include "bench/RunUntil.h"

#include <QEventLoop>
#include <QTimer>

bool runUntil(const std::function<bool()> &done, int ms, int tickMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(tickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    // Asked afresh, since the deadline may have ended the loop.
    return done();
}
