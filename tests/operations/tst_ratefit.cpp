/*
 * Checks which rates are too long for a board's display fields, and that the list of such cuts
 * agrees with the bytes sent to the board. Each table row gives boards, rates and the expected
 * cuts as text. The test turns them into device records and a currency list, runs findBoardCuts()
 * on both and compares the result in order. It then builds the payload of each enabled board with
 * the real payload builders and looks up every field in the list: a listed rate must stand there
 * shortened, an unlisted one whole.
 */
#include "data/CurrencyNamesValues.h"
#include "data/DeviceRecord.h"
#include "data/DisplayCurrencyList.h"
#include "protocol/Payloads.h"
#include "operations/RateFit.h"

#include <QtTest>

namespace {

// A board of the table: name, type, enabled, and its currency rows as
// (currency index, positions).
struct Board
{
    // Cuts are matched back to their board by this name, so the boards of one table row need
    // different names.
    QString name;
    quint8 type = DeviceType::Static;
    bool enabled = true;
    // The index may point outside the currency list, as 7 and -1 do in one table row.
    QList<QPair<int, int>> rows;
    bool swap = false;
};

DeviceRecord makeDevice(const Board &board)
{
    DeviceRecord device;
    device.name = board.name;
    device.type = board.type;
    device.enabled = board.enabled;
    device.swap = board.swap;
    device.currencies = std::make_shared<DisplayCurrencyList>();
    for (const auto &[currency, positions] : board.rows)
        device.currencies->appendCurrency(currency, positions);
    return device;
}

// Two currencies, USD and EUR, with rates buy0, sell0, buy1, sell1.
std::unique_ptr<CurrencyNamesValues> makeCurrencies(const QStringList &rates)
{
    // Element / 2 is the currency and element % 2 the column, so element 3 is the sell rate of
    // EUR. This needs the sell column to follow the buy column directly. With two rates given, EUR
    // stays without any.
    auto currencies = std::make_unique<CurrencyNamesValues>();
    currencies->addName(QStringLiteral("USD"));
    currencies->addName(QStringLiteral("EUR"));
    for (int element = 0; element < rates.size(); ++element)
        currencies->setData(
            currencies->index(element / 2, CurrencyNamesValues::ColBuy + element % 2),
            rates.at(element), Qt::EditRole);
    return currencies;
}

// Gives texts such as "Hall USD buy 12345>1234", the form of the expected cuts. All values go into
// one arg() call, so a percent sign in one of them is not taken for a place mark.
QString describe(const BoardCut &cut)
{
    return QStringLiteral("%1 %2 %3 %4>%5")
        .arg(cut.board, cut.currency, cut.sell ? "sell" : "buy", cut.typed, cut.shown);
}

// The payload of a board as the sender builds it, and the codes of each of its
// fields in order (currency row by row, buy then sell) as they stand in it.
// The rates of the table hold digits and commas only, so every field takes
// exactly its positions.
QList<QByteArray> fieldCodesOnTheLine(const DeviceRecord &device, const QStringList &values)
{
    const QList<CurrencyField> fields = currencyFields(device);
    QByteArray payload;
    // Static boards use the length of each row; the other two types use FixedFieldWidth for all
    // rows.
    bool fixed = true;
    switch (device.type) {
    case DeviceType::Static:
        payload = buildStaticPayload(values, fields, device.swap);
        fixed = false;
        break;
    case DeviceType::Dynamic:
        payload = buildDynamicPayload(values, fields);
        break;
    case DeviceType::Unknown:
        // The payload of this type has one byte ahead of the fields; without dropping it every
        // offset below would be one too far.
        payload = buildUnknownPayload(values, fields).mid(1);
        break;
    default:
        // Other types, such as clocks, have no rate fields to compare, and the empty list keeps
        // the caller's loop from running.
        return {};
    }
    QList<QByteArray> codes;
    int offset = 0;
    for (const CurrencyField &field : fields) {
        const int positions = fixed ? FixedFieldWidth : qMax(0, field.length);
        const QByteArray first = payload.mid(offset, positions);
        // A row takes two fields of equal width. With widths 2 and 6, the first row lies at 0 and
        // 2, the second at 4 and 10.
        const QByteArray second = payload.mid(offset + positions, positions);
        // A swapped static board has sell ahead of buy on the line; turning the pair round here
        // lets the caller count on buy first. The other builders are not given the swap flag, so
        // their order stands.
        codes << (device.swap && !fixed ? second : first)
              << (device.swap && !fixed ? first : second);
        offset += 2 * positions;
    }
    return codes;
}

} // namespace

class TestRateFit : public QObject
{
    Q_OBJECT

private slots:
    void cutRates_data();
    void cutRates();
};

