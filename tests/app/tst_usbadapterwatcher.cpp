/*
 * Tests how the coming and going of a USB serial adapter is told from other system events, both
 * udev events and Windows messages. Two tables hold the events with the expected verdicts, and
 * both are run twice: through the free functions that judge an event, and through a watcher whose
 * adapterChanged signal is counted. The events are plain values passed in by hand, so no adapter
 * has to be plugged in. initTestCase() must come first, as it switches on the debug lines the
 * power messages are checked by.
 */
#include "app/UsbAdapterWatcher.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Window messages and parameters as Windows numbers them.
constexpr quint32 PowerBroadcast = 0x0218;
constexpr quint32 DeviceChange = 0x0219;
constexpr quint32 Paint = 0x000F;
constexpr quint32 DeviceInterface = 5;
constexpr quint32 Volume = 2;

// Stands for a message that points to no broadcast header.
constexpr int NoHeader = -1;

// The filter active before this one, which still has to apply the rules. It stays null until
// installFilter() has returned.
QLoggingCategory::CategoryFilter ruleFilter = nullptr;

// The test runner switches debug lines off through the environment, which no
// rule set in code can override; the power notes are debug lines the suite
// must see, so their category is switched on after the rules have had their say.
void enableAppDebug(QLoggingCategory *category)
{
    // installFilter() runs the new filter before it returns the old one.
    if (ruleFilter)
        ruleFilter(category);
    if (qstrcmp(category->categoryName(), "rateboard.app") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// The table column is a plain int, so a missing header travels as -1 and becomes an empty optional
// here.
std::optional<quint32> header(int deviceType)
{
    if (deviceType == NoHeader)
        return std::nullopt;
    return quint32(deviceType);
}

// An event counts when three things hold together: the action is add or remove, the subsystem is
// tty, and there is a USB parent. The rows that do not count miss exactly one of them, so a
// dropped condition makes a row fail.
void udevEventTable()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QByteArray>("subsystem");
    QTest::addColumn<bool>("hasUsbParent");
    QTest::addColumn<bool>("counts");

    QTest::newRow("USB adapter plugged in")
        << QByteArray("add") << QByteArray("tty") << true << true;
    QTest::newRow("USB adapter pulled out")
        << QByteArray("remove") << QByteArray("tty") << true << true;
    QTest::newRow("built-in serial port added")
        << QByteArray("add") << QByteArray("tty") << false << false;
    QTest::newRow("virtual console removed")
        << QByteArray("remove") << QByteArray("tty") << false << false;
    QTest::newRow("adapter changed") << QByteArray("change") << QByteArray("tty") << true << false;
    QTest::newRow("adapter bound") << QByteArray("bind") << QByteArray("tty") << true << false;
    QTest::newRow("adapter moved") << QByteArray("move") << QByteArray("tty") << true << false;
    // Plugging in an adapter also reports the USB device, so counting this would announce the same
    // adapter twice.
    QTest::newRow("USB device itself added")
        << QByteArray("add") << QByteArray("usb") << true << false;
    QTest::newRow("USB stick partition added")
        << QByteArray("add") << QByteArray("block") << true << false;
    QTest::newRow("event without action") << QByteArray() << QByteArray("tty") << true << false;
    QTest::newRow("event without subsystem") << QByteArray("add") << QByteArray() << true << false;
}

void nativeMessageTable()
{
    QTest::addColumn<quint32>("message");
    QTest::addColumn<quintptr>("wParam");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QString>("note");

    const auto row = [](const char *name, quint32 message, quintptr wParam, int deviceType,
                        bool handled, bool counts, const QString &note) {
        QTest::newRow(name) << message << wParam << deviceType << handled << counts << note;
    };
    // These four parameters count when the header names a device interface. The rows after them
    // change either the header or the parameter, and then nothing counts.
    row("arrival of a device interface", DeviceChange, 0x8000, DeviceInterface, true, true, "");
    row("remove pending of a device interface", DeviceChange, 0x8003, DeviceInterface, true, true,
        "");
    row("remove complete of a device interface", DeviceChange, 0x8004, DeviceInterface, true, true,
        "");
    row("configuration changed with a device interface", DeviceChange, 0x0018, DeviceInterface,
        true, true, "");
    row("configuration changed without header", DeviceChange, 0x0018, NoHeader, true, false, "");
    row("arrival without header", DeviceChange, 0x8000, NoHeader, true, false, "");
    row("arrival of a volume", DeviceChange, 0x8000, Volume, true, false, "");
    row("device nodes changed", DeviceChange, 0x0007, DeviceInterface, true, false, "");
    row("query remove", DeviceChange, 0x8001, DeviceInterface, true, false, "");
    // Power messages announce no adapter but may leave a debug line: 4 gives closePort(), 7 gives
    // openPort(). A parameter without a line, such as 9, is handled all the same.
    row("suspend", PowerBroadcast, 4, NoHeader, true, false, "closePort()");
    row("resume after suspend", PowerBroadcast, 7, NoHeader, true, false, "openPort()");
    row("power status change", PowerBroadcast, 10, NoHeader, true, false,
        "WM_APMPOWERSTATUSCHANGE");
    row("automatic resume", PowerBroadcast, 18, NoHeader, true, false, "PBT_APMRESUMEAUTOMATIC");
    row("other power broadcast", PowerBroadcast, 9, NoHeader, true, false, "");
    // 0x8000 is an arrival in a device change message; the same number in a power or paint message
    // must announce nothing.
    row("power broadcast with arrival numbers", PowerBroadcast, 0x8000, DeviceInterface, true,
        false, "");
    row("other message with arrival numbers", Paint, 0x8000, DeviceInterface, false, false, "");
    row("other message with a suspend parameter", Paint, 4, NoHeader, false, false, "");
}

} // namespace

class TestUsbAdapterWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QTest finds the rows of a test by its name with _data added, so two tests sharing a table
    // need a slot each.
    void udevEventCounts_data() { udevEventTable(); }
    void udevEventCounts();
    void handleEventAnnouncesOnce_data() { udevEventTable(); }
    void handleEventAnnouncesOnce();
    void nativeMessageJudged_data() { nativeMessageTable(); }
    void nativeMessageJudged();
    void handleNativeMessage_data() { nativeMessageTable(); }
    void handleNativeMessage();
    void survivesWithoutUdevEvents();
};

void TestUsbAdapterWatcher::initTestCase()
{
    // During this call the filter goes over the categories already registered, with ruleFilter
    // still null; they keep what the rules gave them. Categories registered later pass through
    // both filters.
    ruleFilter = QLoggingCategory::installFilter(enableAppDebug);
}

void TestUsbAdapterWatcher::udevEventCounts()
{
    QFETCH(QByteArray, action);
    QFETCH(QByteArray, subsystem);
    QFETCH(bool, hasUsbParent);
    QFETCH(bool, counts);

    // The :: is needed: inside the class the plain name means the test slot, which hides the free
    // function.
    QCOMPARE(::udevEventCounts(action, subsystem, hasUsbParent), counts);
}

void TestUsbAdapterWatcher::handleEventAnnouncesOnce()
{
    QFETCH(QByteArray, action);
    QFETCH(QByteArray, subsystem);
    QFETCH(bool, hasUsbParent);
    QFETCH(bool, counts);

    UsbAdapterWatcher watcher;
    QSignalSpy changed(&watcher, &UsbAdapterWatcher::adapterChanged);

    watcher.handleEvent(action, subsystem, hasUsbParent);

    // Read straight after the call, with no event loop in between, so the signal has to be emitted
    // within handleEvent().
    QCOMPARE(changed.count(), counts ? 1 : 0);
}

void TestUsbAdapterWatcher::nativeMessageJudged()
{
    QFETCH(quint32, message);
    QFETCH(quintptr, wParam);
    QFETCH(int, deviceType);
    QFETCH(bool, handled);
    QFETCH(bool, counts);
    QFETCH(QString, note);

    QCOMPARE(isHandledNativeMessage(message), handled);
    QCOMPARE(nativeMessageCounts(message, wParam, header(deviceType)), counts);
    QCOMPARE(powerBroadcastNote(message, wParam), note);
}

void TestUsbAdapterWatcher::handleNativeMessage()
{
    QFETCH(quint32, message);
    QFETCH(quintptr, wParam);
    QFETCH(int, deviceType);
    QFETCH(bool, handled);
    QFETCH(bool, counts);
    QFETCH(QString, note);

    UsbAdapterWatcher watcher;
    QSignalSpy changed(&watcher, &UsbAdapterWatcher::adapterChanged);
    // Set before the call. QTest fails the test when the expected line does not appear, so this
    // checks the note and does not merely silence it.
    if (!note.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, note.toUtf8().constData());

    QCOMPARE(watcher.handleNativeMessage(message, wParam, header(deviceType)), handled);
    QCOMPARE(changed.count(), counts ? 1 : 0);
}

// A machine without udev (a container, a minimal system) must still run the
// program; the operator then refreshes the port list by hand.
void TestUsbAdapterWatcher::survivesWithoutUdevEvents()
{
    // The warning comes while the watcher is built, so it has to be expected before that.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot listen to udev events"));
    UsbAdapterWatcher watcher(QByteArrayLiteral("no-such-group"), nullptr);
    QSignalSpy changed(&watcher, &UsbAdapterWatcher::adapterChanged);

    QVERIFY(!watcher.isWatching());
    watcher.handleEvent("add", "tty", true);
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestUsbAdapterWatcher)
#include "tst_usbadapterwatcher.moc"
