#include "cli/BoardCommands.h"

#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/SettingsStorage.h"
#include "protocol/BusScan.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/Payloads.h"
#include "protocol/StatusAnswer.h"

#include <QDir>

#include <optional>

namespace {

// The brightness sliders of the settings dialog span these levels, and a
// stored value beyond them is sent as the nearest end, as the dialog does.
constexpr int LowestBrightness = 0;
constexpr int HighestBrightness = 10;

QString boardStateText(int status)
{
    switch (status) {
    case DeviceStatus::Offline:
        return QCoreApplication::translate("RateboardCli", "Offline");
    case DeviceStatus::Day:
        return QCoreApplication::translate("RateboardCli", "Day");
    case DeviceStatus::Night:
        return QCoreApplication::translate("RateboardCli", "Night");
    case DeviceStatus::Off:
        return QCoreApplication::translate("RateboardCli", "Off");
    default:
        return QCoreApplication::translate("RateboardCli", "Unknown");
    }
}

bool readLevel(const QString &text, int &level)
{
    bool ok = false;
    level = text.toInt(&ok);
    return ok && level >= LowestBrightness && level <= HighestBrightness;
}

} // namespace

BoardCommands::BoardCommands(CliRun &run) : run(run) {}

int BoardCommands::send()
{
    return sendCommand(CommandCode::SendData, QByteArray());
}

int BoardCommands::sendCommand(quint8 command, QByteArray payload)
{
    run.portFailed = false;
    const bool ok = run.sender->sendCommand(command, payload);
    if (run.portFailed)
        return ExitCode::PortFailed;
    return ok ? ExitCode::Success : ExitCode::BoardFailed;
}

int BoardCommands::mode(const QString &mode)
{
    if (mode == QLatin1String("day"))
        return sendCommand(CommandCode::SetMode, QByteArray(1, char(ModeByte::ModeDay)));
    if (mode == QLatin1String("night"))
        return sendCommand(CommandCode::SetMode, QByteArray(1, char(ModeByte::ModeNight)));
    if (mode == QLatin1String("off"))
        return sendCommand(CommandCode::SetMode, QByteArray(1, char(ModeByte::ModeOff)));
    return run.badUsage(tr("the mode is day, night or off, not %1").arg(mode));
}

int BoardCommands::brightness(const QStringList &levels)
{
    const SettingsStorage *settings = run.settings;
    int day = qBound(LowestBrightness, int(settings->dayBrightness), HighestBrightness);
    int night = qBound(LowestBrightness, int(settings->nightBrightness), HighestBrightness);
    if (!levels.isEmpty() && (!readLevel(levels.at(0), day) || !readLevel(levels.at(1), night)))
        return run.badUsage(tr("a brightness level is a number from %1 to %2")
                                .arg(LowestBrightness)
                                .arg(HighestBrightness));
    return sendCommand(CommandCode::SetBrightness, brightnessPayload(day, night));
}

bool BoardCommands::openLine()
{
    run.portFailed = false;
    return run.sender->openPort();
}

int BoardCommands::status()
{
    if (!openLine())
        return ExitCode::PortFailed;
    DataSender *sender = run.sender;
    bool allAnswered = true;
    const QList<DeviceRecord> devices = run.settings->deviceModel->devices();
    for (const DeviceRecord &device : devices) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, device.address, QByteArray());
        const std::optional<StatusAnswer> answer = readStatusAnswer(received);
        if (answer) {
            run.say(tr("%1 (address %2): %3, %4, %5 digits")
                        .arg(device.name)
                        .arg(device.address)
                        .arg(deviceTypeText(answer->type), boardStateText(answer->status))
                        .arg(answer->length));
        } else {
            allAnswered = false;
            run.say(tr("%1 (address %2): no answer").arg(device.name).arg(device.address));
        }
        if (!sender->isPortOpen())
            break;
    }
    const bool lost = !sender->isPortOpen();
    sender->closePort();
    if (lost)
        return ExitCode::PortFailed;
    return allAnswered ? ExitCode::Success : ExitCode::BoardFailed;
}

int BoardCommands::scan(bool save)
{
    if (!openLine())
        return ExitCode::PortFailed;
    DataSender *sender = run.sender;
    SettingsStorage *settings = run.settings;
    QList<QPair<int, StatusAnswer>> found;
    for (int address = FirstBusAddress; address <= LastBusAddress; ++address) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, quint8(address), QByteArray());
        if (const std::optional<StatusAnswer> answer = readStatusAnswer(received)) {
            found.append({address, *answer});
            run.say(tr("address %1: %2, %3, %4 digits")
                        .arg(address)
                        .arg(deviceTypeText(answer->type), boardStateText(answer->status))
                        .arg(answer->length));
        }
        if (!sender->isPortOpen())
            break;
    }
    const bool lost = !sender->isPortOpen();
    sender->closePort();
    if (lost)
        return ExitCode::PortFailed;
    if (found.isEmpty()) {
        run.say(tr("No board answered."));
        return ExitCode::BoardFailed;
    }
    if (!save)
        return ExitCode::Success;

    // The list the panel's scan would leave: one enabled row per answering
    // board, named after its address, on the scanned port.
    settings->deviceModel->clear();
    DeviceController controller(settings->deviceModel);
    for (const auto &[address, answer] : std::as_const(found)) {
        const QModelIndex row =
            controller.addDevice(true, address, QStringLiteral("Display_%1").arg(address),
                                 answer.type, answer.status, settings->port);
        controller.setLength(row, answer.length);
    }
    if (!settings->saveMainSettings()) {
        run.complain(tr("the board list could not be saved in %1").arg(QDir::currentPath()));
        return ExitCode::NotWritten;
    }
    run.say(tr("Saved %1 boards.").arg(found.size()));
    return ExitCode::Success;
}
