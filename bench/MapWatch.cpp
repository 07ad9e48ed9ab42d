/*
 * Asks the X server for the substructure events of the root window and matches each mapped child
 * to a process by its _NET_WM_PID property. connect() has to succeed first, since waitForMap()
 * needs both the connection and the atom it looked up.
 */
#include "bench/MapWatch.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <poll.h>

MapWatch::~MapWatch()
{
    // xcb_connect() returns an object even when it fails, and that one has to be released as well.
    if (connection)
        xcb_disconnect(connection);
}

bool MapWatch::connect(const QByteArray &display)
{
    connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);

    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    pidAtom = atom->atom;
    std::free(atom);
    return xcb_flush(connection) > 0;
}

bool MapWatch::belongsTo(xcb_window_t window, qint64 pid)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!reply)
        return false;
    const bool ours = xcb_get_property_value_length(reply) == 4 &&
                      *static_cast<const uint32_t *>(xcb_get_property_value(reply)) == pid;
    std::free(reply);
    return ours;
}

bool MapWatch::waitForMap(qint64 pid, int timeoutMs)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        // The queue is emptied before poll(): waiting for a reply in belongsTo() can read events
        // off the socket, and poll() would not report those again.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            const xcb_window_t window =
                mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
            std::free(event);
            if (mapped && belongsTo(window, pid))
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        // Worked out anew each time, so that events of other windows do not lengthen the wait:
        // 1200 ms into 5000, poll() gets 3800.
        const qint64 remaining = timeoutMs - stopwatch.elapsed();
        if (remaining <= 0)
            return false;
        pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&watched, 1, int(remaining));
    }
}
