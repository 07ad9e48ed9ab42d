/*
 * Turns a branch's report on a send into JSON and back. Writing adds the older version, the time
 * and the silent boards only when they hold something, and reading takes their absence as the
 * defaults of StatusMessage. parse() has the header checked first, then goes through the fields
 * and stops at the first bad one. Both lists of boards pass through readBoard() for their shape
 * and nameIsShowable() for their name, so a rule changed there applies to both.
 */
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
const QString AnswerExpectedKey = QStringLiteral("answerExpected");
const QString SilentBoardsKey = QStringLiteral("silentBoards");

// Bus addresses, and 255 for a board that has none yet.
constexpr int HighestAddress = 255;

// One board of a status; `withOutcome` for the boards of a send, which say
// how they took it.
bool readBoard(const QJsonValue &value, bool withOutcome, BoardStatus &board)
{
    const QJsonObject entry = value.toObject();
    const QJsonValue name = entry.value(NameKey);
    // The reader for versions serves for addresses too: a negative result is refused below, as is
    // 256 or more, so the later narrowing to int loses nothing.
    const qint64 address = officeVersion(entry.value(AddressKey));
    if (!value.isObject() || !name.isString() || address < 0 || address > HighestAddress)
        return false;
    board.name = name.toString();
    board.address = int(address);
    // A silent board carries no outcome, so its `ok` stays false and its `answerExpected` true,
    // the defaults of BoardStatus.
    if (!withOutcome)
        return true;
    const QJsonValue ok = entry.value(OkKey);
    const QJsonValue expected = entry.value(AnswerExpectedKey);
    // `ok` is required, while `answerExpected` may be missing but not of another type: a text
    // "false" is refused instead of being read as true.
    if (!ok.isBool() || !(expected.isUndefined() || expected.isBool()))
        return false;
    board.ok = ok.toBool();
    // The default applies when the key is missing, so a board of an older branch counts as one
    // that answers.
    board.answerExpected = expected.toBool(true);
    return true;
}

// A board's name is the name of a display, with the rules a typed one
// follows: the head office shows it in its table and its terminal, where a
// line break or an escape sequence would forge or wipe rows.
bool nameIsShowable(const BoardStatus &board)
{
    return displayNameProblem(board.name) == DisplayNameProblem::None;
}

} // namespace

QByteArray StatusMessage::toJson() const
{
    QJsonArray list;
    for (const BoardStatus &board : boards)
        list.append(QJsonObject{{NameKey, board.name},
                                {AddressKey, board.address},
                                {OkKey, board.ok},
                                {AnswerExpectedKey, board.answerExpected}});
    QJsonObject document = toJsonObject();
    document.insert(BoardsKey, list);
    // 0 is a version like others and is written; only the default of -1 leaves the key out. JSON
    // numbers are doubles, which hold whole numbers exactly up to 2 to the power of 53.
    if (olderRatesVersion >= 0)
        document.insert(OlderRatesKey, double(olderRatesVersion));
    if (tookEffect.isValid())
        document.insert(TookEffectKey, officeTimeText(tookEffect));
    if (!silentBoards.isEmpty()) {
        QJsonArray silent;
        for (const BoardStatus &board : silentBoards)
            silent.append(QJsonObject{{NameKey, board.name}, {AddressKey, board.address}});
        document.insert(SilentBoardsKey, silent);
    }
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool StatusMessage::parse(const QByteArray &payload, StatusMessage &message, QString &problem)
{
    // Collects the result apart from the caller's message, so that each early return below leaves
    // that one untouched.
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
    // Asks for the key, not for a usable value: a missing time is fine and leaves `tookEffect`
    // invalid, but a null or an empty text is an error.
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
        BoardStatus board;
        // A board that fails makes the whole status fail, so the head office does not show a list
        // with boards quietly left out. The index counts from 0 and the message from 1: the entry
        // at index 2 is "board 3".
        if (!readBoard(list.at(index), true, board)) {
            problem = tr("board %1 is not an object with a text \"name\", an address from 0 "
                         "to %2, a true or false \"ok\" and, if given, a true or false "
                         "\"answerExpected\"")
                          .arg(index + 1)
                          .arg(HighestAddress);
            return false;
        }
        if (!nameIsShowable(board)) {
            problem = tr("board %1 has a name no display can have (empty, a path, a control "
                         "character or more than %2 characters)")
                          .arg(index + 1)
                          .arg(MaxDisplayNameLength);
            return false;
        }
        read.boards.append(board);
    }
    const QJsonValue silent = object.value(SilentBoardsKey);
    // Only a missing key passes as no silent boards; a null is refused, since it is neither
    // undefined nor a list.
    if (!silent.isUndefined() && !silent.isArray()) {
        problem = tr("\"silentBoards\" is not a list");
        return false;
    }
    // For a missing key this is an empty list, and the loop below does not run.
    const QJsonArray silentList = silent.toArray();
    for (qsizetype index = 0; index < silentList.size(); ++index) {
        BoardStatus board;
        if (!readBoard(silentList.at(index), false, board) || !nameIsShowable(board)) {
            problem = tr("silent board %1 is not an object with the name of a display and an "
                         "address from 0 to %2")
                          .arg(index + 1)
                          .arg(HighestAddress);
            return false;
        }
        read.silentBoards.append(board);
    }
    // Reached only when every field and board passed.
    message = read;
    return true;
}
