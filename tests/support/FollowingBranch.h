#pragma once

#include "sim/PtyPeer.h"
#include "tests/support/BranchFolder.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/Waiting.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A headless branch as an office without a screen runs it: `rateboard-cli
// follow` as a process of its own on a folder of its own (BranchFolder), its
// boards a scripted peer on a pseudo-terminal that acknowledges every frame
// but the plain ones of BranchFolder::PlainBoardAddress, and answers status
// requests. It logs in as the branch's own user unless `user` says otherwise.
// Needs RATEBOARD_CLI_PATH.
class FollowingBranch
{
public:
    FollowingBranch(const BrokerFixture &broker, const QString &branch,
                    const QString &user = QString())
    {
        peer = std::make_unique<PtyPeer>(
            [](int, const SimFrame &frame) {
                // A status request (5) is answered as a static day board of
                // eight digits would, so that the branch's board watch sees
                // its boards; every other frame is acknowledged.
                PtyPeer::Step step;
                step.replies.append({0, frame.command == 5 ? QByteArray::fromHex("E0070001010800")
                                                           : QByteArray::fromHex("E00600000000")});
                return step;
            },
            [](quint8 address) { return address == BranchFolder::PlainBoardAddress; });
        credentials = folder.filePath(QStringLiteral("credentials"));
        QString error;
        prepared = peer->start(error) &&
                   BranchFolder::write(folder.path(), peer->slavePath(),
                                       BranchFolder::officeGroup(broker.url(), branch,
                                                                 broker.caFile(), credentials)) &&
                   broker.writeCredentials(credentials, user.isEmpty()
                                                            ? BrokerFixture::branchUser(branch)
                                                            : user);
        // Into a file: a pipe nobody reads while dozens of branches run would
        // fill and stall the follower.
        follower.setProcessChannelMode(QProcess::MergedChannels);
        follower.setStandardOutputFile(folder.filePath(QStringLiteral("follow.log")));
    }
    FollowingBranch(const FollowingBranch &) = delete;
    FollowingBranch &operator=(const FollowingBranch &) = delete;
    ~FollowingBranch() { stop(); }

    bool start()
    {
        if (!prepared)
            return false;
        follower.start(QStringLiteral(RATEBOARD_CLI_PATH),
                       {QStringLiteral("--config"), folder.path(), QStringLiteral("follow")});
        return follower.waitForStarted(LoadedMachineWaitMs);
    }

    // Ends the follower as a service manager would, so that it says goodbye
    // on its presence topic; its exit code, -2 for a crash.
    int stop()
    {
        if (follower.state() == QProcess::NotRunning)
            return follower.exitStatus() == QProcess::NormalExit ? follower.exitCode() : -2;
        follower.terminate();
        if (!follower.waitForFinished(20000)) {
            follower.kill();
            follower.waitForFinished();
            return -3;
        }
        return follower.exitStatus() == QProcess::NormalExit ? follower.exitCode() : -2;
    }

    qint64 processId() const { return follower.processId(); }

    // What the follower wrote so far, both channels.
    QString output() const
    {
        QFile log(folder.filePath(QStringLiteral("follow.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }

    // Whether the follower ended by itself within `ms`.
    bool endsWithin(int ms) { return follower.waitForFinished(ms); }

    QTemporaryDir folder;
    QString credentials;
    std::unique_ptr<PtyPeer> peer;

private:
    QProcess follower;
    bool prepared = false;
};
