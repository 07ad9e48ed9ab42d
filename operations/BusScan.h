#pragma once

#include "protocol/StatusAnswer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class DataSender;
class DeviceController;
class SettingsStorage;

inline constexpr int FirstBusAddress = 0;
inline constexpr int LastBusAddress = 31;

// One walk over every bus address that rebuilds the display list from the
// boards answering their status request. The settings dialog drives it with a
// pause after every request in which the dialog lets events run (the
// operator's Stop among them); rateboard-cli runs it without pauses. One object per
// scan; it writes the list only through a DeviceController of its own.
class BusScan
{
public:
    // A board that answered, as it described itself.
    struct Found
    {
        int address = 0;
        StatusAnswer answer;
    };

    // Called after the request to an address and before its answer is judged.
    using Pause = std::function<void(int address)>;

    BusScan(DataSender *sender, SettingsStorage *settings);
    ~BusScan();
    BusScan(const BusScan &) = delete;
    BusScan &operator=(const BusScan &) = delete;

    // Opens the port; only once it is open, the display list is emptied and
    // new rows start with one currency per currency name. A port that does not
    // open, or a stop asked while it opened, leaves the list as it was and
    // the port closed; the result is false then.
    bool open();
    // Asks each address in turn while no stop was asked before its pass. A
    // stop asked during the pause of an address still lets that address's
    // answer count. A lost line ends the walk: no later address can answer.
    void run(const Pause &pause);
    void stop();
    bool stopRequested() const { return stopAsked; }
    // Closes the port; the found rows stay in the list.
    void close();
    // The boards that answered so far, by address.
    QList<Found> found() const { return boards; }

private:
    void record(int address, const QByteArray &received);

    DataSender *sender;
    SettingsStorage *settings;
    std::unique_ptr<DeviceController> controller;
    // The rows get the port they were found on, even if the port choice
    // changes while events run during the walk.
    QString scannedPort;
    bool stopAsked = false;
    QList<Found> boards;
};
