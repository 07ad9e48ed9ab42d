/*
 * Takes the arguments as pairs of name and value and lays each positive value over the defaults;
 * unknown names are passed over.
 */
#include "bench/OfficeBenchOptions.h"

OfficeBenchOptions readOfficeBenchOptions(const QStringList &arguments,
                                          OfficeBenchOptions options)
{
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        // Text that is no number converts to 0 and is skipped like one.
        const int value = arguments.at(i + 1).toInt();
        if (value <= 0)
            continue;
        if (arguments.at(i) == QLatin1String("--rounds"))
            options.rounds = value;
        else if (arguments.at(i) == QLatin1String("--branches"))
            options.branches = value;
        else if (arguments.at(i) == QLatin1String("--idle"))
            options.idleSeconds = value;
    }
    return options;
}
