#pragma once

#include "protocol/SerialDevice.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>


// Shows an operator error (title, text). The protocol library has no widgets,
// so the application installs one that opens a modal box.
using PortErrorReporter = std::function<void(const QString &title, const QString &text)>;

// The serial line to the boards, and nothing else: opening and closing the
// port, the one-operation rule, one request with its answer, and a line that
// goes away. It knows no board, no command and no setting, so that what is
// asked of whom (DataSender and the operations above it) can change without
// touching the timing, and the timing without touching them.
//
// Every call blocks the calling (GUI) thread; pending events run only inside
// log entries, so a click, a shortcut or a timer can ask for a second
// operation in the middle of one. The line is therefore busy from a successful
// open() to its close(), and nothing else opens the port meanwhile.
class SerialLink : public QObject
{
    Q_OBJECT

public:
    SerialLink();
    ~SerialLink() override;

    // Opens the port and makes the line busy. A failure is shown through the
    // error reporter and logged; the result says whether the port is open.
    // While the line is busy the call is refused: false, the port is left
    // alone and the operator sees nothing (callers that must stay silent ask
    // isBusy() first).
    bool open(const QString &portName);
    // Closes the port if open; logs only when it was, or when the line was
    // lost during the operation. Ends the busy time in every case.
    void close();
    bool isOpen() const;
    bool isBusy() const { return busy; }

    // Drops what is still waiting from earlier requests, writes this one and
    // collects what comes back until more than five bytes are in or 500 ms
    // have passed. A failure of the line (adapter pulled) closes the port at
    // once and is logged by close(); later calls in the same operation return
    // at once.
    QByteArray transact(const QByteArray &request);

    // The last request's wait ran out without a whole answer. Its board may
    // still answer, at any moment and once, and answers carry no address:
    // an answer to a later request may be that one.
    bool lastWaitRanOut() const { return waitRanOut; }
    // Waits until the line has been quiet for a while, dropping what comes
    // (the rest of a late answer, or a real answer behind it), then asks
    // again: a late answer does not come twice, a board that is there
    // answers again. Empty without asking when the line never went quiet,
    // which counts as the line talking by itself.
    QByteArray askAgainOnQuietLine(const QByteArray &request);

    // Bytes arrived in this operation that nobody had asked for: the line
    // talks by itself, and what comes back for a request may be that talk
    // rather than an answer. It stays so until the port opens again.
    bool answersDoubtful() const { return strayBytes > 0; }
    // Bytes nobody asked for in this operation so far, or in the last one.
    qint64 noiseBytes() const { return strayBytes; }
    // The line went away in this operation so far, or in the last one.
    bool lineWasLost() const { return lostInOperation; }

    // An empty reporter restores the default, which writes a warning.
    void setErrorReporter(PortErrorReporter reporter);
    // While quiet, opening and closing write no entries, and a port that
    // does not open is told to the debug output only: for a check in the
    // background that runs every minute and would bury the log otherwise.
    void setQuiet(bool quietly) { quiet = quietly; }
    // Where the operator of this front end chooses the port, as the second
    // half of "plug the adapter in, or ..."; empty restores the default,
    // which names main.ini.
    void setPortChoiceHint(const QString &hint);
    QString portChoice() const;

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);
    bool lineUsable();
    bool dropStaleInput();
    bool writeRequest(const QByteArray &request);
    QByteArray collectAnswer();
    void loseLine();
    void reportLostLine();
    void reportNoise();
    void listenBeforeFirstRequest();
    // The reason an open failed, and what the operator can do about it.
    QString openFailureAdvice(SerialDevice::OpenFailure failure) const;
    bool waitForQuietLine();

    std::unique_ptr<SerialDevice> serialPort;
    PortErrorReporter errorReporter;
    QString portChoiceHint;
    // The name the operator gave, for the log; the port itself may be opened
    // under a longer path.
    QString portName;
    bool busy = false;
    bool quiet = false;
    // The line failed and the port is already closed; the operator hears of
    // it after the try's own entry, when the operation closes the port.
    bool lineLost = false;
    bool lostInOperation = false;
    // Counted from open() and told once, when the operation closes the port.
    qint64 strayBytes = 0;
    bool waitRanOut = false;
};
