#include "iconpainter/IconPainter.h"
#include "iconpainter/PaintedIconEngine.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255)
                ++count;
        }
    }
    return count;
}

// Share of the pixels that are neither clear nor solid: the blend along
// edges, which a picture stretched beyond its size smears wider.
double blendedShare(const QImage &image)
{
    int blended = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha != 0 && alpha != 255)
                ++blended;
        }
    }
    return double(blended) / (image.width() * image.height());
}

bool isGreen(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qGreen(pixel) > 2 * qRed(pixel) && qGreen(pixel) > 128;
}

bool isRed(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 2 * qGreen(pixel) && qRed(pixel) > 128;
}

int countPixels(const QImage &image, QRect area, bool (*matches)(QRgb))
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (matches(image.pixel(x, y)))
                ++count;
        }
    }
    return count;
}

} // namespace

class TestIconPainter : public QObject
{
    Q_OBJECT

private slots:
    void themeIconFillsItsSize_data();
    void themeIconFillsItsSize();
    void themeIconsAreWrittenInTheThemeLayout();
    void themeIconsReportAFolderThatCannotBeMade();
    void smallProgramIconIsDrawnOnThePixelGrid();
    void iconsAreDrawnAtEverySizeAndScale_data();
    void iconsAreDrawnAtEverySizeAndScale();
    void doubledScreenGetsSharpEdges_data();
    void doubledScreenGetsSharpEdges();
    void paintedIconUsesTheDevicePixels();
    void disabledIconIsGrey();
    void unknownNameGivesANullIcon();
    void logoIsDrawnForTheScreen_data();
    void logoIsDrawnForTheScreen();
};

void TestIconPainter::themeIconFillsItsSize_data()
{
    QTest::addColumn<int>("pixels");
    for (const int pixels : IconPainter::themeIconSizes())
        QTest::addRow("%dx%d", pixels, pixels) << pixels;
}

// The board picture is drawn in a grid of 64 units; at every size it must be
// stretched over the whole image, neither cut off nor left in a corner.
void TestIconPainter::themeIconFillsItsSize()
{
    QFETCH(int, pixels);

    const QImage icon = IconPainter::paintThemeIcon(pixels);
    QCOMPARE(icon.size(), QSize(pixels, pixels));
    // The rounded corners of the board stay clear...
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(pixels - 1, pixels - 1)), 0);
    // ...while its housing reaches near every edge.
    const int inner = pixels * 85 / 100;
    const int outer = pixels * 15 / 100;
    QCOMPARE(qAlpha(icon.pixel(inner, inner)), 255);
    QCOMPARE(qAlpha(icon.pixel(outer, outer)), 255);
    QCOMPARE(qAlpha(icon.pixel(pixels / 2, pixels - 1 - outer / 2)), 255);
    // Most of the square is the board, whose edges blend at the smallest size.
    QVERIFY2(opaquePixels(icon) > pixels * pixels * 2 / 3,
             qPrintable(QString::number(opaquePixels(icon))));
}

void TestIconPainter::themeIconsAreWrittenInTheThemeLayout()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString error;
    QVERIFY2(IconPainter::writeThemeIcons(QDir(folder.path()), QStringLiteral("org.example.app"),
                                          &error),
             qPrintable(error));

    for (const int pixels : IconPainter::themeIconSizes()) {
        const QString path =
            QDir(folder.path())
                .filePath(QStringLiteral("%1x%1/apps/org.example.app.png").arg(pixels));
        QImage written;
        QVERIFY2(written.load(path, "PNG"), qPrintable(path));
        QCOMPARE(written.size(), QSize(pixels, pixels));
        QCOMPARE(written.convertToFormat(QImage::Format_ARGB32),
                 IconPainter::paintThemeIcon(pixels));
    }
}

