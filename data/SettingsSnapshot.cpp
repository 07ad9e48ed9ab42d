/*
 * Holds the shared settings by value from construction until restore() writes them back. Copying a
 * DeviceRecord copies only the pointer to its currency list, so the entries are kept apart as
 * pairs of currency index and length and refilled into the same list object. followAddress()
 * changes the held copy itself, so a later restore() brings back the new address.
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
            // Without this the saved fields would be added behind the edited ones.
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
        // Compares pointers, not contents, so two displays with equal currencies stay distinct.
        if (display.record.currencies == board) {
            display.record.address = address;
            return display.record.name;
        }
    }
    return QString();
}
