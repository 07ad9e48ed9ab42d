/*
 * Keeps one scratch folder per process and lends it to one fuzz input at a time. Constructing an
 * object empties the folder and makes it current, writing fills it, listing reads back what is
 * there, and destruction only returns to the earlier folder. Since all objects share the folder
 * and the process-wide current directory, two must not be alive at once.
 */
#include "tools/fuzz/FuzzWorkFolder.h"

#include "tools/fuzz/FuzzSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// TMPDIR first: run-fuzzers.sh points it at a folder it removes afterwards,
// since a crashing input leaves no chance to clean up here.
QString folderTemplate()
{
    const QString base =
        qEnvironmentVariableIsEmpty("TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm")
            : QDir::tempPath();
    return base + QStringLiteral("/rateboard-fuzz-XXXXXX");
}

const QTemporaryDir &scratchFolder()
{
    // Made on the first call and kept until the process ends normally, when its destructor deletes
    // it.
    static const QTemporaryDir folder(folderTemplate());
    fuzzCheck(folder.isValid(), "a scratch working folder can be made");
    return folder;
}

QDateTime nextModificationTime()
{
    // Successive calls are one millisecond apart: the first gives 1000000000001, the second
    // 1000000000002.
    static qint64 tick = 0;
    return QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1000000000000) + ++tick, Qt::UTC);
}

} // namespace

FuzzWorkFolder::FuzzWorkFolder() : previous(QDir::currentPath()), path(scratchFolder().path())
{
    QDir folder(path);
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot)) {
        // isDir() follows links, so without the isSymLink() test a link to a folder would have its
        // target emptied; remove() drops only the link itself.
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.filePath()).removeRecursively()
                                 : folder.remove(entry.fileName());
        fuzzCheck(removed, "the scratch folder can be emptied");
    }
    fuzzCheck(QDir::setCurrent(path), "the scratch folder can be entered");
}

FuzzWorkFolder::~FuzzWorkFolder()
{
    QDir::setCurrent(previous);
}

void FuzzWorkFolder::write(const QString &relativePath, const QByteArray &content) const
{
    const QString filePath = QDir(path).filePath(relativePath);
    fuzzCheck(QDir().mkpath(QFileInfo(filePath).path()), "the file's folder can be made");
    QFile file(filePath);
    fuzzCheck(file.open(QIODevice::WriteOnly) && file.write(content) == content.size(),
              "the input can be written");
    fuzzCheck(file.setFileTime(nextModificationTime(), QFileDevice::FileModificationTime),
              "the input gets a modification time of its own");
}

QStringList FuzzWorkFolder::files() const
{
    QStringList found;
    const QDir root(path);
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(root.relativeFilePath(it.next()));
    // The iterator promises no order, so sorting gives the same list for the same files.
    found.sort();
    return found;
}
