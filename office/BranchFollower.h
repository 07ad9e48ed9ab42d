#pragma once

#include "office/OfficeSettings.h"
#include "office/RatesMessage.h"
#include "office/StatusMessage.h"
#include "operations/BoardWatch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LineOperations;
class MqttClient;
class SettingsStorage;

// Asks the operator whether the head office's rates may go to the boards;
// true to send them.
using ApplyQuestion = std::function<bool(const RatesMessage &message)>;

// A branch following its head office: it takes the rates published for this
// branch into the rates table and sends them to the boards, and publishes how
// the boards took them. Only a version newer than the one applied last is
// taken; while the line is busy the newest waiting version is sent once it is
// free, and older ones are skipped. Every refusal is one log entry and
// changes nothing.
class BranchFollower : public QObject
{
    Q_OBJECT

public:
    // Works on the process-wide settings, link and log.
    explicit BranchFollower(const OfficeSettings &settings, QObject *parent = nullptr);
    ~BranchFollower() override;

    // With apply=confirm every version is asked about; without a question
    // such versions are not applied (and the log says why).
    void setQuestion(ApplyQuestion question);

    // Reads the credentials and starts following. False, with the reason,
    // when the settings or the credentials cannot be used; the link itself
    // failing is no reason, since it is tried again until it works.
    bool start(QString &problem);

    // While held, versions wait and the newest goes once the hold ends: the
    // operator's set-up is open, and its Cancel puts the currency list, rates
    // included, back as it was when it opened, which would undo rates the
    // boards have already taken.
    void holdBack(bool held);

    // The boards the watch of this branch found silent; the status says so
    // from now on, and the last status goes out again with them.
    void setSilentBoards(const QList<WatchedBoard> &boards);

    qint64 appliedVersion() const { return applied; }
    // From taking a version until its status is published (including the
    // operator's question).
    bool isApplying() const { return applying; }
    MqttClient *client() const { return mqtt; }

public slots:
    // Sends the waiting version if there is one and the line is free.
    void check();

signals:
    // The rates of this version go into the rates table right after this
    // signal: whatever is being typed there is out of date.
    void aboutToApply(qint64 version);
    // The rates of this version are in the rates table.
    void ratesApplied(qint64 version);
    // The version was sent; `clean` when every board answered its first try
    // and no rate had to be cut to fit its field.
    void sent(qint64 version, bool clean);
    // A message was read and judged (applied later, skipped or refused).
    void messageHandled();

private:
    void receive(const QString &topic, const QByteArray &payload);
    void checkSoon();
    bool confirmed(const RatesMessage &message);
    void apply(const RatesMessage &message);
    QStringList takeRates(const RatesMessage &message);
    void keep(const RatesMessage &message);
    void sendToBoards(const RatesMessage &message);
    void publishStatus();
    void noteBrokerRates(qint64 version);
    void linkLost(const QString &reason);
    void linkUp();

    OfficeSettings settings;
    SettingsStorage *storage;
    LineOperations *operations;
    MqttClient *mqtt;
    ApplyQuestion question;
    qint64 applied = -1;
    // The operator's answers, so that the same retained version coming back
    // after a break is not asked about again.
    qint64 declined = -1;
    qint64 agreed = -1;
    std::optional<RatesMessage> pending;
    bool checkQueued = false;
    bool held = false;
    // The version the log last said was waiting for the hold to end.
    qint64 heldReported = -1;
    bool applying = false;
    bool lossReported = false;
    // The last status this branch sent, published again on every new
    // connection: a broker that crashed may have rolled it back.
    std::optional<StatusMessage> status;
    // What the board watch found silent, for every status from now on.
    QList<BoardStatus> silentBoards;
    // The broker has not taken the status yet.
    bool statusPending = false;
};
