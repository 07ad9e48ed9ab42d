/*
 * Checks how the settings survive the disk: main.ini holds the connection, the timer, the
 * currencies with their rates and the list of displays, and each display has a file of its own in
 * the devices folder. Building a SettingsStorage loads all of it, so most tests write files or
 * fill one storage, save, and compare a second storage built over the same folder. Damaged input
 * is loaded as far as it can be read and reported through loadProblems, and a failed save returns
 * false. All paths are relative, so every test depends on init() having moved the program into an
 * empty folder first.
 */
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif
#ifdef Q_OS_UNIX
#include "tests/support/FileSizeLimit.h"
#endif

using Col = CurrencyNamesValues::Column;

namespace {

using Entries = QList<QPair<int, int>>;

// The folder is created first, so a test can write devices/D.ini into an empty working folder. The
// macros return from this helper alone: a failed write marks the test as failed, but the caller
// runs on.
void writeText(const QString &path, const QByteArray &text)
{
    QFileInfo(path).dir().mkpath(QStringLiteral("."));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// A file that is missing and a file that is empty both give an empty array. Where the difference
// matters, the tests ask QFile::exists or deviceFiles() instead.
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

// Flattens a display's list to pairs of currency index and length, so that one comparison covers
// order, number and content of the fields.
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

// Every file below the working folder with its content.
QMap<QString, QByteArray> snapshot()
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, so a staged or helper file left behind by a save makes two
    // snapshots differ. Folders are not listed: an empty folder that a test puts in the way does
    // not show.
    QDirIterator it(QStringLiteral("."), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readText(path));
    }
    return files;
}

// Sorted by name, so the result can be compared with a fixed list. Folders are left out, and a
// test that cares about one asks for it separately.
QStringList deviceFiles()
{
    return QDir(QStringLiteral("devices")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Adds the display through DeviceController, enabled, with type and status 1 and a port made from
// the address: address 3 gives COM3. The fields are appended to the row just added. The returned
// index is an ordinary QModelIndex, so it has to be used before rows are removed or moved.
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

// QtTest calls init() and cleanup() around every test and also around every row of a data table,
// so each row starts in an empty folder. A slot ending in _data fills the table for the slot of
// the same name.
class TestSettingsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartDefaults();
    void rateGuardShare_data();
    void rateGuardShare();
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
    void flagsOtherThanTheWordsAreReported_data();
    void flagsOtherThanTheWordsAreReported();
    void unquotedCommasReadAsWritten();
    void expertModeLastsOneRun();
    void moreThan255CurrenciesAndDisplaysSurvive();
    void saveRemovesOnlyFilesOfThePreviousList();
    void removedCurrencyKeepsEveryBoardField();
    void namesAndRatesAreWrittenTogether_data();
    void namesAndRatesAreWrittenTogether();
    void displayAddressIsStoredAlone();
    void unsafeNamesNeverLeaveTheFolder();
    void failedDisplayWriteKeepsThePreviousFile();
    void failedMainWriteKeepsThePreviousFile();
    void shrinkingListsAreNotReadBack();
    void failedSaveLeavesEveryFileAsItWas_data();
    void failedSaveLeavesEveryFileAsItWas();
    void fullDiskLeavesEveryFileAsItWas();
    void cappedFileSizeLeavesEveryFileAsItWas_data();
    void cappedFileSizeLeavesEveryFileAsItWas();
    void malformedMainIniIsKeptAndSavedClean_data();
    void malformedMainIniIsKeptAndSavedClean();
    void backupIsNotPiledUp();
    void garbageDisplayFileIsKept();
    void badCountsLoseNothing_data();
    void badCountsLoseNothing();
    void displaysShowNoMoreCurrenciesThanThereAre();
    void listsUpToTheirLimitLoadWhole_data();
    void listsUpToTheirLimitLoadWhole();
    void folderOfAnEarlierVersionSurvivesASave();
    void speltNameNeverTakesAListedDisplaysFile();
    void longDisplayNamesSave_data();
    void longDisplayNamesSave();

private:
    std::unique_ptr<QTemporaryDir> folder;
    // The current directory belongs to the whole process, so it is remembered here and put back by
    // cleanup().
    QString previousFolder;
    // A small file system mounted by a test, taken away whatever its outcome.
    QString mounted;
};

void TestSettingsStorage::init()
{
    previousFolder = QDir::currentPath();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // The storage works in the current directory, as the program does; the
    // files of one test must never meet those of another.
    QDir(folder->path()).mkdir(QStringLiteral("work"));
    // The working folder lies one level below the temporary one. This gives the tests a parent
    // folder of their own, where they can place files and see whether a save has reached outside.
    QVERIFY(QDir::setCurrent(folder->filePath(QStringLiteral("work"))));
}

// The order matters: the process first leaves the folder, then a mounted file system is taken
// away, and only then is the temporary folder deleted. Deleting earlier would meet a mount point,
// which cannot be removed while something is mounted on it. MNT_DETACH takes the mount out of the
// tree even if a file on it is still open.
void TestSettingsStorage::cleanup()
{
    QDir::setCurrent(previousFolder);
#ifdef Q_OS_LINUX
    if (!mounted.isEmpty())
        QCOMPARE(::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH), 0);
#endif
    mounted.clear();
    folder.reset();
}

// With no main.ini the storage starts with three currencies called USD and no displays.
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
    // Rates that are not stored are filled with their own position in the list, two to a currency:
    // row 0 gets 0 and 1, row 2 gets 4 and 5. Other tests meet the same placeholders wherever
    // main.ini has fewer rates than names need.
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
    // Loading alone creates no file; main.ini appears with the first save.
    QVERIFY(!QFile::exists(QStringLiteral("main.ini")));
}

void TestSettingsStorage::rateGuardShare_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<double>("loaded");
    // The value as the operator wrote it, named in the problem; empty when
    // there is none.
    QTest::addColumn<QString>("named");

    QTest::newRow("not set: about ten percent") << QByteArray() << 10.0 << QString();
    QTest::newRow("a share of its own") << QByteArray("maxChangePercent=2.5\n") << 2.5 << QString();
    QTest::newRow("a decimal comma") << QByteArray("maxChangePercent=2,5\n") << 2.5 << QString();
    QTest::newRow("a wide share") << QByteArray("maxChangePercent=1000\n") << 1000.0 << QString();
    QTest::newRow("off") << QByteArray("maxChangePercent=0\n") << 0.0 << QString();
    // A very small share must come through the reading and the saving without being rounded to 0,
    // because 0 means off.
    QTest::newRow("a hundred-thousandth") << QByteArray("maxChangePercent=0.00001\n") << 0.00001
                                          << QString();
    QTest::newRow("not a number") << QByteArray("maxChangePercent=ten\n") << 10.0 << "ten";
    QTest::newRow("negative") << QByteArray("maxChangePercent=-5\n") << 10.0 << "-5";
    // Exponents are refused although a plain conversion to double would read 1000. The share falls
    // back to 10 and the text is reported.
    QTest::newRow("an exponent, not 1000") << QByteArray("maxChangePercent=1e3\n") << 10.0 << "1e3";
    QTest::newRow("a percent sign") << QByteArray("maxChangePercent=10%\n") << 10.0 << "10%";
    // The literal gives an empty QString that is not null, so this row expects a problem quoting
    // an empty value. The rows with QString() are null and expect none.
    QTest::newRow("empty") << QByteArray("maxChangePercent=\n") << 10.0 << "";
}

// Each row goes through three steps: the share is loaded, saved as it was understood, and then
// changed to 7 and saved again. The key and the group the program does not know must still be
// there at the end.
void TestSettingsStorage::rateGuardShare()
{
    QFETCH(QByteArray, group);
    QFETCH(double, loaded);
    QFETCH(QString, named);

    // A key of a later version beside it stays as it is.
    writeText(QStringLiteral("main.ini"),
              "[RateGuard]\n" + group + "laterKey=kept\n[Later]\nkey=kept too\n");
    {
        SettingsStorage storage;
        QCOMPARE(storage.rateGuardPercent, loaded);
        const QStringList problems =
            storage.loadProblems().filter(QStringLiteral("maxChangePercent"));
        // The test is for null and not for empty, as the row with an empty value also expects a
        // problem.
        const bool bad = !named.isNull();
        QCOMPARE(problems.size(), bad ? 1 : 0);
        if (bad) {
            QVERIFY2(problems.first().contains(u'"' + named + u'"'), qPrintable(problems.first()));
            QVERIFY2(problems.first().contains(QStringLiteral("read as 10 %")),
                     qPrintable(problems.first()));
        }
        // What is written back reads as the same share, without a word.
        QVERIFY(storage.saveStaticSettings());
        SettingsStorage again;
        QCOMPARE(again.rateGuardPercent, loaded);
        QVERIFY(again.loadProblems().filter(QStringLiteral("maxChangePercent")).isEmpty());
        storage.rateGuardPercent = 7;
        QVERIFY(storage.saveStaticSettings());
    }
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("RateGuard/maxChangePercent")).toDouble(), 7.0);
    QCOMPARE(file.value(QStringLiteral("RateGuard/laterKey")).toString(), QStringLiteral("kept"));
    QCOMPARE(file.value(QStringLiteral("Later/key")).toString(), QStringLiteral("kept too"));
    SettingsStorage reread;
    QCOMPARE(reread.rateGuardPercent, 7.0);
}

