#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

// Hears from an X server when a program's top-level window is mapped: the
// moment its window is on the screen, which is what an operator waits for
// after starting the panel. It watches the root window's children, so it
// needs no window manager (under one, the frame is mapped and not heard).
class MapWatch
{
public:
    MapWatch() = default;
    ~MapWatch();
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    // Connects to the display (":1"; empty for DISPLAY) and starts listening.
    bool connect(const QByteArray &display);

    // Waits until a window of the process pid is mapped, at most timeoutMs.
    // Windows of other processes, and maps heard before the call, are passed
    // over. False on time-out or a lost connection.
    bool waitForMap(qint64 pid, int timeoutMs);

private:
    bool belongsTo(xcb_window_t window, qint64 pid);

    xcb_connection_t *connection = nullptr;
    xcb_atom_t pidAtom = XCB_ATOM_NONE;
};
