/*
 * Simulates one display board: it is built from a text description, takes frames, keeps what it
 * would show and produces the bytes it would answer. parse() fills the board and applies its
 * flags. handle() then builds the answer, applies the frame through handleCommand() or
 * handlePlain(), and lets deliver() bend the answer as the flags ask. Each frame also yields an
 * event text for a person watching. The address is not checked in handle(); accepts() answers that
 * question separately.
 */
#include "sim/SimBoard.h"

#include "sim/BoardText.h"

#include <QStringList>

namespace {

constexpr char Mark = char(0xE0);
constexpr quint8 AnyAddress = 0xFF;
constexpr quint8 SetMode = 1;
constexpr quint8 SendData = 3;
constexpr quint8 SetBrightness = 4;
constexpr quint8 QueryStatus = 5;
constexpr quint8 SetAddress = 6;
constexpr int FixedField = 5;
constexpr int SplitBytes = 4;
// The size a split answer is padded to; it is also written into the answer as its count.
constexpr int SplitAnswerBytes = 8;
constexpr int SplitGapMs = 100;
// Upper limits for late= and poweron=, one minute and one hour in milliseconds.
constexpr int MaxLateMs = 60000;
constexpr int MaxPowerOnMs = 3600000;
constexpr int ShortStatusCount = 4;
const QByteArray Noise = QByteArray::fromHex("112233");

bool kindFromName(const QString &name, SimBoard::Kind &kind)
{
    // The position in this list is cast to Kind, so the order must match the enum and the names in
    // kindName().
    static const QStringList names = {QStringLiteral("unknown"), QStringLiteral("static"),
                                      QStringLiteral("dynamic"), QStringLiteral("clock")};
    const qsizetype found = names.indexOf(name);
    if (found < 0)
        return false;
    kind = SimBoard::Kind(found);
    return true;
}

// On an unknown name it returns false and leaves the state as it was.
bool stateFromName(const QString &name, SimBoard::State &state)
{
    if (name == QLatin1String("day"))
        state = SimBoard::Day;
    else if (name == QLatin1String("night"))
        state = SimBoard::Night;
    else if (name == QLatin1String("off"))
        state = SimBoard::Off;
    else
        return false;
    return true;
}

} // namespace

QString SimBoard::stateName() const
{
    switch (boardState) {
    case SimBoard::Day:
        return QStringLiteral("day");
    case SimBoard::Night:
        return QStringLiteral("night");
    default:
        return QStringLiteral("off");
    }
}

namespace {

// The quotes make blanks at the edges of a field visible.
QString quotedFields(const QByteArray &codes, int positions)
{
    QStringList fields = fieldTexts(codes, positions);
    for (QString &field : fields)
        field = QLatin1Char('"') + field + QLatin1Char('"');
    return fields.join(QLatin1Char(' '));
}

} // namespace

// Reads, for example, "5:dynamic:20:night+late=200" as address 5, 20 digits, night mode and
// answers with a delay of 200 ms. The flags are cut off at '+' first, then the rest at ':'. On
// failure the board may be partly filled, so it must not be used.
bool SimBoard::parse(const QString &boardText, SimBoard &board, QString &error)
{
    QStringList flags = boardText.split(QLatin1Char('+'));
    const QStringList parts = flags.takeFirst().split(QLatin1Char(':'));
    board = SimBoard();
    bool ok = false;
    const int address = parts.value(0).toInt(&ok);
    // The kind is tested last because parts.at(1) may be read only once the size is known to be at
    // least two.
    if (!ok || address < 0 || address > AnyAddress || parts.size() < 2 || parts.size() > 4 ||
        !kindFromName(parts.at(1), board.boardKind)) {
        error = QStringLiteral("board \"%1\" is not ADDR:KIND[:DIGITS[:STATE]]").arg(boardText);
        return false;
    }
    board.busAddress = quint8(address);
    // A clock takes six bytes of date and time, hence six digits unless the text names another
    // number.
    if (board.boardKind == Clock)
        board.digitCount = 6;
    if (parts.size() >= 3) {
        board.digitCount = parts.at(2).toInt(&ok);
        // The status answer carries the digit count in one byte, so 255 is the most it can report.
        if (!ok || board.digitCount < 0 || board.digitCount > 255) {
            error = QStringLiteral("board \"%1\": digits must be 0 to 255").arg(boardText);
            return false;
        }
    }
    if (parts.size() == 4 && !stateFromName(parts.at(3), board.boardState)) {
        error = QStringLiteral("board \"%1\": state must be day, night or off").arg(boardText);
        return false;
    }
    for (const QString &flag : flags) {
        if (!board.applyFlag(flag, error))
            return false;
    }
    // Kept so that powerOn() can return to the configured mode after frames have changed it.
    board.startState = board.boardState;
    return true;
}

