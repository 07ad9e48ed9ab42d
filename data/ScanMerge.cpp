/*
 * Matches a scan's answers to the rows of the display list by bus address, then sorts out which
 * rows need the operator. takeScanAnswer() changes the list and gives row numbers, the form in
 * which rowsNeedingDetails() takes its `found`. These numbers are positions, so they hold only
 * while no row is removed or moved in between.
 */
#include "data/ScanMerge.h"

#include "data/DisplayCurrencyList.h"

QList<int> takeScanAnswer(QList<DeviceRecord> &rows, const ScanAnswer &answer, const QString &port,
                          int currencyCount)
{
    QList<int> taken;
    // The search goes on after a match, since several rows may hold one address and all of them
    // take the answer.
    for (int row = 0; row < rows.size(); ++row) {
        DeviceRecord &record = rows[row];
        if (record.address != answer.address)
            continue;
        record.type = quint8(answer.type);
        record.status = quint8(answer.status);
        record.length = answer.length;
        record.statusCheck = DeviceRecord::Check::Answered;
        record.port = port;
        taken << row;
    }
    if (!taken.isEmpty())
        return taken;
    DeviceRecord record;
    record.address = quint8(answer.address);
    record.type = quint8(answer.type);
    record.name = QStringLiteral("Display_%1").arg(answer.address);
    record.status = quint8(answer.status);
    record.length = answer.length;
    record.statusCheck = DeviceRecord::Check::Answered;
    record.port = port;
    record.currencies = DisplayCurrencyList::withDefaults(currencyCount);
    rows << record;
    return {int(rows.size()) - 1};
}

QList<int> unansweredRows(const QList<DeviceRecord> &rows, const QSet<int> &asked,
                          const QSet<int> &answered)
{
    QList<int> silent;
    for (int row = 0; row < rows.size(); ++row) {
        const int address = rows.at(row).address;
        if (asked.contains(address) && !answered.contains(address))
            silent << row;
    }
    return silent;
}

int neededDigits(const DeviceRecord &row)
{
    int digits = 0;
    for (int field = 0; row.currencies && field < row.currencies->rowCount(); ++field)
        digits += row.currencies->currencyLength(field);
    // Two fields of 5 and 4 digits make 9, doubled to 18. A row without a currency list needs 0.
    return digits * 2;
}

bool digitTotalsDiffer(int type, int reported, int needed)
{
    return type != DeviceType::Clock && reported >= 1 && reported != needed;
}

QList<int> rowsNeedingDetails(const QList<DeviceRecord> &rows, const QList<int> &found,
                              const QSet<int> &addressesBefore)
{
    QList<int> needing;
    for (const int row : found) {
        // A number outside the list is passed over, as at() must not be called with it.
        if (row < 0 || row >= rows.size())
            continue;
        const DeviceRecord &board = rows.at(row);
        if (!addressesBefore.contains(board.address) ||
            digitTotalsDiffer(board.type, board.length, neededDigits(board)))
            needing.append(row);
    }
    return needing;
}