// The values set here differ from those of a first start (19200 against 9600, 7:30 against 8:00),
// so a setting that is not saved or not loaded shows up as its default.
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
        // These texts collide with the ini format as QSettings reads it: an unquoted comma
        // separates the items of a list, and a leading @ marks an encoded type. Both have to come
        // back unchanged.
        names.addName(QStringLiteral("GBP, old"));
        names.setData(names.index(0, Col::ColBuy), QStringLiteral("27,50"));
        // Row 3 is the currency just added. Its buy rate is never set, so the list of rates ends
        // in an empty text followed by this one: the gap must be kept, or the sell rate would move
        // into the buy side.
        names.setData(names.index(3, Col::ColSell), QStringLiteral("@x"));
        addDisplay(storage, QStringLiteral("Display_3"), 3, {{0, 5}, {2, 4}});
        const QModelIndex clock = addDisplay(storage, QStringLiteral("Clock"), 4, {});
        // The field refers to currency 3, the one added above, so the display is right only if
        // names and fields keep the same numbering through the save.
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
    // The text of the file is checked too, which pins the format itself and not just that the
    // program can read what it wrote. Elements are numbered from 1, while the currency ids in them
    // count from 0.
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
    // A display without fields stays without fields; it is not given any on loading.
    QCOMPARE(entries(*records.at(1).currencies), (Entries()));
    QVERIFY(records.at(2).swap);
    QCOMPARE(records.at(2).length, 12);
    QCOMPARE(records.at(2).status, quint8(2));
    QCOMPARE(entries(*records.at(2).currencies), (Entries{{3, 6}}));
    QVERIFY(!records.at(0).swap);
}

// The window position stands for a group that neither save knows about. Both saves rewrite
// main.ini, so what they do not own has to be carried over, here a point in the encoding of
// QSettings.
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
    // New content is staged in this file before it replaces main.ini; after a successful save it
    // must be gone.
    QVERIFY(!QFile::exists(QStringLiteral("main.ini.tmp")));
}

void TestSettingsStorage::arrayEdgeCases_data()
{
    QTest::addColumn<QByteArray>("mainIni");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    // An empty list of names is treated like a first start. The one stored rate is kept and the
    // other five places are filled with their positions.
    QTest::newRow("names of size 0 give three USD")
        << QByteArray("[names]\nsize=0\n[values]\n1\\value=9\nsize=1\n")
        << QStringList{"USD", "USD", "USD"} << QStringList{"9", "1", "2", "3", "4", "5"};
    QTest::newRow("values shorter than names")
        << QByteArray("[names]\n1\\name=EUR\n2\\name=GBP\nsize=2\n"
                      "[values]\n1\\value=\"27,5\"\n2\\value=28\nsize=2\n")
        << QStringList{"EUR", "GBP"} << QStringList{"27,5", "28", "2", "3"};
    // The element without a name still takes its place. If it were skipped, GBP would move to row
    // 0 and the rates and display fields that count by position would point at the wrong currency.
    QTest::newRow("missing name element is USD")
        << QByteArray("[names]\n2\\name=GBP\nsize=2\n") << QStringList{"USD", "GBP"}
        << QStringList{"0", "1", "2", "3"};
    // One currency needs two rates, so the stored size of 1 would lose the sell rate. Since
    // elements beyond the size count here, a save of a shorter list has to remove the old ones
    // from the file.
    QTest::newRow("values past the size are still read")
        << QByteArray("[names]\n1\\name=EUR\nsize=1\n[values]\n1\\value=a\n2\\value=b\nsize=1\n")
        << QStringList{"EUR"} << QStringList{"a", "b"};
    // The size -4 cannot be a count, so the elements that are present decide: one name, with
    // placeholders for its rates.
    QTest::newRow("negative size reads the elements present")
        << QByteArray("[names]\n1\\name=EUR\nsize=-4\n") << QStringList{"EUR"}
        << QStringList{"0", "1"};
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

// Two rows of the list may carry one name and then share one file. Each gets a full copy of its
// content.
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
    // The lists of fields must be two objects; with a shared one, a change to the first display
    // would also change the second.
    QVERIFY(records.at(0).currencies != records.at(1).currencies);

    // Saving writes the one file twice; the later row wins.
    DeviceController(storage.deviceModel).setAddress(storage.deviceModel->index(1, 0), 11);
    QVERIFY(storage.saveMainSettings());
    QCOMPARE(deviceFiles(), QStringList{"Twin.ini"});
    SettingsStorage reloaded;
    QCOMPARE(reloaded.deviceModel->devices().at(0).address, quint8(11));
    QCOMPARE(reloaded.deviceModel->devices().at(1).address, quint8(11));
}

// A display whose file is missing stays in the list with zeros, and nothing is dropped or moved
// up. Element 2 has no name at all and is called Device_1 after its position counted from 0.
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
    // Missing parts are filled in one by one: the first field has no length and gets 5, the second
    // has no id and gets 1, its position counted from 0.
    QTest::newRow("missing length is 5, missing id its element number")
        << QByteArray("[currencies]\n1\\id=4\n2\\length=3\nsize=2\n") << Entries{{4, 5}, {1, 3}};
    // The fields are an array in a section of their own. The same keys below Parameters belong to
    // another group and are left alone.
    QTest::newRow("currencies inside Parameters are not read")
        << QByteArray("[Parameters]\ncurrencies\\1\\id=4\ncurrencies\\size=1\n") << Entries();
    // A size of two thousand million must not lead to as many rows. This row checks that the field
    // that is present still arrives first.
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
    // Rows beyond the ones in the file are allowed here, but the first of them must then look like
    // a field without stored values, with the length 5.
    if (list.rowCount() > currencies.size())
        QCOMPARE(list.currencyLength(currencies.size()), 5);
}

// The display is loaded by name and directly, without being listed in main.ini.
void TestSettingsStorage::loadedListHoldsOnlyTheFileCurrencies()
{
    writeText(QStringLiteral("devices/D.ini"), "[currencies]\n1\\id=2\n1\\length=6\nsize=1\n");
    SettingsStorage storage;
    // Set to a number other than the one field in the file, so that this default showing up in a
    // loaded display would change the result.
    storage.deviceModel->defaultCurrencyCount = 3;
    storage.loadDevice(QStringLiteral("D"));
    QCOMPARE(entries(*storage.deviceModel->currencies(0)), (Entries{{2, 6}}));
}

