#include "reference/ReferenceSchedule.h"

#include <QSignalSpy>
#include <QtTest>

// The times of the day a window takes the reference by itself, on a clock
// the test sets.
class TestReferenceSchedule : public QObject
{
    Q_OBJECT

private slots:
    void comesAtEachTimeAndGoesOnToTheNext();
    void waitsForTheClockWhenTheTimerRunsEarly();
    void withoutTimesNothingComes();
};

namespace {

// Bound for a loaded machine.
constexpr int DueBoundMs = 30000;

} // namespace

void TestReferenceSchedule::comesAtEachTimeAndGoesOnToTheNext()
{
    // The real clock, shifted so that 09:00 is a moment away.
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime fakeStart(QDate(2027, 1, 4), QTime(8, 59, 59, 700));
    ReferenceSchedule schedule;
    schedule.setClock([start, fakeStart] {
        return fakeStart.addMSecs(start.msecsTo(QDateTime::currentDateTime()));
    });
    QSignalSpy due(&schedule, &ReferenceSchedule::due);
    schedule.setTimes({QTime(14, 0), QTime(9, 0)});
    QCOMPARE(schedule.nextTime(), QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
    QVERIFY(due.wait(DueBoundMs));
    QCOMPARE(due.size(), 1);
    QCOMPARE(schedule.nextTime(), QDateTime(QDate(2027, 1, 4), QTime(14, 0)));
}

void TestReferenceSchedule::waitsForTheClockWhenTheTimerRunsEarly()
{
    // A clock that stands still before the time: the timer runs out, the
    // time has not come, so nothing is due yet.
    QDateTime now(QDate(2027, 1, 4), QTime(8, 59, 59, 900));
    ReferenceSchedule schedule;
    schedule.setClock([&now] { return now; });
    QSignalSpy due(&schedule, &ReferenceSchedule::due);
    schedule.setTimes({QTime(9, 0)});
    QTest::qWait(300);
    QCOMPARE(due.size(), 0);
    // Once the clock has passed the time, the next run of the timer is it.
    now = QDateTime(QDate(2027, 1, 4), QTime(9, 0, 0, 5));
    QVERIFY(due.wait(DueBoundMs));
    QCOMPARE(schedule.nextTime(), QDateTime(QDate(2027, 1, 5), QTime(9, 0)));
}

void TestReferenceSchedule::withoutTimesNothingComes()
{
    ReferenceSchedule schedule;
    schedule.setTimes({QTime(9, 0)});
    QVERIFY(schedule.nextTime().isValid());
    schedule.setTimes({});
    QVERIFY(!schedule.nextTime().isValid());
}

QTEST_GUILESS_MAIN(TestReferenceSchedule)
#include "tst_referenceschedule.moc"
