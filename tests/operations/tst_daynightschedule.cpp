/*
 * Checks two functions of a day and night schedule: which period holds at a given time, and how
 * many milliseconds remain until the next switch. Both tests are driven by tables that use an
 * office schedule within one date and another that runs across midnight. The second test also
 * feeds its result back into periodAt(), so the two functions have to agree about the moment of
 * the switch.
 */
#include "operations/DayNightSchedule.h"

#include <QtTest>

// Lets DayPeriod be stored in a QVariant, and so in a column of test data. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(DayPeriod)

namespace {

// Takes the times as they are, so equal times or a disabled timer can be built as well.
DayNightSchedule schedule(QTime day, QTime night, bool enabled = true)
{
    DayNightSchedule result;
    result.enabled = enabled;
    result.day = day;
    result.night = night;
    return result;
}

// Day time comes before night time here, so the day period lies within one date.
const DayNightSchedule Office = schedule(QTime(8, 0), QTime(20, 0));
// Boards of a night bar: "day" brightness from the evening into the morning.
const DayNightSchedule AcrossMidnight = schedule(QTime(22, 30), QTime(6, 15));

// The type is qint64 so that products such as 11 * 60 * Minute match the column of that type. Test
// data must have exactly the type of its column, which is also why 1 and -1 are wrapped below.
constexpr qint64 Minute = 60 * 1000;

} // namespace

class TestDayNightSchedule : public QObject
{
    Q_OBJECT

private slots:
    void periodAtTime_data();
    void periodAtTime();
    void nextSwitch_data();
    void nextSwitch();
};

// A period includes its first moment and excludes its last: day in the office runs from 8:00 up to
// 19:59:59.999, and 20:00 is already night. The rows stand on both sides of each edge, where a
// wrong comparison would show.
void TestDayNightSchedule::periodAtTime_data()
{
    QTest::addColumn<DayNightSchedule>("schedule");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<DayPeriod>("period");

    QTest::newRow("office: midday is day") << Office << QTime(12, 0) << DayPeriod::Day;
    QTest::newRow("office: day time itself is day") << Office << QTime(8, 0) << DayPeriod::Day;
    QTest::newRow("office: a millisecond before the day time is night")
        << Office << QTime(7, 59, 59, 999) << DayPeriod::Night;
    QTest::newRow("office: a millisecond before the night time is day")
        << Office << QTime(19, 59, 59, 999) << DayPeriod::Day;
    QTest::newRow("office: night time itself is night")
        << Office << QTime(20, 0) << DayPeriod::Night;
    QTest::newRow("office: midnight is night") << Office << QTime(0, 0) << DayPeriod::Night;
    QTest::newRow("office: last millisecond of the day is night")
        << Office << QTime(23, 59, 59, 999) << DayPeriod::Night;

    // Day time is later than night time here, so day is everything from 22:30 on or before 6:15. A
    // plain test for lying between the two times would never be true.
    QTest::newRow("across midnight: evening after the day time is day")
        << AcrossMidnight << QTime(23, 0) << DayPeriod::Day;
    QTest::newRow("across midnight: midnight is day")
        << AcrossMidnight << QTime(0, 0) << DayPeriod::Day;
    QTest::newRow("across midnight: early morning is day")
        << AcrossMidnight << QTime(6, 14, 59) << DayPeriod::Day;
    QTest::newRow("across midnight: night time itself is night")
        << AcrossMidnight << QTime(6, 15) << DayPeriod::Night;
    QTest::newRow("across midnight: midday is night")
        << AcrossMidnight << QTime(12, 0) << DayPeriod::Night;
    QTest::newRow("across midnight: day time itself is day")
        << AcrossMidnight << QTime(22, 30) << DayPeriod::Day;

    QTest::newRow("day time at midnight: midnight is day")
        << schedule(QTime(0, 0), QTime(18, 0)) << QTime(0, 0) << DayPeriod::Day;
    // A night time of 0:00 is the smallest time there is, yet it ends the day that began at 7:00,
    // so this schedule counts as crossing midnight too.
    QTest::newRow("night time at midnight: late evening is day")
        << schedule(QTime(7, 0), QTime(0, 0)) << QTime(23, 59) << DayPeriod::Day;
    QTest::newRow("night time at midnight: midnight is night")
        << schedule(QTime(7, 0), QTime(0, 0)) << QTime(0, 0) << DayPeriod::Night;

    // With equal times neither period has any length, so the answer is None and not a guess at one
    // of them.
    QTest::newRow("equal times never switch")
        << schedule(QTime(9, 0), QTime(9, 0)) << QTime(9, 0) << DayPeriod::None;
    QTest::newRow("equal times never switch, any other time")
        << schedule(QTime(9, 0), QTime(9, 0)) << QTime(15, 0) << DayPeriod::None;
    QTest::newRow("timer off never switches")
        << schedule(QTime(8, 0), QTime(20, 0), false) << QTime(12, 0) << DayPeriod::None;
    QTest::newRow("no times never switch")
        << DayNightSchedule{true, QTime(), QTime()} << QTime(12, 0) << DayPeriod::None;
    QTest::newRow("unreadable clock gives no period") << Office << QTime() << DayPeriod::None;
}

