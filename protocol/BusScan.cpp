#include "protocol/BusScan.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/ScanMerge.h"
#include "data/SettingsStorage.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/StatusAnswer.h"

BusScan::BusScan(DataSender *sender, SettingsStorage *settings) : sender(sender), settings(settings)
{}

BusScan::~BusScan() = default;

bool BusScan::open()
{
    if (!sender->openPort())
        return false;
    // Events run inside the port's log entry; a stop asked there ends the
    // scan before the list is touched.
    if (stopAsked) {
        sender->closePort();
        return false;
    }
    scannedPort = settings->port;
    settings->deviceModel->defaultCurrencyCount = settings->currencyModel->rowCount();
    opened = true;
    return true;
}

void BusScan::run(const Pause &pause)
{
    if (!opened)
        return;
    for (int address = FirstBusAddress; address <= LastBusAddress && !stopAsked; ++address) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, quint8(address), QByteArray());
        if (pause)
            pause(address);
        record(address, received);
        // A request that never reached the line asked nothing, and no later
        // address can answer.
        if (!sender->isPortOpen())
            break;
        asked.insert(address);
    }
}

void BusScan::record(int address, const QByteArray &received)
{
    const std::optional<StatusAnswer> answer = readStatusAnswer(received);
    if (!answer)
        return;
    answered.insert(address);
    QList<DeviceRecord> rows = settings->deviceModel->devices();
    takeScanAnswer(rows, ScanAnswer{address, answer->type, answer->status, answer->length},
                   scannedPort, settings->deviceModel->defaultCurrencyCount);
    settings->deviceModel->setDevices(rows);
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
    sender->closePort();
    opened = false;
}
