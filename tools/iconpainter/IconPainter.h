#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QDir;

// Draws the program's pictures and writes them as PNG files below one
// folder, under the paths the resource list expects them at.
class IconPainter
{
public:
    // `magnification` enlarges every picture, to judge details by eye.
    explicit IconPainter(int magnification = 1);

    // Paths of all pictures, relative to the output folder.
    static QStringList pictureNames();

    // The picture at `name`, or a null image for a name that is not one.
    QImage paint(const QString &name) const;

    // Writes every picture below `folder`; on failure says why in `error`.
    bool writeAll(const QDir &folder, QString *error) const;

private:
    int magnification;
};
