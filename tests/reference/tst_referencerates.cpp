/*
 * Checks how a price per unit becomes the buy and sell texts of a currency list. One table drives
 * referenceBuy and referenceSell over margins, nominals and steps: margins are applied to the
 * price of the nominal, then buy is rounded down and sell up to the step. The other two tests give
 * referenceRates a hand-made feed, rules and current rows, and look at which rows it returns,
 * which currencies it reports missing and when it refuses.
 */
#include "reference/ReferenceRates.h"

#include <QtTest>

Q_DECLARE_METATYPE(ReferenceRule)

// The office's margins and rounding on a reference, worked out by hand.
class TestReferenceRates : public QObject
{
    Q_OBJECT

private slots:
    void appliesTheMarginsAndRounding_data();
    void appliesTheMarginsAndRounding();
    void leavesCurrenciesTheRulesOrTheFeedLack();
    void refusesARateNoBoardCanShow();
};

namespace {

// The result of parse is dereferenced unchecked, so the text must be a number; the texts here
// write decimals with a comma.
Decimal number(const char *text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// Percent margins come first, then the absolute ones, buy before sell in each pair. The currency
// is fixed to USD; a test that needs another changes it in its copy.
ReferenceRule rule(const char *buyPercent, const char *sellPercent, const char *buyAbs,
                   const char *sellAbs, const char *nominal, const char *step)
{
    ReferenceRule rule;
    rule.currency = QStringLiteral("USD");
    rule.buyMarginPercent = number(buyPercent);
    rule.sellMarginPercent = number(sellPercent);
    rule.buyMarginAbs = number(buyAbs);
    rule.sellMarginAbs = number(sellAbs);
    rule.nominal = number(nominal);
    rule.step = number(step);
    // The decimals shown come from how the step is written: 0,05 gives two, hence 43,20, and a
    // step of 1 gives none, hence 91.
    rule.stepDecimals = Decimal::decimalsOf(QString::fromLatin1(step));
    return rule;
}

} // namespace

void TestReferenceRates::appliesTheMarginsAndRounding_data()
{
    QTest::addColumn<QString>("perUnit");
    QTest::addColumn<ReferenceRule>("rule");
    QTest::addColumn<QString>("buy");
    QTest::addColumn<QString>("sell");
    // 92,5 * 0,985 = 91,1125 down to 91,11; 92,5 * 1,015 = 93,8875 up to 93,89.
    QTest::newRow("1,5 % each way") << "92,5" << rule("1,5", "1,5", "0", "0", "1", "0,01")
                                    << "91,11" << "93,89";
    // 92,5 - 0,4 = 92,1; 92,5 + 0,4 = 92,9, both on the step already.
    QTest::newRow("absolute margins") << "92,5" << rule("0", "0", "0,4", "0,4", "1", "0,01")
                                      << "92,10" << "92,90";
    // A yen costs 0,612345: 61,2345 for 100, 60,6222 and 61,8468 with 1 %.
    QTest::newRow("nominal 100") << "0,612345" << rule("1", "1", "0", "0", "100", "0,01")
                                 << "60,62" << "61,85";
    // 44,1 * 0,98 = 43,218 down to 43,20; 44,1 * 1,02 = 44,982 up to 45,00.
    QTest::newRow("five-kopeck step") << "44,1" << rule("2", "2", "0", "0", "1", "0,05")
                                      << "43,20" << "45,00";
    // 92,5 * 0,99 = 91,575 down to 91; 92,5 * 1,01 = 93,425 up to 94.
    QTest::newRow("whole step") << "92,5" << rule("1", "1", "0", "0", "1", "1") << "91"
                                << "94";
    // One dollar costs 1/1,0856 = 0,921149... euro.
    QTest::newRow("per unit of the ECB") << "0,921149594694178" << rule("0", "0", "0", "0", "1", "0,0001")
                                         << "0,9211" << "0,9212";
    // On a boundary: 0,3 * 1,1 is exactly 0,33, nothing to round up.
    QTest::newRow("exactly on the step") << "0,3" << rule("0", "10", "0", "0", "1", "0,01")
                                         << "0,30" << "0,33";
}

void TestReferenceRates::appliesTheMarginsAndRounding()
{
    QFETCH(QString, perUnit);
    QFETCH(ReferenceRule, rule);
    QFETCH(QString, buy);
    QFETCH(QString, sell);
    const Decimal price = *Decimal::parse(perUnit);
    QCOMPARE(referenceBuy(price, rule), buy);
    QCOMPARE(referenceSell(price, rule), sell);
}

void TestReferenceRates::leavesCurrenciesTheRulesOrTheFeedLack()
{
    ReferenceFeed feed;
    feed.perUnit.insert(QStringLiteral("USD"), number("92,5"));
    feed.perUnit.insert(QStringLiteral("GBP"), number("115"));
    ReferenceRule usd = rule("0", "0", "0", "0", "1", "0,01");
    ReferenceRule eur = usd;
    eur.currency = QStringLiteral("EUR");
    const QList<GuardedRate> current = {{QStringLiteral("USD"), QStringLiteral("91,00"), QStringLiteral("93,00")},
                                        {QStringLiteral("EUR"), QStringLiteral("99,00"), QStringLiteral("101,00")},
                                        {QStringLiteral("GBP"), QStringLiteral("114,00"), QStringLiteral("116,00")},
                                        {QStringLiteral("USD"), QStringLiteral("92,50"), QStringLiteral("92,50")}};
    // The rules are given in another order than the rows, so the result must be matched by
    // currency code and not by position.
    const ReferenceRates rates = referenceRates(feed, {eur, usd}, current);
    QVERIFY(rates.ok());
    // Both USD rows, GBP untouched for want of rules, EUR for want of a rate.
    QCOMPARE(rates.rows.size(), 2);
    // row is the position in current, not in rows: the second entry found is row 3 there.
    QCOMPARE(rates.rows.at(0).row, 0);
    QCOMPARE(rates.rows.at(0).oldBuy, QStringLiteral("91,00"));
    QCOMPARE(rates.rows.at(0).buy, QStringLiteral("92,50"));
    QCOMPARE(rates.rows.at(1).row, 3);
    // That row shows 92,50 on both sides already, so it is listed but does not count as a change.
    QVERIFY(!rates.rows.at(1).changes());
    QCOMPARE(rates.changeCount(), 1);
    // GBP is not named here: missing holds currencies that have rules and no rate, not the
    // reverse.
    QCOMPARE(rates.missing, QStringList{QStringLiteral("EUR")});
}

void TestReferenceRates::refusesARateNoBoardCanShow()
{
    ReferenceFeed feed;
    feed.perUnit.insert(QStringLiteral("USD"), number("1234,567"));
    const QList<GuardedRate> current = {{QStringLiteral("USD"), QString(), QString()}};
    // 1234,57 has six digits, one more than a rate field holds.
    ReferenceRates rates = referenceRates(feed, {rule("0", "0", "0", "0", "1", "0,01")}, current);
    QVERIFY(!rates.ok());
    QVERIFY2(rates.problem.contains(QLatin1String("USD")), qPrintable(rates.problem));
    QVERIFY(rates.rows.isEmpty());
    // A margin that takes the buy rate to 0 or below leaves nothing to show.
    feed.perUnit.insert(QStringLiteral("USD"), number("0,5"));
    // The insert has replaced the old price. Buy comes to 0,5 - 1 = -0,5 while sell would be a
    // showable 0,50, so one bad side is enough to refuse.
    rates = referenceRates(feed, {rule("0", "0", "1", "0", "1", "0,01")}, current);
    QVERIFY(!rates.ok());
}

QTEST_GUILESS_MAIN(TestReferenceRates)
#include "tst_referencerates.moc"
