#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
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
// log entries, so a click, a shortcut or a timer can ask for a second
// operation in the middle of one. The line is therefore busy from a successful
// openPort() to its closePort(), and nothing else opens the port meanwhile.
class DataSender : public QObject
{
    Q_OBJECT

public:
    static DataSender *instance();

    // Opens the configured port and makes the line busy. A failure is shown
    // through the error reporter and logged; the result says whether the port
    // is open. While the line is busy the call is refused: false, the port is
    // left alone and the operator sees nothing (callers that must stay silent
    // ask isBusy() first).
    bool openPort();
    // Closes the port if open; logs only when it was, or when the line was
    // lost during the operation. Ends the busy time in every case.
    void closePort();
    bool isPortOpen() const;
    bool isBusy() const { return busy; }

    // Drops what is still waiting from earlier requests, writes this one and
    // collects what comes back until more than five bytes are in or 500 ms
    // have passed. A failure of the line (adapter pulled) closes the port at
    // once and is logged by closePort(); later calls in the same operation
    // return at once.
    QByteArray transact(const QByteArray &request);

    // One try of a CRC frame; the caller judges the received bytes. A payload
    // too long for a frame sends nothing and returns no bytes.
    QByteArray sendFrame(quint8 command, quint8 address, const QByteArray &payload);
    // One plain frame for boards of unknown type; their answer is not used.
    void sendPlainFrame(quint8 address, const QByteArray &payload);

    // Sends the command to every enabled display with the configured tries
    // (at least one) and one log entry per try. For SendData the payload is
    // rebuilt per display and afterwards holds the last one built. True only
    // when every display answered its first try; false at once, with nothing
    // logged, while the line is busy.
    bool sendCommand(quint8 command, QByteArray &payload);

    // The rate payloads of the display in the given row of the display list
    // with the rates as they stand now; empty for a row that does not exist.
    QByteArray staticPayload(int row) const;
    QByteArray dynamicPayload(int row) const;
    QByteArray unknownPayload(int row) const;
    QByteArray clockPayload() const;

    // Logs a warning for every rate that an enabled display will show cut,
    // as it would be sent now; true when there was one. Sends nothing.
    bool reportCutRates() const;

    // An empty reporter restores the default, which writes a warning.
    void setErrorReporter(PortErrorReporter reporter);
    // An empty clock restores the system's local time.
    void setClock(ClockSource clock);

signals:
    void busyChanged(bool busy);
    // One enabled display's part of a sendCommand has ended: whether it
    // answered a try (for displays of unknown type, whether every frame
    // reached the line). Those who report per display listen here rather
    // than read the log.
    void deviceDone(const QString &name, quint8 address, bool answered);

private:
    DataSender();

    void setBusy(bool busy);
    int tries() const;
    QString portName() const;
    bool deviceAt(int row, DeviceRecord &device) const;
    QByteArray payloadFor(quint8 command, const QByteArray &payload,
                          const DeviceRecord &device) const;
    bool sendToDevice(quint8 command, QByteArray &payload, const DeviceRecord &device);
    bool sendWithTries(quint8 command, const QByteArray &payload, const DeviceRecord &device);
    bool sendPlainRepeated(const QByteArray &payload, const DeviceRecord &device);
    bool lineUsable();
    bool dropStaleInput();
    bool writeRequest(const QByteArray &request);
    QByteArray collectAnswer();
    void loseLine();
    void reportLostLine();
    void logDevice(int kind, const DeviceRecord &device, const QString &text) const;

    std::unique_ptr<QSerialPort> serialPort;
    SettingsStorage *settings;
    PortErrorReporter errorReporter;
    ClockSource clock;
    bool busy = false;
    // The line failed and the port is already closed; the operator hears of
    // it after the try's own entry, when the operation closes the port.
    bool lineLost = false;
    // The display being sent to answered a try.
    bool deviceAnswered = false;
};
