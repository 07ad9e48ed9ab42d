#pragma once

#include <QString>

// Where the rates in the currency list came from and who set them, kept with
// the rates in main.ini, so that the journal can say of every send whose
// rates the boards took: typed in the panel, an import of a named file, the
// head office's version, the reference of a day.
struct RateSource
{
    QString text;
    QString user;
};

// The name of the system user this program runs as, or "" when the system
// does not say.
QString systemUserName();
