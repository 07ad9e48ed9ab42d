/*
 * Works out which rates would lose characters on which enabled board. currencyFields turns a
 * board's currency rows into the fields the payload code takes, and findBoardCuts runs the cut
 * check for the board's type over them, then replaces each currency index by its name for the
 * operator.
 */
#include "operations/RateFit.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceRecord.h"
#include "data/DisplayCurrencyList.h"

QList<CurrencyField> currencyFields(const DeviceRecord &device)
{
    QList<CurrencyField> fields;
    // A record may have no currency list; it then yields no fields and so no cuts.
    if (!device.currencies)
        return fields;
    for (int row = 0; row < device.currencies->rowCount(); ++row)
        fields.append(
            {device.currencies->currencyIndex(row), device.currencies->currencyLength(row)});
    return fields;
}

QList<BoardCut> findBoardCuts(const QList<DeviceRecord> &devices,
                              const CurrencyNamesValues &currencies)
{
    const QStringList values = currencies.values();
    QList<BoardCut> found;
    for (const DeviceRecord &device : devices) {
        if (!device.enabled)
            continue;
        QList<CutRate> cuts;
        switch (device.type) {
        case DeviceType::Static:
            cuts = staticCutRates(values, currencyFields(device));
            break;
        case DeviceType::Dynamic:
        case DeviceType::Unknown:
            cuts = fixedCutRates(values, currencyFields(device));
            break;
        default:
            break;
        }
        for (const CutRate &cut : cuts)
            found.append(
                {device.name, currencies.nameAt(cut.currency), cut.sell, cut.typed, cut.shown});
    }
    return found;
}
