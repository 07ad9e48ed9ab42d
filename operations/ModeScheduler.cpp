#include "operations/ModeScheduler.h"

#include "log/LoggingCategories.h"

namespace {

// Wakes a little after the switching time rather than on it, so that the
// clock read on waking already shows the new period.
constexpr qint64 SwitchMarginMs = 20;

} // namespace

ModeScheduler::ModeScheduler(QObject *parent) : QObject(parent)
{
    // A coarse timer may fire early by a few percent, which just before a
    // switching time would cost another full wait.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &ModeScheduler::check);
    setClock({});
}

void ModeScheduler::setClock(WallClock newClock)
{
    clock = newClock ? std::move(newClock) : WallClock(&QDateTime::currentDateTime);
}

void ModeScheduler::setLineBusy(BusyCheck busy)
{
    lineBusy = std::move(busy);
}

void ModeScheduler::setSchedule(const DayNightSchedule &schedule)
{
    if (schedule == current)
        return;
    current = schedule;
    applied = DayPeriod::None;
    if (periodAt(current, QTime(0, 0)) == DayPeriod::None) {
        timer.stop();
        return;
    }
    timer.start(0);
}

void ModeScheduler::check()
{
    const QTime now = clock().time();
    const DayPeriod period = periodAt(current, now);
    if (period == DayPeriod::None) {
        timer.stop();
        return;
    }
    if (period != applied) {
        if (lineBusy && lineBusy()) {
            qCDebug(lcApp) << "automatic switch waits for the line";
        } else {
            // Noted before the switch runs: the switch processes events, and a
            // check among them must not ask for the same switch again.
            applied = period;
            emit switchDue(period);
        }
    }
    arm(clock().time());
}

void ModeScheduler::arm(QTime now)
{
    const qint64 untilSwitch = msecsToNextSwitch(current, now);
    if (untilSwitch < 0) {
        timer.stop();
        return;
    }
    timer.start(int(qMin<qint64>(CheckIntervalMs, untilSwitch + SwitchMarginMs)));
}