// The member column names a reader in the table of the test, and every expected value is an int,
// so that numbers, flags and counts fit one column. An empty deviceIni means that no file is
// written for the display.
void TestSettingsStorage::unreadableValues_data()
{
    QTest::addColumn<QByteArray>("mainIni");
    QTest::addColumn<QByteArray>("deviceIni");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("expected");
    const QByteArray noDevice;
    QTest::newRow("speed as text reads 0")
        << QByteArray("[StaticSettings]\nspeed=fast\n") << noDevice << "speed" << 0;
    // The number is first cut to one byte and then brought into the range 1 to 100. 300 is 256 +
    // 44, so 44 remains and is accepted.
    QTest::newRow("maxTries 300 keeps its low byte")
        << QByteArray("[Tranmission]\nmaxTries=300\n") << noDevice << "maxTries" << 44;
    QTest::newRow("maxTries as text reads 1")
        << QByteArray("[Tranmission]\nmaxTries=many\n") << noDevice << "maxTries" << 1;
    QTest::newRow("maxTries 0 reads 1")
        << QByteArray("[Tranmission]\nmaxTries=0\n") << noDevice << "maxTries" << 1;
    // The cut comes before the range check: 256 leaves 0, which is raised to 1. In the same way -1
    // leaves 255, which is lowered to 100.
    QTest::newRow("maxTries 256 keeps its low byte 0 and reads 1")
        << QByteArray("[Tranmission]\nmaxTries=256\n") << noDevice << "maxTries" << 1;
    QTest::newRow("maxTries 101 reads 100")
        << QByteArray("[Tranmission]\nmaxTries=101\n") << noDevice << "maxTries" << 100;
    QTest::newRow("maxTries 255 reads 100")
        << QByteArray("[Tranmission]\nmaxTries=255\n") << noDevice << "maxTries" << 100;
    QTest::newRow("maxTries -1 keeps its low byte 255 and reads 100")
        << QByteArray("[Tranmission]\nmaxTries=-1\n") << noDevice << "maxTries" << 100;
    QTest::newRow("maxTries 100 stays")
        << QByteArray("[Tranmission]\nmaxTries=100\n") << noDevice << "maxTries" << 100;
    // The timeout is a whole number of which 1,5 cannot be read, so it becomes 0. The rates and
    // the guard's share accept a comma, this setting does not.
    QTest::newRow("timeout with a comma reads 0")
        << QByteArray("[Tranmission]\ntimeout=1,5\n") << noDevice << "timeout" << 0;
    QTest::newRow("transControl yes is true")
        << QByteArray("[Tranmission]\ntransControl=yes\n") << noDevice << "transControl" << 1;
    QTest::newRow("transControl FALSE is false")
        << QByteArray("[Tranmission]\ntransControl=FALSE\n") << noDevice << "transControl" << 0;
    QTest::newRow("night hours as text read 0")
        << QByteArray("[Timer]\nNight\\hours=late\n") << noDevice << "nightHours" << 0;
    // Brightness is cut to one byte as well, without a range check afterwards: 256 is 0 in the low
    // byte and stays 0.
    QTest::newRow("brightness 256 wraps to 0")
        << QByteArray("[Brightness]\nday=256\n") << noDevice << "dayBrightness" << 0;
    QTest::newRow("display address as text reads 0")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray("[Parameters]\naddress=five\n") << "address" << 0;
    QTest::newRow("display enabled no is false")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n") << QByteArray("[Parameters]\nenabled=no\n")
        << "enabled" << 0;
    // A word that is not known as a flag leaves the default in place, and a display is enabled by
    // default. The words no and 0 are known and do switch it off.
    QTest::newRow("display enabled as text keeps the default")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray("[Parameters]\nenabled=nein\n") << "enabled" << 1;
    QTest::newRow("display enabled 0 is false")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n") << QByteArray("[Parameters]\nenabled=0\n")
        << "enabled" << 0;
    QTest::newRow("currency id as text reads 0")
        << QByteArray("[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray("[currencies]\n1\\id=x\nsize=1\n") << "currency" << 0;
    // A size that is no number is replaced by the number of elements found, so the display is not
    // lost.
    QTest::newRow("Devices size as text loads the displays present")
        << QByteArray("[Devices]\n1\\name=D\nsize=one\n") << noDevice << "displays" << 1;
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
    // The table holds functions and not values, because records.at(0) may be evaluated only when
    // the row really has a display. Rows about main.ini alone load none, and reading it at once
    // would run past the end of the list.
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
    // Checked first because value() gives an empty std::function for an unknown name, and calling
    // that throws instead of failing the test with a message.
    QVERIFY(read.contains(member));
    QCOMPARE(read.value(member)(), expected);
}

// Each row gives a flag's text, the value it must load as and the key the message must name. Case
// does not matter, so Yes and YES count as yes.
void TestSettingsStorage::flagsOtherThanTheWordsAreReported_data()
{
    QTest::addColumn<QByteArray>("mainIni");
    QTest::addColumn<QByteArray>("deviceIni");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("expected");
    // The key as the operator's message names it; empty for no message.
    QTest::addColumn<QString>("named");
    const QByteArray noDevice;
    const QByteArray oneDevice("[Devices]\n1\\name=D\nsize=1\n");
    QTest::newRow("ExpertMode off") << QByteArray("[StaticSettings]\nExpertMode=off\n")
                                    << noDevice << "expertMode" << 0 << "";
    QTest::newRow("ExpertMode Yes") << QByteArray("[StaticSettings]\nExpertMode=Yes\n")
                                    << noDevice << "expertMode" << 1 << "";
    QTest::newRow("ExpertMode nein")
        << QByteArray("[StaticSettings]\nExpertMode=nein\n") << noDevice << "expertMode" << 0
        << "StaticSettings/ExpertMode";
    QTest::newRow("timer on") << QByteArray("[Timer]\nenabled=on\n") << noDevice
                              << "timerEnabled" << 1 << "";
    QTest::newRow("timer no") << QByteArray("[Timer]\nenabled=no\n") << noDevice
                              << "timerEnabled" << 0 << "";
    // Only 1 and 0 are taken as numbers. Any other number is reported like an unknown word and the
    // default stays, here off.
    QTest::newRow("timer 2") << QByteArray("[Timer]\nenabled=2\n") << noDevice
                             << "timerEnabled" << 0 << "Timer/enabled";
    QTest::newRow("transControl nope")
        << QByteArray("[Tranmission]\ntransControl=nope\n") << noDevice << "transControl" << 0
        << "Tranmission/transControl";
    QTest::newRow("display enabled off")
        << oneDevice << QByteArray("[Parameters]\nenabled=off\n") << "enabled" << 0 << "";
    // An empty value is not the same as a missing key: it is reported. The default still applies,
    // so the display stays enabled.
    QTest::newRow("display enabled empty") << oneDevice << QByteArray("[Parameters]\nenabled=\n")
                                           << "enabled" << 1 << "Parameters/enabled";
    QTest::newRow("display swap YES")
        << oneDevice << QByteArray("[Parameters]\nswap=YES\n") << "swap" << 1 << "";
    QTest::newRow("display swap ja")
        << oneDevice << QByteArray("[Parameters]\nswap=ja\n") << "swap" << 0 << "Parameters/swap";
}

// A value that is understood must load without a message. One that is not must give exactly one,
// naming the key and listing the words that would be accepted.
void TestSettingsStorage::flagsOtherThanTheWordsAreReported()
{
    QFETCH(QByteArray, mainIni);
    QFETCH(QByteArray, deviceIni);
    QFETCH(QString, member);
    QFETCH(int, expected);
    QFETCH(QString, named);
    writeText(QStringLiteral("main.ini"), mainIni);
    if (!deviceIni.isEmpty())
        writeText(QStringLiteral("devices/D.ini"), deviceIni);
    const SettingsStorage storage;
    const QList<DeviceRecord> records = storage.deviceModel->devices();
    // As in unreadableValues, the entries are functions so that the display is looked up only in
    // the rows that have one.
    const QHash<QString, std::function<int()>> read{
        {"expertMode", [&] { return int(storage.expertMode); }},
        {"timerEnabled", [&] { return int(storage.timerEnabled); }},
        {"transControl", [&] { return int(storage.transControl); }},
        {"enabled", [&] { return int(records.at(0).enabled); }},
        {"swap", [&] { return int(records.at(0).swap); }},
    };
    QVERIFY(read.contains(member));
    QCOMPARE(read.value(member)(), expected);
    const QStringList problems = storage.loadProblems();
    if (named.isEmpty()) {
        QCOMPARE(problems, QStringList());
    } else {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(QStringLiteral("\"%1\"").arg(named)),
                 qPrintable(problems.first()));
        QVERIFY2(problems.first().contains(QStringLiteral("true/false, yes/no, on/off, 1/0")),
                 qPrintable(problems.first()));
    }
}

// QSettings hands over an unquoted value with a comma as a list of texts. The storage has to join
// the parts with the comma again, for ports, names and rates, and also for the display name that
// leads to the file a,b.ini.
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
    // The blank lost on the first load does not come back: what is saved is 28,75, and from then
    // on it stays the same.
    QCOMPARE(reloaded.currencyModel->values(), (QStringList{"27,5", "28,75"}));
    QCOMPARE(reloaded.currencyModel->nameAt(0), QStringLiteral("US,D"));
    QCOMPARE(reloaded.deviceModel->devices().at(0).port, QStringLiteral("COM3,4"));
}

// Somebody sets the flag by hand in main.ini, and the first save writes it back as 0 although it
// is still on in memory. The running program keeps the mode, and the next start is without it.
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
    // Neither list is counted in a byte any more; the display list is bounded
    // by its own limit, which is above the bus's 32 addresses.
    constexpr int Currencies = SettingsStorage::MaxCurrencies;
    constexpr int Displays = SettingsStorage::MaxDisplays;
    // If a limit is lowered to what a byte or the bus can count, the test stops compiling instead
    // of passing without testing anything.
    static_assert(Currencies > 255 && Displays > 32);
    {
        SettingsStorage storage;
        // Starts at 3 because a storage without files already has three currencies.
        for (int row = 3; row < Currencies; ++row)
            storage.currencyModel->addName(QStringLiteral("C%1").arg(row));
        storage.currencyModel->setData(storage.currencyModel->index(Currencies - 1, Col::ColSell),
                                       QStringLiteral("last"));
        // There are more displays than addresses, so the addresses repeat after 32. Each display
        // shows another currency, counted down from the last one, which ties the first display to
        // the end of the currency list.
        for (int row = 0; row < Displays; ++row)
            addDisplay(storage, QStringLiteral("D%1").arg(row), row % 32,
                       {{Currencies - 1 - row, 4}});
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
    }
    SettingsStorage loaded;
    QCOMPARE(loaded.currencyModel->rowCount(), Currencies);
    QCOMPARE(loaded.currencyModel->nameAt(Currencies - 1),
             QStringLiteral("C%1").arg(Currencies - 1));
    QCOMPARE(loaded.currencyModel->values().last(), QStringLiteral("last"));
    QCOMPARE(loaded.deviceModel->rowCount(), Displays);
    QCOMPARE(loaded.deviceModel->devices().last().name, QStringLiteral("D%1").arg(Displays - 1));
    QCOMPARE(loaded.deviceModel->currencies(0)->currencyIndex(0), Currencies - 1);
}

