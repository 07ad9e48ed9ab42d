/*
 * Checks DeviceModel, the table of devices, together with the currency list that each device
 * holds. Cells are written with setData and read back by role, while signal spies tell which
 * changes are announced. A device's list stores positions in a shared CurrencyNamesValues, so
 * moving, removing or inserting names there has to renumber those positions; this is tested on the
 * bare functions and then through the model. The lists are held by shared pointers, which copies
 * of the device records share with the model.
 */
#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"

#include <QColor>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Col = DeviceModel::Column;

namespace {

using Entries = QList<QPair<int, int>>;

// Turns a list into pairs of currency index and digit count, in row order, so that a whole list
// can be compared in one step.
Entries entries(const DisplayCurrencyList &list)
{
    Entries result;
    for (int row = 0; row < list.rowCount(); ++row)
        result << qMakePair(list.currencyIndex(row), list.currencyLength(row));
    return result;
}

} // namespace

class TestDeviceModel : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void newRowDefaults();
    void newRowCurrencyList_data();
    void newRowCurrencyList();
    void statusTextAndColour_data();
    void statusTextAndColour();
    void typeText_data();
    void typeText();
    void setDataByColumn_data();
    void setDataByColumn();
    void setDataRejectsCellsOutsideTheTable();
    void checkBoxToggle();
    void flagsAllowOnlyTheEnabledCheckBox();
    void headers_data();
    void headers();
    void toolTip_data();
    void toolTip();
    void toolTipFallsBackToTheSettingsCurrencies();
    void removeRowsBounds_data();
    void removeRowsBounds();
    void insertRowsRejectsPositionsOutsideTheList();
    void removalDoesNotEmitChanged();
    void appendedRowsHaveListsOfTheirOwn();
    void currencyListOutlivesItsRow();
    void currencyAfterChange_data();
    void currencyAfterChange();
    void referencesFollowTheirCurrencies_data();
    void referencesFollowTheirCurrencies();
    void referencesFollowOnlyTheListTheyPointInto();
};

// An empty model must pass through clear() without announcing a removal, since there is no row
// range to name. currencies() returns a null pointer for a row that does not exist, so callers
// have to check it.
void TestDeviceModel::emptyModel()
{
    DeviceModel model;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 8);
    QVERIFY(model.devices().isEmpty());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.clear();
    QCOMPARE(removed.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!model.currencies(0));
}

void TestDeviceModel::newRowDefaults()
{
    DeviceModel model;
    QSignalSpy changed(&model, &DeviceModel::changed);
    model.appendDevice();
    // Appending a row counts as a single change, however many fields it fills.
    QCOMPARE(changed.count(), 1);
    const DeviceRecord record = model.devices().at(0);
    QVERIFY(record.enabled);
    QCOMPARE(record.address, quint8(255));
    QCOMPARE(record.type, quint8(0));
    QCOMPARE(record.name, QStringLiteral("Display"));
    QCOMPARE(record.status, quint8(0));
    QCOMPARE(record.length, 0);
    QCOMPARE(record.port, QStringLiteral("COM1"));
    QVERIFY(!record.swap);
    // The list object exists from the start, even when it holds no currencies, so entries can be
    // appended to it at once.
    QVERIFY(record.currencies);
}

void TestDeviceModel::newRowCurrencyList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Entries>("expected");
    QTest::newRow("none") << 0 << Entries();
    // The indexes count up from 0. The first two entries get five digits and the third gets four.
    QTest::newRow("three: two of five digits, then four") << 3 << Entries{{0, 5}, {1, 5}, {2, 4}};
    QTest::newRow("one") << 1 << Entries{{0, 5}};
}

void TestDeviceModel::newRowCurrencyList()
{
    QFETCH(int, count);
    QFETCH(Entries, expected);
    DeviceModel model;
    // Has to be set before appendDevice, which fills the new row's list from it; the model starts
    // without any rows.
    model.defaultCurrencyCount = count;
    model.appendDevice();
    const std::shared_ptr<DisplayCurrencyList> list = model.currencies(0);
    QCOMPARE(entries(*list), expected);
    for (int row = 0; row < list->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            const Qt::ItemFlags flags = list->flags(list->index(row, column));
            // With the drop flag set, a view would offer the cell itself as a drop target. The
            // cells are to be edited, not dropped onto.
            QVERIFY(!flags.testFlag(Qt::ItemIsDropEnabled));
            QVERIFY(flags.testFlag(Qt::ItemIsEditable));
        }
    }
}

