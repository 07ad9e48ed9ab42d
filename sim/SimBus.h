#pragma once

#include "sim/SimBoard.h"
#include "sim/SimFrameParser.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The boards on one line: every frame goes to the boards that accept its
// address, and each of them may answer.
class SimBus
{
public:
    explicit SimBus(const QList<SimBoard> &boards);
    SimBus(const SimBus &) = delete;
    SimBus &operator=(const SimBus &) = delete;

    // Takes bytes from the line; returns what the boards send back and adds
    // one line per event to events.
    QList<SimReply> receive(const QByteArray &bytes, QStringList &events);
    // The line went quiet in the middle of a frame: drop what was started.
    void lineQuiet();
    bool hasPartial() const { return parser.hasPartial(); }
    const QList<SimBoard> &boards() const { return bus; }
    // Powers on the boards due by `elapsedMs` since the start, or, with
    // `waiting`, every board still without power; one event line each.
    QStringList powerOn(qint64 elapsedMs, bool waiting);
    // The next moment a board powers on by itself, or -1.
    qint64 nextPowerOnMs() const;

private:
    bool plainAt(quint8 address) const;

    QList<SimBoard> bus;
    SimFrameParser parser;
};
