#pragma once

#include <QString>
#include <Qt>

// What a key press may do to a rate field.
enum class RateKeyVerdict
{
    Drop,            // swallowed, the field stays as it is
    Pass,            // handled as any line edit would
    PassThenUseComma // handled, then every full stop in the text becomes a comma
};

// Decides a key press of a rate field from the text the typed character would
// land in: `untouched` is the text with any selection already taken out and
// `insertAt` the position the character would take. A character passes only
// when the text it leaves is one rateTextProblem() accepts, so that the field,
// an import and an office message hold a rate to one rule. Judging the result
// rather than the text before the press keeps a selection from smuggling in a
// sixth digit (a selected comma replaced by a digit) or a leading comma. A
// full stop counts as a separator too, since a rate stored by hand may carry
// one until the field turns it into a comma.
RateKeyVerdict rateKeyVerdict(int key, Qt::KeyboardModifiers modifiers, const QString &untouched,
                              int insertAt);

// Why a rate given as text (a script's argument, a line of an imported file)
// is one the rate field would not let the operator type from left to right;
// empty when it would. An empty rate is allowed, as the field allows it: the
// board shows blank positions.
QString rateTextProblem(const QString &text);

// The rate as the field stores it: a full stop becomes the decimal comma.
QString storedRateText(const QString &text);
