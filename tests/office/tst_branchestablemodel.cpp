/*
 * Tests the table in which the head office sees its branches: the state text and alarm of each,
 * the age of what was heard, the check boxes and the plain cells. Most tests build a BranchReport
 * with the small helpers below, hand it to setReport() and read the cells back as text; the last
 * two start from broker messages, which addRetainedMessage() turns into reports. The order of
 * calls matters: setBranches() makes the rows, setReport() fills only rows that exist, and
 * markSent() holds a row at "sent" until a status for that version arrives.
 */
#include "office/BranchesTableModel.h"
#include "office/OfficeReport.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

// Lets the enum travel in a QVariant, which the alarm column of the test data and its QFETCH need.
Q_DECLARE_METATYPE(BranchAlarm)

namespace {

// The one moment the expected texts are built on: reports are heard and applied then, and the test
// clocks count on from it.
const QDateTime Heard(QDate(2026, 12, 16), QTime(14, 2));

// A branch that was heard but has neither rates nor a status.
BranchReport report(const QString &branch)
{
    BranchReport result;
    result.branch = branch;
    result.heardAt = Heard;
    return result;
}

// A branch with published rates. A negative applied version means that it never answered: the
// report then has no status, and the boards passed in are ignored.
BranchReport published(qint64 version, qint64 applied, const QList<BoardStatus> &boards = {})
{
    BranchReport result = report(QStringLiteral("kyiv"));
    result.hasRates = true;
    result.publishedVersion = version;
    if (applied >= 0) {
        result.hasStatus = true;
        result.appliedVersion = applied;
        result.appliedTime = Heard;
        result.boards = boards;
    }
    return result;
}

// Works on a copy, so it can wrap a call to published(). Without it, it stays unknown whether the
// branch is online, which the table must not show as offline.
BranchReport withOnline(BranchReport result, bool online)
{
    result.hasOnline = true;
    result.online = online;
    return result;
}

// Each entry is a board's name, its address and whether it took the rates.
const QList<BoardStatus> AllTook{{QStringLiteral("Hall_left"), 1, true},
                                 {QStringLiteral("Window"), 3, true}};
const QList<BoardStatus> TwoFailed{{QStringLiteral("Hall_left"), 1, true},
                                   {QStringLiteral("Window"), 3, false},
                                   {QStringLiteral("Door"), 4, false}};

QString cell(const BranchesTableModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.index(row, column).data(role).toString();
}

} // namespace

class TestBranchesTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stateSaysWhatStandsOut_data();
    void stateSaysWhatStandsOut();
    void ageFollowsTheClock_data();
    void ageFollowsTheClock();
    void sentUntilTheStatusForThatVersion();
    void rowsFollowTheBranchList();
    void cellsShowTheReport();
    void anUnreadableStatusShowsNothingOfTheOlderOne();
    void namesFromTheBrokerStayOnOneLine_data();
    void namesFromTheBrokerStayOnOneLine();
};