void TestRateFit::cutRates_data()
{
    QTest::addColumn<QList<Board>>("boards");
    QTest::addColumn<QStringList>("rates");
    QTest::addColumn<QStringList>("cuts");

    const QStringList plain{"27,5", "28", "1,0825", "1,09"};
    QTest::newRow("everything fits")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{0, 4}, {1, 5}}}} << plain
        << QStringList();
    QTest::newRow("12345 into four positions shows 1234")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{0, 4}}}} << QStringList{"12345", "28"}
        << QStringList{"Hall USD buy 12345>1234"};
    QTest::newRow("exact width, with and without comma, fits")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{0, 5}}}}
        << QStringList{"12345", "1234,5"} << QStringList();
    // The comma takes no position of its own: 1,082 is four digits in four positions.
    QTest::newRow("decimals beyond the field are dropped")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{1, 4}}}} << plain
        << QStringList{"Hall EUR buy 1,0825>1,082"};
    QTest::newRow("each static row has its own width")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{0, 2}, {1, 6}}}}
        << QStringList{"100", "99", "1234567", "123456"}
        << QStringList{"Hall USD buy 100>10", "Hall EUR buy 1234567>123456"};
    QTest::newRow("swapped board reports the same rates")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{0, 2}}, true}}
        << QStringList{"1", "123"} << QStringList{"Hall USD sell 123>12"};
    // Nothing of "5" can be shown, so the text after the mark is empty. The empty sell rate loses
    // nothing and is not listed.
    QTest::newRow("a field of no positions shows nothing")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{0, 0}}}} << QStringList{"5", ""}
        << QStringList{"Hall USD buy 5>"};
    QTest::newRow("dynamic board has five positions whatever the row says")
        << QList<Board>{{"Street", DeviceType::Dynamic, true, {{0, 2}}}}
        << QStringList{"12345", "123456"} << QStringList{"Street USD sell 123456>12345"};
    // The nine positions of the rows are ignored. 99999,99 keeps its first five digits and the
    // comma that goes with the fifth, which is why the shown text ends in a comma.
    QTest::newRow("unknown board has five positions too")
        << QList<Board>{{"Old", DeviceType::Unknown, true, {{0, 9}, {1, 9}}}}
        << QStringList{"1000000", "1", "2,5", "99999,99"}
        << QStringList{"Old USD buy 1000000>10000", "Old EUR sell 99999,99>99999,"};
    QTest::newRow("empty rates are never cut")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{0, 0}, {1, 1}}}}
        << QStringList{"", "", "", ""} << QStringList();
    QTest::newRow("a currency missing from the list has no rates to cut")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{7, 1}, {-1, 1}}}} << plain
        << QStringList();
    QTest::newRow("disabled boards and clocks are not judged")
        << QList<Board>{{"Off", DeviceType::Static, false, {{0, 1}}},
                        {"Clock", DeviceType::Clock, true, {{0, 1}}},
                        {"Hall", DeviceType::Static, true, {{0, 1}}}}
        << QStringList{"12", "3"} << QStringList{"Hall USD buy 12>1"};
    // Within a board the cuts follow its rows, not the currency list: EUR comes before USD because
    // its row is first.
    QTest::newRow("boards in list order")
        << QList<Board>{{"Hall", DeviceType::Static, true, {{1, 3}, {0, 3}}},
                        {"Street", DeviceType::Dynamic, true, {{1, 0}}}}
        << QStringList{"1234", "5", "123456", "7"}
        << QStringList{"Hall EUR buy 123456>123", "Hall USD buy 1234>123",
                       "Street EUR buy 123456>12345"};
}

void TestRateFit::cutRates()
{
    QFETCH(QList<Board>, boards);
    QFETCH(QStringList, rates);
    QFETCH(QStringList, cuts);

    const std::unique_ptr<CurrencyNamesValues> currencies = makeCurrencies(rates);
    QList<DeviceRecord> devices;
    for (const Board &board : boards)
        devices << makeDevice(board);

    const QList<BoardCut> found = findBoardCuts(devices, *currencies);
    QStringList described;
    for (const BoardCut &cut : found)
        described << describe(cut);
    QCOMPARE(described, cuts);

    // What goes on the line agrees: a listed rate is on its board exactly as
    // listed and not whole, every other rate arrives whole.
    const QStringList values = currencies->values();
    for (const DeviceRecord &device : devices) {
        // A disabled board has no cuts listed, yet its payload would still hold shortened rates,
        // so the comparison would fail on it.
        if (!device.enabled)
            continue;
        const QList<QByteArray> codes = fieldCodesOnTheLine(device, values);
        const QList<CurrencyField> fields = currencyFields(device);
        // Codes come in pairs per row: field 3 is row 1, and being odd, its sell rate.
        for (int field = 0; field < codes.size(); ++field) {
            const int currency = fields.at(field / 2).currency;
            const bool sell = field % 2 == 1;
            const QString typed = sell ? sellText(values, currency) : buyText(values, currency);
            const auto listed =
                std::find_if(found.cbegin(), found.cend(), [&](const BoardCut &cut) {
                    return cut.board == device.name && cut.sell == sell &&
                           cut.currency == currencies->nameAt(currency);
                });
            const QByteArray typedCodes = encodeDigits(typed);
            if (listed == found.cend()) {
                // A rate shorter than its field stands at the right end with filler ahead of it,
                // so only the end is compared. An empty rate matches any field.
                QVERIFY2(codes.at(field).endsWith(typedCodes), qPrintable(typed));
            } else {
                QCOMPARE(listed->typed, typed);
                // A cut rate fills its field completely, so here the whole field is compared, with
                // no filler allowed.
                QCOMPARE(codes.at(field), encodeDigits(listed->shown));
                QVERIFY2(!codes.at(field).endsWith(typedCodes), qPrintable(typed));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestRateFit)
#include "tst_ratefit.moc"
