/*
 * Runs sentCounterparts() and unsentRateCount() over a table of cases, where the list last sent is
 * set against the list now typed. Each case holds both lists, the sent rates expected beside each
 * current row, and the number of cells that differ from them. The data function fills the table
 * and the test function of the same name runs once per case.
 */
#include "data/UnsentRates.h"

#include <QtTest>

using Rates = QList<GuardedRate>;
Q_DECLARE_METATYPE(Rates)

class TestUnsentRates : public QObject
{
    Q_OBJECT

private slots:
    void counterpartsFollowTheNames_data();
    void counterpartsFollowTheNames();
};

void TestUnsentRates::counterpartsFollowTheNames_data()
{
    QTest::addColumn<Rates>("sent");
    QTest::addColumn<Rates>("now");
    QTest::addColumn<Rates>("counterparts");
    QTest::addColumn<int>("unsent");

    const Rates sent{{"USD", "41,25", "41,80"}, {"EUR", "44,90", "45,60"}};
    QTest::newRow("nothing typed") << sent << sent << sent << 0;
    QTest::newRow("one buy typed")
        << sent << Rates{{"USD", "4", "41,80"}, {"EUR", "44,90", "45,60"}} << sent << 1;
    // Buy and sell count as separate cells, so changing both for EUR gives 2.
    QTest::newRow("both sides of one currency")
        << sent << Rates{{"USD", "41,25", "41,80"}, {"EUR", "45", "46"}} << sent << 2;
    QTest::newRow("a currency moved up keeps its rates")
        << sent << Rates{{"EUR", "44,90", "45,60"}, {"USD", "41,25", "41,80"}}
        << Rates{{"EUR", "44,90", "45,60"}, {"USD", "41,25", "41,80"}} << 0;
    // GBP has no sent row, so its counterpart carries the name and two blanks. Only the typed buy
    // rate differs from them, giving 1; EUR, dropped from the current list, adds nothing.
    QTest::newRow("a new currency with rates typed is not sent")
        << sent << Rates{{"USD", "41,25", "41,80"}, {"GBP", "52,10", ""}}
        << Rates{{"USD", "41,25", "41,80"}, {"GBP", "", ""}} << 1;
    QTest::newRow("a new currency left blank is nothing to send")
        << sent << Rates{{"GBP", "", ""}} << Rates{{"GBP", "", ""}} << 0;
    // The second USD must pair with the second one sent, so that only 4 against 5 differs.
    QTest::newRow("a name twice, matched in turn")
        << Rates{{"USD", "1", "2"}, {"USD", "3", "4"}}
        << Rates{{"USD", "1", "2"}, {"USD", "3", "5"}}
        << Rates{{"USD", "1", "2"}, {"USD", "3", "4"}} << 1;
    QTest::newRow("nothing sent yet") << Rates{} << Rates{{"USD", "41,25", ""}}
                                      << Rates{{"USD", "", ""}} << 1;
}

void TestUnsentRates::counterpartsFollowTheNames()
{
    QFETCH(Rates, sent);
    QFETCH(Rates, now);
    QFETCH(Rates, counterparts);
    QFETCH(int, unsent);

    const Rates found = sentCounterparts(sent, now);
    // The sizes must agree first, since the loop indexes both lists by the size of the found one.
    QCOMPARE(found.size(), counterparts.size());
    for (qsizetype row = 0; row < found.size(); ++row) {
        QCOMPARE(found.at(row).name, counterparts.at(row).name);
        QCOMPARE(found.at(row).buy, counterparts.at(row).buy);
        QCOMPARE(found.at(row).sell, counterparts.at(row).sell);
    }
    QCOMPARE(unsentRateCount(sent, now), unsent);
}

QTEST_GUILESS_MAIN(TestUnsentRates)
#include "tst_unsentrates.moc"
