// rateboard-sim: a bus of display boards behind a pseudo-terminal, for trying
// the program and its tests without hardware.

#include "sim/SimBus.h"
#include "sim/SimPty.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A frame arrives in one piece at 9600 baud; bytes that stay incomplete this
// long are line noise, not the start of a frame.
constexpr auto QuietGap = std::chrono::milliseconds(50);
// A faulty line talks by itself: a few bytes every few milliseconds, about a
// third of what 9600 baud carries.
constexpr auto JunkInterval = std::chrono::milliseconds(5);
constexpr int JunkBytes = 2;

// What the line says by itself, besides the boards' answers.
enum class Junk
{
    None,
    // Random bytes, as from a loose cable or a board with a broken transmitter.
    Random,
    // The answer mark over and over, as from a transmitter stuck on one byte.
    Stuck,
};

// Carries signals into the poll loop: the handlers write one byte to end 1, and run() polls end 0.
// Both stay -1 until installStopHandlers has made the pipe.
int stopPipe[2] = {-1, -1};

// What a signal asks for, as the byte it writes into the pipe.
constexpr char StopByte = 0;
constexpr char PowerOnByte = 1;

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so it
// leaves a byte and lets run() do the work. The result is named only to satisfy the compiler; a
// handler could do nothing about a failure.
void requestStop(int)
{
    const char byte = StopByte;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

void requestPowerOn(int)
{
    const char byte = PowerOnByte;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

struct Options
{
    QString link;
    bool quiet = false;
    bool help = false;
    Junk junk = Junk::None;
    QList<SimBoard> boards;
};

// One piece of a reply with the moment it is to be sent. schedule() keeps the list sorted by due,
// which pollTimeout and sendDue rely on when they look at the first entry alone.
struct Pending
{
    Clock::time_point due;
    QByteArray bytes;
};

void usage(std::FILE *out)
{
    std::fputs("usage: rateboard-sim [--link PATH] [--quiet] [--noisy-line | --stuck-line] "
               "BOARD...\n"
               "  --noisy-line  random bytes on the line all the time\n"
               "  --stuck-line  the answer mark E0 on the line all the time\n"
               "  BOARD = ADDR:KIND[:DIGITS[:STATE]][+FLAG...]\n"
               "  KIND  = static | dynamic | clock | unknown\n"
               "  STATE = day | night | off (default day)\n"
               "  FLAG  = silent | late=MS | split | noise | short | unpowered | poweron=MS\n"
               "  unpowered   no power until SIGUSR1 powers on every such board\n"
               "  poweron=MS  no power for the first MS milliseconds\n",
               out);
}

// False makes main print the usage and return 2: a board text did not parse, or no board was
// named. Help returns at once, so it needs no board and arguments after it are not looked at.
bool parseOptions(const QStringList &args, Options &options)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
            return true;
        }
        if (arg == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (arg == QLatin1String("--noisy-line")) {
            options.junk = Junk::Random;
        } else if (arg == QLatin1String("--stuck-line")) {
            // Without a path after it, a final --link fails this condition and is parsed as a
            // board text.
            options.junk = Junk::Stuck;
        } else if (arg == QLatin1String("--link") && i + 1 < args.size()) {
            options.link = args.at(++i);
        } else {
            SimBoard board;
            QString error;
            if (!SimBoard::parse(arg, board, error)) {
                std::fprintf(stderr, "rateboard-sim: %s\n", qPrintable(error));
                return false;
            }
            options.boards.append(board);
        }
    }
    return !options.boards.isEmpty();
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    // Into a pipe or a file stdout is block buffered, so without the flush a program waiting for
    // the "pty:" line would not see it in time.
    std::fflush(stdout);
}

bool installStopHandlers()
{
    // The pipe has to exist before the handlers are installed, because they write to it.
    if (::pipe(stopPipe) != 0)
        return false;
    struct sigaction action
    {
    };
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    struct sigaction power
    {
    };
    power.sa_handler = requestPowerOn;
    sigemptyset(&power.sa_mask);
    ::sigaction(SIGUSR1, &power, nullptr);
    // With SIGPIPE ignored, a reader that closes our output causes a failed write instead of
    // ending the simulator.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

QByteArray junkBytes(Junk junk)
{
    QByteArray bytes(JunkBytes, char(0xE0));
    if (junk == Junk::Random) {
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
    }
    return bytes;
}

// Gives poll() the time until the earliest thing to do: a reply, a burst of junk, a board's power
// or the end of the quiet gap. time_point::max() stands for "not wanted", and if nothing is wanted
// the result is -1, which waits without limit.
int pollTimeout(const QList<Pending> &pending, bool partial, Clock::time_point lastByte,
                Clock::time_point nextJunk, Clock::time_point powerOn)
{
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = std::min(nextJunk, powerOn);
    if (!pending.isEmpty())
        wake = std::min(wake, pending.first().due);
    if (partial)
        wake = std::min(wake, lastByte + QuietGap);
    if (wake == Clock::time_point::max())
        return -1;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
    // The cast cuts off fractions, so one millisecond is added: 3.7 ms left becomes 3, then 4.
    // Otherwise the loop would wake just too early and spin with a timeout of 0. A moment long
    // past gives 0.
    return int(std::max<long long>(0, wait + 1));
}

// Delays add up from one piece to the next: 20 and then 30 ms are sent 20 and 50 ms from now. The
// sort is stable, so that pieces due at the same moment keep their order.
void schedule(QList<Pending> &pending, const QList<SimReply> &replies)
{
    Clock::time_point at = Clock::now();
    for (const SimReply &reply : replies) {
        at += std::chrono::milliseconds(reply.delayMs);
        pending.append({at, reply.bytes});
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending &a, const Pending &b) { return a.due < b.due; });
}

