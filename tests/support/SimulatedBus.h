#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The display-bus simulator as a process of its own on a pseudo-terminal, as
// the operator would run it.
class SimulatedBus
{
public:
    SimulatedBus() = default;
    SimulatedBus(const SimulatedBus &) = delete;
    SimulatedBus &operator=(const SimulatedBus &) = delete;
    ~SimulatedBus()
    {
        process.terminate();
        process.waitForFinished(3000);
    }

    bool start(const QStringList &boards)
    {
        process.start(QStringLiteral(RATEBOARD_SIM_PATH), boards);
        if (!process.waitForStarted(5000))
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                return false;
        }
        const QByteArray line = process.readLine().trimmed();
        if (!line.startsWith("pty: "))
            return false;
        path = QString::fromLocal8Bit(line.mid(5));
        return true;
    }

    // What the boards printed so far, one event a line.
    QStringList printed()
    {
        process.waitForReadyRead(100);
        output += QString::fromLocal8Bit(process.readAllStandardOutput());
        return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString path;

private:
    QProcess process;
    QString output;
};
