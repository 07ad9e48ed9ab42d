/*
 * Makes text from outside fit to show by writing acting characters as their codes.
 */
#include "office/VisibleText.h"

#include <QChar>
#include <QList>

namespace {

bool actsInsteadOfShowing(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

QString visibleText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t character : text.toUcs4()) {
        if (actsInsteadOfShowing(character))
            shown += QStringLiteral("\\u") +
                     QString::number(uint(character), 16).toUpper().rightJustified(4, u'0');
        else
            shown += QString::fromUcs4(&character, 1);
    }
    return shown;
}
