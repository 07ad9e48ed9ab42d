// Starts the settings from a "main.ini" that names one display and an
// arbitrary file for that display, then saves what it read and reads it
// again.

#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "tools/fuzz/FuzzSupport.h"
#include "tools/fuzz/FuzzWorkFolder.h"
#include "tools/fuzz/LoadedSettingsCheck.h"

#include <cstddef>
#include <cstdint>

namespace {

// Stays the same in every run, so only the display's own file varies. The name Board has to match
// both the "devices/Board.ini" key below and the name checked after loading.
const QByteArray MainFile = "[names]\n"
                            "1\\name=USD\n"
                            "2\\name=EUR\n"
                            "size=2\n"
                            "\n"
                            "[values]\n"
                            "1\\value=\"41,25\"\n"
                            "2\\value=\"41,80\"\n"
                            "3\\value=\"44,90\"\n"
                            "4\\value=\"45,60\"\n"
                            "size=4\n"
                            "\n"
                            "[Devices]\n"
                            "1\\name=Board\n"
                            "size=1\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzWorkFolder folder;
    // Serves twice: it is written to the folder and then handed to the backup check as the record
    // of what lay there before loading.
    const QMap<QString, QByteArray> inputs{
        {QStringLiteral("main.ini"), MainFile},
        {QStringLiteral("devices/Board.ini"),
         QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))}};
    for (auto input = inputs.cbegin(); input != inputs.cend(); ++input)
        folder.write(input.key(), input.value());
    // The constructor takes no path, so the folder and both files have to be in place before this
    // line.
    SettingsStorage settings;
    checkLoadedSettings(settings);
    const QList<DeviceRecord> devices = settings.deviceModel->devices();
    // The size is tested first, so first() is never called on an empty list.
    fuzzCheck(devices.size() == 1 && devices.first().name == QStringLiteral("Board"),
              "the display keeps the name it is listed under");
    // Has to run before the save and reload check, which writes to the folder itself.
    checkLoadWroteOnlyBackups(folder.files(), inputs);
    checkSavedSettingsReload(settings);
    return 0;
}
