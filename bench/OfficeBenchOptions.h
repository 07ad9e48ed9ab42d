#pragma once

#include <QStringList>

// What the benches of the link to a head office are told on their command
// line: "--rounds N", "--branches N" and "--idle SECONDS".
struct OfficeBenchOptions
{
    int rounds = 0;
    int branches = 0;
    int idleSeconds = 0;
};

// The options given, each over its default; a value that is not a positive
// number keeps the default.
OfficeBenchOptions readOfficeBenchOptions(const QStringList &arguments,
                                          OfficeBenchOptions defaults);
