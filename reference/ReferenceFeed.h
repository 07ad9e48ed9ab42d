#pragma once

#include "data/Decimal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QMap>
#include <QString>

// The most a feed may hold. The largest central-bank file is some 15 KB; a
// megabyte more is an error page, a wrong address or an endless stream.
inline constexpr qint64 MaxReferenceFeedBytes = 1024 * 1024;

// A reference as read from a feed: what one unit of each currency costs, and
// the day the feed says its rates are for (none for a CSV file, which names
// no day).
struct ReferenceFeed
{
    Q_DECLARE_TR_FUNCTIONS(ReferenceFeed)

public:
    QDate date;
    QMap<QString, Decimal> perUnit;
    // Why the feed could not be read; then nothing else is set.
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

// Reads a feed of one of the formats referenceFormatNames() lists. Every
// currency must come with a code, a positive rate and (where the format has
// one) a positive whole nominal; a feed where one does not, or that names a
// currency twice, or that holds no currency at all, is refused as a whole:
// a truncated download must never pass for a short list.
ReferenceFeed readReferenceFeed(const QString &format, const QByteArray &bytes);

// Why a feed of `date` is too old (or dated too far ahead) to be used on
// `today`, or "" when it is fresh enough. A feed without a date passes.
QString referenceAgeProblem(const QDate &date, const QDate &today, int maxAgeDays);
