#include "iconpainter/IconPainter.h"

#include "iconpainter/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QtMath>

namespace {

// A drawing in its own design grid, stretched over the image it paints.
struct Design
{
    QSize grid;
    void (*draw)(QPainter &);
};

struct Icon
{
    const char *name;
    Design large;
    // Drawn instead of `large` for images narrower than `smallBelow`; a
    // design without `draw` means the large one serves every size.
    Design small;
    int smallBelow;
};

const QSize LogGrid(16, 16);
const QSize ToolGrid(32, 32);
const QSize WindowGrid(64, 64);
const QSize LogoGrid(250, 67);

// Beyond this a picture's pixels outnumber any screen's.
constexpr int MaxMagnification = 16;

const Design NoSmallDesign{QSize(), nullptr};

// The program's icon has a pixel design for the smallest sizes: scaled down,
// the large board's numbers and arrows melt into a smudge below 32 pixels.
const Icon Icons[] = {
    {"icon", {WindowGrid, Pictures::windowIcon}, {LogGrid, Pictures::windowIconSmall}, 20},
    {"send", {ToolGrid, Pictures::send}, NoSmallDesign, 0},
    {"exit", {ToolGrid, Pictures::powerOff}, NoSmallDesign, 0},
    {"day", {ToolGrid, Pictures::day}, NoSmallDesign, 0},
    {"night", {ToolGrid, Pictures::night}, NoSmallDesign, 0},
    {"gear", {ToolGrid, Pictures::gear}, NoSmallDesign, 0},
    {"info", {ToolGrid, Pictures::info}, NoSmallDesign, 0},
    {"zorvat", {ToolGrid, Pictures::emblem}, NoSmallDesign, 0},
    {"edit_add", {ToolGrid, Pictures::add}, NoSmallDesign, 0},
    {"edit_remove", {ToolGrid, Pictures::remove}, NoSmallDesign, 0},
    {"log_ok", {LogGrid, Pictures::logOk}, NoSmallDesign, 0},
    {"log_error", {LogGrid, Pictures::logError}, NoSmallDesign, 0},
    {"log_info", {LogGrid, Pictures::logInfo}, NoSmallDesign, 0},
};

// The pictures that stay files: the logo is the label's built-in picture,
// which an operator's own "logo.png" replaces.
struct Picture
{
    const char *name;
    Design design;
};

const Picture Files[] = {
    {"icons/logo.png", {LogoGrid, Pictures::logo}},
};

// The desktop's icon of the program is the window icon, drawn afresh for each
// size rather than scaled from one image, so that small sizes stay sharp.
const char *const ThemeIconName = "icon";

const Icon *findIcon(const QString &name)
{
    for (const Icon &icon : Icons) {
        if (name == QLatin1String(icon.name))
            return &icon;
    }
    return nullptr;
}

const Picture *findPicture(const QString &name)
{
    for (const Picture &picture : Files) {
        if (name == QLatin1String(picture.name))
            return &picture;
    }
    return nullptr;
}

// The design's grid stretched over an image of the given size.
QImage draw(const Design &design, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(qreal(pixels.width()) / design.grid.width(),
                  qreal(pixels.height()) / design.grid.height());
    design.draw(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

IconPainter::IconPainter(int magnification) : magnification(qMax(1, magnification)) {}

QStringList IconPainter::pictureNames()
{
    QStringList names;
    for (const Picture &picture : Files)
        names << QLatin1String(picture.name);
    return names;
}

QImage IconPainter::paint(const QString &name) const
{
    const Picture *picture = findPicture(name);
    if (!picture)
        return QImage();
    return draw(picture->design, picture->design.grid * magnification);
}

QImage IconPainter::paintForScreen(const QString &name, qreal devicePixelRatio)
{
    const int ratio = qBound(1, qCeil(devicePixelRatio), MaxMagnification);
    QImage image = IconPainter(ratio).paint(name);
    image.setDevicePixelRatio(ratio);
    return image;
}

QStringList IconPainter::iconNames()
{
    QStringList names;
    for (const Icon &icon : Icons)
        names << QLatin1String(icon.name);
    return names;
}

QImage IconPainter::paintIcon(const QString &name, int pixels)
{
    const Icon *icon = findIcon(name);
    if (!icon || pixels < 1)
        return QImage();
    const bool small = icon->small.draw && pixels < icon->smallBelow;
    return draw(small ? icon->small : icon->large, QSize(pixels, pixels));
}

QList<int> IconPainter::themeIconSizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QImage IconPainter::paintThemeIcon(int pixels)
{
    return paintIcon(QLatin1String(ThemeIconName), pixels);
}

bool IconPainter::writeThemeIcons(const QDir &folder, const QString &iconName, QString *error)
{
    for (const int pixels : themeIconSizes()) {
        const QString size = QStringLiteral("%1x%1").arg(pixels);
        const QString path =
            folder.filePath(size + QStringLiteral("/apps/") + iconName + QStringLiteral(".png"));
        if (!QDir().mkpath(QFileInfo(path).path())) {
            *error = QStringLiteral("cannot create the folder of %1").arg(path);
            return false;
        }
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
