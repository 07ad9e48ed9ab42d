#include "data/RateRules.h"

#include <QCoreApplication>

namespace {

constexpr int DigitLimit = 5;
constexpr QChar DecimalComma = u',';
constexpr QChar FullStop = u'.';

bool hasSeparator(const QString &text)
{
    return text.contains(DecimalComma) || text.contains(FullStop);
}

bool isDigitKey(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

bool isSeparatorKey(int key)
{
    return key == Qt::Key_Comma || key == Qt::Key_Period;
}

bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

// Ctrl+1 or Alt+, are commands of somebody else, not characters to insert.
bool isPlainCharacter(Qt::KeyboardModifiers modifiers)
{
    return !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The key that types the character, or 0 for a character no key of the field
// takes.
int keyOfCharacter(QChar character)
{
    if (character >= u'0' && character <= u'9')
        return Qt::Key_0 + (character.unicode() - u'0');
    if (character == DecimalComma)
        return Qt::Key_Comma;
    if (character == FullStop)
        return Qt::Key_Period;
    return 0;
}

QString reason(const char *text)
{
    return QCoreApplication::translate("RateRules", text);
}

QString droppedCharacterReason(int key, const QString &typed)
{
    if (isDigitKey(key))
        return reason("more than five digits");
    if (typed.isEmpty())
        return reason("a decimal separator cannot come first");
    if (hasSeparator(typed))
        return reason("more than one decimal separator");
    return reason("a decimal separator cannot follow the fifth digit");
}

} // namespace

int rateLengthLimit(const QString &text)
{
    return hasSeparator(text) ? DigitLimit + 1 : DigitLimit;
}

RateKeyVerdict rateKeyVerdict(int key, Qt::KeyboardModifiers modifiers, const QString &untouched,
                              int insertAt)
{
    if (isEditingKey(key))
        return RateKeyVerdict::Pass;
    if (!isPlainCharacter(modifiers))
        return RateKeyVerdict::Drop;
    if (isDigitKey(key))
        return untouched.size() < rateLengthLimit(untouched) ? RateKeyVerdict::Pass
                                                             : RateKeyVerdict::Drop;
    if (isSeparatorKey(key)) {
        // A comma in front or after the fifth digit would leave no room for a
        // whole or a decimal part.
        const bool fits = !untouched.isEmpty() && !hasSeparator(untouched) && insertAt != 0 &&
                          insertAt != DigitLimit;
        return fits ? RateKeyVerdict::PassThenUseComma : RateKeyVerdict::Drop;
    }
    return RateKeyVerdict::Drop;
}

QString rateTextProblem(const QString &text)
{
    // Replaying the text key by key keeps one set of rules for the field and
    // for rates that arrive without a keyboard.
    QString typed;
    for (const QChar character : text) {
        const int key = keyOfCharacter(character);
        if (key == 0)
            return reason("\"%1\" is not a digit or a decimal separator").arg(character);
        if (rateKeyVerdict(key, Qt::NoModifier, typed, int(typed.size())) == RateKeyVerdict::Drop)
            return droppedCharacterReason(key, typed);
        typed.append(character);
    }
    return QString();
}

QString storedRateText(const QString &text)
{
    QString stored = text;
    return stored.replace(FullStop, DecimalComma);
}
