#pragma once

#include <QLockFile>
#include <QString>

// Marks a working folder as in use by a program that writes its configuration.
// The panel reads "main.ini" once and writes its rates back when it closes, so
// whoever else would write the folder's files while it runs would lose to it;
// the panel holds this lock for as long as it runs, and other writers take it
// for the moment of their write.
//
// A lock without a live owner is taken over: one whose process has ended or
// now runs another program, and one left empty or unreadable by a program that was stopped between making
// the file and writing its name into it. The live holder keeps the file open
// and locked by the system for as long as it runs, which is what tells a
// living owner from a leftover.
class ConfigLock
{
public:
    // How long an empty or unreadable lock file counts as being written by a
    // program that is just taking the lock, counted from its last change.
    static constexpr int UnreadableGraceMs = 2000;

    // The lock of the given folder; nothing is taken yet.
    explicit ConfigLock(const QString &folder);

    // Takes the lock, waiting up to the given time for its holder to let go,
    // and, for an unreadable lock without an owner, until its grace is over.
    bool tryLock(int waitMs = 0);
    bool isLocked() const;
    // Why the last tryLock() failed: LockFailedError when somebody holds the
    // lock, otherwise the folder does not let us make the lock file.
    QLockFile::LockError error() const;
    // Which program holds the lock, with its process, computer and since when,
    // for telling the operator; empty when nobody does or the file cannot be
    // read.
    QString holder() const;
    // Why the last tryLock() failed, in words for the operator: who holds the
    // lock, or what keeps it from being made or taken over.
    QString refusal() const;
    // What the last tryLock() found of a lock without a live owner and took
    // over; empty when there was none.
    QString takenOver() const;

    static QString fileName();

private:
    enum class Leftover
    {
        None,    // owned, or gone meanwhile
        Young,   // unreadable and unowned, but still within its grace
        Removed, // taken away
        Stuck    // unowned, but it cannot be removed
    };
    Leftover clearLeftover(const QString &path);
    void keepPrivate() const;

    QString path;
    QLockFile lockFile;
    QString leftoverNote;
    QString stuckNote;
};