// Clearing up goes by the list that was stored before, not by what lies in the folder. A file goes
// only if the last saved list named it and the new one no longer does.
void TestSettingsStorage::saveRemovesOnlyFilesOfThePreviousList()
{
    // The displays' folder is a link to a folder another program shares.
    QVERIFY(QDir().mkpath(QStringLiteral("../shared")));
    QVERIFY(QFile::link(QStringLiteral("../shared"), QStringLiteral("devices")));
    writeText(QStringLiteral("../shared/Foreign.ini"), "[Parameters]\naddress=1\n");
    writeText(QStringLiteral("../shared/.hidden.ini"), "x");
    writeText(QStringLiteral("../shared/notes.txt"), "kept");
    QDir().mkpath(QStringLiteral("../shared/folder.ini"));
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=Listed\nsize=1\n");
    writeText(QStringLiteral("../shared/Listed.ini"), "[Parameters]\naddress=3\n");

    SettingsStorage storage;
    QCOMPARE(storage.deviceModel->rowCount(), 1);
    // Three displays are now listed: Listed in row 0, Display_1 in row 1 and Display_2 in row 2.
    // The foreign file, the hidden one and the note have no row and must outlast every save below.
    addDisplay(storage, QStringLiteral("Display_1"), 1, {});
    addDisplay(storage, QStringLiteral("Display_2"), 2, {});
    QVERIFY(storage.saveMainSettings());
    QCOMPARE(deviceFiles(), (QStringList{".hidden.ini", "Display_1.ini", "Display_2.ini",
                                         "Foreign.ini", "Listed.ini", "notes.txt"}));
    // Its name ends in .ini like a display file, but it is a folder, so deviceFiles() does not
    // show it.
    QVERIFY(QFileInfo(QStringLiteral("devices/folder.ini")).isDir());

    // A renamed and a removed display leave no file behind; nothing else goes.
    DeviceController(storage.deviceModel).setName(storage.deviceModel->index(1, 0), "Renamed");
    QVERIFY(storage.deviceModel->removeRows(0, 1));
    const QStringList after{".hidden.ini", "Display_2.ini", "Foreign.ini", "Renamed.ini",
                            "notes.txt"};
    QVERIFY(storage.saveMainSettings());
    QCOMPARE(deviceFiles(), after);
    // A second save compares the list with itself and has nothing to remove.
    QVERIFY(storage.saveDevices());
    QCOMPARE(deviceFiles(), after);
    QCOMPARE(readText(QStringLiteral("../shared/Foreign.ini")),
             QByteArray("[Parameters]\naddress=1\n"));
}

// Removing USD moves EUR from index 1 to 0 and GBP from 2 to 1, and the fields of the display must
// follow. The field that showed USD keeps its length of 5 and refers to NoCurrency, since dropping
// it would shift the other two on the board.
void TestSettingsStorage::removedCurrencyKeepsEveryBoardField()
{
    {
        SettingsStorage storage;
        const QStringList names{"USD", "EUR", "GBP"};
        for (int row = 0; row < names.size(); ++row)
            storage.currencyModel->setData(storage.currencyModel->index(row, Col::ColName),
                                           names.at(row));
        addDisplay(storage, QStringLiteral("Hall"), 1, {{0, 5}, {1, 4}, {2, 4}});
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.currencyModel->removeRows(0, 1));
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
    }
    SettingsStorage loaded;
    QCOMPARE(currencyColumn(*loaded.currencyModel, Col::ColName), (QStringList{"EUR", "GBP"}));
    // The blank field keeps its place and the last field stays.
    QCOMPARE(entries(*loaded.deviceModel->currencies(0)),
             (Entries{{NoCurrency, 5}, {0, 4}, {1, 4}}));
    // A blank field is a valid stored state and must not be reported when it is read back.
    QCOMPARE(loaded.loadProblems(), QStringList());
}

void TestSettingsStorage::namesAndRatesAreWrittenTogether_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("settings accepted, program ends before a clean close") << true;
    QTest::newRow("window closed, settings never accepted") << false;
}

// Names and rates are stored in two arrays that belong together by position alone. If a save wrote
// just one of them after a move, GBP would be shown with the rates of USD, so each of the two
// saves has to write both.
void TestSettingsStorage::namesAndRatesAreWrittenTogether()
{
    QFETCH(bool, accepted);
    {
        SettingsStorage storage;
        CurrencyNamesValues *currencies = storage.currencyModel;
        const QStringList names{"USD", "EUR", "GBP"};
        for (int row = 0; row < names.size(); ++row) {
            currencies->setData(currencies->index(row, Col::ColName), names.at(row));
            // Every rate carries the name of its currency, so a wrong pairing can be read directly
            // from the failed comparison.
            currencies->setData(currencies->index(row, Col::ColBuy), names.at(row) + " buy");
            currencies->setData(currencies->index(row, Col::ColSell), names.at(row) + " sell");
        }
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
        // GBP dragged to the top; only one of the two saves follows.
        QVERIFY(currencies->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
        QVERIFY(accepted ? storage.saveMainSettings() : storage.saveStaticSettings());
    }
    SettingsStorage loaded;
    QCOMPARE(currencyColumn(*loaded.currencyModel, Col::ColName),
             (QStringList{"GBP", "USD", "EUR"}));
    QCOMPARE(loaded.currencyModel->values(),
             (QStringList{"GBP buy", "GBP sell", "USD buy", "USD sell", "EUR buy", "EUR sell"}));
}

// Storing an address must not take other unsaved changes with it. In memory a display is renamed
// and another added, and neither may reach the files.
void TestSettingsStorage::displayAddressIsStoredAlone()
{
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=Hall\nsize=1\n");
    writeText(QStringLiteral("devices/Hall.ini"),
              "[Parameters]\naddress=3\ntype=1\n[currencies]\n1\\id=1\n1\\length=4\nsize=1\n");
    SettingsStorage storage;
    DeviceController(storage.deviceModel).setName(storage.deviceModel->index(0, 0), "Renamed");
    addDisplay(storage, QStringLiteral("New"), 5, {});

    // The display is addressed by the name in the files, Hall, although it is already called
    // Renamed in memory.
    QVERIFY(storage.saveDisplayAddress(QStringLiteral("Hall"), 12));
    // A display the files do not list has nothing stored to follow.
    QVERIFY(storage.saveDisplayAddress(QStringLiteral("New"), 13));

    QCOMPARE(deviceFiles(), QStringList("Hall.ini"));
    SettingsStorage loaded;
    QCOMPARE(displayNames(loaded), QStringList("Hall"));
    QCOMPARE(loaded.deviceModel->devices().at(0).address, quint8(12));
    // Type and fields come from the old file: just the address in it was replaced.
    QCOMPARE(loaded.deviceModel->devices().at(0).type, quint8(1));
    QCOMPARE(entries(*loaded.deviceModel->currencies(0)), (Entries{{1, 4}}));
}

// Some of these names would lead out of the devices folder if used as paths, others cannot name a
// file there at all. Each must still get one file directly inside the folder and be read back
// under its exact name.
void TestSettingsStorage::unsafeNamesNeverLeaveTheFolder()
{
    const QStringList names{"../victim",        "a/b", "", ".", "..", "x\ny", "../../escape",
                            "devices/../victim"};
    writeText(QStringLiteral("victim.ini"), "precious");
    writeText(QStringLiteral("../victim.ini"), "precious");
    // This is the file the empty name is spelt as. The save overwrites it, so the count below
    // comes to one file for each name without an extra one.
    writeText(QStringLiteral("devices/~.ini"), "stale");
    {
        SettingsStorage storage;
        for (int row = 0; row < names.size(); ++row)
            addDisplay(storage, names.at(row), row, {{row % 3, row + 1}});
        QVERIFY(storage.saveMainSettings());
        // The second save has the names of the first as its previous list and must not clear away
        // the files it has just written.
        QVERIFY(storage.saveMainSettings());
    }
    QCOMPARE(readText(QStringLiteral("victim.ini")), QByteArray("precious"));
    QCOMPARE(readText(QStringLiteral("../victim.ini")), QByteArray("precious"));
    // The working folder and its parent are listed in full, so a file written under any unexpected
    // name is found, not just a damaged victim.ini.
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
        // Address and length depend on the row. If two names shared a file, one of the rows would
        // come back with the values of the other.
        QCOMPARE(loaded.deviceModel->devices().at(row).address, quint8(row));
        QCOMPARE(entries(*loaded.deviceModel->currencies(row)), (Entries{{row % 3, row + 1}}));
    }
}

