/*
 * Checks the currency table through its model interface alone, without a view: cell edits,
 * headers, row insertion and removal, and the two ways of reordering. Each test builds its own
 * model, mostly with three currencies whose rates carry their row number, so a rate that lands in
 * the wrong row shows up in the comparison. The two ways differ in what they carry: a drop inserts
 * a new row holding just the dragged name and leaves removal of the source to the caller, while
 * moveRows takes the rates along.
 */
#include "data/CurrencyNamesValues.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Col = CurrencyNamesValues::Column;

namespace {

// USD, EUR, GBP with the rates b0/s0, b1/s1, b2/s2.
void fillThree(CurrencyNamesValues &model)
{
    const QStringList names{"USD", "EUR", "GBP"};
    // The loop counter serves as the row index, so the model must be empty on entry. The name
    // comes first because it creates the row that the two rates are written to.
    for (int row = 0; row < names.size(); ++row) {
        model.addName(names.at(row));
        model.setData(model.index(row, Col::ColBuy), QStringLiteral("b%1").arg(row));
        model.setData(model.index(row, Col::ColSell), QStringLiteral("s%1").arg(row));
    }
}

// Numbers are turned into text as well, so the ids of three fresh rows read "0", "1", "2". A cell
// without a value gives an empty string.
QStringList columnTexts(const CurrencyNamesValues &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has set up.
class TestCurrencyNamesValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesInterleaveBuyAndSell_data();
    void valuesInterleaveBuyAndSell();
    void headers_data();
    void headers();
    void flagsMakeOnlyTheListADropTarget();
    void setDataRejectsCellsOutsideTheTable_data();
    void setDataRejectsCellsOutsideTheTable();
    void insertedRowsTakeTheirRowNumberAsId();
    void insertRowsRejectsPositionsOutsideTheList_data();
    void insertRowsRejectsPositionsOutsideTheList();
    void removeRowsBounds_data();
    void removeRowsBounds();
    void addNameAppendsWithNextId();
    void dragMoveWithinAView_data();
    void dragMoveWithinAView();
    void dropOntoACellInsertsBeforeIt();
    void moveRowsKeepsWholeCurrencies_data();
    void moveRowsKeepsWholeCurrencies();
};

void TestCurrencyNamesValues::valuesInterleaveBuyAndSell_data()
{
    // The rates are a flat list of pairs, buy before sell, which is also the order expected back
    // from values().
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("empty list") << QStringList() << QStringList();
    // Empty text is a valid rate: setData must return true for it, and values() still holds a
    // place for it.
    QTest::newRow("two currencies without rates")
        << QStringList{"", "", "", ""} << QStringList{"", "", "", ""};
    // Rates have to stay text, since a conversion to a number would turn "27,50" into 27.5.
    QTest::newRow("trailing zero kept")
        << QStringList{"27,50", "28,10"} << QStringList{"27,50", "28,10"};
    QTest::newRow("two rows in order")
        << QStringList{"1", "2", "3", "4"} << QStringList{"1", "2", "3", "4"};
}

void TestCurrencyNamesValues::valuesInterleaveBuyAndSell()
{
    QFETCH(QStringList, rates);
    QFETCH(QStringList, values);
    CurrencyNamesValues model;
    // Row r takes entries 2r and 2r + 1. With "1", "2", "3", "4", row 1 gets buy "3" and sell "4".
    for (int row = 0; row < rates.size() / 2; ++row) {
        model.addName(QStringLiteral("C%1").arg(row));
        QVERIFY(model.setData(model.index(row, Col::ColBuy), rates.at(2 * row)));
        QVERIFY(model.setData(model.index(row, Col::ColSell), rates.at(2 * row + 1)));
    }
    QCOMPARE(model.values(), values);
}

void TestCurrencyNamesValues::headers_data()
{
    QTest::addColumn<int>("section");
    // Orientation and role travel as plain integers and are cast back in headers().
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("ID") << 0 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("ID");
    QTest::newRow("Name") << 1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Name");
    QTest::newRow("Buy") << 2 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Buy");
    QTest::newRow("Sell") << 3 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Sell");
    QTest::newRow("no fifth column")
        << 4 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant();
    // Section 1 means the second column when horizontal, but the second currency when vertical.
    QTest::newRow("row label is the name")
        << 1 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant("EUR");
    QTest::newRow("no label past the end")
        << 3 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("no label before the start")
        << -1 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("edit role unanswered")
        << 1 << int(Qt::Horizontal) << int(Qt::EditRole) << QVariant();
}

void TestCurrencyNamesValues::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    CurrencyNamesValues model;
    fillThree(model);
    QCOMPARE(model.headerData(section, Qt::Orientation(orientation), role), expected);
}

