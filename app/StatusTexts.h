#pragma once

#include "operations/LineOperations.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What became of one board in a transmission, as the main window tells it.
enum class BoardResult
{
    // It answered: it shows what was sent.
    Took,
    // Of the kind that never answers: the frames went out, nobody confirmed.
    SentNoAnswerExpected,
    // It did not answer, or the line was gone before its turn.
    Missed,
};

struct BoardReport
{
    QString name;
    quint8 address = 0;
    BoardResult result = BoardResult::Missed;
};

// One transmission to every enabled board, as the status line tells it.
struct TransmissionReport
{
    enum class Kind
    {
        Rates,
        Mode,
        Brightness,
    };

    Kind kind = Kind::Rates;
    // The mode byte of a mode change.
    quint8 mode = 0;
    QDateTime at;
    QString port;
    bool lineOpened = false;
    bool lineLost = false;
    bool cut = false;
    QList<BoardReport> boards;
};

// The boards of a send as the link reported them.
QList<BoardReport> boardReports(const SendOutcome &outcome);
TransmissionReport transmissionReport(TransmissionReport::Kind kind, const SendOutcome &outcome,
                                      const QDateTime &at, const QString &port);

// The status line's texts. `now` decides whether the time alone says when
// (today) or the date goes with it.
QString transmissionText(const TransmissionReport &report, const QDateTime &now);
QString unsentRatesText(int count);
// Boards that stayed silent while they were watched.
QString silentBoardsText(const QStringList &boards);
// The board list is empty: nothing would be sent.
QString noBoardsText();
