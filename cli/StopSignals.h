#pragma once

#include <QObject>

// Turns SIGINT and SIGTERM into a Qt signal, so that a program running an
// event loop ends it cleanly (files written, broker told goodbye) instead of
// dying in the middle of a write. The handler only writes a byte to a pipe;
// everything else happens on the event loop. On Windows the console's
// Ctrl+C, Ctrl+Break and close events stand for them.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool isArmed() const { return armed; }

signals:
    void stopRequested(int signalNumber);

private:
    bool armed = false;
};
