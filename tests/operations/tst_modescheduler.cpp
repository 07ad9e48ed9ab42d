#include "operations/ModeScheduler.h"
#include "tests/support/Waiting.h"

#include <QtTest>

Q_DECLARE_METATYPE(DayPeriod)

namespace {

DayNightSchedule office(bool enabled = true)
{
    return DayNightSchedule{enabled, QTime(8, 0), QTime(20, 0)};
}

const QDate Today(2026, 3, 14);

// A wall clock and a line the test sets by hand, and every switch asked for
// with whether the line was free at that moment.
class Bench
{
public:
    Bench()
    {
        scheduler.setClock([this] { return now; });
        scheduler.setLineBusy([this] { return busy; });
        QObject::connect(&scheduler, &ModeScheduler::switchDue, [this](DayPeriod period) {
            switches.append(period);
            if (busy)
                interleaved = true;
        });
    }

    // Starts at the time with the boards already in that time's mode.
    void settle(const QDateTime &at, const DayNightSchedule &schedule = office())
    {
        now = at;
        scheduler.setSchedule(schedule);
        scheduler.check();
        switches.clear();
    }

    ModeScheduler scheduler;
    QDateTime now{Today, QTime(12, 0)};
    bool busy = false;
    bool interleaved = false;
    QList<DayPeriod> switches;
};

using Periods = QList<DayPeriod>;

} // namespace

class TestModeScheduler : public QObject
{
    Q_OBJECT

private slots:
    void startUpBringsTheCurrentMode_data();
    void startUpBringsTheCurrentMode();
    void clockMovesOn_data();
    void clockMovesOn();
    void switchDueDuringASendRunsAfterIt();
    void disabledTimerDoesNothing();
    void newScheduleBringsTheCurrentModeOnce();
    void switchingTimeIsNoticedWithoutBeingAsked();
};

void TestModeScheduler::startUpBringsTheCurrentMode_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<Periods>("switches");

    QTest::newRow("started in the day") << QTime(10, 0) << Periods{DayPeriod::Day};
    QTest::newRow("started at night") << QTime(23, 0) << Periods{DayPeriod::Night};
    QTest::newRow("started on the night time") << QTime(20, 0) << Periods{DayPeriod::Night};
}

void TestModeScheduler::startUpBringsTheCurrentMode()
{
    QFETCH(QTime, time);
    QFETCH(Periods, switches);

    Bench bench;
    bench.now = QDateTime(Today, time);
    bench.scheduler.setSchedule(office());
    bench.scheduler.check();
    bench.scheduler.check();

    QCOMPARE(bench.switches, switches);
    QCOMPARE(bench.scheduler.appliedPeriod(), switches.constLast());
}

void TestModeScheduler::clockMovesOn_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<Periods>("switches");

    const auto at = [](int day, int hours, int minutes, int seconds = 0) {
        return QDateTime(Today.addDays(day), QTime(hours, minutes, seconds));
    };
    QTest::newRow("within the day: nothing") << at(0, 9, 0) << at(0, 9, 5) << Periods{};
    QTest::newRow("onto the night time: night")
        << at(0, 19, 59, 58) << at(0, 20, 0) << Periods{DayPeriod::Night};
    QTest::newRow("onto the day time across midnight: day")
        << at(0, 23, 0) << at(1, 8, 0) << Periods{DayPeriod::Day};
    QTest::newRow("slept from afternoon into the night: night")
        << at(0, 15, 0) << at(1, 2, 0) << Periods{DayPeriod::Night};
    QTest::newRow("slept a whole night, woke the next day: nothing")
        << at(0, 19, 0) << at(1, 9, 0) << Periods{};
    QTest::newRow("slept from evening past the next morning into the night: nothing")
        << at(0, 21, 0) << at(1, 22, 0) << Periods{};
    QTest::newRow("clock set forward over the night time: night")
        << at(0, 19, 30) << at(0, 20, 30) << Periods{DayPeriod::Night};
    QTest::newRow("clock set back over the night time: day")
        << at(0, 20, 30) << at(0, 19, 30) << Periods{DayPeriod::Day};
    QTest::newRow("clock set back over midnight into the evening: nothing")
        << at(1, 0, 30) << at(0, 23, 30) << Periods{};
    // A new time zone reaches the program only as a jump of the local time.
    QTest::newRow("time zone three hours east at 18:00: night")
        << at(0, 18, 0) << at(0, 21, 0) << Periods{DayPeriod::Night};
    QTest::newRow("time zone two hours west at 09:00: night")
        << at(0, 9, 0) << at(0, 7, 0) << Periods{DayPeriod::Night};
    QTest::newRow("daylight saving: 02:00 becomes 03:00, still night")
        << at(0, 2, 0) << at(0, 3, 0) << Periods{};
}

