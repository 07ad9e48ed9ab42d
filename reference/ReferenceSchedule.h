#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTime>
#include <QTimer>

#include <functional>

// The times of the day at which a window takes the reference by itself
// ([Reference] times=): one timer runs to the next of them, nothing polls.
class ReferenceSchedule : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit ReferenceSchedule(QObject *parent = nullptr);

    // Starts over with these times; none stops it.
    void setTimes(const QList<QTime> &times);
    // Where "now" comes from; the system clock unless changed.
    void setClock(Clock clock);
    // The moment due() comes next; invalid while there are no times.
    QDateTime nextTime() const { return next; }

signals:
    // One of the times has come.
    void due();

private:
    void arm();
    void timeout();

    QList<QTime> times;
    Clock clock;
    QDateTime next;
    QTimer timer;
};
