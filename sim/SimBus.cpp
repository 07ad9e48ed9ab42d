/*
 * Feeds the bytes of the line to one shared frame parser, hands each finished frame to the powered
 * boards it concerns and joins their replies into one list; it also powers boards on when they are
 * due.
 */
#include "sim/SimBus.h"

// The parser calls back into plainAt, which reads the board list, so bus has to stay declared
// before parser.
SimBus::SimBus(const QList<SimBoard> &boards)
    : bus(boards), parser([this](quint8 address) { return plainAt(address); })
{}

bool SimBus::plainAt(quint8 address) const
{
    for (const SimBoard &board : bus) {
        if (board.address() == address)
            return board.takesPlainFrames();
    }
    return false;
}

QList<SimReply> SimBus::receive(const QByteArray &bytes, QStringList &events)
{
    QList<SimReply> replies;
    parser.feed(bytes);
    SimFrame frame;
    while (parser.next(frame)) {
        for (SimBoard &board : bus) {
            // The kind of frame must match too: a plain board ignores a CRC frame even when it
            // accepts its address.
            if (!board.isPowered() || !board.accepts(frame.address) ||
                board.takesPlainFrames() != frame.plain)
                continue;
            QString event;
            replies += board.handle(frame, event);
            events.append(event);
        }
    }
    return replies;
}

QStringList SimBus::powerOn(qint64 elapsedMs, bool waiting)
{
    QStringList events;
    for (SimBoard &board : bus) {
        if (board.isPowered())
            continue;
        const int due = board.powerOnAfterMs();
        if (waiting || (due >= 0 && due <= elapsedMs))
            events << board.powerOn();
    }
    return events;
}

qint64 SimBus::nextPowerOnMs() const
{
    qint64 next = -1;
    for (const SimBoard &board : bus) {
        const int due = board.powerOnAfterMs();
        if (!board.isPowered() && due >= 0 && (next < 0 || due < next))
            next = due;
    }
    return next;
}

void SimBus::lineQuiet()
{
    parser.clear();
}
