/*
 * Writes and reads the version and the time of an office message. read() checks size, syntax,
 * object, version and time in that order and fills its outputs only after the last check.
 * officeVersion() and officeTimeText() also serve the publication history, which so keeps to the
 * same number range and time format.
 */
#include "office/OfficeMessageHeader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

const QString VersionKey = QStringLiteral("version");
const QString TimeKey = QStringLiteral("time");

} // namespace

qint64 officeVersion(const QJsonValue &value)
{
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // Put as !(number >= 0) so that NaN is refused as well; floor() refuses fractions, so 3.5
    // gives -1 while 3.0 gives 3.
    if (!(number >= 0) || number > double(MaxOfficeVersion) || std::floor(number) != number)
        return -1;
    return qint64(number);
}

QString officeTimeText(const QDateTime &time)
{
    // read() parses with the same format, so the milliseconds survive the way there and back.
    return time.toString(Qt::ISODateWithMs);
}

QJsonObject OfficeMessageHeader::toJsonObject() const
{
    return QJsonObject{{VersionKey, double(version)}, {TimeKey, officeTimeText(time)}};
}

bool OfficeMessageHeader::read(const QByteArray &payload, OfficeMessageHeader &header,
                               QJsonObject &object, QString &problem)
{
    if (payload.size() > MaxOfficeMessageBytes) {
        problem = tr("the message has %1 bytes, more than the %2 allowed")
                      .arg(payload.size())
                      .arg(MaxOfficeMessageBytes);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = tr("the message is not JSON (%1 at byte %2)")
                      .arg(error.errorString())
                      .arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        problem = tr("the message is not a JSON object");
        return false;
    }
    // Parsed into locals first; the caller's header and object change only once the time has
    // passed too.
    const QJsonObject read = document.object();
    const qint64 version = officeVersion(read.value(VersionKey));
    if (version < 0) {
        problem = tr("\"version\" is not a whole number from 0 to %1").arg(MaxOfficeVersion);
        return false;
    }
    const QJsonValue timeValue = read.value(TimeKey);
    const QDateTime time = QDateTime::fromString(timeValue.toString(), Qt::ISODateWithMs);
    if (!timeValue.isString() || !time.isValid()) {
        problem = tr("\"time\" is not a date and time in ISO 8601");
        return false;
    }
    header.version = version;
    header.time = time;
    object = read;
    return true;
}
