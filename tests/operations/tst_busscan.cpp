/*
 * Runs the bus scan against simulated boards and checks what it leaves in the display list, the
 * log and the port. A scan goes open(), run(), close(); run() calls back during the pause at each
 * address it asks, and the tests use that callback to record the walk or to call stop().
 * SimulatedBus plays whole boards, while a PtyPeer script serves the tests that need exact bytes,
 * timing or a lost line. Settings, sender and log are shared singletons, so init() empties the
 * list and the log, and cleanup() closes the port.
 */
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "operations/BusScan.h"
#include "protocol/DataSender.h"
#include "sim/PtyPeer.h"
#include "tests/support/LogMessages.h"
#include "tests/support/PeerOnPort.h"
#include "tests/support/SimulatedBus.h"

#include <QtTest>

namespace {

// One row of the display list as the tests compare it.
QString rowText(const DeviceRecord &device)
{
    // A row without a currency list shows -1, which sets it apart from a list that is empty.
    return QStringLiteral("%1 %2 at %3 type %4 status %5 digits %6 port %7 currencies %8")
        .arg(device.enabled ? QStringLiteral("on") : QStringLiteral("off"), device.name)
        .arg(device.address)
        .arg(device.type)
        .arg(device.status)
        .arg(device.length)
        .arg(device.port)
        .arg(device.currencies ? device.currencies->rowCount() : -1);
}

QStringList listRows()
{
    QStringList rows;
    for (const DeviceRecord &device : SettingsStorage::instance()->deviceModel->devices())
        rows << rowText(device);
    return rows;
}

// A peer with static boards of eight digits in day mode at the given
// addresses. Every other address gets a burst without an answer mark, as a
// noisy line would, so that the walk need not wait half a second for it.
PtyPeer::Script boardsAt(const QList<int> &addresses)
{
    // The addresses are captured by value, because the script runs long after this function has
    // returned.
    return [addresses](int, const SimFrame &frame) {
        PtyPeer::Step step;
        step.replies.append({0, addresses.contains(frame.address)
                                    ? QByteArray::fromHex("E0070001010800")
                                    : QByteArray::fromHex("000000000000")});
        return step;
    };
}

} // namespace

class TestBusScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scanKeepsTheConfiguredBoards();
    void stopTakesEffectAfterThePass_data();
    void stopTakesEffectAfterThePass();
    void portThatFailsKeepsTheList();
    void shortStatusPieceFindsNoBoard();
    void answerSplitAfterItsFifthByteKeepsItsDigits();
    void lostLineEndsTheWalk();

private:
    std::unique_ptr<PtyPeer> startPeer(PtyPeer::Script script);
    void addOldRows();

    SettingsStorage *settings = nullptr;
    DataSender *sender = nullptr;
    // Texts the sender reports as errors, collected here so that a test can count them.
    QStringList boxes;
};

void TestBusScan::initTestCase()
{
    settings = SettingsStorage::instance();
    sender = DataSender::instance();
    // Set once for all tests. The lambda holds this object, so the sender may report errors only
    // while the object lives.
    sender->setErrorReporter([this](const QString &, const QString &text) { boxes << text; });
    QVERIFY(settings->currencyModel->rowCount() > 0);
}

void TestBusScan::init()
{
    settings->deviceModel->clear();
    // With 0, a newly found board gets as many currencies as the currency list has rows.
    settings->deviceModel->defaultCurrencyCount = 0;
    LogModel::instance()->clear();
    boxes.clear();
}

void TestBusScan::cleanup()
{
    // A failed check returns from the test before its scan.close(), and the open port would then
    // disturb the next test.
    sender->closePort();
}

std::unique_ptr<PtyPeer> TestBusScan::startPeer(PtyPeer::Script script)
{
    // The caller keeps the returned peer until the scan is over, as the peer plays the boards all
    // that time.
    return startPeerOnPort(settings, std::move(script));
}

void TestBusScan::addOldRows()
{
    DeviceController controller(settings->deviceModel);
    // Both rows name COM1, which is not the port scanned, so a changed port shows which row an
    // answer was matched to.
    controller.addDevice(true, 1, QStringLiteral("Hall"), 1, 1, QStringLiteral("COM1"));
    controller.addDevice(false, 9, QStringLiteral("Window"), 2, 0, QStringLiteral("COM1"));
}

