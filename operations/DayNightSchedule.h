#pragma once

#include <QTime>

// Which mode the boards belong in at a wall-clock time.
enum class DayPeriod
{
    None, // no switching: the timer is off or both times are equal
    Day,
    Night,
};

// The switching times of the "Timer" tab, to the minute.
struct DayNightSchedule
{
    bool enabled = false;
    QTime day;
    QTime night;

    bool operator==(const DayNightSchedule &other) const
    {
        return enabled == other.enabled && day == other.day && night == other.night;
    }
    bool operator!=(const DayNightSchedule &other) const { return !(*this == other); }
};

// Day from the day time up to the night time, night from the night time up to
// the day time, either of them possibly across midnight. A switching time
// belongs to the period it starts.
DayPeriod periodAt(const DayNightSchedule &schedule, QTime time);

// Milliseconds from the time to the next switching time, at most a day;
// -1 when the schedule never switches.
qint64 msecsToNextSwitch(const DayNightSchedule &schedule, QTime time);