// saveDevices() treats each display on its own: the one that cannot be written keeps its old file,
// the other is saved, and the result is false.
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

    // With the obstacle gone the same storage saves again. The new length was still held in
    // memory, so the failed attempt has lost nothing.
    QVERIFY(QDir().rmdir(QStringLiteral("devices/Display_1.ini.tmp")));
    QVERIFY(storage.saveDevices());
    QVERIFY(readText(QStringLiteral("devices/Display_1.ini")).contains("length=10"));
    // A file no list of this program named is not the program's to remove.
    QCOMPARE(deviceFiles(), (QStringList{"Display_1.ini", "Display_2.ini", "Stale.ini"}));
}

// Both saves stage main.ini under the same temporary name, so one folder in that place stops both.
// The old file must stay the same byte for byte.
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

// When a list gets shorter, its old elements have to leave the file as well. Lowering the size is
// not enough, because rates beyond the stored size are read too, as arrayEdgeCases shows.
void TestSettingsStorage::shrinkingListsAreNotReadBack()
{
    {
        SettingsStorage storage;
        storage.currencyModel->addName(QStringLiteral("CHF"));
        addDisplay(storage, QStringLiteral("A"), 1, {});
        addDisplay(storage, QStringLiteral("B"), 2, {});
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
        // Of USD, USD, USD, CHF the first two go. The third USD keeps its placeholders 4 and 5,
        // and CHF, added without rates, keeps two empty texts.
        QVERIFY(storage.currencyModel->removeRows(0, 2));
        QVERIFY(storage.deviceModel->removeRows(0, 1));
        QVERIFY(storage.saveMainSettings());
    }
    SettingsStorage loaded;
    QCOMPARE(currencyColumn(*loaded.currencyModel, Col::ColName), (QStringList{"USD", "CHF"}));
    // The rates go with their names, whichever save writes them.
    QCOMPARE(loaded.currencyModel->values(), (QStringList{"4", "5", "", ""}));
    QCOMPARE(displayNames(loaded), QStringList{"B"});
    QCOMPARE(deviceFiles(), QStringList{"B.ini"});
}

// A folder listing OLD and KEEP; in memory OLD is renamed, KEEP changed and a
// currency added; then one file of the save cannot be written.
void TestSettingsStorage::failedSaveLeavesEveryFileAsItWas_data()
{
    // The obstacle is a path at which the test creates a folder; a file cannot be written or moved
    // there.
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("main.ini cannot be staged") << "main.ini.tmp";
    QTest::newRow("the renamed display's file cannot be staged") << "devices/NEW.ini.tmp";
    QTest::newRow("the kept display's file cannot be staged") << "devices/KEEP.ini.tmp";
    // Here the staging succeeds and the last step, putting the file in its place, is the one that
    // cannot work. The files handled before it must not be left changed.
    QTest::newRow("a folder stands where the renamed display's file goes") << "devices/NEW.ini";
}

// The save touches main.ini, a new file for the renamed display, a changed file and one to be
// removed. Whichever of them fails, the folder must look as if the save had never started.
void TestSettingsStorage::failedSaveLeavesEveryFileAsItWas()
{
    QFETCH(QString, obstacle);
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=OLD\n2\\name=KEEP\nsize=2\n"
                                          "[names]\n1\\name=EUR\n2\\name=USD\nsize=2\n"
                                          "[Brightness]\nday=7\n");
    writeText(QStringLiteral("devices/OLD.ini"), "[Parameters]\naddress=3\ntype=1\n"
                                                 "[currencies]\n1\\id=1\n1\\length=4\nsize=1\n");
    writeText(QStringLiteral("devices/KEEP.ini"), "[Parameters]\naddress=4\n");
    SettingsStorage storage;
    DeviceController controller(storage.deviceModel);
    controller.setName(storage.deviceModel->index(0, 0), QStringLiteral("NEW"));
    controller.setAddress(storage.deviceModel->index(1, 0), 9);
    storage.currencyModel->addName(QStringLiteral("GBP"));
    storage.dayBrightness = 2;
    QVERIFY(QDir().mkpath(obstacle));
    // Taken after the obstacle is in place and before the save, so that any difference afterwards
    // comes from the save.
    const QMap<QString, QByteArray> before = snapshot();

    QVERIFY(!storage.saveMainSettings());
    QCOMPARE(snapshot(), before);

    QVERIFY(QDir().rmdir(obstacle));
    // The same storage succeeds once the way is free, which shows that the failed attempt has not
    // confused what it holds in memory or takes for the previous list.
    QVERIFY(storage.saveMainSettings());
    QCOMPARE(deviceFiles(), (QStringList{"KEEP.ini", "NEW.ini"}));
    SettingsStorage reloaded;
    QCOMPARE(displayNames(reloaded), (QStringList{"NEW", "KEEP"}));
    // Address 3 and the field come from OLD.ini, so the renamed display took its content along to
    // the new file.
    QCOMPARE(reloaded.deviceModel->devices().at(0).address, quint8(3));
    QCOMPARE(entries(*reloaded.deviceModel->currencies(0)), (Entries{{1, 4}}));
    QCOMPARE(reloaded.deviceModel->devices().at(1).address, quint8(9));
    QCOMPARE(reloaded.dayBrightness, quint8(2));
    QCOMPARE(reloaded.currencyModel->rowCount(), 3);
}