// Brings back the starting mode and an empty display, but keeps the address and brightness levels
// set by earlier frames. A powerOnMs of -1 means no switching on is pending.
QString SimBoard::powerOn()
{
    powered = true;
    powerOnMs = -1;
    boardState = startState;
    shownText.clear();
    return QStringLiteral("%1: powered on, mode %2, shows nothing").arg(label(), stateName());
}

bool SimBoard::applyFlag(const QString &flag, QString &error)
{
    bool ok = true;
    if (flag == QLatin1String("silent"))
        silent = true;
    else if (flag == QLatin1String("split"))
        split = true;
    else if (flag == QLatin1String("noise"))
        noise = true;
    else if (flag == QLatin1String("short"))
        shortStatus = true;
    else if (flag.startsWith(QLatin1String("late=")))
        lateMs = flag.mid(5).toInt(&ok);
    else if (flag == QLatin1String("unpowered"))
        powered = false;
    else if (flag.startsWith(QLatin1String("poweron="))) {
        powered = false;
        powerOnMs = flag.mid(8).toInt(&ok);
    } else
        ok = false;
    // The flag's name is tested again because a plain "unpowered" may leave powerOnMs negative,
    // while "poweron=-5" must be refused.
    if (!ok || lateMs < 0 || lateMs > MaxLateMs || powerOnMs > MaxPowerOnMs ||
        (!powered && powerOnMs < 0 && flag.startsWith(QLatin1String("poweron=")))) {
        error = QStringLiteral("unknown board flag \"%1\"").arg(flag);
        return false;
    }
    return true;
}

bool SimBoard::accepts(quint8 address) const
{
    return address == busAddress || address == AnyAddress;
}

QString SimBoard::kindName() const
{
    static const char *const names[] = {"unknown", "static", "dynamic", "clock"};
    return QLatin1String(names[boardKind]);
}

QString SimBoard::label() const
{
    return QStringLiteral("board %1 (%2)").arg(busAddress).arg(kindName());
}

// A silent board still applies the frame and reports the event; only its answer is dropped.
QList<SimReply> SimBoard::handle(const SimFrame &frame, QString &event)
{
    // Taken before the frame is applied, so an address change is reported under the old address.
    const QString who = label();
    const QByteArray answer = answerFor(frame);
    event = who + QStringLiteral(": ") +
            (frame.plain ? handlePlain(frame.payload) : handleCommand(frame));
    if (silent) {
        event += QStringLiteral(" [silent, no answer]");
        return {};
    }
    return deliver(answer);
}

QByteArray SimBoard::answerFor(const SimFrame &frame) const
{
    if (!frame.plain && frame.command == QueryStatus) {
        // E0, count, a byte the host does not read, kind, state, digits, spare.
        const char status[] = {Mark, 7, 0, char(boardKind), char(boardState), char(digitCount), 0};
        // The length is passed explicitly because the third byte is zero, and a plain C string
        // would end there after two bytes.
        QByteArray answer(status, sizeof status);
        // Old firmware: the count claims less than the kind and state, while
        // the bytes behind it still look like a full answer.
        if (shortStatus)
            answer[1] = char(ShortStatusCount);
        return answer;
    }
    // Frames other than a status query get this acknowledgement, even where the payload is then
    // ignored.
    const char acknowledge[] = {Mark, 6, 0, char(frame.command), 0, 0};
    return QByteArray(acknowledge, sizeof acknowledge);
}

