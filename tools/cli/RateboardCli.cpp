/*
 * Runs one command of the command line and turns its outcome into an exit code. The options are
 * checked first, then the configuration folder is entered, a writing command takes the lock, and
 * only after that are the settings loaded and the command carried out. Commands to the boards use
 * the shared sender, whose error reporter sets portFailed; this is how a broken port is told from
 * a board that did not answer. Rates go from a file or the arguments through a complete check into
 * the currency model and are then saved, or are handed to the head office part for publishing.
 * Results and log entries go to one stream, complaints to the other.
 */
#include "tools/cli/RateboardCli.h"

#include "data/ConfigLock.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "office/BranchFollower.h"
#include "office/OfficeSettings.h"
#include "protocol/BusScan.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/Payloads.h"
#include "protocol/StatusAnswer.h"
#include "tools/cli/HeadOffice.h"
#include "tools/cli/OfficeReport.h"
#include "tools/cli/RateImport.h"
#include "tools/cli/StopSignals.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <optional>

namespace {

// The brightness sliders of the settings dialog span these levels, and a
// stored value beyond them is sent as the nearest end, as the dialog does.
constexpr int LowestBrightness = 0;
constexpr int HighestBrightness = 10;
// Another script's write of the folder takes a moment; a panel holds the lock
// for as long as it runs.
constexpr int ScriptWriteWaitMs = 2000;

// Decides whether run takes the lock. A new command that saves settings has to be added here, or
// it would write while a panel runs on the folder; scan counts only when it saves.
bool isWriteCommand(const QString &command, bool save)
{
    // follow writes the rates it takes, for as long as it runs.
    return command == QLatin1String("set-rate") || command == QLatin1String("import") ||
           command == QLatin1String("follow") || (command == QLatin1String("scan") && save);
}

// Names the context itself, because a free function has no tr of its own. A state outside the four
// known ones, which a board may report, becomes Unknown.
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

// The names are in row order, so the position of a name in the list is its row in the model.
QStringList currencyNames(const CurrencyNamesValues *currencies)
{
    QStringList names;
    for (int row = 0; row < currencies->rowCount(); ++row)
        names.append(currencies->nameAt(row));
    return names;
}

// Takes whole numbers from 0 to 10: 10 passes, 11 and 5.5 do not. level is overwritten even on
// false, so callers must go by the result.
bool readLevel(const QString &text, int &level)
{
    bool ok = false;
    level = text.toInt(&ok);
    return ok && level >= LowestBrightness && level <= HighestBrightness;
}

} // namespace

// Starting from the current folder makes --config optional. settings and sender are set in run, so
// the commands cannot be called before it.
RateboardCli::RateboardCli(std::FILE *out, std::FILE *err)
    : out(out), err(err), folder(QDir::currentPath())
{}

// One translatable text. Levels, addresses and exit codes are written out in it by hand, so a
// change to the constants or commands has to be repeated here.
QString RateboardCli::usage()
{
    return tr("usage: rateboard-cli [--config DIR] COMMAND [ARGUMENTS]\n"
              "\n"
              "Works on the configuration of the panel in DIR (main.ini and devices/),\n"
              "by default the current folder.\n"
              "\n"
              "Commands that talk to the boards:\n"
              "  send                    send the stored rates to every enabled board,\n"
              "                          and the date and time to clocks\n"
              "  mode day|night|off      switch every enabled board\n"
              "  brightness [DAY NIGHT]  send the day and night brightness (levels 0 to 10);\n"
              "                          without arguments the levels stored by the panel\n"
              "  status                  ask every listed board for its kind, mode and digits\n"
              "  scan [--save]           ask addresses 0 to 31 and print the boards that\n"
              "                          answer; --save replaces the board list with them\n"
              "Commands on the rates:\n"
              "  rates                   print the rates as CSV: currency,buy,sell\n"
              "  set-rate CUR BUY SELL   store the buy and sell rate of one currency\n"
              "  import FILE|-           store the rates of a CSV file (or standard input),\n"
              "                          one line per currency: currency,buy,sell; fields\n"
              "                          may be quoted or separated by semicolons. One bad\n"
              "                          line stores nothing.\n"
              "Following the head office ([Office] in main.ini):\n"
              "  follow [--yes]          take every newer version of this branch's rates,\n"
              "                          send it to the boards and report back, until\n"
              "                          SIGINT or SIGTERM; with apply=confirm only with\n"
              "                          --yes, which sends every version unasked\n"
              "Commands of a head office (broker, ca and credentials of the group\n"
              "\"Office\" of main.ini):\n"
              "  publish --branch NAME FILE|-\n"
              "                          publish the rates of a CSV file (as import reads\n"
              "                          it) to the branch, with a version one above the\n"
              "                          newest the broker or this folder knows\n"
              "  publish --all LIST FILE|-\n"
              "                          the same to every branch named in the file LIST,\n"
              "                          one name a line (# starts a comment)\n"
              "  offices                 print per branch the version published, the\n"
              "                          version applied, when, and the boards that failed\n"
              "\n"
              "A rate has at most five digits and one decimal separator, not in front and\n"
              "not after the fifth digit; a full stop is stored as the decimal comma.\n"
              "Commands that write the configuration refuse while a panel runs on DIR.\n"
              "The log entries go to standard output, errors to standard error.\n"
              "\n"
              "Exit codes:\n"
              "  0  success\n"
              "  1  a board failed: it did not answer its first try (send, mode,\n"
              "     brightness), did not answer at all (status), or no board answered (scan)\n"
              "  2  the port could not be opened, or the line was lost\n"
              "  3  bad usage or bad input (unknown command, bad rate, bad line of a file)\n"
              "  4  the configuration was not written: a panel runs on the folder, or the\n"
              "     files could not be saved\n"
              "  5  the broker could not be reached, refused the login, or did not\n"
              "     acknowledge the publication\n"
              "offices ends with 1 when a branch has not applied the version published\n"
              "last, or one of its boards did not take it.\n");
}

