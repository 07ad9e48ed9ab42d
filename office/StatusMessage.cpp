#include "office/StatusMessage.h"

#include "office/RatesMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString VersionKey = QStringLiteral("version");
const QString TimeKey = QStringLiteral("time");
const QString BoardsKey = QStringLiteral("boards");
const QString NameKey = QStringLiteral("name");
const QString AddressKey = QStringLiteral("address");
const QString OkKey = QStringLiteral("ok");

// Bus addresses, and 255 for a board that has none yet.
constexpr int HighestAddress = 255;

} // namespace

QByteArray StatusMessage::toJson() const
{
    QJsonArray list;
    for (const BoardStatus &board : boards)
        list.append(
            QJsonObject{{NameKey, board.name}, {AddressKey, board.address}, {OkKey, board.ok}});
    const QJsonObject document{
        {VersionKey, double(version)}, {TimeKey, officeTimeText(time)}, {BoardsKey, list}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool StatusMessage::parse(const QByteArray &payload, StatusMessage &message, QString &problem)
{
    if (payload.size() > MaxOfficeMessageBytes) {
        problem = tr("the message has %1 bytes, more than the %2 allowed")
                      .arg(payload.size())
                      .arg(MaxOfficeMessageBytes);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        problem = tr("the message is not a JSON object");
        return false;
    }
    const QJsonObject object = document.object();
    StatusMessage read;
    read.version = officeVersion(object.value(VersionKey));
    if (read.version < 0) {
        problem = tr("\"version\" is not a whole number from 0 to %1").arg(MaxOfficeVersion);
        return false;
    }
    const QJsonValue time = object.value(TimeKey);
    read.time = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
    if (!time.isString() || !read.time.isValid()) {
        problem = tr("\"time\" is not a date and time in ISO 8601");
        return false;
    }
    const QJsonValue boards = object.value(BoardsKey);
    if (!boards.isArray()) {
        problem = tr("\"boards\" is not a list");
        return false;
    }
    const QJsonArray list = boards.toArray();
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QJsonObject entry = list.at(index).toObject();
        const QJsonValue name = entry.value(NameKey);
        const qint64 address = officeVersion(entry.value(AddressKey));
        const QJsonValue ok = entry.value(OkKey);
        if (!list.at(index).isObject() || !name.isString() || address < 0 ||
            address > HighestAddress || !ok.isBool()) {
            problem = tr("board %1 is not an object with a text \"name\", an address from 0 "
                         "to %2 and a true or false \"ok\"")
                          .arg(index + 1)
                          .arg(HighestAddress);
            return false;
        }
        read.boards.append(BoardStatus{name.toString(), int(address), ok.toBool()});
    }
    message = read;
    return true;
}
