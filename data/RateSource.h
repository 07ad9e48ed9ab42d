#pragma once

#include "data/RateGuard.h"

#include <QList>
#include <QString>

// Where the rates in the currency list came from and who set them, kept with
// the rates in main.ini, so that the journal can say of every send whose
// rates the boards took: typed in the panel, an import of a named file, the
// head office's version, the reference of a day.
struct RateSource
{
    QString text;
    QString user;
    // The currency list's rates when the source was set: a list that differs
    // from them by the time it is sent was changed by hand since.
    QList<GuardedRate> rates;
};

// Whether `now` holds other currencies or rates than `then`.
bool ratesDiffer(const QList<GuardedRate> &now, const QList<GuardedRate> &then);

// The name of the system user this program runs as, or "" when the system
// does not say.
QString systemUserName();
