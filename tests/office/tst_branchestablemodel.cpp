#include "office/BranchesFilterModel.h"
#include "office/BranchesTableModel.h"
#include "office/OfficeReport.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(BranchAlarm)

namespace {

const QDateTime Heard(QDate(2026, 12, 16), QTime(14, 2));

BranchReport report(const QString &branch)
{
    BranchReport result;
    result.branch = branch;
    result.heardAt = Heard;
    return result;
}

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

BranchReport withOnline(BranchReport result, bool online)
{
    result.hasOnline = true;
    result.online = online;
    return result;
}

const QList<BoardStatus> AllTook{{QStringLiteral("Hall_left"), 1, true},
                                 {QStringLiteral("Window"), 3, true}};
const QList<BoardStatus> TwoFailed{{QStringLiteral("Hall_left"), 1, true},
                                   {QStringLiteral("Window"), 3, false},
                                   {QStringLiteral("Door"), 4, false}};

QString cell(const BranchesTableModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.index(row, column).data(role).toString();
}

BranchReport named(const QString &branch, BranchReport given)
{
    given.branch = branch;
    return given;
}

// Five branches, one of each kind of state, with the link up: up to date
// (kyiv, version 9), behind (lviv, 10 published), no word yet (odesa), a
// board failed (kharkiv, 11), sent and not answered yet (rivne, 12).
void fillChain(BranchesTableModel &model)
{
    model.setBranches({QStringLiteral("kyiv"), QStringLiteral("lviv"), QStringLiteral("odesa"),
                       QStringLiteral("kharkiv"), QStringLiteral("rivne")});
    model.setLinkUp(true);
    BranchReport silent;
    silent.branch = QStringLiteral("odesa");
    model.setReports({named(QStringLiteral("kyiv"), withOnline(published(9, 9, AllTook), true)),
                      named(QStringLiteral("lviv"), published(10, 8, AllTook)), silent,
                      named(QStringLiteral("kharkiv"), published(11, 11, TwoFailed)),
                      named(QStringLiteral("rivne"), published(12, 11, AllTook))});
    model.markSent(QStringLiteral("rivne"), 12);
}

QStringList shownBranches(const QAbstractItemModel &view)
{
    QStringList names;
    for (int row = 0; row < view.rowCount(); ++row)
        names << view.index(row, BranchesTableModel::ColBranch).data().toString();
    return names;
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
    void sentWithoutAnAnswerSaysSoWithItsAge_data();
    void sentWithoutAnAnswerSaysSoWithItsAge();
    void rowsFollowTheBranchList();
    void cellsShowTheReport();
    void anUnreadableStatusShowsNothingOfTheOlderOne();
    void namesFromTheBrokerStayOnOneLine_data();
    void namesFromTheBrokerStayOnOneLine();
    void aBatchIsOneChange();
    void publicationMarksEveryBranchAtOnce();
    void filterByStateAndName_data();
    void filterByStateAndName();
    void sortsVersionsAsNumbersAndTheStateByAlarm();
};

void TestBranchesTableModel::initTestCase()
{
    // Times as a German desk shows them: 14:02, 16.12.26.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestBranchesTableModel::stateSaysWhatStandsOut_data()
{
    QTest::addColumn<BranchReport>("given");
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
    QTest::newRow("applied an older version")
        << published(13, 12, AllTook) << qint64(-1) << true << "behind" << BranchAlarm::Attention;
    QTest::newRow("published, never answered")
        << published(13, -1) << qint64(-1) << true << "behind" << BranchAlarm::Attention;
    QTest::newRow("one board failed")
        << published(13, 13, {{QStringLiteral("Window"), 3, false}}) << qint64(-1) << true
        << "1 board failed" << BranchAlarm::Attention;
    QTest::newRow("two boards failed") << published(13, 13, TwoFailed) << qint64(-1) << true
                                       << "2 boards failed" << BranchAlarm::Attention;
    QTest::newRow("a board that never answers")
        << withOnline(published(13, 13,
                                {{QStringLiteral("Hall_left"), 1, true},
                                 {QStringLiteral("Old_board"), 5, true, false}}),
                      true)
        << qint64(-1) << true << "up to date, 1 board sent, no answer expected"
        << BranchAlarm::None;
    {
        BranchReport quiet = withOnline(published(13, 13, AllTook), true);
        quiet.silentBoards = {{QStringLiteral("Door"), 4, false}};
        QTest::newRow("a board silent at the branch's checks")
            << quiet << qint64(-1) << true << "1 board silent" << BranchAlarm::Attention;
    }
    QTest::newRow("offline and behind")
        << withOnline(published(13, 12, AllTook), false) << qint64(-1) << true << "offline, behind"
        << BranchAlarm::Attention;
    QTest::newRow("sent, no status for it yet")
        << withOnline(published(14, 13, AllTook), true) << qint64(14) << true << "sent"
        << BranchAlarm::Waiting;
    QTest::newRow("sent to an offline branch")
        << withOnline(published(14, 13, AllTook), false) << qint64(14) << true << "offline, sent"
        << BranchAlarm::Attention;
    QTest::newRow("link down: the state with its age")
        << published(13, 13, AllTook) << qint64(-1) << false
        << "up to date (as of 14:02, 5 min ago)" << BranchAlarm::Waiting;
    QTest::newRow("link down, nothing heard: no age to give")
        << silent << qint64(-1) << false << "no word yet" << BranchAlarm::Waiting;
    BranchReport unreadable = published(13, 13, AllTook);
    unreadable.statusProblem = QStringLiteral("\"boards\" is not a list");
    QTest::newRow("a status it cannot read")
        << unreadable << qint64(-1) << true << "status unreadable" << BranchAlarm::Attention;
    // A broker that crashed came back with what it saved last.
    QTest::newRow("broker holds older rates than applied")
        << withOnline(published(10, 107, AllTook), true) << qint64(-1) << true
        << "broker lost rates (holds version 10)" << BranchAlarm::Attention;
    BranchReport ratesGone = withOnline(published(10, 107, AllTook), true);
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
    model.setClock([] { return Heard.addSecs(5 * 60 + 30); });
    model.setBranches({QStringLiteral("kyiv")});
    model.setLinkUp(linkUp);
    if (sent >= 0) {
        // The version goes out while the branch's older status is known.
        BranchReport before = given;
        model.setReport(before);
        model.markSent(QStringLiteral("kyiv"), sent);
    }
    model.setReport(given);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), state);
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
    QTest::newRow("59 minutes") << 59 * 60 + 59 << "as of 14:02, 59 min ago";
    QTest::newRow("hours") << 3 * 3600 + 10 << "as of 14:02, 3 h ago";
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
    model.markSent(QStringLiteral("kyiv"), 14);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("sent"));
    // The retained rates of the new version come back first, and the broker
    // may hand out the old status again: still waiting.
    model.setReport(published(14, 13, AllTook));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("sent"));
    // A row not published to is untouched.
    QCOMPARE(cell(model, 1, BranchesTableModel::ColState), QStringLiteral("no word yet"));

    model.setReport(published(14, 14, TwoFailed));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("2 boards failed"));
    // Settled: a later, older status says what it says, not "sent".
    model.setReport(published(14, 13, AllTook));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("behind"));

    // A version the branch already answered for is no new wait.
    model.setReport(published(15, 15, AllTook));
    model.markSent(QStringLiteral("kyiv"), 15);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("up to date"));
}

