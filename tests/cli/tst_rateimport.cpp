/*
 * Tests the parsing and printing of rate lines on strings alone, with no files or processes.
 * rateTextProblem() judges a single rate; readRateImport() turns a whole text into rates tied to
 * rows of the currency list, or into one problem with its line; rateCsvLine() prints a line that
 * must read back unchanged. The tables hold accepted and refused input, and the round-trip tests
 * join printer and reader.
 */
#include "cli/RateImport.h"
#include "data/RateRules.h"

#include <QtTest>

namespace {

// Positions in this list are the rows a rate refers to, from 0. CHF stands here twice to give a
// name that cannot be tied to one row.
const QStringList Names = {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                           QStringLiteral("CHF"), QStringLiteral("CHF")};

} // namespace

class TestRateImport : public QObject
{
    Q_OBJECT

private slots:
    void rateText_data();
    void rateText();
    void goodFile_data();
    void goodFile();
    void badLine_data();
    void badLine();
    void printedLinesReadBack();
    void everyNameReadsBack_data();
    void everyNameReadsBack();
};

void TestRateImport::rateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");

    QTest::newRow("five digits") << "12345"
                                 << "";
    // The limit counts digits alone: 1,2345 has six characters but five digits.
    QTest::newRow("comma after the first digit") << "1,2345"
                                                 << "";
    QTest::newRow("comma after the fourth digit") << "1234,5"
                                                  << "";
    QTest::newRow("full stop as separator") << "41.25"
                                            << "";
    QTest::newRow("empty blanks the field") << ""
                                            << "";
    QTest::newRow("trailing comma as typed") << "41,"
                                             << "";
    QTest::newRow("sixth digit") << "123456"
                                 << "more than five digits";
    QTest::newRow("sixth digit after a comma") << "12,3456"
                                               << "more than five digits";
    QTest::newRow("leading comma") << ",5"
                                   << "a decimal separator cannot come first";
    // Comma and full stop count as the same separator, so mixing them still makes two.
    QTest::newRow("two separators") << "1,2.3"
                                    << "more than one decimal separator";
    // Two rules are broken here, the place of the separator and the sixth digit; the one met first
    // from the left is reported.
    QTest::newRow("comma after the fifth digit")
        << "12345,6"
        << "a decimal separator cannot follow the fifth digit";
    QTest::newRow("minus sign") << "-1"
                                << "\"-\" is not a digit or a decimal separator";
    QTest::newRow("inner space") << "4 1"
                                 << "\" \" is not a digit or a decimal separator";
}

void TestRateImport::rateText()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QCOMPARE(rateTextProblem(text), problem);
}

void TestRateImport::goodFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rows");
    // Rates are flattened as buy, sell, buy, sell, so two texts belong to each entry of rows.
    QTest::addColumn<QStringList>("stored");

    // Rows 0 and 2, because GBP is third in Names; full stops are stored as commas.
    QTest::newRow("plain lines") << "USD,41.25,41.80\nGBP,52,53\n"
                                 << QList<int>{0, 2} << QStringList{"41,25", "41,80", "52", "53"};
    // The header and the empty line give no rates, and the blanks around 44.9 are dropped.
    QTest::newRow("header, blank lines and CRLF") << "currency,buy,sell\r\n\r\nEUR, 44.9 ,45.6\r\n"
                                                  << QList<int>{1} << QStringList{"44,9", "45,6"};
    QTest::newRow("quoted decimal commas")
        << "USD,\"41,25\",\"41,80\"" << QList<int>{0} << QStringList{"41,25", "41,80"};
    // With semicolons between the fields, a decimal comma needs no quotes.
    QTest::newRow("semicolons") << "USD;41,25;41,80\nEUR;44,9;45,6" << QList<int>{0, 1}
                                << QStringList{"41,25", "41,80", "44,9", "45,6"};
    QTest::newRow("empty file") << "" << QList<int>{} << QStringList{};
}

void TestRateImport::goodFile()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, stored);

    const RateImport result = readRateImport(text, Names);
    QVERIFY2(result.ok(), qPrintable(result.problem));
    QStringList texts;
    QList<int> foundRows;
    for (const ImportedRate &rate : result.rates) {
        foundRows << rate.row;
        texts << rate.buy << rate.sell;
    }
    QCOMPARE(foundRows, rows);
    QCOMPARE(texts, stored);
}

