#pragma once

#include "office/RatesMessage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// One publication of the head office: when, the version each branch got
// (its keys are the branches), and the rates as published.
struct Publication
{
    QDateTime time;
    QMap<QString, qint64> versions;
    QList<OfficeRate> rates;
    // The branches whose boards took their version of it, and when, as their
    // status said; a branch that went on to a newer version before its
    // status came never confirms this one.
    QMap<QString, QDateTime> confirmed;
};

// Which branches of a publication confirmed it, for its row in the window:
// "2 of 3: kyiv 09:05:03, lviv 09:05:10" (in local time, with the day where
// it is not the day of the publication), "0 of 3" while none has.
QString confirmationsText(const Publication &publication);
// One line per branch of the publication, the ones that did not confirm it
// too ("odesa: not confirmed").
QString confirmationsDetail(const Publication &publication);

// The head office's last publications, oldest first, kept in the head
// folder so that a set of rates sent earlier can be looked at and sent again.
struct PublicationHistory
{
    Q_DECLARE_TR_FUNCTIONS(PublicationHistory)

public:
    static constexpr const char *FileName = "history.json";
    // Older publications are dropped: the list is for going back a few
    // days, not an archive.
    static constexpr int MaxEntries = 100;
    // A history of MaxEntries with a long currency list and many branches
    // stays far below this; a larger file is not one this program wrote.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    QList<Publication> entries;
    // Set by load() when a file it could not read could not be kept aside
    // either: save() then refuses, with this reason, rather than write over
    // the only copy of what the file held.
    QString saveRefusal;

    // Appends, dropping the oldest past MaxEntries.
    void add(const Publication &publication);

    // The branch's boards took `version` at `tookEffect`: recorded with the
    // publication that gave the branch this version, unless that one holds
    // its confirmation already (a status comes again after every break of
    // the link). False when nothing changed.
    bool confirm(const QString &branch, qint64 version, const QDateTime &tookEffect);

    // The file's content: indented JSON, at most the last MaxEntries.
    QByteArray toJson() const;
    // Reads a file's content. On failure the result is false, `problem` says
    // what was wrong (the entry, counted from 1, where one is bad) and
    // `history` is left as it was.
    static bool parse(const QByteArray &json, PublicationHistory &history, QString &problem);

    // Reads the file `path`; a missing file is an empty history. A file that
    // cannot be read as a history (broken, too large, a pipe or device, a
    // link into another user's file) is not read whole and never written
    // over: it is renamed aside, and the reason, with both names, is in
    // `problem` (once: the next load finds no file). The history is then
    // empty.
    static PublicationHistory load(const QString &path, QString &problem);
    // Replaces the file `path` whole through a staging file, so that a full
    // disk, a failure or a crash leaves the old one as it was; false with the
    // reason in `problem`.
    bool save(const QString &path, QString &problem) const;
};
