#include "iconpainter/PaintedIconEngine.h"

#include "iconpainter/IconPainter.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>

namespace {

// How much of its opacity a disabled icon keeps: enough to recognise it,
// little enough to tell at once that it does nothing now.
constexpr int DisabledAlphaPercent = 45;
// Twice the task bar's 32 px, for a screen scaled by two.
constexpr int LargestWindowIcon = 64;

// Grey and faded, as the toolkit shows disabled pictures; the engine has to
// do it itself because the toolkit only greys the pictures of its own engine.
QImage disabled(const QImage &image)
{
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = qGray(line[x]);
            line[x] = qRgba(level, level, level, qAlpha(line[x]) * DisabledAlphaPercent / 100);
        }
    }
    return grey;
}

// The picture the build drew of the icon at that size (the program's icon at
// the window icon's sizes), or a null image where it drew none.
QImage drawnAtBuild(const QString &name, int pixels)
{
    const QString file = QStringLiteral(":/window/%1x%1/apps/%2.png").arg(pixels).arg(name);
    return QFile::exists(file) ? QImage(file) : QImage();
}

} // namespace

PaintedIconEngine::PaintedIconEngine(const QString &name) : name(name) {}

QIcon PaintedIconEngine::icon(const QString &name)
{
    if (!IconPainter::iconNames().contains(name))
        return QIcon();
    return QIcon(new PaintedIconEngine(name));
}

QList<QSize> PaintedIconEngine::windowIconSizes()
{
    QList<QSize> sizes;
    for (const int pixels : IconPainter::themeIconSizes()) {
        if (pixels <= LargestWindowIcon)
            sizes << QSize(pixels, pixels);
    }
    return sizes;
}

QSize PaintedIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    // Every picture is square: the largest square that fits.
    const int side = qMin(size.width(), size.height());
    return side > 0 ? QSize(side, side) : QSize();
}

QPixmap PaintedIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap PaintedIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                        qreal)
{
    // `size` is already in device pixels; the caller sets the ratio.
    const QSize square = actualSize(size, mode, state);
    if (square.isEmpty())
        return QPixmap();
    const bool grey = mode == QIcon::Disabled;
    const QString cacheKey = QStringLiteral("rateboard-icon/%1/%2/%3")
                                 .arg(name)
                                 .arg(square.width())
                                 .arg(grey ? QLatin1String("disabled") : QLatin1String("normal"));
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;
    const QImage drawn = drawnAtBuild(name, square.width());
    const QImage image = drawn.isNull() ? IconPainter::paintIcon(name, square.width()) : drawn;
    cached = QPixmap::fromImage(grey ? disabled(image) : image);
    QPixmapCache::insert(cacheKey, cached);
    return cached;
}

void PaintedIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                              QIcon::State state)
{
    // Drawn for the device's pixels, not the painter's logical ones.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = qMin(rect.width(), rect.height());
    QPixmap drawn = scaledPixmap(QSize(side, side) * ratio, mode, state, ratio);
    if (drawn.isNull())
        return;
    drawn.setDevicePixelRatio(ratio);
    const QRect target(QPoint(0, 0), QSize(side, side));
    painter->drawPixmap(QRectF(target.translated(rect.center() - target.center())), drawn,
                        QRectF(drawn.rect()));
}

QList<QSize> PaintedIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return windowIconSizes();
}

QString PaintedIconEngine::key() const
{
    return QStringLiteral("PaintedIconEngine");
}

QIconEngine *PaintedIconEngine::clone() const
{
    return new PaintedIconEngine(name);
}

QString PaintedIconEngine::iconName()
{
    return name;
}

bool PaintedIconEngine::isNull()
{
    return !IconPainter::iconNames().contains(name);
}
