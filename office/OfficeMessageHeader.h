#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The largest message between head office and branch that is read at all;
// anything longer is refused before it is parsed, so a broken or hostile
// publisher cannot make the reader spend its memory on a huge document.
inline constexpr qsizetype MaxOfficeMessageBytes = 64 * 1024;

// The largest version a message may carry: every integer up to it is exact in
// a JSON number, so a version read back is the one that was written.
inline constexpr qint64 MaxOfficeVersion = (qint64(1) << 53) - 1;

// A version given as a JSON value, when it is a whole number from 0 to
// MaxOfficeVersion; -1 otherwise.
qint64 officeVersion(const QJsonValue &value);

// The time as the messages carry it.
QString officeTimeText(const QDateTime &time);

// What every message between head office and branch carries besides its
// list: the version of the rates it is about and when it was written. Both
// kinds are one JSON object, so their size, syntax, version and time are
// judged here, in one place and with the same words.
struct OfficeMessageHeader
{
    Q_DECLARE_TR_FUNCTIONS(OfficeMessageHeader)

public:
    qint64 version = 0;
    QDateTime time;

    // The version and the time as JSON, to which a message adds its list.
    QJsonObject toJsonObject() const;

    // Reads the JSON object of a published message and its version and
    // time. On failure the result is false, `problem` says in one sentence
    // for the operator's log what was wrong, and `header` and `object` are
    // left as they were.
    static bool read(const QByteArray &payload, OfficeMessageHeader &header, QJsonObject &object,
                     QString &problem);
};
