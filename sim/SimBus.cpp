/*
 * Feeds line bytes to one parser and hands each finished frame to every board that takes its
 * address and its framing, collecting the answers in board order.
 */
#include "sim/SimBus.h"

SimBus::SimBus(const QList<SimBoard> &boards)
    : bus(boards), parser([this](quint8 address) { return plainAt(address); })
{}

bool SimBus::plainAt(quint8 address) const
{
    for (const SimBoard &board : bus) {
        // The first board with this address decides; an address no board has is parsed as a CRC
        // frame.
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
            if (!board.accepts(frame.address) || board.takesPlainFrames() != frame.plain)
                continue;
            QString event;
            replies += board.handle(frame, event);
            events.append(event);
        }
    }
    return replies;
}

void SimBus::lineQuiet()
{
    parser.clear();
}
