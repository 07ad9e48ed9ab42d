#pragma once

#include <QByteArray>
#include <QString>

// How the command-line program's texts reach its console: in the encoding
// the console shows, on each system its own way (ConsoleText_unix.cpp,
// ConsoleText_win.cpp).
class ConsoleText
{
public:
    // Sets the console up once, before the first text.
    static void prepare();
    static QByteArray encode(const QString &text);
};
