#pragma once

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

// Writes an INI file so that it is either fully replaced or left as it was.
// The keys are written through QSettings into a staging file beside the
// target ("<path>.tmp"), which then replaces the target in one step. Returns
// false, with the target untouched, when any step fails.
bool writeIniFile(const QString &path, IniStart start,
                  const std::function<void(QSettings &)> &write);
