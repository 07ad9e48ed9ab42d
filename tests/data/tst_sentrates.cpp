/*
 * Checks the record of what the boards were last sent. SentRates keeps two lists apart: lastSent
 * holds the texts as they went out, and reference holds the last real price of each side, which
 * rateJumps measures against. unsentRates and sentValues set such a list against the currency list
 * by name. The last two tests go through SettingsStorage and a main.ini in the current directory,
 * where building a second storage plays the part of a restart.
 */
#include "data/CurrencyNamesValues.h"
#include "data/SentRates.h"
#include "data/SettingsStorage.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

// The file is replaced as a whole, so nothing of an earlier test's main.ini is read. The macros
// return from this helper alone: a failed write marks the test as failed, but the caller runs on.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

} // namespace

class TestSentRates : public QObject
{
    Q_OBJECT

private slots:
    void pricesSurviveABlank_data();
    void pricesSurviveABlank();
    void unsentRatesDifferFromTheBoards();
    void sentValuesFollowTheList();
    void refusedRateIsJudgedAgainAfterARestart();
    void folderWithoutANoteJudgesAgainstItsStoredRates();
};

void TestSentRates::pricesSurviveABlank_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("kept");

    QTest::newRow("a new price") << "41,25"
                                 << "41,30"
                                 << "41,30";
    QTest::newRow("a zero keeps the price") << "41,25"
                                            << "0"
                                            << "41,25";
    QTest::newRow("a blank keeps the price") << "41,25"
                                             << ""
                                             << "41,25";
    // Where there was no price, a zero does not become one and the reference stays empty.
    QTest::newRow("no price yet") << ""
                                  << "0"
                                  << "";
}

void TestSentRates::pricesSurviveABlank()
{
    QFETCH(QString, before);
    QFETCH(QString, now);
    QFETCH(QString, kept);

    SentRates rates({{"USD", before, "41,80"}});
    // Boards taking a blank, and then a script storing another, change the
    // reference alike.
    rates.sent({{"USD", now, "41,80"}}, QDateTime::currentDateTime());
    QCOMPARE(rates.reference().first().buy, kept);
    // lastSent takes the blank or zero as it is, since that is what the boards show now.
    QCOMPARE(rates.lastSent().first().buy, now);
    // Here a blank buy and a zero sell are stored; neither may replace a price in the reference.
    rates.stored({{"USD", "", "0"}});
    QCOMPARE(rates.reference().first().buy, kept);
    QCOMPARE(rates.reference().first().sell, QStringLiteral("41,80"));
    // The step back up from the blank is judged against the last price.
    QCOMPARE(rateJumps(rates.reference(), {{"USD", "412,5", "418"}}, 10.0).size(),
             isPrice(kept) ? 2 : 1);
}

// Rows count in the typed list, not in the sent one. EUR differs in its sell rate (45,70 against
// 45,60) and USD in its buy rate (4 against 41,25); with the two sides of CHF that makes four.
void TestSentRates::unsentRatesDifferFromTheBoards()
{
    const QList<GuardedRate> sent{{"USD", "41,25", "41,80"}, {"EUR", "44,90", "45,60"}};
    const QList<GuardedRate> typed{
        {"EUR", "44,90", "45,70"}, {"USD", "4", "41,80"}, {"CHF", "50", "51"}};
    const QList<UnsentRate> unsent = unsentRates(typed, sent);
    QCOMPARE(unsent.size(), 4);
    QCOMPARE(unsent.at(0).row, 0);
    QVERIFY(unsent.at(0).sell);
    QCOMPARE(unsent.at(1).row, 1);
    QVERIFY(!unsent.at(1).sell);
    // A currency the boards never had is unsent on both sides.
    QCOMPARE(unsent.at(2).row, 2);
    QCOMPARE(unsent.at(3).row, 2);
    QVERIFY(unsent.at(3).sell);
}

// Each row of the list gives a buy and a sell text, taken from what was sent; the list's own rates
// do not appear. CHF was never sent and gives two empty texts, which keeps the pairs in step with
// the rows.
void TestSentRates::sentValuesFollowTheList()
{
    const QList<GuardedRate> sent{{"USD", "41,25", "41,80"}, {"EUR", "44,90", "45,60"}};
    const QList<GuardedRate> list{{"EUR", "4", "5"}, {"CHF", "50", "51"}, {"USD", "1", "2"}};
    QCOMPARE(sentValues(list, sent), (QStringList{"44,90", "45,60", "", "", "41,25", "41,80"}));
}

void TestSentRates::refusedRateIsJudgedAgainAfterARestart()
{
    writeText(QStringLiteral("main.ini"),
              "[names]\n1\\name=USD\nsize=1\n"
              "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\nsize=2\n");
    {
        SettingsStorage storage;
        CurrencyNamesValues *currencies = storage.currencyModel;
        storage.sentRates.sent(guardedRates(*currencies),
                               QDateTime(QDate(2027, 1, 2), QTime(9, 34)));
        // The note of what was sent is saved before the rate is changed. Afterwards main.ini holds
        // 4 as the current rate and 41,25 as the sent one.
        QVERIFY(storage.saveSentRates());
        // Typed, refused at the question, and written back as the panel closes.
        currencies->setData(currencies->index(0, CurrencyNamesValues::ColBuy), QStringLiteral("4"));
        QVERIFY(storage.saveStaticSettings());
    }
    SettingsStorage restarted;
    QCOMPARE(restarted.currencyModel->values(), (QStringList{"4", "41,80"}));
    QCOMPARE(restarted.sentRates.reference().first().buy, QStringLiteral("41,25"));
    QCOMPARE(restarted.sentRates.lastSent().first().buy, QStringLiteral("41,25"));
    QCOMPARE(restarted.sentRates.sentAt(), QDateTime(QDate(2027, 1, 2), QTime(9, 34)));
    const QList<RateJump> jumps =
        rateJumps(restarted.sentRates.reference(), guardedRates(*restarted.currencyModel), 10.0);
    // The sell rate is unchanged, so the fall of the buy rate is the one jump found.
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(jumps.first().before, QStringLiteral("41,25"));
    QCOMPARE(jumps.first().after, QStringLiteral("4"));
    const QList<UnsentRate> unsent =
        unsentRates(guardedRates(*restarted.currencyModel), restarted.sentRates.lastSent());
    QCOMPARE(unsent.size(), 1);
    QVERIFY(!unsent.first().sell);
}

void TestSentRates::folderWithoutANoteJudgesAgainstItsStoredRates()
{
    // A folder of an older version, with a second currency that main.ini
    // holds no rate for.
    writeText(
        QStringLiteral("main.ini"),
        "[names]\n1\\name=USD\n2\\name=EUR\nsize=2\n"
        "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\nsize=2\n"
        "[RateGuard]\nreference\\1\\currency=USD\nreference\\1\\buy=\nreference\\1\\sell=\"42\"\n"
        "reference\\size=1\n");
    SettingsStorage storage;
    const QList<GuardedRate> reference = storage.sentRates.reference();
    // The note names USD alone, yet every listed currency gets an entry.
    QCOMPARE(reference.size(), 2);
    // A side the note has no price for keeps what main.ini held.
    QCOMPARE(reference.at(0).buy, QStringLiteral("41,25"));
    // Where the note does have a price, it wins over the 41,80 of the values.
    QCOMPARE(reference.at(0).sell, QStringLiteral("42"));
    // A placeholder is no price.
    QCOMPARE(reference.at(1).buy, QString());
    QCOMPARE(reference.at(1).sell, QString());
}

QTEST_GUILESS_MAIN(TestSentRates)
#include "tst_sentrates.moc"
