// The panel's rates from the reference: taken by hand after the operator saw
// old -> new, and at a time of the day sent by themselves when the rate guard
// lets them through, left for the operator when it does not.

#include "app/MainForm.h"
#include "data/CurrencyNamesValues.h"
#include "data/SettingsStorage.h"
#include "operations/LineOperations.h"
#include "tests/support/SimulatedBus.h"
#include "tests/support/Waiting.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QtTest>

namespace {

// The length check turns a short write into a failure, and && skips the write when the file can't
// be opened. The destructor closes the file on return, so the whole text is on disk before a
// caller goes on.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

// The tests share one window and build on each other in the order of their slots. The first leaves
// nothing sent, the second sends 93,00 and 93,93, and the third expects to find exactly those two
// rates.
class TestMainFormReference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void byHandTheRatesWaitInTheTable();
    void atItsTimeARateWithinTheGuardIsSent();
    void atItsTimeAMovePastTheGuardIsLeftForTheOperator();

private:
    // A flat list with buy before sell, so one currency gives two entries.
    QStringList rates() const { return SettingsStorage::instance()->currencyModel->values(); }
    QString statusText() const
    {
        return window->findChild<QLabel *>(QStringLiteral("lbStatus"))->text();
    }
    void fireTheTimeOfDay();

    // Declared before the window, so the bus is destroyed after it and the line outlives its user.
    SimulatedBus bus;
    QString feed;
    std::unique_ptr<MainForm> window;
};

void TestMainFormReference::initTestCase()
{
    // The bus has to run first, because its path is written into main.ini as the port.
    QVERIFY(bus.start({QStringLiteral("1:static:8")}));
    feed = QDir::current().filePath(QStringLiteral("rates.csv"));
    // QFile creates no directories, so this one must exist before devices/Hall.ini is written.
    QVERIFY(QDir::current().mkpath(QStringLiteral("devices")));
    // The time of day is this very minute, so that the timer, once fired,
    // finds its time come.
    const QByteArray now = QTime::currentTime().toString(QStringLiteral("HH:mm")).toLatin1();
    QVERIFY(writeFile(QStringLiteral("main.ini"),
                      "[StaticSettings]\nport=" + bus.path.toUtf8() +
                          "\n\n[names]\n1\\name=USD\nsize=1\n\n"
                          "[values]\n1\\value=\"90,00\"\n2\\value=\"91,00\"\nsize=2\n\n"
                          "[Devices]\n1\\name=Hall\nsize=1\n\n"
                          "[Reference]\nformat=csv\nurl=" +
                          feed.toUtf8() + "\ntimes=" + now +
                          "\n\n[ReferenceRules]\nUSD\\sellMarginPercent=1\n"));
    QVERIFY(writeFile(QStringLiteral("devices/Hall.ini"),
                      "[Parameters]\nenabled=true\nname=Hall\naddress=1\nstatus=1\nlength=8\n"
                      "type=1\nswap=false\n\n[currencies]\n1\\id=0\n1\\length=4\nsize=1\n"));
    window = std::make_unique<MainForm>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestMainFormReference::byHandTheRatesWaitInTheTable()
{
    QVERIFY(writeFile(feed, "USD;92,50\n"));
    auto *take = window->findChild<QAction *>(QStringLiteral("actionReference"));
    QVERIFY(take);
    QString question;
    QTimer answering;
    // Polls for the message box while it is open. The text is copied before the click, since the
    // click closes the box.
    connect(&answering, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    // Started before the trigger, so that it already ticks when the question appears.
    answering.start(20);
    take->trigger();
    WAIT_VERIFY(rates().first() == QLatin1String("92,50"));
    // The feed gives one rate and the sell rate follows from the 1 % margin: 92,50 * 1,01 =
    // 93,425, rounded to 93,43.
    QVERIFY2(question.contains(QLatin1String("USD: buy 90,00 -> 92,50, sell 91,00 -> 93,43")),
             qPrintable(question));
    QCOMPARE(rates(), (QStringList{QStringLiteral("92,50"), QStringLiteral("93,43")}));
    // In the table, not on the board: the operator sends them.
    QVERIFY(!LineOperations::instance()->lastSend().time.isValid());
    QVERIFY(bus.printed().filter(QStringLiteral("board 1 (static): shows")).isEmpty());
}

void TestMainFormReference::fireTheTimeOfDay()
{
    auto *timer = window->findChild<QTimer *>(QStringLiteral("referenceTimer"));
    QVERIFY(timer);
    // An interval of 0 lets the timer fire on the next pass of the event loop, so callers write
    // the feed first and wait afterwards.
    timer->start(0);
}

void TestMainFormReference::atItsTimeARateWithinTheGuardIsSent()
{
    // 90,00 -> 93,00 is 3,3 %, within the 10 % of the guard.
    QVERIFY(writeFile(feed, "USD;93,00\n"));
    fireTheTimeOfDay();
    WAIT_VERIFY(LineOperations::instance()->lastSend().time.isValid());
    // The margin again: 93,00 * 1,01 = 93,93.
    QCOMPARE(rates(), (QStringList{QStringLiteral("93,00"), QStringLiteral("93,93")}));
    WAIT_VERIFY(!bus.printed().filter(QStringLiteral("board 1 (static): shows")).isEmpty());
    QCOMPARE(SettingsStorage::instance()->rateSource.text,
             QStringLiteral("reference from ") + feed);
}

void TestMainFormReference::atItsTimeAMovePastTheGuardIsLeftForTheOperator()
{
    // Kept to show below that the time of the last send has not moved.
    const QDateTime sentBefore = LineOperations::instance()->lastSend().time;
    // From 93,00 to 200 is a rise of about 115 %, far past the 10 %. The feed has no decimals
    // here, yet the status text gives 200,00.
    QVERIFY(writeFile(feed, "USD;200\n"));
    fireTheTimeOfDay();
    WAIT_VERIFY(statusText().contains(QLatin1String("were not sent")));
    QVERIFY2(statusText().contains(QLatin1String("USD buy: 93,00 -> 200,00")), qPrintable(statusText()));
    // The table keeps the rates of the previous test, neither 200,00 nor a sell rate derived from
    // it.
    QCOMPARE(rates(), (QStringList{QStringLiteral("93,00"), QStringLiteral("93,93")}));
    QCOMPARE(LineOperations::instance()->lastSend().time, sentBefore);
}

QTEST_MAIN(TestMainFormReference)
#include "tst_mainform_reference.moc"
