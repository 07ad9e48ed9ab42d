#include "tools/fuzz/LoadedSettingsCheck.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceFileName.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/IniValues.h"
#include "data/SettingsStorage.h"
#include "protocol/FrameCodec.h"
#include "protocol/Payloads.h"
#include "tools/fuzz/FuzzSupport.h"

namespace {

void checkDisplay(const DeviceRecord &record, const QStringList &values)
{
    fuzzCheck(record.currencies != nullptr, "every display has a currency list");
    const DisplayCurrencyList &list = *record.currencies;
    fuzzCheck(list.rowCount() <= MaxIniArraySize, "a display's currencies are bounded");

    QList<CurrencyField> fields;
    for (int row = 0; row < list.rowCount(); ++row)
        fields.append({list.currencyIndex(row), list.currencyLength(row)});
    const QByteArray payloads[] = {buildStaticPayload(values, fields, record.swap),
                                   buildDynamicPayload(values, fields)};
    for (const QByteArray &payload : payloads)
        fuzzCheck(encodeFrame(record.address, 3, payload).isEmpty() != fitsFrame(payload),
                  "a payload is framed exactly when it fits");
    const QByteArray unknown = buildUnknownPayload(values, fields);
    fuzzCheck(encodePlainFrame(record.address, unknown).isEmpty() != fitsPlainFrame(unknown),
              "a plain payload is framed exactly when it fits");

    const QString file = deviceFileName(record.name);
    fuzzCheck(!file.isEmpty() && !file.contains(u'/') && !file.contains(u'\\') &&
                  !file.startsWith(u'.'),
              "a display's file stays inside the displays' folder");
}

} // namespace

void checkLoadedSettings(const SettingsStorage &settings)
{
    const int currencies = settings.currencyModel->rowCount();
    fuzzCheck(currencies >= 1 && currencies <= MaxIniArraySize, "the currency list is bounded");
    const QStringList values = settings.currencyModel->values();
    fuzzCheck(values.size() == 2 * currencies, "two rates per currency");
    fuzzCheck(settings.deviceModel->rowCount() <= MaxIniArraySize, "the display list is bounded");
    for (const DeviceRecord &record : settings.deviceModel->devices())
        checkDisplay(record, values);
}
