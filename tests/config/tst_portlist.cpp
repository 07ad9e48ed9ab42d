/*
 * Checks the functions that merge old entries, FTDI adapters, system ports and the configured port
 * into one list to choose from. Cases are tables of short strings; helpers turn them into the real
 * types, the function under test runs, and overloads of texts() turn the result back for
 * comparison. Nothing is shared between rows, so cases can be added or reordered freely.
 */
#include "config/PortList.h"

#include <QTest>

namespace {

// "port=description" for entries and system ports, "text>port" for items.
QList<PortEntry> entries(const QStringList &texts)
{
    QList<PortEntry> result;
    for (const QString &text : texts)
        result.append(PortEntry{text.section(u'=', 1), text.section(u'=', 0, 0)});
    return result;
}

// The initialisers go by position: the port name comes first here, while PortEntry takes the
// description first.
QList<SystemPort> systemPorts(const QStringList &texts)
{
    QList<SystemPort> result;
    for (const QString &text : texts)
        result.append(SystemPort{text.section(u'=', 0, 0), text.section(u'=', 1)});
    return result;
}

// "COM5: FT232R>COM5" becomes the shown text "COM5: FT232R" and the port name "COM5".
QList<PortItem> items(const QStringList &texts)
{
    QList<PortItem> result;
    for (const QString &text : texts)
        result.append(PortItem{text.section(u'>', 0, 0), text.section(u'>', 1)});
    return result;
}

QStringList texts(const QList<PortEntry> &list)
{
    QStringList result;
    for (const PortEntry &entry : list)
        result << entry.portName + u'=' + entry.description;
    return result;
}

QStringList texts(const QList<PortItem> &list)
{
    QStringList result;
    for (const PortItem &item : list)
        result << item.text + u'>' + item.portName;
    return result;
}

// Items whose text is just the port name, as they stand before any search has found something.
const QStringList formItems = {"COM1>COM1", "COM2>COM2", "COM3>COM3"};

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// defined there.
class TestPortList : public QObject
{
    Q_OBJECT

private slots:
    void rebuild_data();
    void rebuild();
    void itemText_data();
    void absentPort_data();
    void absentPort();
    void itemText();
    void friendlyName_data();
    void friendlyName();
    void portPath_data();
    void portPath();
};

// The values of a row must follow the order and types of these columns. A plain literal is stored
// as a QString, so it fits the "configured" column without a conversion.
void TestPortList::rebuild_data()
{
    QTest::addColumn<QStringList>("oldEntries");
    QTest::addColumn<QStringList>("oldItems");
    QTest::addColumn<QStringList>("adapters");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("expectedEntries");
    QTest::addColumn<QStringList>("expectedItems");
    QTest::addColumn<int>("selected");

    // COM5 is known to both sources. The merged list puts the adapter first with its own
    // description, then adds COM1, the only system port not yet listed.
    const QStringList twoPorts = {"COM1=Communications Port", "COM5=USB Serial Port"};
    const QStringList adapterOn5 = {"COM5=FT232R USB UART"};
    const QStringList mergedEntries = {"COM5=FT232R USB UART", "COM1=Communications Port"};
    const QStringList mergedItems = {"COM5: FT232R USB UART>COM5",
                                     "COM1: Communications Port>COM1"};

    QTest::newRow("adapter keeps its description over the system's name")
        << QStringList() << formItems << adapterOn5 << twoPorts << "COM1" << mergedEntries
        << mergedItems << 1;
    // COM9 was not found, so it becomes an item but not an entry: two entries, three items, and
    // the selection at index 2.
    QTest::newRow("absent configured port keeps an item of its own and stays selected")
        << QStringList() << formItems << adapterOn5 << twoPorts << "COM9" << mergedEntries
        << mergedItems + QStringList("COM9>COM9") << 2;
    // The old entry for ttyUSB0 goes, and with it the description; the port survives as a bare
    // item only because it is the configured one.
    QTest::newRow("ports found replace the old list")
        << QStringList({"ttyUSB0=FT232R"}) << QStringList({"ttyUSB0: FT232R>ttyUSB0"})
        << QStringList() << QStringList({"ttyS0=16550A"}) << "ttyUSB0"
        << QStringList({"ttyS0=16550A"})
        << QStringList({"ttyS0: 16550A>ttyS0", "ttyUSB0>ttyUSB0"}) << 1;
    // An empty system listing must not wipe out the choice, so the three items stay and COM2 is
    // selected at index 1.
    QTest::newRow("no system ports keeps the form's items")
        << QStringList() << formItems << QStringList() << QStringList() << "COM2" << QStringList()
        << formItems << 1;
    // COM5 is both an old entry and an adapter and must not appear twice; only COM7 is appended.
    QTest::newRow("no system ports keeps the old list and adds only new adapters")
        << QStringList({"COM5=FT232R"}) << QStringList({"COM5: FT232R>COM5"})
        << QStringList({"COM5=FT232R", "COM7=FT231X"}) << QStringList() << "COM7"
        << QStringList({"COM5=FT232R", "COM7=FT231X"})
        << QStringList({"COM5: FT232R>COM5", "COM7: FT231X>COM7"}) << 1;
    // Of four system ports two remain: the one without a name is dropped, and for ttyUSB0 the
    // first description wins.
    QTest::newRow("nameless and repeated system ports skipped")
        << QStringList() << formItems << QStringList()
        << QStringList({"=Ghost", "ttyUSB0=FT232R", "ttyUSB0=FT232R again", "ttyACM0=Pico"})
        << "ttyACM0" << QStringList({"ttyUSB0=FT232R", "ttyACM0=Pico"})
        << QStringList({"ttyUSB0: FT232R>ttyUSB0", "ttyACM0: Pico>ttyACM0"}) << 1;
    // Repeated ports are dropped among system ports but not among adapters. Both COM3 adapters
    // stay, the system's COM3 is left out, and the first match at index 0 is selected.
    QTest::newRow("adapters listed as the library reports them")
        << QStringList() << formItems << QStringList({"COM3=A", "COM3=B"})
        << QStringList({"COM3=System"}) << "COM3" << QStringList({"COM3=A", "COM3=B"})
        << QStringList({"COM3: A>COM3", "COM3: B>COM3"}) << 0;
    QTest::newRow("port without a name of its own shows its port name")
        << QStringList() << formItems << QStringList() << QStringList({"ttyS4="}) << "ttyS4"
        << QStringList({"ttyS4="}) << QStringList({"ttyS4>ttyS4"}) << 0;
    // A path is treated like a port that was not found: it gets an item at index 1 but no entry.
    QTest::newRow("configured path gets an item of its own and stays selected")
        << QStringList() << formItems << QStringList() << QStringList({"ttyS0=16550A"})
        << "/home/op/rateboard/demo/bus" << QStringList({"ttyS0=16550A"})
        << QStringList(
               {"ttyS0: 16550A>ttyS0", "/home/op/rateboard/demo/bus>/home/op/rateboard/demo/bus"})
        << 1;
    QTest::newRow("kept path item is not repeated")
        << QStringList() << QStringList({"COM1>COM1", "/dev/pts/3>/dev/pts/3"}) << QStringList()
        << QStringList() << "/dev/pts/3" << QStringList()
        << QStringList({"COM1>COM1", "/dev/pts/3>/dev/pts/3"}) << 1;
    // A path that the system does list is an ordinary port, keeps its description and gets no
    // second item.
    QTest::newRow("configured path among the found ports is not added")
        << QStringList() << formItems << QStringList()
        << QStringList({"/dev/serial/by-id/usb-FTDI=FT232R"}) << "/dev/serial/by-id/usb-FTDI"
        << QStringList({"/dev/serial/by-id/usb-FTDI=FT232R"})
        << QStringList({"/dev/serial/by-id/usb-FTDI: FT232R>/dev/serial/by-id/usb-FTDI"}) << 0;
    QTest::newRow("nothing at all keeps the configured port")
        << QStringList() << QStringList() << QStringList() << QStringList() << "COM1"
        << QStringList() << QStringList("COM1>COM1") << 0;
    // With an empty port name no item is added, and -1 stands for no selection.
    QTest::newRow("nothing at all and no port selects nothing")
        << QStringList() << QStringList() << QStringList() << QStringList() << QString()
        << QStringList() << QStringList() << -1;
}

void TestPortList::rebuild()
{
    QFETCH(QStringList, oldEntries);
    QFETCH(QStringList, oldItems);
    QFETCH(QStringList, adapters);
    QFETCH(QStringList, system);
    QFETCH(QString, configured);
    QFETCH(QStringList, expectedEntries);
    QFETCH(QStringList, expectedItems);
    QFETCH(int, selected);

    const PortListState state = rebuildPortList(entries(oldEntries), items(oldItems),
                                                entries(adapters), systemPorts(system), configured);
    QCOMPARE(texts(state.entries), expectedEntries);
    QCOMPARE(texts(state.items), expectedItems);
    QCOMPARE(state.selected, selected);
    // Selecting in the finished items must lead to the same index that the rebuild reported, so
    // the two cannot drift apart.
    QCOMPARE(selectPortItem(state.items, configured), selected);
}

// A port counts as absent only if the system listed something, the port is not in that list, and
// it is not a path; otherwise the value is -1. With COM1 listed and COM5 configured, COM5 is
// placed behind COM1, which gives 1.
void TestPortList::absentPort_data()
{
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<int>("absent");

    QTest::newRow("adapter pulled, other ports listed") << QStringList({"COM1=Communications Port"})
                                                        << "COM5" << 1;
    QTest::newRow("listed port") << QStringList({"COM1=Communications Port"}) << "COM1" << -1;
    // COM11 is in neither the listing nor the form's items, yet an empty listing is no proof that
    // it was pulled.
    QTest::newRow("empty listing tells nothing") << QStringList() << "COM11" << -1;
    QTest::newRow("a path is listed by no one") << QStringList({"ttyS0=16550A"}) << "/dev/pts/3"
                                                << -1;
}

void TestPortList::absentPort()
{
    QFETCH(QStringList, system);
    QFETCH(QString, configured);
    QFETCH(int, absent);
    const PortListState state =
        rebuildPortList({}, items(formItems), {}, systemPorts(system), configured);
    QCOMPARE(state.absent, absent);
    // Holds for every row, absent or not: the configured port stays selected. A row with an empty
    // port would give index -1, which at() does not accept.
    QCOMPARE(state.items.at(state.selected).portName, configured);
}

void TestPortList::itemText_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");

