/*
 * Checks decimal arithmetic by text: operands are parsed from strings, computed on, and turned
 * back into a text with a fixed number of decimals, so no expected value passes through a double.
 * The tables use an empty text for refusal. That refusal has two forms: parsing gives an empty
 * optional, while arithmetic gives a Decimal that is not valid and prints as nothing.
 */
#include "data/Decimal.h"

#include <QtTest>

// The exact numbers behind the reference's margins and rounding.
class TestDecimal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each test slot with the slot of the same name ending in _data and runs that
    // one first. Renaming one without the other would leave the test without its rows.
    void readsTheTextsARateFileHolds_data();
    void readsTheTextsARateFileHolds();
    void computesWithoutBinaryRounding_data();
    void computesWithoutBinaryRounding();
    void roundsToAStepTowardsTheOffice_data();
    void roundsToAStepTowardsTheOffice();
    void overflowIsInvalidNotWrapped();
};

void TestDecimal::readsTheTextsARateFileHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asText"); // four decimals, or "" when refused
    QTest::newRow("comma") << "41,25" << "41,2500";
    QTest::newRow("point") << "41.25" << "41,2500";
    QTest::newRow("whole") << "100" << "100,0000";
    QTest::newRow("leading separator") << ",5" << "0,5000";
    QTest::newRow("negative") << "-0,5" << "-0,5000";
    // The longest run of digits accepted here is 18; the next row adds one digit and must be
    // refused, not cut or rounded.
    QTest::newRow("18 digits") << "123456789012345678" << "123456789012345678,0000";
    QTest::newRow("19 digits") << "1234567890123456789" << "";
    QTest::newRow("two separators") << "1,2,3" << "";
    QTest::newRow("exponent") << "1e3" << "";
    QTest::newRow("blank inside") << "1 041,25" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("separator only") << "," << "";
    QTest::newRow("minus only") << "-" << "";
}

void TestDecimal::readsTheTextsARateFileHolds()
{
    QFETCH(QString, text);
    QFETCH(QString, asText);
    const std::optional<Decimal> value = Decimal::parse(text);
    // An empty asText means refusal, so this catches both a bad text that was accepted and a good
    // one that was refused. The output has a decimal comma even where the input had a point.
    QCOMPARE(value.has_value(), !asText.isEmpty());
    if (value)
        QCOMPARE(value->toText(4), asText);
}

void TestDecimal::computesWithoutBinaryRounding_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QChar>("operation");
    QTest::addColumn<QString>("result"); // eight decimals
    // In double, 0.3 * 1.1 is 0.33000000000000002 and 0.1 + 0.2 is
    // 0.30000000000000004: a rate on a step boundary would round away.
    QTest::newRow("0,3 * 1,1") << "0,3" << "1,1" << QChar(u'*') << "0,33000000";
    QTest::newRow("0,1 + 0,2") << "0,1" << "0,2" << QChar(u'+') << "0,30000000";
    QTest::newRow("2,9 * 1,1") << "2,9" << "1,1" << QChar(u'*') << "3,19000000";
    // The quotient goes on as 0,921149594..., so its ninth decimal is a 4 and eight decimals give
    // the same text whether cut or rounded.
    QTest::newRow("1 / 1,0856") << "1" << "1,0856" << QChar(u'/') << "0,92114959";
    QTest::newRow("61,2345 / 100") << "61,2345" << "100" << QChar(u'/') << "0,61234500";
    QTest::newRow("minus") << "41,25" << "41,30" << QChar(u'-') << "-0,05000000";
    QTest::newRow("by zero") << "1" << "0" << QChar(u'/') << "";
}

void TestDecimal::computesWithoutBinaryRounding()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QChar, operation);
    QFETCH(QString, result);
    // Dereferenced unchecked, so a row's operands must be texts that parse accepts; refused texts
    // belong in the parsing table.
    const Decimal x = *Decimal::parse(a);
    const Decimal y = *Decimal::parse(b);
    const Decimal z = operation == u'*'   ? x * y
                      : operation == u'+' ? x + y
                      : operation == u'-' ? x - y
                                          : x / y;
    QCOMPARE(z.isValid(), !result.isEmpty());
    QCOMPARE(z.toText(8), result);
}

void TestDecimal::roundsToAStepTowardsTheOffice_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("floor");
    QTest::addColumn<QString>("ceiling");
    QTest::newRow("between cents") << "91,1125" << "0,01" << "91,11" << "91,12";
    QTest::newRow("on a cent") << "91,11" << "0,01" << "91,11" << "91,11";
    // 99,97 lies between 1999 steps of 0,05 (99,95) and 2000 steps (100,00). The step counts, not
    // the number of decimals.
    QTest::newRow("five-cent step") << "99,97" << "0,05" << "99,95" << "100,00";
    QTest::newRow("half step") << "41,3" << "0,5" << "41,00" << "41,50";
    QTest::newRow("whole step") << "41,3" << "1" << "41,00" << "42,00";
    QTest::newRow("a third") << "0,333333333" << "0,01" << "0,33" << "0,34";
    // Floor goes towards minus infinity, not towards zero: -0,125 gives -0,13 as floor and -0,12
    // as ceiling.
    QTest::newRow("negative") << "-0,125" << "0,01" << "-0,13" << "-0,12";
}

void TestDecimal::roundsToAStepTowardsTheOffice()
{
    QFETCH(QString, value);
    QFETCH(QString, step);
    QFETCH(QString, floor);
    QFETCH(QString, ceiling);
    const Decimal x = *Decimal::parse(value);
    const Decimal s = *Decimal::parse(step);
    QCOMPARE(x.floorTo(s).toText(2), floor);
    QCOMPARE(x.ceilTo(s).toText(2), ceiling);
    // A step of zero has no multiples to round to, so the result is invalid, as with division by
    // zero.
    QVERIFY(!x.floorTo(Decimal::fromInteger(0)).isValid());
}

void TestDecimal::overflowIsInvalidNotWrapped()
{
    // Nearly 10^18; squared it is nearly 10^36, and ten times that nearly 10^37, which must be
    // reported as invalid.
    Decimal big = *Decimal::parse(QStringLiteral("999999999999999999"));
    big = big * big * Decimal::fromInteger(10);
    QVERIFY(!big.isValid());
    QVERIFY(!(big + Decimal::fromInteger(1)).isValid());
    QCOMPARE(big.toText(2), QString());
    // An invalid value is not equal even to itself, much like a NaN, so equality cannot be used to
    // detect one; isValid is for that.
    QVERIFY(!(big == big));
}

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
