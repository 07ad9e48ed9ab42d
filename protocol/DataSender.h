#pragma once

#include "protocol/BoardJob.h"
#include "protocol/SerialLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Supplies the local date and time that clocks are set to.
using ClockSource = std::function<QDateTime()>;

// The program's one link to the boards: the command set on top of the serial
// line. It sends single frames, and walks a list of boards with tries and one
// log entry per try. Which boards get what is decided above it (the line
// operations); how bytes travel is decided below it (SerialLink).
class DataSender : public QObject
{
    Q_OBJECT

public:
    static DataSender *instance();

    // See SerialLink: opens the named port and makes the line busy.
    bool openPort(const QString &portName);
    void closePort();
    bool isPortOpen() const;
    bool isBusy() const;

    SerialLink *link() const { return serial.get(); }

    // One try of a CRC frame; the caller judges the received bytes. A payload
    // too long for a frame sends nothing and returns no bytes. When another
    // board stayed silent earlier in the operation, an answer counts only if
    // the board answers the request again on a quiet line, and what comes
    // back is the second answer (see SerialLink::askAgainOnQuietLine).
    QByteArray sendFrame(quint8 command, quint8 address, const QByteArray &payload);
    // One plain frame for boards of unknown type; their answer is not used.
    void sendPlainFrame(quint8 address, const QByteArray &payload);

    // Opens the port, sends the command to each board of the list with the
    // given tries (at least one) and one log entry per try, and closes the
    // port. True only when every board answered its first try; false at
    // once, with nothing logged, while the line is busy.
    bool sendCommand(quint8 command, const QString &portName, const QList<BoardJob> &boards,
                     int tries);

    void setErrorReporter(PortErrorReporter reporter);
    // An empty clock restores the system's local time.
    void setClock(ClockSource clock);
    // The clock payload as it would go out now.
    QByteArray clockPayload() const;

signals:
    void busyChanged(bool busy);
    // One board's part of a sendCommand has ended: whether it answered a try
    // (for boards of unknown type, whether every frame reached the line).
    // Boards the line was lost before are reported too, as not answering;
    // boards the command means nothing to are not reported.
    void deviceDone(const QString &name, quint8 address, bool answered);

private:
    DataSender();

    bool sendToBoard(quint8 command, const BoardJob &board, int tries);
    bool sendWithTries(quint8 command, const BoardJob &board, int tries);
    bool sendPlainRepeated(const BoardJob &board, int tries);
    void logBoard(int kind, const BoardJob &board, const QString &text) const;
    void reportMissedBoards(const QStringList &missed) const;
    static QString boardLabel(const QString &name, quint8 address);
    bool anotherBoardWasSilent(quint8 address) const;
    QByteArray transactWith(quint8 address, const QByteArray &request);

    std::unique_ptr<SerialLink> serial;
    ClockSource clock;
    // The board being sent to answered a try.
    bool boardAnswered = false;
    // The addresses whose wait ran out in this operation: a late answer may
    // still come from any of them.
    QSet<quint8> silentAddresses;
};
