/*
 * Checks how branch list text and the messages a broker retains become branch reports, and how
 * those reports become the table and notes a head office reads. Builders at the top write JSON
 * payloads, and one helper feeds topic and payload pairs in order into a list of reports. The
 * table-driven tests take their rows from a partner function whose name ends in _data and compare
 * fields or whole output lines. No broker is contacted and the tests share no changing state, so
 * each can run alone or in a different order.
 */
#include "office/OfficeReport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Only the version varies; the time and the single USD rate are fixed. The time differs from the
// one in status(), so a mix-up of the two would show in the "applied at" column.
QByteArray rates(int version)
{
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:00.000+02:00", )"
                          R"("rates": [{"currency": "USD", "buy": "41,25", "sell": "41,80"}]})")
        .arg(version)
        .toUtf8();
}

// The boards are pasted in as raw JSON objects separated by commas, without the enclosing
// brackets, so a test can put in escapes or odd names that a JSON writer would not produce as
// wanted.
QByteArray status(int version, const QByteArray &boards)
{
    // The version is filled in first because each arg() replaces the lowest marker left. With the
    // boards last, a percent sign in a board name could not be taken for a marker.
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:03.250+02:00", )"
                          R"("boards": [%2]})")
        .arg(version)
        .arg(QString::fromUtf8(boards))
        .toUtf8();
}

// Two boards, both successful: tests that count boards expect 2, and the failed boards column
// shows "-".
const QByteArray AllOk = R"({"name": "Hall", "address": 1, "ok": true},
                            {"name": "Window", "address": 3, "ok": true})";
// Three boards of which two failed. The table lists just the failures, in message order with their
// addresses: "Window (3), Door (7)".
const QByteArray WindowFailed = R"({"name": "Hall", "address": 1, "ok": true},
                                   {"name": "Window", "address": 3, "ok": false},
                                   {"name": "Door", "address": 7, "ok": false})";

using Retained = QList<QPair<QString, QByteArray>>;
using RetainedMap = QMap<QString, QByteArray>;
using Recorded = QMap<QString, qint64>;

// A status in which the branch also says that it met rates older than those it applied. With 107
// and 10 it reports version 107 applied and version 10 found on the broker. The board list is
// empty, so no failed board affects the result.
QByteArray statusWithOlderRates(int version, int older)
{
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:03.250+02:00", )"
                          R"("boards": [], "olderRates": %2})")
        .arg(version)
        .arg(older)
        .toUtf8();
}

