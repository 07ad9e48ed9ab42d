// Reads arbitrary bytes as a reference feed of every format, the way a
// central bank's server or a file on the network hands them over, and turns
// what is accepted into the office's rates. A feed is refused whole or read
// whole: every currency accepted has a code and a price above zero, and the
// rates made of it are ones a board's field can show.

#include "data/RateRules.h"
#include "reference/ReferenceFeed.h"
#include "reference/ReferenceRates.h"
#include "tools/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (silenceQtMessages(), true);
    (void)silenced;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ReferenceRule rule;
    rule.buyMarginPercent = Decimal::fromInteger(1);
    rule.sellMarginPercent = Decimal::fromInteger(1);
    for (const char *format : {"cbr-xml", "ecb-xml", "nbrb-json", "nbu-json", "csv"}) {
        const ReferenceFeed feed = readReferenceFeed(QString::fromLatin1(format), bytes);
        if (!feed.ok()) {
            fuzzCheck(feed.perUnit.isEmpty(), "a refused feed holds no rates");
            continue;
        }
        fuzzCheck(!feed.perUnit.isEmpty(), "an accepted feed holds a rate");
        QList<ReferenceRule> rules;
        QList<GuardedRate> current;
        for (auto price = feed.perUnit.cbegin(); price != feed.perUnit.cend(); ++price) {
            fuzzCheck(price.key().size() == 3, "a currency code has three letters");
            fuzzCheck(Decimal::fromInteger(0) < price.value(), "a price is above zero");
            rule.currency = price.key();
            rules.append(rule);
            current.append({price.key(), QString(), QString()});
        }
        const ReferenceRates rates = referenceRates(feed, rules, current);
        for (const ReferenceChange &row : rates.rows) {
            fuzzCheck(rateTextProblem(row.buy).isEmpty() && rateTextProblem(row.sell).isEmpty(),
                      "rates made of a feed fit the rate field");
            fuzzCheck(!row.buy.isEmpty() && !row.sell.isEmpty(), "both rates are there");
        }
        fuzzCheck(rates.ok() || rates.rows.isEmpty(), "a refused result holds no rows");
    }
    return 0;
}
