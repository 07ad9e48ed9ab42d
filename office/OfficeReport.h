#pragma once

#include "office/StatusMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The branches a head office publishes to, read from a list file: either
// every name, or the first bad line's number (counted from 1) and why.
struct BranchList
{
    QStringList branches;
    int badLine = 0;
    QString problem;

    bool ok() const { return badLine == 0 && problem.isEmpty(); }
};

// One branch name a line; blank lines and lines starting with '#' are
// skipped, blanks around a name dropped. A name that cannot be part of a
// topic, or one given twice, makes the whole list bad, as does a list without
// any name: publishing to part of the chain by mistake is worse than not at
// all.
BranchList readBranchList(const QString &text);

// The branches named in the list file `path`, read as readBranchList() does
// but bounded as every input of the head office is (MaxInputBytes,
// MaxInputLineLength); on failure no branch and, in `problem`, the file, the
// line and why.
struct BranchListFile
{
    QStringList branches;
    QString problem;
    // The file itself could not be read, as opposed to holding a bad list.
    bool unreadable = false;
};
BranchListFile readBranchListFile(const QString &path);

// What the broker holds about one branch: the rates published last and the
// status the branch sent back last, each either read, missing or unreadable.
struct BranchReport
{
    QString branch;
    bool hasRates = false;
    qint64 publishedVersion = -1;
    QDateTime publishedTime;
    // Why the retained rates could not be read; empty when they could.
    QString ratesProblem;
    bool hasStatus = false;
    qint64 appliedVersion = -1;
    QDateTime appliedTime;
    QList<BoardStatus> boards;
    // When the boards took the applied version, as the status says; invalid
    // when none took it or the branch does not say.
    QDateTime tookEffect;
    // The version of the rates the broker handed the branch when they were
    // older than the ones it applied, as its status says; -1 when not.
    qint64 olderRatesVersion = -1;
    // Boards the branch's checks found silent for a while.
    QList<BoardStatus> silentBoards;
    QString statusProblem;
    // What the branch said of itself on its online topic: "true" while it
    // is connected, "false" once it stopped or was cut off.
    bool hasOnline = false;
    bool online = false;
    bool onlineReadable = true;
    // The version this head office's folder gave out for the branch last
    // (its record of publications); -1 when unknown.
    qint64 recordedVersion = -1;
    // When, in local time, the newest message about the branch arrived;
    // invalid while none did. Tells how old the rest is.
    QDateTime heardAt;

    // The branch shows what was published last and every board took it,
    // and the broker holds the version this folder gave out last.
    bool upToDate() const;
    // This folder gave out a newer version than the broker holds: it never
    // arrived, or the broker lost it.
    bool recordAhead() const;
    // The broker holds older rates for the branch than the branch applied:
    // it lost what was published since (a broker that crashed rolls back to
    // its last save).
    bool brokerBehind() const;
    // The version of those older rates: the one on the broker, or where that
    // cannot be read, the branch's word; meaningful while brokerBehind().
    qint64 brokerVersion() const;
    // Nothing at all is known of the branch.
    bool noWord() const { return !hasRates && !hasStatus && !hasOnline; }
};

// The branch a topic of a branch is about and its kind ("rates", "status" or
// "online"); false for any other topic.
bool splitBranchTopic(const QString &topic, QString &branch, QString &kind);

// Fills the part `kind` of `report` from a message, as addRetainedMessage()
// does; false for a kind that is none of a branch's.
bool applyBranchMessage(BranchReport &report, const QString &kind, const QByteArray &payload);

// Fills the rates, status or presence part of the report of its branch from
// a retained message on `topic`, replacing what that part held; an empty
// payload (the retained message was cleared) leaves the part empty. False
// when the topic is none of a branch's (the report is then untouched).
bool addRetainedMessage(QList<BranchReport> &reports, const QString &topic,
                        const QByteArray &payload);

// One line per branch in name order under a header: branch, whether it is
// online, version published, version applied, when it was applied, and the boards that did
// not take it; "-" where there is nothing to say, and "no word yet" after a
// branch nothing is known of. Names are shown with their control characters
// made visible.
QStringList officesTable(QList<BranchReport> reports);

// What `offices` prints and whether it may say all is well.
struct OfficesOverview
{
    QStringList lines;
    // Every branch shown is current; never true when no branch is shown.
    bool allCurrent = false;
};

// The head office's view of its chain from the retained messages (topic to
// payload) and the versions its folder gave out (branch to version). With a
// branch list every listed branch has a row, whether the broker holds
// anything of it or not, and decides the outcome; a branch the broker knows
// but the list does not is named, not judged. Without a list the branches
// are those the broker holds something of.
OfficesOverview officesOverview(const QStringList &listed,
                                const QMap<QString, QByteArray> &retained,
                                const QMap<QString, qint64> &recorded = {});
