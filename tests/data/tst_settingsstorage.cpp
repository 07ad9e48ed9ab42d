#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Col = CurrencyNamesValues::Column;

namespace {

using Entries = QList<QPair<int, int>>;

void writeText(const QString &path, const QByteArray &text)
{
    QFileInfo(path).dir().mkpath(QStringLiteral("."));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList currencyColumn(const CurrencyNamesValues &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

Entries entries(const DisplayCurrencyList &list)
{
    Entries result;
    for (int row = 0; row < list.rowCount(); ++row)
        result << qMakePair(list.currencyIndex(row), list.currencyLength(row));
    return result;
}

QStringList displayNames(const SettingsStorage &storage)
{
    QStringList names;
    for (const DeviceRecord &record : storage.deviceModel->devices())
        names << record.name;
    return names;
}

QStringList deviceFiles()
{
    return QDir(QStringLiteral("devices")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QModelIndex addDisplay(SettingsStorage &storage, const QString &name, int address,
                       const Entries &currencies)
{
    DeviceController controller(storage.deviceModel);
    const QModelIndex row =
        controller.addDevice(true, address, name, 1, 1, QStringLiteral("COM%1").arg(address));
    for (const auto &entry : currencies)
        storage.deviceModel->currencies(row.row())->appendCurrency(entry.first, entry.second);
    return row;
}

} // namespace

class TestSettingsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartDefaults();
    void roundTripOfAFullConfiguration();
    void savesKeepTheMainWindowPosition();
    void arrayEdgeCases_data();
    void arrayEdgeCases();
    void duplicateDisplayNamesLoadTheSameFileTwice();
    void missingDisplayFileGivesDefaults();
    void displayFileEdgeCases_data();
    void displayFileEdgeCases();
    void loadedListHoldsOnlyTheFileCurrencies();
    void unreadableValues_data();
    void unreadableValues();
    void unquotedCommasReadAsWritten();
    void expertModeLastsOneRun();
    void moreThan255CurrenciesAndDisplaysSurvive();
    void saveLeavesOnlyCurrentDisplayFiles();
    void unsafeNamesNeverLeaveTheFolder();
    void failedDisplayWriteKeepsThePreviousFile();
    void failedMainWriteKeepsThePreviousFile();
    void shrinkingListsAreNotReadBack();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString previousFolder;
};

void TestSettingsStorage::init()
{
    previousFolder = QDir::currentPath();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // The storage works in the current directory, as the program does; the
    // files of one test must never meet those of another.
    QDir(folder->path()).mkdir(QStringLiteral("work"));
    QVERIFY(QDir::setCurrent(folder->filePath(QStringLiteral("work"))));
}

void TestSettingsStorage::cleanup()
{
    QDir::setCurrent(previousFolder);
    folder.reset();
}

void TestSettingsStorage::firstStartDefaults()
{
    SettingsStorage storage;
    QCOMPARE(storage.port, QStringLiteral("COM1"));
    QCOMPARE(storage.speed, 9600);
    QCOMPARE(storage.timeout, 1);
    QCOMPARE(storage.maxTries, quint8(1));
    QVERIFY(!storage.transControl);
    QVERIFY(!storage.expertMode);
    QCOMPARE(currencyColumn(*storage.currencyModel, Col::ColName),
             (QStringList{"USD", "USD", "USD"}));
    QCOMPARE(storage.currencyModel->values(), (QStringList{"0", "1", "2", "3", "4", "5"}));
    QVERIFY(!storage.timerEnabled);
    QCOMPARE(storage.dayHours, quint8(8));
    QCOMPARE(storage.dayMinutes, quint8(0));
    QCOMPARE(storage.nightHours, quint8(20));
    QCOMPARE(storage.nightMinutes, quint8(0));
    QCOMPARE(storage.dayBrightness, quint8(100));
    QCOMPARE(storage.nightBrightness, quint8(15));
    QCOMPARE(storage.deviceModel->rowCount(), 0);
    QVERIFY(storage.portList.isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("main.ini")));
}

void TestSettingsStorage::roundTripOfAFullConfiguration()
{
    {
        SettingsStorage storage;
        storage.port = QStringLiteral("COM4");
        storage.speed = 19200;
        storage.timeout = 3;
        storage.maxTries = 7;
        storage.transControl = true;
        storage.timerEnabled = true;
        storage.dayHours = 7;
        storage.dayMinutes = 30;
        storage.nightHours = 21;
        storage.nightMinutes = 45;
        storage.dayBrightness = 9;
        storage.nightBrightness = 2;
        CurrencyNamesValues &names = *storage.currencyModel;
        names.setData(names.index(0, Col::ColName), QStringLiteral("EUR"));
        names.addName(QStringLiteral("GBP, old"));
        names.setData(names.index(0, Col::ColBuy), QStringLiteral("27,50"));
        names.setData(names.index(3, Col::ColSell), QStringLiteral("@x"));
        addDisplay(storage, QStringLiteral("Display_3"), 3, {{0, 5}, {2, 4}});
        const QModelIndex clock = addDisplay(storage, QStringLiteral("Clock"), 4, {});
        const QModelIndex swapped = addDisplay(storage, QStringLiteral("Swapped"), 5, {{3, 6}});
        DeviceController controller(storage.deviceModel);
        controller.setEnabled(clock, false);
        controller.setType(clock, 3);
        controller.setLength(swapped, 12);
        controller.setSwap(swapped, true);
        controller.setStatus(swapped, 2);
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
    }
    const QByteArray display3 = readText(QStringLiteral("devices/Display_3.ini"));
    QVERIFY(display3.contains("name=Display_3"));
    QVERIFY(display3.contains("[currencies]"));
    QVERIFY(display3.contains("1\\id=0"));
    QVERIFY(display3.contains("2\\length=4"));
    QVERIFY(display3.contains("size=2"));

    SettingsStorage loaded;
    QCOMPARE(loaded.port, QStringLiteral("COM4"));
    QCOMPARE(loaded.speed, 19200);
    QCOMPARE(loaded.timeout, 3);
    QCOMPARE(loaded.maxTries, quint8(7));
    QVERIFY(loaded.transControl);
    QVERIFY(loaded.timerEnabled);
    QCOMPARE(loaded.dayHours, quint8(7));
    QCOMPARE(loaded.dayMinutes, quint8(30));
    QCOMPARE(loaded.nightHours, quint8(21));
    QCOMPARE(loaded.nightMinutes, quint8(45));
    QCOMPARE(loaded.dayBrightness, quint8(9));
    QCOMPARE(loaded.nightBrightness, quint8(2));
    QCOMPARE(currencyColumn(*loaded.currencyModel, Col::ColName),
             (QStringList{"EUR", "USD", "USD", "GBP, old"}));
    QCOMPARE(loaded.currencyModel->values(),
             (QStringList{"27,50", "1", "2", "3", "4", "5", "", "@x"}));
    QCOMPARE(displayNames(loaded), (QStringList{"Display_3", "Clock", "Swapped"}));
    const QList<DeviceRecord> records = loaded.deviceModel->devices();
    QCOMPARE(entries(*records.at(0).currencies), (Entries{{0, 5}, {2, 4}}));
    QCOMPARE(records.at(0).address, quint8(3));
    QCOMPARE(records.at(0).type, quint8(1));
    QCOMPARE(records.at(0).status, quint8(1));
    QCOMPARE(records.at(0).port, QStringLiteral("COM3"));
    QVERIFY(records.at(0).enabled);
    QVERIFY(!records.at(1).enabled);
    QCOMPARE(records.at(1).type, quint8(3));
    QCOMPARE(entries(*records.at(1).currencies), (Entries()));
    QVERIFY(records.at(2).swap);
    QCOMPARE(records.at(2).length, 12);
    QCOMPARE(records.at(2).status, quint8(2));
    QCOMPARE(entries(*records.at(2).currencies), (Entries{{3, 6}}));
    QVERIFY(!records.at(0).swap);
}

void TestSettingsStorage::savesKeepTheMainWindowPosition()
{
    writeText(QStringLiteral("main.ini"), "[MainWindow]\npos=@Point(321 123)\n"
                                          "[StaticSettings]\nport=COM8\n");
    SettingsStorage storage;
    QCOMPARE(storage.port, QStringLiteral("COM8"));
    QVERIFY(storage.saveStaticSettings());
    QVERIFY(storage.saveMainSettings());
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("MainWindow/pos")).toPoint(), QPoint(321, 123));
    QCOMPARE(file.value(QStringLiteral("StaticSettings/port")).toString(), QStringLiteral("COM8"));
    QVERIFY(!QFile::exists(QStringLiteral("main.ini.tmp")));
}

