#include "reference/ReferenceSchedule.h"

#include "reference/ReferenceUpdate.h"

#include <algorithm>
#include <limits>

namespace {

// A timer runs at most this long in one go; a longer wait is taken in steps.
constexpr qint64 LongestWaitMs = std::numeric_limits<int>::max();

} // namespace

ReferenceSchedule::ReferenceSchedule(QObject *parent)
    : QObject(parent), clock([] { return QDateTime::currentDateTime(); })
{
    timer.setSingleShot(true);
    // To the second is all a time of the day asks for, and it spares the
    // system waking up for it.
    timer.setTimerType(Qt::CoarseTimer);
    connect(&timer, &QTimer::timeout, this, &ReferenceSchedule::timeout);
}

void ReferenceSchedule::setTimes(const QList<QTime> &newTimes)
{
    times = newTimes;
    arm();
}

void ReferenceSchedule::setClock(Clock newClock)
{
    clock = std::move(newClock);
    arm();
}

void ReferenceSchedule::arm()
{
    timer.stop();
    next = nextReferenceTime(times, clock());
    if (!next.isValid())
        return;
    timer.start(int(std::clamp<qint64>(clock().msecsTo(next), 0, LongestWaitMs)));
}

void ReferenceSchedule::timeout()
{
    // A timer may run early or late against the clock (a suspended machine,
    // the clock set by hand): the time is due once the clock says so.
    const QDateTime dueAt = next;
    if (clock() < dueAt) {
        timer.start(int(std::clamp<qint64>(clock().msecsTo(dueAt), 1, LongestWaitMs)));
        return;
    }
    arm();
    emit due();
}
