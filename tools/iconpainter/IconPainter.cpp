/*
 * Paints the program's icons with drawing functions listed in a fixed catalogue and saves them as
 * PNG files. A name leads to a catalogue entry, whose function draws through a painter scaled from
 * the entry's design size to the wanted one, so one drawing serves every resolution. One writer
 * saves the whole catalogue at the object's magnification, the other the window icon in a set of
 * desktop sizes. Both stop at the first failure and leave the files already written.
 */
#include "tools/iconpainter/IconPainter.h"

#include "tools/iconpainter/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {

struct Picture
{
    // Both the lookup key and the file's path below the output folder.
    const char *name;
    // The image size at magnification 1 and also the coordinate grid that `draw` works in, so
    // changing it changes how the drawing fits.
    QSize pixels;
    void (*draw)(QPainter &);
};

const QSize LogIcon(16, 16);
const QSize ToolIcon(32, 32);
const QSize WindowIcon(64, 64);
const QSize Logo(250, 67);

// The log icons sit at the root of the resources, where the log model looks
// for them; the resource list gives them their extension-less names.
const Picture Catalogue[] = {
    {"16_ok.png", LogIcon, Pictures::logOk},
    {"16_err.png", LogIcon, Pictures::logError},
    {"16_inf.png", LogIcon, Pictures::logInfo},
    {"icons/logo.png", Logo, Pictures::logo},
    {"icons/icon.png", WindowIcon, Pictures::windowIcon},
    {"icons/refresh.png", ToolIcon, Pictures::refresh},
    {"icons/exit.png", ToolIcon, Pictures::powerOff},
    {"icons/day.png", ToolIcon, Pictures::day},
    {"icons/night.png", ToolIcon, Pictures::night},
    {"icons/gear.png", ToolIcon, Pictures::gear},
    {"icons/info.png", ToolIcon, Pictures::info},
    {"icons/zorvat.png", ToolIcon, Pictures::emblem},
    {"icons/edit_add.png", ToolIcon, Pictures::add},
    {"icons/edit_remove.png", ToolIcon, Pictures::remove},
};

// The desktop's icon of the program is the window icon, drawn afresh for each
// size rather than scaled from one image, so that small sizes stay sharp.
const char *const ThemeIconPicture = "icons/icon.png";

// The match is exact, with folder, extension and case. An unknown name gives null; otherwise the
// pointer is into the static catalogue and needs no freeing.
const Picture *findPicture(const QString &name)
{
    for (const Picture &picture : Catalogue) {
        if (name == QLatin1String(picture.name))
            return &picture;
    }
    return nullptr;
}

// The picture's design grid stretched over an image of the given size.
QImage draw(const Picture &picture, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the background has to be cleared before anything is
    // drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 32 by 32 picture painted at 64 by 64 gets a factor of 2, so the point (16, 16) lands on
    // (32, 32). The axes scale separately, and other proportions would stretch the drawing.
    painter.scale(qreal(pixels.width()) / picture.pixels.width(),
                  qreal(pixels.height()) / picture.pixels.height());
    picture.draw(painter);
    // The painter has to let go of the image before it is converted and returned.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Zero and negative values become 1, so the image size cannot collapse.
IconPainter::IconPainter(int magnification) : magnification(qMax(1, magnification)) {}

QStringList IconPainter::pictureNames()
{
    QStringList names;
    for (const Picture &picture : Catalogue)
        names << QLatin1String(picture.name);
    return names;
}

QImage IconPainter::paint(const QString &name) const
{
    const Picture *picture = findPicture(name);
    if (!picture)
        return QImage();
    // The 250 by 67 logo at magnification 2 comes out as 500 by 134.
    return draw(*picture, picture->pixels * magnification);
}

QList<int> IconPainter::themeIconSizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

// Takes its size directly, without the magnification; a size below 1 gives a null image.
QImage IconPainter::paintThemeIcon(int pixels)
{
    const Picture *picture = findPicture(QLatin1String(ThemeIconPicture));
    if (!picture || pixels < 1)
        return QImage();
    return draw(*picture, QSize(pixels, pixels));
}

bool IconPainter::writeThemeIcons(const QDir &folder, const QString &iconName, QString *error)
{
    for (const int pixels : themeIconSizes()) {
        // The one argument fills both places: 48 gives "48x48", and the file goes to 48x48/apps/
        // under the icon's name.
        const QString size = QStringLiteral("%1x%1").arg(pixels);
        const QString path =
            folder.filePath(size + QStringLiteral("/apps/") + iconName + QStringLiteral(".png"));
        if (!QDir().mkpath(QFileInfo(path).path())) {
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
            return false;
        }
        // Saving a null image fails too, so a picture that could not be painted is reported here.
        // `error` is written only on failure and must then point to a string.
        if (!paintThemeIcon(pixels).save(path, "PNG")) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

bool IconPainter::writeAll(const QDir &folder, QString *error) const
{
    for (const QString &name : pictureNames()) {
        const QString path = folder.filePath(name);
        // Names such as "icons/logo.png" include a folder, so it is made for each file; mkpath()
        // also succeeds when it already exists.
        if (!QDir().mkpath(QFileInfo(path).path())) {
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
            return false;
        }
        if (!paint(name).save(path, "PNG")) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}