void TestDayNightSchedule::periodAtTime()
{
    // The fetched variable hides the helper function of the same name, so schedule() cannot be
    // called in this test.
    QFETCH(DayNightSchedule, schedule);
    QFETCH(QTime, time);
    QFETCH(DayPeriod, period);

    QCOMPARE(periodAt(schedule, time), period);
}

void TestDayNightSchedule::nextSwitch_data()
{
    QTest::addColumn<DayNightSchedule>("schedule");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<qint64>("msecs");

    QTest::newRow("office: morning waits for the night time")
        << Office << QTime(9, 0) << 11 * 60 * Minute;
    // From 21:00 it is 3 hours to midnight and 8 more to the day time, 11 in all.
    QTest::newRow("office: evening waits across midnight for the day time")
        << Office << QTime(21, 0) << 11 * 60 * Minute;
    // A switch that happens right now is not the next one: the wait is the full 12 hours, not 0.
    QTest::newRow("office: on the day time the next is the night time")
        << Office << QTime(8, 0) << 12 * 60 * Minute;
    QTest::newRow("office: a millisecond before the night time")
        << Office << QTime(19, 59, 59, 999) << qint64(1);
    QTest::newRow("across midnight: after midnight waits for the night time")
        << AcrossMidnight << QTime(0, 15) << 6 * 60 * Minute;
    // The value -1 means that no switch will come.
    QTest::newRow("equal times: never")
        << schedule(QTime(9, 0), QTime(9, 0)) << QTime(8, 0) << qint64(-1);
    QTest::newRow("timer off: never")
        << schedule(QTime(8, 0), QTime(20, 0), false) << QTime(7, 0) << qint64(-1);
}

void TestDayNightSchedule::nextSwitch()
{
    QFETCH(DayNightSchedule, schedule);
    QFETCH(QTime, time);
    QFETCH(qint64, msecs);

    const qint64 wait = msecsToNextSwitch(schedule, time);
    QCOMPARE(wait, msecs);
    // Skips the rows without a switch. Adding to a QTime wraps at midnight, so 21:00 plus 11 hours
    // gives 8:00 as needed, and a wait of less than a day fits into an int.
    if (wait > 0) {
        // Just before the wait is over the period is still the old one, at its
        // end the new one has begun.
        QCOMPARE_NE(periodAt(schedule, time.addMSecs(int(wait))), periodAt(schedule, time));
        QCOMPARE(periodAt(schedule, time.addMSecs(int(wait - 1))), periodAt(schedule, time));
    }
}

QTEST_GUILESS_MAIN(TestDayNightSchedule)
#include "tst_daynightschedule.moc"
