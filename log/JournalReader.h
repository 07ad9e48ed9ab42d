#pragma once

#include "log/JournalRecords.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What a check of the journal's chain found.
struct JournalVerdict
{
    Q_DECLARE_TR_FUNCTIONS(JournalVerdict)

public:
    int files = 0;
    int lines = 0;
    // Files written before lines carried digests: read, never called broken.
    QStringList withoutDigests;
    // The first line that is not whole: its file, its number from 1, and why.
    QString brokenFile;
    int brokenLine = 0;
    QString problem;
    // The digest of the last line, for a copy kept elsewhere to compare.
    QString lastDigest;

    bool ok() const { return problem.isEmpty(); }
};

// Checks every day's file of the journal in `folder` from `from` on (all of
// them when `from` is invalid), in date order, as one chain. The first file
// checked chains from the last digest of the days before it, taken as it
// stands.
JournalVerdict verifyJournal(const QString &folder, const QDate &from = QDate());

// Every board record of the days from `from` to `to` (either end open when
// invalid), in the order written.
QList<JournalBoardRecord> journalBoardRecords(const QString &folder, const QDate &from,
                                              const QDate &to);

// The day a journal file is for, from its name ("2027-01-02.log"); invalid for
// any other file.
QDate journalFileDay(const QString &fileName);
