#include "office/StatusMessage.h"

#include "data/DisplayNameRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString BoardsKey = QStringLiteral("boards");
const QString NameKey = QStringLiteral("name");
const QString AddressKey = QStringLiteral("address");
const QString OkKey = QStringLiteral("ok");
const QString OlderRatesKey = QStringLiteral("olderRates");
const QString TookEffectKey = QStringLiteral("tookEffect");

// Bus addresses, and 255 for a board that has none yet.
constexpr int HighestAddress = 255;

} // namespace

QByteArray StatusMessage::toJson() const
{
    QJsonArray list;
    for (const BoardStatus &board : boards)
        list.append(
            QJsonObject{{NameKey, board.name}, {AddressKey, board.address}, {OkKey, board.ok}});
    QJsonObject document = toJsonObject();
    document.insert(BoardsKey, list);
    if (olderRatesVersion >= 0)
        document.insert(OlderRatesKey, double(olderRatesVersion));
    if (tookEffect.isValid())
        document.insert(TookEffectKey, officeTimeText(tookEffect));
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool StatusMessage::parse(const QByteArray &payload, StatusMessage &message, QString &problem)
{
    StatusMessage read;
    QJsonObject object;
    if (!OfficeMessageHeader::read(payload, read, object, problem))
        return false;
    const QJsonValue boards = object.value(BoardsKey);
    if (!boards.isArray()) {
        problem = tr("\"boards\" is not a list");
        return false;
    }
    if (object.contains(OlderRatesKey)) {
        read.olderRatesVersion = officeVersion(object.value(OlderRatesKey));
        if (read.olderRatesVersion < 0) {
            problem = tr("\"olderRates\" is not a whole number from 0 to %1").arg(MaxOfficeVersion);
            return false;
        }
    }
    if (object.contains(TookEffectKey)) {
        const QJsonValue value = object.value(TookEffectKey);
        read.tookEffect = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!value.isString() || !read.tookEffect.isValid()) {
            problem = tr("\"tookEffect\" is not a date and time in ISO 8601");
            return false;
        }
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
        // A board's name is the name of a display, with the rules a typed one
        // follows: the head office shows it in its table and its terminal,
        // where a line break or an escape sequence would forge or wipe rows.
        if (displayNameProblem(name.toString()) != DisplayNameProblem::None) {
            problem = tr("board %1 has a name no display can have (empty, a path, a control "
                         "character or more than %2 characters)")
                          .arg(index + 1)
                          .arg(MaxDisplayNameLength);
            return false;
        }
        read.boards.append(BoardStatus{name.toString(), int(address), ok.toBool()});
    }
    message = read;
    return true;
}