    QTest::newRow("described") << "COM5"
                               << "USB Serial Port"
                               << "COM5: USB Serial Port";
    QTest::newRow("undescribed") << "ttyS0"
                                 << ""
                                 << "ttyS0";
}

// Checks that the colon appears only when there is a description to follow it.
void TestPortList::itemText()
{
    QFETCH(QString, portName);
    QFETCH(QString, description);
    QFETCH(QString, text);
    // The description is the first member of PortEntry, so the order is the reverse of the
    // columns.
    QCOMPARE(portItemText(PortEntry{description, portName}), text);
}

// The name is the description or, failing that, the manufacturer. A serial number is added in
// brackets, or stands alone without brackets when both are empty.
void TestPortList::friendlyName_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("name");

    QTest::newRow("description first") << "FT232R USB UART"
                                       << "FTDI"
                                       << ""
                                       << "FT232R USB UART";
    QTest::newRow("manufacturer when undescribed") << ""
                                                   << "FTDI"
                                                   << ""
                                                   << "FTDI";
    // The manufacturer is given too but must not show, since the description takes its place.
    QTest::newRow("serial number added") << "FT232R USB UART"
                                         << "FTDI"
                                         << "A50285BI"
                                         << "FT232R USB UART (A50285BI)";
    QTest::newRow("serial number alone") << ""
                                         << ""
                                         << "A50285BI"
                                         << "A50285BI";
    QTest::newRow("nothing known") << ""
                                   << ""
                                   << ""
                                   << "";
}

void TestPortList::friendlyName()
{
    QFETCH(QString, description);
    QFETCH(QString, manufacturer);
    QFETCH(QString, serialNumber);
    QFETCH(QString, name);
    QCOMPARE(friendlyPortName(description, manufacturer, serialNumber), name);
}

// What makes a path is a slash anywhere, not just at the start: "demo/bus" counts, "ttyUSB0" does
// not. The rebuild cases depend on this difference, as a path is never reported absent.
void TestPortList::portPath_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("path");

    QTest::newRow("windows name") << "COM3" << false;
    QTest::newRow("device name") << "ttyUSB0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absolute") << "/dev/pts/3" << true;
    QTest::newRow("relative") << "demo/bus" << true;
}

void TestPortList::portPath()
{
    QFETCH(QString, port);
    QFETCH(bool, path);
    QCOMPARE(isPortPath(port), path);
}

// The functions work on plain values, so no application object is created.
QTEST_APPLESS_MAIN(TestPortList)
#include "tst_portlist.moc"
