#pragma once

#include <QImage>
#include <QList>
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

    // The square sizes, in pixels, at which the desktop's icon theme gets the
    // program's icon.
    static QList<int> themeIconSizes();

    // The program's icon at a square size; a null image for a size below one.
    static QImage paintThemeIcon(int pixels);

    // Writes the icon at every theme size below `folder` in the layout of an
    // icon theme ("48x48/apps/<iconName>.png"); on failure says why in `error`.
    static bool writeThemeIcons(const QDir &folder, const QString &iconName, QString *error);

private:
    int magnification;
};
