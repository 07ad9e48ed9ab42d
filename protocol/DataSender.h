#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <memory>

struct DeviceRecord;
class SettingsStorage;

// Shows an operator error (title, text). The protocol library has no widgets,
// so the application installs one that opens a modal box.
using PortErrorReporter = std::function<void(const QString &title, const QString &text)>;

// Supplies the local date and time that clocks are set to.
using ClockSource = std::function<QDateTime()>;

// The program's one link to the boards. It owns the serial port, opens it at
// the start of every operation and closes it at the end, so that nothing holds
// the adapter between operations and a replugged adapter is simply found again.
// Every call blocks the calling (GUI) thread; pending events run only inside
// log entries.
class DataSender
{
    Q_DECLARE_TR_FUNCTIONS(DataSender)

public:
    static DataSender *instance();

    // Closes the port if open, then opens the configured one. A failure is
    // shown through the error reporter and logged; the result says whether the
    // port is open.
    bool openPort();
    // Closes the port if open; logs only when it was.
    void closePort();
    bool isPortOpen() const;

    // Writes one request and collects what comes back until more than five
    // bytes are in or 500 ms have passed. Bytes that come later stay for the
    // next transaction. A failure of the line (adapter pulled) closes the port
    // and is logged once; later calls in the same operation return at once.
    QByteArray transact(const QByteArray &request);

    // One try of a CRC frame; the caller judges the received bytes. A payload
    // too long for a frame sends nothing and returns no bytes.
    QByteArray sendFrame(quint8 command, quint8 address, const QByteArray &payload);
    // One plain frame for boards of unknown type; their answer is not used.
    void sendPlainFrame(quint8 address, const QByteArray &payload);

    // Sends the command to every enabled display with the configured tries and
    // one log entry per try. For SendData the payload is rebuilt per display
    // and afterwards holds the last one built. True only when every display
    // answered its first try.
    bool sendCommand(quint8 command, QByteArray &payload);

    // The rate payloads of the display in the given row of the display list
    // with the rates as they stand now; empty for a row that does not exist.
    QByteArray staticPayload(int row) const;
    QByteArray dynamicPayload(int row) const;
    QByteArray unknownPayload(int row) const;
    QByteArray clockPayload() const;

    // An empty reporter restores the default, which writes a warning.
    void setErrorReporter(PortErrorReporter reporter);
    // An empty clock restores the system's local time.
    void setClock(ClockSource clock);

private:
    DataSender();

    QString portName() const;
    bool deviceAt(int row, DeviceRecord &device) const;
    QByteArray payloadFor(quint8 command, const QByteArray &payload,
                          const DeviceRecord &device) const;
    bool sendToDevice(quint8 command, QByteArray &payload, const DeviceRecord &device);
    bool sendWithTries(quint8 command, const QByteArray &payload, const DeviceRecord &device);
    bool sendPlainRepeated(const QByteArray &payload, const DeviceRecord &device);
    bool lineUsable();
    bool writeRequest(const QByteArray &request);
    QByteArray collectAnswer();
    void loseLine();
    void logDevice(int kind, const DeviceRecord &device, const QString &text) const;

    std::unique_ptr<QSerialPort> serialPort;
    SettingsStorage *settings;
    PortErrorReporter errorReporter;
    ClockSource clock;
};
