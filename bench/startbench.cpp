// rateboard-startbench: from the start of the panel to its main window on the
// screen (the X server's MapNotify), and the panel's resident memory at that
// moment, against a bare Qt main window with one label (rateboard-barewindow).
// The programs run in turn, round after round, so that a machine that speeds
// up or slows down meets them alike; the first rounds warm the caches and are
// dropped. Every run starts in a fresh empty folder, as a first start there,
// on an X server of the bench's own (Xvfb) unless --display names one.
// Reports figures; it has no pass or fail.

#include "bench/BenchStats.h"
#include "bench/MapWatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int DefaultRounds = 12;
constexpr int DefaultDropped = 2;
// A start that has not shown its window by then has failed.
constexpr int MapTimeoutMs = 20000;
constexpr int XvfbStartMs = 10000;

struct Program
{
    // As the command line gave it, or the program's name.
    QString label;
    QStringList command;
    QList<double> startMs;
    QList<double> residentMiB;
};

struct Options
{
    int rounds = DefaultRounds;
    int dropped = DefaultDropped;
    QByteArray display;
    QList<Program> programs;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: rateboard-startbench [--rounds N] [--drop K] [--display :N] "
                 "[PROGRAM ...]\n"
                 "  Without programs: the panel, then the bare window. A program with arguments\n"
                 "  is one quoted word (\"./rateboard --head-office\"); the last program is the\n"
                 "  yardstick the others are compared with.\n");
}

bool readCount(const QStringList &args, qsizetype &i, int lowest, int &value)
{
    bool ok = false;
    value = args.value(++i).toInt(&ok);
    return ok && value >= lowest;
}

bool parseOptions(const QStringList &args, Options &options)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--rounds")) {
            if (!readCount(args, i, 1, options.rounds))
                return false;
        } else if (arg == QLatin1String("--drop")) {
            if (!readCount(args, i, 0, options.dropped))
                return false;
        } else if (arg == QLatin1String("--display") && i + 1 < args.size()) {
            options.display = args.at(++i).toLocal8Bit();
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return false;
        } else {
            QStringList command = QProcess::splitCommand(arg);
            if (command.isEmpty())
                return false;
            // The programs start in folders of their own.
            if (command.first().contains(QLatin1Char('/')))
                command.first() = QFileInfo(command.first()).absoluteFilePath();
            options.programs.append(Program{arg, command, {}, {}});
        }
    }
    if (options.programs.isEmpty())
        options.programs = {
            Program{QStringLiteral("rateboard"), {QStringLiteral(RATEBOARD_APP_PATH)}, {}, {}},
            Program{QStringLiteral("rateboard-barewindow"),
                    {QStringLiteral(RATEBOARD_BARE_PATH)},
                    {},
                    {}}};
    return options.dropped < options.rounds;
}

// The environment of the programs: this one's, on the display measured, with
// the toolkit's X backend whatever the caller's shell chose.
std::vector<QByteArray> programEnvironment(const QByteArray &display)
{
    std::vector<QByteArray> variables;
    for (char **variable = environ; *variable; ++variable) {
        const QByteArray entry(*variable);
        if (!entry.startsWith("DISPLAY=") && !entry.startsWith("QT_QPA_PLATFORM="))
            variables.push_back(entry);
    }
    variables.push_back("DISPLAY=" + display);
    variables.push_back("QT_QPA_PLATFORM=xcb");
    return variables;
}