void TestModeScheduler::clockMovesOn()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(Periods, switches);

    Bench bench;
    bench.settle(from);
    bench.now = to;
    bench.scheduler.check();
    bench.scheduler.check();

    QCOMPARE(bench.switches, switches);
}

void TestModeScheduler::switchDueDuringASendRunsAfterIt()
{
    Bench bench;
    bench.settle(QDateTime(Today, QTime(19, 59)));

    // The night time passes while a send is on the line; the checks meanwhile
    // keep their hands off it.
    bench.busy = true;
    bench.now = QDateTime(Today, QTime(20, 0, 1));
    bench.scheduler.check();
    bench.now = QDateTime(Today, QTime(20, 0, 6));
    bench.scheduler.check();
    QCOMPARE(bench.switches, Periods{});

    bench.busy = false;
    bench.scheduler.check();
    bench.scheduler.check();

    QCOMPARE(bench.switches, Periods{DayPeriod::Night});
    QVERIFY(!bench.interleaved);
}

void TestModeScheduler::disabledTimerDoesNothing()
{
    Bench bench;
    bench.scheduler.setSchedule(office(false));
    const QList<QTime> times{QTime(0, 0), QTime(8, 0), QTime(12, 0), QTime(20, 0), QTime(23, 59)};
    for (const QTime &time : times) {
        bench.now = QDateTime(Today, time);
        bench.scheduler.check();
    }
    QVERIFY(settle());

    QCOMPARE(bench.switches, Periods{});

    // Switched off in the day after the boards were in day mode: the evening
    // passes without a switch.
    bench.settle(QDateTime(Today, QTime(12, 0)));
    bench.scheduler.setSchedule(office(false));
    bench.now = QDateTime(Today, QTime(21, 0));
    bench.scheduler.check();
    QVERIFY(settle());

    QCOMPARE(bench.switches, Periods{});
}

void TestModeScheduler::newScheduleBringsTheCurrentModeOnce()
{
    Bench bench;
    bench.settle(QDateTime(Today, QTime(12, 0)));

    // Accepting the dialog with the same timer again changes nothing.
    bench.scheduler.setSchedule(office());
    bench.scheduler.check();
    QCOMPARE(bench.switches, Periods{});

    // New times bring the boards into the current period's mode once, even
    // though that period is the one they were in.
    bench.scheduler.setSchedule(DayNightSchedule{true, QTime(7, 0), QTime(19, 0)});
    bench.scheduler.check();
    bench.scheduler.check();
    QCOMPARE(bench.switches, Periods{DayPeriod::Day});

    // Off, then on again with the same times: once more.
    bench.scheduler.setSchedule(DayNightSchedule{false, QTime(7, 0), QTime(19, 0)});
    bench.scheduler.check();
    bench.scheduler.setSchedule(DayNightSchedule{true, QTime(7, 0), QTime(19, 0)});
    bench.scheduler.check();
    QCOMPARE(bench.switches, (Periods{DayPeriod::Day, DayPeriod::Day}));

    // Times that put the present into the other period switch to it.
    bench.scheduler.setSchedule(DayNightSchedule{true, QTime(7, 0), QTime(11, 0)});
    bench.scheduler.check();
    QCOMPARE(bench.switches, (Periods{DayPeriod::Day, DayPeriod::Day, DayPeriod::Night}));
}

void TestModeScheduler::switchingTimeIsNoticedWithoutBeingAsked()
{
    // A clock that runs, starting just before the night time: the scheduler's
    // own timer must find the switch.
    QElapsedTimer running;
    running.start();
    const QDateTime start(Today, QTime(19, 59, 59, 700));
    Bench bench;
    bench.scheduler.setClock([&] { return start.addMSecs(running.elapsed()); });
    QSignalSpy switches(&bench.scheduler, &ModeScheduler::switchDue);
    bench.scheduler.setSchedule(office());

    QVERIFY(switches.wait(1000));
    QCOMPARE(switches.takeFirst().at(0).value<DayPeriod>(), DayPeriod::Day);
    QVERIFY(switches.wait(ModeScheduler::CheckIntervalMs));
    QCOMPARE(switches.takeFirst().at(0).value<DayPeriod>(), DayPeriod::Night);
}

QTEST_GUILESS_MAIN(TestModeScheduler)
#include "tst_modescheduler.moc"
