#include "office/OfficeReport.h"

#include <QtTest>

namespace {

QByteArray rates(int version)
{
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:00.000+02:00", )"
                          R"("rates": [{"currency": "USD", "buy": "41,25", "sell": "41,80"}]})")
        .arg(version)
        .toUtf8();
}

QByteArray status(int version, const QByteArray &boards)
{
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:03.250+02:00", )"
                          R"("boards": [%2]})")
        .arg(version)
        .arg(QString::fromUtf8(boards))
        .toUtf8();
}

const QByteArray AllOk = R"({"name": "Hall", "address": 1, "ok": true},
                            {"name": "Window", "address": 3, "ok": true})";
const QByteArray WindowFailed = R"({"name": "Hall", "address": 1, "ok": true},
                                   {"name": "Window", "address": 3, "ok": false},
                                   {"name": "Door", "address": 7, "ok": false})";

using Retained = QList<QPair<QString, QByteArray>>;

QList<BranchReport> reportsOf(const Retained &messages)
{
    QList<BranchReport> reports;
    for (const auto &[topic, payload] : messages)
        addRetainedMessage(reports, topic, payload);
    return reports;
}

} // namespace

class TestOfficeReport : public QObject
{
    Q_OBJECT

private slots:
    void branchList_data();
    void branchList();
    void table();
    void foreignTopicsAreNotReported_data();
    void foreignTopicsAreNotReported();
    void upToDate_data();
    void upToDate();
};

void TestOfficeReport::branchList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("branches");
    QTest::addColumn<int>("badLine");
    QTest::addColumn<QString>("problem");

    QTest::newRow("names, comments and blank lines")
        << "# the western branches\nlviv\n\n  uzhhorod  \r\n#closed: rivne\nternopil_2\n"
        << QStringList{"lviv", "uzhhorod", "ternopil_2"} << 0 << "";
    QTest::newRow("slash would reach another level") << "lviv\nlviv/rates\n"
                                                     << QStringList() << 2 << "\"/\"";
    QTest::newRow("wildcard would reach every branch") << "lviv\nkyiv\n+\n"
                                                       << QStringList() << 3 << "\"+\"";
    QTest::newRow("hash inside a name would reach every branch") << "lviv\nkyiv#2\n"
                                                                 << QStringList() << 2 << "\"#\"";
    QTest::newRow("only comments") << "#only a comment\n#\n ##\n"
                                   << QStringList() << 0 << "names no branch";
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
    QCOMPARE(list.ok(), problem.isEmpty());
    QCOMPARE(list.badLine, badLine);
    QVERIFY2(list.problem.contains(problem), qPrintable(list.problem));
    QCOMPARE(list.branches, branches);
}

void TestOfficeReport::table()
{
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
    QCOMPARE(officesTable(reports),
             QStringList({
                 "branch  online      published   applied     applied at                 failed boards",
                 "kyiv    yes         12          12          2026-12-15T08:55:03+02:00  -",
                 "lutsk   unreadable  -           unreadable  -                          -",
                 "lviv    no          12          11          2026-12-15T08:55:03+02:00  Window (3), Door (7)",
                 "odesa   -           12          -           -                          -",
                 "rivne   -           unreadable  9           2026-12-15T08:55:03+02:00  -",
             }));
}

void TestOfficeReport::foreignTopicsAreNotReported_data()
{
    QTest::addColumn<QString>("topic");

    QTest::newRow("another program's topic") << "elsewhere/kyiv/rates";
    QTest::newRow("another kind of message") << "rateboard/kyiv/orders";
    QTest::newRow("one level deeper") << "rateboard/kyiv/east/rates";
    QTest::newRow("no branch") << "rateboard//rates";
}

void TestOfficeReport::foreignTopicsAreNotReported()
{
    QFETCH(QString, topic);

    QList<BranchReport> reports;
    QVERIFY(!addRetainedMessage(reports, topic, rates(3)));
    QVERIFY(reports.isEmpty());
    QVERIFY(addRetainedMessage(reports, QStringLiteral("rateboard/kyiv/rates"), rates(3)));
    QCOMPARE(reports.size(), 1);
}

void TestOfficeReport::upToDate_data()
{
    QTest::addColumn<Retained>("messages");
    QTest::addColumn<bool>("upToDate");

    QTest::newRow("applied and every board took it")
        << Retained{{"rateboard/kyiv/rates", rates(4)}, {"rateboard/kyiv/status", status(4, AllOk)}}
        << true;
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

QTEST_GUILESS_MAIN(TestOfficeReport)
#include "tst_officereport.moc"