std::vector<char *> pointersTo(std::vector<QByteArray> &texts)
{
    std::vector<char *> pointers;
    for (QByteArray &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the command in the folder with its output thrown away; -1 on failure.
pid_t spawn(const QStringList &command, const QByteArray &folder,
            std::vector<QByteArray> environment)
{
    std::vector<QByteArray> words;
    for (const QString &word : command)
        words.push_back(word.toLocal8Bit());
    std::vector<char *> argv = pointersTo(words);
    std::vector<char *> envp = pointersTo(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

void end(pid_t pid, int signal)
{
    ::kill(pid, signal);
    ::waitpid(pid, nullptr, 0);
}

// An X server of the bench's own; its display name, or empty.
QByteArray startXvfb(pid_t &server)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QByteArray fd = QByteArray::number(pipeEnds[1]);
    std::vector<QByteArray> words = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp",
                                     "-screen", "0", "1280x1024x24"};
    std::vector<char *> argv = pointersTo(words);
    const int failed = posix_spawnp(&server, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    QByteArray number;
    pollfd readable{pipeEnds[0], POLLIN, 0};
    char byte = 0;
    while (!failed && ::poll(&readable, 1, XvfbStartMs) > 0 && ::read(pipeEnds[0], &byte, 1) == 1 &&
           byte != '\n')
        number.append(byte);
    ::close(pipeEnds[0]);
    if (failed)
        server = -1;
    return number.isEmpty() ? QByteArray() : ':' + number;
}

// One start: the time to the window on the screen and the memory then.
bool measure(Program &program, MapWatch &watch, const std::vector<QByteArray> &environment)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const pid_t pid = spawn(program.command, QFile::encodeName(folder.path()), environment);
    if (pid < 0)
        return false;
    const bool mapped = watch.waitForMap(pid, MapTimeoutMs);
    const double ms = double(stopwatch.nsecsElapsed()) / 1e6;
    const long kib = BenchStats::residentKiB(pid);
    end(pid, SIGKILL);
    if (!mapped || kib < 0)
        return false;
    program.startMs.append(ms);
    program.residentMiB.append(double(kib) / 1024.0);
    return true;
}

void report(const QList<Program> &programs)
{
    const Program &yardstick = programs.constLast();
    for (const Program &program : programs) {
        const BenchStats::Spread start = BenchStats::spreadOf(program.startMs);
        std::printf("%s: %s; resident %.1f MiB (median)\n", qPrintable(program.label),
                    qPrintable(BenchStats::spreadText(start, "ms", 1, "starts")),
                    BenchStats::spreadOf(program.residentMiB).median);
        if (&program == &yardstick)
            continue;
        // Pair by pair: a round's two starts met the same load.
        QList<double> ratios;
        QList<double> extraMiB;
        for (qsizetype round = 0; round < program.startMs.size(); ++round) {
            ratios.append(program.startMs.at(round) / yardstick.startMs.at(round));
            extraMiB.append(program.residentMiB.at(round) - yardstick.residentMiB.at(round));
        }
        std::printf("  against %s: %.2f times the start (median of the rounds), resident "
                    "%+.1f MiB\n",
                    qPrintable(yardstick.label), BenchStats::spreadOf(ratios).median,
                    BenchStats::spreadOf(extraMiB).median);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options options;
    QStringList args = app.arguments();
    args.removeFirst();
    if (!parseOptions(args, options)) {
        usage();
        return 2;
    }

    pid_t server = -1;
    if (options.display.isEmpty()) {
        options.display = startXvfb(server);
        if (options.display.isEmpty()) {
            std::fprintf(stderr, "rateboard-startbench: Xvfb did not start (package xvfb)\n");
            return 1;
        }
    }
    MapWatch watch;
    if (!watch.connect(options.display)) {
        std::fprintf(stderr, "rateboard-startbench: no X display %s\n",
                     options.display.constData());
        if (server > 0)
            end(server, SIGTERM);
        return 1;
    }

    const std::vector<QByteArray> environment = programEnvironment(options.display);
    QList<Program> programs = options.programs;
    int failures = 0;
    for (int round = 0; round < options.rounds; ++round) {
        QList<Program> warmUp = programs;
        for (qsizetype i = 0; i < programs.size(); ++i) {
            Program &program = round < options.dropped ? warmUp[i] : programs[i];
            if (!measure(program, watch, environment)) {
                std::fprintf(stderr, "rateboard-startbench: %s showed no window\n",
                             qPrintable(program.label));
                ++failures;
            }
        }
    }
    // Asked to end, so that it takes its socket and lock file with it.
    if (server > 0)
        end(server, SIGTERM);

    std::printf("start to the main window mapped (X MapNotify) on %s, %d rounds in turn, the "
                "first %d dropped\n",
                options.display.constData(), options.rounds, options.dropped);
    if (failures > 0) {
        std::printf("starts without a window: %d; no comparison\n", failures);
        return 1;
    }
    report(programs);
    return 0;
}