void TestBusScan::scanKeepsTheConfiguredBoards()
{
    SimulatedBus bus;
    // Given out of address order on purpose: new rows must follow the walk, 3 before 20, behind
    // the rows already there.
    QVERIFY(bus.start({"20:dynamic:6:night", "3:static:8", "9:static:16"}));
    settings->port = bus.path;
    // Hall at 1 stays silent; Window at 9 answers.
    addOldRows();
    const int oldCurrencies = settings->deviceModel->currencies(0)->rowCount();
    const int currencies = settings->currencyModel->rowCount();

    BusScan scan(sender, settings);
    QVERIFY(scan.open());
    QList<int> paused;
    QStringList rowsAtPause;
    // The row count noted at each pause shows when an answer enters the list: still 2 at the pause
    // of address 3, and 3 at that of address 4.
    scan.run([&](int address) {
        paused << address;
        rowsAtPause << QString::number(settings->deviceModel->rowCount());
    });
    scan.close();

    QList<int> every;
    for (int address = 0; address <= 31; ++address)
        every << address;
    QCOMPARE(paused, every);
    QVERIFY2(rowsAtPause.at(3) == "2" && rowsAtPause.at(4) == "3",
             "an answer is judged after the pause of its address");
    const QString port = bus.path;
    // Silent Hall keeps everything, even its old port. Window keeps its name, its off state and
    // its currencies, but takes type, status, digits and port from the answer. Boards without a
    // row are added switched on and named after their address.
    QCOMPARE(listRows(),
             QStringList({QStringLiteral("on Hall at 1 type 1 status 1 digits 0 port COM1 "
                                         "currencies %1")
                              .arg(oldCurrencies),
                          QStringLiteral("off Window at 9 type 1 status 1 digits 16 port %1 "
                                         "currencies %2")
                              .arg(port)
                              .arg(oldCurrencies),
                          QStringLiteral("on Display_3 at 3 type 1 status 1 digits 8 port %1 "
                                         "currencies %2")
                              .arg(port)
                              .arg(currencies),
                          QStringLiteral("on Display_20 at 20 type 2 status 2 digits 6 port %1 "
                                         "currencies %2")
                              .arg(port)
                              .arg(currencies)}));
    // These are row numbers, not addresses: row 1 is Window, 2 and 3 are the new boards, and row 0
    // is Hall.
    QCOMPARE(scan.answeredRows(), QList<int>({1, 2, 3}));
    QCOMPARE(scan.silentRows(), QList<int>({0}));
    QCOMPARE(logMessages(), QStringList({QStringLiteral("Port %1 opened.").arg(port),
                                         QStringLiteral("Port %1 closed.").arg(port)}));
    QVERIFY(!sender->isPortOpen());
}

void TestBusScan::stopTakesEffectAfterThePass_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QStringList>("names");

    // Board 7 is kept although stop() comes during its own pause, since the answer is judged after
    // it. Board 9 is never reached.
    QTest::newRow("stop while 7 is asked keeps 7") << 7 << QStringList({"Display_2", "Display_7"});
    QTest::newRow("stop while 0 is asked") << 0 << QStringList();
    QTest::newRow("stop at the last address")
        << 31 << QStringList({"Display_2", "Display_7", "Display_9", "Display_31"});
}

void TestBusScan::stopTakesEffectAfterThePass()
{
    QFETCH(int, stopAt);
    QFETCH(QStringList, names);

    const auto peer = startPeer(boardsAt({2, 7, 9, 31}));
    BusScan scan(sender, settings);
    QVERIFY(scan.open());
    int lastPaused = -1;
    scan.run([&](int address) {
        lastPaused = address;
        if (address == stopAt)
            scan.stop();
    });
    scan.close();

    QCOMPARE(lastPaused, stopAt);
    // One request for each address from 0 to stopAt, so a stop at 7 makes 8 frames. This also
    // shows that no address is asked twice here.
    QCOMPARE(peer->frameCount(), stopAt + 1);
    QStringList found;
    for (const DeviceRecord &device : settings->deviceModel->devices())
        found << device.name;
    QCOMPARE(found, names);
    // The list was empty at the start, so there is no configured board that could count as silent.
    QCOMPARE(scan.silentRows(), QList<int>());
    QVERIFY(!sender->isPortOpen());
}

