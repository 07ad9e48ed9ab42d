#include "tools/iconpainter/IconPainter.h"

#include <QDir>
#include <QImage>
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

} // namespace

class TestIconPainter : public QObject
{
    Q_OBJECT

private slots:
    void themeIconFillsItsSize_data();
    void themeIconFillsItsSize();
    void themeIconsAreWrittenInTheThemeLayout();
    void themeIconsReportAFolderThatCannotBeMade();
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

QTEST_MAIN(TestIconPainter)
#include "tst_iconpainter.moc"
