#include "protocol/DataSender.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "protocol/CommandCode.h"
#include "protocol/FrameCodec.h"
#include "protocol/Payloads.h"
#include "protocol/RateFit.h"
#include "protocol/SerialPortPath.h"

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

bool isLineError(QSerialPort::SerialPortError error)
{
    return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
}

void warnOperator(const QString &title, const QString &text)
{
    qCWarning(lcProtocol).noquote() << title << "-" << text;
}

} // namespace

DataSender *DataSender::instance()
{
    // Deliberately never destroyed: the port object lives as long as the program.
    static DataSender *const sender = new DataSender;
    return sender;
}

DataSender::DataSender()
    : serialPort(std::make_unique<QSerialPort>()), settings(SettingsStorage::instance()),
      errorReporter(warnOperator), clock(&QDateTime::currentDateTime)
{
    serialPort->setBaudRate(QSerialPort::Baud9600);
    serialPort->setDataBits(QSerialPort::Data8);
    serialPort->setParity(QSerialPort::NoParity);
    serialPort->setStopBits(QSerialPort::OneStop);
    serialPort->setFlowControl(QSerialPort::NoFlowControl);
}

QString DataSender::portName() const
{
    return settings->port;
}

bool DataSender::openPort()
{
    if (busy) {
        // Closing the port here would pull it from under the running
        // operation, which would then skip the rest of its displays.
        qCWarning(lcProtocol) << "port not opened: another operation is using the line";
        return false;
    }
    serialPort->setPortName(serialPortPath(portName()));
    serialPort->clearError();
    lineLost = false;
    if (serialPort->open(QIODevice::ReadWrite)) {
        // Busy before the entry, whose event processing may bring requests.
        setBusy(true);
        LogModel::instance()->addItem(LogKind::Info, tr("Port %1 opened.").arg(portName()));
        return true;
    }

    const QString logText = tr("Port open error: %1").arg(portName());
    QString boxText = logText + QLatin1Char('\n') + serialPort->errorString();
    if (serialPort->error() == QSerialPort::PermissionError)
        boxText += QLatin1Char('\n') +
                   tr("Your user must be a member of the group that may use serial devices "
                      "(dialout on Debian and Ubuntu); log in again after joining it.");
    serialPort->clearError();
    errorReporter(tr("Error"), boxText);
    LogModel::instance()->addItem(LogKind::Error, logText);
    return false;
}

void DataSender::closePort()
{
    if (lineLost) {
        reportLostLine();
    } else if (serialPort->isOpen()) {
        serialPort->close();
        LogModel::instance()->addItem(LogKind::Info, tr("Port %1 closed.").arg(portName()));
    }
    setBusy(false);
}

void DataSender::setBusy(bool nowBusy)
{
    if (busy == nowBusy)
        return;
    busy = nowBusy;
    emit busyChanged(busy);
}

bool DataSender::isPortOpen() const
{
    return serialPort->isOpen();
}

QByteArray DataSender::transact(const QByteArray &request)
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

bool DataSender::lineUsable()
{
    if (!serialPort->isOpen()) {
        qCWarning(lcProtocol) << "transaction on a closed port skipped";
        return false;
    }
    // An error may have arrived while log entries let events run.
    if (isLineError(serialPort->error())) {
        loseLine();
        return false;
    }
    serialPort->clearError();
    return true;
}

bool DataSender::dropStaleInput()
{
    // An answer that came after its request's wait (a slow board, the tail of
    // a split answer) would otherwise be read as the next board's answer. The
    // poll fetches what is still in the system's buffer as well.
    QByteArray stale = serialPort->readAll();
    while (stale.size() < MaxStaleBytes && serialPort->waitForReadyRead(0))
        stale.append(serialPort->readAll());
    if (isLineError(serialPort->error())) {
        loseLine();
        return false;
    }
    serialPort->clearError();
    if (!stale.isEmpty())
        qCDebug(lcLine) << "dropped before the request" << stale.toHex();
    return true;
}

bool DataSender::writeRequest(const QByteArray &request)
{
    serialPort->flush();
    if (serialPort->write(request) != request.size()) {
        loseLine();
        return false;
    }

    QElapsedTimer stopwatch;
    stopwatch.start();
    while (serialPort->bytesToWrite() > 0) {
        const qint64 remaining = WriteWaitMs - stopwatch.elapsed();
        if (remaining <= 0) {
            loseLine();
            return false;
        }
        if (!serialPort->waitForBytesWritten(int(remaining)) && isLineError(serialPort->error())) {
            loseLine();
            return false;
        }
    }
    serialPort->clearError();
    return true;
}

