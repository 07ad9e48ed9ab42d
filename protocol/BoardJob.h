#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One board's part of a command sent to every enabled board: where it goes,
// how it is delivered and what it carries. Built from the board list and the
// rates by the operations above the link; the link only walks the list.
struct BoardJob
{
    enum class Delivery
    {
        // A CRC frame, tried until the board answers or the tries run out.
        Framed,
        // Plain frames for boards of unknown kind, which never answer: sent
        // once per try.
        Plain,
        // The command means nothing to this kind of board.
        Skipped,
    };

    QString name;
    quint8 address = 0;
    Delivery delivery = Delivery::Framed;
    QByteArray payload;
    // The payload is the date and time at the moment the board's frame goes
    // out, not when the send began: a clock behind slow boards would start
    // seconds late.
    bool timeOfSending = false;
    // A rate board without currencies gets no frame: an empty rate payload
    // would blank it, and the operator must hear why it was left out.
    bool noCurrencies = false;
};
