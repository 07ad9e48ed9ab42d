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
};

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

    // Appends, dropping the oldest past MaxEntries.
    void add(const Publication &publication);

    // The file's content: indented JSON, at most the last MaxEntries.
    QByteArray toJson() const;
    // Reads a file's content. On failure the result is false, `problem` says
    // what was wrong (the entry, counted from 1, where one is bad) and
    // `history` is left as it was.
    static bool parse(const QByteArray &json, PublicationHistory &history, QString &problem);

    // Reads the file `path`; a missing file is an empty history. Anything
    // else that cannot be read gives an empty history and the reason, with
    // the file's name, in `problem`.
    static PublicationHistory load(const QString &path, QString &problem);
    // Replaces the file `path` in one step, so that a failure or a crash
    // leaves the old one whole; false with the reason in `problem`.
    bool save(const QString &path, QString &problem) const;
};