void TestDeviceModel::statusTextAndColour_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // Muted hints behind dark text; the text alone tells the state.
    QTest::newRow("offline muted red") << 0 << "Offline" << QColor(0xf2, 0xc4, 0xc4);
    QTest::newRow("day muted green") << 1 << "Day" << QColor(0xcd, 0xe8, 0xcd);
    QTest::newRow("night muted green") << 2 << "Night" << QColor(0xcd, 0xe8, 0xcd);
    QTest::newRow("off muted green") << 3 << "Off" << QColor(0xcd, 0xe8, 0xcd);
    QTest::newRow("7 unknown muted yellow") << 7 << "Unknown" << QColor(0xf5, 0xe6, 0xb0);
    // The status is kept in 8 bits: 300 - 256 = 44, which has no name of its own.
    QTest::newRow("300 kept as 44, unknown") << 300 << "Unknown" << QColor(0xf5, 0xe6, 0xb0);
}

// Takes one cell through three states: read from a file, answered, silent. The role passed to
// setData selects the state, and the number read by EditRole stays the same throughout.
void TestDeviceModel::statusTextAndColour()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    DeviceModel model;
    model.appendDevice();
    const QModelIndex cell = model.index(0, Col::ColStatus);

    // As read from the files: last session's state, not this one's.
    QVERIFY(model.setData(cell, status));
    QCOMPARE(model.data(cell).toString(), QStringLiteral("Not checked"));
    // A status that is not confirmed gets no colour, so it cannot be mistaken for a live one.
    QVERIFY(!model.data(cell, Qt::BackgroundRole).isValid());
    QCOMPARE(model.data(cell, Qt::EditRole).toInt(), int(quint8(status)));

    // As the board answered just now.
    QVERIFY(model.setData(cell, status, DeviceModel::StatusAnsweredRole));
    QCOMPARE(model.data(cell).toString(), text);
    QCOMPARE(model.data(cell, Qt::BackgroundRole).value<QColor>(), colour);
    // The text colour is fixed along with the pale background, so a theme with light text cannot
    // make the cell unreadable.
    QCOMPARE(model.data(cell, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    QCOMPARE(model.data(cell, Qt::EditRole).toInt(), int(quint8(status)));

    // Silent just now: shown as offline, while the status it last told stays
    // for the files.
    QVERIFY(model.setData(cell, QVariant(), DeviceModel::StatusSilentRole));
    // With a stored status of 2, the cell now reads "Offline" where it read "Night" before, but
    // EditRole still gives 2. The empty value passed in must not overwrite it.
    QCOMPARE(model.data(cell).toString(), QStringLiteral("Offline"));
    QCOMPARE(model.data(cell, Qt::BackgroundRole).value<QColor>(), QColor(0xf2, 0xc4, 0xc4));
    QCOMPARE(model.data(cell, Qt::EditRole).toInt(), int(quint8(status)));
}

void TestDeviceModel::typeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 unknown") << 0 << "Unknown";
    QTest::newRow("1 static") << 1 << "Static";
    QTest::newRow("2 dynamic") << 2 << "Dynamic";
    QTest::newRow("3 clock") << 3 << "Clock";
    QTest::newRow("9 unknown") << 9 << "Unknown";
}

// Display gives the word, EditRole the number. Types 0 and 9 both read "Unknown", so only EditRole
// can tell them apart.
void TestDeviceModel::typeText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    DeviceModel model;
    model.appendDevice();
    const QModelIndex cell = model.index(0, Col::ColType);
    QVERIFY(model.setData(cell, type));
    QCOMPARE(model.data(cell).toString(), text);
    QCOMPARE(model.data(cell, Qt::EditRole).toInt(), type);
}