// Reads the options, prepares the folder and the shared objects, and runs the command. Wrong usage
// found in the options returns before the folder is entered or a lock is taken.
int RateboardCli::run(const QStringList &arguments)
{
    QStringList positional;
    // Options may stand before or after the command. They are handled from left to right, so
    // --help ends the run only if no bad option stands before it.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            say(usage().trimmed());
            return ExitCode::Success;
        }
        if (argument == QLatin1String("--config")) {
            if (i + 1 >= arguments.size())
                return badUsage(tr("--config needs a folder"));
            // Takes the next argument whatever it looks like: after --config even --save is read
            // as a folder name. When an option is repeated, the last value counts.
            folder = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--config="))) {
            // Cuts the nine characters of the option, so --config=/srv/panel gives /srv/panel.
            folder = argument.mid(int(qstrlen("--config=")));
        } else if (argument == QLatin1String("--save")) {
            save = true;
        } else if (argument == QLatin1String("--branch") || argument == QLatin1String("--all")) {
            if (i + 1 >= arguments.size())
                return badUsage(tr("%1 needs a value").arg(argument));
            (argument == QLatin1String("--branch") ? branch : branchList) = arguments.at(++i);
        } else if (argument == QLatin1String("--yes")) {
            yes = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            // A lone - does not match and becomes a positional argument, which import and publish
            // read as standard input.
            return badUsage(tr("unknown option %1").arg(argument));
        } else {
            positional.append(argument);
        }
    }
    if (positional.isEmpty())
        return badUsage(tr("no command given"));
    // The first positional argument is the command; takeFirst leaves just its own arguments for
    // the count check in runCommand.
    const QString command = positional.takeFirst();
    if (save && command != QLatin1String("scan"))
        return badUsage(tr("--save belongs to scan"));
    // Unequal means exactly one side holds: publish without a target, or a target without publish.
    // An empty value counts as not given.
    if ((!branch.isEmpty() || !branchList.isEmpty()) != (command == QLatin1String("publish")))
        return badUsage(command == QLatin1String("publish")
                            ? tr("publish needs --branch NAME or --all LIST")
                            : tr("--branch and --all belong to publish"));
    if (!branch.isEmpty() && !branchList.isEmpty())
        return badUsage(tr("publish takes either --branch or --all"));
    if (yes && command != QLatin1String("follow"))
        return badUsage(tr("--yes belongs to follow"));
    // The settings are asked for below without naming a folder, so the working directory has to be
    // right first. Relative file names given to import or publish are also looked up from here on
    // in this folder.
    if (!QDir(folder).exists() || !QDir::setCurrent(folder))
        return badUsage(tr("no such folder: %1").arg(folder));

    // Held until the files are written, and taken before they are read, so
    // that a panel starting meanwhile waits and then reads what was written.
    std::optional<ConfigLock> lock;
    // The lock is a local of run, so it is held while runCommand works and released on return; for
    // follow that is the whole time it runs.
    if (isWriteCommand(command, save)) {
        lock.emplace(QDir::currentPath());
        if (!lock->tryLock(ScriptWriteWaitMs)) {
            // LockFailedError means that somebody else holds the lock. Other errors mean the lock
            // file could not be made, for instance in a folder without write permission, where
            // waiting for a panel to close would not help.
            if (lock->error() != QLockFile::LockFailedError) {
                complain(tr("cannot make the lock file in %1; nothing was written")
                             .arg(QDir::currentPath()));
                return ExitCode::NotWritten;
            }
            complain(tr("%1; nothing was written. A panel writes its own rates back when it "
                        "closes: close it first.")
                         .arg(lock->refusal()));
            return ExitCode::NotWritten;
        }
        // The lock was obtained all the same, so this is only told and the command goes on.
        if (!lock->takenOver().isEmpty())
            complain(lock->takenOver());
    }

    settings = SettingsStorage::instance();
    warnLoadProblems();
    sender = DataSender::instance();
    // sendCommand returns just a bool, so the flag set here is what separates exit code 2 from 1.
    // The shared sender keeps a function that refers to this object, so the object has to live as
    // long as the sender may report errors.
    sender->setErrorReporter([this](const QString &, const QString &text) {
        portFailed = true;
        complain(text);
    });
    // Connected before the command starts, so that the entries it causes are printed.
    connectLog();
    return runCommand(command, positional);
}