// Runs once, before the first test. Without it the dates and times in the cells would follow the
// locale of the machine.
void TestBranchesTableModel::initTestCase()
{
    // Times as a German desk shows them: 14:02, 16.12.26.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestBranchesTableModel::stateSaysWhatStandsOut_data()
{
    QTest::addColumn<BranchReport>("given");
    // The version marked as sent before the final report; -1 leaves markSent() out.
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<QString>("state");
    QTest::addColumn<BranchAlarm>("alarm");

    BranchReport silent;
    silent.branch = QStringLiteral("kyiv");
    QTest::newRow("nothing heard yet")
        << silent << qint64(-1) << true << "no word yet" << BranchAlarm::Waiting;
    QTest::newRow("heard, never published")
        << withOnline(report(QStringLiteral("kyiv")), true) << qint64(-1) << true
        << "nothing published" << BranchAlarm::Waiting;
    QTest::newRow("applied what was published, every board took it")
        << withOnline(published(13, 13, AllTook), true) << qint64(-1) << true << "up to date"
        << BranchAlarm::None;
    // 12 applied against 13 published. Nothing is known of the connection, so the text has no
    // "offline" in front.
    QTest::newRow("applied an older version")
        << published(13, 12, AllTook) << qint64(-1) << true << "behind" << BranchAlarm::Attention;
    // A published version without any status counts as behind, not as still waiting: no version
    // was marked as sent here.
    QTest::newRow("published, never answered")
        << published(13, -1) << qint64(-1) << true << "behind" << BranchAlarm::Attention;
    // The version matches, but a failed board outranks "up to date". The count also picks the
    // singular or plural, as the next row shows.
    QTest::newRow("one board failed")
        << published(13, 13, {{QStringLiteral("Window"), 3, false}}) << qint64(-1) << true
        << "1 board failed" << BranchAlarm::Attention;
    QTest::newRow("two boards failed") << published(13, 13, TwoFailed) << qint64(-1) << true
                                       << "2 boards failed" << BranchAlarm::Attention;
    // The fourth value, false, marks a board from which no answer comes. It counts neither as
    // failed nor as plainly up to date: it is named in the text but raises no alarm.
    QTest::newRow("a board that never answers")
        << withOnline(published(13, 13,
                                {{QStringLiteral("Hall_left"), 1, true},
                                 {QStringLiteral("Old_board"), 5, true, false}}),
                      true)
        << qint64(-1) << true << "up to date, 1 board sent, no answer expected"
        << BranchAlarm::None;
    {
        // Every board in the status took the rates; the silent one comes from a separate list in
        // the report, and that alone is enough for an alarm.
        BranchReport quiet = withOnline(published(13, 13, AllTook), true);
        quiet.silentBoards = {{QStringLiteral("Door"), 4, false}};
        QTest::newRow("a board silent at the branch's checks")
            << quiet << qint64(-1) << true << "1 board silent" << BranchAlarm::Attention;
    }
    // Being offline does not replace the other finding; both are shown, with "offline" first.
    QTest::newRow("offline and behind")
        << withOnline(published(13, 12, AllTook), false) << qint64(-1) << true << "offline, behind"
        << BranchAlarm::Attention;
    // 14 published and 13 applied would read "behind"; having just sent 14 makes it "sent", and a
    // wait instead of an alarm.
    QTest::newRow("sent, no status for it yet")
        << withOnline(published(14, 13, AllTook), true) << qint64(14) << true << "sent"
        << BranchAlarm::Waiting;
    // The same wait turns into an alarm when the branch is offline.
    QTest::newRow("sent to an offline branch")
        << withOnline(published(14, 13, AllTook), false) << qint64(14) << true << "offline, sent"
        << BranchAlarm::Attention;
    // Heard at 14:02:00 and read at 14:07:30: five and a half minutes show as 5, cut and not
    // rounded. With the link down, even a good state is only a waiting one, since it may have
    // changed since.
    QTest::newRow("link down: the state with its age")
        << published(13, 13, AllTook) << qint64(-1) << false
        << "up to date (as of 14:02, 5 min ago)" << BranchAlarm::Waiting;
    // This report has no time of hearing, so there must be no bracket with an age.
    QTest::newRow("link down, nothing heard: no age to give")
        << silent << qint64(-1) << false << "no word yet" << BranchAlarm::Waiting;
    BranchReport unreadable = published(13, 13, AllTook);
    // The versions and boards still look good, yet the problem text wins: what could not be read
    // must not pass as up to date.
    unreadable.statusProblem = QStringLiteral("\"boards\" is not a list");
    QTest::newRow("a status it cannot read")
        << unreadable << qint64(-1) << true << "status unreadable" << BranchAlarm::Attention;
    // A broker that crashed came back with what it saved last.
    QTest::newRow("broker holds older rates than applied")
        << withOnline(published(10, 107, AllTook), true) << qint64(-1) << true
        << "broker lost rates (holds version 10)" << BranchAlarm::Attention;
    BranchReport ratesGone = withOnline(published(10, 107, AllTook), true);
    // Here the broker's own rates are missing as well, and the 10 in the text can come only from
    // olderRatesVersion.
    ratesGone.hasRates = false;
    ratesGone.publishedVersion = -1;
    ratesGone.olderRatesVersion = 10;
    QTest::newRow("rates gone, the branch says it met older ones")
        << ratesGone << qint64(-1) << true << "broker lost rates (holds version 10)"
        << BranchAlarm::Attention;
}

void TestBranchesTableModel::stateSaysWhatStandsOut()
{
    QFETCH(BranchReport, given);
    QFETCH(qint64, sent);
    QFETCH(bool, linkUp);
    QFETCH(QString, state);
    QFETCH(BranchAlarm, alarm);

    BranchesTableModel model;
    // A fixed clock at 14:07:30 keeps the ages in the expected texts the same on each run.
    model.setClock([] { return Heard.addSecs(5 * 60 + 30); });
    model.setBranches({QStringLiteral("kyiv")});
    model.setLinkUp(linkUp);
    if (sent >= 0) {
        // The version goes out while the branch's older status is known.
        BranchReport before = given;
        model.setReport(before);
        // The mark falls between two deliveries of the same report. For the row with 14 sent, the
        // second one still says 13 applied, so it must not end the wait.
        model.markSent(QStringLiteral("kyiv"), sent);
    }
    model.setReport(given);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), state);
    // Works out the alarm straight from the row, apart from the state text. The row exists because
    // setBranches() named this branch above.
    QCOMPARE(branchAlarm(*model.rowOf(QStringLiteral("kyiv")), linkUp), alarm);
    // Text first, the colour only a hint beside it.
    QCOMPARE(model.index(0, BranchesTableModel::ColState).data(Qt::BackgroundRole).value<QColor>(),
             branchAlarmColor(alarm));
}