// Value and role are separate columns of the table: the value is written once and then read back
// by that role. Status is left out because there the role given to setData does matter, as
// statusTextAndColour shows.
void TestDeviceModel::setDataByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("address") << int(Col::ColAddress) << QVariant(17) << int(Qt::DisplayRole)
                             << QVariant(17);
    // Only the low 8 bits are kept: 300 - 256 = 44. The write still succeeds, so a caller gets no
    // sign that the address changed.
    QTest::newRow("address kept in 8 bits")
        << int(Col::ColAddress) << QVariant(300) << int(Qt::EditRole) << QVariant(44);
    QTest::newRow("name") << int(Col::ColName) << QVariant("Front") << int(Qt::DisplayRole)
                          << QVariant("Front");
    QTest::newRow("digits") << int(Col::ColLength) << QVariant(36) << int(Qt::EditRole)
                            << QVariant(36);
    QTest::newRow("port") << int(Col::ColPort) << QVariant("COM7") << int(Qt::DisplayRole)
                          << QVariant("COM7");
    QTest::newRow("port from a number is its text")
        << int(Col::ColPort) << QVariant(7) << int(Qt::EditRole) << QVariant("7");
    QTest::newRow("swap shown as bool")
        << int(Col::ColSwap) << QVariant(true) << int(Qt::DisplayRole) << QVariant(true);
    QTest::newRow("swap as check state") << int(Col::ColSwap) << QVariant(true)
                                         << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked));
    // The state shows as a check box alone; display text would be drawn beside it.
    QTest::newRow("enabled has no display text")
        << int(Col::ColEnabled) << QVariant(false) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("name answers no decoration role")
        << int(Col::ColName) << QVariant("Front") << int(Qt::DecorationRole) << QVariant();
}

// Writes to the second of two rows and expects one dataChanged for that very cell and one changed.
// The first row's name is checked to catch a write to the wrong row.
void TestDeviceModel::setDataByColumn()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    DeviceModel model;
    model.appendDevice();
    model.appendDevice();
    const QModelIndex cell = model.index(1, column);
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy changed(&model, &DeviceModel::changed);
    // The role passed in is ignored: the column alone picks the field.
    QVERIFY(model.setData(cell, value, Qt::DecorationRole));
    QCOMPARE(model.data(cell, role), expected);
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), cell);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.devices().at(0).name, QStringLiteral("Display"));
}

// Tries a column past the last one, a row past the last one, and an invalid index. setData must
// return false before it touches a record or emits changed.
void TestDeviceModel::setDataRejectsCellsOutsideTheTable()
{
    DeviceModel model;
    model.appendDevice();
    struct Probe : DeviceModel
    {
        using DeviceModel::createIndex;
    };
    QSignalSpy changed(&model, &DeviceModel::changed);
    QVERIFY(!model.setData(static_cast<Probe &>(model).createIndex(0, 8), 1));
    QVERIFY(!model.setData(static_cast<Probe &>(model).createIndex(1, 1), 1));
    QVERIFY(!model.setData(QModelIndex(), 1));
    QCOMPARE(changed.count(), 0);
    // Valid cells answer the tooltip role in whatever column they are, so here the index has to be
    // checked before the role.
    QVERIFY(!model.data(QModelIndex(), Qt::ToolTipRole).isValid());
}

