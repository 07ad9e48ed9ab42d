#pragma once

#include "data/CurrencyValue.h"
#include "data/DeviceRecord.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class SettingsStorage;

// What the settings dialog and its sub-dialogs change in the shared settings
// (the port, the currency list, the display list with each display's
// currencies), as it stood when the dialog opened, so that Cancel can put all
// of it back. The displays' currency lists are shared with whoever edits
// them, so their entries are kept as copies; the lists themselves are kept
// too, so a restored display is the same object an open view or a send
// already holds.
class SettingsSnapshot
{
public:
    explicit SettingsSnapshot(const SettingsStorage &settings);

    void restore(SettingsStorage &settings) const;

    // What of it the settings no longer hold as it was: what a Cancel
    // would put back.
    bool portDiffers(const SettingsStorage &settings) const;
    bool currenciesDiffer(const SettingsStorage &settings) const;
    bool displaysDiffer(const SettingsStorage &settings) const;

    // A board now answers at another address. The snapshot follows when the
    // board was listed when it was taken (a display is known by its currency
    // list, which survives scans, renames and edits), because that change
    // cannot be undone by a Cancel. Gives the name the board was listed
    // under, or an empty text for a board the snapshot does not hold.
    QString followAddress(const std::shared_ptr<DisplayCurrencyList> &board, quint8 address);

private:
    struct Display
    {
        DeviceRecord record;
        QList<QPair<int, int>> fields;
    };

    QString port;
    QList<CurrencyValue> currencies;
    QList<Display> displays;
    int defaultCurrencyCount = 0;
};