void TestBranchesTableModel::sentWithoutAnAnswerSaysSoWithItsAge_data()
{
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<QString>("state");
    QTest::newRow("a moment") << 5 << "sent";
    QTest::newRow("a second before the wait ends") << 119 << "sent";
    QTest::newRow("the wait is over") << 120 << "no answer yet, sent 14:02, 2 min ago";
    QTest::newRow("hours") << 3 * 3600 + 10 << "no answer yet, sent 14:02, 3 h ago";
    QTest::newRow("another day") << 12 * 3600
                                 << "no answer yet, sent 16.12.26 14:02, 12 h ago";
}

void TestBranchesTableModel::sentWithoutAnAnswerSaysSoWithItsAge()
{
    QFETCH(int, secondsLater);
    QFETCH(QString, state);
    QDateTime now = Heard;
    BranchesTableModel model;
    model.setClock([&now] { return now; });
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv")});
    model.setReport(published(13, 13, AllTook));
    model.markSent(QStringLiteral("kyiv"), 14);

    now = Heard.addSecs(secondsLater);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.refreshAges();
    QVERIFY(!changed.isEmpty());
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), state);

    // The answer, however late, ends the wait.
    model.setReport(published(14, 14, AllTook));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("up to date"));
}

void TestBranchesTableModel::rowsFollowTheBranchList()
{
    BranchesTableModel model;
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv"), QStringLiteral("lviv"), QStringLiteral("odesa")});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.checkedBranches(), model.branches());
    QVERIFY(model.flags(model.index(1, BranchesTableModel::ColBranch)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, BranchesTableModel::ColState)) & Qt::ItemIsUserCheckable));
    QVERIFY(model.setData(model.index(1, BranchesTableModel::ColBranch), Qt::Unchecked,
                          Qt::CheckStateRole));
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
    model.setReport(withOnline(published(13, 12, TwoFailed), false));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColBranch), QStringLiteral("kyiv"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColOnline), QStringLiteral("no"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColPublished), QStringLiteral("13"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), QStringLiteral("12"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColAppliedAt), QStringLiteral("16.12.26 14:02"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), QStringLiteral("Window (3), Door (4)"));
    for (int column = BranchesTableModel::ColOnline; column < BranchesTableModel::ColumnCount;
         ++column)
        QCOMPARE(cell(model, 1, column), QStringLiteral("-"));

    BranchReport unreadable = published(13, 13, AllTook);
    unreadable.ratesProblem = QStringLiteral("\"version\" is not a whole number");
    model.setReport(unreadable);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColPublished), QStringLiteral("unreadable"));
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
    QVERIFY(
        addRetainedMessage(reports, topic,
                           R"({"version": 12, "time": "2026-12-15T08:55:03.250+02:00", "boards": [)"
                           R"({"name": "Window", "address": 3, "ok": false}]})"));
    model.setReport(reports.value(0));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), QStringLiteral("12"));
    QVERIFY(cell(model, 0, BranchesTableModel::ColAppliedAt) != QStringLiteral("-"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), QStringLiteral("Window (3)"));

    QVERIFY(addRetainedMessage(reports, topic, R"({"version": "twelve"})"));
    model.setReport(reports.value(0));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), QStringLiteral("unreadable"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColAppliedAt), QStringLiteral("-"));
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), QStringLiteral("-"));
}