QByteArray DataSender::collectAnswer()
{
    QByteArray received;
    QElapsedTimer stopwatch;
    stopwatch.start();
    for (;;) {
        if (received.size() > AnswerEnoughBytes)
            break;
        const qint64 available = serialPort->bytesAvailable();
        if (available > 0) {
            received.append(serialPort->read(qMin(available, MaxReadBytes)));
            continue;
        }
        const qint64 remaining = AnswerWaitMs + 1 - stopwatch.elapsed();
        if (remaining <= 0)
            break;
        if (!serialPort->waitForReadyRead(int(remaining))) {
            if (isLineError(serialPort->error())) {
                loseLine();
                break;
            }
            serialPort->clearError();
        }
    }
    return received;
}

void DataSender::loseLine()
{
    // The system's text is often a stale errno ("Inappropriate ioctl for
    // device" for a vanished pseudo-terminal), so the operator gets a plain
    // statement and the diagnostic keeps what the port said.
    qCWarning(lcProtocol) << "line lost:" << serialPort->error() << serialPort->errorString();
    // Closed at once: a vanished device keeps the port's read notifier
    // firing, and the try's log entry lets events run. The operator hears of
    // the loss after that entry, when the operation closes the port, so the
    // log reads in the order things happened.
    serialPort->close();
    serialPort->clearError();
    lineLost = true;
}

void DataSender::reportLostLine()
{
    lineLost = false;
    const QString reason = tr("The connection to the displays was lost (adapter unplugged?).");
    LogModel::instance()->addItem(LogKind::Error, tr("Port %1 error: %2").arg(portName(), reason));
    LogModel::instance()->addItem(LogKind::Info, tr("Port %1 closed.").arg(portName()));
}

QByteArray DataSender::sendFrame(quint8 command, quint8 address, const QByteArray &payload)
{
    if (!fitsFrame(payload)) {
        qCWarning(lcProtocol) << "payload of" << payload.size() << "bytes does not fit a frame";
        return QByteArray();
    }
    return transact(encodeFrame(address, command, payload));
}

void DataSender::sendPlainFrame(quint8 address, const QByteArray &payload)
{
    if (!fitsPlainFrame(payload)) {
        qCWarning(lcProtocol) << "payload of" << payload.size()
                              << "bytes does not fit a plain frame";
        return;
    }
    transact(encodePlainFrame(address, payload));
}

bool DataSender::sendCommand(quint8 command, QByteArray &payload)
{
    if (busy) {
        qCWarning(lcProtocol) << "command" << command
                              << "refused: another operation is using the line";
        return false;
    }
    if (!openPort())
        return false;

    bool ok = true;
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    for (const DeviceRecord &device : devices) {
        if (!device.enabled)
            continue;
        deviceAnswered = false;
        if (!sendToDevice(command, payload, device))
            ok = false;
        emit deviceDone(device.name, device.address, deviceAnswered);
        // The line is gone (the port was closed on its failure): the other
        // displays cannot be reached either.
        if (!serialPort->isOpen()) {
            ok = false;
            break;
        }
    }
    closePort();
    return ok;
}

QByteArray DataSender::payloadFor(quint8 command, const QByteArray &payload,
                                  const DeviceRecord &device) const
{
    if (command != CommandCode::SendData)
        return payload;
    const QStringList values = settings->currencyModel->values();
    switch (device.type) {
    case DeviceType::Static:
        return buildStaticPayload(values, currencyFields(device), device.swap);
    case DeviceType::Dynamic:
        return buildDynamicPayload(values, currencyFields(device));
    case DeviceType::Clock:
        return clockPayload();
    case DeviceType::Unknown:
        return buildUnknownPayload(values, currencyFields(device));
    default:
        return payload;
    }
}

