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

    // The sizes a window system gets when it asks for every size there is
    // (X11's window icon, all drawn and sent to the server while the window
    // is shown): what title bars, task bars and switchers show. The large
    // sizes cost most of the start (a 256 px icon takes longer to paint than
    // all of these together) and come from the icon theme's files instead.
    // The program's icon at these sizes is drawn at build time, by the same
    // painter, and read from the resources rather than painted at start.
    static QList<QSize> windowIconSizes();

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
