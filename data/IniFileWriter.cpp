/*
 * Replaces a set of INI files in two phases. stage() resolves links, remembers the target's old
 * content and permissions, and fills a staging file through QSettings; commit() then renames the
 * staging files over their targets in order. A failure in either phase sets a flag that nothing
 * resets, so a writer that has failed once refuses every later commit. writeIniFile() runs both
 * phases for a single file.
 */
#include "data/IniFileWriter.h"

#include "data/DeviceFileName.h"
#include "data/IniValues.h"
#include "log/LoggingCategories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Puts source in place of target in one step, also over an existing target.
bool replaceFile(const QString &source, const QString &target)
{
#ifdef Q_OS_WIN
    // Without the replace flag the move would fail on an existing target; write-through makes the
    // call return only once the move has reached the disk.
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(source).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    // rename() replaces an existing target in one step, but only within one file system, which is
    // why staging files lie in the target's own folder.
    return std::rename(QFile::encodeName(source).constData(),
                       QFile::encodeName(target).constData()) == 0;
#endif
}

bool clearStaging(const QString &staging)
{
    // exists() follows links and is false for a dangling one, hence the second test. A leftover
    // must go: QFile::copy() does not overwrite, and QSettings would merge its old keys into the
    // new content.
    if (QFileInfo(staging).exists() || QFileInfo(staging).isSymLink()) {
        if (!QFile::remove(staging)) {
            qCWarning(lcSettings) << "Cannot clear the staging file" << staging;
            return false;
        }
    }
    return true;
}

// Every key QSettings could read from path, written afresh.
bool copyKeys(const QString &path, const QString &staging)
{
    const QSettings source(path, QSettings::IniFormat);
    QSettings target(staging, QSettings::IniFormat);
    for (const QString &key : source.allKeys())
        target.setValue(key, source.value(key));
    // setValue() only changes memory; a write error shows in status() after sync().
    target.sync();
    return target.status() == QSettings::NoError;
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

// Starts from a copy of the file, so that it keeps its form; a file that
// QSettings cannot parse throughout would fail its sync, so its keys are
// carried over one by one instead, which leaves out its unreadable lines.
bool fillFromExisting(const QString &path, const QString &staging,
                      const std::function<void(QSettings &)> &write)
{
    if (!hasUnreadableLines(path)) {
        if (!QFile::copy(path, staging)) {
            qCWarning(lcSettings) << "Cannot copy" << path << "for rewriting";
            return false;
        }
        // The callback runs here and, if this attempt fails, once more on the copied keys below,
        // so it must give the same result when called twice.
        if (fillStaging(staging, write))
            return true;
        // The failed attempt leaves its copy behind, unreadable lines included, and copyKeys() has
        // to start from nothing.
        if (!clearStaging(staging))
            return false;
    }
    qCWarning(lcSettings) << "Rewriting" << path << "without its unreadable lines";
    if (!copyKeys(path, staging)) {
        qCWarning(lcSettings) << "Cannot carry the keys of" << path << "over";
        return false;
    }
    return fillStaging(staging, write);
}

bool fill(const QString &path, const QString &staging, IniStart start,
          const std::function<void(QSettings &)> &write)
{
    // With no file at the path there is nothing to carry over, so FromExisting then acts like
    // Empty.
    if (start == IniStart::FromExisting && QFileInfo(path).isFile())
        return fillFromExisting(path, staging, write);
    return fillStaging(staging, write);
}

} // namespace

QString siblingPath(const QString &path, const QString &suffix)
{
    // QSettings writes a file beside a lock file ("<name>.lock") and, where
    // the folder cannot take an unnamed file, a temporary "<name>.XXXXXX";
    // both need room in a file name too, or every write of the file fails.
    constexpr int QtHelperSuffixBytes = 7;
    const QFileInfo info(path);
    const QString name = info.fileName() + suffix;
    // The limit is in UTF-8 bytes, not characters: a name in a non-Latin script reaches it with
    // far fewer letters.
    if (name.toUtf8().size() <= MaxFileNameBytes - QtHelperSuffixBytes)
        return path + suffix;
    // The hash is 64 hex digits, so with ".~" and ".tmp" the name takes 70 bytes. It depends on
    // the name alone, so a later run arrives at the same staging file and can clear a leftover.
    const QByteArray hash =
        QCryptographicHash::hash(info.fileName().toUtf8(), QCryptographicHash::Sha256).toHex();
    return info.dir().filePath(QStringLiteral(".~") + QString::fromLatin1(hash) + suffix);
}

