/*
 * Turns QSerialPort into a port whose reads and writes block for a limited time. A failure seen by
 * a read or write is kept in lineFailed, and from then on both refuse to work until open() starts
 * afresh. A wait that merely runs out leaves the port usable.
 */
#include "protocol/SerialDevice.h"

#include <QElapsedTimer>
#include <QSerialPort>

struct SerialDevice::Port
{
    QSerialPort serial;
    bool lineFailed = false;
    // Set only by an open that fails and not reset by one that succeeds, so it has a meaning only
    // right after open() returned false.
    OpenFailure failure = OpenFailure::Other;

    // A timeout is how every wait ends when nothing comes; anything else
    // means the line is gone.
    bool errorIsFailure() const
    {
        const QSerialPort::SerialPortError error = serial.error();
        return error != QSerialPort::NoError && error != QSerialPort::TimeoutError;
    }

    // Copying the failure into lineFailed makes it outlast later changes of the port's own error,
    // while a timeout is wiped and does not linger into the next call.
    void noteError()
    {
        if (errorIsFailure())
            lineFailed = true;
        else
            serial.clearError();
    }
};

SerialDevice::SerialDevice() : port(std::make_unique<Port>())
{
    // Set while the port is still closed: QSerialPort keeps these values and applies them at each
    // open.
    port->serial.setBaudRate(QSerialPort::Baud9600);
    port->serial.setDataBits(QSerialPort::Data8);
    port->serial.setParity(QSerialPort::NoParity);
    port->serial.setStopBits(QSerialPort::OneStop);
    port->serial.setFlowControl(QSerialPort::NoFlowControl);
}

SerialDevice::~SerialDevice() = default;

bool SerialDevice::open(const QString &path)
{
    port->serial.close();
    // Has to follow close(), which itself leaves an error behind when the port was not open;
    // failed() would take that for a lost line.
    port->serial.clearError();
    port->lineFailed = false;
    port->serial.setPortName(path);
    const bool opened = port->serial.open(QIODevice::ReadWrite);
    if (!opened)
        port->failure = port->serial.error() == QSerialPort::DeviceNotFoundError ? OpenFailure::NotFound
                        : port->serial.error() == QSerialPort::PermissionError ? OpenFailure::AccessDenied
                                                                               : OpenFailure::Other;
    return opened;
}

void SerialDevice::close()
{
    port->serial.close();
}

bool SerialDevice::isOpen() const
{
    return port->serial.isOpen();
}

SerialDevice::OpenFailure SerialDevice::openFailure() const
{
    return port->failure;
}

QString SerialDevice::errorString() const
{
    return port->serial.errorString();
}

QByteArray SerialDevice::read(qint64 maxBytes, int waitMs)
{
    if (failed() || !port->serial.isOpen())
        return QByteArray();
    // Looking with a wait of 0 also fetches what the system holds but the
    // port's own buffer does not have yet.
    if (port->serial.bytesAvailable() == 0 && !port->serial.waitForReadyRead(waitMs)) {
        port->noteError();
        return QByteArray();
    }
    // Bytes beyond maxBytes stay in the port's buffer, and the next call returns them without
    // waiting.
    const QByteArray data = port->serial.read(maxBytes);
    port->noteError();
    return data;
}

bool SerialDevice::write(const QByteArray &data, int waitMs)
{
    if (failed() || !port->serial.isOpen())
        return false;
    // This only queues the bytes; the loop below gets them out.
    if (port->serial.write(data) != data.size()) {
        port->lineFailed = true;
        return false;
    }
    QElapsedTimer stopwatch;
    stopwatch.start();
    while (port->serial.bytesToWrite() > 0) {
        // All passes share one time budget: with waitMs 100 and 30 ms gone, the next wait gets at
        // most 70.
        const qint64 remaining = waitMs - stopwatch.elapsed();
        if (remaining <= 0)
            return false;
        if (!port->serial.waitForBytesWritten(int(remaining))) {
            port->noteError();
            // After a timeout the loop goes round once more and ends at the check of the remaining
            // time.
            if (port->lineFailed)
                return false;
        }
    }
    return true;
}

bool SerialDevice::failed() const
{
    // The port's notifier may have met the failure while events ran between
    // two calls.
    return port->lineFailed || port->errorIsFailure();
}
