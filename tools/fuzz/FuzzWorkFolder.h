#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The process's private working folder, emptied for each input and made
// current for as long as the object lives. It lives in $TMPDIR when set, else
// in /dev/shm when there is one: the file targets spend most of their time in
// file calls.
//
// The path stays the same for every input, so that QSettings' cache of parsed
// files does not grow with each one (which would make every run a leak check).
// Each written file gets a modification time of its own instead, so the cache
// never mistakes a new input for the previous one of the same size.
class FuzzWorkFolder
{
public:
    FuzzWorkFolder();
    ~FuzzWorkFolder();
    FuzzWorkFolder(const FuzzWorkFolder &) = delete;
    FuzzWorkFolder &operator=(const FuzzWorkFolder &) = delete;

    // Writes a file, relative to the folder; a failure ends the run, since
    // the input could not be tried.
    void write(const QString &relativePath, const QByteArray &content) const;
    // Every file now in the folder, relative paths, sorted.
    QStringList files() const;

private:
    QString previous;
    QString path;
};