void TestIconPainter::themeIconsReportAFolderThatCannotBeMade()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile blocker(QDir(folder.path()).filePath(QStringLiteral("16x16")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString error;
    QVERIFY(!IconPainter::writeThemeIcons(QDir(folder.path()), QStringLiteral("app"), &error));
    QVERIFY2(error.contains(QLatin1String("16x16")), qPrintable(error));
}

// At 16 pixels the program's icon is a pixel drawing of its own: every pixel
// is either clear or one solid colour of a small palette, with no blend of
// a larger picture squeezed into it, and it still shows a rising and a
// falling rate.
void TestIconPainter::smallProgramIconIsDrawnOnThePixelGrid()
{
    const QImage icon = IconPainter::paintThemeIcon(16);
    QCOMPARE(icon.size(), QSize(16, 16));
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            QVERIFY2(
                qAlpha(pixel) == 0 || qAlpha(pixel) == 255,
                qPrintable(QStringLiteral("%1,%2: alpha %3").arg(x).arg(y).arg(qAlpha(pixel))));
            if (qAlpha(pixel) == 255)
                colours << pixel;
        }
    }
    // Housing, face, digits, the rising and the falling arrow.
    QCOMPARE(colours.size(), 5);
    QVERIFY(countPixels(icon, QRect(0, 0, 16, 8), isGreen) >= 5);
    QCOMPARE(countPixels(icon, QRect(0, 8, 16, 8), isGreen), 0);
    QVERIFY(countPixels(icon, QRect(0, 8, 16, 8), isRed) >= 5);
    QCOMPARE(countPixels(icon, QRect(0, 0, 16, 8), isRed), 0);

    // The large board squeezed into 16 pixels would look otherwise.
    const QImage squeezed = IconPainter::paintThemeIcon(256).scaled(16, 16, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
    QVERIFY(squeezed.convertToFormat(QImage::Format_ARGB32) != icon);
}

void TestIconPainter::iconsAreDrawnAtEverySizeAndScale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<qreal>("ratio");
    for (const QString &name : IconPainter::iconNames()) {
        for (const int pixels : {16, 24, 32, 48}) {
            for (const qreal ratio : {1.0, 1.5, 2.0}) {
                QTest::addRow("%s %d@%gx", qPrintable(name), pixels, ratio)
                    << name << pixels << ratio;
            }
        }
    }
}

// Whatever size and screen scale a window asks for, the icon hands out a
// picture with one pixel per device pixel, clear round the edge and solid
// somewhere inside.
void TestIconPainter::iconsAreDrawnAtEverySizeAndScale()
{
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(qreal, ratio);

    const QIcon icon = PaintedIconEngine::icon(name);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.name(), name);
    const QPixmap pixmap = icon.pixmap(QSize(pixels, pixels), ratio);
    const int device = qRound(pixels * ratio);
    QCOMPARE(pixmap.size(), QSize(device, device));
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    const QImage image = pixmap.toImage();
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(device - 1, device - 1)), 0);
    QVERIFY(opaquePixels(image) > device * device / 10);
}

void TestIconPainter::doubledScreenGetsSharpEdges_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : IconPainter::iconNames())
        QTest::newRow(qPrintable(name)) << name;
}

// On a doubled screen the picture is drawn with twice the pixels, not the
// single-size one stretched: its edges stay one blended pixel wide while the
// shapes double, so blended pixels make up a clearly smaller share.
// Stretching keeps that share about as it was. (At 16 pixels the program's
// icon has no blended pixels to compare; its own test looks at it.)
void TestIconPainter::doubledScreenGetsSharpEdges()
{
    QFETCH(QString, name);
    const QIcon icon = PaintedIconEngine::icon(name);
    for (const int pixels : {24, 32, 48}) {
        const QImage single = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
        const QImage doubled = icon.pixmap(QSize(pixels, pixels), 2.0).toImage();
        QCOMPARE(doubled.size(), single.size() * 2);
        const QImage stretched =
            single.scaled(single.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(blendedShare(doubled) < 0.8 * blendedShare(stretched),
                 qPrintable(QStringLiteral("%1 px: drawn %2, stretched %3")
                                .arg(pixels)
                                .arg(blendedShare(doubled))
                                .arg(blendedShare(stretched))));
    }
}

// A view painting the icon straight onto a doubled device gets the picture
// drawn for the device's pixels, the same as the one the icon hands out.
void TestIconPainter::paintedIconUsesTheDevicePixels()
{
    const QIcon icon = PaintedIconEngine::icon(QStringLiteral("send"));
    QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2.0);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 24, 24));
    painter.end();

    const QImage expected =
        icon.pixmap(QSize(24, 24), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage painted = canvas.convertToFormat(QImage::Format_ARGB32);
    painted.setDevicePixelRatio(expected.devicePixelRatio());
    QCOMPARE(painted, expected);
}