// Takes a list of pairs rather than a map because the same topic may come twice and the order
// matters: the later message has to replace the earlier one.
QList<BranchReport> reportsOf(const Retained &messages)
{
    QList<BranchReport> reports;
    // The return value is dropped here, so a topic that is not recognised simply leaves no report;
    // foreignTopicsAreNotReported checks that value itself.
    for (const auto &[topic, payload] : messages)
        addRetainedMessage(reports, topic, payload);
    return reports;
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in _data is
// not a test: it is called before its partner to fill the rows, and the partner then runs once per
// row.
class TestOfficeReport : public QObject
{
    Q_OBJECT

private slots:
    void branchList_data();
    void branchList();
    void branchListFile_data();
    void branchListFile();
    // Paired with its test by name, so its place before another test's declaration has no effect.
    void aNewerMessageReplacesTheOlder_data();
    void unreadableBranchListFiles();
    void aNewerMessageReplacesTheOlder();
    void clearedPresenceIsNoPresence();
    void table();
    void foreignTopicsAreNotReported_data();
    void foreignTopicsAreNotReported();
    void upToDate_data();
    void upToDate();
    void namesFromTheBrokerCannotActOnTheScreen();
    void overview_data();
    void overview();
};

// badLine counts from 1; 0 means that no single line is to blame, either because the list is good
// or because the problem concerns the list as a whole.
void TestOfficeReport::branchList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("branches");
    QTest::addColumn<int>("badLine");
    QTest::addColumn<QString>("problem");

    // Comments and blank lines are skipped, and spaces and the carriage return around "uzhhorod"
    // are trimmed. "#closed: rivne" shows that a comment needs no space after the hash. The names
    // keep the order of the text.
    QTest::newRow("names, comments and blank lines")
        << "# the western branches\nlviv\n\n  uzhhorod  \r\n#closed: rivne\nternopil_2\n"
        << QStringList{"lviv", "uzhhorod", "ternopil_2"} << 0 << "";
    QTest::newRow("slash would reach another level") << "lviv\nlviv/rates\n"
                                                     << QStringList() << 2 << "\"/\"";
    // "+" is the MQTT wildcard for one topic level, so as a branch name it would turn
    // rateboard/+/rates into a filter matching all branches.
    QTest::newRow("wildcard would reach every branch") << "lviv\nkyiv\n+\n"
                                                       << QStringList() << 3 << "\"+\"";
    // A hash starts a comment only at the beginning of a line, apart from leading spaces. Inside
    // "kyiv#2" it makes the name bad instead of cutting it down to "kyiv".
    QTest::newRow("hash inside a name would reach every branch") << "lviv\nkyiv#2\n"
                                                                 << QStringList() << 2 << "\"#\"";
    QTest::newRow("only comments") << "#only a comment\n#\n ##\n"
                                   << QStringList() << 0 << "names no branch";
    // The line reported is that of the repetition, 3, not that of the first mention.
    QTest::newRow("listed twice") << "lviv\nkyiv\nlviv\n" << QStringList() << 3 << "twice";
    QTest::newRow("nothing listed") << "\n\n" << QStringList() << 0 << "names no branch";
}

void TestOfficeReport::branchList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, branches);
    QFETCH(int, badLine);
    QFETCH(QString, problem);

    const BranchList list = readBranchList(text);
    // This check is what catches an unexpected problem in a good row: the contains() below is true
    // for any text when the expected problem is empty.
    QCOMPARE(list.ok(), problem.isEmpty());
    QCOMPARE(list.badLine, badLine);
    QVERIFY2(list.problem.contains(problem), qPrintable(list.problem));
    QCOMPARE(list.branches, branches);
}

void TestOfficeReport::branchListFile_data()
{
    // A row value must have exactly the column's type. A bare string literal is stored as QString,
    // which is why the contents below are built as QByteArray while the problems can stay
    // literals.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("branches");
    // What the problem must say besides the file's name; empty when none.
    QTest::addColumn<QString>("problem");

    QTest::newRow("a list") << QByteArray("# west\nlviv\n\nkyiv\n") << QStringList{"lviv", "kyiv"}
                            << "";
    QTest::newRow("a bad name, with its line")
        << QByteArray("lviv\nkyiv\n+\n") << QStringList() << ", line 3: ";
    // No line number is expected, since the fault lies in the list as a whole.
    QTest::newRow("no name") << QByteArray("# none yet\n") << QStringList()
                             << ": the list names no branch";
    // The documented bounds: 1024 characters a line, 1 MiB in all.
    QTest::newRow("a line of 1024 characters is taken")
        << QByteArray(1024, 'a') + "\nlviv\n"
        << QStringList{QString(1024, u'a'), "lviv"} << "";
    QTest::newRow("a line of 1025 characters")
        << "lviv\n" + QByteArray(1025, 'a') + "\n"
        << QStringList() << ", line 2: longer than 1024 characters or past 1048576 bytes";
    // 1048576 bytes end inside the 209716th line of five bytes.
    QTest::newRow("more than 1 MiB of short lines")
        << QByteArray("lviv\n").repeated(1024 * 1024 / 5 + 1) << QStringList()
        << ", line 209716: longer than 1024 characters or past 1048576 bytes";
    QTest::newRow("binary") << QByteArray(4096, '\0') << QStringList()
                            << ", line 1: longer than 1024 characters";
}