bool sendDue(SimPty &pty, QList<Pending> &pending)
{
    const Clock::time_point now = Clock::now();
    while (!pending.isEmpty() && pending.first().due <= now) {
        if (!pty.writeAll(pending.takeFirst().bytes))
            return false;
    }
    return true;
}

void report(const QStringList &events, bool quiet)
{
    for (const QString &event : events) {
        if (!quiet)
            say(event);
    }
}

// Loops until a stop byte arrives (0) or poll, read or write fails (1). In each round power comes
// before reading, so a board that is due already hears the bytes read in that round, and sending
// comes last, so a reply without delay leaves in the same round.
int run(SimPty &pty, SimBus &bus, bool quiet, Junk junk)
{
    const Clock::time_point started = Clock::now();
    const auto nextPowerOn = [&] {
        const qint64 due = bus.nextPowerOnMs();
        return due < 0 ? Clock::time_point::max() : started + std::chrono::milliseconds(due);
    };
    QList<Pending> pending;
    Clock::time_point lastByte = Clock::now();
    Clock::time_point nextJunk =
        junk == Junk::None ? Clock::time_point::max() : Clock::now() + JunkInterval;
    for (;;) {
        pollfd fds[2] = {{pty.masterFd(), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        const int ready = ::poll(
            fds, 2, pollTimeout(pending, bus.hasPartial(), lastByte, nextJunk, nextPowerOn()));
        // A signal may interrupt poll(). Both revents are then still 0, the round finds nothing to
        // read, and the next poll() sees the byte in the pipe.
        if (ready < 0 && errno != EINTR) {
            std::perror("rateboard-sim: poll");
            return 1;
        }
        if (fds[1].revents & POLLIN) {
            char byte = StopByte;
            // One byte is taken per round; further ones keep the pipe readable, so the next poll()
            // returns at once for them.
            if (::read(stopPipe[0], &byte, 1) != 1 || byte == StopByte)
                return 0;
            report(bus.powerOn(0, true), quiet);
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        report(bus.powerOn(elapsed.count(), false), quiet);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            bool ok = false;
            const QByteArray bytes = pty.readAvailable(ok);
            if (!ok) {
                std::perror("rateboard-sim: read");
                return 1;
            }
            lastByte = Clock::now();
            QStringList events;
            schedule(pending, bus.receive(bytes, events));
            for (const QString &event : std::as_const(events)) {
                if (!quiet)
                    say(event);
            }
        }
        // Checked after reading, so that bytes which came in this round count and a frame they
        // continue is not thrown away.
        if (bus.hasPartial() && Clock::now() - lastByte >= QuietGap)
            bus.lineQuiet();
        if (Clock::now() >= nextJunk) {
            pty.offer(junkBytes(junk));
            nextJunk = Clock::now() + JunkInterval;
        }
        if (!sendDue(pty, pending)) {
            std::perror("rateboard-sim: write");
            return 1;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    Options options;
    if (!parseOptions(args, options)) {
        usage(stderr);
        return 2;
    }
    if (options.help) {
        usage(stdout);
        return 0;
    }
    // Installed before the terminal is announced, so a signal sent as soon as the "pty:" line is
    // seen is already handled.
    if (!installStopHandlers()) {
        std::perror("rateboard-sim: pipe");
        return 1;
    }

    SimPty pty;
    QString error;
    if (!pty.open(error) || (!options.link.isEmpty() && !pty.link(options.link, error))) {
        std::fprintf(stderr, "rateboard-sim: %s\n", qPrintable(error));
        return 1;
    }
    // Said even with --quiet, since it is how a caller learns the path, and only once the link
    // exists.
    say(QStringLiteral("pty: %1").arg(pty.slavePath()));

    SimBus bus(options.boards);
    if (!options.quiet) {
        for (const SimBoard &board : bus.boards())
            say(QStringLiteral("%1: %2 digits, mode %3%4")
                    .arg(board.label())
                    .arg(board.digits())
                    .arg(board.stateName(),
                         board.isPowered() ? QString() : QStringLiteral(", no power yet")));
    }
    return run(pty, bus, options.quiet, options.junk);
}