void TestSettingsStorage::arrayEdgeCases_data()
{
    QTest::addColumn<QByteArray>("mainIni");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("names of size 0 give three USD")
        << QByteArray("[names]\nsize=0\n[values]\n1\\value=9\nsize=1\n")
        << QStringList{"USD", "USD", "USD"} << QStringList{"9", "1", "2", "3", "4", "5"};
    QTest::newRow("values shorter than names")
        << QByteArray("[names]\n1\\name=EUR\n2\\name=GBP\nsize=2\n"
                      "[values]\n1\\value=\"27,5\"\n2\\value=28\nsize=2\n")
        << QStringList{"EUR", "GBP"} << QStringList{"27,5", "28", "2", "3"};
    QTest::newRow("missing name element is USD")
        << QByteArray("[names]\n2\\name=GBP\nsize=2\n") << QStringList{"USD", "GBP"}
        << QStringList{"0", "1", "2", "3"};
    QTest::newRow("values past the size are still read")
        << QByteArray("[names]\n1\\name=EUR\nsize=1\n[values]\n1\\value=a\n2\\value=b\nsize=1\n")
        << QStringList{"EUR"} << QStringList{"a", "b"};
    QTest::newRow("negative size reads three elements")
        << QByteArray("[names]\n1\\name=EUR\nsize=-4\n") << QStringList{"EUR", "USD", "USD"}
        << QStringList{"0", "1", "2", "3", "4", "5"};
}

