#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Whether rates from the head office go to the boards at once or only after
// the operator agreed.
enum class ApplyMode
{
    Auto,
    Confirm
};

// Where the broker is, as read from its URL.
struct BrokerAddress
{
    QString host;
    quint16 port = 0;
    bool tls = true;
};

// The branch's link to its head office: group "Office" of "main.ini". The
// panel never writes the group except for the version it applied last, and
// its own saves keep the group, since they start from the file as it is.
struct OfficeSettings
{
    Q_DECLARE_TR_FUNCTIONS(OfficeSettings)

public:
    static constexpr quint16 TlsPort = 8883;
    static constexpr quint16 PlainPort = 1883;

    QString broker;
    QString branch;
    // Absolute paths; empty when not given.
    QString ca;
    QString credentials;
    // The head office's list of its branches, one name a line; empty when
    // not given.
    QString branches;
    ApplyMode apply = ApplyMode::Auto;
    // The word read for `apply`, so that a misspelt one can be named.
    QString applyText;
    bool insecure = false;
    // The word read for `insecure`, and whether it is neither true nor
    // false: such a word is named, and keeps the link off.
    QString insecureText;
    bool insecureRefused = false;
    // The version of the rates last taken into the rates table; -1 for none.
    qint64 appliedVersion = -1;
    // Read from `broker` when it is a URL this program can use.
    BrokerAddress address;

    // Reads the group of the given INI file; paths in it count from the
    // current working folder. Nothing is checked yet.
    static OfficeSettings load(const QString &iniPath = QStringLiteral("main.ini"));
    // Stores the version without touching anything else of the file; false
    // when the file could not be written, which then is as it was, with the
    // reason in problem.
    static bool saveAppliedVersion(qint64 version, QString &problem,
                                   const QString &iniPath = QStringLiteral("main.ini"));

    // Whether the group asks for a link at all: a broker or a branch is set.
    bool isConfigured() const;
    // Why the link cannot be made as configured, one sentence each; empty
    // when it can. Fills `address` from `broker`.
    QStringList problems();

    QString ratesTopic() const;
    QString statusTopic() const;
    QString onlineTopic() const;
};

// Why a branch name cannot be part of a topic; empty when it can.
QString branchNameProblem(const QString &branch);

// The URL as it may be shown in a message, the log or the journal: whatever
// stands before an "@" after the scheme (a user name, a password) becomes
// "***". Works on text that is no valid URL too (a port of 99999, a missing
// host), since that is when a URL is shown; rather too much is hidden than a
// password shown.
QString urlForDisplay(const QString &url);

// The topics of a branch.
QString officeRatesTopic(const QString &branch);
QString officeStatusTopic(const QString &branch);
// "true" while the branch is connected, "false" once it stopped or was cut
// off (the broker publishes that for it), both retained.
QString officeOnlineTopic(const QString &branch);