void TestCurrencyNamesValues::flagsMakeOnlyTheListADropTarget()
{
    CurrencyNamesValues model;
    fillThree(model);
    const Qt::ItemFlags cell = model.flags(model.index(1, Col::ColName));
    QVERIFY(cell.testFlag(Qt::ItemIsEditable));
    QVERIFY(cell.testFlag(Qt::ItemIsDragEnabled));
    QVERIFY(cell.testFlag(Qt::ItemIsSelectable));
    // Cells refuse drops while the invalid index, which stands for the list itself, accepts them,
    // so a drop is meant to add a row and not to overwrite a cell.
    QVERIFY(!cell.testFlag(Qt::ItemIsDropEnabled));
    QVERIFY(model.flags(QModelIndex()).testFlag(Qt::ItemIsDropEnabled));
    QCOMPARE(model.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
}

void TestCurrencyNamesValues::setDataRejectsCellsOutsideTheTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // The table has columns 0 to 3 and rows 0 to 2, so each case breaks a single bound by one.
    QTest::newRow("fifth column") << 0 << 4;
    QTest::newRow("row past the end") << 3 << 1;
}

void TestCurrencyNamesValues::setDataRejectsCellsOutsideTheTable()
{
    QFETCH(int, row);
    QFETCH(int, column);
    CurrencyNamesValues model;
    fillThree(model);
    // createIndex reaches cells the model itself would not hand out, as a
    // stale index from a view could.
    struct Probe : CurrencyNamesValues
    {
        using CurrencyNamesValues::createIndex;
    };
    const QModelIndex cell = static_cast<Probe &>(model).createIndex(row, column);
    // A refused write must also stay silent, or attached views would refresh for nothing.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(!model.setData(cell, QStringLiteral("X")));
    QVERIFY(!model.setData(QModelIndex(), QStringLiteral("X")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(columnTexts(model, Col::ColName), (QStringList{"USD", "EUR", "GBP"}));
}

void TestCurrencyNamesValues::insertedRowsTakeTheirRowNumberAsId()
{
    CurrencyNamesValues model;
    fillThree(model);
    // Ids are given at insertion and later rows are not renumbered. The new rows 1 and 2 get ids 1
    // and 2, while EUR and GBP keep theirs at rows 3 and 4. An id is therefore neither unique nor
    // a reliable row number.
    QVERIFY(model.insertRows(1, 2));
    QCOMPARE(columnTexts(model, Col::ColId), (QStringList{"0", "1", "2", "1", "2"}));
    QCOMPARE(columnTexts(model, Col::ColName), (QStringList{"USD", "", "", "EUR", "GBP"}));
}

void TestCurrencyNamesValues::insertRowsRejectsPositionsOutsideTheList_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::newRow("negative row") << -1 << 1;
    // With three rows, 3 is the position just after the last one, so 4 is the first beyond it.
    QTest::newRow("past the end") << 4 << 1;
    QTest::newRow("no rows") << 1 << 0;
}

void TestCurrencyNamesValues::insertRowsRejectsPositionsOutsideTheList()
{
    QFETCH(int, row);
    QFETCH(int, count);
    CurrencyNamesValues model;
    fillThree(model);
    QVERIFY(!model.insertRows(row, count));
    QCOMPARE(model.rowCount(), 3);
}

void TestCurrencyNamesValues::removeRowsBounds_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("middle row") << 1 << 1 << true << QStringList{"USD", "GBP"};
    // Rows 1 to 5 are asked for but only 1 and 2 exist, so both go and the call still succeeds.
    QTest::newRow("count cut at the end") << 1 << 5 << true << QStringList{"USD"};
    // A start equal to the row count counts as success with nothing to do, whereas one row further
    // is an error.
    QTest::newRow("start at the end removes nothing")
        << 3 << 1 << true << QStringList{"USD", "EUR", "GBP"};
    QTest::newRow("start past the end") << 4 << 1 << false << QStringList{"USD", "EUR", "GBP"};
    QTest::newRow("negative start") << -1 << 1 << false << QStringList{"USD", "EUR", "GBP"};
}

