#include "protocol/SerialPortPath.h"

QString serialPortPath(const QString &portName)
{
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\") + portName;
#else
    if (portName.startsWith(u'/'))
        return portName;
    // QSerialPort would put /dev/ in front of a relative path unless it starts
    // with "./", so such a name is anchored to the working directory here.
    if (portName.contains(u'/'))
        return portName.startsWith(QLatin1String("./")) || portName.startsWith(QLatin1String("../"))
                   ? portName
                   : QStringLiteral("./") + portName;
    return QStringLiteral("/dev/") + portName;
#endif
}
