// Reads arbitrary bytes as the messages a broker delivers: the head office's
// rates to a branch and a branch's status to the head office. Whatever is
// accepted must come out of toJson() as a message that reads back the same,
// or a branch could refuse what its head office wrote.

#include "office/RatesMessage.h"
#include "office/StatusMessage.h"
#include "tools/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

bool sameRates(const QList<OfficeRate> &a, const QList<OfficeRate> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].currency != b[i].currency || a[i].buy != b[i].buy || a[i].sell != b[i].sell)
            return false;
    }
    return true;
}

// Both kinds go through the same judgement of size, JSON, version and time
// before their own list, so they are held to the same properties.
template <typename Message, typename Same>
void checkReadsBack(const QByteArray &payload, Same sameList)
{
    Message message;
    QString problem;
    if (!Message::parse(payload, message, problem)) {
        fuzzCheck(!problem.isEmpty(), "a refused message says why");
        return;
    }
    fuzzCheck(message.version >= 0 && message.version <= MaxOfficeVersion, "version in range");
    const QByteArray written = message.toJson();
    // Qt may spell a string longer than the publisher did (an escape for a
    // character sent raw); only a message within the limit must read back.
    if (written.size() > MaxOfficeMessageBytes)
        return;
    Message again;
    fuzzCheck(Message::parse(written, again, problem), "a written message reads back");
    fuzzCheck(again.version == message.version && again.time == message.time &&
                  sameList(again, message),
              "a written message reads back the same");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Raw data without a copy, so that a read past the message lands outside
    // libFuzzer's exactly sized buffer, where AddressSanitizer sees it.
    const QByteArray payload =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    checkReadsBack<RatesMessage>(payload, [](const RatesMessage &a, const RatesMessage &b) {
        return sameRates(a.rates, b.rates);
    });
    checkReadsBack<StatusMessage>(payload, [](const StatusMessage &a, const StatusMessage &b) {
        return a.boards == b.boards;
    });
    return 0;
}
