#pragma once

#include "office/RatesMessage.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class ConfigLock;
class MqttClient;
struct MqttEndpoint;

// How a head office's command ended; the command-line program tells it its
// caller through its exit status.
enum class OfficeResult
{
    Done,
    // The group "Office" cannot be used as it stands, or no version can be
    // published to a branch.
    BadSettings,
    // The broker could not be reached, refused the login, or did not
    // acknowledge every publication.
    BrokerFailed,
    // Nothing was published: the version could not be recorded in
    // RecordFile, or another program holds the folder's lock.
    NotRecorded,
    // A branch has not applied the version published last, or one of its
    // boards did not take it.
    BranchesBehind,
};

// The head office's side of the link: publishes rates to branches and reads
// back what every branch reported, with the broker, CA and credentials of the
// group "Office" of the current folder's "main.ini". Every run is one short
// connection; nothing stays behind but the record of published versions.
class HeadOffice
{
    Q_DECLARE_TR_FUNCTIONS(HeadOffice)

public:
    using Output = std::function<void(const QString &)>;

    // The versions this folder gave out last, one key per branch, written
    // before they go out, so that a broker that lost its retained messages,
    // or a run that failed after publishing, does not make the next version
    // one the branches have already seen.
    static constexpr const char *RecordFile = "published.ini";
    // Retained messages follow a subscription at once; this is how long a
    // run listens for them once the broker has accepted it.
    static constexpr int RetainedWaitMs = 1500;
    // The longest wait for the broker to accept the connection or to
    // acknowledge the publications.
    static constexpr int BrokerWaitMs = 30000;

    HeadOffice(Output say, Output complain);

    // The broker of the current folder's group "Office" as a head office
    // reaches it; false, with every reason in `problems`, when the group
    // cannot be used.
    static bool readEndpoint(MqttEndpoint &endpoint, QStringList &problems);

    // For a caller that holds the folder's lock for as long as it runs (the
    // head office's window): publish() then counts on that lock instead of
    // taking it, which would fail against the caller's own. The lock must
    // outlive this object.
    void useHeldLock(const ConfigLock &lock);

    // Publishes the rates to every branch, retained with QoS 1, each with a
    // version one above the newest known for that branch, under the folder's
    // lock; nothing when a branch's next version would pass MaxOfficeVersion.
    OfficeResult publish(const QStringList &branches, const QList<OfficeRate> &rates);
    // The version each branch got by the last publish() that ended Done;
    // empty after any other outcome.
    QMap<QString, qint64> publishedVersions() const { return versionsSent; }
    // Prints per branch the version published, the version applied, when,
    // and the boards that failed: for every branch of the group's branch
    // list when there is one (Done only when every one is current), else for
    // every branch the broker holds something of (never Done for none).
    OfficeResult offices();

private:
    bool endpoint(MqttEndpoint &result);
    // Connects `client` and collects the retained messages on its
    // subscription; false (with the reason told) when the broker cannot be
    // reached or refuses the login.
    bool listen(MqttClient &client, QMap<QString, QByteArray> &retained);
    // The branches of the group's list file, or none when the group names
    // no list; false (with the reason told) when the list cannot be used.
    bool listedBranches(QStringList &branches);
    qint64 recordedVersion(const QString &branch) const;
    // Every branch's version in RecordFile.
    QMap<QString, qint64> recordedVersions() const;
    // Records every branch's version in one write: all of them or none.
    bool recordVersions(const QStringList &branches, const QList<qint64> &versions,
                        QString &problem) const;

    Output say;
    Output complain;
    const ConfigLock *heldLock = nullptr;
    QMap<QString, qint64> versionsSent;
};
