/*
 * Checks three operations on an open bus: refreshing the state of all listed displays, forcing one
 * address on every board, and changing the address of one row's board. Tests fill the shared
 * device list, open the port themselves, call the operation and close the port again. The scripted
 * peer serves to compare the exact bytes sent, and the simulated bus to see how boards react. In
 * both cases the rows show which answers the list is allowed to follow.
 */
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "operations/BusTools.h"
#include "protocol/DataSender.h"
#include "sim/PtyPeer.h"
#include "tests/support/PeerOnPort.h"
#include "tests/support/SimulatedBus.h"

#include <QtTest>

namespace {

// Address, type, status, digits and enabled flag of every row.
QStringList listRows()
{
    QStringList rows;
    for (const DeviceRecord &device : SettingsStorage::instance()->deviceModel->devices())
        rows << QStringLiteral("%1:%2:%3:%4:%5")
                    .arg(device.address)
                    .arg(device.type)
                    .arg(device.status)
                    .arg(device.length)
                    .arg(device.enabled ? QStringLiteral("on") : QStringLiteral("off"));
    return rows;
}

void addRow(int address, int type, int status, int length, bool enabled = true)
{
    DeviceModel *devices = SettingsStorage::instance()->deviceModel;
    DeviceController controller(devices);
    const QModelIndex row =
        controller.addDevice(enabled, address, QStringLiteral("Display"), type, status, QString());
    // The digit count is no argument of addDevice(), so it is set on the new row afterwards.
    controller.setLength(row, length);
}

// Answers every frame with the given bytes; no bytes means silence.
PtyPeer::Script answering(const QByteArray &answer)
{
    return [answer](int, const SimFrame &) {
        PtyPeer::Step step;
        if (!answer.isEmpty())
            step.replies.append({0, answer});
        return step;
    };
}

// An answer that both address operations accept.
const QByteArray Ack = QByteArray::fromHex("E00600060000");

} // namespace

class TestBusTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refreshTakesStateAndDigitsOnly();
    void refreshAsksEveryRowOnce_data();
    void refreshAsksEveryRowOnce();
    void forceAddressGoesToEveryBoard_data();
    void forceAddressGoesToEveryBoard();
    void changeAddressFollowsOnlyAnAnswer_data();
    void changeAddressFollowsOnlyAnAnswer();
    void changedBoardAnswersAtItsNewAddress();

private:
    std::unique_ptr<PtyPeer> startPeer(PtyPeer::Script script);
    // The bus belongs to the test and must outlive the open port, so it is passed in and not
    // created here.
    void useBus(SimulatedBus &bus, const QStringList &boards);

    SettingsStorage *settings = nullptr;
    DataSender *sender = nullptr;
};

void TestBusTools::initTestCase()
{
    settings = SettingsStorage::instance();
    sender = DataSender::instance();
}

void TestBusTools::init()
{
    // The number of tries in the settings is not reset here, so a test that depends on it sets its
    // own value.
    settings->deviceModel->clear();
}

void TestBusTools::cleanup()
{
    sender->closePort();
}

std::unique_ptr<PtyPeer> TestBusTools::startPeer(PtyPeer::Script script)
{
    return startPeerOnPort(settings, std::move(script));
}

void TestBusTools::useBus(SimulatedBus &bus, const QStringList &boards)
{
    // A failed QVERIFY would only leave this helper and let the test run on without a bus, so the
    // whole program ends instead.
    if (!bus.start(boards))
        qFatal("the simulator did not start");
    settings->port = bus.path;
}

// The rows start with values that differ from their boards, so each field shows whether it was
// taken over. The row at 3 gets status 3 and 16 digits but keeps its unknown type and stays
// disabled, which also shows that disabled rows are asked. The row at 7 goes from day and 0 digits
// to night and 6.
void TestBusTools::refreshTakesStateAndDigitsOnly()
{
    SimulatedBus bus;
    useBus(bus, {"3:static:16:off", "5:static:8:day+silent", "6:static:8:day+short",
                 "7:dynamic:6:night"});
    addRow(3, DeviceType::Unknown, DeviceStatus::Offline, 0, false);
    addRow(5, DeviceType::Static, DeviceStatus::Night, 4);
    addRow(6, DeviceType::Static, DeviceStatus::Night, 4);
    addRow(7, DeviceType::Dynamic, DeviceStatus::Day, 0);

    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    refreshStatus(sender, settings->deviceModel);
    sender->closePort();

    // The rows at 5 and 6 keep status 2 and 4 digits, because neither silence nor a short answer
    // may overwrite stored values.
    QCOMPARE(listRows(), QStringList({"3:0:3:16:off", "5:1:2:4:on", "6:1:2:4:on", "7:2:2:6:on"}));
    // What the operator reads: the silent and the short answer as offline
    // this session, whatever they told before.
    QStringList shown;
    // The status column is read through the model because its text can differ from the stored
    // status: the rows at 5 and 6 still hold night but are shown as offline.
    for (int row = 0; row < settings->deviceModel->rowCount(); ++row)
        shown << settings->deviceModel->index(row, DeviceModel::ColStatus).data().toString();
    QCOMPARE(shown, QStringList({"Off", "Offline", "Offline", "Night"}));
}