void TestBranchesTableModel::namesFromTheBrokerStayOnOneLine_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("failed");

    QTest::newRow("a line break makes the status unreadable")
        << QByteArray(R"(Win\ndow)") << "unreadable"
        << "-";
    QTest::newRow("an escape sequence makes the status unreadable")
        << QByteArray(R"(Hall\u001b[2J)") << "unreadable"
        << "-";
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
    QVERIFY(addRetainedMessage(reports, QStringLiteral("rateboard/kyiv/status"),
                               R"({"version": 13, "time": "2026-12-16T14:02:00+02:00", )"
                               R"("boards": [{"name": ")" +
                                   name + R"(", "address": 4, "ok": false}]})"));
    BranchesTableModel model;
    model.setLinkUp(true);
    model.setBranches({QStringLiteral("kyiv")});
    reports.first().heardAt = Heard;
    model.setReport(reports.first());
    QCOMPARE(cell(model, 0, BranchesTableModel::ColApplied), applied);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColFailed), failed);
}

// A batch of a thousand reports reaches the views as one change over the rows
// it touched, and a name off the list is left out of it.
void TestBranchesTableModel::aBatchIsOneChange()
{
    BranchesTableModel model;
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names << QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0'));
    model.setBranches(names);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QList<BranchReport> batch;
    for (int i = 10; i < 900; ++i)
        batch << named(names.at(i), published(7, 7, AllTook));
    batch << named(QStringLiteral("elsewhere"), published(7, 7, AllTook));
    model.setReports(batch);

    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 10);
    QCOMPARE(changes.at(0).at(1).toModelIndex().row(), 899);
    QCOMPARE(changes.at(0).at(1).toModelIndex().column(), BranchesTableModel::ColumnCount - 1);
    QCOMPARE(cell(model, 10, BranchesTableModel::ColApplied), QStringLiteral("7"));
    QCOMPARE(cell(model, 899, BranchesTableModel::ColApplied), QStringLiteral("7"));
    QCOMPARE(cell(model, 9, BranchesTableModel::ColApplied), QStringLiteral("-"));
    QCOMPARE(cell(model, 900, BranchesTableModel::ColApplied), QStringLiteral("-"));
    QCOMPARE(model.rowCount(), 1000);
    QVERIFY(!model.rowOf(QStringLiteral("elsewhere")));

    // Nothing of the list: no change at all.
    model.setReports({named(QStringLiteral("elsewhere"), published(8, 8))});
    QCOMPARE(changes.size(), 1);
}

