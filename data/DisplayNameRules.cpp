/*
 * Judges a display name by checks run in a fixed order, where the first match is the answer, and
 * compares two names the way the platform's file names are compared.
 */
#include "data/DisplayNameRules.h"

#include <QChar>
#include <QList>

DisplayNameProblem displayNameProblem(const QString &name)
{
    if (name.isEmpty())
        return DisplayNameProblem::Empty;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return DisplayNameProblem::DotName;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return DisplayNameProblem::PathSeparator;
    qsizetype characters = 0;
    for (const uint character : name.toUcs4()) {
        if (QChar::category(character) == QChar::Other_Control)
            return DisplayNameProblem::ControlCharacter;
        ++characters;
    }
    // A name of exactly 100 characters passes and 101 is too long; a control character anywhere is
    // reported ahead of the length.
    return characters > MaxDisplayNameLength ? DisplayNameProblem::TooLong
                                             : DisplayNameProblem::None;
}

bool isSameDisplayName(const QString &name, const QString &other)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return name.toCaseFolded() == other.toCaseFolded();
#else
    return name == other;
#endif
}
