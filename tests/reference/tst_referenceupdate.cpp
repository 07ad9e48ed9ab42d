/*
 * Drives the way of a feed from a file to the currency list. A ReferenceUpdate is given settings
 * and the list, start() sets the reading off, and the outcome arrives as one of two signals, ready
 * with the new rates or failed with a reason. The list itself changes when applyReferenceRates is
 * called with those rates. The last test checks nextReferenceTime, which picks the next time of
 * day, on its own.
 */
#include "data/CurrencyNamesValues.h"
#include "reference/ReferenceUpdate.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A window's taking of the reference: from a feed file to the currency list,
// and the times of the day it is done by itself.
class TestReferenceUpdate : public QObject
{
    Q_OBJECT

private slots:
    void takesTheFeedIntoTheCurrencyList();
    void saysWhyNothingCanBeTaken_data();
    void saysWhyNothingCanBeTaken();
    void nextTime_data();
    void nextTime();
};

namespace {

// Bound for a loaded machine; a file arrives at the next event loop turn.
constexpr int ArrivalBoundMs = 30000;

// Only the sell margin is set; the rest of the rule keeps its defaults, which the expected 92,50
// and 93,43 rely on: 92,5 * 1,01 = 93,425 goes up to the next hundredth. The url is a plain file
// path.
ReferenceSettings csvReference(const QString &path)
{
    ReferenceSettings settings;
    settings.format = QStringLiteral("csv");
    settings.url = path;
    ReferenceRule usd;
    usd.currency = QStringLiteral("USD");
    usd.sellMarginPercent = Decimal::fromInteger(1);
    settings.rules = {usd};
    return settings;
}

// USD is row 0 and gets rates, EUR is row 1 and stays empty, so that a write to it would show.
void fill(CurrencyNamesValues &currencies)
{
    for (const char *name : {"USD", "EUR"})
        currencies.addName(QString::fromLatin1(name));
    currencies.setData(currencies.index(0, CurrencyNamesValues::ColBuy), QStringLiteral("90,00"));
    currencies.setData(currencies.index(0, CurrencyNamesValues::ColSell), QStringLiteral("91,00"));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void TestReferenceUpdate::takesTheFeedIntoTheCurrencyList()
{
    QTemporaryDir folder;
    const QString feed = folder.filePath(QStringLiteral("rates.csv"));
    QVERIFY(writeFile(feed, "USD;92,50\nEUR;100\n"));
    CurrencyNamesValues currencies;
    fill(currencies);
    ReferenceUpdate update(csvReference(feed), &currencies);
    // Both spies are in place before start(), so a signal sent from within it is not lost.
    QSignalSpy ready(&update, &ReferenceUpdate::ready);
    QSignalSpy failed(&update, &ReferenceUpdate::failed);
    QVERIFY(update.start());
    QVERIFY(ready.wait(ArrivalBoundMs));
    QCOMPARE(failed.count(), 0);
    const ReferenceRates rates = ready.first().first().value<ReferenceRates>();
    QCOMPARE(rates.rows.size(), 1);
    // EUR has no rules: it keeps its rates even though the feed has it.
    QCOMPARE(applyReferenceRates(rates, currencies), 1);
    // values() runs buy, sell, buy, sell over the rows, so the last two texts are the rates of
    // EUR.
    QCOMPARE(currencies.values(), (QStringList{QStringLiteral("92,50"), QStringLiteral("93,43"),
                                               QString(), QString()}));
    // Taken twice, nothing changes any more.
    QCOMPARE(applyReferenceRates(rates, currencies), 0);
}

void TestReferenceUpdate::saysWhyNothingCanBeTaken_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not set up") << QByteArray() << false << "No reference is set up";
    QTest::newRow("broken feed") << QByteArray("USD;92;93\n") << true << "line 1";
    QTest::newRow("no file") << QByteArray() << true << "there is no file";
}

void TestReferenceUpdate::saysWhyNothingCanBeTaken()
{
    QFETCH(QByteArray, feed);
    QFETCH(bool, configured);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rates.csv"));
    // An empty feed stands for no file at all: the path is set but nothing is written there.
    if (!feed.isEmpty())
        QVERIFY(writeFile(path, feed));
    CurrencyNamesValues currencies;
    fill(currencies);
    ReferenceUpdate update(configured ? csvReference(path) : ReferenceSettings(), &currencies);
    QSignalSpy failed(&update, &ReferenceUpdate::failed);
    QSignalSpy ready(&update, &ReferenceUpdate::ready);
    QCOMPARE(update.start(), configured);
    // The failure may have come inside start(), and wait() takes notice only of later signals, so
    // the count is looked at first.
    QVERIFY(failed.count() == 1 || failed.wait(ArrivalBoundMs));
    QVERIFY2(failed.first().first().toString().contains(reason),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(ready.count(), 0);
    QCOMPARE(currencies.values().first(), QStringLiteral("90,00"));
}

void TestReferenceUpdate::nextTime_data()
{
    QTest::addColumn<QList<QTime>>("times");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QDateTime>("next");
    const QDate day(2027, 1, 4);
    const QList<QTime> twice = {QTime(9, 0), QTime(14, 0)};
    QTest::newRow("before the first") << twice << QTime(8, 59) << QDateTime(day, QTime(9, 0));
    // A time that is reached is over: at 09:00 sharp the answer is 14:00, or the same time would
    // be found again and again.
    QTest::newRow("at the first") << twice << QTime(9, 0) << QDateTime(day, QTime(14, 0));
    QTest::newRow("between") << twice << QTime(11, 30) << QDateTime(day, QTime(14, 0));
    QTest::newRow("after the last") << twice << QTime(18, 0)
                                    << QDateTime(day.addDays(1), QTime(9, 0));
    QTest::newRow("none") << QList<QTime>() << QTime(8, 0) << QDateTime();
}

void TestReferenceUpdate::nextTime()
{
    QFETCH(QList<QTime>, times);
    QFETCH(QTime, now);
    QFETCH(QDateTime, next);
    QCOMPARE(nextReferenceTime(times, QDateTime(QDate(2027, 1, 4), now)), next);
}

QTEST_GUILESS_MAIN(TestReferenceUpdate)
#include "tst_referenceupdate.moc"
