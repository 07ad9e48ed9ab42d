#pragma once

#include "config/PortList.h"

#include <functional>

// Where the settings dialog's port list comes from: the FTDI adapters and the
// system's serial ports. The dialog asks both at every rebuild; tests give
// scripted ones.
struct PortSources
{
    std::function<QList<PortEntry>()> adapters;
    std::function<QList<SystemPort>()> systemPorts;

    // The FTDI library (when installed) and the system's port listing.
    static PortSources installed();
};

// The adapters of the FTDI library, through a wrapper that lives for this one
// listing; none when the library is missing.
QList<PortEntry> ftdiAdapters();
// The system's serial ports with the names the port is opened by.
QList<SystemPort> systemSerialPorts();
