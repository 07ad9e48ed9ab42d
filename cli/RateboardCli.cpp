/*
 * Turns a command line into one command run on one configuration folder. Arguments are split into
 * options and positional words, then checked for options that do not belong to the command, before
 * the folder is touched. After that the order matters: change to the folder, take its lock if the
 * command writes, load the settings, hook up error and log output, and dispatch. The command
 * objects share one CliRun, which carries the settings, the sender and the output, and the number
 * they return becomes the exit code.
 */
#include "cli/RateboardCli.h"

#include "cli/BoardCommands.h"
#include "cli/JournalCommands.h"
#include "cli/OfficeCommands.h"
#include "cli/RateCommands.h"
#include "cli/ReferenceCommands.h"
#include "data/ConfigLock.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "protocol/DataSender.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>

#include <optional>

namespace {

// Another script's write of the folder takes a moment; a panel holds the lock
// for as long as it runs.
constexpr int ScriptWriteWaitMs = 2000;

// Tells whether run must take the folder's lock. The same command can fall on either side: scan
// writes only with --save, and fetch writes unless --dry-run is given. A command left out here
// runs without a lock from run, so one that gains a write has to be added.
bool isWriteCommand(const QString &command, bool save, bool dryRun)
{
    // follow writes the rates it takes, for as long as it runs.
    return command == QLatin1String("set-rate") || command == QLatin1String("import") ||
           command == QLatin1String("follow") || (command == QLatin1String("scan") && save) ||
           (command == QLatin1String("fetch") && !dryRun);
}

} // namespace

// Only the output streams are known at this point; run fills in the settings and the sender once
// the folder is settled.
RateboardCli::RateboardCli(std::FILE *out, std::FILE *err) : cli(out, err) {}

// The whole text is one translation unit, looked up by its exact English wording, so a change to
// any line needs the translations updated too. Limits and exit codes are written out here as plain
// numbers and do not follow the constants in the code; they have to be changed together.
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
              "  scan [--save [--drop-silent]]\n"
              "                          ask addresses 0 to 31 and print the boards that\n"
              "                          answer; --save takes them into the board list (a\n"
              "                          listed board keeps its set-up), where listed boards\n"
              "                          that did not answer stay unless --drop-silent\n"
              "Commands on the rates:\n"
              "  rates                   print the rates as CSV: currency,buy,sell\n"
              "  set-rate CUR BUY SELL   store the buy and sell rate of one currency\n"
              "  import [--force] FILE|-\n"
              "                          store the rates of a CSV file (or standard input),\n"
              "                          one line per currency: currency,buy,sell; fields\n"
              "                          may be quoted or separated by semicolons. One bad\n"
              "                          line stores nothing, nor does a rate that moves\n"
              "                          further from the stored one than [RateGuard]\n"
              "                          maxChangePercent of main.ini allows (default 10),\n"
              "                          unless --force is given\n"
              "  fetch [--dry-run] [--force] [--from URL|FILE]\n"
              "                          take the rates from the reference of [Reference]\n"
              "                          in main.ini (or the address or file given) under\n"
              "                          the margins and rounding of [ReferenceRules]:\n"
              "                          prints old -> new for every rate it changes and\n"
              "                          stores them as import does; --dry-run stores\n"
              "                          nothing. A stale, unreachable, broken or larger\n"
              "                          than 1048576 bytes feed stores nothing\n"
              "The journal (journal/ of the folder):\n"
              "  journal verify [--from DAY]\n"
              "                          check that no line was edited, inserted or\n"
              "                          removed; ends with 1 and names the first line\n"
              "                          that is not whole\n"
              "  journal at \"YYYY-MM-DD HH:MM[:SS]\"\n"
              "                          the rates every board showed at that moment,\n"
              "                          since when and where they came from\n"
              "  journal export [--from DAY] [--to DAY]\n"
              "                          every board's rates of each send as CSV: time,\n"
              "                          board,address,currency,buy,sell,source,user,outcome\n"
              "Following the head office ([Office] in main.ini):\n"
              "  follow [--yes]          take every newer version of this branch's rates,\n"
              "                          send it to the boards and report back, until\n"
              "                          SIGINT or SIGTERM; with apply=confirm only with\n"
              "                          --yes, which sends every version unasked\n"
              "Commands of a head office (broker, ca and credentials of the group\n"
              "\"Office\" of main.ini):\n"
              "  publish [--force] --branch NAME FILE|-\n"
              "                          publish the rates of a CSV file (as import reads\n"
              "                          and guards it) to the branch, with a version one\n"
              "                          above the newest the broker or this folder knows,\n"
              "                          at most 9007199254740991\n"
              "  publish [--force] --all LIST FILE|-\n"
              "                          the same to every branch named in the file LIST,\n"
              "                          one name a line (# starts a comment)\n"
              "  offices                 print per branch the version published, the\n"
              "                          version applied, when, and the boards that failed\n"
              "\n"
              "A rate has at most five digits and one decimal separator, not in front and\n"
              "not after the fifth digit; a full stop is stored as the decimal comma.\n"
              "A rate file and a branch list hold at most 1048576 bytes and 1024 characters\n"
              "a line.\n"
              "Commands that write the configuration refuse while a panel runs on DIR.\n"
              "The log entries go to standard output, errors to standard error.\n"
              "\n"
              "Exit codes:\n"
              "  0  success\n"
              "  1  a board failed: it did not answer its first try (send, mode,\n"
              "     brightness), did not answer at all (status), or no board answered (scan)\n"
              "  2  the port could not be opened, or the line was lost\n"
              "  3  bad usage or bad input (unknown command, bad rate, bad line of a file,\n"
              "     input too large, a rate the guard refuses, no version left for a branch)\n"
              "  4  the configuration was not written: another program holds the folder's\n"
              "     lock, or the files could not be saved; nothing was published\n"
              "  5  the broker could not be reached, refused the login, or did not\n"
              "     acknowledge the publication\n"
              "offices ends with 1 when a branch has not applied the version published\n"
              "last, or one of its boards did not take it.\n");
}

