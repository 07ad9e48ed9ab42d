/*
 * Writes short ini texts to a temporary main.ini and checks what readReferenceSettings makes of
 * them, together with the problems it reports. Every test goes through read(), which replaces the
 * file each time and passes USD and EUR as the listed currencies. A slip in a rule costs that
 * currency all its rules, while a bad feed value falls back or is left out on its own. Tests that
 * read more than once clear the problems in between, so each count belongs to one text.
 */
#include "data/ReferenceSettings.h"

#include <QTemporaryDir>
#include <QtTest>

// The groups "Reference" and "ReferenceRules" of main.ini as an office writes
// them by hand, and what a slip in them does.
class TestReferenceSettings : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRulesAsWritten();
    void aBadRuleLeavesTheCurrencyWithoutRules_data();
    void aBadRuleLeavesTheCurrencyWithoutRules();
    void readsTheFeedAndItsTimes();

private:
    ReferenceSettings read(const QByteArray &text, QStringList &problems);
    // One folder serves all the tests; its main.ini is overwritten by each read().
    QTemporaryDir folder;
};

// A failed write ends the program through qFatal, because the QtTest macros leave with a plain
// return, which a function with a result cannot use.
ReferenceSettings TestReferenceSettings::read(const QByteArray &text, QStringList &problems)
{
    const QString path = folder.filePath(QStringLiteral("main.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the text to disk; QSettings opens the file by its path and would otherwise
    // find it empty or cut short.
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    return readReferenceSettings(settings, {QStringLiteral("USD"), QStringLiteral("EUR")},
                                 problems);
}

void TestReferenceSettings::readsTheRulesAsWritten()
{
    QStringList problems;
    // The backslash is the ini form of a subgroup, so each currency has a group of its own. Comma
    // and full stop are both taken as the decimal mark.
    const ReferenceSettings settings = read("[ReferenceRules]\n"
                                            "USD\\buyMarginPercent=1,5\n"
                                            "USD\\sellMarginPercent=2.25\n"
                                            "USD\\step=0,05\n"
                                            "EUR\\buyMarginAbs=0,4\n"
                                            "EUR\\nominal=100\n",
                                            problems);
    QCOMPARE(problems, QStringList());
    QCOMPARE(settings.rules.size(), 2);
    const auto rule = [&](const QString &currency) {
        for (const ReferenceRule &rule : settings.rules)
            if (rule.currency == currency)
                return rule;
        // A currency without rules gives a default rule, so its absence shows in the value checks
        // below.
        return ReferenceRule();
    };
    const ReferenceRule usd = rule(QStringLiteral("USD"));
    QCOMPARE(usd.buyMarginPercent.toText(2), QStringLiteral("1,50"));
    QCOMPARE(usd.sellMarginPercent.toText(2), QStringLiteral("2,25"));
    QCOMPARE(usd.step.toText(2), QStringLiteral("0,05"));
    // The number of decimals follows from the step: 0,05 has two.
    QCOMPARE(usd.stepDecimals, 2);
    QCOMPARE(usd.nominal.toText(0), QStringLiteral("1"));
    const ReferenceRule eur = rule(QStringLiteral("EUR"));
    QCOMPARE(eur.buyMarginAbs.toText(2), QStringLiteral("0,40"));
    // Keys left out take defaults: a margin of 0, a step of 0,01 and, for USD above, a nominal of
    // 1.
    QCOMPARE(eur.sellMarginAbs.toText(2), QStringLiteral("0,00"));
    QCOMPARE(eur.nominal.toText(0), QStringLiteral("100"));
    QCOMPARE(eur.step.toText(2), QStringLiteral("0,01"));
}

void TestReferenceSettings::aBadRuleLeavesTheCurrencyWithoutRules_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("named"); // a part of the one problem told
    QTest::newRow("not a number") << QByteArray("USD\\buyMarginPercent=1,5%") << "\"1,5%\"";
    QTest::newRow("misspelt key") << QByteArray("USD\\buyMarginPercnt=1") << "buyMarginPercnt";
    QTest::newRow("negative margin") << QByteArray("USD\\sellMarginAbs=-1") << "below 0";
    QTest::newRow("buy margin of 100 %") << QByteArray("USD\\buyMarginPercent=100") << "100 %";
    QTest::newRow("step 0") << QByteArray("USD\\step=0") << "not above 0";
    QTest::newRow("nominal 2,5") << QByteArray("USD\\nominal=2,5") << "whole number";
    QTest::newRow("currency not listed") << QByteArray("GBP\\step=0,01") << "\"GBP\"";
}

// Each slip is written beside two correct lines, one for USD and one for EUR. A slip under USD
// must take the correct USD line with it.
void TestReferenceSettings::aBadRuleLeavesTheCurrencyWithoutRules()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, named);
    QStringList problems;
    const ReferenceSettings settings =
        read("[ReferenceRules]\n" + rules + "\nUSD\\sellMarginPercent=1\nEUR\\step=0,5\n", problems);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(named), qPrintable(problems.first()));
    // The slip costs its own currency its rules, never the other's.
    QStringList ruled;
    for (const ReferenceRule &rule : settings.rules)
        ruled << rule.currency;
    // For the GBP row the right side is true: an unlisted name is reported but leaves the USD
    // rules standing.
    QCOMPARE(ruled.contains(QStringLiteral("USD")), !rules.startsWith("USD"));
    QVERIFY(ruled.contains(QStringLiteral("EUR")));
}

void TestReferenceSettings::readsTheFeedAndItsTimes()
{
    QStringList problems;
    ReferenceSettings settings = read("[Reference]\n"
                                      "format=ecb-xml\n"
                                      "url=https://example.org/daily.xml\n"
                                      "maxAgeDays=2\n"
                                      "times=14:00, 09:00,25:00\n",
                                      problems);
    QCOMPARE(settings.format, QStringLiteral("ecb-xml"));
    QCOMPARE(settings.url, QStringLiteral("https://example.org/daily.xml"));
    QCOMPARE(settings.maxAgeDays, 2);
    QCOMPARE(settings.timeoutSeconds, 20);
    // The times come back trimmed and sorted. 25:00 is dropped and named in the one problem,
    // without costing the two good times.
    QCOMPARE(settings.times, (QList<QTime>{QTime(9, 0), QTime(14, 0)}));
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(QLatin1String("25:00")), qPrintable(problems.first()));

    problems.clear();
    settings = read("[Reference]\nformat=xml\nurl=feed.xml\nmaxAgeDays=four\n", problems);
    QVERIFY(!settings.isConfigured());
    // A text that is no number gives 4, the same as the missing key in the empty file below.
    QCOMPARE(settings.maxAgeDays, 4);
    QCOMPARE(problems.size(), 2);

    problems.clear();
    settings = read("", problems);
    QVERIFY(!settings.isConfigured());
    QCOMPARE(settings.maxAgeDays, 4);
    // An empty file is merely not configured; that alone is no problem to report.
    QCOMPARE(problems, QStringList());
}

QTEST_GUILESS_MAIN(TestReferenceSettings)
#include "tst_referencesettings.moc"
