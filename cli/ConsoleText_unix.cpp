#include "cli/ConsoleText.h"

void ConsoleText::prepare() {}

// A terminal shows the locale's encoding, which the caller chose.
QByteArray ConsoleText::encode(const QString &text)
{
    return text.toLocal8Bit();
}