void TestRateImport::badLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    QTest::newRow("unknown currency")
        << "USD,41,41\nJPY,1,2" << 2 << "no currency \"JPY\" in the currency list";
    // CHF stands at rows 3 and 4 of Names, hence the count of 2.
    QTest::newRow("name of two rows") << "CHF,1,2" << 1 << "\"CHF\" names 2 currencies of the list";
    QTest::newRow("sixth digit in sell")
        << "USD,1,2\nEUR,1,123456" << 2 << "sell rate \"123456\": more than five digits";
    // Commas separate the fields here, so the text falls into USD, 41, 25, 41 and 80.
    QTest::newRow("unquoted decimal commas")
        << "USD,41,25,41,80" << 1 << "5 fields instead of three (currency, buy, sell)";
    // Blank lines are skipped but counted, which puts the bad line at 3.
    QTest::newRow("missing sell") << "\n\nUSD,41" << 3
                                  << "2 fields instead of three (currency, buy, sell)";
    QTest::newRow("open quote") << "USD,\"41,25,41" << 1
                                << "a quote is not closed where the field ends";
    QTest::newRow("text after a quote")
        << "USD,\"41\"x,41" << 1 << "a quote is not closed where the field ends";
    QTest::newRow("currency twice")
        << "USD,1,2\nEUR,1,2\nUSD,3,4" << 3 << "\"USD\" was given already in line 1";
    // The header is recognised on the first line only; further down its first word is looked up as
    // a currency.
    QTest::newRow("header not on the first line")
        << "USD,1,2\ncurrency,buy,sell" << 2 << "no currency \"currency\" in the currency list";
    QTest::newRow("no name") << ",1,2" << 1 << "no currency name";
}

void TestRateImport::badLine()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, problem);

    const RateImport result = readRateImport(text, Names);
    QVERIFY(!result.ok());
    QCOMPARE(result.badLine, line);
    QCOMPARE(result.problem, problem);
    QVERIFY(result.rates.isEmpty());
}

void TestRateImport::printedLinesReadBack()
{
    // 41,25 contains a character that can separate fields, so it reads back as one field only if
    // the printed line keeps it together. The empty buy rate must also keep its place.
    const QString printed =
        rateCsvLine(QStringLiteral("USD"), QStringLiteral("41,25"), QStringLiteral("41")) +
        QLatin1Char('\n') + rateCsvLine(QStringLiteral("EUR"), QString(), QStringLiteral("1,5"));
    const RateImport result = readRateImport(printed, Names);
    QVERIFY2(result.ok(), qPrintable(result.problem));
    QCOMPARE(result.rates.size(), 2);
    QCOMPARE(result.rates.at(0).buy, QStringLiteral("41,25"));
    QCOMPARE(result.rates.at(0).sell, QStringLiteral("41"));
    QCOMPARE(result.rates.at(1).buy, QString());
    QCOMPARE(result.rates.at(1).sell, QStringLiteral("1,5"));
}

void TestRateImport::everyNameReadsBack_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("semicolon") << "USD;cash";
    QTest::newRow("comma") << "USD,cash";
    QTest::newRow("quotes") << "\"Dollar\"";
    QTest::newRow("semicolon and quotes") << "A;\"B\",C";
    // Blanks around a plain field are dropped, as in goodFile_data(), so printing has to protect
    // those that belong to the name.
    QTest::newRow("blanks around") << " USD ";
    QTest::newRow("Cyrillic with a semicolon") << "ДОЛЛАР;нал";
    QTest::newRow("a header word") << "currency";
}

void TestRateImport::everyNameReadsBack()
{
    // What the currency list holds, "rates" prints and "import" reads back
    // as the same currency and rates.
    QFETCH(QString, name);
    // The list has EUR first while the text prints it last, so rows 1 and 0 show that a rate finds
    // its row by name, not by its place in the text.
    const QStringList names{QStringLiteral("EUR"), name};
    const QString printed = QStringLiteral("currency,buy,sell\n") +
                            rateCsvLine(name, QStringLiteral("41,25"), QStringLiteral("41,")) +
                            QLatin1Char('\n') +
                            rateCsvLine(QStringLiteral("EUR"), QString(), QStringLiteral("7"));
    const RateImport result = readRateImport(printed, names);
    QVERIFY2(result.ok(), qPrintable(QStringLiteral("%1: %2").arg(printed, result.problem)));
    QCOMPARE(result.rates.size(), 2);
    QCOMPARE(result.rates.at(0).row, 1);
    QCOMPARE(result.rates.at(0).buy, QStringLiteral("41,25"));
    QCOMPARE(result.rates.at(0).sell, QStringLiteral("41,"));
    QCOMPARE(result.rates.at(1).row, 0);
}

// QtTest finds the private slots through the meta-object, which the moc file included below
// supplies for a class defined in a source file.
QTEST_GUILESS_MAIN(TestRateImport)
#include "tst_rateimport.moc"