// Qt::Checked is 2 and Qt::Unchecked is 0, and the box must turn these into the bool field and
// back. Both the role and the record are read, so neither can lag behind the other.
void TestDeviceModel::checkBoxToggle()
{
    DeviceModel model;
    model.appendDevice();
    const QModelIndex box = model.index(0, Col::ColEnabled);
    QCOMPARE(model.data(box, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(model.setData(box, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(model.data(box, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model.devices().at(0).enabled);
    QVERIFY(model.setData(box, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.devices().at(0).enabled);
}

// No cell opens an editor in a view, although setData accepts values: changes are left to code.
// Swap answers the check state role as well, but only the enabled column may be clicked.
void TestDeviceModel::flagsAllowOnlyTheEnabledCheckBox()
{
    DeviceModel model;
    model.appendDevice();
    for (int column = 0; column < model.columnCount(); ++column) {
        const Qt::ItemFlags flags = model.flags(model.index(0, column));
        QVERIFY(flags.testFlag(Qt::ItemIsEnabled));
        QVERIFY(flags.testFlag(Qt::ItemIsSelectable));
        QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
        QCOMPARE(flags.testFlag(Qt::ItemIsUserCheckable), column == Col::ColEnabled);
    }
}

void TestDeviceModel::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QVariant>("expected");
    // Listed in column order, since the position in this list serves as the section number.
    const QStringList texts{"E", "Address", "Type", "Name", "Status", "Digits"};
    for (int section = 0; section < texts.size(); ++section)
        QTest::newRow(qPrintable(texts.at(section)))
            << section << int(Qt::Horizontal) << QVariant(texts.at(section));
    QTest::newRow("port has none") << 6 << int(Qt::Horizontal) << QVariant();
    QTest::newRow("swap has none") << 7 << int(Qt::Horizontal) << QVariant();
    // The default headerData of QAbstractItemModel numbers the sections, so the model has to
    // return an empty value for rows itself.
    QTest::newRow("no row labels") << 0 << int(Qt::Vertical) << QVariant();
}

void TestDeviceModel::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(QVariant, expected);
    DeviceModel model;
    model.appendDevice();
    QCOMPARE(model.headerData(section, Qt::Orientation(orientation)), expected);
    QVERIFY(!model.headerData(section, Qt::Orientation(orientation), Qt::ToolTipRole).isValid());
}

void TestDeviceModel::toolTip_data()
{
    QTest::addColumn<Entries>("currencies");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no currencies, no line break") << Entries() << "Port: COM3";
    QTest::newRow("USD and EUR") << Entries{{0, 5}, {1, 5}} << "Port: COM3\nUSD: 5\nEUR: 5";
    // Index 9 lies beyond the two names. The line stays, with its digits but with an empty name,
    // which gives ": 3".
    QTest::newRow("removed currency has no name")
        << Entries{{1, 4}, {9, 3}} << "Port: COM3\nEUR: 4\n: 3";
}

void TestDeviceModel::toolTip()
{
    QFETCH(Entries, currencies);
    QFETCH(QString, expected);
    // Declared before the model, which is given its address, so it is destroyed after the model.
    CurrencyNamesValues names;
    names.addName(QStringLiteral("USD"));
    names.addName(QStringLiteral("EUR"));
    DeviceModel model;
    model.setCurrencyNames(&names);
    model.appendDevice();
    QVERIFY(model.setData(model.index(0, Col::ColPort), QStringLiteral("COM3")));
    for (const auto &entry : currencies)
        model.currencies(0)->appendCurrency(entry.first, entry.second);
    // The tooltip describes the device and not the cell, so it is the same in each column.
    for (int column = 0; column < model.columnCount(); ++column)
        QCOMPARE(model.data(model.index(0, column), Qt::ToolTipRole).toString(), expected);
}

void TestDeviceModel::toolTipFallsBackToTheSettingsCurrencies()
{
    // The suite runs in an empty folder: the settings hold three "USD".
    DeviceModel model;
    // The digits 5, 5 and 4 in the expected text come from the default list. No setCurrencyNames
    // call is made, so the names have to come from elsewhere.
    model.defaultCurrencyCount = 3;
    model.appendDevice();
    QCOMPARE(model.data(model.index(0, Col::ColName), Qt::ToolTipRole).toString(),
             QStringLiteral("Port: COM1\nUSD: 5\nUSD: 5\nUSD: 4"));
}

void TestDeviceModel::removeRowsBounds_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("first row") << 0 << 1 << true << QStringList{"B", "C"};
    // Row 1 with a count of 9 in a list of three: only rows 1 and 2 exist, so those two go and the
    // call still succeeds.
    QTest::newRow("count cut at the end") << 1 << 9 << true << QStringList{"A"};
    // A start equal to the row count is accepted and removes nothing, while one further, row 4, is
    // refused.
    QTest::newRow("start at the end removes nothing")
        << 3 << 1 << true << QStringList{"A", "B", "C"};
    QTest::newRow("start past the end") << 4 << 1 << false << QStringList{"A", "B", "C"};
    QTest::newRow("negative start") << -1 << 2 << false << QStringList{"A", "B", "C"};
}

// Names the rows A, B and C so that the names left over show which rows went, not just how many.
void TestDeviceModel::removeRowsBounds()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QStringList, names);
    DeviceModel model;
    for (const QString name : {"A", "B", "C"}) {
        model.appendDevice();
        model.setData(model.index(model.rowCount() - 1, Col::ColName), name);
    }
    QCOMPARE(model.removeRows(row, count), result);
    QStringList remaining;
    for (const DeviceRecord &record : model.devices())
        remaining << record.name;
    QCOMPARE(remaining, names);
}

// In an empty model 0 is the only valid position, and a count of 0 is refused as well. A position
// equal to the row count is allowed, which is how rows are added at the end.
void TestDeviceModel::insertRowsRejectsPositionsOutsideTheList()
{
    DeviceModel model;
    QVERIFY(!model.insertRows(1, 1));
    QVERIFY(!model.insertRows(-1, 1));
    QVERIFY(!model.insertRows(0, 0));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.insertRows(0, 2));
    QCOMPARE(model.rowCount(), 2);
}