void TestSettingsStorage::arrayEdgeCases()
{
    QFETCH(QByteArray, mainIni);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    writeText(QStringLiteral("main.ini"), mainIni);
    SettingsStorage storage;
    QCOMPARE(currencyColumn(*storage.currencyModel, Col::ColName), names);
    QCOMPARE(storage.currencyModel->values(), values);
    QCOMPARE(currencyColumn(*storage.currencyModel, Col::ColId).size(), names.size());
}

void TestSettingsStorage::duplicateDisplayNamesLoadTheSameFileTwice()
{
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=Twin\n2\\name=Twin\nsize=2\n");
    writeText(QStringLiteral("devices/Twin.ini"), "[Parameters]\naddress=9\nlength=20\n"
                                                  "[currencies]\n1\\id=1\n1\\length=5\nsize=1\n");
    SettingsStorage storage;
    const QList<DeviceRecord> records = storage.deviceModel->devices();
    QCOMPARE(records.size(), 2);
    for (const DeviceRecord &record : records) {
        QCOMPARE(record.name, QStringLiteral("Twin"));
        QCOMPARE(record.address, quint8(9));
        QCOMPARE(record.length, 20);
        QCOMPARE(entries(*record.currencies), (Entries{{1, 5}}));
    }
    QVERIFY(records.at(0).currencies != records.at(1).currencies);

    // Saving writes the one file twice; the later row wins.
    DeviceController(storage.deviceModel).setAddress(storage.deviceModel->index(1, 0), 11);
    QVERIFY(storage.saveMainSettings());
    QCOMPARE(deviceFiles(), QStringList{"Twin.ini"});
    SettingsStorage reloaded;
    QCOMPARE(reloaded.deviceModel->devices().at(0).address, quint8(11));
    QCOMPARE(reloaded.deviceModel->devices().at(1).address, quint8(11));
}

