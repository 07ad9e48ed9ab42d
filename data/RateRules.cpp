#include "data/RateRules.h"

#include <QCoreApplication>

namespace {

constexpr int DigitLimit = 5;
constexpr QChar DecimalComma = u',';
constexpr QChar FullStop = u'.';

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

} // namespace

RateKeyVerdict rateKeyVerdict(int key, Qt::KeyboardModifiers modifiers, const QString &untouched,
                              int insertAt)
{
    if (isEditingKey(key))
        return RateKeyVerdict::Pass;
    if (!isPlainCharacter(modifiers))
        return RateKeyVerdict::Drop;
    if (!isDigitKey(key) && !isSeparatorKey(key))
        return RateKeyVerdict::Drop;
    // Judged by the text the key would leave, with the rule a rate read from
    // a file or an office message is held to: a digit typed in front of the
    // comma of "1434," would leave it after the fifth digit.
    QString result = untouched;
    const QChar character = isDigitKey(key) ? QChar(u'0' + (key - Qt::Key_0)) : DecimalComma;
    result.insert(qBound(0, insertAt, int(result.size())), character);
    if (!rateTextProblem(result).isEmpty())
        return RateKeyVerdict::Drop;
    return isDigitKey(key) ? RateKeyVerdict::Pass : RateKeyVerdict::PassThenUseComma;
}

QString rateTextProblem(const QString &text)
{
    // Read from left to right as the operator would type it: the first
    // character that the field would not take is the one named.
    int digits = 0;
    bool separated = false;
    for (const QChar character : text) {
        const int key = keyOfCharacter(character);
        if (key == 0)
            return reason("\"%1\" is not a digit or a decimal separator").arg(character);
        if (isDigitKey(key)) {
            if (digits == DigitLimit)
                return reason("more than five digits");
            ++digits;
            continue;
        }
        if (digits == 0)
            return reason("a decimal separator cannot come first");
        if (separated)
            return reason("more than one decimal separator");
        if (digits == DigitLimit)
            return reason("a decimal separator cannot follow the fifth digit");
        separated = true;
    }
    return QString();
}

QString storedRateText(const QString &text)
{
    QString stored = text;
    return stored.replace(FullStop, DecimalComma);
}
