#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A file beside path (in the same folder) whose name adds suffix to the name
// of path; when that would leave no room in a file name for the helper files
// QSettings makes beside a file, a short name made from a hash of path's
// name is used instead.
QString siblingPath(const QString &path, const QString &suffix);

// Replaces a set of files so that either every one of them lands whole or
// every one is left as it was, byte for byte. Each file's new content is
// first written whole into a staging file beside it ("<path>.tmp"), synced
// to the disk and closed, every step checked; commit() then keeps a second
// name of each old file, puts the staging files in place and, should one of
// those renames fail, puts the old files back by their second names. Staging
// files and second names ("<path>.old.tmp") still lying about when the
// object goes are removed.
//
// A link is followed to the file it names only when both belong to the user
// the program runs as; the file it names is replaced and the link kept.
class StagedFiles
{
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    ~StagedFiles();

    // Writes the staging file of path. False, with nothing replaced, when it
    // cannot be written whole or the target cannot be replaced (it is not a
    // file, it is read-only, it is another user's link). Staging a path
    // again replaces its earlier staging.
    bool stage(const QString &path, const QByteArray &content);
    // Replaces every staged target, in the order staged. False when anything
    // was not staged or one replacement failed; then every file is as before.
    bool commit();
    // Why the last stage() or commit() failed, with the system's reason.
    QString errorString() const;

private:
    struct Staged
    {
        QString path;
        QString staging;
        QString aside;
        bool existed = false;
        QByteArray previous;
        QDateTime previousTime;
    };

    bool fail(const QString &reason);
    bool keepAside(Staged &file);
    bool putBack(const Staged &file);
    void discard();
    static void markChanged(const Staged &file);

    QList<Staged> staged;
    bool failed = false;
    QString problem;
};

// Writes one file through StagedFiles; false with the reason in problem.
bool saveFileWhole(const QString &path, const QByteArray &content, QString &problem);
