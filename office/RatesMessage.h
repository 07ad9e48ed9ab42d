#pragma once

#include "office/OfficeMessageHeader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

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
struct RatesMessage : OfficeMessageHeader
{
    Q_DECLARE_TR_FUNCTIONS(RatesMessage)

public:
    QList<OfficeRate> rates;

    // The message as published: compact JSON, the time in ISO 8601 with
    // milliseconds and its offset.
    QByteArray toJson() const;

    // Reads a published message. On failure the result is false and
    // `problem` says, in one sentence for the operator's log, what was wrong;
    // `message` is then left as it was.
    static bool parse(const QByteArray &payload, RatesMessage &message, QString &problem);
};
