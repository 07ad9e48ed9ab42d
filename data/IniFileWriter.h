#pragma once

#include <QFileDevice>
#include <QList>
#include <QSettings>
#include <QString>

#include <functional>

// What a rewritten INI file starts from: nothing, so it holds exactly what is
// written, or the keys already in the file, as QSettings itself would keep.
enum class IniStart
{
    Empty,
    FromExisting
};

// A file beside path (in the same folder) whose name adds suffix to the name
// of path; when that would leave no room in a file name for the helper files
// QSettings makes while writing it, a short name made from a hash of path's
// name is used instead.
QString siblingPath(const QString &path, const QString &suffix);

// Writes a set of INI files so that they are either all replaced or all left
// as they were. Each file's keys are written through QSettings into a staging
// file beside it ("<path>.tmp") when it is staged; commit() then puts every
// staging file in place of its target. Should one of those steps fail, the
// files already replaced get their previous content back. Staging files
// still lying about when the writer goes are removed.
class IniFileWriter
{
public:
    IniFileWriter() = default;
    IniFileWriter(const IniFileWriter &) = delete;
    IniFileWriter &operator=(const IniFileWriter &) = delete;
    ~IniFileWriter();

    // Writes the staging file of path. Returns false, with nothing replaced,
    // when it cannot be written or the target cannot be replaced (it is not
    // a file, or it is read-only). Staging a path again replaces its earlier
    // staging: the later content wins.
    bool stage(const QString &path, IniStart start, const std::function<void(QSettings &)> &write);
    // Replaces every staged target, in the order staged. Returns false when
    // anything was not staged or one replacement failed.
    bool commit();

private:
    struct Staged
    {
        QString path;
        QString staging;
        bool existed = false;
        QByteArray previous;
        QFileDevice::Permissions permissions;
    };

    bool restore(const Staged &file) const;
    void discard();

    QList<Staged> staged;
    bool failed = false;
};

// Writes one INI file through an IniFileWriter.
bool writeIniFile(const QString &path, IniStart start,
                  const std::function<void(QSettings &)> &write);
