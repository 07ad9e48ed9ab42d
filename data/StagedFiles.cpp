#include "data/StagedFiles.h"

#include "data/FileSystemCalls.h"
#include "data/DeviceFileName.h"
#include "log/LoggingCategories.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Links leading on to links are followed this far, and no farther.
constexpr int LinkLevels = 8;

QString tr(const char *text)
{
    return QCoreApplication::translate("StagedFiles", text);
}

bool removeIfThere(const QString &path)
{
    const QFileInfo info(path);
    return (!info.exists() && !info.isSymLink()) || QFile::remove(path);
}

// The file the path stands for: the path itself, or the file its links lead
// to where they may be followed.
bool resolveTarget(const QString &path, QString &target, QString &reason)
{
    target = QFileInfo(path).absoluteFilePath();
    for (int level = 0; QFileInfo(target).isSymLink(); ++level) {
        const QString next = QFileInfo(target).symLinkTarget();
        if (level == LinkLevels || next.isEmpty()) {
            reason = tr("%1 is a link that leads nowhere a file can be").arg(path);
            return false;
        }
        if (!FileSystemCalls::mayFollowLink(target, next, reason))
            return false;
        target = next;
    }
    return true;
}

} // namespace

QString siblingPath(const QString &path, const QString &suffix)
{
    // Room is left for the helper files QSettings makes beside a file it
    // writes ("<name>.lock", "<name>.XXXXXX"): these are INI files, which
    // other Qt programs (or the operator's tools) may well write.
    constexpr int QtHelperSuffixBytes = 7;
    const QFileInfo info(path);
    const QString name = info.fileName() + suffix;
    if (name.toUtf8().size() <= MaxFileNameBytes - QtHelperSuffixBytes)
        return path + suffix;
    const QByteArray hash =
        QCryptographicHash::hash(info.fileName().toUtf8(), QCryptographicHash::Sha256).toHex();
    return info.dir().filePath(QStringLiteral(".~") + QString::fromLatin1(hash) + suffix);
}

StagedFiles::~StagedFiles()
{
    discard();
}

bool StagedFiles::fail(const QString &reason)
{
    // The caller tells the operator; this is for tracing a save step by step.
    problem = reason;
    qCDebug(lcSettings).noquote() << reason;
    failed = true;
    return false;
}

bool StagedFiles::stage(const QString &path, const QByteArray &content)
{
    Staged file;
    QString reason;
    if (!resolveTarget(path, file.path, reason))
        return fail(reason);
    for (qsizetype i = 0; i < staged.size(); ++i) {
        if (staged.at(i).path == file.path) {
            removeIfThere(staged.at(i).staging);
            staged.removeAt(i--);
        }
    }
    const QFileInfo target(file.path);
    file.existed = target.exists();
    if (file.existed && (!target.isFile() || !target.isWritable()))
        return fail(tr("cannot replace %1: it is not a file this program may write")
                        .arg(file.path));
    if (file.existed) {
        // Kept for putting the file back where the file system gives a file
        // no second name.
        QFile previous(file.path);
        if (!previous.open(QIODevice::ReadOnly))
            return fail(tr("cannot read %1: %2").arg(file.path, previous.errorString()));
        file.previous = previous.readAll();
        file.previousTime = target.lastModified();
        if (previous.error() != QFileDevice::NoError)
            return fail(tr("cannot read %1: %2").arg(file.path, previous.errorString()));
    }
    file.staging = siblingPath(file.path, QStringLiteral(".tmp"));
    if (!removeIfThere(file.staging))
        return fail(tr("cannot clear the staging file %1").arg(file.staging));
    if (!FileSystemCalls::writeNewFile(file.staging, content,
                                       file.existed ? file.path : QString(), reason))
        return fail(reason);
    staged << file;
    return true;
}

bool StagedFiles::keepAside(Staged &file)
{
    if (!file.existed)
        return true;
    // Not "<name>.old": that is a name people give their own copies.
    const QString aside = siblingPath(file.path, QStringLiteral(".old.tmp"));
    QString reason;
    if (!removeIfThere(aside))
        return fail(tr("cannot clear %1").arg(aside));
    if (FileSystemCalls::addName(file.path, aside, reason))
        file.aside = aside;
    else
        qCDebug(lcSettings).noquote() << reason << "- the old content is put back by writing";
    return true;
}

// Makes a replaced file what it was before: by its second name, in one step,
// or else by writing its old content whole once more.
bool StagedFiles::putBack(const Staged &file)
{
    QString reason;
    if (!file.existed)
        return QFile::remove(file.path);
    if (!file.aside.isEmpty())
        return FileSystemCalls::replaceFile(file.aside, file.path, reason);
    return removeIfThere(file.staging) &&
           FileSystemCalls::writeNewFile(file.staging, file.previous, file.path, reason) &&
           FileSystemCalls::replaceFile(file.staging, file.path, reason);
}

bool StagedFiles::commit()
{
    if (failed) {
        discard();
        return false;
    }
    for (Staged &file : staged) {
        if (!keepAside(file)) {
            discard();
            return false;
        }
    }
    for (qsizetype done = 0; done < staged.size(); ++done) {
        QString reason;
        if (FileSystemCalls::replaceFile(staged.at(done).staging, staged.at(done).path, reason))
            continue;
        for (qsizetype back = 0; back < done; ++back) {
            Staged &replaced = staged[back];
            if (putBack(replaced))
                continue;
            // Its second name is then the only old copy left: it stays.
            qCCritical(lcSettings) << "Cannot put back" << replaced.path << "; the old file is"
                                   << (replaced.aside.isEmpty() ? QStringLiteral("lost")
                                                                : replaced.aside);
            replaced.aside.clear();
        }
        fail(reason);
        discard();
        return false;
    }
    QSet<QString> folders;
    for (const Staged &file : std::as_const(staged)) {
        markChanged(file);
        folders.insert(QFileInfo(file.path).absolutePath());
    }
    for (const QString &folder : std::as_const(folders)) {
        // The files are in place already; the system is only late to record it.
        QString reason;
        if (!FileSystemCalls::syncFolder(folder, reason))
            qCWarning(lcSettings).noquote() << reason;
    }
    discard();
    return true;
}

// QSettings takes a file it read before as unchanged while its size and
// modification time (to the millisecond) are: a version 12 rewritten as 13
// within the same millisecond would be read back as 12 in this process. A
// new file of the old size gets a time after the old one's.
void StagedFiles::markChanged(const Staged &file)
{
    const QFileInfo now(file.path);
    if (!file.existed || now.size() != file.previous.size() ||
        now.lastModified() > file.previousTime)
        return;
    QFile replaced(file.path);
    if (!replaced.open(QIODevice::ReadWrite) ||
        !replaced.setFileTime(file.previousTime.addMSecs(1), QFileDevice::FileModificationTime))
        qCWarning(lcSettings).noquote()
            << "the time of" << file.path << "was not moved on:" << replaced.errorString();
}

QString StagedFiles::errorString() const
{
    return problem;
}

void StagedFiles::discard()
{
    for (const Staged &file : std::as_const(staged)) {
        if (QFileInfo(file.staging).isFile())
            QFile::remove(file.staging);
        if (!file.aside.isEmpty() && QFileInfo(file.aside).isFile())
            QFile::remove(file.aside);
    }
    staged.clear();
}

bool saveFileWhole(const QString &path, const QByteArray &content, QString &problem)
{
    StagedFiles files;
    if (files.stage(path, content) && files.commit())
        return true;
    problem = files.errorString();
    return false;
}
