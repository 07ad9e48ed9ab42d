/*
 * Lists the serial ports Qt reports, in Qt's order, each with a friendly name made from its
 * description, maker and serial number.
 */
#include "config/PortSources.h"

#include <QSerialPortInfo>

QList<SystemPort> systemSerialPorts()
{
    QList<SystemPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(
            SystemPort{info.portName(), friendlyPortName(info.description(), info.manufacturer(),
                                                         info.serialNumber())});
    return ports;
}