void TestSettingsStorage::missingDisplayFileGivesDefaults()
{
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=Ghost\n3\\name=Third\nsize=3\n");
    SettingsStorage storage;
    QCOMPARE(displayNames(storage), (QStringList{"Ghost", "Device_1", "Third"}));
    const DeviceRecord ghost = storage.deviceModel->devices().at(0);
    QVERIFY(ghost.enabled);
    QCOMPARE(ghost.address, quint8(0));
    QCOMPARE(ghost.type, quint8(0));
    QCOMPARE(ghost.status, quint8(0));
    QCOMPARE(ghost.length, 0);
    QCOMPARE(ghost.port, QStringLiteral("0"));
    QVERIFY(!ghost.swap);
    QCOMPARE(ghost.currencies->rowCount(), 0);
}

void TestSettingsStorage::displayFileEdgeCases_data()
{
    QTest::addColumn<QByteArray>("deviceIni");
    QTest::addColumn<Entries>("currencies");
    QTest::newRow("no currencies array") << QByteArray("[Parameters]\naddress=2\n") << Entries();
    QTest::newRow("missing length is 5, missing id its element number")
        << QByteArray("[currencies]\n1\\id=4\n2\\length=3\nsize=2\n") << Entries{{4, 5}, {1, 3}};
    QTest::newRow("currencies inside Parameters are not read")
        << QByteArray("[Parameters]\ncurrencies\\1\\id=4\ncurrencies\\size=1\n") << Entries();
    QTest::newRow("absurd size is bounded")
        << QByteArray("[currencies]\nsize=2000000000\n1\\id=2\n1\\length=6\n") << Entries{{2, 6}};
}

void TestSettingsStorage::displayFileEdgeCases()
{
    QFETCH(QByteArray, deviceIni);
    QFETCH(Entries, currencies);
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=D\nsize=1\n");
    writeText(QStringLiteral("devices/D.ini"), deviceIni);
    SettingsStorage storage;
    QCOMPARE(storage.deviceModel->rowCount(), 1);
    const DisplayCurrencyList &list = *storage.deviceModel->currencies(0);
    // A bounded absurd size still reads the elements that are there.
    QCOMPARE(entries(list).mid(0, currencies.size()), currencies);
    if (list.rowCount() > currencies.size())
        QCOMPARE(list.currencyLength(currencies.size()), 5);
}

void TestSettingsStorage::loadedListHoldsOnlyTheFileCurrencies()
{
    writeText(QStringLiteral("devices/D.ini"), "[currencies]\n1\\id=2\n1\\length=6\nsize=1\n");
    SettingsStorage storage;
    storage.deviceModel->defaultCurrencyCount = 3;
    storage.loadDevice(QStringLiteral("D"));
    QCOMPARE(entries(*storage.deviceModel->currencies(0)), (Entries{{2, 6}}));
}

