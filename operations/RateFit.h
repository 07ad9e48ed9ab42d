#pragma once

#include "protocol/Payloads.h"

#include <QList>
#include <QString>

struct DeviceRecord;
class CurrencyNamesValues;

// A rate that a board will show cut, as the operator is told of it.
struct BoardCut
{
    QString board;
    QString currency;
    bool sell = false;
    QString typed;
    QString shown;
};

// The currency rows of a board as the payload builders take them.
QList<CurrencyField> currencyFields(const DeviceRecord &device);

// Every rate that an enabled board will show cut with the rates as they stand,
// board by board in list order. Each board is judged with the field widths its
// payload is built with; clocks show no rates.
QList<BoardCut> findBoardCuts(const QList<DeviceRecord> &devices,
                              const CurrencyNamesValues &currencies);