// Unlike appending and editing, removing rows does not send changed, so a listener that must know
// of removals cannot rely on that signal.
void TestDeviceModel::removalDoesNotEmitChanged()
{
    DeviceModel model;
    model.appendDevice();
    model.appendDevice();
    QSignalSpy changed(&model, &DeviceModel::changed);
    QVERIFY(model.removeRows(0, 1));
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(changed.count(), 0);
}

// Each row needs its own list. Were one shared between rows, the entry appended to the first
// device would turn up in the second, giving 3 and 3 instead of 3 and 2.
void TestDeviceModel::appendedRowsHaveListsOfTheirOwn()
{
    DeviceModel model;
    model.defaultCurrencyCount = 2;
    model.appendDevice();
    model.appendDevice();
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.currencies(0) != model.currencies(1));
    model.currencies(0)->appendCurrency(7, 3);
    QCOMPARE(model.currencies(0)->rowCount(), 3);
    QCOMPARE(model.currencies(1)->rowCount(), 2);
    // A copy handed out refers to the model's own list.
    QCOMPARE(model.devices().at(0).currencies, model.currencies(0));
}

// A list lives as long as any record refers to it. Here the copies from devices() become its last
// owners once the model is cleared, and dropping a copy must free just its own list.
void TestDeviceModel::currencyListOutlivesItsRow()
{
    DeviceModel model;
    model.defaultCurrencyCount = 1;
    model.appendDevice();
    model.appendDevice();
    QList<DeviceRecord> copies = model.devices();
    // A QPointer does not own the object and turns null when it is destroyed, so it can watch the
    // list without keeping it alive. A shared_ptr here would defeat the test.
    QPointer<DisplayCurrencyList> first = copies.at(0).currencies.get();
    QPointer<DisplayCurrencyList> second = copies.at(1).currencies.get();

    model.clear();
    QVERIFY(first);
    QCOMPARE(first->currencyLength(0), 5);

    copies.removeFirst();
    QVERIFY(!first);
    QVERIFY(second);
    copies.clear();
    QVERIFY(!second);
}

namespace {

// A change of the global currency list, as the list announces it.
struct ListChange
{
    // Selects which of the three currencyAfter... functions, or which change to the names model,
    // the test applies.
    enum Kind
    {
        Move,
        Remove,
        Insert
    } kind;
    // Both ends are inclusive, as in Qt's row signals: first 1 and last 2 mean two rows. A
    // destination is counted before the move, so 5 in a list of five rows means the end.
    int first;
    int last;
    int destination = 0; // for a move: the row the block goes before
};

} // namespace

// Needed for the type to be used as a test data column, and has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(ListChange)

