#pragma once

#include "data/DeviceRecord.h"

#include <QList>
#include <QSet>
#include <QString>

// What one board told a scan about itself at its bus address.
struct ScanAnswer
{
    int address = 0;
    int type = 0;
    int status = 0;
    int length = 0;
};

// Takes one answer of a scan into the display list. A scan finds boards, it
// does not configure them: every row listed at the answering address keeps
// its name, currencies, swap and enabled flag, and takes the kind, state and
// digit count the board reports and the port it answered on. An address no
// row holds becomes a new enabled row named "Display_" and the address, with
// the first `currencyCount` currencies. Gives the rows of that address.
QList<int> takeScanAnswer(QList<DeviceRecord> &rows, const ScanAnswer &answer, const QString &port,
                          int currencyCount);

// The rows, in list order, whose address the scan asked without an answer.
// A row whose address was never asked (the scan was stopped first) is not
// among them: nothing is known about its board.
QList<int> unansweredRows(const QList<DeviceRecord> &rows, const QSet<int> &asked,
                          const QSet<int> &answered);

// The digit positions a board's currencies take: a buy and a sell field each.
int neededDigits(const DeviceRecord &row);
// Whether what the board reported and what its currencies take differ. A
// clock shows the time, not the currencies, and a count below 1 means the
// board never reported one: neither differs.
bool digitTotalsDiffer(int type, int reported, int needed);

// Of the rows a scan found, those the operator has to look at: a board at an
// address the list did not hold before the scan, or one whose digit count
// differs from what its currencies take. In the order given.
QList<int> rowsNeedingDetails(const QList<DeviceRecord> &rows, const QList<int> &found,
                              const QSet<int> &addressesBefore);
