// Starts the settings from an arbitrary "main.ini" in an otherwise empty
// working folder, then saves what it read and reads it again.

#include "data/SettingsStorage.h"
#include "tools/fuzz/FuzzSupport.h"
#include "tools/fuzz/FuzzWorkFolder.h"
#include "tools/fuzz/LoadedSettingsCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzWorkFolder folder;
    const QMap<QString, QByteArray> inputs{
        {QStringLiteral("main.ini"),
         QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))}};
    folder.write(QStringLiteral("main.ini"), inputs.first());
    SettingsStorage settings;
    checkLoadedSettings(settings);
    checkLoadWroteOnlyBackups(folder.files(), inputs);
    checkSavedSettingsReload(settings);
    return 0;
}
