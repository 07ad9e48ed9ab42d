// rateboard-switchbench: how late an automatic day/night switch is asked for
// after its time, with the scheduler's own timers and the real clock seen
// through an offset. Reports figures; it has no pass or fail.

#include "bench/BenchStats.h"
#include "operations/ModeScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int Rounds = 20;

const DayNightSchedule Office{true, QTime(8, 0), QTime(20, 0)};
const QDateTime NightTime(QDate(2026, 3, 14), QTime(20, 0));

// Runs the event loop until the scheduler asks for night mode; the clock's
// time at that moment, invalid after ten seconds without.
QDateTime waitForNight(ModeScheduler &scheduler, const std::function<QDateTime()> &clock)
{
    QEventLoop loop;
    QDateTime seen;
    const QMetaObject::Connection connection =
        QObject::connect(&scheduler, &ModeScheduler::switchDue, [&](DayPeriod period) {
            if (period != DayPeriod::Night)
                return;
            seen = clock();
            loop.quit();
        });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return seen;
}

void report(const char *what, const QList<double> &samples)
{
    const BenchStats::Spread spread = BenchStats::spreadOf(samples);
    if (spread.count == 0 || spread.min < 0) {
        std::printf("%-48s no switch seen\n", what);
        return;
    }
    std::printf("%-48s min %5.0f ms  median %5.0f ms  max %5.0f ms  (%lld runs)\n", what,
                spread.min, spread.median, spread.max, static_cast<long long>(spread.count));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QRandomGenerator *random = QRandomGenerator::global();
    QList<double> onTime;
    QList<double> afterJump;

    for (int round = 0; round < Rounds; ++round) {
        // The switching time comes while the panel runs.
        QElapsedTimer running;
        running.start();
        const QDateTime start = NightTime.addMSecs(-200 - random->bounded(800));
        const auto clock = [&] { return start.addMSecs(running.elapsed()); };
        ModeScheduler scheduler;
        scheduler.setClock(clock);
        scheduler.setSchedule(Office);
        const QDateTime seen = waitForNight(scheduler, clock);
        onTime.append(seen.isValid() ? double(NightTime.msecsTo(seen)) : -1);
    }

    for (int round = 0; round < Rounds; ++round) {
        // The clock is set from the afternoon into the evening at a moment the
        // scheduler cannot foresee.
        QElapsedTimer running;
        running.start();
        qint64 jumpMs = 0;
        QDateTime jumpedAt;
        const QDateTime afternoon(NightTime.date(), QTime(15, 0));
        const auto clock = [&] { return afternoon.addMSecs(running.elapsed() + jumpMs); };
        ModeScheduler scheduler;
        scheduler.setClock(clock);
        scheduler.setSchedule(Office);
        QTimer::singleShot(100 + random->bounded(ModeScheduler::CheckIntervalMs), [&] {
            jumpMs = 6 * 60 * 60 * 1000;
            jumpedAt = clock();
        });
        const QDateTime seen = waitForNight(scheduler, clock);
        afterJump.append(seen.isValid() && jumpedAt.isValid() ? double(jumpedAt.msecsTo(seen))
                                                              : -1);
    }

    std::printf("automatic switch, check interval %d ms\n", ModeScheduler::CheckIntervalMs);
    report("switch after its switching time", onTime);
    report("switch after the clock was set past it", afterJump);
    return 0;
}
