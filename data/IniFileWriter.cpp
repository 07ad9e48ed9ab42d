#include "data/IniFileWriter.h"

#include "log/LoggingCategories.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool prepareStaging(const QString &path, const QString &staging, IniStart start)
{
    if (QFileInfo::exists(staging) && !QFile::remove(staging)) {
        qCWarning(lcSettings) << "Cannot clear the staging file" << staging;
        return false;
    }
    if (start == IniStart::FromExisting && QFileInfo(path).isFile() &&
        !QFile::copy(path, staging)) {
        qCWarning(lcSettings) << "Cannot copy" << path << "for rewriting";
        return false;
    }
    return true;
}

bool fillStaging(const QString &staging, const std::function<void(QSettings &)> &write)
{
    QSettings settings(staging, QSettings::IniFormat);
    write(settings);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcSettings) << "Cannot write" << staging << "status" << settings.status();
        return false;
    }
    return true;
}

bool replaceTarget(const QString &path, const QString &staging)
{
    QFile source(staging);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettings) << "Cannot read back" << staging << source.errorString();
        return false;
    }
    const QByteArray content = source.readAll();
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(content) != content.size() ||
        !target.commit()) {
        qCWarning(lcSettings) << "Cannot replace" << path << target.errorString();
        return false;
    }
    return true;
}

} // namespace

bool writeIniFile(const QString &path, IniStart start,
                  const std::function<void(QSettings &)> &write)
{
    const QString staging = path + QStringLiteral(".tmp");
    const bool written = prepareStaging(path, staging, start) && fillStaging(staging, write) &&
                         replaceTarget(path, staging);
    if (QFileInfo(staging).isFile())
        QFile::remove(staging);
    return written;
}
