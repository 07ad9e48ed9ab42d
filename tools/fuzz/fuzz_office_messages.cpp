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

void checkRates(const QByteArray &payload)
{
    RatesMessage message;
    QString problem;
    if (!RatesMessage::parse(payload, message, problem)) {
        fuzzCheck(!problem.isEmpty(), "a refused rates message says why");
        return;
    }
    fuzzCheck(message.version >= 0 && message.version <= MaxOfficeVersion, "version in range");
    const QByteArray written = message.toJson();
    // Qt may spell a string longer than the publisher did (an escape for a
    // character sent raw); only a message within the limit must read back.
    if (written.size() > MaxOfficeMessageBytes)
        return;
    RatesMessage again;
    fuzzCheck(RatesMessage::parse(written, again, problem), "written rates read back");
    fuzzCheck(again.version == message.version && again.time == message.time &&
                  sameRates(again.rates, message.rates),
              "written rates read back the same");
}

void checkStatus(const QByteArray &payload)
{
    StatusMessage message;
    QString problem;
    if (!StatusMessage::parse(payload, message, problem)) {
        fuzzCheck(!problem.isEmpty(), "a refused status says why");
        return;
    }
    const QByteArray written = message.toJson();
    if (written.size() > MaxOfficeMessageBytes)
        return;
    StatusMessage again;
    fuzzCheck(StatusMessage::parse(written, again, problem), "written status reads back");
    fuzzCheck(again.version == message.version && again.time == message.time &&
                  again.boards == message.boards,
              "written status reads back the same");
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
    checkRates(payload);
    checkStatus(payload);
    return 0;
}