void TestBranchesTableModel::ageFollowsTheClock_data()
{
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<QString>("age");

    QTest::newRow("moments") << 20 << "as of 14:02, less than a minute ago";
    QTest::newRow("one minute") << 61 << "as of 14:02, 1 min ago";
    // 3599 seconds, one short of an hour: minutes are cut, so it stays at 59 and does not become 1
    // h.
    QTest::newRow("59 minutes") << 59 * 60 + 59 << "as of 14:02, 59 min ago";
    QTest::newRow("hours") << 3 * 3600 + 10 << "as of 14:02, 3 h ago";
    // Twelve hours after 14:02 is 02:02 on the 17th. The age alone would not show that the day has
    // changed, so the date of hearing is added.
    QTest::newRow("another day: the date too") << 12 * 3600 << "as of 16.12.26 14:02, 12 h ago";
}

void TestBranchesTableModel::ageFollowsTheClock()
{
    QFETCH(int, secondsLater);
    QFETCH(QString, age);
    QCOMPARE(branchAgeText(Heard, Heard.addSecs(secondsLater)), age);
}

void TestBranchesTableModel::sentUntilTheStatusForThatVersion()
{
    BranchesTableModel model;
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv"), QStringLiteral("lviv")});
    model.setReport(published(13, 13, AllTook));
    // The state changes at once, before any report of version 14 has come back.
    model.markSent(QStringLiteral("kyiv"), 14);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("sent"));
    // The retained rates of the new version come back first, and the broker
    // may hand out the old status again: still waiting.
    model.setReport(published(14, 13, AllTook));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("sent"));
    // A row not published to is untouched.
    QCOMPARE(cell(model, 1, BranchesTableModel::ColState), QStringLiteral("no word yet"));

    model.setReport(published(14, 14, TwoFailed));
    // A status for version 14 ends the wait even though boards failed; the failures are then shown
    // in place of "sent".
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("2 boards failed"));
    // Settled: a later, older status says what it says, not "sent".
    model.setReport(published(14, 13, AllTook));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("behind"));

    // A version the branch already answered for is no new wait.
    model.setReport(published(15, 15, AllTook));
    // The row already has 15 applied. A wait started now might not end, as the status that would
    // end it has already come.
    model.markSent(QStringLiteral("kyiv"), 15);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("up to date"));
}

void TestBranchesTableModel::rowsFollowTheBranchList()
{
    BranchesTableModel model;
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv"), QStringLiteral("lviv"), QStringLiteral("odesa")});
    QCOMPARE(model.rowCount(), 3);
    // New rows start out checked.
    QCOMPARE(model.checkedBranches(), model.branches());
    QVERIFY(model.flags(model.index(1, BranchesTableModel::ColBranch)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, BranchesTableModel::ColState)) & Qt::ItemIsUserCheckable));
    QVERIFY(model.setData(model.index(1, BranchesTableModel::ColBranch), Qt::Unchecked,
                          Qt::CheckStateRole));
    // The checked names come in row order, with lviv left out.
    QCOMPARE(model.checkedBranches(), QStringList({"kyiv", "odesa"}));
    model.setReport(published(13, 13, AllTook));

    // A report of a branch the list does not name shows nowhere.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setReport(report(QStringLiteral("kharkiv")));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.rowCount(), 3);

    // A new list keeps what was known and unchecked of the branches it
    // still names.
    model.setBranches({QStringLiteral("lviv"), QStringLiteral("kyiv")});
    QCOMPARE(model.branches(), QStringList({"lviv", "kyiv"}));
    QCOMPARE(model.checkedBranches(), QStringList({"kyiv"}));
    QCOMPARE(cell(model, 1, BranchesTableModel::ColState), QStringLiteral("up to date"));
}

