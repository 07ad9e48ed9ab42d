#pragma once

#include "data/DeviceRecord.h"
#include "protocol/StatusAnswer.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class DataSender;
class SettingsStorage;

inline constexpr int FirstBusAddress = 0;
inline constexpr int LastBusAddress = 31;

// One walk over every bus address that takes the boards answering their
// status request into the display list (takeScanAnswer: a configured board
// keeps its set-up, a new address adds a row) and tells which listed boards
// were asked and stayed silent; whether those go is the caller's call, not
// the walk's. The settings dialog drives it with a pause after every request
// in which the dialog lets events run (the operator's Stop among them);
// rateboard-cli runs it without pauses. One object per scan.
//
// On a line that talks by itself no answer can be trusted: such a scan
// leaves the list as it found it and names no board silent.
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
    // Called for every board taken into the list, as it is taken.
    using Listener = std::function<void(const Found &board)>;

    BusScan(DataSender *sender, SettingsStorage *settings);
    ~BusScan();
    BusScan(const BusScan &) = delete;
    BusScan &operator=(const BusScan &) = delete;

    // Opens the port; new rows will start with one currency per currency
    // name. A port that does not open, or a stop asked while it opened,
    // leaves the port closed; the result is false then.
    bool open();
    // Asks each address in turn while no stop was asked before its pass. A
    // stop asked during the pause of an address still lets that address's
    // answer count. A lost line ends the walk: no later address can answer.
    void run(const Pause &pause, const Listener &listener = Listener());
    void stop();
    bool stopRequested() const { return stopAsked; }
    // Closes the port; the found rows stay in the list, unless the line
    // turned out to be noisy, which puts the list back as it was.
    void close();
    // Bytes nobody asked for came during the walk.
    bool lineWasNoisy() const { return noisy; }

    // The boards that answered, by address.
    QList<Found> found() const { return boards; }
    // The rows of the boards that answered, and of the listed boards whose
    // address was asked without an answer, both in list order as it stands.
    QList<int> answeredRows() const;
    QList<int> silentRows() const;

private:
    void record(int address, const QByteArray &received, const Listener &listener);

    DataSender *sender;
    SettingsStorage *settings;
    bool opened = false;
    bool noisy = false;
    QList<DeviceRecord> before;
    QSet<int> asked;
    QSet<int> answered;
    QList<Found> boards;
    // The rows get the port they were found on, even if the port choice
    // changes while events run during the walk.
    QString scannedPort;
    bool stopAsked = false;
};
