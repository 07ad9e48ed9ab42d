/*
 * Runs the board commands by driving the panel's own line operations and turning their outcome
 * into an exit code. The run object is shared, so each command clears its portFailed flag before
 * using the line and a port fault can be told from a silent board. Send, mode and brightness leave
 * the line to LineOperations and finish in exitCode(). Status and scan open and close it
 * themselves and print a line per board.
 */
#include "cli/BoardCommands.h"

#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "data/ConfigLock.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/SettingsStorage.h"
#include "operations/BusScan.h"
#include "operations/BusTools.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/StatusAnswer.h"

#include <QDir>

#include <optional>

namespace {

// The brightness sliders of the settings dialog span these levels, and a
// stored value beyond them is sent as the nearest end, as the dialog does.
constexpr int LowestBrightness = 0;
constexpr int HighestBrightness = 10;

// A status outside the four known values still gives a word, so the board's line is printed in
// full.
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

// Text that is no number also gives 0, which is a valid level, so ok must be tested besides the
// range: "0" and "10" pass, "11" and "abc" do not. The level is overwritten even on failure, so
// use it only after true.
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
    run.portFailed = false;
    // What the boards took is noted in main.ini only under the folder's lock;
    // a panel running on the folder meanwhile keeps its own note.
    ConfigLock lock(QDir::currentPath());
    // A refused lock does not stop the send; the boards still get the rates and only the note is
    // left out.
    const bool noted = lock.tryLock();
    if (noted && !lock.takenOver().isEmpty())
        run.complain(lock.takenOver());
    // Set on every send, false included, because the operations object is shared and would
    // otherwise keep an earlier value.
    LineOperations::instance()->setSentRatesKept(noted);
    // The panel's Send: cut-rate warnings, the rates into the journal, the
    // frames.
    const SendOutcome outcome = LineOperations::instance()->sendRates();
    if (!noted && outcome.reachedABoard())
        run.complain(tr("the rates sent are not noted as the ones the boards took, which the "
                        "rate check of the panel compares with: %1")
                         .arg(lock.refusal()));
    return exitCode(outcome.ok);
}

int BoardCommands::sendCommand(quint8 command, const QByteArray &payload)
{
    run.portFailed = false;
    return exitCode(LineOperations::instance()->sendCommand(command, payload));
}

int BoardCommands::exitCode(bool allAnswered) const
{
    // The port comes before the answers: a lost line also leaves boards unanswered, and
    // BoardFailed would then blame the boards.
    if (run.portFailed || run.sender->link()->lineWasLost())
        return ExitCode::PortFailed;
    return allAnswered ? ExitCode::Success : ExitCode::BoardFailed;
}

int BoardCommands::mode(const QString &mode)
{
    // The words match exactly, so "Day" is bad usage, and a wrong word returns before anything is
    // sent.
    quint8 byte = 0;
    if (mode == QLatin1String("day"))
        byte = ModeByte::ModeDay;
    else if (mode == QLatin1String("night"))
        byte = ModeByte::ModeNight;
    else if (mode == QLatin1String("off"))
        byte = ModeByte::ModeOff;
    else
        return run.badUsage(tr("the mode is day, night or off, not %1").arg(mode));
    run.portFailed = false;
    // The panel's mode change, journal included.
    return exitCode(LineOperations::instance()->switchMode(byte));
}

int BoardCommands::brightness(const QStringList &levels)
{
    const SettingsStorage *settings = run.settings;
    int day = qBound(LowestBrightness, int(settings->dayBrightness), HighestBrightness);
    int night = qBound(LowestBrightness, int(settings->nightBrightness), HighestBrightness);
    // The list must be empty or hold two levels, since the second is read without a size check.
    // Typed levels are refused where stored ones are bounded: a stored 14 is sent as 10, a typed
    // 14 is bad usage.
    if (!levels.isEmpty() && (!readLevel(levels.at(0), day) || !readLevel(levels.at(1), night)))
        return run.badUsage(tr("a brightness level is a number from %1 to %2")
                                .arg(LowestBrightness)
                                .arg(HighestBrightness));
    run.portFailed = false;
    return exitCode(LineOperations::instance()->sendBrightness(day, night));
}

int BoardCommands::status()
{
    run.portFailed = false;
    LineOperations *operations = LineOperations::instance();
    if (!operations->openLine())
        return ExitCode::PortFailed;
    // Taken before the boards are asked; answers carry no name and are matched to this list by
    // row.
    const QList<DeviceRecord> devices = run.settings->deviceModel->devices();
    const QList<std::optional<StatusAnswer>> answers =
        refreshStatus(run.sender, run.settings->deviceModel);
    const bool lost = run.sender->link()->lineWasLost();
    // Fewer answers than devices is already a failure: three good answers for five boards end in
    // BoardFailed, and the two rows without an entry print nothing.
    bool allAnswered = answers.size() == devices.size();
    for (qsizetype row = 0; row < answers.size(); ++row) {
        const DeviceRecord &device = devices.at(row);
        const std::optional<StatusAnswer> &answer = answers.at(row);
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
    }
    operations->closeLine();
    if (lost)
        return ExitCode::PortFailed;
    return allAnswered ? ExitCode::Success : ExitCode::BoardFailed;
}

int BoardCommands::scan(bool save, bool dropSilent)
{
    run.portFailed = false;
    // The panel's own scan, so that the boards it finds get what the panel
    // gives them (one currency per name among them).
    BusScan walk(run.sender, run.settings);
    if (!walk.open())
        return ExitCode::PortFailed;
    walk.run(BusScan::Pause(), [this](const BusScan::Found &board) {
        run.say(tr("address %1: %2, %3, %4 digits")
                    .arg(board.address)
                    .arg(deviceTypeText(board.answer.type), boardStateText(board.answer.status))
                    .arg(board.answer.length));
    });
    walk.close();
    const QList<BusScan::Found> found = walk.found();
    // A lost line left addresses unasked, and a noisy one makes every answer
    // doubtful: neither is a list to keep.
    if (run.sender->link()->lineWasLost() || run.sender->link()->noiseBytes() > 0)
        return ExitCode::PortFailed;
    // This return must stay ahead of the saving, or dropSilent could empty the list after a scan
    // that nobody answered.
    if (found.isEmpty()) {
        run.say(tr("No board answered."));
        return ExitCode::BoardFailed;
    }
    // Without save, dropSilent has no effect.
    if (!save)
        return ExitCode::Success;
    if (dropSilent) {
        QList<DeviceRecord> rows = run.settings->deviceModel->devices();
        const QList<int> silent = walk.silentRows();
        // Goes from the last row to the first, as each removal moves the later rows up; this needs
        // silentRows() in ascending order. With rows 1 and 3 silent, removing 1 first would turn
        // row 3 into row 2, and the second removal would hit the wrong board.
        for (auto row = silent.crbegin(); row != silent.crend(); ++row)
            rows.removeAt(*row);
        run.settings->deviceModel->setDevices(rows);
    }
    if (!run.settings->saveMainSettings()) {
        run.complain(tr("the board list could not be saved in %1: %2; every file is as it was")
                         .arg(QDir::currentPath(), run.settings->saveProblem()));
        return ExitCode::NotWritten;
    }
    // Counts the boards that answered, not the rows of the list, which can also hold silent ones.
    run.say(tr("Saved %1 boards.").arg(found.size()));
    return ExitCode::Success;
}
