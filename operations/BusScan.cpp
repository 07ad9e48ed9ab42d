#include "operations/BusScan.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/ScanMerge.h"
#include "data/SettingsStorage.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"

BusScan::BusScan(DataSender *sender, SettingsStorage *settings) : sender(sender), settings(settings)
{}

BusScan::~BusScan() = default;

bool BusScan::open()
{
    if (!sender->openPort(settings->port))
        return false;
    // Events run inside the port's log entry; a stop asked there ends the
    // scan before the list is touched.
    if (stopAsked) {
        sender->closePort();
        return false;
    }
    scannedPort = settings->port;
    settings->deviceModel->defaultCurrencyCount = settings->currencyModel->rowCount();
    before = settings->deviceModel->devices();
    opened = true;
    return true;
}

void BusScan::run(const Pause &pause, const Listener &listener)
{
    if (!opened)
        return;
    for (int address = FirstBusAddress; address <= LastBusAddress && !stopAsked; ++address) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, quint8(address), QByteArray());
        if (pause)
            pause(address);
        record(address, received, listener);
        // A request that never reached the line asked nothing, and no later
        // address can answer.
        if (!sender->isPortOpen())
            break;
        asked.insert(address);
    }
}

void BusScan::record(int address, const QByteArray &received, const Listener &listener)
{
    // On a line that talks by itself an answer may be the talk.
    const std::optional<StatusAnswer> answer =
        sender->link()->answersDoubtful() ? std::nullopt : readStatusAnswer(received);
    if (!answer)
        return;
    answered.insert(address);
    boards.append(Found{address, *answer});
    QList<DeviceRecord> rows = settings->deviceModel->devices();
    takeScanAnswer(rows, ScanAnswer{address, answer->type, answer->status, answer->length},
                   scannedPort, settings->deviceModel->defaultCurrencyCount);
    settings->deviceModel->setDevices(rows);
    if (listener)
        listener(boards.constLast());
}

QList<int> BusScan::answeredRows() const
{
    QList<int> rows;
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    for (int row = 0; row < devices.size(); ++row) {
        if (answered.contains(devices.at(row).address))
            rows << row;
    }
    return rows;
}

QList<int> BusScan::silentRows() const
{
    return unansweredRows(settings->deviceModel->devices(), asked, answered);
}

void BusScan::stop()
{
    stopAsked = true;
}

void BusScan::close()
{
    // Noise that came after some answers were taken makes those doubtful
    // too; the operator is told of it as the port closes.
    noisy = sender->link()->noiseBytes() > 0;
    sender->closePort();
    if (noisy && opened) {
        settings->deviceModel->setDevices(before);
        asked.clear();
        answered.clear();
        boards.clear();
    }
    opened = false;
}
