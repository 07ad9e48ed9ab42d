#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

// The largest message from the head office that is read at all; anything
// longer is refused before it is parsed, so a broken or hostile publisher
// cannot make a branch spend its memory on a huge document.
inline constexpr qsizetype MaxOfficeMessageBytes = 64 * 1024;

// One currency's rates as the head office sets them, as the rate field
// stores them (a decimal comma).
struct OfficeRate
{
    QString currency;
    QString buy;
    QString sell;
};

// The rates a head office publishes for one branch: a version that only ever
// grows, the moment they were set, and the rates themselves.
struct RatesMessage
{
    Q_DECLARE_TR_FUNCTIONS(RatesMessage)

public:
    qint64 version = 0;
    QDateTime time;
    QList<OfficeRate> rates;

    // The message as published: compact JSON, the time in ISO 8601 with
    // milliseconds and its offset.
    QByteArray toJson() const;

    // Reads a published message. On failure the result is false and
    // `problem` says, in one sentence for the operator's log, what was wrong;
    // `message` is then left as it was.
    static bool parse(const QByteArray &payload, RatesMessage &message, QString &problem);
};

// The largest version a message may carry: every integer up to it is exact in
// a JSON number, so a version read back is the one that was written.
inline constexpr qint64 MaxOfficeVersion = (qint64(1) << 53) - 1;

// A version given as a JSON value, when it is a whole number from 0 to
// MaxOfficeVersion; -1 otherwise.
qint64 officeVersion(const QJsonValue &value);

// The time as the messages carry it.
QString officeTimeText(const QDateTime &time);
