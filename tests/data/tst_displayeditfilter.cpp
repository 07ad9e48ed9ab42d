/*
 * Looks at a currency list through a filter model that shows two columns, buy and sell, with the
 * currency names as row labels. Each test fills a CurrencyNamesValues first, sets it as the source
 * of a DisplayEditFilter and then reads or edits cells through the filter. Rates stay text from
 * end to end, so "27,50" comes back with its comma and its last zero. An edit made in the filter
 * has to arrive in the source list, which holds the data.
 */
#include "data/CurrencyNamesValues.h"
#include "data/DisplayEditFilter.h"

#include <QSignalSpy>
#include <QTest>

class TestDisplayEditFilter : public QObject
{
    Q_OBJECT

private slots:
    void emptyListShowsTwoHeaders();
    void showsRatesLabelledByName_data();
    void showsRatesLabelledByName();
    void editsReachTheCurrencyList();
    void headerRolesOtherThanDisplayAreEmpty();
};

// An empty list still has its two column titles, while sections outside the table give an invalid
// QVariant. Column 2 is the first past the end, and vertical section 0 has no row behind it.
void TestDisplayEditFilter::emptyListShowsTwoHeaders()
{
    CurrencyNamesValues names;
    DisplayEditFilter filter;
    filter.setSourceModel(&names);
    QCOMPARE(filter.rowCount(), 0);
    QCOMPARE(filter.columnCount(), 2);
    QCOMPARE(filter.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Buy"));
    QCOMPARE(filter.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sell"));
    QVERIFY(!filter.headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!filter.headerData(0, Qt::Vertical).isValid());
}

void TestDisplayEditFilter::showsRatesLabelledByName_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("buy");
    QTest::addColumn<QString>("sell");
    QTest::newRow("USD") << 0 << "USD"
                         << "27,50"
                         << "28,10";
    QTest::newRow("EUR") << 1 << "EUR"
                         << "30,05"
                         << "31";
}

void TestDisplayEditFilter::showsRatesLabelledByName()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, buy);
    QFETCH(QString, sell);
    CurrencyNamesValues names;
    // Rows follow the order of addName, so USD is row 0 and EUR row 1, the numbers the data rows
    // use.
    names.addName(QStringLiteral("USD"));
    names.addName(QStringLiteral("EUR"));
    names.setData(names.index(0, CurrencyNamesValues::ColBuy), QStringLiteral("27,50"));
    names.setData(names.index(0, CurrencyNamesValues::ColSell), QStringLiteral("28,10"));
    names.setData(names.index(1, CurrencyNamesValues::ColBuy), QStringLiteral("30,05"));
    names.setData(names.index(1, CurrencyNamesValues::ColSell), QStringLiteral("31"));
    DisplayEditFilter filter;
    filter.setSourceModel(&names);
    QCOMPARE(filter.rowCount(), 2);
    QCOMPARE(filter.headerData(row, Qt::Vertical).toString(), name);
    QCOMPARE(filter.data(filter.index(row, DisplayEditFilter::ColBuy)).toString(), buy);
    QCOMPARE(filter.data(filter.index(row, DisplayEditFilter::ColSell)).toString(), sell);
    for (int column = 0; column < 2; ++column) {
        const QModelIndex cell = filter.index(row, column);
        // 132 is 0x84, that is Qt::AlignHCenter (0x04) with Qt::AlignVCenter (0x80). The number
        // and the Qt name are both compared, which pins the value and its meaning.
        QCOMPARE(filter.data(cell, Qt::TextAlignmentRole).toInt(), 132);
        QCOMPARE(filter.data(cell, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    // An index outside the table gets no alignment either, so the index has to be checked before
    // the role.
    QVERIFY(!filter.data(QModelIndex(), Qt::TextAlignmentRole).isValid());
}

void TestDisplayEditFilter::editsReachTheCurrencyList()
{
    CurrencyNamesValues names;
    names.addName(QStringLiteral("USD"));
    DisplayEditFilter filter;
    filter.setSourceModel(&names);
    // The spy must exist before the edit, because it records just the signals sent after it was
    // connected.
    QSignalSpy forwarded(&filter, &QAbstractItemModel::dataChanged);
    QVERIFY(filter.setData(filter.index(0, DisplayEditFilter::ColSell), QStringLiteral("40,0")));
    // values() is one flat list with buy before sell for each currency. The buy rate was not set
    // and stays empty, so the edited sell rate is the second element.
    QCOMPARE(names.values(), (QStringList{"", "40,0"}));
    QCOMPARE(forwarded.count(), 1);
    QVERIFY(filter.flags(filter.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

void TestDisplayEditFilter::headerRolesOtherThanDisplayAreEmpty()
{
    CurrencyNamesValues names;
    names.addName(QStringLiteral("USD"));
    DisplayEditFilter filter;
    filter.setSourceModel(&names);
    // Title and row label exist for the display role alone; section 0 is valid in both directions
    // here, so the role is what makes the answer empty.
    QVERIFY(!filter.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    QVERIFY(!filter.headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());
}

QTEST_GUILESS_MAIN(TestDisplayEditFilter)
#include "tst_displayeditfilter.moc"
