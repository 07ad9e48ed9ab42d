#pragma once

#include "sim/SimBoard.h"
#include "sim/SimFrameParser.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A board peer inside the test or benchmark process: it owns the master side
// of a pseudo-terminal and answers each frame the program writes to the slave
// as its script says, exactly and at exactly the moment the script asks for,
// which the separate simulator process cannot promise.
class PtyPeer
{
public:
    // What to do about one received frame: pieces to send back, or hang up
    // (close the master, as a pulled adapter would).
    struct Step
    {
        QList<SimReply> replies;
        bool hangUp = false;
    };
    using Script = std::function<Step(int frameIndex, const SimFrame &frame)>;
    // Monotonic nanoseconds of one answered frame: when its last byte was
    // read, and when the first answer piece had been written.
    struct Timing
    {
        std::int64_t frameReadNs = 0;
        std::int64_t answerWrittenNs = 0;
    };

    explicit PtyPeer(Script script, SimFrameParser::PlainAddress plainAddress = nullptr);
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;
    ~PtyPeer();

    bool start(QString &error);
    QString slavePath() const { return slaveName; }

    QByteArray received() const;
    // What the boards have put on the line so far.
    QByteArray sent() const;
    // True while the program's side holds bytes it has not read yet.
    bool lineHasUnread() const;
    int frameCount() const;
    QList<Timing> timings() const;
    bool hungUp() const { return lineClosed.load(); }

    static std::int64_t nowNs();

private:
    struct Pending
    {
        std::int64_t dueNs;
        QByteArray bytes;
        int frame;
    };

    void run();
    int pollTimeout(const QList<Pending> &pending) const;
    void answer(QList<Pending> &pending, std::int64_t readNs);
    bool sendDue(QList<Pending> &pending);
    void hangUp();

    Script script;
    SimFrameParser parser;
    int master = -1;
    int slave = -1;
    // The program's side as the peer sees it, kept apart from the one the
    // hang-up closes so that it can be asked at any time.
    int slaveWatch = -1;
    int wakePipe[2] = {-1, -1};
    QString slaveName;
    std::thread worker;
    std::atomic<bool> lineClosed{false};

    mutable std::mutex lock;
    QByteArray bytes;
    QByteArray sentBytes;
    int frames = 0;
    QList<Timing> answered;
};
