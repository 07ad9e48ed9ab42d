/*
 * Connects the command line with the head office link, on the branch side and on the office side.
 * Following checks the settings, starts the follower, feeds it the boards that fall silent and
 * then stays in an event loop until a stop signal arrives. Publishing settles the branches first,
 * then reads and guards the rates with the same RateCommands methods that import uses, and only
 * then hands both to HeadOffice. The results of HeadOffice become exit codes in one place,
 * exitCodeOf.
 */
#include "cli/OfficeCommands.h"

#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "cli/RateCommands.h"
#include "cli/RateImport.h"
#include "cli/StopSignals.h"
#include "data/CurrencyNamesValues.h"
#include "data/SettingsStorage.h"
#include "office/BranchFollower.h"
#include "office/HeadOffice.h"
#include "office/OfficeReport.h"
#include "office/OfficeSettings.h"
#include "operations/BoardWatch.h"
#include "operations/LineOperations.h"

#include <QDir>
#include <QEventLoop>

namespace {

// The exit status that tells the caller how a head office's command ended.
int exitCodeOf(OfficeResult result)
{
    switch (result) {
    case OfficeResult::Done:
        return ExitCode::Success;
    case OfficeResult::BadSettings:
        return ExitCode::BadUsage;
    case OfficeResult::BrokerFailed:
        return ExitCode::BrokerFailed;
    case OfficeResult::NotRecorded:
        return ExitCode::NotWritten;
    case OfficeResult::BranchesBehind:
        return ExitCode::BoardFailed;
    }
    // Reached only by a value outside the cases above. Leaving out a default lets a compiler point
    // at a result that was added without its exit code.
    return ExitCode::BadUsage;
}

} // namespace

OfficeCommands::OfficeCommands(CliRun &run) : run(run) {}

int OfficeCommands::follow(bool yes)
{
    OfficeSettings office = OfficeSettings::load();
    if (!office.isConfigured())
        return run.badUsage(tr("main.ini in %1 names no head office: set broker and branch in "
                               "its group [Office]")
                                .arg(QDir::currentPath()));
    // Nobody is there to agree, and sending unasked what the office wants
    // asked about would overrule it: only the caller may decide that.
    if (office.apply == ApplyMode::Confirm && !yes)
        return run.badUsage(tr("main.ini asks to confirm every version (apply=confirm), and "
                               "follow has nobody to ask; give --yes to send every newer "
                               "version unasked, or set apply=auto"));
    // follow holds the folder's lock for as long as it runs.
    LineOperations::instance()->setSentRatesKept(true);
    BranchFollower follower(office);
    // The answer is yes without asking: with apply=confirm this point is reached only when the
    // caller gave --yes.
    follower.setQuestion([](const RatesMessage &) { return true; });
    QString problem;
    if (!follower.start(problem))
        return run.badUsage(problem);
    // The watch is declared after the follower and so is destroyed before it; its signal handler
    // refers to both, and they outlive the loop below.
    BoardWatch watch;
    watch.setIntervalSeconds(run.settings->watchIntervalSeconds);
    QObject::connect(&watch, &BoardWatch::silentBoardsChanged, &follower,
                     [&] { follower.setSilentBoards(watch.silentBoards()); });
    QEventLoop loop;
    StopSignals stop;
    // The stop signal is what ends the loop below with the closing message and a success status,
    // so following is refused when it cannot be caught.
    if (!stop.isArmed()) {
        run.complain(tr("cannot catch SIGINT and SIGTERM; not following"));
        return ExitCode::BadUsage;
    }
    QObject::connect(&stop, &StopSignals::stopRequested, &loop, &QEventLoop::quit);
    loop.exec();
    run.say(tr("Stopped following the head office."));
    return ExitCode::Success;
}

int OfficeCommands::publish(const QString &fileName, const QString &branch,
                            const QString &branchList, bool force)
{
    // Starts with the single name; a list file, when given, replaces it. The caller has already
    // refused both together and neither of them.
    QStringList branches{branch};
    if (!branchList.isEmpty()) {
        const BranchListFile read = readBranchListFile(branchList);
        if (read.unreadable)
            return run.badUsage(read.problem);
        // One bad entry stops the whole publication, so no branch gets rates while others of the
        // same list are left out.
        if (!read.problem.isEmpty())
            return run.badUsage(tr("%1; nothing was published").arg(read.problem));
        branches = read.branches;
    } else if (const QString problem = branchNameProblem(branch); !problem.isEmpty()) {
        return run.badUsage(problem);
    }

    RateImport rates;
    QString source;
    RateCommands reader(run);
    // The last argument only changes the wording of the messages to "nothing was published"; the
    // reading is the same as for import.
    if (!reader.readRateFile(fileName, rates, source, true))
        return ExitCode::BadUsage;
    // The head office's own currency list holds the rates it works with; a
    // file far from them is a bad download rather than the market.
    if (!force && !reader.passesRateGuard(rates, source, true))
        return ExitCode::BadUsage;
    QList<OfficeRate> published;
    // An imported rate carries just the row of its currency, so the name to publish is looked up
    // in the currency list.
    for (const ImportedRate &rate : std::as_const(rates.rates))
        published.append({run.settings->currencyModel->nameAt(rate.row), rate.buy, rate.sell});
    // The temporary HeadOffice lives until the whole expression is done, so both callbacks stay
    // valid while it publishes.
    return exitCodeOf(HeadOffice([this](const QString &line) { run.say(line); },
                                 [this](const QString &text) { run.complain(text); })
                          .publish(branches, published));
}

int OfficeCommands::offices()
{
    return exitCodeOf(HeadOffice([this](const QString &line) { run.say(line); },
                                 [this](const QString &text) { run.complain(text); })
                          .offices());
}