// A command matches only together with its number of arguments. With a wrong number it falls
// through to the end, where the list of known names decides between the two messages.
int RateboardCli::runCommand(const QString &command, const QStringList &arguments)
{
    const auto expect = [&](int count) { return arguments.size() == count; };
    if (command == QLatin1String("send") && expect(0))
        return sendCommand(CommandCode::SendData, QByteArray());
    if (command == QLatin1String("mode") && expect(1))
        return sendMode(arguments);
    if (command == QLatin1String("brightness") && (expect(0) || expect(2)))
        return sendBrightness(arguments);
    if (command == QLatin1String("status") && expect(0))
        return status();
    if (command == QLatin1String("scan") && expect(0))
        return scan();
    if (command == QLatin1String("rates") && expect(0))
        return printRates();
    if (command == QLatin1String("set-rate") && expect(3))
        return setRate(arguments);
    if (command == QLatin1String("import") && expect(1))
        return importRates(arguments.first());
    if (command == QLatin1String("publish") && expect(1))
        return publishRates(arguments.first());
    if (command == QLatin1String("offices") && expect(0))
        return HeadOffice([this](const QString &line) { say(line); },
                          [this](const QString &text) { complain(text); })
            .offices();
    if (command == QLatin1String("follow") && expect(0))
        return follow();
    // Has to name each command handled above; one left out would be called unknown when only its
    // arguments are wrong.
    static const QStringList known = {
        QStringLiteral("send"),     QStringLiteral("mode"),   QStringLiteral("brightness"),
        QStringLiteral("status"),   QStringLiteral("scan"),   QStringLiteral("rates"),
        QStringLiteral("set-rate"), QStringLiteral("import"), QStringLiteral("follow"),
        QStringLiteral("publish"),  QStringLiteral("offices")};
    if (known.contains(command))
        return badUsage(tr("wrong arguments for %1").arg(command));
    return badUsage(tr("unknown command %1").arg(command));
}

int RateboardCli::sendCommand(quint8 command, QByteArray payload)
{
    // Cleared first, so that an error from earlier does not count for this command.
    portFailed = false;
    const bool ok = sender->sendCommand(command, payload);
    // Asked before ok, so that a port error is reported as such and not as a board that failed.
    if (portFailed)
        return ExitCode::PortFailed;
    return ok ? ExitCode::Success : ExitCode::BoardFailed;
}

int RateboardCli::sendMode(const QStringList &arguments)
{
    // The word has to match exactly: Day in capitals is refused as bad usage.
    const QString mode = arguments.first();
    if (mode == QLatin1String("day"))
        return sendCommand(CommandCode::SetMode, QByteArray(1, char(ModeByte::ModeDay)));
    if (mode == QLatin1String("night"))
        return sendCommand(CommandCode::SetMode, QByteArray(1, char(ModeByte::ModeNight)));
    if (mode == QLatin1String("off"))
        return sendCommand(CommandCode::SetMode, QByteArray(1, char(ModeByte::ModeOff)));
    return badUsage(tr("the mode is day, night or off, not %1").arg(mode));
}

