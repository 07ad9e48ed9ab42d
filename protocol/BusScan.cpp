/*
 * Asks the bus addresses in turn for their status and fills the device list with the boards that
 * answer. open() empties the list and creates the controller, run() sends one query per address
 * and hands the bytes to record(), and close() closes the port and drops the controller. stop()
 * only sets a flag that open() and the loop read, so a query under way is finished first.
 */
#include "protocol/BusScan.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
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
    settings->deviceModel->clear();
    controller = std::make_unique<DeviceController>(settings->deviceModel);
    return true;
}

void BusScan::run(const Pause &pause)
{
    // The controller exists only between a successful open() and close(); outside that span
    // nothing is sent.
    if (!controller)
        return;
    for (int address = FirstBusAddress; address <= LastBusAddress && !stopAsked; ++address) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, quint8(address), QByteArray());
        if (pause)
            pause(address);
        // A stop asked during the pause still lets this address be recorded; the flag is read
        // before the next one.
        record(address, received);
        if (!sender->isPortOpen())
            break;
    }
}

void BusScan::record(int address, const QByteArray &received)
{
    const std::optional<StatusAnswer> answer = readStatusAnswer(received);
    if (!answer)
        return;
    const QModelIndex row =
        controller->addDevice(true, address, QStringLiteral("Display_%1").arg(address),
                              answer->type, answer->status, scannedPort);
    controller->setAnsweredStatus(row, answer->status);
    controller->setLength(row, answer->length);
}

void BusScan::stop()
{
    stopAsked = true;
}

void BusScan::close()
{
    sender->closePort();
    controller.reset();
}
