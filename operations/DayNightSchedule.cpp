#include "operations/DayNightSchedule.h"

namespace {

constexpr qint64 MsecsPerDay = 24 * 60 * 60 * 1000;

bool switches(const DayNightSchedule &schedule)
{
    return schedule.enabled && schedule.day.isValid() && schedule.night.isValid() &&
           schedule.day != schedule.night;
}

// From one time of day forward to another, wrapping at midnight; a time equal
// to the start is a whole day away.
qint64 msecsForward(QTime from, QTime to)
{
    const qint64 ahead = from.msecsTo(to);
    return ahead > 0 ? ahead : ahead + MsecsPerDay;
}

} // namespace

DayPeriod periodAt(const DayNightSchedule &schedule, QTime time)
{
    if (!switches(schedule) || !time.isValid())
        return DayPeriod::None;
    const bool afterDay = time >= schedule.day;
    const bool beforeNight = time < schedule.night;
    // Day before night on the dial: day lies between them. Otherwise the day
    // runs across midnight and night lies between them.
    const bool day =
        schedule.day < schedule.night ? afterDay && beforeNight : afterDay || beforeNight;
    return day ? DayPeriod::Day : DayPeriod::Night;
}

qint64 msecsToNextSwitch(const DayNightSchedule &schedule, QTime time)
{
    if (!switches(schedule) || !time.isValid())
        return -1;
    return qMin(msecsForward(time, schedule.day), msecsForward(time, schedule.night));
}
