/*
 * Works out, for one command, what each enabled board is to be sent and how. The delivery follows
 * from the command and the board's type; the payload is the command's own or, for SendData, one
 * built from the board's currency fields. Only the list of jobs is made here, nothing is sent.
 */
#include "operations/BoardJobs.h"

#include "data/DeviceRecord.h"
#include "operations/RateFit.h"
#include "protocol/CommandCode.h"
#include "protocol/Payloads.h"

namespace {

// Brightness goes to Static boards only; for other commands Dynamic and Clock boards are framed
// too. An Unknown board gets other commands as Plain, and a type not listed is skipped for every
// command.
BoardJob::Delivery deliveryFor(quint8 command, int type)
{
    switch (type) {
    case DeviceType::Static:
        return BoardJob::Delivery::Framed;
    case DeviceType::Dynamic:
    case DeviceType::Clock:
        return command == CommandCode::SetBrightness ? BoardJob::Delivery::Skipped
                                                     : BoardJob::Delivery::Framed;
    case DeviceType::Unknown:
        return command == CommandCode::SetBrightness ? BoardJob::Delivery::Skipped
                                                     : BoardJob::Delivery::Plain;
    default:
        return BoardJob::Delivery::Skipped;
    }
}

} // namespace

QByteArray ratePayload(const DeviceRecord &device, const QStringList &values)
{
    switch (device.type) {
    case DeviceType::Static:
        return buildStaticPayload(values, currencyFields(device), device.swap);
    case DeviceType::Dynamic:
        return buildDynamicPayload(values, currencyFields(device));
    case DeviceType::Unknown:
        return buildUnknownPayload(values, currencyFields(device));
    default:
        return QByteArray();
    }
}

QList<BoardJob> boardJobs(quint8 command, const QByteArray &payload,
                          const QList<DeviceRecord> &devices, const QStringList &values)
{
    QList<BoardJob> jobs;
    for (const DeviceRecord &device : devices) {
        // A disabled board leaves no job at all, while a skipped one still gets its entry.
        if (!device.enabled)
            continue;
        BoardJob job;
        job.name = device.name;
        job.address = device.address;
        job.delivery = deliveryFor(command, device.type);
        const bool rates = command == CommandCode::SendData;
        job.timeOfSending = rates && device.type == DeviceType::Clock;
        if (job.delivery != BoardJob::Delivery::Skipped && !job.timeOfSending)
            job.payload = rates ? ratePayload(device, values) : payload;
        // SendData to a Static board is framed, so its payload was built above, and empty means
        // that nothing came out of its currency fields. Other types do not set the flag.
        job.noCurrencies = command == CommandCode::SendData && device.type == DeviceType::Static &&
                           job.payload.isEmpty();
        jobs.append(job);
    }
    return jobs;
}