// A disabled action's icon must look switched off: grey and faded.
void TestIconPainter::disabledIconIsGrey()
{
    const QIcon icon = PaintedIconEngine::icon(QStringLiteral("day"));
    const QImage normal = icon.pixmap(QSize(32, 32), 1.0, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
    QCOMPARE(disabled.size(), normal.size());
    bool colouredBefore = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb before = normal.pixel(x, y);
            const QRgb after = disabled.pixel(x, y);
            colouredBefore |= qAlpha(before) == 255 && qRed(before) != qBlue(before);
            QVERIFY(qAlpha(after) < 128);
            if (qAlpha(after) > 0) {
                QCOMPARE(qRed(after), qGreen(after));
                QCOMPARE(qGreen(after), qBlue(after));
            }
        }
    }
    QVERIFY(colouredBefore);
}

void TestIconPainter::unknownNameGivesANullIcon()
{
    QVERIFY(PaintedIconEngine::icon(QStringLiteral("refresh")).isNull());
    QVERIFY(PaintedIconEngine::icon(QString()).isNull());
    QVERIFY(IconPainter::paintIcon(QStringLiteral("send"), 0).isNull());
    QVERIFY(IconPainter::paintIcon(QStringLiteral("nothing"), 16).isNull());
}

void TestIconPainter::logoIsDrawnForTheScreen_data()
{
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<int>("drawnRatio");
    QTest::newRow("ordinary") << 1.0 << 1;
    QTest::newRow("one and a half") << 1.5 << 2;
    QTest::newRow("double") << 2.0 << 2;
    QTest::newRow("triple") << 3.0 << 3;
    QTest::newRow("unknown") << 0.0 << 1;
}

// The logo keeps its 250 x 67 place on every screen, with as many pixels as
// the screen has there: the same picture as on an ordinary screen, drawn
// finer rather than stretched.
void TestIconPainter::logoIsDrawnForTheScreen()
{
    QFETCH(qreal, screenRatio);
    QFETCH(int, drawnRatio);

    const QString name = QStringLiteral("icons/logo.png");
    const QImage logo = IconPainter::paintForScreen(name, screenRatio);
    QCOMPARE(logo.size(), QSize(250, 67) * drawnRatio);
    QCOMPARE(logo.devicePixelRatio(), qreal(drawnRatio));
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(250, 67));

    const QImage ordinary = IconPainter().paint(name);
    const QImage back =
        logo.scaled(ordinary.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    qint64 difference = 0;
    for (int y = 0; y < ordinary.height(); ++y) {
        for (int x = 0; x < ordinary.width(); ++x) {
            const QRgb a = ordinary.pixel(x, y);
            const QRgb b = back.pixel(x, y);
            difference +=
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    const double perPixel = double(difference) / (ordinary.width() * ordinary.height());
    QVERIFY2(perPixel < 8, qPrintable(QString::number(perPixel)));
    if (drawnRatio > 1) {
        const QImage stretched =
            ordinary.scaled(logo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(stretched.convertToFormat(QImage::Format_ARGB32) !=
                logo.convertToFormat(QImage::Format_ARGB32));
    }
}

QTEST_MAIN(TestIconPainter)
#include "tst_iconpainter.moc"