bool DataSender::sendToDevice(quint8 command, QByteArray &payload, const DeviceRecord &device)
{
    const bool brightness = command == CommandCode::SetBrightness;
    switch (device.type) {
    case DeviceType::Static:
        payload = payloadFor(command, payload, device);
        if (command == CommandCode::SendData && payload.isEmpty()) {
            logDevice(LogKind::Error, device,
                      tr(" %1 Failed. No currencies added for this display.").arg(device.address));
            return false;
        }
        return sendWithTries(command, payload, device);
    case DeviceType::Dynamic:
    case DeviceType::Clock:
        if (brightness)
            return true;
        payload = payloadFor(command, payload, device);
        return sendWithTries(command, payload, device);
    case DeviceType::Unknown:
        if (brightness)
            return true;
        payload = payloadFor(command, payload, device);
        return sendPlainRepeated(payload, device);
    default:
        return true;
    }
}

bool DataSender::sendWithTries(quint8 command, const QByteArray &payload,
                               const DeviceRecord &device)
{
    if (!fitsFrame(payload)) {
        logDevice(LogKind::Error, device,
                  tr(" %1 Failed. Too much data for one frame.").arg(device.address));
        return false;
    }
    for (int failed = 0; failed < tries(); ++failed) {
        const QByteArray received = sendFrame(command, device.address, payload);
        if (isAnswered(received)) {
            deviceAnswered = true;
            logDevice(LogKind::Success, device, tr(" %1 Success.").arg(device.address));
            return failed == 0;
        }
        logDevice(LogKind::Error, device,
                  tr(" %1 Failed. Try %2.").arg(device.address).arg(failed));
        if (!serialPort->isOpen())
            return false;
    }
    return false;
}

bool DataSender::sendPlainRepeated(const QByteArray &payload, const DeviceRecord &device)
{
    if (!fitsPlainFrame(payload)) {
        logDevice(LogKind::Error, device,
                  tr(" %1 Failed. Too much data for one frame.").arg(device.address));
        return false;
    }
    for (int sent = 0; sent < tries(); ++sent) {
        sendPlainFrame(device.address, payload);
        // A frame that never reached the line is no success.
        if (!serialPort->isOpen())
            return false;
        logDevice(LogKind::Success, device, tr(" %1 Success.").arg(device.address));
    }
    deviceAnswered = true;
    return true;
}

int DataSender::tries() const
{
    // Zero tries would send nothing and still report success.
    return qMax(1, int(settings->maxTries));
}

void DataSender::logDevice(int kind, const DeviceRecord &device, const QString &text) const
{
    LogModel::instance()->addItem(kind, device.name + text);
}

bool DataSender::deviceAt(int row, DeviceRecord &device) const
{
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    if (row < 0 || row >= devices.size())
        return false;
    device = devices.at(row);
    return true;
}

bool DataSender::reportCutRates() const
{
    const QList<BoardCut> cuts =
        findBoardCuts(settings->deviceModel->devices(), *settings->currencyModel);
    for (const BoardCut &cut : cuts) {
        const QString side = cut.sell ? tr("sell") : tr("buy");
        // Logged as an error: the frames still go out, but customers would
        // read a wrong price, and that must stand out in the log.
        LogModel::instance()->addItem(
            LogKind::Error,
            tr("Warning: %1 will show %2 %3 as \"%4\"; the typed \"%5\" does not fit its field.")
                .arg(cut.board, cut.currency, side, cut.shown, cut.typed));
    }
    return !cuts.isEmpty();
}

QByteArray DataSender::staticPayload(int row) const
{
    DeviceRecord device;
    if (!deviceAt(row, device))
        return QByteArray();
    return buildStaticPayload(settings->currencyModel->values(), currencyFields(device),
                              device.swap);
}

QByteArray DataSender::dynamicPayload(int row) const
{
    DeviceRecord device;
    if (!deviceAt(row, device))
        return QByteArray();
    return buildDynamicPayload(settings->currencyModel->values(), currencyFields(device));
}

QByteArray DataSender::unknownPayload(int row) const
{
    DeviceRecord device;
    if (!deviceAt(row, device))
        return QByteArray();
    return buildUnknownPayload(settings->currencyModel->values(), currencyFields(device));
}

QByteArray DataSender::clockPayload() const
{
    return buildClockPayload(clock());
}

void DataSender::setErrorReporter(PortErrorReporter reporter)
{
    errorReporter = reporter ? std::move(reporter) : PortErrorReporter(warnOperator);
}

void DataSender::setClock(ClockSource source)
{
    clock = source ? std::move(source) : ClockSource(&QDateTime::currentDateTime);
}
