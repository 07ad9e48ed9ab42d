#pragma once

#include "data/IniDocument.h"
#include "data/StagedFiles.h"

#include <QString>

#include <functional>

// What a rewritten INI file starts from: nothing, so it holds exactly what is
// written, or the keys already in the file, as QSettings itself would keep.
enum class IniStart
{
    Empty,
    FromExisting
};

// Writes a set of INI files so that they are either all replaced whole or
// all left as they were (see StagedFiles). Each file's keys are written into
// an IniDocument when it is staged, and its text into the staging file.
class IniFileWriter
{
public:
    // Writes the staging file of path. Returns false, with nothing replaced,
    // when it cannot be written whole or the target cannot be replaced.
    // Staging a path again replaces its earlier staging: the later content
    // wins.
    bool stage(const QString &path, IniStart start, const std::function<void(IniDocument &)> &write);
    // Replaces every staged target, in the order staged. Returns false when
    // anything was not staged or one replacement failed.
    bool commit();
    // Why the last stage() or commit() failed, with the system's reason.
    QString errorString() const;

private:
    StagedFiles files;
};

// Writes one INI file through an IniFileWriter; false with the reason in
// problem.
bool writeIniFile(const QString &path, IniStart start,
                  const std::function<void(IniDocument &)> &write, QString &problem);