void TestSettingsStorage::fullDiskLeavesEveryFileAsItWas()
{
#ifdef Q_OS_LINUX
    const QString disk = folder->filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    // Only a small file system of its own fills up without harm to the
    // machine; mounting one needs root and a system that allows it (CI runs
    // the suites as root), so elsewhere the test says why it checked nothing.
    if (geteuid() != 0)
        QSKIP("Not run as root: a full disk is made by mounting a small tmpfs, which needs root");
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP(qPrintable(QStringLiteral("Mounting a small tmpfs was refused (%1): no full disk "
                                        "to write to")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    // Noted straight after the mount, because any check below may leave the test early and
    // cleanup() relies on this to take the file system away.
    mounted = disk;
    QVERIFY(QDir::setCurrent(disk));
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=OLD\nsize=1\n");
    writeText(QStringLiteral("devices/OLD.ini"), "[Parameters]\naddress=3\n"
                                                 "[currencies]\n1\\id=1\n1\\length=4\nsize=1\n");
    {
        SettingsStorage storage;
        DeviceController(storage.deviceModel)
            .setName(storage.deviceModel->index(0, 0), QStringLiteral("NEW"));
        storage.port = QStringLiteral("COM7");
        {
            QFile filler(QStringLiteral("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // Fills the file system until a block no longer fits. The flush is part of the
            // condition because QFile buffers: write() alone would report success while nothing
            // had reached the disk.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        // The filler is part of the snapshot, so a save that made room by touching it would be
        // noticed as well.
        const QMap<QString, QByteArray> before = snapshot();
        QVERIFY(!storage.saveMainSettings());
        QVERIFY(!storage.saveStaticSettings());
        QCOMPARE(snapshot(), before);
    }
#else
    QSKIP("Mounting a small file system is done on Linux only");
#endif
}

// Each limit stops the save at another point. With 109 the first display file just fits and the
// second is one byte too long; with 300 both fit and main.ini does not. The sizes belong to the
// exact texts written, so a new key in a display file or in main.ini means working them out again.
void TestSettingsStorage::cappedFileSizeLeavesEveryFileAsItWas_data()
{
    QTest::addColumn<qint64>("limitBytes");
    QTest::addColumn<bool>("saved");

    // The new display files take 109 and 110 bytes, the new main.ini 581.
    QTest::newRow("no room") << qint64(0) << false;
    // The saving reaches the second file here, so the first one, already written in full, has to
    // be taken back.
    QTest::newRow("a display file cut short") << qint64(109) << false;
    QTest::newRow("the displays fit, main.ini does not") << qint64(300) << false;
    QTest::newRow("main.ini one byte short") << qint64(580) << false;
    QTest::newRow("room for all") << qint64(581) << true;
}

// A disk that fills in the middle of the save: main.ini and the devices
// folder are either all new or all as they were, and the failure says why.
void TestSettingsStorage::cappedFileSizeLeavesEveryFileAsItWas()
{
#ifdef Q_OS_UNIX
    QFETCH(qint64, limitBytes);
    QFETCH(bool, saved);

    // Twelve currencies make main.ini much longer than a display file, which is what allows a
    // limit between the two.
    QByteArray names = "[names]\n";
    for (int i = 1; i <= 12; ++i)
        names += QByteArray::number(i) + "\\name=C" + QByteArray::number(i) + '\n';
    writeText(QStringLiteral("main.ini"),
              "[Devices]\n1\\name=OLD\n2\\name=Hall\nsize=2\n\n" + names + "size=12\n");
    writeText(QStringLiteral("devices/OLD.ini"), "[Parameters]\naddress=3\n");
    writeText(QStringLiteral("devices/Hall.ini"), "[Parameters]\naddress=4\n");
    const QMap<QString, QByteArray> before = snapshot();

    // The save runs under the limit and hands back its result and its message. The comparisons are
    // made out here on that outcome, after the limited part is over.
    const FileSizeLimit::Outcome outcome = FileSizeLimit::run(limitBytes, [](QString &text) {
        SettingsStorage storage;
        DeviceController(storage.deviceModel)
            .setName(storage.deviceModel->index(0, 0), QStringLiteral("NEW"));
        const bool written = storage.saveMainSettings();
        text = storage.saveProblem();
        return written;
    });
    // Without this check, a save that was never tried could pass for one that failed as expected.
    QVERIFY(outcome.ran);
    QCOMPARE(outcome.result, saved);
    if (!saved) {
        // EFBIG is the system's error for a file growing past its size limit. The message must
        // carry its text, so that the operator learns the cause and not just that saving failed.
        QVERIFY2(outcome.text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(outcome.text));
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(deviceFiles(), (QStringList{QStringLiteral("Hall.ini"), QStringLiteral("NEW.ini")}));
    const SettingsStorage reloaded;
    QCOMPARE(displayNames(reloaded), (QStringList{QStringLiteral("NEW"), QStringLiteral("Hall")}));
    QCOMPARE(reloaded.deviceModel->devices().at(0).address, quint8(3));
    QCOMPARE(reloaded.currencyModel->rowCount(), 12);
#else
    QSKIP("The file-size cap is a POSIX resource limit");
#endif
}

void TestSettingsStorage::malformedMainIniIsKeptAndSavedClean_data()
{
    QTest::addColumn<QByteArray>("mainIni");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("maxTries");
    // What QSettings makes of each: it skips the line (and then refuses to
    // write the file back), opens a section named after the rest of the line,
    // joins the next line to the value, or reads U+FFFD for the byte.
    QTest::newRow("line without =")
        << QByteArray("[StaticSettings]\nport=COM4\nthis line has no sign\n"
                      "[Tranmission]\nmaxTries=3\n")
        << "COM4" << 3;
    QTest::newRow("unclosed [") << QByteArray(
                                       "[StaticSettings]\nport=COM4\n[Tranmission\nmaxTries=3\n")
                                << "COM4" << 3;
    // The backslash continues the value on the next line, so the speed setting ends up as part of
    // the port. The text is taken as it is read; only the copy of the file shows what was meant.
    QTest::newRow("trailing backslash swallows the next line")
        << QByteArray("[StaticSettings]\nport=COM4\\\nspeed=19200\n[Tranmission]\nmaxTries=3\n")
        << "COM4speed=19200" << 3;
    QTest::newRow("stray 0xFF line")
        << QByteArray("[StaticSettings]\nport=COM4\n\xff\n[Tranmission]\nmaxTries=3\n") << "COM4"
        << 3;
    // The expected text holds U+FFFD, written here as its three UTF-8 bytes, in place of the byte
    // that could not be read.
    QTest::newRow("stray 0xFF in a value")
        << QByteArray("[StaticSettings]\nport=CO\xffM4\n[Tranmission]\nmaxTries=3\n")
        << QString::fromUtf8("CO\xef\xbf\xbdM4") << 3;
}

// A damaged main.ini is copied at loading, before any save can replace it. The program goes on
// with what it could read, reports one problem naming the copy, and its next save writes a clean
// file.
void TestSettingsStorage::malformedMainIniIsKeptAndSavedClean()
{
    QFETCH(QByteArray, mainIni);
    QFETCH(QString, port);
    QFETCH(int, maxTries);
    writeText(QStringLiteral("main.ini"), mainIni);
    // This file exists but is not listed in main.ini, so it is not loaded; the display D added
    // further down then takes it over.
    writeText(QStringLiteral("devices/D.ini"), "[Parameters]\naddress=5\n");
    {
        SettingsStorage storage;
        QCOMPARE(storage.port, port);
        QCOMPARE(int(storage.maxTries), maxTries);
        QCOMPARE(storage.loadProblems().size(), 1);
        QVERIFY2(storage.loadProblems().first().contains(QStringLiteral("\"main.ini.bak\"")),
                 qPrintable(storage.loadProblems().first()));
        // The copy is compared byte for byte. It has to be made from the file itself, because the
        // settings as read no longer contain the damaged parts.
        QCOMPARE(readText(QStringLiteral("main.ini.bak")), mainIni);

        storage.port = QStringLiteral("COM9");
        addDisplay(storage, QStringLiteral("D"), 6, {{0, 5}});
        QVERIFY(storage.saveStaticSettings());
        QVERIFY(storage.saveMainSettings());
    }
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    file.allKeys();
    // QSettings reports a format error for a file with a line it cannot read, so this shows that
    // no such line was carried over.
    QCOMPARE(file.status(), QSettings::NoError);
    QVERIFY(!readText(QStringLiteral("main.ini")).contains('\xff'));
    QCOMPARE(readText(QStringLiteral("main.ini.bak")), mainIni);

    SettingsStorage reloaded;
    QCOMPARE(reloaded.loadProblems(), QStringList());
    QCOMPARE(reloaded.port, QStringLiteral("COM9"));
    // A setting behind the damaged place survives the repair as well, not just the one set by hand
    // above.
    QCOMPARE(int(reloaded.maxTries), maxTries);
    QCOMPARE(displayNames(reloaded), QStringList{"D"});
    QCOMPARE(entries(*reloaded.deviceModel->currencies(0)), (Entries{{0, 5}}));
}

// The name main.ini.bak is taken by other content, which must not be overwritten, so the copy gets
// a number. The second start meets the same damaged file, finds an equal copy and names it again
// instead of making main.ini.2.bak.
void TestSettingsStorage::backupIsNotPiledUp()
{
    const QByteArray broken("[StaticSettings]\nport=COM4\nbroken\n");
    writeText(QStringLiteral("main.ini"), broken);
    writeText(QStringLiteral("main.ini.bak"), "an older copy");
    {
        const SettingsStorage first;
        QCOMPARE(first.loadProblems().size(), 1);
        QVERIFY(first.loadProblems().first().contains(QStringLiteral("\"main.ini.1.bak\"")));
    }
    // No save has happened in between, so main.ini is still damaged and the problem is rightly
    // reported a second time.
    const SettingsStorage again;
    QCOMPARE(again.loadProblems().size(), 1);
    QVERIFY(again.loadProblems().first().contains(QStringLiteral("\"main.ini.1.bak\"")));
    QCOMPARE(readText(QStringLiteral("main.ini.bak")), QByteArray("an older copy"));
    QCOMPARE(readText(QStringLiteral("main.ini.1.bak")), broken);
    QVERIFY(!QFile::exists(QStringLiteral("main.ini.2.bak")));
}

void TestSettingsStorage::garbageDisplayFileIsKept()
{
    QByteArray garbage;
    // The step 151 is odd and so shares no factor with 256: the bytes run 7, 158, 53 and so on,
    // and every one of the 256 values appears within the first 256 bytes. The content is therefore
    // as mixed as random bytes but the same in each run.
    for (int i = 0; i < 600; ++i)
        garbage.append(char((i * 151 + 7) % 256));
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=D\n2\\name=E\nsize=2\n");
    writeText(QStringLiteral("devices/D.ini"), garbage);
    writeText(QStringLiteral("devices/E.ini"), "[Parameters]\naddress=4\n");
    {
        SettingsStorage storage;
        // The unreadable file costs its display the settings but not its place in the list, and
        // the display after it loads as usual.
        QCOMPARE(displayNames(storage), (QStringList{"D", "E"}));
        QCOMPARE(storage.deviceModel->devices().at(1).address, quint8(4));
        QCOMPARE(storage.loadProblems().size(), 1);
        QVERIFY(storage.loadProblems().first().contains(QStringLiteral("devices/D.ini.bak")));
        QCOMPARE(readText(QStringLiteral("devices/D.ini.bak")), garbage);
        // Writes a readable file for D, which is why the reload below has nothing to report while
        // the copy still holds the old bytes.
        QVERIFY(storage.saveMainSettings());
    }
    QCOMPARE(readText(QStringLiteral("devices/D.ini.bak")), garbage);
    const SettingsStorage reloaded;
    QCOMPARE(reloaded.loadProblems(), QStringList());
    QCOMPARE(reloaded.deviceModel->devices().at(1).address, quint8(4));
}

// Each row spoils one of the three sizes, for the names, the displays or the fields of a display.
// The last three columns give the numbers that must be loaded, counted from the elements present.
void TestSettingsStorage::badCountsLoseNothing_data()
{
    QTest::addColumn<QByteArray>("mainIni");
    QTest::addColumn<QByteArray>("deviceIni");
    QTest::addColumn<int>("currencies");
    QTest::addColumn<int>("displays");
    QTest::addColumn<int>("displayRows");
    const QByteArray names("[names]\n1\\name=EUR\n2\\name=USD\n3\\name=GBP\nsize=3\n");
    const QByteArray devices("1\\name=D\n2\\name=E\n");
    const QByteArray rows("1\\id=0\n2\\id=2\n");
    QTest::newRow("Devices size negative") << names + "[Devices]\n" + devices + "size=-1\n"
                                           << QByteArray() << 3 << 2 << 0;
    QTest::newRow("Devices size huge") << names + "[Devices]\n" + devices + "size=2000000000\n"
                                       << QByteArray() << 3 << 2 << 0;
    QTest::newRow("Devices size not a number") << names + "[Devices]\n" + devices + "size=two\n"
                                               << QByteArray() << 3 << 2 << 0;
    QTest::newRow("names size negative")
        << QByteArray("[names]\n1\\name=EUR\n2\\name=USD\nsize=-3\n[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray() << 2 << 1 << 0;
    // This number does not fit a 32-bit int, so it has to be treated as unreadable and must not
    // wrap around to some other count.
    QTest::newRow("names size huge")
        << QByteArray("[names]\n1\\name=EUR\n2\\name=USD\nsize=99999999999\n"
                      "[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray() << 2 << 1 << 0;
    // The size must be a plain decimal number. It is not taken as hexadecimal, and the two names
    // are found by looking at the elements.
    QTest::newRow("names size not a number")
        << QByteArray("[names]\n1\\name=EUR\n2\\name=USD\nsize=0x2\n[Devices]\n1\\name=D\nsize=1\n")
        << QByteArray() << 2 << 1 << 0;
    QTest::newRow("currencies size negative") << names + "[Devices]\n1\\name=D\nsize=1\n"
                                              << "[currencies]\n" + rows + "size=-2\n"
                                              << 3 << 1 << 2;
    // 4096 is a readable number, but more fields than a display can have. The two that are there
    // are loaded, without filling up the rest.
    QTest::newRow("currencies size huge") << names + "[Devices]\n1\\name=D\nsize=1\n"
                                          << "[currencies]\n" + rows + "size=4096\n"
                                          << 3 << 1 << 2;
    QTest::newRow("currencies size not a number") << names + "[Devices]\n1\\name=D\nsize=1\n"
                                                  << "[currencies]\n" + rows + "size=\"\"\n"
                                                  << 3 << 1 << 2;
}

void TestSettingsStorage::badCountsLoseNothing()
{
    QFETCH(QByteArray, mainIni);
    QFETCH(QByteArray, deviceIni);
    QFETCH(int, currencies);
    QFETCH(int, displays);
    QFETCH(int, displayRows);
    writeText(QStringLiteral("main.ini"), mainIni);
    if (!deviceIni.isEmpty())
        writeText(QStringLiteral("devices/D.ini"), deviceIni);
    {
        SettingsStorage storage;
        QCOMPARE(storage.currencyModel->rowCount(), currencies);
        QCOMPARE(storage.deviceModel->rowCount(), displays);
        QCOMPARE(storage.deviceModel->currencies(0)->rowCount(), displayRows);
        // A bad size is reported once, even though nothing is lost by it.
        QCOMPARE(storage.loadProblems().size(), 1);
        QVERIFY(storage.saveMainSettings());
        QVERIFY(storage.saveStaticSettings());
    }
    const SettingsStorage reloaded;
    // Both saves write the true sizes, so the problem is gone after one round and the numbers stay
    // as they were.
    QCOMPARE(reloaded.loadProblems(), QStringList());
    QCOMPARE(reloaded.currencyModel->rowCount(), currencies);
    QCOMPARE(reloaded.deviceModel->rowCount(), displays);
    QCOMPARE(reloaded.deviceModel->currencies(0)->rowCount(), displayRows);
    QCOMPARE(reloaded.currencyModel->nameAt(1), QStringLiteral("USD"));
}

// All three lists are stored with 300 elements, more than each may have. Just D1 and D2 get a
// file; the other displays load with defaults and add no message.
void TestSettingsStorage::displaysShowNoMoreCurrenciesThanThereAre()
{
    constexpr int Listed = 300;
    QByteArray mainIni("[names]\n");
    for (int row = 1; row <= Listed; ++row)
        mainIni += QByteArray::number(row) + "\\name=C" + QByteArray::number(row) + '\n';
    mainIni += "size=" + QByteArray::number(Listed) + "\n[Devices]\n";
    for (int row = 1; row <= Listed; ++row)
        mainIni += QByteArray::number(row) + "\\name=D" + QByteArray::number(row) + '\n';
    mainIni += "size=" + QByteArray::number(Listed) + '\n';
    writeText(QStringLiteral("main.ini"), mainIni);
    QByteArray wide("[currencies]\n");
    for (int row = 1; row <= Listed; ++row)
        wide += QByteArray::number(row) + "\\id=" + QByteArray::number(row - 1) + '\n';
    wide += "size=" + QByteArray::number(Listed) + '\n';
    writeText(QStringLiteral("devices/D1.ini"), wide);
    writeText(QStringLiteral("devices/D2.ini"), wide);

    const SettingsStorage storage;
    QCOMPARE(storage.currencyModel->rowCount(), SettingsStorage::MaxCurrencies);
    QCOMPARE(storage.deviceModel->rowCount(), SettingsStorage::MaxDisplays);
    QCOMPARE(storage.deviceModel->currencies(0)->rowCount(), SettingsStorage::MaxCurrencies);
    QCOMPARE(storage.deviceModel->currencies(1)->rowCount(), SettingsStorage::MaxCurrencies);
    // The cut is made at the end: the last field that is kept still shows the currency of its own
    // position.
    QCOMPARE(storage.deviceModel->currencies(1)->currencyIndex(255), 255);
    const QStringList problems = storage.loadProblems();
    // One message for the names, one for the list of displays and one for the fields. The last
    // names both displays together, so a fault in many files does not flood the operator.
    QCOMPARE(problems.size(), 3);
    QVERIFY(problems.at(0).contains(QStringLiteral("\"names\"")));
    QVERIFY(problems.at(1).contains(QStringLiteral("\"Devices\"")));
    QVERIFY2(problems.at(2).contains(QStringLiteral("D1, D2")), qPrintable(problems.at(2)));

    // Fewer currencies than a display lists cut nothing but what is beyond
    // the limit: the fields are places on the board.
    writeText(QStringLiteral("main.ini"), "[names]\n1\\name=EUR\n2\\name=USD\nsize=2\n"
                                          "[Devices]\n1\\name=D1\nsize=1\n");
    const SettingsStorage small;
    QCOMPARE(small.deviceModel->currencies(0)->rowCount(), SettingsStorage::MaxCurrencies);
    // Two currencies are listed now, yet the field keeps its index 255. It is not bent to a
    // currency that exists, and the one problem concerns the number of fields alone.
    QCOMPARE(small.deviceModel->currencies(0)->currencyIndex(255), 255);
    QCOMPARE(small.loadProblems().size(), 1);
    QVERIFY2(small.loadProblems().at(0).contains(QStringLiteral("(256)")),
             qPrintable(small.loadProblems().at(0)));
}

// Files named by an earlier version: the display's name as it stands.
void TestSettingsStorage::listsUpToTheirLimitLoadWhole_data()
{
    // The first three columns are the numbers written to the files, the next three those that must
    // be loaded.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("displaysStored");
    QTest::addColumn<int>("onTheBoard");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("displaysLoaded");
    QTest::addColumn<int>("boardLoaded");
    // What the one message names; none when nothing was cut.
    QTest::addColumn<QString>("problem");

    // The README's limits: 256 currencies, 64 boards, and on a board 256
    // fields, whatever the list holds today: a field of a removed currency
    // stays blank in its place.
    QTest::newRow("every list at its limit") << 256 << 64 << 256 << 256 << 64 << 256 << "";
    QTest::newRow("257 currencies") << 257 << 1 << 1 << 256 << 1 << 1 << "at most 256";
    QTest::newRow("65 boards") << 3 << 65 << 1 << 3 << 64 << 1 << "at most 64";
    // More fields than currencies is no problem in itself: three currencies and four fields load
    // whole and without a message.
    QTest::newRow("a board with one field more than the list")
        << 3 << 1 << 4 << 3 << 1 << 4 << "";
    QTest::newRow("a board with 257 fields")
        << 3 << 1 << 257 << 3 << 1 << 256 << "than a display can show (256)";
}

// Builds main.ini and one display file from the three numbers of the row. Displays from D2 on have
// no file, which gives them defaults and is not reported.
void TestSettingsStorage::listsUpToTheirLimitLoadWhole()
{
    QFETCH(int, stored);
    QFETCH(int, displaysStored);
    QFETCH(int, onTheBoard);
    QFETCH(int, loaded);
    QFETCH(int, displaysLoaded);
    QFETCH(int, boardLoaded);
    QFETCH(QString, problem);

    QByteArray mainIni("[names]\n");
    for (int row = 1; row <= stored; ++row)
        mainIni += QByteArray::number(row) + "\\name=C" + QByteArray::number(row) + '\n';
    mainIni += "size=" + QByteArray::number(stored) + "\n[Devices]\n";
    for (int row = 1; row <= displaysStored; ++row)
        mainIni += QByteArray::number(row) + "\\name=D" + QByteArray::number(row) + '\n';
    mainIni += "size=" + QByteArray::number(displaysStored) + '\n';
    writeText(QStringLiteral("main.ini"), mainIni);
    QByteArray board("[currencies]\n");
    // The index wraps at the number of stored currencies, so that each id names one of them: with
    // three currencies, four fields get 0, 1, 2, 0. A message can then come only from the number
    // of fields.
    for (int row = 1; row <= onTheBoard; ++row)
        board += QByteArray::number(row) + "\\id=" + QByteArray::number((row - 1) % stored) + '\n';
    board += "size=" + QByteArray::number(onTheBoard) + '\n';
    writeText(QStringLiteral("devices/D1.ini"), board);

    const SettingsStorage storage;
    QCOMPARE(storage.currencyModel->rowCount(), loaded);
    QCOMPARE(storage.deviceModel->rowCount(), displaysLoaded);
    QCOMPARE(storage.deviceModel->currencies(0)->rowCount(), boardLoaded);
    const QStringList problems = storage.loadProblems();
    if (problem.isEmpty()) {
        QCOMPARE(problems, QStringList());
    } else {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
    }
}

// These names contain characters that the program might otherwise spell differently in a file
// name. Where a file already exists under the name as it stands, it must be found on loading and
// written again on saving, with no second file beside it.
void TestSettingsStorage::folderOfAnEarlierVersionSurvivesASave()
{
    QStringList names{"Kasse~1", " Lobby ", ".hidden", "trailing.", "~414243", "a\\b", "x\ny"};
#ifndef Q_OS_WIN
    // Windows reserves some of these names or gives the colon a meaning of its own, so they are
    // tried elsewhere only. The last one has 251 letters, which with .ini makes 255 bytes, the
    // usual limit for a file name on Linux.
    names << "COM1"
          << "nul.txt"
          << "C:x" << QString(251, QLatin1Char('L'));
#endif
    QByteArray mainIni("[Devices]\n");
    for (int row = 0; row < names.size(); ++row) {
        // The list is written through QSettings, which escapes the backslash, the line break and
        // the blanks at the ends as it needs to. Each round opens the file anew, and leaving the
        // round writes it out.
        QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
        file.beginWriteArray(QStringLiteral("Devices"));
        file.setArrayIndex(row);
        file.setValue(QStringLiteral("name"), names.at(row));
        file.endArray();
        // Opening the array again with its full length sets the stored size, whatever element was
        // written last.
        file.beginWriteArray(QStringLiteral("Devices"), names.size());
        file.endArray();
        writeText(QStringLiteral("devices/") + names.at(row) + QStringLiteral(".ini"),
                  "[Parameters]\naddress=" + QByteArray::number(row + 1) +
                      "\n[currencies]\n1\\id=" + QByteArray::number(row % 3) +
                      "\n1\\length=" + QByteArray::number(row + 2) + "\nsize=1\n");
    }
    QStringList files;
    for (const QString &name : names)
        files << name + QStringLiteral(".ini");
    files.sort();
    QCOMPARE(deviceFiles(), files);

    // Used before and after the save, so both loads are held to the same expectation. Address,
    // currency and length depend on the row, which shows when two names have swapped files.
    auto check = [&names](const SettingsStorage &storage) {
        QCOMPARE(displayNames(storage), names);
        for (int row = 0; row < names.size(); ++row) {
            QCOMPARE(storage.deviceModel->devices().at(row).address, quint8(row + 1));
            QCOMPARE(entries(*storage.deviceModel->currencies(row)), (Entries{{row % 3, row + 2}}));
        }
    };
    {
        SettingsStorage storage;
        check(storage);
        QVERIFY(storage.saveMainSettings());
    }
    // The set of files is exactly the one from before: nothing was renamed, added or removed by
    // the save.
    QCOMPARE(deviceFiles(), files);
    const SettingsStorage reloaded;
    check(reloaded);
}

// Two displays want the same file, one by its own name and one by the spelling of its empty name.
// The display whose name stands there as written has the first claim.
void TestSettingsStorage::speltNameNeverTakesAListedDisplaysFile()
{
    // The empty name is spelt "~", the file of the display called "~".
    writeText(QStringLiteral("main.ini"), "[Devices]\n1\\name=~\n2\\name=\nsize=2\n");
    writeText(QStringLiteral("devices/~.ini"), "[Parameters]\naddress=7\n"
                                               "[currencies]\n1\\id=2\n1\\length=3\nsize=1\n");
    {
        SettingsStorage storage;
        QCOMPARE(displayNames(storage), (QStringList{"~", ""}));
        QCOMPARE(storage.deviceModel->devices().at(0).address, quint8(7));
        // The empty name must not load the file of the other display: it has no file yet and so
        // has the default address 0, not 7.
        QCOMPARE(storage.deviceModel->devices().at(1).address, quint8(0));
        DeviceController(storage.deviceModel).setAddress(storage.deviceModel->index(1, 0), 8);
        QVERIFY(storage.saveMainSettings());
    }
    // The empty name gives way to another spelling with a number, and the first display keeps its
    // file.
    QCOMPARE(deviceFiles(), (QStringList{"~.ini", "~~1.ini"}));
    const SettingsStorage reloaded;
    QCOMPARE(reloaded.deviceModel->devices().at(0).address, quint8(7));
    QCOMPARE(entries(*reloaded.deviceModel->currencies(0)), (Entries{{2, 3}}));
    QCOMPARE(reloaded.deviceModel->devices().at(1).address, quint8(8));
}

void TestSettingsStorage::longDisplayNamesSave_data()
{
    QTest::addColumn<QString>("name");
    // Around the lengths where the display file, its staging file and the
    // helper files QSettings makes beside a written file stop fitting a name.
    for (const int bytes : {240, 242, 243, 245, 247, 248, 251, 252, 300})
        QTest::addRow("%d bytes", bytes) << QString(bytes, QLatin1Char('n'));
    // The limit counts bytes, not characters: this letter takes two in UTF-8, so 122 of them make
    // 244.
    QTest::newRow("244 bytes of two-byte letters") << QString(122, QChar(0x0416));
    // A replacement character takes three bytes, so 75 of them and 20 digits make 245.
    QTest::newRow("245 bytes, unreadable bytes read as replacement characters")
        << QString(75, QChar::ReplacementCharacter) + QString(20, QLatin1Char('9'));
}

// Whatever file name is chosen for a long display name, the display must come back under its full
// name.
void TestSettingsStorage::longDisplayNamesSave()
{
    QFETCH(QString, name);
    {
        SettingsStorage storage;
        addDisplay(storage, name, 9, Entries{});
        QVERIFY(storage.saveMainSettings());
        // The second save has to arrive at the same file name as the first. With another one there
        // would be two files, or the cleaning up would remove the file still in use.
        QVERIFY(storage.saveMainSettings());
    }
    QCOMPARE(deviceFiles().size(), 1);
    const SettingsStorage reloaded;
    QCOMPARE(displayNames(reloaded), QStringList{name});
    QCOMPARE(reloaded.deviceModel->devices().at(0).address, quint8(9));
}

QTEST_GUILESS_MAIN(TestSettingsStorage)
#include "tst_settingsstorage.moc"