void TestDeviceModel::currencyAfterChange_data()
{
    QTest::addColumn<ListChange>("change");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    // A list of five rows; every index from -1 (blank) to 6 (past the end).
    const QList<int> all{-1, 0, 1, 2, 3, 4, 5, 6};
    // Row 3 becomes 0, so rows 0, 1 and 2 each shift down by one to 1, 2 and 3; row 4 is not
    // reached by the move.
    QTest::newRow("row 3 to the top")
        << ListChange{ListChange::Move, 3, 3, 0} << all << QList<int>{-1, 1, 2, 3, 0, 4, 5, 6};
    QTest::newRow("row 0 to the end")
        << ListChange{ListChange::Move, 0, 0, 5} << all << QList<int>{-1, 4, 0, 1, 2, 3, 5, 6};
    // The new order is 0 3 1 2 4. So 1 becomes 2, 2 becomes 3, and 3, which the block jumped over,
    // becomes 1.
    QTest::newRow("rows 1 and 2 before row 4")
        << ListChange{ListChange::Move, 1, 2, 4} << all << QList<int>{-1, 0, 2, 3, 1, 4, 5, 6};
    QTest::newRow("rows 3 and 4 before row 1")
        << ListChange{ListChange::Move, 3, 4, 1} << all << QList<int>{-1, 0, 3, 4, 1, 2, 5, 6};
    // The removed row's index turns to -1, the blank, and 3 and 4 close up to 2 and 3. Indexes 5
    // and 6 pointed past the end and are left alone.
    QTest::newRow("row 2 removed")
        << ListChange{ListChange::Remove, 2, 2} << all << QList<int>{-1, 0, 1, -1, 2, 3, 5, 6};
    QTest::newRow("rows 0 to 1 removed")
        << ListChange{ListChange::Remove, 0, 1} << all << QList<int>{-1, -1, -1, 0, 1, 2, 5, 6};
    QTest::newRow("last row removed")
        << ListChange{ListChange::Remove, 4, 4} << all << QList<int>{-1, 0, 1, 2, 3, -1, 5, 6};
    // Rows from 1 on shift by two: 1 becomes 3 and 4 becomes 6. Old indexes 5 and 6 named no row
    // and stay, so a shifted index may end up equal to one of them.
    QTest::newRow("two rows inserted before row 1")
        << ListChange{ListChange::Insert, 1, 2} << all << QList<int>{-1, 0, 3, 4, 5, 6, 5, 6};
    // Nothing shifts. Index 5 keeps its value although a row 5 now exists.
    QTest::newRow("row appended") << ListChange{ListChange::Insert, 5, 5} << all << all;
}

void TestDeviceModel::currencyAfterChange()
{
    QFETCH(ListChange, change);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    // The count before the change, for removal and insertion alike: index 4 is a real row and 5 is
    // already past the end.
    const int rowCount = 5;
    QList<int> followed;
    for (const int currency : before) {
        switch (change.kind) {
        case ListChange::Move:
            followed << currencyAfterMove(currency, change.first, change.last, change.destination,
                                          rowCount);
            break;
        case ListChange::Remove:
            followed << currencyAfterRemoval(currency, change.first, change.last, rowCount);
            break;
        case ListChange::Insert:
            followed << currencyAfterInsertion(currency, change.first, change.last, rowCount);
            break;
        }
    }
    QCOMPARE(followed, after);
}

void TestDeviceModel::referencesFollowTheirCurrencies_data()
{
    // The table gives the change, then the index each of the three entries must hold afterwards,
    // then the names those indexes must lead to.
    QTest::addColumn<ListChange>("change");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<QStringList>("shown");
    // The display shows EUR, GBP and CHF (rows 1 to 3) of USD EUR GBP CHF JPY.
    QTest::newRow("EUR moved to the top")
        << ListChange{ListChange::Move, 1, 1, 0} << QList<int>{0, 2, 3}
        << QStringList{"EUR", "GBP", "CHF"};
    // The order becomes EUR GBP CHF USD JPY, so the display's indexes 1, 2, 3 turn into 0, 1, 2
    // although none of its own currencies moved.
    QTest::newRow("USD moved below CHF") << ListChange{ListChange::Move, 0, 0, 4}
                                         << QList<int>{0, 1, 2} << QStringList{"EUR", "GBP", "CHF"};
    QTest::newRow("CHF moved to the end")
        << ListChange{ListChange::Move, 3, 3, 5} << QList<int>{1, 2, 4}
        << QStringList{"EUR", "GBP", "CHF"};
    // The entry stays in place as a blank with index -1, and the other two move up by one. It is
    // not dropped, so the display keeps three positions.
    QTest::newRow("first of the display's removed")
        << ListChange{ListChange::Remove, 1, 1} << QList<int>{-1, 1, 2}
        << QStringList{"", "GBP", "CHF"};
    QTest::newRow("middle of the display's removed")
        << ListChange{ListChange::Remove, 2, 2} << QList<int>{1, -1, 2}
        << QStringList{"EUR", "", "CHF"};
    QTest::newRow("last of the display's removed")
        << ListChange{ListChange::Remove, 3, 3} << QList<int>{1, 2, -1}
        << QStringList{"EUR", "GBP", ""};
    QTest::newRow("a currency the display does not show removed")
        << ListChange{ListChange::Remove, 0, 0} << QList<int>{0, 1, 2}
        << QStringList{"EUR", "GBP", "CHF"};
    QTest::newRow("a currency inserted before GBP")
        << ListChange{ListChange::Insert, 2, 2} << QList<int>{1, 3, 4}
        << QStringList{"EUR", "GBP", "CHF"};
}