int RateboardCli::sendBrightness(const QStringList &arguments)
{
    // Stored levels are pulled into the range, given ones are refused outside it: a stored 14 is
    // sent as 10, while 14 as an argument is bad usage. Arguments come both or not at all, as
    // runCommand has checked.
    int day = qBound(LowestBrightness, int(settings->dayBrightness), HighestBrightness);
    int night = qBound(LowestBrightness, int(settings->nightBrightness), HighestBrightness);
    if (!arguments.isEmpty() &&
        (!readLevel(arguments.at(0), day) || !readLevel(arguments.at(1), night)))
        return badUsage(tr("a brightness level is a number from %1 to %2")
                            .arg(LowestBrightness)
                            .arg(HighestBrightness));
    return sendCommand(CommandCode::SetBrightness, brightnessPayload(day, night));
}

// For the commands that send single frames and keep the port open between them. After true the
// caller has to close the port; sendCommand is used without this.
bool RateboardCli::openLine()
{
    portFailed = false;
    return sender->openPort();
}

// Asks the listed boards one after the other and prints each result at once. An empty list is a
// success, since no board failed to answer.
int RateboardCli::status()
{
    if (!openLine())
        return ExitCode::PortFailed;
    bool allAnswered = true;
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    for (const DeviceRecord &device : devices) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, device.address, QByteArray());
        // Empty when what came back is not a readable status answer, so silence and a garbled
        // answer are both told as no answer.
        const std::optional<StatusAnswer> answer = readStatusAnswer(received);
        if (answer) {
            say(tr("%1 (address %2): %3, %4, %5 digits")
                    .arg(device.name)
                    .arg(device.address)
                    .arg(deviceTypeText(answer->type), boardStateText(answer->status))
                    .arg(answer->length));
        } else {
            allAnswered = false;
            say(tr("%1 (address %2): no answer").arg(device.name).arg(device.address));
        }
        // A port that is no longer open means the line was lost. Going on would report the
        // remaining boards as silent, although they were not asked.
        if (!sender->isPortOpen())
            break;
    }
    // Read before closePort, after which the port would look lost in every case.
    const bool lost = !sender->isPortOpen();
    sender->closePort();
    if (lost)
        return ExitCode::PortFailed;
    return allAnswered ? ExitCode::Success : ExitCode::BoardFailed;
}

