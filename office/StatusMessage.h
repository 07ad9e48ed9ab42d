#pragma once

#include "office/OfficeMessageHeader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

// How one board took a send: whether it showed the new rates.
struct BoardStatus
{
    QString name;
    int address = 0;
    // Older readers know only this: for a board of the kind that never
    // answers it stays true, as it always was.
    bool ok = false;
    // False for such a board: its rates were sent, and nothing can tell
    // whether it shows them. Missing in the status of older branches.
    bool answerExpected = true;

    bool operator==(const BoardStatus &other) const
    {
        return name == other.name && address == other.address && ok == other.ok &&
               answerExpected == other.answerExpected;
    }
};

// What a branch reports back after a send of the head office's rates: the
// version it sent, when, and how every enabled board took it.
struct StatusMessage : OfficeMessageHeader
{
    Q_DECLARE_TR_FUNCTIONS(StatusMessage)

public:
    QList<BoardStatus> boards;
    // The version of rates the broker handed the branch that was older than
    // the version it applied (a broker that lost messages); -1 when the
    // broker's rates were not older. Written as "olderRates" only when set.
    qint64 olderRatesVersion = -1;
    // When the boards took the version: the end of the send, once at least
    // one board took it; invalid when none did. Written as "tookEffect" only
    // when set, so that a head office of an earlier version reads the status
    // as before, and a status without it (from such a branch) reads as one
    // that gives no time.
    QDateTime tookEffect;
    // Boards that have not answered the branch's checks for a while (ok is
    // false for them); missing in the status of older branches.
    QList<BoardStatus> silentBoards;

    QByteArray toJson() const;

    // Reads a published status; on failure `problem` says what was wrong and
    // `message` is left as it was.
    static bool parse(const QByteArray &payload, StatusMessage &message, QString &problem);
};
