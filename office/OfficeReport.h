#pragma once

#include "office/StatusMessage.h"

#include <QDateTime>
#include <QList>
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
    QString statusProblem;
    // What the branch said of itself on its online topic: "true" while it
    // is connected, "false" once it stopped or was cut off.
    bool hasOnline = false;
    bool online = false;
    bool onlineReadable = true;
    // When, in local time, the newest message about the branch arrived;
    // invalid while none did. Tells how old the rest is.
    QDateTime heardAt;

    // The branch shows what was published last and every board took it.
    bool upToDate() const;
};

// Fills the rates, status or presence part of the report of its branch from
// a retained message on `topic`, replacing what that part held; an empty
// payload (the retained message was cleared) leaves the part empty. False
// when the topic is none of a branch's (the report is then untouched).
bool addRetainedMessage(QList<BranchReport> &reports, const QString &topic,
                        const QByteArray &payload);

// One line per branch in name order under a header: branch, whether it is
// online, version published, version applied, when it was applied, and the boards that did
// not take it; "-" where there is nothing to say.
QStringList officesTable(QList<BranchReport> reports);