// Asks every address of the bus, listed or not, and keeps the answers with their addresses. The
// stored list is touched only after the whole bus was asked without losing the line, and only with
// --save.
int RateboardCli::scan()
{
    if (!openLine())
        return ExitCode::PortFailed;
    QList<QPair<int, StatusAnswer>> found;
    for (int address = FirstBusAddress; address <= LastBusAddress; ++address) {
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, quint8(address), QByteArray());
        if (const std::optional<StatusAnswer> answer = readStatusAnswer(received)) {
            found.append({address, *answer});
            // Printed while the scan runs, so boards found before a lost line have been shown even
            // though the command then fails.
            say(tr("address %1: %2, %3, %4 digits")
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
    // Comes before the saving, so that a scan with no answer, such as one with the cable
    // unplugged, does not replace the board list with an empty one.
    if (found.isEmpty()) {
        say(tr("No board answered."));
        return ExitCode::BoardFailed;
    }
    if (!save)
        return ExitCode::Success;

    // The list the panel's scan would leave: one enabled row per answering
    // board, named after its address, on the scanned port.
    settings->deviceModel->clear();
    // Adds the rows to the model cleared above. A board at address 7 becomes Display_7; its digits
    // are set in a second call, through the index that addDevice returns.
    DeviceController controller(settings->deviceModel);
    for (const auto &[address, answer] : std::as_const(found)) {
        const QModelIndex row =
            controller.addDevice(true, address, QStringLiteral("Display_%1").arg(address),
                                 answer.type, answer.status, settings->port);
        controller.setLength(row, answer.length);
    }
    // Until here only the model in memory has changed; this call brings the new list to disk.
    if (!settings->saveMainSettings()) {
        complain(tr("the board list could not be saved in %1").arg(QDir::currentPath()));
        return ExitCode::NotWritten;
    }
    say(tr("Saved %1 boards.").arg(found.size()));
    return ExitCode::Success;
}

int RateboardCli::printRates()
{
    const CurrencyNamesValues *currencies = settings->currencyModel;
    say(QStringLiteral("currency,buy,sell"));
    for (int row = 0; row < currencies->rowCount(); ++row) {
        // Reads the text the model gives for display, so the output has the rates as the model
        // shows them.
        const auto cell = [&](int column) {
            return currencies->index(row, column).data().toString();
        };
        say(rateCsvLine(cell(CurrencyNamesValues::ColName), cell(CurrencyNamesValues::ColBuy),
                        cell(CurrencyNamesValues::ColSell)));
    }
    return ExitCode::Success;
}

// Checks its three arguments against the known currencies and then shares the storing with import.
// The empty source leaves out the closing line that names a file.
int RateboardCli::setRate(const QStringList &arguments)
{
    const RateImport rates = readRateArguments(arguments.at(0), arguments.at(1), arguments.at(2),
                                               currencyNames(settings->currencyModel));
    if (!rates.ok())
        return badUsage(rates.problem);
    return storeRates(rates, QString());
}

// Reads and checks the whole file before the caller does anything with it, so one bad line stops
// the entire import or publication. On false the reason has been told, and rates may hold a
// partial result that must not be used. forPublishing only chooses the wording.
bool RateboardCli::readRateFile(const QString &fileName, RateImport &rates, QString &source,
                                bool forPublishing)
{
    const bool standardInput = fileName == QLatin1String("-");
    // Standard input is opened through its stream and needs no file name, so the name stays empty
    // then.
    QFile file(standardInput ? QString() : fileName);
    const bool opened =
        standardInput ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        complain(tr("cannot read %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    source = standardInput ? tr("standard input") : fileName;
    rates =
        readRateImport(QString::fromUtf8(file.readAll()), currencyNames(settings->currencyModel));
    if (!rates.ok()) {
        // The two endings are whole sentences and not joined from parts, so that each can be
        // translated by itself.
        complain((forPublishing ? tr("%1, line %2: %3; nothing was published")
                                : tr("%1, line %2: %3; nothing was stored"))
                     .arg(source)
                     .arg(rates.badLine)
                     .arg(rates.problem));
        return false;
    }
    // A feed that delivered nothing (a failed download piped in) is no
    // reason to report success.
    if (rates.rates.isEmpty()) {
        complain((forPublishing ? tr("%1 holds no rates; nothing was published")
                                : tr("%1 holds no rates; nothing was stored"))
                     .arg(source));
        return false;
    }
    return true;
}

int RateboardCli::importRates(const QString &fileName)
{
    RateImport rates;
    QString source;
    if (!readRateFile(fileName, rates, source, false))
        return ExitCode::BadUsage;
    return storeRates(rates, source);
}

int RateboardCli::publishRates(const QString &fileName)
{
    // Starts with the single branch, which is empty when --all was given; the names from the list
    // then replace it.
    QStringList branches{branch};
    if (!branchList.isEmpty()) {
        QFile list(branchList);
        if (!list.open(QIODevice::ReadOnly))
            return badUsage(tr("cannot read %1: %2").arg(branchList, list.errorString()));
        const BranchList read = readBranchList(QString::fromUtf8(list.readAll()));
        if (!read.ok())
            return badUsage(read.badLine == 0
                                ? tr("%1: %2; nothing was published").arg(branchList, read.problem)
                                : tr("%1, line %2: %3; nothing was published")
                                      .arg(branchList)
                                      .arg(read.badLine)
                                      .arg(read.problem));
        branches = read.branches;
    } else if (const QString problem = branchNameProblem(branch); !problem.isEmpty()) {
        return badUsage(problem);
    }

    // Read after the branch names are checked, so a wrong name is told before standard input is
    // consumed.
    RateImport rates;
    QString source;
    if (!readRateFile(fileName, rates, source, true))
        return ExitCode::BadUsage;
    // The import refers to currencies by their row in this folder's model. Rows mean nothing to a
    // branch with another list, so the names go into the message.
    QList<OfficeRate> published;
    for (const ImportedRate &rate : std::as_const(rates.rates))
        published.append({settings->currencyModel->nameAt(rate.row), rate.buy, rate.sell});
    // The temporary object lives until publish has returned, and publish waits for the broker
    // itself, so callbacks that refer to this are enough.
    return HeadOffice([this](const QString &line) { say(line); },
                      [this](const QString &text) { complain(text); })
        .publish(branches, published);
}

// Puts already checked rates into the model, saves once for all of them, and prints them only
// after the save succeeded. An import of three currencies prints three lines and then the count
// with the source.
int RateboardCli::storeRates(const RateImport &rates, const QString &source)
{
    CurrencyNamesValues *currencies = settings->currencyModel;
    for (const ImportedRate &rate : rates.rates) {
        currencies->setData(currencies->index(rate.row, CurrencyNamesValues::ColBuy), rate.buy);
        currencies->setData(currencies->index(rate.row, CurrencyNamesValues::ColSell), rate.sell);
    }
    // On failure nothing has been printed yet, so the output never names a rate as stored that did
    // not reach the disk.
    if (!settings->saveStaticSettings()) {
        complain(tr("the rates could not be saved in %1").arg(QDir::currentPath()));
        return ExitCode::NotWritten;
    }
    for (const ImportedRate &rate : rates.rates)
        say(tr("%1: buy %2, sell %3").arg(currencies->nameAt(rate.row), rate.buy, rate.sell));
    if (!source.isEmpty())
        say(tr("Stored %1 rates from %2.").arg(rates.rates.size()).arg(source));
    return ExitCode::Success;
}

// Follows the head office until a stop signal. The event loop at the end does the waiting, and the
// follower works from within it.
int RateboardCli::follow()
{
    OfficeSettings office = OfficeSettings::load();
    if (!office.isConfigured())
        return badUsage(tr("main.ini in %1 names no head office: set broker and branch in its "
                           "group [Office]")
                            .arg(QDir::currentPath()));
    // Nobody is there to agree, and sending unasked what the office wants
    // asked about would overrule it: only the caller may decide that.
    if (office.apply == ApplyMode::Confirm && !yes)
        return badUsage(tr("main.ini asks to confirm every version (apply=confirm), and follow "
                           "has nobody to ask; give --yes to send every newer version unasked, "
                           "or set apply=auto"));
    BranchFollower follower(office);
    // Agrees to every version. This is reached only when the settings do not ask for confirmation
    // or the caller gave --yes.
    follower.setQuestion([](const RatesMessage &) { return true; });
    QString problem;
    // The follower says itself why it cannot start; such a problem ends the command as bad usage.
    if (!follower.start(problem))
        return badUsage(problem);
    QEventLoop loop;
    StopSignals stop;
    // Without the signal handling the loop would have no orderly end: a signal would kill the
    // process before the destructors run and the lock is released.
    if (!stop.isArmed()) {
        complain(tr("cannot catch SIGINT and SIGTERM; not following"));
        return ExitCode::BadUsage;
    }
    QObject::connect(&stop, &StopSignals::stopRequested, &loop, &QEventLoop::quit);
    // Blocks here while versions are taken and sent. The follower, the loop and the signal object
    // are locals and are destroyed after it, in reverse order.
    loop.exec();
    say(tr("Stopped following the head office."));
    return ExitCode::Success;
}

// Prints each entry as it is added, taking the last row of the log, since new entries come at its
// end. Each call adds another connection, so a second one would print the entries twice.
void RateboardCli::connectLog()
{
    LogModel *log = LogModel::instance();
    QObject::connect(log, &LogModel::itemAdded, log,
                     [this, log] { say(log->index(log->rowCount() - 1).data().toString()); });
}

// Problems met while loading are only told; the command still runs with the settings that could be
// read.
void RateboardCli::warnLoadProblems()
{
    for (const QString &problem : settings->loadProblems())
        complain(problem);
}

// Returns the code, so that a caller can complain and leave in one statement.
int RateboardCli::badUsage(const QString &text)
{
    complain(text);
    return ExitCode::BadUsage;
}

// Flushes each line, so that a script reading through a pipe sees it at once; follow may otherwise
// hold its output back for hours. The text is an argument and not the format, so a percent sign in
// it is printed as it is.
void RateboardCli::say(const QString &line)
{
    std::fprintf(out, "%s\n", line.toLocal8Bit().constData());
    std::fflush(out);
}

// The program name in front tells a script's reader which program complained, since standard error
// is often shared.
void RateboardCli::complain(const QString &text)
{
    std::fprintf(err, "rateboard-cli: %s\n", text.toLocal8Bit().constData());
    std::fflush(err);
}
