/*
 * Checks how the answers of a bus scan are merged into the configured displays, and which rows
 * count as silent afterwards. The tests start from the same three displays, two of which share
 * address 3. The merge is checked by turning each record into one line of text, so a change in a
 * field that should have stayed shows up as well. A scan answer updates what the board reports
 * about itself and leaves what the user set up.
 */
#include "data/DisplayCurrencyList.h"
#include "data/ScanMerge.h"

#include <QTest>

namespace {

// "name@address kind/state/digits port on|off swap|- currencies" for a row.
QString rowText(const DeviceRecord &record)
{
    QStringList currencies;
    // A record without a list is shown with empty brackets, because the loop condition tests the
    // pointer before it asks for the row count.
    const DisplayCurrencyList *list = record.currencies.get();
    for (int row = 0; list && row < list->rowCount(); ++row)
        currencies
            << QStringLiteral("%1:%2").arg(list->currencyIndex(row)).arg(list->currencyLength(row));
    return QStringLiteral("%1@%2 %3/%4/%5 %6 %7 %8 [%9]")
        .arg(record.name)
        .arg(record.address)
        .arg(record.type)
        .arg(record.status)
        .arg(record.length)
        .arg(record.port, record.enabled ? QStringLiteral("on") : QStringLiteral("off"),
             record.swap ? QStringLiteral("swap") : QStringLiteral("-"),
             currencies.join(QLatin1Char(' ')));
}

// Makes a display as the user would have configured it. Its two currency fields are currency 2 and
// a blank one, both 4 long, which rowText shows as "2:4 -1:4".
DeviceRecord configured(const QString &name, int address, bool enabled, bool swap)
{
    DeviceRecord record;
    record.name = name;
    record.address = quint8(address);
    record.enabled = enabled;
    record.swap = swap;
    record.type = 1;
    record.status = 0;
    record.length = 16;
    record.port = QStringLiteral("COM1");
    record.currencies = std::make_shared<DisplayCurrencyList>();
    record.currencies->appendCurrency(2, 4);
    record.currencies->appendCurrency(NoCurrency, 4);
    return record;
}

// Hall at 1 (enabled, swapped), Window at 3 (disabled), Twin at 3 as well.
QList<DeviceRecord> office()
{
    return {configured(QStringLiteral("Hall"), 1, true, true),
            configured(QStringLiteral("Window"), 3, false, false),
            configured(QStringLiteral("Twin"), 3, true, false)};
}

} // namespace

class TestScanMerge : public QObject
{
    Q_OBJECT

private slots:
    void answerIsTakenIn_data();
    void answerIsTakenIn();
    void configuredBoardKeepsItsCurrencyList();
    void unanswered_data();
    void unanswered();
};

void TestScanMerge::answerIsTakenIn_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("expected");

    const QString hall = QStringLiteral("Hall@1 1/0/16 COM1 on swap [2:4 -1:4]");
    const QString window = QStringLiteral("Window@3 1/0/16 COM1 off - [2:4 -1:4]");
    const QString twin = QStringLiteral("Twin@3 1/0/16 COM1 on - [2:4 -1:4]");
    QTest::newRow("configured address keeps the set-up, takes kind, state, digits, port")
        << 1 << QList<int>{0}
        << QStringList{"Hall@1 2/2/30 /dev/bus on swap [2:4 -1:4]", window, twin};
    // Window and Twin both sit at address 3, so one answer updates rows 1 and 2. Window stays off,
    // because an answer does not switch a display on.
    QTest::newRow("every row at the address takes the answer")
        << 3 << QList<int>{1, 2}
        << QStringList{hall, "Window@3 2/2/30 /dev/bus off - [2:4 -1:4]",
                       "Twin@3 2/2/30 /dev/bus on - [2:4 -1:4]"};
    // Nobody is configured at 20, so a row is appended as index 3. With the last argument of 3 it
    // gets three currency fields, 0, 1 and 2, with the lengths 5, 5 and 4.
    QTest::newRow("new address becomes a new row with the default currencies")
        << 20 << QList<int>{3}
        << QStringList{hall, window, twin, "Display_20@20 2/2/30 /dev/bus on - [0:5 1:5 2:4]"};
}

void TestScanMerge::answerIsTakenIn()
{
    QFETCH(int, address);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, expected);

    QList<DeviceRecord> list = office();
    // The return value names the rows that took the answer, by their position in the list after
    // the merge.
    QCOMPARE(takeScanAnswer(list, ScanAnswer{address, 2, 2, 30}, QStringLiteral("/dev/bus"), 3),
             rows);
    QStringList texts;
    for (const DeviceRecord &record : std::as_const(list))
        texts << rowText(record);
    QCOMPARE(texts, expected);
}

void TestScanMerge::configuredBoardKeepsItsCurrencyList()
{
    // The very list, not a copy: an open editor or a send holding it sees
    // the board it knew.
    QList<DeviceRecord> list = office();
    // Holding the shared pointer keeps the old list alive. If it were freed, a new list could land
    // at the same address and the comparison would prove nothing.
    const std::shared_ptr<DisplayCurrencyList> before = list.at(0).currencies;
    takeScanAnswer(list, ScanAnswer{1, 1, 1, 8}, QStringLiteral("COM2"), 3);
    QCOMPARE(list.at(0).currencies.get(), before.get());
}

// A row is silent when its address was asked and did not answer. Being switched off does not
// matter: in the first row the disabled Window is reported too.
void TestScanMerge::unanswered_data()
{
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QList<int>>("answered");
    QTest::addColumn<QList<int>>("silent");

    QList<int> every;
    for (int address = 0; address <= 31; ++address)
        every << address;
    QTest::newRow("full scan, nobody answered") << every << QList<int>() << QList<int>{0, 1, 2};
    // One answer from 3 clears both rows at that address, which leaves Hall at 1.
    QTest::newRow("full scan, 3 answered") << every << QList<int>{3} << QList<int>{0};
    QTest::newRow("everyone answered") << every << QList<int>{1, 3} << QList<int>();
    // Address 3 was not asked, so nothing can be said about its two rows and they are not
    // reported.
    QTest::newRow("stopped before 3 was asked")
        << QList<int>{0, 1, 2} << QList<int>() << QList<int>{0};
    QTest::newRow("nothing asked") << QList<int>() << QList<int>() << QList<int>();
}

void TestScanMerge::unanswered()
{
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, answered);
    QFETCH(QList<int>, silent);
    // The rows are written as lists for easy reading; the function takes sets, where order and
    // repeats do not matter.
    const QSet<int> askedSet(asked.cbegin(), asked.cend());
    const QSet<int> answeredSet(answered.cbegin(), answered.cend());
    QCOMPARE(unansweredRows(office(), askedSet, answeredSet), silent);
}

QTEST_GUILESS_MAIN(TestScanMerge)
#include "tst_scanmerge.moc"