void TestBusTools::refreshAsksEveryRowOnce_data()
{
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<QByteArray>("frames");

    QTest::newRow("empty list sends nothing") << QList<int>() << QByteArray();
    QTest::newRow("status to 3") << QList<int>({3}) << QByteArray::fromHex("AA0305055FB2");
    // Address 255 goes out as FF, and the bytes after the address are the same as in the frame to
    // 3.
    QTest::newRow("unassigned row goes to every board")
        << QList<int>({255}) << QByteArray::fromHex("AAFF05055FB2");
}

void TestBusTools::refreshAsksEveryRowOnce()
{
    QFETCH(QList<int>, addresses);
    QFETCH(QByteArray, frames);

    // With three tries allowed and a peer that never answers, a refresh that repeated its question
    // would send three frames where one is expected.
    settings->maxTries = 3;
    const auto peer = startPeer(answering(QByteArray()));
    for (int address : addresses)
        addRow(address, DeviceType::Static, DeviceStatus::Day, 8);

    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    refreshStatus(sender, settings->deviceModel);
    sender->closePort();

    QCOMPARE(peer->received().toHex(' '), frames.toHex(' '));
}

void TestBusTools::forceAddressGoesToEveryBoard_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("answered");

    QTest::newRow("answered") << Ack << true;
    // Bytes ahead of the answer are skipped, so noise on the line does not hide it.
    QTest::newRow("answer behind noise") << QByteArray::fromHex("1122") + Ack << true;
    QTest::newRow("silence") << QByteArray() << false;
    QTest::newRow("bytes without a mark") << QByteArray::fromHex("000000000000") << false;
}

// The operation sends one frame to address FF, in the silent cases too, and its result tells
// whether an answer came. It gets no device list, and the row at 3 must stay at 3 even though the
// boards were told to take 7.
void TestBusTools::forceAddressGoesToEveryBoard()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, answered);

    const auto peer = startPeer(answering(answer));
    addRow(3, DeviceType::Static, DeviceStatus::Day, 8);
    const QStringList before = listRows();

    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    QCOMPARE(forceAddress(sender, 7), answered);
    sender->closePort();

    QCOMPARE(peer->received().toHex(' '), QByteArray("aa ff 06 06 07 7d a4"));
    QCOMPARE(listRows(), before);
}

// The row takes the new address only after an answer, so that the list does not point to an
// address the board never took. A row number outside the list is refused before anything is sent,
// even though this peer would have answered.
void TestBusTools::changeAddressFollowsOnlyAnAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("rows");

    // Row 1 holds address 3, so the frame goes to 03 and carries the new address 12 as 0C.
    const QByteArray toTwelve = QByteArray::fromHex("AA0306060C1615");
    QTest::newRow("answered: the row takes 12")
        << Ack << 1 << true << toTwelve << QStringList({"1:1:1:8:on", "12:1:1:8:on"});
    QTest::newRow("silence: the row keeps 3")
        << QByteArray() << 1 << false << toTwelve << QStringList({"1:1:1:8:on", "3:1:1:8:on"});
    // The list has two rows, 0 and 1, so 2 is the first number past the end.
    QTest::newRow("row past the end sends nothing")
        << Ack << 2 << false << QByteArray() << QStringList({"1:1:1:8:on", "3:1:1:8:on"});
    QTest::newRow("negative row sends nothing")
        << Ack << -1 << false << QByteArray() << QStringList({"1:1:1:8:on", "3:1:1:8:on"});
}

void TestBusTools::changeAddressFollowsOnlyAnAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, row);
    QFETCH(bool, answered);
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, rows);

    // Three tries are allowed, yet the silent case expects a single frame: a change of address is
    // not repeated.
    settings->maxTries = 3;
    const auto peer = startPeer(answering(answer));
    addRow(1, DeviceType::Static, DeviceStatus::Day, 8);
    addRow(3, DeviceType::Static, DeviceStatus::Day, 8);

    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    QCOMPARE(changeAddress(sender, settings->deviceModel, row, 12), answered);
    sender->closePort();

    QCOMPARE(peer->received().toHex(' '), frames.toHex(' '));
    QCOMPARE(listRows(), rows);
}

// Joins two operations: the refresh asks at the address that the change has just written into the
// row. Night and 8 digits can only arrive if the board moved to 12 as well, since otherwise the
// question would find nobody and the digits would stay 0.
void TestBusTools::changedBoardAnswersAtItsNewAddress()
{
    SimulatedBus bus;
    useBus(bus, {"3:static:8:night"});
    addRow(3, DeviceType::Static, DeviceStatus::Offline, 0);

    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    QVERIFY(changeAddress(sender, settings->deviceModel, 0, 12));
    refreshStatus(sender, settings->deviceModel);
    sender->closePort();

    QCOMPARE(listRows(), QStringList("12:1:2:8:on"));
    // The simulator goes on naming the board by the address it was started with.
    QVERIFY(bus.printed().contains("board 3 (static): address 3 -> 12"));
}

QTEST_GUILESS_MAIN(TestBusTools)
#include "tst_bustools.moc"
