#include "cli/ConsoleText.h"

#include <windows.h>

// A console shows its own code page, an old single-byte one by default, in
// which Russian texts come out as question marks; told to show UTF-8, it
// shows every text, and what goes to a file or a pipe is UTF-8 as well.
void ConsoleText::prepare()
{
    SetConsoleOutputCP(CP_UTF8);
}

QByteArray ConsoleText::encode(const QString &text)
{
    return text.toUtf8();
}
