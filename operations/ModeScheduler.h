#pragma once

#include "operations/DayNightSchedule.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// Switches the boards between day and night by the wall clock. It looks at
// the clock every few seconds, and just after each switching time, and asks
// for a switch whenever the current period differs from the one it last
// brought the boards into. Judging by the clock rather than by one long
// timer lets it notice a computer that slept through a switching time and a
// clock or time zone that changed. A switch is asked for only while the line
// is free; one that falls due meanwhile is asked for at the first check after
// the line is free again, so it is neither lost nor interleaved.
class ModeScheduler : public QObject
{
    Q_OBJECT

public:
    using WallClock = std::function<QDateTime()>;
    using BusyCheck = std::function<bool()>;

    // The longest time between two looks at the clock.
    static constexpr int CheckIntervalMs = 5000;

    explicit ModeScheduler(QObject *parent = nullptr);

    // An empty clock restores the system's local time.
    void setClock(WallClock clock);
    // Whether an operation holds the line; without one the line is free.
    void setLineBusy(BusyCheck busy);

    // A schedule that is switched on, or whose times change, brings the boards
    // once into the current period's mode at the next check, which is queued
    // at once; the same schedule again changes nothing.
    void setSchedule(const DayNightSchedule &schedule);
    DayNightSchedule schedule() const { return current; }
    // The period the boards were last switched to, None before the first switch.
    DayPeriod appliedPeriod() const { return applied; }

public slots:
    void check();

signals:
    // The boards are to be switched to the period's mode now; the receiver
    // runs the switch before returning.
    void switchDue(DayPeriod period);

private:
    void arm(QTime now);

    WallClock clock;
    BusyCheck lineBusy;
    DayNightSchedule current;
    DayPeriod applied = DayPeriod::None;
    QTimer timer;
};
