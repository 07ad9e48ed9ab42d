/*
 * Plays the boards' end of a serial line on a pseudo-terminal. start() opens it and launches a
 * thread that reads bytes, cuts them into frames, asks the script what to do for each and writes
 * the replies when they are due. The recorded bytes, frame count and timings are shared with the
 * calling threads under one lock.
 */
#include "sim/PtyPeer.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr int ReadChunk = 512;

bool noPlainFrames(quint8)
{
    return false;
}

} // namespace

std::int64_t PtyPeer::nowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 * NsPerMs + now.tv_nsec;
}

PtyPeer::PtyPeer(Script script, SimFrameParser::PlainAddress plainAddress)
    : script(std::move(script)), parser(plainAddress ? std::move(plainAddress) : noPlainFrames)
{}

// The byte wakes a poll that may be waiting without limit. Descriptors are closed only after the
// join, so the thread cannot use a closed one.
PtyPeer::~PtyPeer()
{
    if (worker.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
        worker.join();
    }
    for (const int fd : {master, slave, slaveWatch, wakePipe[0], wakePipe[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool PtyPeer::start(QString &error)
{
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0 ||
        ::pipe2(wakePipe, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A program started meanwhile (the CLI under test) must not inherit the
    // boards' side of the line: its copy would keep the line up after a
    // hang-up.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Raw mode keeps the terminal from echoing, translating line ends or holding bytes back until
    // a newline, which would spoil binary frames.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    // hangUp() leaves this second descriptor alone, so lineHasUnread() can poll it without the
    // lock.
    slaveWatch = ::fcntl(slave, F_DUPFD_CLOEXEC, 0);
    slaveName = QString::fromLocal8Bit(name);
    worker = std::thread([this] { run(); });
    return true;
}

QByteArray PtyPeer::received() const
{
    std::lock_guard<std::mutex> guard(lock);
    return bytes;
}

QByteArray PtyPeer::sent() const
{
    std::lock_guard<std::mutex> guard(lock);
    return sentBytes;
}

bool PtyPeer::lineHasUnread() const
{
    pollfd fd = {slaveWatch, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

int PtyPeer::frameCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return frames;
}

QList<PtyPeer::Timing> PtyPeer::timings() const
{
    std::lock_guard<std::mutex> guard(lock);
    return answered;
}

// Rounds up so that poll does not wake just before the piece is due: 2.5 ms left gives 3. Only the
// first piece counts, since pieces leave in queue order.
int PtyPeer::pollTimeout(const QList<Pending> &pending) const
{
    if (pending.isEmpty())
        return -1;
    const std::int64_t wait = pending.first().dueNs - nowNs();
    return wait <= 0 ? 0 : int(wait / NsPerMs + 1);
}

void PtyPeer::run()
{
    QList<Pending> pending;
    while (master >= 0) {
        // Built anew on each pass, so after an interrupted poll both revents are zero and only due
        // replies are handled.
        pollfd fds[2] = {{master, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, pollTimeout(pending)) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN)
            break;
        if (fds[0].revents & POLLIN) {
            char chunk[ReadChunk];
            const ssize_t count = ::read(master, chunk, sizeof chunk);
            if (count <= 0)
                break;
            const std::int64_t readNs = nowNs();
            {
                std::lock_guard<std::mutex> guard(lock);
                bytes.append(chunk, int(count));
            }
            parser.feed(QByteArray(chunk, int(count)));
            answer(pending, readNs);
        }
        // Also runs when poll timed out, which is how delayed replies get out. answer() may have
        // hung up just before.
        if (master >= 0 && !sendDue(pending))
            break;
    }
}

void PtyPeer::answer(QList<Pending> &pending, std::int64_t readNs)
{
    SimFrame frame;
    while (master >= 0 && parser.next(frame)) {
        int index = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            index = frames++;
            answered.append({readNs, 0});
        }
        // Called without the lock, so a script may use received() or the other accessors without
        // deadlock.
        const Step step = script(index, frame);
        if (step.hangUp) {
            hangUp();
            return;
        }
        // Delays add up from the script's return: replies with 5 and 10 ms are due after 5 and 15
        // ms.
        std::int64_t at = nowNs();
        for (const SimReply &reply : step.replies) {
            at += reply.delayMs * NsPerMs;
            pending.append({at, reply.bytes, index});
        }
    }
}

bool PtyPeer::sendDue(QList<Pending> &pending)
{
    while (!pending.isEmpty() && pending.first().dueNs <= nowNs()) {
        const Pending piece = pending.takeFirst();
        if (::write(master, piece.bytes.constData(), size_t(piece.bytes.size())) !=
            piece.bytes.size())
            return false;
        const std::int64_t writtenNs = nowNs();
        std::lock_guard<std::mutex> guard(lock);
        sentBytes.append(piece.bytes);
        // Zero means nothing written yet, so only the first piece of a split answer sets the time.
        if (answered[piece.frame].answerWrittenNs == 0)
            answered[piece.frame].answerWrittenNs = writtenNs;
    }
    return true;
}

void PtyPeer::hangUp()
{
    ::close(master);
    ::close(slave);
    // Ends the loop in run(), dropping queued replies, and keeps the destructor from closing the
    // descriptor twice.
    master = -1;
    slave = -1;
    lineClosed = true;
}
