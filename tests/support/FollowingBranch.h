#pragma once

#include "sim/PtyPeer.h"
#include "tests/support/BranchFolder.h"
#include "tests/support/BrokerFixture.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A headless branch as an office without a screen runs it: `rateboard-cli
// follow` as a process of its own on a folder of its own (BranchFolder), its
// boards a scripted peer on a pseudo-terminal that acknowledges every frame
// but the plain ones of BranchFolder::PlainBoardAddress. Needs
// RATEBOARD_CLI_PATH.
class FollowingBranch
{
public:
    FollowingBranch(const BrokerFixture &broker, const QString &branch)
    {
        peer = std::make_unique<PtyPeer>(
            [](int, const SimFrame &) {
                PtyPeer::Step step;
                step.replies.append({0, QByteArray::fromHex("E00600000000")});
                return step;
            },
            [](quint8 address) { return address == BranchFolder::PlainBoardAddress; });
        const QString credentials = folder.filePath(QStringLiteral("credentials"));
        QString error;
        prepared = peer->start(error) &&
                   BranchFolder::write(folder.path(), peer->slavePath(),
                                       BranchFolder::officeGroup(broker.url(), branch,
                                                                 broker.caFile(), credentials)) &&
                   broker.writeCredentials(credentials, BrokerFixture::branchUser(branch));
        // Nobody reads its log; a full pipe must not stall it.
        follower.setStandardOutputFile(QProcess::nullDevice());
        follower.setStandardErrorFile(QProcess::nullDevice());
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
        return follower.waitForStarted(10000);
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

    QTemporaryDir folder;
    std::unique_ptr<PtyPeer> peer;

private:
    QProcess follower;
    bool prepared = false;
};