void TestOfficeReport::branchListFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, branches);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("branches.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    // Closing writes out what QFile still buffers; without it the reader below could find a
    // shorter file or an empty one.
    file.close();

    const BranchListFile read = readBranchListFile(path);
    QCOMPARE(read.branches, branches);
    // The flag tells a file that cannot be read from one whose content is wrong, so it stays false
    // even in the rows with a bad list.
    QVERIFY(!read.unreadable);
    if (problem.isEmpty()) {
        QCOMPARE(read.problem, QString());
        return;
    }
    QVERIFY2(read.problem.startsWith(path + problem), qPrintable(read.problem));
    // However large the bad line, the problem shows only its start.
    QVERIFY2(read.problem.size() < 400, qPrintable(read.problem));
}

// A missing file, a folder and a stream that never ends are refused without
// hanging or filling the memory.
void TestOfficeReport::unreadableBranchListFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The temporary folder is new and empty, so this name cannot exist in it.
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    const BranchListFile none = readBranchListFile(missing);
    QVERIFY(none.unreadable);
    QVERIFY(none.branches.isEmpty());
    QVERIFY2(none.problem.startsWith(QStringLiteral("cannot read ") + missing),
             qPrintable(none.problem));

    // Only the empty list and the path in the problem are checked for a folder, not the unreadable
    // flag.
    const BranchListFile folder = readBranchListFile(dir.path());
    QVERIFY(folder.branches.isEmpty());
    QVERIFY2(folder.problem.contains(dir.path()), qPrintable(folder.problem));

    // The device yields zero bytes without end and never a newline, so waiting for the end of the
    // line or of the file would never finish. The reader has to stop at its own bound.
    const BranchListFile endless = readBranchListFile(QStringLiteral("/dev/zero"));
    QVERIFY(endless.branches.isEmpty());
    QVERIFY2(endless.problem.contains(QStringLiteral("past 1048576 bytes")),
             qPrintable(endless.problem));
}

// A version of -1 means that none is known. The two "readable" columns stand for an empty problem
// text, so they are also true where there is no message at all, as for the rates in the first row.
void TestOfficeReport::aNewerMessageReplacesTheOlder_data()
{
    QTest::addColumn<Retained>("messages");
    QTest::addColumn<bool>("hasRates");
    // The version columns are qint64, so the rows must write qint64(-1): a plain -1 is an int and
    // Qt Test would stop on the type mismatch.
    QTest::addColumn<qint64>("published");
    QTest::addColumn<bool>("ratesReadable");
    QTest::addColumn<bool>("hasStatus");
    QTest::addColumn<qint64>("applied");
    QTest::addColumn<int>("boards");
    QTest::addColumn<bool>("statusReadable");

    const QString ratesTopic = QStringLiteral("rateboard/kyiv/rates");
    const QString statusTopic = QStringLiteral("rateboard/kyiv/status");
    // "[4]" is valid JSON but an array instead of an object, so it must count as unreadable just
    // like broken text.
    QTest::newRow("a readable status after an unreadable one")
        << Retained{{statusTopic, "[4]"}, {statusTopic, status(5, AllOk)}} << false << qint64(-1)
        << true << true << qint64(5) << 2 << true;
    // The message still exists, so hasStatus stays true, but version 5 and its three boards must
    // be gone: -1 and 0.
    QTest::newRow("an unreadable status after a readable one")
        << Retained{{statusTopic, status(5, WindowFailed)}, {statusTopic, "[4]"}} << false
        << qint64(-1) << true << true << qint64(-1) << 0 << false;
    QTest::newRow("readable rates after unreadable ones")
        << Retained{{ratesTopic, "{"}, {ratesTopic, rates(6)}} << true << qint64(6) << true << false
        << qint64(-1) << 0 << true;
    QTest::newRow("unreadable rates after readable ones")
        << Retained{{ratesTopic, rates(6)}, {ratesTopic, "{"}} << true << qint64(-1) << false
        << false << qint64(-1) << 0 << true;
    // An empty payload is how MQTT clears a retained message. The status then counts as absent,
    // not as unreadable, and the rates of version 6 stay untouched.
    QTest::newRow("cleared status")
        << Retained{{ratesTopic, rates(6)}, {statusTopic, status(6, AllOk)}, {statusTopic, ""}}
        << true << qint64(6) << true << false << qint64(-1) << 0 << true;
    QTest::newRow("cleared rates")
        << Retained{{ratesTopic, rates(6)}, {statusTopic, status(6, AllOk)}, {ratesTopic, ""}}
        << false << qint64(-1) << true << true << qint64(6) << 2 << true;
}