void TestBranchesTableModel::cellsShowTheReport()
{
    BranchesTableModel model;
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv"), QStringLiteral("odesa")});
    // One report that differs in each cell: offline, 13 published, 12 applied, two of three boards
    // failed.
    model.setReport(withOnline(published(13, 12, TwoFailed), false));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColBranch), QStringLiteral("kyiv"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColOnline), QStringLiteral("no"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColPublished), QStringLiteral("13"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), QStringLiteral("12"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColAppliedAt), QStringLiteral("16.12.26 14:02"));
    // Only the failed boards are listed, each with its address; Hall_left took the rates and is
    // left out.
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), QStringLiteral("Window (3), Door (4)"));
    // No report was given for odesa, so each column from ColOnline on shows a dash. ColState has
    // to come before them, as it reads "no word yet" for such a branch.
    for (int column = BranchesTableModel::ColOnline; column < BranchesTableModel::ColumnCount;
         ++column)
        QCOMPARE(cell(model, 1, column), QStringLiteral("-"));

    BranchReport unreadable = published(13, 13, AllTook);
    unreadable.ratesProblem = QStringLiteral("\"version\" is not a whole number");
    model.setReport(unreadable);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColPublished), QStringLiteral("unreadable"));
    // The cell has room for one word only; the reason goes into the tooltip of the state.
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState, Qt::ToolTipRole),
             unreadable.ratesProblem);
}

// As the head office's window feeds the table: every message on a branch's
// status topic, one after the other, into the branch's one report.
void TestBranchesTableModel::anUnreadableStatusShowsNothingOfTheOlderOne()
{
    const QString topic = QStringLiteral("rateboard/kyiv/status");
    BranchesTableModel model;
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv")});
    QList<BranchReport> reports;
    // Updates the report of the branch named in the topic, or adds one to the list if there is
    // none yet.
    QVERIFY(
        addRetainedMessage(reports, topic,
                           R"({"version": 12, "time": "2026-12-15T08:55:03.250+02:00", "boards": [)"
                           R"({"name": "Window", "address": 3, "ok": false}]})"));
    model.setReport(reports.value(0));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), QStringLiteral("12"));
    // The time carries its own offset, so its local text may differ between machines; it is enough
    // that a time is shown.
    QVERIFY(cell(model, 0, BranchesTableModel::ColAppliedAt) != QStringLiteral("-"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), QStringLiteral("Window (3)"));

    // The version is a string here, not a number. The call still returns true: the message belongs
    // to the branch and changes its report, even though it cannot be read.
    QVERIFY(addRetainedMessage(reports, topic, R"({"version": "twelve"})"));
    model.setReport(reports.value(0));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), QStringLiteral("unreadable"));
    // Left as they were, the time and "Window (3)" of version 12 would stand beside "unreadable"
    // as if they belonged to the new status.
    QCOMPARE(cell(model, 0, BranchesTableModel::ColAppliedAt), QStringLiteral("-"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), QStringLiteral("-"));
}

void TestBranchesTableModel::namesFromTheBrokerStayOnOneLine_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("failed");

    // In a raw string the backslash and the n stay two characters. They form a JSON escape, which
    // turns into a real line break only when the message is parsed.
    QTest::newRow("a line break makes the status unreadable")
        << QByteArray(R"(Win\ndow)") << "unreadable"
        << "-";
    QTest::newRow("an escape sequence makes the status unreadable")
        << QByteArray(R"(Hall\u001b[2J)") << "unreadable"
        << "-";
    // U+202E makes the text after it run from right to left. It does not spoil the status: version
    // 13 is still read, and the mark appears as visible characters, with its hex digits in
    // capitals.
    QTest::newRow("a mark reversing the text is written out")
        << QByteArray(R"(Door\u202eroW)") << "13"
        << "Door\\u202EroW (4)";
}

// The cells of the window show what a branch wrote about its boards; nothing
// in it may split a cell in two or turn its text around.
void TestBranchesTableModel::namesFromTheBrokerStayOnOneLine()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, applied);
    QFETCH(QString, failed);

    QList<BranchReport> reports;
    QVERIFY(addRetainedMessage(reports, QStringLiteral("rateboard/kyiv/rates"),
                               R"({"version": 13, "time": "2026-12-16T14:02:00+02:00", )"
                               R"("rates": []})"));
    // The name is joined into the JSON as it stands, so its escapes reach the parser untouched.
    // With "ok" false, the board has to appear in the column of failed ones if the status can be
    // read.
    QVERIFY(addRetainedMessage(reports, QStringLiteral("rateboard/kyiv/status"),
                               R"({"version": 13, "time": "2026-12-16T14:02:00+02:00", )"
                               R"("boards": [{"name": ")" +
                                   name + R"(", "address": 4, "ok": false}]})"));
    BranchesTableModel model;
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv")});
    // Replaces the time of hearing, which came from the real clock, with the fixed one.
    reports.first().heardAt = Heard;
    model.setReport(reports.first());
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), applied);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), failed);
}

QTEST_MAIN(TestBranchesTableModel)
#include "tst_branchestablemodel.moc"
