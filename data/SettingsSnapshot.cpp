/*
 * Holds copies of the port, the currency rows and the display records, and writes them back in
 * restore(). A copied record still points to the live currency list, so that list's entries are
 * copied separately as pairs of index and length. The pointer itself serves as the display's
 * identity in followAddress(). The three comparing methods go row by row, so a changed order
 * counts as a difference too.
 */
#include "data/SettingsSnapshot.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"

SettingsSnapshot::SettingsSnapshot(const SettingsStorage &settings)
    : port(settings.port), currencies(settings.currencyModel->currencyRows()),
      defaultCurrencyCount(settings.deviceModel->defaultCurrencyCount)
{
    for (const DeviceRecord &record : settings.deviceModel->devices()) {
        Display display{record, {}};
        const DisplayCurrencyList *list = record.currencies.get();
        // A record may have no currency list; its `fields` then stay empty.
        for (int row = 0; list && row < list->rowCount(); ++row)
            display.fields << qMakePair(list->currencyIndex(row), list->currencyLength(row));
        displays << display;
    }
}

void SettingsSnapshot::restore(SettingsStorage &settings) const
{
    settings.port = port;
    // The currencies first: the displays' lists are put back afterwards with
    // the indexes they had, so nothing may follow the currency list's change.
    settings.currencyModel->setCurrencyRows(currencies);
    QList<DeviceRecord> records;
    for (const Display &display : displays) {
        DisplayCurrencyList *list = display.record.currencies.get();
        if (list) {
            // The shared list is emptied and refilled in place, so whoever holds the pointer sees
            // the old entries return.
            list->removeRows(0, list->rowCount());
            for (const QPair<int, int> &field : display.fields)
                list->appendCurrency(field.first, field.second);
        }
        records << display.record;
    }
    settings.deviceModel->setDevices(records);
    settings.deviceModel->defaultCurrencyCount = defaultCurrencyCount;
}

QString SettingsSnapshot::followAddress(const std::shared_ptr<DisplayCurrencyList> &board,
                                        quint8 address)
{
    if (!board)
        return QString();
    for (Display &display : displays) {
        // The pointers are compared, not the entries: two boards showing the same currencies
        // remain two boards.
        if (display.record.currencies == board) {
            // Only the copy changes here. A later restore() then puts back the new address instead
            // of the one the board has left.
            display.record.address = address;
            return display.record.name;
        }
    }
    return QString();
}

bool SettingsSnapshot::portDiffers(const SettingsStorage &settings) const
{
    return settings.port != port;
}

bool SettingsSnapshot::currenciesDiffer(const SettingsStorage &settings) const
{
    const QList<CurrencyValue> now = settings.currencyModel->currencyRows();
    // Equal sizes are settled first, since the loop uses one row number for both lists.
    if (now.size() != currencies.size())
        return true;
    for (qsizetype row = 0; row < now.size(); ++row) {
        const CurrencyValue &a = now.at(row);
        const CurrencyValue &b = currencies.at(row);
        if (a.id != b.id || a.name != b.name || a.buy != b.buy || a.sell != b.sell)
            return true;
    }
    return false;
}

bool SettingsSnapshot::displaysDiffer(const SettingsStorage &settings) const
{
    const QList<DeviceRecord> now = settings.deviceModel->devices();
    if (now.size() != displays.size())
        return true;
    for (qsizetype row = 0; row < now.size(); ++row) {
        const DeviceRecord &a = now.at(row);
        const DeviceRecord &b = displays.at(row).record;
        // A refreshed state is news the operator would lose too.
        if (a.enabled != b.enabled || a.address != b.address || a.type != b.type ||
            a.name != b.name || a.status != b.status || a.statusCheck != b.statusCheck ||
            a.length != b.length || a.port != b.port || a.swap != b.swap ||
            a.currencies != b.currencies)
            return true;
        // The record's copy points to the same list as the live one, so comparing through it would
        // compare the list with itself. The live entries are set against the saved pairs instead:
        // (0, 5), (1, 5) against (0, 5), (1, 4) is a difference.
        QList<QPair<int, int>> fields;
        for (int field = 0; a.currencies && field < a.currencies->rowCount(); ++field)
            fields << qMakePair(a.currencies->currencyIndex(field),
                                a.currencies->currencyLength(field));
        if (fields != displays.at(row).fields)
            return true;
    }
    return false;
}
