#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

// An icon of the program drawn by IconPainter at exactly the size and device
// pixel ratio a window asks for, so that it is sharp at every size and screen
// scale instead of a fixed picture stretched to fit.
class PaintedIconEngine : public QIconEngine
{
public:
    explicit PaintedIconEngine(const QString &name);

    // The icon `name` of IconPainter::iconNames(); a null icon for any other.
    static QIcon icon(const QString &name);

    // The sizes the icon is designed for, which a window system asks for
    // when it has no size of its own (the window icon of X11).
    static QList<QSize> designedSizes();

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    QString iconName() override;
    bool isNull() override;

private:
    QString name;
};
