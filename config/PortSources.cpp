/*
 * Provides the two port listings as plain functions that query the library or the system anew at
 * each call and keep no result between calls.
 */
#include "config/PortSources.h"

#include "config/FTWrapper.h"
#include "log/LoggingCategories.h"

#include <QSerialPortInfo>

PortSources PortSources::installed()
{
    return PortSources{&ftdiAdapters, &systemSerialPorts};
}

QList<PortEntry> ftdiAdapters()
{
    FTWrapper wrapper;
    // The constructor has already tried to load the library.
    if (!wrapper.loaded())
        return {};
    wrapper.enumerateAdapters();
    const QList<PortEntry> adapters = wrapper.adapters();
    for (const PortEntry &adapter : adapters)
        qCDebug(lcConfig).noquote() << adapter.description;
    return adapters;
}

QList<SystemPort> systemSerialPorts()
{
    QList<SystemPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    // The name is composed from the port's details: description "USB Serial" and serial number
    // "A1" give "USB Serial (A1)".
    for (const QSerialPortInfo &info : infos)
        ports.append(
            SystemPort{info.portName(), friendlyPortName(info.description(), info.manufacturer(),
                                                         info.serialNumber())});
    return ports;
}
