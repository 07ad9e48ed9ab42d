/*
 * Drives a DeviceController against a real DeviceModel and reads the outcome back from the model,
 * so both are exercised together. Devices are added through the controller, then changed through
 * its setters with a model index that names the device. Results are checked through the model's
 * roles, its dataChanged signal and the records from devices(). The last test covers indexes that
 * lead to no device.
 */
#include "data/DeviceController.h"
#include "data/DeviceModel.h"

#include <QSignalSpy>
#include <QTest>

using Col = DeviceModel::Column;

class TestDeviceController : public QObject
{
    Q_OBJECT

private slots:
    void addDeviceOnEmptyModel();
    void setterWritesItsColumn_data();
    void setterWritesItsColumn();
    void setterOnMissingRowChangesNothing();
};

// Adds to an empty model and then once more, reading the first device back column by column.
// Length and swap are not among the arguments, so they must come out as the model's defaults, 0
// and false.
void TestDeviceController::addDeviceOnEmptyModel()
{
    DeviceModel model;
    DeviceController controller(&model);
    const QModelIndex row =
        controller.addDevice(true, 5, QStringLiteral("Display_5"), 1, 1, QStringLiteral("COM1"));
    // QModelIndex equality covers row, column and model, so the returned index must be column 0 of
    // the new row, not just some cell in it.
    QCOMPARE(row, model.index(0, 0));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, Col::ColEnabled), Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    QCOMPARE(model.data(model.index(0, Col::ColAddress)).toInt(), 5);
    QCOMPARE(model.data(model.index(0, Col::ColType)).toString(), QStringLiteral("Static"));
    QCOMPARE(model.data(model.index(0, Col::ColName)).toString(), QStringLiteral("Display_5"));
    // Added from the files: its status is last session's until a board answers.
    QCOMPARE(model.data(model.index(0, Col::ColStatus)).toString(), QStringLiteral("Not checked"));
    // The raw number is reached through EditRole. The display text says nothing about the 1 that
    // was passed in.
    QCOMPARE(model.data(model.index(0, Col::ColStatus), Qt::EditRole).toInt(), 1);
    QCOMPARE(model.data(model.index(0, Col::ColPort)).toString(), QStringLiteral("COM1"));
    QCOMPARE(model.data(model.index(0, Col::ColLength)).toInt(), 0);
    QCOMPARE(model.data(model.index(0, Col::ColSwap)).toBool(), false);

    // The second call must append: its index is row 1, and row 0 keeps its name.
    const QModelIndex second =
        controller.addDevice(false, 6, QStringLiteral("B"), 3, 0, QStringLiteral("COM2"));
    QCOMPARE(second, model.index(1, 0));
    QVERIFY(!model.devices().at(1).enabled);
    QCOMPARE(model.devices().at(0).name, QStringLiteral("Display_5"));
}

// A row gives the setter to call, the column that must change, the role to read it by and the
// value expected there. Type and status are read by EditRole because their display role gives a
// word instead of the number.
void TestDeviceController::setterWritesItsColumn_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("setEnabled false unchecks")
        << "enabled" << int(Col::ColEnabled) << int(Qt::CheckStateRole) << QVariant(0);
    QTest::newRow("setAddress") << "address" << int(Col::ColAddress) << int(Qt::DisplayRole)
                                << QVariant(12);
    QTest::newRow("setType") << "type" << int(Col::ColType) << int(Qt::EditRole) << QVariant(2);
    QTest::newRow("setName") << "name" << int(Col::ColName) << int(Qt::DisplayRole)
                             << QVariant("Entrance");
    QTest::newRow("setStatus") << "status" << int(Col::ColStatus) << int(Qt::EditRole)
                               << QVariant(2);
    QTest::newRow("setLength") << "length" << int(Col::ColLength) << int(Qt::EditRole)
                               << QVariant(24);
    QTest::newRow("setPort") << "port" << int(Col::ColPort) << int(Qt::DisplayRole)
                             << QVariant("COM9");
    QTest::newRow("setSwap") << "swap" << int(Col::ColSwap) << int(Qt::EditRole) << QVariant(true);
}

void TestDeviceController::setterWritesItsColumn()
{
    QFETCH(QString, setter);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    DeviceModel model;
    DeviceController controller(&model);
    // Two devices are needed so that a setter which always wrote to the first one would be caught;
    // the write goes to row 1.
    controller.addDevice(true, 1, QStringLiteral("A"), 1, 1, QStringLiteral("COM1"));
    controller.addDevice(true, 2, QStringLiteral("B"), 1, 1, QStringLiteral("COM1"));
    // The index points at the name column whatever the setter. A setter may take only the row from
    // it: setAddress(row, 12) has to change cell (1, ColAddress), not (1, ColName).
    const QModelIndex row = model.index(1, Col::ColName);
    // Created after the devices are added, so the count below holds the setter's signals alone.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The final else runs setSwap for a tag no branch knows, so a new data row needs its own
    // branch here.
    if (setter == "enabled")
        controller.setEnabled(row, false);
    else if (setter == "address")
        controller.setAddress(row, 12);
    else if (setter == "type")
        controller.setType(row, 2);
    else if (setter == "name")
        controller.setName(row, QStringLiteral("Entrance"));
    else if (setter == "status")
        controller.setStatus(row, 2);
    else if (setter == "length")
        controller.setLength(row, 24);
    else if (setter == "port")
        controller.setPort(row, QStringLiteral("COM9"));
    else
        controller.setSwap(row, true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, column));
    QCOMPARE(model.data(model.index(1, column), role), expected);
}

// Tries an index that names row 1 of a one-row model, then the invalid QModelIndex. Both calls
// must leave the record as it was and send no dataChanged.
void TestDeviceController::setterOnMissingRowChangesNothing()
{
    DeviceModel model;
    DeviceController controller(&model);
    controller.addDevice(true, 1, QStringLiteral("A"), 1, 1, QStringLiteral("COM1"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    struct Probe : DeviceModel
    {
        using DeviceModel::createIndex;
    };
    controller.setStatus(static_cast<Probe &>(model).createIndex(1, 0), 3);
    controller.setName(QModelIndex(), QStringLiteral("X"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.devices().at(0).status, quint8(1));
    QCOMPARE(model.devices().at(0).name, QStringLiteral("A"));
}

// Runs the slots under a QCoreApplication, without a display. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDeviceController)
#include "tst_devicecontroller.moc"