// Returns an exit code when the program should end here, after help or a usage error, and nothing
// when it should go on. Only in the second case are the option members filled in; the positional
// words are gathered along the way.
std::optional<int> RateboardCli::readArguments(const QStringList &arguments,
                                               QStringList &positional)
{
    // A value name, such as DIR, is what makes an option take a value; those declared without one
    // are plain flags.
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption save(QStringLiteral("save"));
    const QCommandLineOption dropSilent(QStringLiteral("drop-silent"));
    const QCommandLineOption branch(QStringLiteral("branch"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption all(QStringLiteral("all"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("SOURCE"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("DAY"));
    QCommandLineParser parser;
    parser.addOptions({config, save, dropSilent, branch, all, yes, force, dryRun, from, to});

    // Only "-h" and what starts with "--" are options: a lone "-" is standard
    // input, and anything else with one dash is for its command to judge (a
    // rate, a level). They are looked at in order, so that the first problem
    // is the one told and help wins only when asked for before it.
    QStringList options{QStringLiteral("rateboard-cli")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument != QLatin1String("-h") && !argument.startsWith(QLatin1String("--"))) {
            // With "mode night --config panel", the words mode and night end up here, while
            // --config and its value go to the parser.
            positional.append(argument);
            continue;
        }
        // Help ends the reading at once with success, even after a command name, and later
        // arguments are not looked at.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            cli.say(usage().trimmed());
            return ExitCode::Success;
        }
        // The name ends at the first equals sign: --from=a=b gives the name from, and the parser
        // gets the value a=b.
        const QString name = argument.mid(2).section(u'=', 0, 0);
        const bool valueFollows = !argument.contains(u'=');
        const bool takesValue = config.names().contains(name) || branch.names().contains(name) ||
                                all.names().contains(name) || from.names().contains(name) ||
                                to.names().contains(name);
        const bool isFlag = save.names().contains(name) || dropSilent.names().contains(name) ||
                            yes.names().contains(name) || force.names().contains(name) ||
                            dryRun.names().contains(name);
        // Refuses unknown names, and also a flag that is given a value: --save=1 is told as an
        // unknown option. A bare "--" has an empty name and is refused here as well.
        if (!takesValue && !(isFlag && valueFollows))
            return cli.badUsage(tr("unknown option %1").arg(argument));
        options.append(argument);
        if (takesValue && valueFollows) {
            // The value is the next argument whatever it looks like, so in "--branch --all" the
            // word --all is the branch name. An option that takes a value but stands last has none
            // and is an error.
            if (i + 1 >= arguments.size())
                return cli.badUsage(config.names().contains(name)
                                        ? tr("--config needs a folder")
                                        : tr("%1 needs a value").arg(argument));
            // Stepping over the value here keeps the loop from taking it for a command word or for
            // an option of its own.
            options.append(arguments.at(++i));
        }
    }
    // The parser sees only options that passed the checks above, paired with their values. If an
    // option is repeated, its last value counts.
    if (!parser.parse(options))
        return cli.badUsage(parser.errorText());
    // The folder is the one value with a default. The other values are empty when not given, so
    // run tells a missing option by its empty text, and an option given with an empty value counts
    // as missing.
    this->options.folder = parser.isSet(config) ? parser.value(config) : QDir::currentPath();
    this->options.save = parser.isSet(save);
    this->options.dropSilent = parser.isSet(dropSilent);
    this->options.branch = parser.value(branch);
    this->options.branchList = parser.value(all);
    this->options.yes = parser.isSet(yes);
    this->options.force = parser.isSet(force);
    this->options.dryRun = parser.isSet(dryRun);
    this->options.from = parser.value(from);
    this->options.to = parser.value(to);
    return std::nullopt;
}

// The steps run from cheap to lasting: usage errors end the run before the folder is changed,
// locked or loaded. Moving a check below the lock would make a mere typing error wait for another
// program.
int RateboardCli::run(const QStringList &arguments)
{
    QStringList positional;
    // The test asks whether there is a code, not whether it is zero, so the success code of help
    // ends the run as well.
    if (const std::optional<int> ended = readArguments(arguments, positional))
        return *ended;
    if (positional.isEmpty())
        return cli.badUsage(tr("no command given"));
    // Takes the command off the list, so that the argument counts checked in runCommand are those
    // after the command name.
    const QString command = positional.takeFirst();
    const QString &folder = options.folder;
    const QString &branch = options.branch;
    const QString &branchList = options.branchList;
    if (options.save && command != QLatin1String("scan"))
        return cli.badUsage(tr("--save belongs to scan"));
    // Asking for --save is enough, since the check above has already tied --save to scan.
    if (options.dropSilent && !options.save)
        return cli.badUsage(tr("--drop-silent belongs to scan --save"));
    // Both sides are yes or no, and they must agree: publish without a branch option fails, and so
    // does a branch option with another command. For "send --branch North" the left side is true
    // and the right side false, so the second message is told.
    if ((!branch.isEmpty() || !branchList.isEmpty()) != (command == QLatin1String("publish")))
        return cli.badUsage(command == QLatin1String("publish")
                                ? tr("publish needs --branch NAME or --all LIST")
                                : tr("--branch and --all belong to publish"));
    if (!branch.isEmpty() && !branchList.isEmpty())
        return cli.badUsage(tr("publish takes either --branch or --all"));
    if (options.yes && command != QLatin1String("follow"))
        return cli.badUsage(tr("--yes belongs to follow"));
    if (options.force && command != QLatin1String("import") &&
        command != QLatin1String("publish") && command != QLatin1String("fetch"))
        return cli.badUsage(tr("--force belongs to import, publish and fetch"));
    if (options.dryRun && command != QLatin1String("fetch"))
        return cli.badUsage(tr("--dry-run belongs to fetch"));
    // The same option means two things: an address or file for fetch, and a day for journal. Its
    // value is therefore not judged here but by the command.
    if (!options.from.isEmpty() && command != QLatin1String("fetch") &&
        command != QLatin1String("journal"))
        return cli.badUsage(tr("--from belongs to fetch and journal"));
    if (!options.to.isEmpty() && command != QLatin1String("journal"))
        return cli.badUsage(tr("--to belongs to journal"));
    // From here on, relative paths start in the configuration folder, including the file names
    // given to import and publish. A relative folder would now point somewhere else, so the code
    // below asks for the current path instead of using this text again.
    if (!QDir(folder).exists() || !QDir::setCurrent(folder))
        return cli.badUsage(tr("no such folder: %1").arg(folder));
    // Held until the files are written, and taken before they are read, so
    // that a panel starting meanwhile waits and then reads what was written.
    std::optional<ConfigLock> lock;
    if (isWriteCommand(command, options.save, options.dryRun)) {
        lock.emplace(QDir::currentPath());
        // Waits up to two seconds: long enough for another script to finish its write, while a
        // running panel leads to a refusal.
        if (!lock->tryLock(ScriptWriteWaitMs)) {
            // Only LockFailedError means that someone else holds the lock. Other errors mean the
            // lock file itself could not be made, for instance in a folder without write
            // permission, and telling the user to close a panel would not help.
            if (lock->error() != QLockFile::LockFailedError) {
                cli.complain(tr("cannot make the lock file in %1; nothing was written")
                                 .arg(QDir::currentPath()));
                return ExitCode::NotWritten;
            }
            cli.complain(tr("%1; nothing was written. A panel writes its own rates back when it "
                            "closes: close it first.")
                             .arg(lock->refusal()));
            return ExitCode::NotWritten;
        }
        // This is a notice, not a failure: the lock is held by now, and the command goes on.
        if (!lock->takenOver().isEmpty())
            cli.complain(lock->takenOver());
    }

    // The settings are first asked for here, after the change of folder and after the lock. Asking
    // earlier could load another folder's files, or values that a writer is just replacing.
    cli.settings = SettingsStorage::instance();
    warnLoadProblems();
    cli.sender = DataSender::instance();
    // The commands learn of a port failure through this flag, since the sender reports it by
    // callback and not by a return value. The callback keeps a pointer to this object, which
    // therefore has to outlive any sending.
    cli.sender->setErrorReporter([this](const QString &, const QString &text) {
        cli.portFailed = true;
        cli.complain(text);
    });
    // Connected before the command starts, so that the log entries it causes are printed as they
    // come.
    connectLog();
    return runCommand(command, positional);
}

// Each test asks for both the name and the number of arguments. A known command with a wrong count
// matches none of them and falls through to the end, where the message is chosen. The command
// objects made first hold a reference to the same CliRun, so what one sets there is seen by the
// others.
int RateboardCli::runCommand(const QString &command, const QStringList &arguments)
{
    const auto expect = [&](int count) { return arguments.size() == count; };
    BoardCommands board(cli);
    RateCommands rates(cli);
    OfficeCommands office(cli);
    if (command == QLatin1String("send") && expect(0))
        return board.send();
    if (command == QLatin1String("mode") && expect(1))
        return board.mode(arguments.first());
    // Two levels or none: a single number does not say whether it is meant for day or night, so
    // "brightness 5" ends in the message about wrong arguments.
    if (command == QLatin1String("brightness") && (expect(0) || expect(2)))
        return board.brightness(arguments);
    if (command == QLatin1String("status") && expect(0))
        return board.status();
    if (command == QLatin1String("scan") && expect(0))
        return board.scan(options.save, options.dropSilent);
    if (command == QLatin1String("rates") && expect(0))
        return rates.printRates();
    if (command == QLatin1String("set-rate") && expect(3))
        return rates.setRate(arguments);
    if (command == QLatin1String("import") && expect(1))
        return rates.importRates(arguments.first(), options.force);
    if (command == QLatin1String("publish") && expect(1))
        return office.publish(arguments.first(), options.branch, options.branchList, options.force);
    if (command == QLatin1String("offices") && expect(0))
        return office.offices();
    if (command == QLatin1String("follow") && expect(0))
        return office.follow(options.yes);
    // Any count above zero is passed on, because the subcommands differ in what they take and
    // judge it themselves; journal alone is a wrong use.
    if (command == QLatin1String("journal") && !arguments.isEmpty())
        return JournalCommands(cli).run(arguments, options.from, options.to);
    if (command == QLatin1String("fetch") && expect(0))
        return ReferenceCommands(cli).fetch(options.from, options.dryRun, options.force);
    // Used only to choose between the two messages below. A command added above but not here still
    // runs, but with a wrong count it would be told as unknown.
    static const QStringList known = {
        QStringLiteral("send"),     QStringLiteral("mode"),   QStringLiteral("brightness"),
        QStringLiteral("status"),   QStringLiteral("scan"),   QStringLiteral("rates"),
        QStringLiteral("set-rate"), QStringLiteral("import"), QStringLiteral("follow"),
        QStringLiteral("publish"),  QStringLiteral("offices"), QStringLiteral("fetch"),
        QStringLiteral("journal")};
    if (known.contains(command))
        return cli.badUsage(tr("wrong arguments for %1").arg(command));
    return cli.badUsage(tr("unknown command %1").arg(command));
}

// Prints each log entry when the model announces it. The handler reads the last row, so it counts
// on new entries being appended at the end and on the signal coming after the row is in place.
void RateboardCli::connectLog()
{
    LogModel *log = LogModel::instance();
    QObject::connect(log, &LogModel::itemAdded, log,
                     [this, log] { cli.say(log->index(log->rowCount() - 1).data().toString()); });
}

// Problems found while loading go to the error output and do not stop the run; the command then
// works with the settings as they were loaded.
void RateboardCli::warnLoadProblems()
{
    for (const QString &problem : cli.settings->loadProblems())
        cli.complain(problem);
}