void TestSettingsStorage::unreadableValues_data()
{
    QTest::addColumn<QByteArray>("mainIni");
    QTest::addColumn<QByteArray>("deviceIni");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("expected");
    const QByteArray noDevice;
    QTest::newRow("speed as text reads 0")
        << QByteArray("[StaticSettings]\nspeed=fast\n") << noDevice << "speed" << 0;
    QTest::newRow("maxTries 300 keeps its low byte")
        << QByteArray("[Tranmission]\nmaxTries=300\n") << noDevice << "maxTries" << 44;
    QTest::newRow("maxTries as text reads 0")
        << QByteArray("[Tranmission]\nmaxTries=many\n") << noDevice << "maxTries" << 0;
    QTest::newRow("timeout with a comma reads 0")
        << QByteArray("[Tranmission]\ntimeout=1,5\n") << noDevice << "timeout" << 0;
    QTest::newRow("transControl yes is true")
        << QByteArray("[Tranmission]\ntransControl=yes\n") << noDevice << "transControl" << 1;
    QTest::newRow("transControl FALSE is false")
        << QByteArray("[Tranmission]\ntransControl=FALSE\n") << noDevice << "transControl" << 0;
    QTest::newRow("night hours as text read 0")
        << QByteArray("[Timer]\nNight\\hours=late\n") << noDevice << "nightHours" << 0;
    QTest::newRow("brightness 256 wraps to 0")
        << QByteArray("[Brightness]\nday=256\n") << noDevice << "dayBrightness" << 0;
    QTest::newRow("display address as text reads 0")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray("[Parameters]\naddress=five\n") << "address" << 0;
    QTest::newRow("display enabled as text is true")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n") << QByteArray("[Parameters]\nenabled=no\n")
        << "enabled" << 1;
    QTest::newRow("display enabled 0 is false")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n") << QByteArray("[Parameters]\nenabled=0\n")
        << "enabled" << 0;
    QTest::newRow("currency id as text reads 0")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray("[currencies]\n1\\id=x\nsize=1\n") << "currency" << 0;
    QTest::newRow("Devices size as text loads no display")
        << QByteArray("[Devices]\n1\\name=D\nsize=one\n") << noDevice << "displays" << 0;
}

void TestSettingsStorage::unreadableValues()
{
    QFETCH(QByteArray, mainIni);
    QFETCH(QByteArray, deviceIni);
    QFETCH(QString, member);
    QFETCH(int, expected);
    writeText(QStringLiteral("main.ini"), mainIni);
    if (!deviceIni.isEmpty())
        writeText(QStringLiteral("devices/D.ini"), deviceIni);
    const SettingsStorage storage;
    const QList<DeviceRecord> records = storage.deviceModel->devices();
    const QHash<QString, std::function<int()>> read{
        {"speed", [&] { return storage.speed; }},
        {"maxTries", [&] { return int(storage.maxTries); }},
        {"timeout", [&] { return storage.timeout; }},
        {"transControl", [&] { return int(storage.transControl); }},
        {"nightHours", [&] { return int(storage.nightHours); }},
        {"dayBrightness", [&] { return int(storage.dayBrightness); }},
        {"address", [&] { return int(records.at(0).address); }},
        {"enabled", [&] { return int(records.at(0).enabled); }},
        {"currency", [&] { return records.at(0).currencies->currencyIndex(0); }},
        {"displays", [&] { return int(records.size()); }},
    };
    QVERIFY(read.contains(member));
    QCOMPARE(read.value(member)(), expected);
}

void TestSettingsStorage::unquotedCommasReadAsWritten()
{
    writeText(QStringLiteral("main.ini"), "[StaticSettings]\nport=COM1,2\n"
                                          "[names]\n1\\name=US,D\nsize=1\n"
                                          "[values]\n1\\value=27,5\n2\\value=28, 75\nsize=2\n"
                                          "[Devices]\n1\\name=a,b\nsize=1\n");
    writeText(QStringLiteral("devices/a,b.ini"), "[Parameters]\nport=COM3,4\naddress=6\n");
    SettingsStorage storage;
    QCOMPARE(storage.port, QStringLiteral("COM1,2"));
    QCOMPARE(storage.currencyModel->nameAt(0), QStringLiteral("US,D"));
    // QSettings trims the blank after the comma before the value is seen.
    QCOMPARE(storage.currencyModel->values(), (QStringList{"27,5", "28,75"}));
    QCOMPARE(storage.deviceModel->devices().at(0).name, QStringLiteral("a,b"));
    QCOMPARE(storage.deviceModel->devices().at(0).address, quint8(6));
    QCOMPARE(storage.deviceModel->devices().at(0).port, QStringLiteral("COM3,4"));

    // Written back, the texts are quoted and read back unchanged.
    QVERIFY(storage.saveStaticSettings());
    QVERIFY(storage.saveMainSettings());
    SettingsStorage reloaded;
    QCOMPARE(reloaded.currencyModel->values(), (QStringList{"27,5", "28,75"}));
    QCOMPARE(reloaded.currencyModel->nameAt(0), QStringLiteral("US,D"));
    QCOMPARE(reloaded.deviceModel->devices().at(0).port, QStringLiteral("COM3,4"));
}

