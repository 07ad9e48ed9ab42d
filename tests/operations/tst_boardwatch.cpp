// The watch of the boards on the simulated bus: boards that come back, or
// show another mode, get their rates; boards that stay away are named.

#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "operations/BoardWatch.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "tests/support/LogMessages.h"
#include "tests/support/SimulatedBus.h"

#include <QDir>
#include <QtTest>

namespace {

// Generous: the simulator runs as a process of its own.
constexpr int WaitMs = 10000;

QStringList containing(const QStringList &lines, const QString &text)
{
    // Keeps the lines that contain the text anywhere, case-sensitively. Tests use the size of the
    // result as a count of entries.
    return lines.filter(text);
}

// Joins the day files of the journal folder under the working directory; a missing folder gives an
// empty text. init() does not empty the folder, so a test can ask whether an entry is there but
// not how often.
QString journalText()
{
    QString text;
    const QDir folder(QStringLiteral("journal"));
    for (const QString &day : folder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(folder.filePath(day));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

// Each test with boards starts its own simulator, adds matching rows to the display list and calls
// check() by hand, so no test waits for the timer. Simulator arguments read address:kind:digits,
// with options such as a starting mode or poweron after them. The settings, the log and
// LineOperations are singletons shared by all tests.
class TestBoardWatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boardPoweredOnLaterGetsTheRates();
    void boardInAnotherModeGetsTheMode();
    void boardSilentForSeveralChecksIsNamed();
    void checkNeverNestsIntoAnOperation();
    void typedRatesDoNotGoOutWithTheWatch();
    void intervalZeroTurnsTheWatchOff();

private:
    bool startBus(const QStringList &arguments);
    void addBoard(const QString &name, int address, bool enabled = true);

    SettingsStorage *settings = SettingsStorage::instance();
    LineOperations *operations = LineOperations::instance();
    std::unique_ptr<SimulatedBus> bus;
};

void TestBoardWatch::init()
{
    // What LineOperations remembers of the last send and mode is not reset here, so a test that
    // depends on the mode switches it first.
    settings->deviceModel->clear();
    settings->deviceModel->defaultCurrencyCount = 1;
    // One try keeps a silent board from costing several waits in each operation.
    settings->maxTries = 1;
    CurrencyNamesValues *currencies = settings->currencyModel;
    // Typed with a decimal comma; the simulator prints the same rate with a point, as 41.25.
    currencies->setData(currencies->index(0, CurrencyNamesValues::ColBuy), QStringLiteral("41,25"));
    currencies->setData(currencies->index(0, CurrencyNamesValues::ColSell),
                        QStringLiteral("41,80"));
    LogModel::instance()->clear();
}

void TestBoardWatch::cleanup()
{
    // Ends this test's simulator before the next test starts its own.
    bus.reset();
}

bool TestBoardWatch::startBus(const QStringList &arguments)
{
    bus = std::make_unique<SimulatedBus>();
    if (!bus->start(arguments))
        return false;
    // The path is known only once the simulator runs. addBoard() copies settings->port into the
    // row, so startBus() has to come first.
    settings->port = bus->path;
    return true;
}

void TestBoardWatch::addBoard(const QString &name, int address, bool enabled)
{
    DeviceController controller(settings->deviceModel);
    controller.addDevice(enabled, address, name, DeviceType::Static, DeviceStatus::Day,
                         settings->port);
}

void TestBoardWatch::boardPoweredOnLaterGetsTheRates()
{
    // Hall is off when the rates go out and comes on later, in night mode.
    QVERIFY(
        startBus({QStringLiteral("1:static:8:night+poweron=1500"), QStringLiteral("2:static:8")}));
    addBoard(QStringLiteral("Hall"), 1);
    addBoard(QStringLiteral("Door"), 2);
    // False because Hall is silent, but day is still the mode the watch must bring Hall to later.
    QVERIFY(operations->switchMode(ModeByte::ModeDay) == false);
    // This send leaves the record the watch works from: Hall, in row 0, as silent and Door as
    // answered.
    const SendOutcome sent = operations->sendRates();
    QCOMPARE(sent.boards.size(), 2);
    QCOMPARE(sent.boards.at(0).reply(), BoardReply::Silent);
    QCOMPARE(sent.boards.at(1).reply(), BoardReply::Answered);

    BoardWatch watch;
    watch.check();
    // Still without power: nothing to send yet.
    QVERIFY(containing(logMessages(), QStringLiteral("answers again")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(
        !containing(bus->printed(), QStringLiteral("board 1 (static): powered on")).isEmpty(),
        WaitMs);
    // Hall must have shown nothing so far, or the rates found after the next check could stem from
    // the earlier send.
    const int shownBefore =
        int(containing(bus->printed(), QStringLiteral("board 1 (static): shows")).size());
    QCOMPARE(shownBefore, 0);
    // Drops the entries of the first send and check, so the counts below belong to the second
    // check alone.
    LogModel::instance()->clear();
    watch.check();

    const QStringList log = logMessages();
    QCOMPARE(containing(log, QStringLiteral("Board watch: Hall (address 1) answers again; it gets "
                                            "the rates the boards took and their mode."))
                 .size(),
             1);
    // Two successes, one for the rates and one for the mode. Door took both earlier and must not
    // be sent anything again.
    QCOMPARE(containing(log, QStringLiteral("Hall 1 Success.")).size(), 2);
    QVERIFY(containing(log, QStringLiteral("Door 2")).isEmpty());
    // The simulator prints from its own process, so its lines can arrive after check() has
    // returned and have to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(
        !containing(bus->printed(), QStringLiteral("board 1 (static): shows")).isEmpty(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        !containing(bus->printed(), QStringLiteral("board 1 (static): mode day")).isEmpty(),
        WaitMs);
    QVERIFY2(
        journalText().contains(QStringLiteral("INFO Board watch: Hall (address 1) answers again")),
        qPrintable(journalText()));
    // The record of the last send counts Hall as having the rates now.
    QCOMPARE(operations->lastSend().boards.at(0).reply(), BoardReply::Answered);

    // Back in sight and in step: the next check sends nothing.
    LogModel::instance()->clear();
    watch.check();
    QVERIFY(containing(logMessages(), QStringLiteral("Success")).isEmpty());
}

void TestBoardWatch::boardInAnotherModeGetsTheMode()
{
    QVERIFY(startBus({QStringLiteral("3:static:8")}));
    // Added switched off, so the mode switch and the send pass it by. switchMode() still returns
    // true, as no enabled board failed, and night becomes the mode the watch compares with.
    addBoard(QStringLiteral("Window"), 3, false);
    // The others went to night while Window was left out.
    QVERIFY(operations->switchMode(ModeByte::ModeNight));
    operations->sendRates();
    // Switched on only now, the board still reports the day mode it started in.
    settings->deviceModel->setData(settings->deviceModel->index(0, DeviceModel::ColEnabled),
                                   Qt::Checked, Qt::CheckStateRole);
    LogModel::instance()->clear();
    BoardWatch watch;
    watch.check();
    QCOMPARE(containing(logMessages(), QStringLiteral("Board watch: Window (address 3) reports day "
                                                      "mode, not night; it gets the rates the "
                                                      "boards took and their mode."))
                 .size(),
             1);
    QTRY_VERIFY_WITH_TIMEOUT(
        !containing(bus->printed(), QStringLiteral("board 3 (static): mode night")).isEmpty(),
        WaitMs);
}

void TestBoardWatch::boardSilentForSeveralChecksIsNamed()
{
    QVERIFY(startBus({QStringLiteral("1:static:8"), QStringLiteral("4:static:8+silent")}));
    addBoard(QStringLiteral("Hall"), 1);
    addBoard(QStringLiteral("Door"), 4);
    // In step with the mode the boards were set to.
    operations->switchMode(ModeByte::ModeDay);
    // Removes what the mode switch logged, including its port entries, so that the search for
    // "Port " at the end sees the checks alone.
    LogModel::instance()->clear();
    BoardWatch watch;
    QSignalSpy changed(&watch, &BoardWatch::silentBoardsChanged);
    // Stops one check short of the limit. With SilentChecks at 3 this runs two checks, after which
    // Door must not be named yet.
    for (int check = 1; check < BoardWatch::SilentChecks; ++check)
        watch.check();
    QVERIFY(watch.silentBoards().isEmpty());
    QCOMPARE(changed.count(), 0);
    // The third silent check in a row reaches the limit, and the signal comes once.
    watch.check();
    QCOMPARE(changed.count(), 1);
    const QList<WatchedBoard> silent = watch.silentBoards();
    QCOMPARE(silent.size(), 1);
    QCOMPARE(silent.first().name, QStringLiteral("Door"));
    QCOMPARE(silent.first().address, quint8(4));
    QCOMPARE(silent.first().silentChecks, 3);
    QCOMPARE(containing(logMessages(),
                        QStringLiteral("Board watch: Door (address 4) has not answered 3 checks in "
                                       "a row."))
                 .size(),
             1);
    // The checks write no port entries of their own.
    QVERIFY2(containing(logMessages(), QStringLiteral("Port ")).isEmpty(),
             qPrintable(logMessages().join(u'\n')));
}

void TestBoardWatch::checkNeverNestsIntoAnOperation()
{
    QVERIFY(startBus({QStringLiteral("1:static:8")}));
    addBoard(QStringLiteral("Hall"), 1);
    BoardWatch watch;
    QSignalSpy checked(&watch, &BoardWatch::checked);
    // Stands in for an operation in progress. check() has to give up at once instead of waiting
    // for the line: it runs on the same thread, so release() could never be reached.
    QVERIFY(operations->claim("the operator's Send"));
    watch.check();
    operations->release();
    QCOMPARE(checked.count(), 0);
    QVERIFY(containing(bus->printed(), QStringLiteral("status asked")).isEmpty());
    // Nor while the operator's set-up is open.
    watch.holdBack(true);
    watch.check();
    QCOMPARE(checked.count(), 0);
    // Only the check made after this counts: the two turned away earlier are not made up for.
    watch.holdBack(false);
    watch.check();
    QCOMPARE(checked.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!containing(bus->printed(), QStringLiteral("status asked")).isEmpty(),
                             WaitMs);
}

void TestBoardWatch::typedRatesDoNotGoOutWithTheWatch()
{
    QVERIFY(startBus({QStringLiteral("1:static:8+poweron=1000")}));
    addBoard(QStringLiteral("Hall"), 1);
    // Hall is the only board and still without power, so nobody answers. The rates of this send
    // are nevertheless the ones the watch hands over later.
    operations->sendRates();
    // Typed and not sent: the board that comes back gets what the others show.
    CurrencyNamesValues *currencies = settings->currencyModel;
    // Like a rate caught half typed. Were the watch to read the currency list instead of the last
    // send, Hall would show 4 and not 41.25.
    currencies->setData(currencies->index(0, CurrencyNamesValues::ColBuy), QStringLiteral("4"));
    QTRY_VERIFY_WITH_TIMEOUT(!containing(bus->printed(), QStringLiteral("powered on")).isEmpty(),
                             WaitMs);
    BoardWatch watch;
    watch.check();
    QTRY_VERIFY_WITH_TIMEOUT(
        !containing(bus->printed(), QStringLiteral("board 1 (static): shows")).isEmpty(), WaitMs);
    const QString shown =
        containing(bus->printed(), QStringLiteral("board 1 (static): shows")).last();
    QVERIFY2(shown.contains(QStringLiteral("41.25")), qPrintable(shown));
}

void TestBoardWatch::intervalZeroTurnsTheWatchOff()
{
    BoardWatch watch;
    // No event loop runs between these calls, so the timer cannot fire and the test needs no bus.
    watch.setIntervalSeconds(60);
    QVERIFY(watch.isRunning());
    watch.setIntervalSeconds(0);
    QVERIFY(!watch.isRunning());
}

QTEST_GUILESS_MAIN(TestBoardWatch)
#include "tst_boardwatch.moc"
