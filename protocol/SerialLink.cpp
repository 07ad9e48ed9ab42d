#include "protocol/SerialLink.h"

#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "protocol/FrameCodec.h"
#include "protocol/SerialDevice.h"
#include "protocol/SerialPortPath.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// A board answers within a few milliseconds; half a second is its limit.
constexpr qint64 AnswerWaitMs = 500;
// More than this many bytes end the collection early.
constexpr int AnswerEnoughBytes = 5;
constexpr qint64 MaxReadBytes = 255;
// Even the longest frame is on the line after about 270 ms at 9600 baud; a
// request still unwritten after this long means the line is gone.
constexpr qint64 WriteWaitMs = 2000;
// What is dropped before a request at most; a peer that never stops talking
// must not keep the operation from writing.
constexpr qint64 MaxStaleBytes = 65536;
// How long the line must have been quiet before a doubtful answer is asked
// for again: a late answer, or the rest of one, is on the line within a few
// byte times once it has begun, and a board answering in pieces leaves
// gaps shorter than this.
constexpr int QuietMs = 100;
// A line that is not quiet for QuietMs within this long talks by itself.
constexpr int QuietLineLimitMs = 1000;
// How long the line is listened to right after the port opened, before the
// first request: nobody has been asked anything yet, so whatever comes is
// the line talking by itself. A line that does so at all does it within a
// few byte times; this is twenty of them at 9600 baud.
constexpr int OpeningQuietMs = 20;

// The operator has always read these texts as the link's (the DataSender
// context of the translations); QT_TRANSLATE_NOOP at each text keeps them
// there for lupdate.
QString linkText(const char *text)
{
    return QCoreApplication::translate("DataSender", text);
}

void warnOperator(const QString &title, const QString &text)
{
    qCWarning(lcProtocol).noquote() << title << "-" << text;
}

} // namespace

SerialLink::SerialLink() : serialPort(std::make_unique<SerialDevice>()), errorReporter(warnOperator)
{
}

SerialLink::~SerialLink() = default;

bool SerialLink::open(const QString &name)
{
    if (busy) {
        // Closing the port here would pull it from under the running
        // operation, which would then skip the rest of its boards.
        qCWarning(lcProtocol) << "port not opened: another operation is using the line";
        return false;
    }
    portName = name;
    lineLost = false;
    lostInOperation = false;
    strayBytes = 0;
    if (serialPort->open(serialPortPath(portName))) {
        // Busy before the entry, whose event processing may bring requests.
        setBusy(true);
        listenBeforeFirstRequest();
        if (!quiet)
            LogModel::instance()->addItem(
                LogKind::Info,
                linkText(QT_TRANSLATE_NOOP("DataSender", "Port %1 opened.")).arg(portName));
        return true;
    }
    if (quiet) {
        qCDebug(lcProtocol).noquote()
            << "port" << portName << "not opened:" << serialPort->errorString();
        return false;
    }

    const QString logText =
        linkText(QT_TRANSLATE_NOOP("DataSender", "Port open error: %1")).arg(portName);
    const QString advice = openFailureAdvice(serialPort->openFailure());
    errorReporter(linkText(QT_TRANSLATE_NOOP("DataSender", "Error")),
                  logText + QLatin1Char('\n') + advice);
    LogModel *log = LogModel::instance();
    log->addItem(LogKind::Error, logText);
    log->addItem(LogKind::Error, advice);
    return false;
}

QString SerialLink::openFailureAdvice(SerialDevice::OpenFailure failure) const
{
    // Always the next step beside the system's reason: a bare "No such file
    // or directory" leaves the operator where he was.
    switch (failure) {
    case SerialDevice::OpenFailure::NotFound:
        return linkText(QT_TRANSLATE_NOOP("DataSender",
                                          "There is no port %1 on this computer. Plug the "
                                          "adapter in, or %2."))
            .arg(portName, portChoice());
    case SerialDevice::OpenFailure::AccessDenied:
        return serialPort->errorString() + QLatin1Char('\n') +
               linkText(QT_TRANSLATE_NOOP(
                   "DataSender",
                   "Your user must be a member of the group that may use serial devices "
                   "(dialout on Debian and Ubuntu); log in again after joining it."));
    default:
        return serialPort->errorString() + QLatin1Char('\n') +
               linkText(QT_TRANSLATE_NOOP("DataSender",
                                          "Check that the adapter is plugged in and that no "
                                          "other program uses %1, or %2."))
                   .arg(portName, portChoice());
    }
}

void SerialLink::close()
{
    reportNoise();
    if (lineLost) {
        reportLostLine();
    } else if (serialPort->isOpen()) {
        serialPort->close();
        if (!quiet)
            LogModel::instance()->addItem(
                LogKind::Info,
                linkText(QT_TRANSLATE_NOOP("DataSender", "Port %1 closed.")).arg(portName));
    }
    setBusy(false);
}

void SerialLink::setBusy(bool nowBusy)
{
    if (busy == nowBusy)
        return;
    busy = nowBusy;
    emit busyChanged(busy);
}

bool SerialLink::isOpen() const
{
    return serialPort->isOpen();
}

QByteArray SerialLink::transact(const QByteArray &request)
{
    if (!lineUsable())
        return QByteArray();

    if (!dropStaleInput())
        return QByteArray();
    qCDebug(lcLine) << "sent" << request.toHex();
    if (!writeRequest(request))
        return QByteArray();
    const QByteArray received = collectAnswer();
    qCDebug(lcLine) << "received" << received.toHex();
    return received;
}

QByteArray SerialLink::askAgainOnQuietLine(const QByteArray &request)
{
    if (!lineUsable() || !waitForQuietLine())
        return QByteArray();
    return transact(request);
}