void TestSettingsStorage::expertModeLastsOneRun()
{
    writeText(QStringLiteral("main.ini"), "[StaticSettings]\nExpertMode=true\n");
    {
        SettingsStorage storage;
        QVERIFY(storage.expertMode);
        QVERIFY(storage.saveStaticSettings());
    }
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("StaticSettings/ExpertMode")).toString(),
             QStringLiteral("0"));
    SettingsStorage next;
    QVERIFY(!next.expertMode);
}

void TestSettingsStorage::moreThan255CurrenciesAndDisplaysSurvive()
{
    constexpr int Count = 300;
    {
        SettingsStorage storage;
        for (int row = 3; row < Count; ++row)
            storage.currencyModel->addName(QStringLiteral("C%1").arg(row));
        storage.currencyModel->setData(storage.currencyModel->index(Count - 1, Col::ColSell),
                                       QStringLiteral("last"));
        for (int row = 0; row < Count; ++row)
            addDisplay(storage, QStringLiteral("D%1").arg(row), row % 32, {{row, 4}});
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
    }
    SettingsStorage loaded;
    QCOMPARE(loaded.currencyModel->rowCount(), Count);
    QCOMPARE(loaded.currencyModel->nameAt(Count - 1), QStringLiteral("C299"));
    QCOMPARE(loaded.currencyModel->values().last(), QStringLiteral("last"));
    QCOMPARE(loaded.deviceModel->rowCount(), Count);
    QCOMPARE(loaded.deviceModel->devices().last().name, QStringLiteral("D299"));
    QCOMPARE(loaded.deviceModel->currencies(Count - 1)->currencyIndex(0), Count - 1);
}

void TestSettingsStorage::saveLeavesOnlyCurrentDisplayFiles()
{
    writeText(QStringLiteral("devices/Foreign.ini"), "[Parameters]\naddress=1\n");
    writeText(QStringLiteral("devices/.hidden.ini"), "x");
    writeText(QStringLiteral("devices/notes.txt"), "kept");
    QDir().mkpath(QStringLiteral("devices/folder.ini"));
    SettingsStorage storage;
    addDisplay(storage, QStringLiteral("Display_1"), 1, {});
    addDisplay(storage, QStringLiteral("Display_2"), 2, {});
    QVERIFY(storage.saveMainSettings());
    QCOMPARE(deviceFiles(), (QStringList{"Display_1.ini", "Display_2.ini", "notes.txt"}));
    QVERIFY(QFileInfo(QStringLiteral("devices/folder.ini")).isDir());

    DeviceController(storage.deviceModel).setName(storage.deviceModel->index(0, 0), "Renamed");
    QVERIFY(storage.saveMainSettings());
    QCOMPARE(deviceFiles(), (QStringList{"Display_2.ini", "Renamed.ini", "notes.txt"}));
}