void TestCurrencyNamesValues::removeRowsBounds()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QStringList, names);
    CurrencyNamesValues model;
    fillThree(model);
    QCOMPARE(model.removeRows(row, count), result);
    QCOMPARE(columnTexts(model, Col::ColName), names);
}

void TestCurrencyNamesValues::addNameAppendsWithNextId()
{
    CurrencyNamesValues model;
    fillThree(model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.addName(QStringLiteral("CHF"));
    QCOMPARE(model.data(model.index(3, Col::ColId)), QVariant(3));
    QCOMPARE(model.nameAt(3), QStringLiteral("CHF"));
    // Each currency takes two entries, so those of the fourth start at index 6. Both are empty
    // until rates are set.
    QCOMPARE(model.values().mid(6), (QStringList{"", ""}));
    // Appending a row must not be reported as an edit of existing cells.
    QCOMPARE(changed.count(), 0);
}

void TestCurrencyNamesValues::dragMoveWithinAView_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<int>("dropColumn");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ids");
    // The moved row ends with an empty buy rate, because only its name cell was dragged. Moving
    // row 1 to the top first gives EUR, USD, EUR, GBP with ids 0, 0, 1, 2. Removing the source, by
    // then at row 2, leaves ids 0, 0, 2.
    QTest::addColumn<QStringList>("buys");
    // A view drops between rows with the row and column of the row below;
    // on its empty area it passes neither.
    QTest::newRow("row 1 to the top")
        << 1 << 0 << int(Col::ColName) << QStringList{"EUR", "USD", "GBP"}
        << QStringList{"0", "0", "2"} << QStringList{"", "b0", "b2"};
    // The copy becomes row 3 with id 3. Removing row 0 then leaves ids 1, 2, 3, so they no longer
    // start at 0.
    QTest::newRow("row 0 below the last")
        << 0 << 3 << int(Col::ColName) << QStringList{"EUR", "GBP", "USD"}
        << QStringList{"1", "2", "3"} << QStringList{"b1", "b2", ""};
    // Row and column -1 with no parent mean an append, so the result equals that of the case
    // above.
    QTest::newRow("row 0 into the empty area")
        << 0 << -1 << -1 << QStringList{"EUR", "GBP", "USD"} << QStringList{"1", "2", "3"}
        << QStringList{"b1", "b2", ""};
    // The drop column must not matter: GBP still lands in the name column, not in the sell column.
    // Its new id 1 duplicates that of EUR, which has moved down to row 2.
    QTest::newRow("row 2 above the sell cell of row 1")
        << 2 << 1 << int(Col::ColSell) << QStringList{"USD", "GBP", "EUR"}
        << QStringList{"0", "1", "1"} << QStringList{"b0", "", "b1"};
}

// What a list view showing the name column does for an internal move: pack
// the dragged cell, let the model decode it at the drop position, then remove
// the source row, which a persistent index has followed.
void TestCurrencyNamesValues::dragMoveWithinAView()
{
    QFETCH(int, from);
    QFETCH(int, dropRow);
    QFETCH(int, dropColumn);
    QFETCH(QStringList, names);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, buys);
    CurrencyNamesValues model;
    fillThree(model);
    // A plain index would keep its old row. After row 1 is dropped at the top, that row holds USD,
    // and the removal would delete the wrong currency.
    const QPersistentModelIndex source = model.index(from, Col::ColName);
    // The caller owns the packed data. The pointer frees it, and the drop only borrows it.
    std::unique_ptr<QMimeData> dragged(model.mimeData({source}));
    QVERIFY(dragged);
    QVERIFY(model.dropMimeData(dragged.get(), Qt::MoveAction, dropRow, dropColumn, QModelIndex()));
    // Even with a move action the model just inserts, so the source is still there at this point.
    QCOMPARE(model.rowCount(), 4);
    QVERIFY(model.removeRows(source.row(), 1));
    QCOMPARE(columnTexts(model, Col::ColName), names);
    QCOMPARE(columnTexts(model, Col::ColId), ids);
    QCOMPARE(columnTexts(model, Col::ColBuy), buys);
    // The row labels have to follow the names to their new places.
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(model.headerData(row, Qt::Vertical).toString(), names.at(row));
}

