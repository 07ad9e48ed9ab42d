/*
 * Carries SIGINT and SIGTERM to the event loop through one pipe shared by the whole process. The
 * constructor opens the pipe before installing the handler, and a notifier then emits one
 * stopRequested per byte read. The destructor restores the default actions but keeps the pipe open
 * for a later object.
 */
#include "cli/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int stopPipe[2] = {-1, -1};

void onStopSignal(int signalNumber)
{
    // The signal number itself is the byte: SIGTERM, 15, arrives as stopRequested(15).
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking, so a full pipe cannot hang the handler.
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the loop itself reads the pipe.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &action, nullptr) != 0 || ::sigaction(SIGTERM, &action, nullptr) != 0)
        return;
    auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(stopPipe[0], &byte, 1) == 1)
            emit stopRequested(int(byte));
    });
    armed = true;
}

StopSignals::~StopSignals()
{
    if (!armed)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
