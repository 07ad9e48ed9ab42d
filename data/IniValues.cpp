#include "data/IniValues.h"

#include "log/LoggingCategories.h"

#include <QStringList>

QString iniText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int boundedArraySize(int size)
{
    if (size > MaxIniArraySize)
        qCWarning(lcSettings) << "Array size" << size << "cut to" << MaxIniArraySize;
    return qBound(0, size, MaxIniArraySize);
}
