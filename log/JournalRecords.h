#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The structured lines of the journal, beside the operation log's own: what
// each board was given by a send and whether it took it, so that what a
// board showed at any moment can be answered without reading log texts. The
// text after the tag is one line of JSON, which names, rates and sources with
// blanks or separators of their own cannot break.

inline const QString BoardRecordTag = QStringLiteral("BOARD");
inline const QString ModeRecordTag = QStringLiteral("MODE");

// How a board took what it was sent.
namespace BoardOutcomeText {
inline const QString Answered = QStringLiteral("answered");
// A board of a kind that never answers: the frames went out, nothing more
// is known.
inline const QString NoAnswerExpected = QStringLiteral("sent, no answer expected");
inline const QString Failed = QStringLiteral("failed");
} // namespace BoardOutcomeText

struct JournalRate
{
    QString currency;
    QString buy;
    QString sell;
};

// One board's part of one send.
struct JournalBoardRecord
{
    // From the line's stamp, when read back.
    QDateTime when;
    QString board;
    int address = 0;
    QString outcome;
    // Where the rates came from ("typed in the panel", "import of rates.csv",
    // "head office version 12", ...) and the system user who set them.
    QString source;
    QString user;
    QList<JournalRate> rates;

    // The board shows these rates from now on, as far as anyone can know.
    bool tookRates() const { return outcome != BoardOutcomeText::Failed; }
};

QString boardRecordText(const JournalBoardRecord &record);

// The record of a journal line (its digest already taken off), or nothing for
// any other line.
std::optional<JournalBoardRecord> readBoardRecord(const QString &content);

// The date and time of a journal line's stamp; invalid for a line without one.
QDateTime journalLineTime(const QString &content);
