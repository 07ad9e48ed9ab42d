/*
 * Checks how a change of rate is judged against an allowed percentage of the stored rate. A table
 * of text pairs goes through isRateJump, two whole lists go through rateJumps, and a currency
 * model is turned into the GuardedRate records that lists are compared in. Rates stay texts up to
 * the comparison, so the way a text is read as a price is tested along with the arithmetic. The
 * tests share no state and can run in any order.
 */
#include "data/CurrencyNamesValues.h"
#include "data/RateGuard.h"

#include <QtTest>

class TestRateGuard : public QObject
{
    Q_OBJECT

private slots:
    void rateJump_data();
    void rateJump();
    void jumpsAreMatchedByCurrency();
    void listRatesAreRead();
};

void TestRateGuard::rateJump_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("next");
    QTest::addColumn<double>("percent");
    QTest::addColumn<bool>("jump");

    QTest::newRow("unchanged") << "44,90"
                               << "44,90" << 10.0 << false;
    QTest::newRow("a day's move") << "41,25"
                                  << "41,80" << 10.0 << false;
    // The limit itself is still allowed: 10 % of 40 is 4, so 44 and 36 pass while 44,01 is a jump.
    QTest::newRow("exactly the allowed share up") << "40"
                                                  << "44" << 10.0 << false;
    QTest::newRow("exactly the allowed share down") << "40"
                                                    << "36" << 10.0 << false;
    QTest::newRow("just past the share") << "40"
                                         << "44,01" << 10.0 << true;
    QTest::newRow("truncated download") << "44,90"
                                        << "4" << 10.0 << true;
    QTest::newRow("slipped digit") << "41,25"
                                   << "412,5" << 10.0 << true;
    QTest::newRow("full stop of a stored rate") << "41.25"
                                                << "41,30" << 10.0 << false;
    // The text reads as 41, which allows 4,1; the move to 45,2 is 4,2.
    QTest::newRow("trailing comma as typed") << "41,"
                                             << "45,2" << 10.0 << true;
    // The move is 11 %, so this row holds only while the default share stays below 11.
    QTest::newRow("default share of about ten percent") << "100"
                                                        << "111" << DefaultRateGuardPercent << true;
    // A share of 0 switches the check off; it does not forbid every change.
    QTest::newRow("guard off") << "44,90"
                               << "4" << 0.0 << false;
    QTest::newRow("a wider share") << "44,90"
                                   << "60" << 50.0 << false;
    // Without a usable stored price there is nothing to take a share of, so this row and the two
    // after it expect no jump.
    QTest::newRow("no stored rate") << ""
                                    << "41,25" << 10.0 << false;
    QTest::newRow("stored zero") << "0"
                                 << "41,25" << 10.0 << false;
    QTest::newRow("stored text that is no rate") << "n/a"
                                                 << "41,25" << 10.0 << false;
    QTest::newRow("blank where a price stood") << "41,25"
                                               << "" << 10.0 << true;
    QTest::newRow("zero where a price stood") << "41,25"
                                              << "0" << 10.0 << true;
    QTest::newRow("text that is no rate where a price stood") << "41,25"
                                                              << "n/a" << 10.0 << true;
    QTest::newRow("zero within a share of a hundred percent") << "41,25"
                                                              << "0" << 100.0 << false;
    // Neither 0,3 nor 0,33 has an exact binary double, so plain floating-point arithmetic could
    // fall on either side of the limit. The limit has to hold as it does in decimal: 0,3 plus 0,03
    // is allowed.
    QTest::newRow("exactly ten percent of 0,3 up") << "0,3"
                                                   << "0,33" << 10.0 << false;
    QTest::newRow("exactly ten percent of 1,1 down") << "1,1"
                                                     << "0,99" << 10.0 << false;
    QTest::newRow("exactly ten percent of 2,9 up") << "2,9"
                                                   << "3,19" << 10.0 << false;
    // One ten-thousandth over the limit of 0,33 must still count, which bounds any tolerance for
    // rounding.
    QTest::newRow("a ten-thousandth past ten percent of 0,3") << "0,3"
                                                              << "0,3301" << 10.0 << true;
    QTest::newRow("exactly a share of 2,5 percent") << "40"
                                                    << "41" << 2.5 << false;
    QTest::newRow("past a share of 2,5 percent") << "40"
                                                 << "41,01" << 2.5 << true;
    QTest::newRow("exactly a share of 0,1 percent") << "1000"
                                                    << "1001" << 0.1 << false;
    // Read as 1000, the stored text would make 41,25 a fall of about 96 %; it is no price, so
    // nothing is compared.
    QTest::newRow("stored with an exponent is no price") << "1e3"
                                                         << "41,25" << 10.0 << false;
}

void TestRateGuard::rateJump()
{
    QFETCH(QString, stored);
    QFETCH(QString, next);
    QFETCH(double, percent);
    QFETCH(bool, jump);
    QCOMPARE(isRateJump(stored, next, percent), jump);
}

// Rows are paired by name, and a repeated name by its occurrence: the first USD goes from 41,25 to
// 41,30, the second from 1 to 10. CHF has no stored partner and so cannot jump.
void TestRateGuard::jumpsAreMatchedByCurrency()
{
    const QList<GuardedRate> stored{
        {"USD", "41,25", "41,80"}, {"EUR", "44,90", "45,60"}, {"USD", "1", "2"}};
    // The list was reordered and a currency added since.
    const QList<GuardedRate> next{
        {"CHF", "50", "51"}, {"EUR", "44,90", "4"}, {"USD", "41,30", "41,80"}, {"USD", "10", "2"}};
    const QList<RateJump> jumps = rateJumps(stored, next, 10.0);
    // The result follows the order of the next list, so EUR comes first although USD leads the
    // stored one.
    QCOMPARE(jumps.size(), 2);
    QCOMPARE(jumps.at(0).currency, QStringLiteral("EUR"));
    QVERIFY(jumps.at(0).sell);
    QCOMPARE(jumps.at(0).before, QStringLiteral("45,60"));
    QCOMPARE(jumps.at(0).after, QStringLiteral("4"));
    QCOMPARE(jumps.at(1).currency, QStringLiteral("USD"));
    QVERIFY(!jumps.at(1).sell);
    QCOMPARE(jumps.at(1).before, QStringLiteral("1"));
    QCOMPARE(jumps.at(1).after, QStringLiteral("10"));
}

void TestRateGuard::listRatesAreRead()
{
    CurrencyNamesValues currencies;
    currencies.addName(QStringLiteral("USD"));
    currencies.setData(currencies.index(0, CurrencyNamesValues::ColBuy), QStringLiteral("41,25"));
    currencies.setData(currencies.index(0, CurrencyNamesValues::ColSell), QStringLiteral("41,8"));
    // The texts come over as typed: 41,8 is not padded to 41,80.
    const QList<GuardedRate> rates = guardedRates(currencies);
    QCOMPARE(rates.size(), 1);
    QCOMPARE(rates.at(0).name, QStringLiteral("USD"));
    QCOMPARE(rates.at(0).buy, QStringLiteral("41,25"));
    QCOMPARE(rates.at(0).sell, QStringLiteral("41,8"));
}

QTEST_GUILESS_MAIN(TestRateGuard)
#include "tst_rateguard.moc"
