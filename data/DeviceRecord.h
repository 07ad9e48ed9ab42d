#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class DisplayCurrencyList;

// The kind of a board, as it reports it in its status answer.
namespace DeviceType {
enum Type : quint8
{
    Unknown = 0,
    Static = 1,
    Dynamic = 2,
    Clock = 3
};
}

// The mode a board reports; Offline means it did not answer.
namespace DeviceStatus {
enum Status : quint8
{
    Offline = 0,
    Day = 1,
    Night = 2,
    Off = 3
};
}

// One display on the bus. Copies share the currency list: a send works on a
// snapshot of the records, yet an open dialog editing the list must be seen by
// every copy, and the list must outlive a row that is removed while a copy or
// a dialog still holds it.
struct DeviceRecord
{
    bool enabled = true;
    quint8 address = 255;
    quint8 type = DeviceType::Unknown;
    QString name = QStringLiteral("Display");
    quint8 status = DeviceStatus::Offline;
    // What this session learnt of the board: a status read from the files
    // is only last session's, and a board that did not answer keeps its last
    // known status. Shown, never stored.
    enum class Check : quint8
    {
        NotChecked,
        Answered,
        Silent
    };
    Check statusCheck = Check::NotChecked;
    int length = 0;
    QString port = QStringLiteral("COM1");
    std::shared_ptr<DisplayCurrencyList> currencies;
    bool swap = false;
};