void TestCurrencyNamesValues::dropOntoACellInsertsBeforeIt()
{
    CurrencyNamesValues model;
    fillThree(model);
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(2, Col::ColName)}));
    // A drop on a cell passes -1 for row and column and names the cell as parent. The new row goes
    // in at the parent's row, 1, and the buy column is ignored. As this is a copy, no source is
    // removed and GBP appears twice.
    QVERIFY(model.dropMimeData(dragged.get(), Qt::CopyAction, -1, -1, model.index(1, Col::ColBuy)));
    QCOMPARE(columnTexts(model, Col::ColName), (QStringList{"USD", "GBP", "EUR", "GBP"}));
    QCOMPARE(columnTexts(model, Col::ColBuy), (QStringList{"b0", "", "b1", "b2"}));
}

void TestCurrencyNamesValues::moveRowsKeepsWholeCurrencies_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    // The destination is counted in the rows as they stand before the move, so the end of three
    // rows is 3, even though the moved row ends up at index 2.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    // The list view asks for a move before the row under the drop point, or
    // before the row count on the empty area.
    QTest::newRow("row 1 to the top") << 1 << 1 << 0 << true << QStringList{"EUR", "USD", "GBP"}
                                      << QStringList{"b1", "s1", "b0", "s0", "b2", "s2"};
    QTest::newRow("row 0 to the end") << 0 << 1 << 3 << true << QStringList{"EUR", "GBP", "USD"}
                                      << QStringList{"b1", "s1", "b2", "s2", "b0", "s0"};
    // Rows 0 and 1 move as a block and keep their order, behind GBP.
    QTest::newRow("two rows down") << 0 << 2 << 3 << true << QStringList{"GBP", "USD", "EUR"}
                                   << QStringList{"b2", "s2", "b0", "s0", "b1", "s1"};
    // Before row 2 is where row 1 already stands, so there is nothing to move and the call returns
    // false.
    QTest::newRow("onto itself refused") << 1 << 1 << 2 << false << QStringList{"USD", "EUR", "GBP"}
                                         << QStringList{"b0", "s0", "b1", "s1", "b2", "s2"};
    // The block would need rows 2 and 3, but row 3 does not exist. The whole request is refused
    // instead of being cut short as removeRows does.
    QTest::newRow("past the end refused")
        << 2 << 2 << 0 << false << QStringList{"USD", "EUR", "GBP"}
        << QStringList{"b0", "s0", "b1", "s1", "b2", "s2"};
    QTest::newRow("destination past the end refused")
        << 0 << 1 << 4 << false << QStringList{"USD", "EUR", "GBP"}
        << QStringList{"b0", "s0", "b1", "s1", "b2", "s2"};
}

void TestCurrencyNamesValues::moveRowsKeepsWholeCurrencies()
{
    QFETCH(int, from);
    QFETCH(int, count);
    QFETCH(int, before);
    QFETCH(bool, moved);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    CurrencyNamesValues model;
    fillThree(model);
    // Both parents are invalid because the list is flat. The comparisons below also run for
    // refused moves, which must leave names and rates as they were.
    QCOMPARE(model.moveRows(QModelIndex(), from, count, QModelIndex(), before), moved);
    QCOMPARE(columnTexts(model, Col::ColName), names);
    // Unlike after a drop, the buy and sell rates are expected to travel with their names.
    QCOMPARE(model.values(), values);
}

// No widgets are created, so the tests run without a graphical application.
QTEST_GUILESS_MAIN(TestCurrencyNamesValues)
#include "tst_currencynamesvalues.moc"