IniFileWriter::~IniFileWriter()
{
    discard();
}

bool IniFileWriter::stage(const QString &path, IniStart start,
                          const std::function<void(QSettings &)> &write)
{
    Staged file;
    // A link stays a link: the file it points at is what gets replaced.
    file.path = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
    for (qsizetype i = 0; i < staged.size(); ++i) {
        // The decrement keeps the index on the entry that slides into the removed place.
        if (staged.at(i).path == file.path)
            staged.removeAt(i--);
    }
    const QFileInfo target(file.path);
    file.staging = siblingPath(file.path, QStringLiteral(".tmp"));
    file.existed = target.exists();
    // Checked here because a rename may need only write access to the folder, and would then
    // replace a read-only file.
    if (file.existed && (!target.isFile() || !target.isWritable())) {
        qCWarning(lcSettings) << "Cannot replace" << file.path << "- not a writable file";
        failed = true;
        return false;
    }
    if (file.existed) {
        QFile previous(file.path);
        if (!previous.open(QIODevice::ReadOnly)) {
            qCWarning(lcSettings) << "Cannot read" << file.path << previous.errorString();
            failed = true;
            return false;
        }
        // Kept in memory until the commit ends, as restore() has no other copy of the old content.
        file.previous = previous.readAll();
        file.permissions = previous.permissions();
    }
    // The order matters: the leftover goes before filling, and permissions come last, since the
    // renamed file brings its own with it and a read-only staging file could not be filled.
    const bool written = clearStaging(file.staging) &&
                         fill(file.path, file.staging, start, write) &&
                         (!file.existed || QFile::setPermissions(file.staging, file.permissions));
    if (!written) {
        if (QFileInfo(file.staging).isFile())
            QFile::remove(file.staging);
        failed = true;
        return false;
    }
    staged << file;
    return true;
}

bool IniFileWriter::commit()
{
    if (failed) {
        discard();
        return false;
    }
    for (qsizetype done = 0; done < staged.size(); ++done) {
        const Staged &file = staged.at(done);
        if (replaceFile(file.staging, file.path))
            continue;
        qCWarning(lcSettings) << "Cannot replace" << file.path << "by" << file.staging;
        // The file at `done` was not replaced, so only those before it are put back: if the third
        // fails, `done` is 2 and files 0 and 1 are restored. One failed restore does not stop the
        // others.
        for (qsizetype back = 0; back < done; ++back) {
            if (!restore(staged.at(back)))
                qCCritical(lcSettings) << "Cannot restore" << staged.at(back).path;
        }
        failed = true;
        discard();
        return false;
    }
    staged.clear();
    return true;
}

bool IniFileWriter::restore(const Staged &file) const
{
    // A target that was not there before is undone by removing it.
    if (!file.existed)
        return QFile::remove(file.path);
    QFile target(file.path);
    // The flush brings out a write error that buffering would otherwise hide from the result.
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           target.write(file.previous) == file.previous.size() && target.flush();
}

void IniFileWriter::discard()
{
    for (const Staged &file : std::as_const(staged)) {
        // After a partly done commit some staging files have already been renamed away, so absence
        // is no error here.
        if (QFileInfo(file.staging).isFile())
            QFile::remove(file.staging);
    }
    staged.clear();
}

bool writeIniFile(const QString &path, IniStart start,
                  const std::function<void(QSettings &)> &write)
{
    IniFileWriter writer;
    return writer.stage(path, start, write) && writer.commit();
}
