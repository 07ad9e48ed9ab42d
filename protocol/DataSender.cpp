#include "protocol/DataSender.h"

#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "protocol/CommandCode.h"
#include "protocol/FrameCodec.h"
#include "protocol/Payloads.h"

namespace {

// Where a board is asked again whether it is there. Only a new address
// changes where the board answers: a board that took it is asked there, and
// taking the same address again changes nothing. Every other command goes
// again as it went.
quint8 addressToAskAgain(quint8 command, quint8 address, const QByteArray &payload)
{
    if (command == CommandCode::SetAddress && address != AnyAddress && payload.size() == 1)
        return quint8(payload.at(0));
    return address;
}

} // namespace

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
    // A refused open leaves the running operation's silent boards alone.
    if (!serial->isBusy())
        silentAddresses.clear();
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
    clock = source ? std::move(source) : ClockSource(&QDateTime::currentDateTime);
}

QByteArray DataSender::clockPayload() const
{
    return buildClockPayload(clock());
}

QByteArray DataSender::sendFrame(quint8 command, quint8 address, const QByteArray &payload)
{
    if (!fitsFrame(payload)) {
        qCWarning(lcProtocol) << "payload of" << payload.size() << "bytes does not fit a frame";
        return QByteArray();
    }
    const bool answerMayBeLate = anotherBoardWasSilent(address);
    QByteArray received = transactWith(address, encodeFrame(address, command, payload));
    // On a line that talked by itself no answer counts, asked again or not.
    if (!answerMayBeLate || !isAnswered(received) || serial->answersDoubtful())
        return received;
    // A board silent earlier in this operation may have answered only now,
    // and nothing in an answer tells which board sent it. Asked again on a
    // quiet line, a board that is there answers again; a late answer does
    // not come twice. Only what the second request gets back counts.
    qCDebug(lcProtocol) << "answer after a silent board: asking address" << address << "again";
    const quint8 again = addressToAskAgain(command, address, payload);
    received = serial->askAgainOnQuietLine(encodeFrame(again, command, payload));
    if (serial->lastWaitRanOut())
        silentAddresses.insert(again);
    return received;
}

bool DataSender::anotherBoardWasSilent(quint8 address) const
{
    // A board's own late answer is still its answer.
    return !silentAddresses.isEmpty() &&
           (address == AnyAddress || silentAddresses.size() > 1 ||
            !silentAddresses.contains(address));
}

QByteArray DataSender::transactWith(quint8 address, const QByteArray &request)
{
    const QByteArray received = serial->transact(request);
    if (serial->lastWaitRanOut())
        silentAddresses.insert(address);
    return received;
}

void DataSender::sendPlainFrame(quint8 address, const QByteArray &payload)
{
    if (!fitsPlainFrame(payload)) {
        qCWarning(lcProtocol) << "payload of" << payload.size()
                              << "bytes does not fit a plain frame";
        return;
    }
    transactWith(address, encodePlainFrame(address, payload));
}

bool DataSender::sendCommand(quint8 command, const QString &portName, const QList<BoardJob> &boards,
                             int tries)
{
    if (serial->isBusy()) {
        qCWarning(lcProtocol) << "command" << command
                              << "refused: another operation is using the line";
        return false;
    }
    if (!openPort(portName))
        return false;

    // Zero tries would send nothing and still report success.
    tries = qMax(1, tries);
    bool ok = true;
    QStringList missed;
    for (const BoardJob &board : boards) {
        // The line is gone (the port was closed on its failure): the other
        // boards cannot be reached either, and each is reported as missed.
        // A board the command means nothing to has no part in it.
        if (board.delivery == BoardJob::Delivery::Skipped)
            continue;
        const bool lineUp = serial->isOpen();
        boardAnswered = false;
        if (!lineUp || !sendToBoard(command, board, tries))
            ok = false;
        emit deviceDone(board.name, board.address, boardAnswered);
        if (!boardAnswered)
            missed << boardLabel(board.name, board.address);
    }
    const bool lost = serial->lineWasLost();
    serial->close();
    if (lost)
        reportMissedBoards(missed);
    return ok;
}

QString DataSender::boardLabel(const QString &name, quint8 address)
{
    return QStringLiteral("%1 (%2)").arg(name).arg(address);
}

void DataSender::reportMissedBoards(const QStringList &missed) const
{
    // The operator has to know which boards still show old rates or the
    // wrong mode, and what brings the line back, in one entry that is read
    // whole.
    LogModel::instance()->addItem(
        LogKind::Error,
        tr("Did not get this transmission: %1. Plug the adapter in again (or %2) and repeat it.")
            .arg(missed.join(QStringLiteral(", ")), serial->portChoice()));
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
    BoardJob board = job;
    if (board.timeOfSending)
        board.payload = clockPayload();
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
            return failed == 0;
        }
        logBoard(LogKind::Error, board, tr(" %1 Failed. Try %2.").arg(board.address).arg(failed + 1));
        if (!serial->isOpen())
            return false;
    }
    return false;
}

bool DataSender::sendPlainRepeated(const BoardJob &board, int tries)
{
    if (!fitsPlainFrame(board.payload)) {
        logBoard(LogKind::Error, board,
                 tr(" %1 Failed. Too much data for one frame.").arg(board.address));
        return false;
    }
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

void DataSender::logBoard(int kind, const BoardJob &board, const QString &text) const
{
    LogModel::instance()->addItem(kind, board.name + text);
}