void TestBusScan::portThatFailsKeepsTheList()
{
    settings->port = QStringLiteral("missing/bus");
    addOldRows();
    const QStringList before = listRows();
    // Changed after the rows were added, so that a failed open() which touched the setting would
    // show.
    settings->deviceModel->defaultCurrencyCount = 2;

    BusScan scan(sender, settings);
    QVERIFY(!scan.open());

    QCOMPARE(listRows(), before);
    QCOMPARE(settings->deviceModel->defaultCurrencyCount, 2);
    // The operator gets one box, while the log takes two entries: the error and the advice.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(logMessages(), QStringList({"Port open error: missing/bus",
                                         "There is no port missing/bus on this computer. Plug the "
                                         "adapter in, or set the port in main.ini."}));
}

void TestBusScan::shortStatusPieceFindsNoBoard()
{
    // Board 3 announces four bytes, too few for its kind and state, yet the
    // bytes behind its count look like a full answer.
    SimulatedBus bus;
    // The clock at 4 is the control: finding it shows that the walk goes on properly after the
    // short answer of board 3.
    QVERIFY(bus.start({"3:static:8+short", "4:clock"}));
    settings->port = bus.path;

    BusScan scan(sender, settings);
    QVERIFY(scan.open());
    // Stopping at 4 spares the waits at the silent addresses behind it.
    scan.run([&scan](int address) {
        if (address == 4)
            scan.stop();
    });
    scan.close();

    QStringList found;
    for (const DeviceRecord &device : settings->deviceModel->devices())
        found << device.name;
    QCOMPARE(found, QStringList("Display_4"));
    // Proves that board 3 was asked and did reply, so it is missing from the list because of its
    // answer.
    QVERIFY(bus.printed().contains("board 3 (static): status asked: day, 8 digits"));
}

void TestBusScan::answerSplitAfterItsFifthByteKeepsItsDigits()
{
    // Five bytes are not yet an answer: the digit count comes after them.
    const auto peer = startPeer([](int, const SimFrame &frame) {
        PtyPeer::Step step;
        // The second piece follows 100 ms later and starts with 08, the digit count. A reader
        // content with five bytes would miss the 8 expected below.
        if (frame.address == 2)
            step.replies = {{0, QByteArray::fromHex("E007000101")},
                            {100, QByteArray::fromHex("0800")}};
        else
            step.replies.append({0, QByteArray::fromHex("000000000000")});
        return step;
    });
    BusScan scan(sender, settings);
    QVERIFY(scan.open());
    scan.run([&scan](int address) {
        if (address == 2)
            scan.stop();
    });
    scan.close();

    QCOMPARE(listRows(), QStringList(QStringLiteral("on Display_2 at 2 type 1 status 1 digits 8 "
                                                    "port %1 currencies %2")
                                         .arg(settings->port)
                                         .arg(settings->currencyModel->rowCount())));
}

void TestBusScan::lostLineEndsTheWalk()
{
    // The index counts requests from 0. One request goes to each address, so index 2 is the
    // request for address 2, and the line drops there.
    const auto peer = startPeer([](int index, const SimFrame &frame) {
        PtyPeer::Step step;
        if (index == 2)
            step.hangUp = true;
        else if (frame.address == 1)
            step.replies.append({0, QByteArray::fromHex("E0070003010600")});
        else
            step.replies.append({0, QByteArray::fromHex("000000000000")});
        return step;
    });
    BusScan scan(sender, settings);
    QVERIFY(scan.open());
    QList<int> paused;
    scan.run([&paused](int address) { paused << address; });
    scan.close();

    // The address at which the line is lost still gets its pause; the walk then ends instead of
    // trying the remaining ones up to 31.
    QCOMPARE(paused, QList<int>({0, 1, 2}));
    QStringList found;
    for (const DeviceRecord &device : settings->deviceModel->devices())
        found << device.name;
    // A board found before the loss stays in the list.
    QCOMPARE(found, QStringList("Display_1"));
    QVERIFY(!sender->isPortOpen());
}

QTEST_GUILESS_MAIN(TestBusScan)
#include "tst_busscan.moc"