// Two devices show the same currencies, and both lists must follow the change. Names are compared
// as well as indexes, since it is the currency shown that has to stay the same.
void TestDeviceModel::referencesFollowTheirCurrencies()
{
    QFETCH(ListChange, change);
    QFETCH(QList<int>, indexes);
    QFETCH(QStringList, shown);
    CurrencyNamesValues names;
    for (const char *name : {"USD", "EUR", "GBP", "CHF", "JPY"})
        names.addName(QString::fromLatin1(name));
    DeviceModel model;
    model.setCurrencyNames(&names);
    model.appendDevice();
    model.appendDevice();
    for (int row = 0; row < 2; ++row) {
        // The digit counts 5, 4 and 3 differ, so that a swapped pair of entries or a lost length
        // shows in the comparison below.
        model.currencies(row)->appendCurrency(1, 5);
        model.currencies(row)->appendCurrency(2, 4);
        model.currencies(row)->appendCurrency(3, 3);
    }
    // A copy handed out before the change sees it too: it shares the list.
    const QList<DeviceRecord> copies = model.devices();
    switch (change.kind) {
    case ListChange::Move:
        // The model's calls take a number of rows while ListChange has an inclusive last row,
        // hence last - first + 1.
        QVERIFY(names.moveRows(QModelIndex(), change.first, change.last - change.first + 1,
                               QModelIndex(), change.destination));
        break;
    case ListChange::Remove:
        QVERIFY(names.removeRows(change.first, change.last - change.first + 1));
        break;
    case ListChange::Insert:
        QVERIFY(names.insertRows(change.first, change.last - change.first + 1));
        break;
    }
    for (int row = 0; row < 2; ++row) {
        const DisplayCurrencyList &list = *model.currencies(row);
        QStringList showing;
        for (int position = 0; position < list.rowCount(); ++position)
            showing << names.nameAt(list.currencyIndex(position));
        QCOMPARE(showing, shown);
        // The digits stay with their entry even when its currency is gone: removing EUR leaves
        // {-1, 5}, {1, 4}, {2, 3}.
        QCOMPARE(entries(list),
                 (Entries{{indexes.at(0), 5}, {indexes.at(1), 4}, {indexes.at(2), 3}}));
    }
    // The same list object must still be in use. Had the change put a new list in its place, the
    // earlier copies would keep the old indexes.
    QCOMPARE(copies.at(0).currencies, model.currencies(0));
}

void TestDeviceModel::referencesFollowOnlyTheListTheyPointInto()
{
    CurrencyNamesValues first;
    CurrencyNamesValues second;
    for (CurrencyNamesValues *names : {&first, &second}) {
        for (const char *name : {"USD", "EUR", "GBP"})
            names->addName(QString::fromLatin1(name));
    }
    DeviceModel model;
    model.setCurrencyNames(&first);
    // Replaces the first names model, so the device model must stop following that one.
    model.setCurrencyNames(&second);
    model.appendDevice();
    model.currencies(0)->appendCurrency(2, 4);
    // Must have no effect on index 2. If the first model were still followed, this removal would
    // turn it into 1, and the next one into 0.
    QVERIFY(first.removeRows(0, 1));
    QCOMPARE(entries(*model.currencies(0)), (Entries{{2, 4}}));
    // The model now in use loses row 0, so index 2 becomes 1 and still means GBP.
    QVERIFY(second.removeRows(0, 1));
    QCOMPARE(entries(*model.currencies(0)), (Entries{{1, 4}}));
}

// A QCoreApplication is enough, because QColor is used here as a plain value and nothing is drawn.
QTEST_GUILESS_MAIN(TestDeviceModel)
#include "tst_devicemodel.moc"
