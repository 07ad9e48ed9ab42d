/*
 * Sends commands to a list of boards over one serial line: the port is opened once, each job is
 * delivered in the way it names, and the port is closed after the walk. Framed jobs are repeated
 * until the board answers, plain ones go out once per try. The steps share boardAnswered, which a
 * delivery sets and the walk reports through deviceDone. The single-frame calls do not open the
 * port themselves, so openPort has to come first when they are used outside sendCommand.
 */
#include "protocol/DataSender.h"

#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "protocol/FrameCodec.h"
#include "protocol/Payloads.h"

DataSender *DataSender::instance()
{
    // Deliberately never destroyed: the port object lives as long as the program.
    static DataSender *const sender = new DataSender;
    return sender;
}

DataSender::DataSender()
    : serial(std::make_unique<SerialLink>()), clock(&QDateTime::currentDateTime)
{
    connect(serial.get(), &SerialLink::busyChanged, this, &DataSender::busyChanged);
}

bool DataSender::openPort(const QString &portName)
{
    return serial->open(portName);
}

void DataSender::closePort()
{
    serial->close();
}

bool DataSender::isPortOpen() const
{
    return serial->isOpen();
}

bool DataSender::isBusy() const
{
    return serial->isBusy();
}

void DataSender::setErrorReporter(PortErrorReporter reporter)
{
    serial->setErrorReporter(std::move(reporter));
}

void DataSender::setClock(ClockSource source)
{
    // Calling an empty std::function throws, so a callable clock is kept here at all times and
    // clockPayload needs no check.
    clock = source ? std::move(source) : ClockSource(&QDateTime::currentDateTime);
}

QByteArray DataSender::clockPayload() const
{
    return buildClockPayload(clock());
}

QByteArray DataSender::sendFrame(quint8 command, quint8 address, const QByteArray &payload)
{
    // No bytes is also what a silent board gives, so a caller that must tell the two apart checks
    // fitsFrame first, as sendWithTries does.
    if (!fitsFrame(payload)) {
        qCWarning(lcProtocol) << "payload of" << payload.size() << "bytes does not fit a frame";
        return QByteArray();
    }
    return serial->transact(encodeFrame(address, command, payload));
}

void DataSender::sendPlainFrame(quint8 address, const QByteArray &payload)
{
    if (!fitsPlainFrame(payload)) {
        qCWarning(lcProtocol) << "payload of" << payload.size()
                              << "bytes does not fit a plain frame";
        return;
    }
    serial->transact(encodePlainFrame(address, payload));
}

bool DataSender::sendCommand(quint8 command, const QString &portName, const QList<BoardJob> &boards,
                             int tries)
{
    // Tested before the port is touched: a refused command must neither reopen nor close the line
    // under the operation that holds it.
    if (serial->isBusy()) {
        qCWarning(lcProtocol) << "command" << command
                              << "refused: another operation is using the line";
        return false;
    }
    if (!serial->open(portName))
        return false;

    // Zero tries would send nothing and still report success.
    tries = qMax(1, tries);
    // One failing board turns the result false but does not end the walk; only a lost line does.
    bool ok = true;
    for (const BoardJob &board : boards) {
        // Without this reset a board that fails would be reported with the answer of the one
        // before it.
        boardAnswered = false;
        if (!sendToBoard(command, board, tries))
            ok = false;
        // Emitted before the line is checked, so the board during which the line was lost is still
        // reported.
        emit deviceDone(board.name, board.address, boardAnswered);
        // The line is gone (the port was closed on its failure): the other
        // boards cannot be reached either.
        if (!serial->isOpen()) {
            ok = false;
            break;
        }
    }
    serial->close();
    return ok;
}

bool DataSender::sendToBoard(quint8 command, const BoardJob &board, int tries)
{
    switch (board.delivery) {
    case BoardJob::Delivery::Framed:
        if (board.noCurrencies) {
            logBoard(LogKind::Error, board,
                     tr(" %1 Failed. No currencies added for this display.").arg(board.address));
            return false;
        }
        return sendWithTries(command, board, tries);
    case BoardJob::Delivery::Plain:
        return sendPlainRepeated(board, tries);
    case BoardJob::Delivery::Skipped:
        return true;
    }
    return true;
}

bool DataSender::sendWithTries(quint8 command, const BoardJob &job, int tries)
{
    // The list stays untouched; only this copy gets the time as its payload.
    BoardJob board = job;
    if (board.timeOfSending)
        board.payload = clockPayload();
    // Found out before the loop, because sendFrame would return no bytes and the board would be
    // logged as silent once per try.
    if (!fitsFrame(board.payload)) {
        logBoard(LogKind::Error, board,
                 tr(" %1 Failed. Too much data for one frame.").arg(board.address));
        return false;
    }
    for (int failed = 0; failed < tries; ++failed) {
        const QByteArray received = sendFrame(command, board.address, board.payload);
        // An answer mark on a line that was talking unasked may be the noise's
        // own; a board is only taken to have answered on a quiet line.
        if (isAnswered(received) && !serial->answersDoubtful()) {
            boardAnswered = true;
            logBoard(LogKind::Success, board, tr(" %1 Success.").arg(board.address));
            // Answering late still counts as answered, but not as full success. With three tries
            // and only the first one missed, failed is 1 here: deviceDone carries true while
            // sendCommand returns false.
            return failed == 0;
        }
        if (serial->isOpen())
            serial->settle();
        // Logged before the line is checked, so the try that lost the line has its entry too.
        logBoard(LogKind::Error, board, tr(" %1 Failed. Try %2.").arg(board.address).arg(failed));
        if (!serial->isOpen())
            return false;
    }
    return false;
}

bool DataSender::sendPlainRepeated(const BoardJob &board, int tries)
{
    // sendPlainFrame returns nothing, so a payload it drops would otherwise be logged below as
    // sent.
    if (!fitsPlainFrame(board.payload)) {
        logBoard(LogKind::Error, board,
                 tr(" %1 Failed. Too much data for one frame.").arg(board.address));
        return false;
    }
    // With no answer to stop at, the loop runs through: three tries mean three frames and three
    // log entries.
    for (int sent = 0; sent < tries; ++sent) {
        sendPlainFrame(board.address, board.payload);
        // A frame that never reached the line is no success.
        if (!serial->isOpen())
            return false;
        // Such a board never answers: the log keeps the entry it always
        // showed, the journal records no more than is known.
        LogModel::instance()->addItem(
            LogKind::Success, board.name + tr(" %1 Success.").arg(board.address), LogKind::Sent,
            board.name + tr(" %1 sent, no answer expected.").arg(board.address));
    }
    boardAnswered = true;
    return true;
}

// Name and text are joined without a separator, which is why the texts passed in begin with a
// space.
void DataSender::logBoard(int kind, const BoardJob &board, const QString &text) const
{
    LogModel::instance()->addItem(kind, board.name + text);
}
