#pragma once

#include <QString>

// One serial port the operator can pick: the adapter or system description
// shown next to it, and the name the port is opened by.
struct PortEntry
{
    QString description;
    QString portName;
};
