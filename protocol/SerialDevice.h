#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The system's serial port at 9600 baud, 8 data bits, no parity, one stop bit
// and no flow control, used synchronously: every call returns within the
// wait it is given. SerialLink keeps the timing of the line above it; this
// class only moves bytes, so that each system gets a port of its own
// (SerialDevice_unix.cpp, SerialDevice_win.cpp) under the same link.
class SerialDevice
{
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;

    // Why the last open() failed, as far as the operator can do something
    // about it.
    enum class OpenFailure
    {
        NotFound,     // no such port on this computer
        AccessDenied, // the system refuses the user the device (Linux: not in the group)
        Other,        // anything else, a port in use by another program on Windows among them
    };

    // Opens the port at this device path; false with errorString() and
    // openFailure() telling why.
    bool open(const QString &path);
    void close();
    bool isOpen() const;

    OpenFailure openFailure() const;
    QString errorString() const;

    // What has come, at most maxBytes; when nothing has, waits up to waitMs
    // for the first byte (0 only looks). Empty when nothing came or the line
    // failed; failed() tells the two apart.
    QByteArray read(qint64 maxBytes, int waitMs);
    // Writes all of data and waits until it has left the program, up to
    // waitMs; false when the line failed or the time ran out.
    bool write(const QByteArray &data, int waitMs);

    // The line failed (adapter pulled) since the port was opened; a timeout
    // is no failure.
    bool failed() const;

private:
    struct Port;
    std::unique_ptr<Port> port;
};
