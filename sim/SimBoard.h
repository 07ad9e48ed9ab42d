#pragma once

#include "sim/SimFrameParser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Bytes a board puts on the line, after a pause counted from the previous
// piece (or from the request for the first).
struct SimReply
{
    int delayMs = 0;
    QByteArray bytes;
};

// One simulated display: its address, kind and state, what it shows, and the
// misbehaviour it was asked for on the command line.
class SimBoard
{
public:
    enum Kind : quint8
    {
        Unknown = 0,
        Static = 1,
        Dynamic = 2,
        Clock = 3
    };
    enum State : quint8
    {
        Day = 1,
        Night = 2,
        Off = 3
    };

    // Reads ADDR:KIND[:DIGITS[:STATE]] followed by flags such as "+silent",
    // "+late=700", "+split", "+noise", "+short". On failure the text says what is wrong.
    static bool parse(const QString &boardText, SimBoard &board, QString &error);

    quint8 address() const { return busAddress; }
    Kind kind() const { return boardKind; }
    State state() const { return boardState; }
    int digits() const { return digitCount; }
    QString shown() const { return shownText; }
    bool takesPlainFrames() const { return boardKind == Unknown; }
    // A board without power hears nothing and shows nothing.
    bool isPowered() const { return powered; }
    // When it powers on by itself, in milliseconds from the simulator's
    // start; -1 for a board that waits for SIGUSR1 or is powered already.
    int powerOnAfterMs() const { return powerOnMs; }
    // Power comes: the board starts blank, in the mode it was given.
    QString powerOn();
    bool accepts(quint8 address) const;

    // Acts on a frame meant for this board; event describes what it now shows
    // or what changed. The replies are what it sends back.
    QList<SimReply> handle(const SimFrame &frame, QString &event);

    QString label() const;
    QString kindName() const;
    QString stateName() const;

private:
    QString handleCommand(const SimFrame &frame);
    QString handlePlain(const QByteArray &payload);
    QString showRates(const QByteArray &codes);
    QByteArray answerFor(const SimFrame &frame) const;
    QList<SimReply> deliver(QByteArray answer) const;
    bool applyFlag(const QString &flag, QString &error);

    quint8 busAddress = 0;
    Kind boardKind = Static;
    State boardState = Day;
    int digitCount = 8;
    int dayLevel = -1;
    int nightLevel = -1;
    QString shownText;
    bool silent = false;
    int lateMs = 0;
    bool split = false;
    bool noise = false;
    bool shortStatus = false;
    bool powered = true;
    int powerOnMs = -1;
    State startState = Day;
};
