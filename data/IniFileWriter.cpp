#include "data/IniFileWriter.h"

#include <QFileInfo>

bool IniFileWriter::stage(const QString &path, IniStart start,
                          const std::function<void(IniDocument &)> &write)
{
    IniDocument document;
    // Every key QSettings can read is carried over; lines it cannot read
    // are left out (the file was kept as it stood when it was read).
    if (start == IniStart::FromExisting && QFileInfo(path).isFile())
        document.loadKeys(path);
    write(document);
    return files.stage(path, document.text());
}

bool IniFileWriter::commit()
{
    return files.commit();
}

QString IniFileWriter::errorString() const
{
    return files.errorString();
}

bool writeIniFile(const QString &path, IniStart start,
                  const std::function<void(IniDocument &)> &write, QString &problem)
{
    IniFileWriter writer;
    if (writer.stage(path, start, write) && writer.commit())
        return true;
    problem = writer.errorString();
    return false;
}
