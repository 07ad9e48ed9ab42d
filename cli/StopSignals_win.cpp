#include "cli/StopSignals.h"

#include <QMetaObject>

#include <atomic>
#include <csignal>

#include <windows.h>

namespace {

// The console runs its handler on a thread of its own; the one armed object
// is told through its event loop.
std::atomic<StopSignals *> armedInstance{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    StopSignals *instance = armedInstance.load();
    if (instance == nullptr)
        return FALSE;
    // Ctrl+C reads as the interrupt it is elsewhere; a closed window or a
    // logoff as a request to end.
    const int signalNumber = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    QMetaObject::invokeMethod(
        instance, [instance, signalNumber] { emit instance->stopRequested(signalNumber); },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    StopSignals *none = nullptr;
    if (!armedInstance.compare_exchange_strong(none, this))
        return;
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
        armedInstance.store(nullptr);
        return;
    }
    armed = true;
}

StopSignals::~StopSignals()
{
    if (!armed)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    armedInstance.store(nullptr);
}
