#pragma once

#include <QLockFile>
#include <QString>

// Marks a working folder as in use by a program that writes its configuration.
// The panel reads "main.ini" once and writes its rates back when it closes, so
// whoever else would write the folder's files while it runs would lose to it;
// the panel holds this lock for as long as it runs, and other writers take it
// for the moment of their write. A lock left by a crashed program is taken
// over, since the lock records which process held it.
class ConfigLock
{
public:
    // The lock of the given folder; nothing is taken yet.
    explicit ConfigLock(const QString &folder);

    // Takes the lock, waiting up to the given time for its holder to let go.
    bool tryLock(int waitMs = 0);
    bool isLocked() const;
    // Why the last tryLock() failed: LockFailedError when somebody holds the
    // lock, otherwise the folder does not let us make the lock file.
    QLockFile::LockError error() const;
    // Which process holds the lock, for telling the operator; empty when
    // nobody does or the file cannot be read.
    QString holder() const;

    static QString fileName();

private:
    QLockFile lockFile;
};
