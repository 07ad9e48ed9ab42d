#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "protocol/DataSender.h"

class SettingsStorage;

// How one board took its part of a send or a mode switch.
enum class BoardReply
{
    Answered,
    // A board of the kind that never answers: its frames went out, and
    // nothing can tell whether it took them.
    NoAnswerExpected,
    Silent,
};

// The words for a reply, as the operator and the journal read them.
QString boardReplyText(BoardReply reply);

// One enabled board's part of a send.
struct BoardOutcome
{
    QString name;
    quint8 address = 0;
    // It answered a try (for boards of unknown kind: every frame went out).
    bool answered = false;
    // False for boards of unknown kind, which never answer.
    bool answerExpected = true;

    BoardReply reply() const;
};

// How a send of the rates went.
struct SendOutcome
{
    // Every enabled board answered its first try.
    bool ok = false;
    // A rate did not fit its field on some board; the boards show it cut.
    bool cut = false;
    QList<BoardOutcome> boards;
    // When it ended.
    QDateTime time;

    // Nothing for the operator to read: every board took its rates whole.
    bool clean() const { return ok && !cut; }
    // Some board took the rates, as far as anything can tell.
    bool reachedABoard() const;
};

// How the last switch of the boards' mode went.
struct ModeOutcome
{
    // The mode byte sent (ModeByte).
    quint8 mode = 0;
    bool ok = false;
    QList<BoardOutcome> boards;
    QDateTime time;
};

// The operations on the line, once each, for every front end: the panel's
// window, the branch follower and rateboard-cli call these and add only what
// they show. They work on the process-wide settings (boards, rates, port,
// tries), log every step in the operation log, and keep the journal.
//
// It also holds the one rule of who may use the line. An operation holds it
// from the request on, not only while the port is open: the panel's Send
// opens its log window first, the follower may ask the operator. A request
// that finds the line taken is refused, never nested into the running one.
class LineOperations : public QObject
{
    Q_OBJECT

public:
    static LineOperations *instance();

    // Nobody holds the line and the port is closed.
    bool isLineFree() const;
    // Takes the line for an operation of the caller's; false, with a
    // diagnostic naming the request, when it is not free. Every successful
    // claim is ended by release().
    bool claim(const char *request);
    void release();

    // The stored rates to every enabled board, and the date and time to
    // clocks: first a warning for every rate a board will show cut, then
    // the rates into the journal, then the frames.
    SendOutcome sendRates();
    // SetMode with the mode byte to every enabled board.
    bool switchMode(quint8 mode);
    // The boards of these rows of the board list, if enabled, get again the
    // rates the boards last took (not what is typed meanwhile) and the mode
    // last set, if one was: boards that missed them come back to what the
    // others show. The record of the last send takes their outcome.
    SendOutcome resend(const QList<int> &rows);
    // The day and night levels to every rate board.
    bool sendBrightness(int dayLevel, int nightLevel);
    // Any command to every enabled board with the configured tries; for
    // SendData each board gets its own rates and the payload is not used.
    bool sendCommand(quint8 command, const QByteArray &payload = QByteArray());

    // Opens the configured port for the single-frame tools (scan, status,
    // addresses), which close it with closeLine().
    bool openLine();
    void closeLine();

    // Logs a warning for every rate that an enabled board will show cut, as
    // it would be sent now; true when there was one. Sends nothing.
    bool reportCutRates() const;

    // The rate payloads of the board in the given row of the board list with
    // the rates as they stand now; empty for a row that does not exist.
    QByteArray staticPayload(int row) const;
    QByteArray dynamicPayload(int row) const;
    QByteArray unknownPayload(int row) const;
    QByteArray clockPayload() const;

    // An empty clock restores the system's local time.
    void setClock(ClockSource clock);

    // Only a holder of the folder's lock may write main.ini: with this on,
    // every send that reached a board notes its rates there as the ones the
    // boards took (SettingsStorage::sentRates). Off at first.
    void setSentRatesKept(bool kept);

    // The last send of the rates and the last mode switch, as the main
    // window shows them; an invalid time while there was none.
    SendOutcome lastSend() const { return sendRecord; }
    ModeOutcome lastModeSwitch() const { return modeRecord; }
    // The mode byte the boards were last set to; 0 while none was sent.
    quint8 lastMode() const { return modeRecord.mode; }

signals:
    // The line became free, or was taken.
    void lineFreeChanged(bool free);
    // lastSend() changed: a send ended, or boards got the rates again.
    void ratesSent();
    // lastModeSwitch() changed.
    void modeSwitched();

private:
    LineOperations();

    void recordRates() const;
    void recordBoards(const SendOutcome &outcome) const;
    void noteSentRates(const SendOutcome &outcome);
    QList<BoardOutcome> runJobs(quint8 command, const QList<BoardJob> &jobs, bool &ok);
    void recordMode(quint8 mode, bool ok, const QList<BoardOutcome> &boards);
    void announce();
    bool rowPayload(int row, int type, QByteArray &payload) const;

    SettingsStorage *settings;
    DataSender *sender;
    int claims = 0;
    bool lastFree = true;
    bool sentRatesKept = false;
    SendOutcome sendRecord;
    ModeOutcome modeRecord;
};