// A live view keeps one report per branch and feeds it every newer message:
// nothing of an older one may linger.
void TestOfficeReport::aNewerMessageReplacesTheOlder()
{
    QFETCH(Retained, messages);
    QFETCH(bool, hasRates);
    QFETCH(qint64, published);
    QFETCH(bool, ratesReadable);
    QFETCH(bool, hasStatus);
    QFETCH(qint64, applied);
    QFETCH(int, boards);
    QFETCH(bool, statusReadable);

    const QList<BranchReport> reports = reportsOf(messages);
    // Rates and status of one branch meet in a single report, whichever comes first.
    QCOMPARE(reports.size(), 1);
    const BranchReport &report = reports.first();
    QCOMPARE(report.hasRates, hasRates);
    QCOMPARE(report.publishedVersion, published);
    QCOMPARE(report.ratesProblem.isEmpty(), ratesReadable);
    QCOMPARE(report.hasStatus, hasStatus);
    QCOMPARE(report.appliedVersion, applied);
    QCOMPARE(report.boards.size(), boards);
    QCOMPARE(report.statusProblem.isEmpty(), statusReadable);
    // A time goes with the version of the same message, never with an older one.
    QCOMPARE(report.publishedTime.isValid(), published >= 0);
    QCOMPARE(report.appliedTime.isValid(), applied >= 0);
}

// After the clearing, the presence fields must be back where they were before a word came: no
// presence, and no complaint about an unreadable one.
void TestOfficeReport::clearedPresenceIsNoPresence()
{
    const QString topic = QStringLiteral("rateboard/kyiv/online");
    // The report itself stays in the list although its only message was cleared, which is why the
    // table can still show a row for it. Row 0 is the heading, so the branch is row 1.
    const QList<BranchReport> reports = reportsOf({{topic, "true"}, {topic, ""}});
    QCOMPARE(reports.size(), 1);
    QVERIFY(!reports.first().hasOnline);
    QVERIFY(reports.first().onlineReadable);
    // A presence cleared is all there was: nothing is known of the branch.
    QCOMPARE(officesTable(reports).at(1), QStringLiteral("kyiv    no word yet"));
}

void TestOfficeReport::table()
{
    // The messages are mixed across branches and out of alphabetical order on purpose, while the
    // rows below are expected sorted by branch and joined from up to three topics each.
    const QList<BranchReport> reports =
        reportsOf({{"rateboard/odesa/rates", rates(12)},
                   {"rateboard/kyiv/status", status(12, AllOk)},
                   {"rateboard/lviv/rates", rates(12)},
                   {"rateboard/kyiv/rates", rates(12)},
                   {"rateboard/lviv/status", status(11, WindowFailed)},
                   {"rateboard/rivne/rates", "{\"version\": \"12\"}"},
                   {"rateboard/rivne/status", status(9, AllOk)},
                   {"rateboard/lutsk/status", "not json"},
                   {"rateboard/kyiv/online", "true"},
                   {"rateboard/lviv/online", "false"},
                   {"rateboard/lutsk/online", "maybe"}});
    // Column widths follow the widest cell, so "unreadable" stretches three of them. The version
    // "12" written as text makes rivne's rates unreadable, "maybe" does the same to lutsk's
    // presence, and a dash stands for nothing to show. The .250 seconds of the status time are
    // dropped and its offset is kept.
    QCOMPARE(
        officesTable(reports),
        QStringList({
            "branch  online      published   applied     applied at                 failed boards",
            "kyiv    yes         12          12          2026-12-15T08:55:03+02:00  -",
            "lutsk   unreadable  -           unreadable  -                          -",
            "lviv    no          12          11          2026-12-15T08:55:03+02:00  Window (3), "
            "Door (7)",
            "odesa   -           12          -           -                          -",
            "rivne   -           unreadable  9           2026-12-15T08:55:03+02:00  -",
        }));
}