bool SerialLink::waitForQuietLine()
{
    QByteArray heard;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceByte;
    sinceByte.start();
    while (sinceByte.elapsed() < QuietMs) {
        if (sinceStart.elapsed() >= QuietLineLimitMs || heard.size() >= MaxStaleBytes) {
            strayBytes += heard.size();
            qCDebug(lcLine) << "no quiet line to ask again on" << heard.toHex();
            return false;
        }
        const QByteArray arrived =
            serialPort->read(MaxStaleBytes - heard.size(), int(QuietMs - sinceByte.elapsed()));
        if (serialPort->failed()) {
            loseLine();
            return false;
        }
        if (!arrived.isEmpty()) {
            heard.append(arrived);
            sinceByte.start();
        }
    }
    if (!heard.isEmpty())
        qCDebug(lcLine) << "dropped before asking again" << heard.toHex();
    return true;
}

bool SerialLink::lineUsable()
{
    if (!serialPort->isOpen()) {
        qCWarning(lcProtocol) << "transaction on a closed port skipped";
        return false;
    }
    // An error may have arrived while log entries let events run.
    if (serialPort->failed()) {
        loseLine();
        return false;
    }
    return true;
}

bool SerialLink::dropStaleInput()
{
    // An answer that came after its request's wait (a slow board, the tail of
    // a split answer) would otherwise be read as the next board's answer. The
    // poll fetches what is still in the system's buffer as well.
    QByteArray stale;
    while (stale.size() < MaxStaleBytes) {
        const QByteArray piece = serialPort->read(MaxStaleBytes - stale.size(), 0);
        if (piece.isEmpty())
            break;
        stale.append(piece);
    }
    if (serialPort->failed()) {
        loseLine();
        return false;
    }
    // Every answer was read whole (see collectAnswer), so what lies here came
    // while no board was asked: the line is noisy, or a board answered after
    // its wait; either way what a request gets back may not be its answer.
    if (!stale.isEmpty()) {
        strayBytes += stale.size();
        qCDebug(lcLine) << "dropped before the request" << stale.toHex();
    }
    return true;
}

void SerialLink::listenBeforeFirstRequest()
{
    QByteArray heard;
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (qint64 remaining = OpeningQuietMs; remaining > 0 && heard.size() < MaxStaleBytes;
         remaining = OpeningQuietMs - stopwatch.elapsed()) {
        heard.append(serialPort->read(MaxStaleBytes - heard.size(), int(remaining)));
        if (serialPort->failed())
            return loseLine();
    }
    if (!heard.isEmpty()) {
        strayBytes += heard.size();
        qCDebug(lcLine) << "heard before the first request" << heard.toHex();
    }
}

void SerialLink::reportNoise()
{
    if (strayBytes == 0)
        return;
    LogModel::instance()->addItem(
        LogKind::Error,
        tr("Line noise: %1 bytes that no board was asked for; answers on this line cannot be "
           "trusted.")
            .arg(strayBytes));
}

bool SerialLink::writeRequest(const QByteArray &request)
{
    // A request that does not leave within the wait means the line is gone
    // as surely as a failed write does.
    if (!serialPort->write(request, WriteWaitMs)) {
        loseLine();
        return false;
    }
    return true;
}

QByteArray SerialLink::collectAnswer()
{
    waitRanOut = false;
    QByteArray received;
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        // A piece that says it is longer is read to its end, so that its tail
        // does not wait on the line for the next request.
        if (received.size() > AnswerEnoughBytes && !answerPieceOpen(received))
            break;
        const QByteArray piece = serialPort->read(MaxReadBytes, 0);
        if (!piece.isEmpty()) {
            received.append(piece);
            continue;
        }
        if (serialPort->failed()) {
            loseLine();
            break;
        }
        const qint64 remaining = AnswerWaitMs + 1 - stopwatch.elapsed();
        if (remaining <= 0) {
            // A silent board: its answer, if it comes at all, comes late.
            waitRanOut = true;
            break;
        }
        received.append(serialPort->read(MaxReadBytes, int(remaining)));
    }
    return received;
}

void SerialLink::loseLine()
{
    // The system's text is often a stale errno ("Inappropriate ioctl for
    // device" for a vanished pseudo-terminal), so the operator gets a plain
    // statement and the diagnostic keeps what the port said.
    qCWarning(lcProtocol) << "line lost:" << serialPort->errorString();
    // Closed at once: a vanished device keeps the port's read notifier
    // firing, and the try's log entry lets events run. The operator hears of
    // the loss after that entry, when the operation closes the port, so the
    // log reads in the order things happened.
    serialPort->close();
    lineLost = true;
    lostInOperation = true;
}

void SerialLink::reportLostLine()
{
    lineLost = false;
    const QString reason = linkText(QT_TRANSLATE_NOOP(
        "DataSender", "The connection to the displays was lost (adapter unplugged?)."));
    LogModel *log = LogModel::instance();
    log->addItem(
        LogKind::Error,
        linkText(QT_TRANSLATE_NOOP("DataSender", "Port %1 error: %2")).arg(portName, reason));
    log->addItem(LogKind::Info,
                 linkText(QT_TRANSLATE_NOOP("DataSender", "Port %1 closed.")).arg(portName));
}

void SerialLink::setPortChoiceHint(const QString &hint)
{
    portChoiceHint = hint;
}

QString SerialLink::portChoice() const
{
    if (!portChoiceHint.isEmpty())
        return portChoiceHint;
    return linkText(
        QT_TRANSLATE_NOOP("DataSender", "set the port in main.ini"));
}

void SerialLink::setErrorReporter(PortErrorReporter reporter)
{
    errorReporter = reporter ? std::move(reporter) : PortErrorReporter(warnOperator);
}
