#pragma once

#include "log/LogModel.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The texts of the operator's log, oldest first, without the time stamp
// every entry starts with, so that a suite can compare them exactly.
inline QStringList logMessages()
{
    QStringList messages;
    const LogModel *log = LogModel::instance();
    const int stampLength = int(qstrlen(LogStampFormat));
    for (int row = 0; row < log->rowCount(); ++row)
        messages << log->index(row).data().toString().mid(stampLength);
    return messages;
}