void TestOfficeReport::foreignTopicsAreNotReported_data()
{
    QTest::addColumn<QString>("topic");

    QTest::newRow("another program's topic") << "elsewhere/kyiv/rates";
    QTest::newRow("another kind of message") << "rateboard/kyiv/orders";
    // Guards against a match on just the first and last level, which would take this for a message
    // of kyiv.
    QTest::newRow("one level deeper") << "rateboard/kyiv/east/rates";
    // The branch level is there but empty, and must not produce a report without a name.
    QTest::newRow("no branch") << "rateboard//rates";
}

void TestOfficeReport::foreignTopicsAreNotReported()
{
    QFETCH(QString, topic);

    QList<BranchReport> reports;
    QVERIFY(!addRetainedMessage(reports, topic, rates(3)));
    QVERIFY(reports.isEmpty());
    // A topic of the right form is still taken after the refusal, so the refusal did not depend on
    // the payload, which is the same.
    QVERIFY(addRetainedMessage(reports, QStringLiteral("rateboard/kyiv/rates"), rates(3)));
    QCOMPARE(reports.size(), 1);
}

// A branch is up to date only if rates and status are both present and readable, their versions
// match and no board failed. Each false row breaks one of these conditions.
void TestOfficeReport::upToDate_data()
{
    QTest::addColumn<Retained>("messages");
    QTest::addColumn<bool>("upToDate");

    QTest::newRow("applied and every board took it")
        << Retained{{"rateboard/kyiv/rates", rates(4)}, {"rateboard/kyiv/status", status(4, AllOk)}}
        << true;
    // The versions agree, 4 and 4, so only the failed boards can make this false.
    QTest::newRow("a board failed") << Retained{{"rateboard/kyiv/rates", rates(4)},
                                                {"rateboard/kyiv/status", status(4, WindowFailed)}}
                                    << false;
    QTest::newRow("an older version applied")
        << Retained{{"rateboard/kyiv/rates", rates(4)}, {"rateboard/kyiv/status", status(3, AllOk)}}
        << false;
    QTest::newRow("nothing heard from the branch")
        << Retained{{"rateboard/kyiv/rates", rates(4)}} << false;
    QTest::newRow("status without published rates")
        << Retained{{"rateboard/kyiv/status", status(4, AllOk)}} << false;
    QTest::newRow("unreadable status")
        << Retained{{"rateboard/kyiv/rates", rates(4)}, {"rateboard/kyiv/status", "[4]"}} << false;
}

void TestOfficeReport::upToDate()
{
    QFETCH(Retained, messages);
    QFETCH(bool, upToDate);

    const QList<BranchReport> reports = reportsOf(messages);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().upToDate(), upToDate);
}

