#include "data/ProcessCalls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/prctl.h>

namespace ProcessCalls {

bool keepMemoryPrivate(QString &reason)
{
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

QString programOf(qint64 pid)
{
    QString file = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program replaced on the disk while it runs is still that program.
    const QString replaced = QStringLiteral(" (deleted)");
    if (file.endsWith(replaced))
        file.chop(replaced.size());
    return file.isEmpty() ? QString() : QFileInfo(file).fileName();
}

} // namespace ProcessCalls
