/*
 * Pins down the wording of the status texts about sends, unsent rates and silent boards. Most
 * cases are rows of a table: a helper builds a plain report of sent rates, a row changes the few
 * fields it is about, and one test function compares the text with the expected one. The current
 * time is passed in as a constant, so neither a clock nor a window nor a line is needed. The other
 * tests cover the step from the link's outcome to a report, and the counts.
 */
#include "app/StatusTexts.h"
#include "protocol/CommandCode.h"

#include <QtTest>

namespace {

// The same day as the reports below, except the one from the day before, which therefore has to
// name its date.
const QDateTime Now(QDate(2027, 1, 2), QTime(9, 40));

// A send of rates that went well as far as the line is concerned; rows copy it and set what
// differs. The 12 seconds are there to be dropped: the texts say 09:34.
TransmissionReport rates(const QList<BoardReport> &boards)
{
    TransmissionReport report;
    report.kind = TransmissionReport::Kind::Rates;
    report.at = QDateTime(QDate(2027, 1, 2), QTime(9, 34, 12));
    report.port = QStringLiteral("ttyUSB0");
    report.lineOpened = true;
    report.boards = boards;
    return report;
}

// Name, address and result; the texts join the first two, as in "Silent (9)".
const BoardReport Hall{QStringLiteral("Hall"), 1, BoardResult::Took};
const BoardReport Window{QStringLiteral("Window"), 3, BoardResult::Took};
const BoardReport Old{QStringLiteral("Old_board"), 5, BoardResult::SentNoAnswerExpected};
const BoardReport Silent{QStringLiteral("Silent"), 9, BoardResult::Missed};

} // namespace

class TestStatusTexts : public QObject
{
    Q_OBJECT

private slots:
    void transmission_data();
    void transmission();
    void boardsAsTheLinkReportedThem();
    void counts();
};

void TestStatusTexts::transmission_data()
{
    // The column names must match those fetched in transmission().
    QTest::addColumn<TransmissionReport>("report");
    QTest::addColumn<QString>("text");

    QTest::newRow("every board took it")
        << rates({Hall, Window}) << "Rates sent 09:34 — boards that took it: 2 of 2";
    QTest::newRow("failures by name") << rates({Hall, Silent, Window})
                                      << "Rates sent 09:34 — boards that took it: 2 of 3\n"
                                         "Missed: Silent (9)";
    // Old_board counts in the total but not among those that took it, so two boards give 1 of 2.
    QTest::newRow("a board that never answers is no confirmed success")
        << rates({Hall, Old}) << "Rates sent 09:34 — boards that took it: 1 of 2\n"
                                 "Sent, no answer expected: Old_board (5)";

    // The boards that failed are listed in the order of the report, Silent before Clock, and the
    // hint about the line comes last.
    TransmissionReport lost = rates({Hall, Silent, {QStringLiteral("Clock"), 4, BoardResult::Missed}});
    lost.lineLost = true;
    QTest::newRow("line lost") << lost
                               << "Rates sent 09:34 — boards that took it: 1 of 3\n"
                                  "Missed: Silent (9), Clock (4)\n"
                                  "The line was lost: plug the adapter in, then repeat.";

    // The cut concerns what a board shows, not whether it took the rates, so the count stays 1 of
    // 1.
    TransmissionReport cut = rates({Hall});
    cut.cut = true;
    QTest::newRow("cut rate") << cut << "Rates sent 09:34 — boards that took it: 1 of 1\n"
                                        "Some rates are shown cut; see the log.";

    // This report has no boards either, so the unopened port must win over the text for an empty
    // list, which the next row checks.
    TransmissionReport closed = rates({});
    closed.lineOpened = false;
    QTest::newRow("port not opened") << closed
                                     << "Rates not sent at 09:34: port ttyUSB0 could not be opened.";
    QTest::newRow("no board enabled") << rates({}) << "Rates not sent at 09:34: no board is enabled.";

    // One day before Now, so the date is put before the time, without a year.
    TransmissionReport yesterday = rates({Hall});
    yesterday.at = QDateTime(QDate(2027, 1, 1), QTime(18, 5));
    QTest::newRow("another day names the date")
        << yesterday << "Rates sent 01.01. 18:05 — boards that took it: 1 of 1";

    // For this kind the mode byte picks the first words, as the rows for night, off and day show.
    TransmissionReport night = rates({Hall, Silent});
    night.kind = TransmissionReport::Kind::Mode;
    night.mode = ModeByte::ModeNight;
    QTest::newRow("night mode") << night << "Night mode sent 09:34 — boards that took it: 1 of 2\n"
                                            "Missed: Silent (9)";
    TransmissionReport off = rates({Hall});
    off.kind = TransmissionReport::Kind::Mode;
    off.mode = ModeByte::ModeOff;
    QTest::newRow("off") << off << "Off sent 09:34 — boards that took it: 1 of 1";
    TransmissionReport day = rates({Hall});
    day.kind = TransmissionReport::Kind::Mode;
    day.mode = ModeByte::ModeDay;
    QTest::newRow("day") << day << "Day mode sent 09:34 — boards that took it: 1 of 1";
    TransmissionReport bright = rates({Hall});
    bright.kind = TransmissionReport::Kind::Brightness;
    QTest::newRow("brightness") << bright << "Brightness sent 09:34 — boards that took it: 1 of 1";
}

void TestStatusTexts::transmission()
{
    QFETCH(TransmissionReport, report);
    QFETCH(QString, text);

    QCOMPARE(transmissionText(report, Now), text);
}

void TestStatusTexts::boardsAsTheLinkReportedThem()
{
    SendOutcome outcome;
    outcome.lineOpened = true;
    outcome.lineLost = true;
    outcome.cut = true;
    // The link knows just answered or not, which becomes Took or Missed.
    outcome.boards = {{QStringLiteral("Hall"), 1, true}, {QStringLiteral("Silent"), 9, false}};
    const TransmissionReport report =
        transmissionReport(TransmissionReport::Kind::Rates, outcome, Now, QStringLiteral("ttyS0"));
    QCOMPARE(report.port, QStringLiteral("ttyS0"));
    // All three flags were set in the outcome, so one that is not carried over fails here.
    QVERIFY(report.lineOpened && report.lineLost && report.cut);
    QCOMPARE(report.boards.size(), 2);
    QCOMPARE(report.boards.at(0).result, BoardResult::Took);
    QCOMPARE(report.boards.at(1).result, BoardResult::Missed);
    // The cast gives both sides the same type, as the address is a quint8.
    QCOMPARE(report.boards.at(1).address, quint8(9));
}

void TestStatusTexts::counts()
{
    // With nothing to tell the text is empty, and so is the one for an empty list of boards below.
    QCOMPARE(unsentRatesText(0), QString());
    QCOMPARE(unsentRatesText(1), QStringLiteral("Typed but not sent yet (marked): 1"));
    QCOMPARE(unsentRatesText(3), QStringLiteral("Typed but not sent yet (marked): 3"));
    QCOMPARE(silentBoardsText({}), QString());
    QCOMPARE(silentBoardsText({QStringLiteral("Hall (1)"), QStringLiteral("Window (3)")}),
             QStringLiteral("Silent for several checks: Hall (1), Window (3)"));
}

// No GUI application is created, so the suite runs without a display.
QTEST_GUILESS_MAIN(TestStatusTexts)
#include "tst_statustexts.moc"
