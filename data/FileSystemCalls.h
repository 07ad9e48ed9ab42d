#pragma once

#include <QByteArray>
#include <QString>

// The few calls on the file system a save that lands whole needs, and the
// careful read of a file that may not be what its name says. Each platform
// has a file of its own; every call gives the system's reason on failure.
namespace FileSystemCalls {

// Makes the new file path (it must not exist yet), writes content into it
// whole and has the system put it on the disk before closing it; a short
// write, a failed flush, sync or close counts as failure, and the partial
// file is removed. The new file takes the permissions (and, where the
// program may give them, the owner) of like, when like names a file;
// otherwise the defaults of a new file.
bool writeNewFile(const QString &path, const QByteArray &content, const QString &like,
                  QString &reason);

// Puts source in place of target in one step, also over an existing target.
bool replaceFile(const QString &source, const QString &target, QString &reason);

// Gives the file target a second name, alias, without copying it, so that it
// can be put back in one step; false where the file system has no such names.
bool addName(const QString &target, const QString &alias, QString &reason);

// Has the system put the names in folder (a rename just made) on the disk.
bool syncFolder(const QString &folder, QString &reason);

// Whether the link path may be followed to the file it names: only a link
// of the user the program runs as, to a file of that user (or to no file
// yet), is; another user's link or file is theirs to point anywhere.
bool mayFollowLink(const QString &path, const QString &target, QString &reason);

// What reading a file found.
enum class ReadOutcome
{
    Read,    // content holds the whole file
    Missing, // there is no such file
    Refused  // reason says why: not a regular file, too large, another user's, unreadable
};

// Reads the whole file path, at most maxBytes, without ever blocking on a
// pipe or device put in its place and without reading more than the bound;
// a link is followed only as mayFollowLink allows.
ReadOutcome readBoundedFile(const QString &path, qint64 maxBytes, QByteArray &content,
                            QString &reason);

} // namespace FileSystemCalls