void TestSettingsStorage::unsafeNamesNeverLeaveTheFolder()
{
    const QStringList names{"../victim",        "a/b", "", ".", "..", "x\ny", "../../escape",
                            "devices/../victim"};
    writeText(QStringLiteral("victim.ini"), "precious");
    writeText(QStringLiteral("../victim.ini"), "precious");
    writeText(QStringLiteral("devices/~.ini"), "stale");
    {
        SettingsStorage storage;
        for (int row = 0; row < names.size(); ++row)
            addDisplay(storage, names.at(row), row, {{row % 3, row + 1}});
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveMainSettings());
    }
    QCOMPARE(readText(QStringLiteral("victim.ini")), QByteArray("precious"));
    QCOMPARE(readText(QStringLiteral("../victim.ini")), QByteArray("precious"));
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"devices", "main.ini", "victim.ini"}));
    QCOMPARE(QDir(QStringLiteral("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"victim.ini", "work"}));
    QCOMPARE(QDir(QStringLiteral("devices")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
             0);
    QCOMPARE(deviceFiles().size(), names.size());

    SettingsStorage loaded;
    QCOMPARE(displayNames(loaded), names);
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(loaded.deviceModel->devices().at(row).address, quint8(row));
        QCOMPARE(entries(*loaded.deviceModel->currencies(row)), (Entries{{row % 3, row + 1}}));
    }
}

void TestSettingsStorage::failedDisplayWriteKeepsThePreviousFile()
{
    SettingsStorage storage;
    const QModelIndex row = addDisplay(storage, QStringLiteral("Display_1"), 1, {{0, 5}});
    addDisplay(storage, QStringLiteral("Display_2"), 2, {});
    QVERIFY(storage.saveMainSettings());
    const QByteArray previous = readText(QStringLiteral("devices/Display_1.ini"));
    QVERIFY(previous.contains("length=0"));

    writeText(QStringLiteral("devices/Stale.ini"), "old");
    DeviceController(storage.deviceModel).setLength(row, 10);
    DeviceController(storage.deviceModel).setLength(storage.deviceModel->index(1, 0), 20);
    // A folder where the new file is staged makes that one write fail.
    QVERIFY(QDir().mkpath(QStringLiteral("devices/Display_1.ini.tmp")));
    QVERIFY(!storage.saveDevices());
    QCOMPARE(readText(QStringLiteral("devices/Display_1.ini")), previous);
    QVERIFY(readText(QStringLiteral("devices/Display_2.ini")).contains("length=20"));
    QVERIFY(QFile::exists(QStringLiteral("devices/Stale.ini")));

    QVERIFY(QDir().rmdir(QStringLiteral("devices/Display_1.ini.tmp")));
    QVERIFY(storage.saveDevices());
    QVERIFY(readText(QStringLiteral("devices/Display_1.ini")).contains("length=10"));
    QCOMPARE(deviceFiles(), (QStringList{"Display_1.ini", "Display_2.ini"}));
}

void TestSettingsStorage::failedMainWriteKeepsThePreviousFile()
{
    writeText(QStringLiteral("main.ini"), "[StaticSettings]\nport=COM2\n");
    SettingsStorage storage;
    storage.port = QStringLiteral("COM5");
    QVERIFY(QDir().mkpath(QStringLiteral("main.ini.tmp")));
    QVERIFY(!storage.saveStaticSettings());
    QVERIFY(!storage.saveMainSettings());
    QCOMPARE(readText(QStringLiteral("main.ini")), QByteArray("[StaticSettings]\nport=COM2\n"));
}

void TestSettingsStorage::shrinkingListsAreNotReadBack()
{
    {
        SettingsStorage storage;
        storage.currencyModel->addName(QStringLiteral("CHF"));
        addDisplay(storage, QStringLiteral("A"), 1, {});
        addDisplay(storage, QStringLiteral("B"), 2, {});
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
        QVERIFY(storage.currencyModel->removeRows(0, 2));
        QVERIFY(storage.deviceModel->removeRows(0, 1));
        QVERIFY(storage.saveMainSettings());
    }
    SettingsStorage loaded;
    QCOMPARE(currencyColumn(*loaded.currencyModel, Col::ColName), (QStringList{"USD", "CHF"}));
    // The rates shrink only with the next static save: the old ones stay.
    QCOMPARE(loaded.currencyModel->values(), (QStringList{"0", "1", "2", "3"}));
    QCOMPARE(displayNames(loaded), QStringList{"B"});
    QCOMPARE(deviceFiles(), QStringList{"B.ini"});
}

QTEST_GUILESS_MAIN(TestSettingsStorage)
#include "tst_settingsstorage.moc"