// An acknowledgement E0 06 00 cmd 00 00 under split becomes E0 08 00 cmd and then 00 00 00 00.
// Split also overwrites the count that the short flag set.
QList<SimReply> SimBoard::deliver(QByteArray answer) const
{
    if (split) {
        answer[1] = char(SplitAnswerBytes);
        while (answer.size() < SplitAnswerBytes)
            answer.append('\0');
    }
    // Prepended only after the count at index 1 is set, since the noise shifts it. Together with
    // split, the cut still falls after four bytes, so the first piece is the noise and the mark
    // alone.
    if (noise)
        answer.prepend(Noise);
    if (!split)
        return {SimReply{lateMs, answer}};
    return {SimReply{lateMs, answer.left(SplitBytes)},
            SimReply{SplitGapMs, answer.mid(SplitBytes)}};
}

// A payload that does not fit leaves the board's state untouched and is only named in the event.
QString SimBoard::handleCommand(const SimFrame &frame)
{
    const QByteArray &payload = frame.payload;
    switch (frame.command) {
    case SetMode: {
        const QString mode = payload.size() == 1 ? modeName(quint8(payload.at(0))) : QString();
        if (mode.isEmpty())
            return QStringLiteral("ignores mode payload %1")
                .arg(QString::fromLatin1(payload.toHex(' ')));
        stateFromName(mode, boardState);
        return QStringLiteral("mode %1").arg(mode);
    }
    case SendData:
        if (boardKind == Clock) {
            const QString time = clockText(payload);
            if (time.isEmpty())
                return QStringLiteral("ignores clock payload %1")
                    .arg(QString::fromLatin1(payload.toHex(' ')));
            shownText = time;
            return QStringLiteral("clock %1").arg(time);
        }
        return showRates(payload);
    case SetBrightness: {
        // Read into locals first, so a refused payload cannot overwrite the levels in force.
        int day = -1;
        int night = -1;
        if (!brightnessLevels(payload, day, night))
            return QStringLiteral("ignores brightness payload %1")
                .arg(QString::fromLatin1(payload.toHex(' ')));
        dayLevel = day;
        nightLevel = night;
        return QStringLiteral("brightness day %1 night %2").arg(day).arg(night);
    }
    case QueryStatus:
        return QStringLiteral("status asked: %1, %2 digits").arg(stateName()).arg(digitCount);
    case SetAddress: {
        if (payload.size() != 1)
            return QStringLiteral("ignores address payload %1")
                .arg(QString::fromLatin1(payload.toHex(' ')));
        const quint8 old = busAddress;
        // From the next frame on, accepts() goes by the new address.
        busAddress = quint8(payload.at(0));
        return QStringLiteral("address %1 -> %2").arg(old).arg(busAddress);
    }
    default:
        return QStringLiteral("ignores command %1").arg(frame.command);
    }
}

QString SimBoard::handlePlain(const QByteArray &payload)
{
    // A plain frame has no command: a single mode byte sets the mode, anything
    // else is a count byte followed by rate codes.
    const QString mode = payload.size() == 1 ? modeName(quint8(payload.at(0))) : QString();
    if (!mode.isEmpty()) {
        stateFromName(mode, boardState);
        return QStringLiteral("mode %1").arg(mode);
    }
    if (payload.isEmpty())
        return QStringLiteral("ignores an empty plain frame");
    // Without the cast a count of 200 would turn negative where char is signed, and mid() would
    // then take everything that is left.
    const int count = quint8(payload.at(0));
    // Codes beyond the count are dropped, and a count larger than the payload takes just what is
    // there. A lone byte that is no mode therefore shows an empty text.
    return showRates(payload.mid(1, count));
}

// A static board is shown as one run of positions, the others in fields of five: 20 codes give
// four quoted fields.
QString SimBoard::showRates(const QByteArray &codes)
{
    shownText = boardKind == Static ? QLatin1Char('"') + digitsText(codes) + QLatin1Char('"')
                                    : quotedFields(codes, FixedField);
    return QStringLiteral("shows %1").arg(shownText);
}