// A branch writes its own status, and the head user reads every branch's
// topics: names from there must neither clear the terminal, forge a row nor
// turn the text around.
void TestOfficeReport::namesFromTheBrokerCannotActOnTheScreen()
{
    const QList<BranchReport> reports = reportsOf(
        {{QStringLiteral("rateboard/kyiv/rates"), rates(5)},
         {QStringLiteral("rateboard/kyiv/status"),
          status(5, R"({"name": "Hall\u001b[2J\u001b[H", "address": 1, "ok": false})")},
         {QStringLiteral("rateboard/lviv/rates"), rates(5)},
         {QStringLiteral("rateboard/lviv/status"),
          status(5, R"({"name": "x\nkyiv    yes     99         99       fake", "address": 2, )"
                    R"("ok": false})")},
         {QStringLiteral("rateboard/odesa/rates"), rates(5)},
         {QStringLiteral("rateboard/odesa/status"),
          status(5, R"({"name": "Door\u202eroW", "address": 4, "ok": false})")},
         {QString::fromUtf8("rateboard/rivne\x1b]0;owned\x07/online"), "true"}});
    // The widest name, shown as 25 characters, sets the first column.
    QCOMPARE(officesTable(reports),
             QStringList({
                 "branch                     online  published  applied     applied at          "
                 "       failed boards",
                 "kyiv                       -       5          unreadable  -                   "
                 "       -",
                 "lviv                       -       5          unreadable  -                   "
                 "       -",
                 "odesa                      -       5          5           2026-12-15T08:55:03"
                 "+02:00  Door\\u202EroW (4)",
                 "rivne\\u001B]0;owned\\u0007  yes     -          -           -                "
                 "          -",
             }));
}

// The lines are the heading, one row per branch, then any notes. Here a map holds the messages,
// one payload per topic, as a broker retains them. The recorded column gives the last version
// published from this side for each branch.
void TestOfficeReport::overview_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<RetainedMap>("retained");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("allCurrent");
    QTest::addColumn<Recorded>("recorded");

    // Fits only rows that show a time: a timestamp widens "applied at" to 25 characters. Cases
    // without one spell out their narrower heading themselves.
    const QString header =
        "branch  online  published  applied  applied at                 failed boards";
    // With no branch to judge, "all are current" would hold trivially; the result must be false so
    // that an empty broker is not taken for success.
    QTest::newRow("nothing known and no list is no success")
        << QStringList() << RetainedMap()
        << QStringList{"The broker holds nothing about any branch. Name the chain's branches in "
                       "the group \"Office\" (branches=) to see those that never reported."}
        << false << Recorded();
    // The list names lviv first, yet the rows come out sorted.
    QTest::newRow("every listed branch has a row")
        << QStringList{"lviv", "kyiv"} << RetainedMap()
        << QStringList{"branch  online  published  applied  applied at  failed boards",
                       "kyiv    no word yet", "lviv    no word yet"}
        << false << Recorded();
    QTest::newRow("one listed branch never reported")
        << QStringList{"kyiv", "lviv"}
        << RetainedMap{{"rateboard/kyiv/rates", rates(3)},
                       {"rateboard/kyiv/status", status(3, AllOk)},
                       {"rateboard/lviv/online", "false"}}
        << QStringList{header, "kyiv    -       3          3        2026-12-15T08:55:03+02:00  -",
                       "lviv    no      -          -        -                          -"}
        << false << Recorded();
    // odesa has rates but no status and lutsk's status is unreadable, so either would spoil the
    // result if judged. Outside the list they are merely named, in sorted order.
    QTest::newRow("every listed branch current, others named but not judged")
        << QStringList{"kyiv"}
        << RetainedMap{{"rateboard/kyiv/rates", rates(3)},
                       {"rateboard/kyiv/status", status(3, AllOk)},
                       {"rateboard/odesa/rates", rates(2)},
                       {"rateboard/lutsk/status", "not json"}}
        << QStringList{header, "kyiv    -       3          3        2026-12-15T08:55:03+02:00  -",
                       "On the broker but not in the branch list: lutsk, odesa."}
        << true << Recorded();
    QTest::newRow("without a list, what the broker holds")
        << QStringList()
        << RetainedMap{{"rateboard/kyiv/rates", rates(3)},
                       {"rateboard/kyiv/status", status(3, AllOk)}}
        << QStringList{header, "kyiv    -       3          3        2026-12-15T08:55:03+02:00  -"}
        << true << Recorded();
    // The broker offers version 10 while the branch has applied 107. A branch that is ahead is not
    // current either, and the note asks for a new publication.
    QTest::newRow("a broker that rolled back")
        << QStringList{"kyiv"}
        << RetainedMap{{"rateboard/kyiv/rates", rates(10)},
                       {"rateboard/kyiv/status", statusWithOlderRates(107, 10)}}
        << QStringList{header, "kyiv    -       10         107      2026-12-15T08:55:03+02:00  -",
                       "kyiv: the broker holds rates of version 10, older than version 107 the "
                       "branch applied; it lost what was published since (a crash?): publish "
                       "again."}
        << false << Recorded();
    // Without a rates message there is nothing to compare, so the 10 in the note can come only
    // from the olderRates field of the status.
    QTest::newRow("the branch's word where the rates are gone")
        << QStringList{"kyiv"}
        << RetainedMap{{"rateboard/kyiv/status", statusWithOlderRates(107, 10)}}
        << QStringList{header, "kyiv    -       -          107      2026-12-15T08:55:03+02:00  -",
                       "kyiv: the broker holds rates of version 10, older than version 107 the "
                       "branch applied; it lost what was published since (a crash?): publish "
                       "again."}
        << false << Recorded();
    // 108 is above the applied 107, so the olderRates value of 10 is out of date and gives no
    // note. The result is still false because the branch has not applied 108 yet.
    QTest::newRow("rates published since the roll-back count, not the old word")
        << QStringList{"kyiv"}
        << RetainedMap{{"rateboard/kyiv/rates", rates(108)},
                       {"rateboard/kyiv/status", statusWithOlderRates(107, 10)}}
        << QStringList{header, "kyiv    -       108        107      2026-12-15T08:55:03+02:00  -"}
        << false << Recorded();
    // The record for lviv must cause neither a row nor a note, as lviv is not in the list.
    QTest::newRow("the version given out here, on the broker")
        << QStringList{"kyiv"}
        << RetainedMap{{"rateboard/kyiv/rates", rates(3)},
                       {"rateboard/kyiv/status", status(3, AllOk)}}
        << QStringList{header, "kyiv    -       3          3        2026-12-15T08:55:03+02:00  -"}
        << true << Recorded{{"kyiv", 3}, {"lviv", 9}};
    // A publication the broker acknowledged and then lost in a crash: the
    // branch looks current with the version before it.
    QTest::newRow("a newer version given out here than the broker holds")
        << QStringList{"kyiv"}
        << RetainedMap{{"rateboard/kyiv/rates", rates(30)},
                       {"rateboard/kyiv/status", status(30, AllOk)}}
        << QStringList{header, "kyiv    -       30         30       2026-12-15T08:55:03+02:00  -",
                       "kyiv: version 31 was published from here, the broker holds 30: it never "
                       "arrived or the broker lost it; publish again."}
        << false << Recorded{{"kyiv", 31}};
    // The presence message alone gives kyiv a row. With no version on the broker to set against
    // the recorded 4, the note has its own wording.
    QTest::newRow("given out here, no rates on the broker")
        << QStringList{"kyiv"} << RetainedMap{{"rateboard/kyiv/online", "true"}}
        << QStringList{"branch  online  published  applied  applied at  failed boards",
                       "kyiv    yes     -          -        -           -",
                       "kyiv: version 4 was published from here, the broker holds no rates: they "
                       "never arrived or the broker lost them; publish again."}
        << false << Recorded{{"kyiv", 4}};
}

void TestOfficeReport::overview()
{
    QFETCH(QStringList, listed);
    QFETCH(RetainedMap, retained);
    QFETCH(QStringList, lines);
    QFETCH(bool, allCurrent);
    QFETCH(Recorded, recorded);

    const OfficesOverview overview = officesOverview(listed, retained, recorded);
    // The text is compared first, so a failure shows the line that differs before the bare true or
    // false.
    QCOMPARE(overview.lines, lines);
    QCOMPARE(overview.allCurrent, allCurrent);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOfficeReport)
#include "tst_officereport.moc"
