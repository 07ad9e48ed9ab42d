#pragma once

#include <QByteArray>
#include <QString>

// The simulator's end of a pseudo-terminal pair. The program under test opens
// the slave path like any serial device; the simulator reads and writes the
// master. The slave stays open here too, so that the master keeps working
// while the program closes and reopens its port between operations.
class SimPty
{
public:
    SimPty() = default;
    SimPty(const SimPty &) = delete;
    SimPty &operator=(const SimPty &) = delete;
    ~SimPty();

    // Opens the pair in raw mode; on failure the text says why.
    bool open(QString &error);
    // Makes path a symlink to the slave; replaces only an earlier symlink.
    bool link(const QString &path, QString &error);

    int masterFd() const { return master; }
    QString slavePath() const { return slaveName; }

    // Reads what is there; an empty result with ok false means the read failed.
    QByteArray readAvailable(bool &ok);
    bool writeAll(const QByteArray &bytes);
    // Writes the bytes only if the terminal can take them now, and never
    // blocks: what a line says by itself is lost while nobody listens.
    void offer(const QByteArray &bytes);

private:
    int master = -1;
    int slave = -1;
    QString slaveName;
    QString linkPath;
};