void TestBranchesTableModel::publicationMarksEveryBranchAtOnce()
{
    BranchesTableModel model;
    model.setBranches({QStringLiteral("kyiv"), QStringLiteral("lviv"), QStringLiteral("odesa")});
    model.setLinkUp(true);
    // Odesa has already answered for a newer version than the one sent.
    model.setReport(named(QStringLiteral("odesa"), published(6, 6, AllTook)));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.markSent(QMap<QString, qint64>{{QStringLiteral("kyiv"), 5},
                                         {QStringLiteral("lviv"), 5},
                                         {QStringLiteral("odesa"), 5}});
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(changes.at(0).at(1).toModelIndex().row(), 1);
    QCOMPARE(cell(model, 0, BranchesTableModel::ColState), QStringLiteral("sent"));
    QCOMPARE(cell(model, 1, BranchesTableModel::ColState), QStringLiteral("sent"));
    QCOMPARE(cell(model, 2, BranchesTableModel::ColState), QStringLiteral("up to date"));
}

void TestBranchesTableModel::filterByStateAndName_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("everything") << int(BranchesFilterModel::AllStates) << QString()
                                << QStringList{"kyiv", "lviv", "odesa", "kharkiv", "rivne"};
    QTest::newRow("needing attention: behind, a board failed")
        << int(BranchesFilterModel::NeedingAttention) << QString()
        << QStringList{"lviv", "kharkiv"};
    QTest::newRow("waiting: no word, sent")
        << int(BranchesFilterModel::Waiting) << QString() << QStringList{"odesa", "rivne"};
    QTest::newRow("up to date") << int(BranchesFilterModel::UpToDate) << QString()
                                << QStringList{"kyiv"};
    QTest::newRow("a part of the name, in any case")
        << int(BranchesFilterModel::AllStates) << QStringLiteral("IV")
        << QStringList{"kyiv", "lviv", "kharkiv", "rivne"};
    QTest::newRow("name and state together")
        << int(BranchesFilterModel::NeedingAttention) << QStringLiteral("iv")
        << QStringList{"lviv", "kharkiv"};
    QTest::newRow("no such name") << int(BranchesFilterModel::AllStates)
                                  << QStringLiteral("minsk") << QStringList{};
}

void TestBranchesTableModel::filterByStateAndName()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QFETCH(QStringList, shown);

    BranchesTableModel model;
    BranchesFilterModel view;
    view.setSourceModel(&model);
    fillChain(model);
    view.setStateFilter(BranchesFilterModel::StateFilter(state));
    view.setNameFilter(name);
    QCOMPARE(shownBranches(view), shown);
}

void TestBranchesTableModel::sortsVersionsAsNumbersAndTheStateByAlarm()
{
    BranchesTableModel model;
    BranchesFilterModel view;
    view.setSourceModel(&model);
    fillChain(model);
    // Until a column is chosen: the branch list's order.
    QCOMPARE(shownBranches(view), QStringList({"kyiv", "lviv", "odesa", "kharkiv", "rivne"}));

    // 9 before 10, which as text would come after it.
    view.sort(BranchesTableModel::ColPublished, Qt::AscendingOrder);
    QCOMPARE(shownBranches(view), QStringList({"odesa", "kyiv", "lviv", "kharkiv", "rivne"}));
    // Attention ("2 boards failed", "behind"), then waiting, then fine.
    view.sort(BranchesTableModel::ColState, Qt::AscendingOrder);
    QCOMPARE(shownBranches(view).mid(0, 2), QStringList({"kharkiv", "lviv"}));
    QCOMPARE(shownBranches(view).last(), QStringLiteral("kyiv"));

    // A row whose state changes moves, and leaves a filter it no longer
    // passes.
    view.setStateFilter(BranchesFilterModel::NeedingAttention);
    model.setReport(named(QStringLiteral("lviv"), withOnline(published(10, 10, AllTook), true)));
    QCOMPARE(shownBranches(view), QStringList({"kharkiv"}));
    view.setStateFilter(BranchesFilterModel::AllStates);
    QCOMPARE(shownBranches(view).mid(3), QStringList({"kyiv", "lviv"}));

    view.sort(-1);
    QCOMPARE(shownBranches(view), QStringList({"kyiv", "lviv", "odesa", "kharkiv", "rivne"}));
}

QTEST_MAIN(TestBranchesTableModel)
#include "tst_branchestablemodel.moc"
