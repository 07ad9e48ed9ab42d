#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QDir;

// Draws the program's pictures: the icons at whatever size a window asks
// for, and the pictures the build compiles into the resources as PNG files.
class IconPainter
{
public:
    // `magnification` enlarges every written picture, to judge details by eye.
    explicit IconPainter(int magnification = 1);

    // Paths of the pictures written as files, relative to the output folder.
    static QStringList pictureNames();

    // The picture at `name`, or a null image for a name that is not one.
    QImage paint(const QString &name) const;

    // The picture at `name` for a screen of `devicePixelRatio`: drawn with
    // the screen's pixels, rounded up to whole ones, and marked with the
    // ratio it was drawn for, so that it shows at its own logical size. A
    // null image for a name that is not one.
    static QImage paintForScreen(const QString &name, qreal devicePixelRatio);

    // Writes every picture below `folder`; on failure says why in `error`.
    bool writeAll(const QDir &folder, QString *error) const;

    // Names of the icons the windows show ("send", "icon", "log_ok", ...).
    static QStringList iconNames();

    // The icon `name` drawn for a square of `pixels` device pixels: small
    // sizes get a design of their own where the large one would blur. A null
    // image for an unknown name or a size below one.
    static QImage paintIcon(const QString &name, int pixels);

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
