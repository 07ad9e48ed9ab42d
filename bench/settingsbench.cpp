// rateboard-bench-settings: what loading and saving the largest configuration
// the settings accept costs, in time and peak memory. Every phase runs in a
// process of its own, so each peak is that phase's alone. Reports figures; it
// has no pass or fail.

#include "bench/BenchStats.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Repeats of each timed phase; the median is reported.
constexpr int Runs = 5;

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every display shows every currency: the most rows the limits allow.
void buildLargest(SettingsStorage &storage)
{
    // Both models are emptied first, so the loops below end at the limits and do not add to rows
    // that were there already.
    storage.deviceModel->removeRows(0, storage.deviceModel->rowCount());
    CurrencyNamesValues &names = *storage.currencyModel;
    names.removeRows(0, names.rowCount());
    for (int row = 0; row < SettingsStorage::MaxCurrencies; ++row) {
        names.addName(QStringLiteral("Currency %1").arg(row));
        // Relies on addName() having put the name in this same row, which is why the model had to
        // be empty. Row 3 gets 3,25 and 3,75.
        names.setData(names.index(row, CurrencyNamesValues::ColBuy),
                      QStringLiteral("%1,25").arg(row));
        names.setData(names.index(row, CurrencyNamesValues::ColSell),
                      QStringLiteral("%1,75").arg(row));
    }
    DeviceController controller(storage.deviceModel);
    for (int display = 0; display < SettingsStorage::MaxDisplays; ++display) {
        // display % 32 runs through 0 to 31 and starts again: display 33 gets 1. The names stay
        // distinct, as they use the full number.
        const QModelIndex row =
            controller.addDevice(true, display % 32, QStringLiteral("Display %1").arg(display), 1,
                                 0, QStringLiteral("COM1"));
        controller.setLength(row, 16);
        const auto list = storage.deviceModel->currencies(row.row());
        // Rows that a new display may already have are dropped, so each one ends up with just the
        // currencies appended here.
        list->removeRows(0, list->rowCount());
        for (int currency = 0; currency < SettingsStorage::MaxCurrencies; ++currency)
            list->appendCurrency(currency, 5);
    }
}

// main.ini claiming 4,096 displays of 4,096 currencies each, all sharing one
// 23-byte display file that claims 4,096 currencies of its own.
void writeClaims(const QString &folder)
{
    const QDir dir(folder);
    constexpr int Claimed = 4096;
    // The text follows the array form of QSettings: entries numbered from 1, then a size key. All
    // entries in [Devices] are named D, so they lead to the one file devices/D.ini.
    QByteArray main("[names]\n");
    for (int row = 1; row <= Claimed; ++row)
        main += QByteArray::number(row) + "\\name=C\n";
    main += "size=" + QByteArray::number(Claimed) + "\n[Devices]\n";
    for (int row = 1; row <= Claimed; ++row)
        main += QByteArray::number(row) + "\\name=D\n";
    main += "size=" + QByteArray::number(Claimed) + '\n';
    QFile mainFile(dir.filePath(QStringLiteral("main.ini")));
    // QFile does not create missing folders, so the devices folder has to exist before the display
    // file is opened.
    dir.mkpath(QStringLiteral("devices"));
    QFile display(dir.filePath(QStringLiteral("devices/D.ini")));
    // "[currencies]\n" is 13 bytes and "size=4096\n" is 10, hence the 23. Both files are closed
    // when this function returns, before a child process reads them.
    if (!mainFile.open(QIODevice::WriteOnly) || mainFile.write(main) != main.size() ||
        !display.open(QIODevice::WriteOnly) || display.write("[currencies]\nsize=4096\n") != 23)
        std::fprintf(stderr, "cannot write the claims\n");
}

// Runs in a child process whose working directory is the target folder. Its one line of six
// numbers is read by position in drive(): main wall time, static wall time, peak once built, final
// peak, main processor time, static processor time.
int save()
{
    SettingsStorage storage;
    buildLargest(storage);
    // A peak never falls, so it is read here, before saving starts; the amount by which the final
    // peak exceeds it is due to saving.
    const long built = BenchStats::peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    // On a shared machine the wall time also holds the waits for a core and
    // for the disk; the processor time is what the phase itself costs.
    double cpu = BenchStats::processorMs();
    const bool mainSaved = storage.saveMainSettings();
    const double mainMs = elapsedMs(timer);
    const double mainCpuMs = BenchStats::processorMs() - cpu;
    timer.restart();
    cpu = BenchStats::processorMs();
    // Both saves run whatever the first returned. If either fails, the exit code is 1 and child()
    // discards the figures.
    const bool staticSaved = storage.saveStaticSettings();
    const double staticMs = elapsedMs(timer);
    const double staticCpuMs = BenchStats::processorMs() - cpu;
    std::printf("%.1f %.1f %ld %ld %.1f %.1f\n", mainMs, staticMs, built,
                BenchStats::peakResidentKiB(), mainCpuMs, staticCpuMs);
    return mainSaved && staticSaved ? 0 : 1;
}

// Prints seven numbers that drive() reads by position: wall time, peak, currencies, displays,
// display rows, load problems, processor time.
int load()
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = BenchStats::processorMs();
    // Loading happens in the constructor, so the timers enclose nothing else.
    const SettingsStorage storage;
    const double ms = elapsedMs(timer);
    const double loadCpuMs = BenchStats::processorMs() - cpu;
    // Counting starts after both times are taken, so walking the displays does not add to them.
    qsizetype rows = 0;
    for (int display = 0; display < storage.deviceModel->rowCount(); ++display)
        rows += storage.deviceModel->currencies(display)->rowCount();
    std::printf("%.1f %ld %d %d %lld %lld %.1f\n", ms, BenchStats::peakResidentKiB(),
                storage.currencyModel->rowCount(), storage.deviceModel->rowCount(), qlonglong(rows),
                qlonglong(storage.loadProblems().size()), loadCpuMs);
    return 0;
}

// The baseline for the other peaks: the same program with its settings constructed in an empty
// folder.
int idle()
{
    const SettingsStorage storage;
    std::printf("%ld\n", BenchStats::peakResidentKiB());
    return 0;
}

// Starts this same program in one of its modes and returns the numbers it printed. An empty list
// means failure, so callers check the size before they use at().
QList<double> child(const QString &mode, const QString &folder)
{
    QProcess process;
    // The folder reaches the child only as its working directory, which decides which
    // configuration it loads or writes.
    process.setWorkingDirectory(folder);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    // -1 waits without a limit; the default of QProcess is 30 seconds, which a slow phase could
    // exceed.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode),
                     process.readAllStandardError().constData());
        return {};
    }
    QList<double> figures;
    // simplified() removes the final newline and joins runs of blanks, so the number of words
    // equals the number of figures. A word that is not a number becomes 0.
    for (const QByteArray &word : process.readAllStandardOutput().simplified().split(' '))
        figures << word.toDouble();
    return figures;
}

double median(const QList<double> &values)
{
    return BenchStats::spreadOf(values).median;
}

// The parent process, which does no loading or saving of its own. It measures the empty baseline,
// then the largest configuration, then the file with inflated claims.
int drive()
{
    QTemporaryDir largest;
    QTemporaryDir claims;
    QTemporaryDir empty;
    if (!largest.isValid() || !claims.isValid() || !empty.isValid())
        return 1;
    const QList<double> baseline = child(QStringLiteral("--idle"), empty.path());
    if (baseline.isEmpty())
        return 1;
    std::printf("Largest configuration: %d currencies, %d displays of %d currencies each\n",
                SettingsStorage::MaxCurrencies, SettingsStorage::MaxDisplays,
                SettingsStorage::MaxCurrencies);
    std::printf("Process with an empty configuration: peak %.1f MiB\n", baseline.at(0) / 1024);

    QList<double> mainMs, staticMs, loadMs, mainCpu, staticCpu, loadCpu;
    // Declared outside the loop because the report below takes peaks and counts from the last run;
    // only the times become medians.
    QList<double> saved, loaded;
    for (int run = 0; run < Runs; ++run) {
        saved = child(QStringLiteral("--save"), largest.path());
        // Reads what the save just before it left in the same folder, so the order of the two
        // calls matters.
        loaded = child(QStringLiteral("--load"), largest.path());
        // A failed child gives an empty list and stops the bench here, before at() would reach
        // past the end.
        if (saved.size() != 6 || loaded.size() != 7)
            return 1;
        mainMs << saved.at(0);
        staticMs << saved.at(1);
        mainCpu << saved.at(4);
        staticCpu << saved.at(5);
        loadMs << loaded.at(0);
        loadCpu << loaded.at(6);
    }
    qint64 bytes = QFileInfo(largest.filePath(QStringLiteral("main.ini"))).size();
    const QDir devices(largest.filePath(QStringLiteral("devices")));
    // Only files directly inside devices are added; entryInfoList() does not descend into
    // subfolders.
    for (const QFileInfo &file : devices.entryInfoList(QDir::Files))
        bytes += file.size();
    std::printf("Files written: %.1f KiB in all\n", double(bytes) / 1024);
    std::printf("Save (medians of %d runs): saveMainSettings %.1f ms wall, %.1f ms processor; "
                "saveStaticSettings %.1f ms wall, %.1f ms processor; peak %.1f MiB (%.1f MiB "
                "once built in memory)\n",
                Runs, median(mainMs), median(mainCpu), median(staticMs), median(staticCpu),
                saved.at(3) / 1024, saved.at(2) / 1024);
    std::printf("Load (medians of %d runs): %.1f ms wall, %.1f ms processor; peak %.1f MiB; read "
                "%g currencies, %g displays, %g display rows, %g load problems\n",
                Runs, median(loadMs), median(loadCpu), loaded.at(1) / 1024, loaded.at(2),
                loaded.at(3), loaded.at(4), loaded.at(5));

    writeClaims(claims.path());
    // Loaded once, so these figures are single samples and not medians.
    const QList<double> claimed = child(QStringLiteral("--load"), claims.path());
    if (claimed.size() != 7)
        return 1;
    std::printf("Load of a main.ini claiming 4096 displays of 4096 currencies: %.1f ms wall, %.1f "
                "ms processor; peak %.1f MiB; read %g currencies, %g displays, %g display rows, "
                "%g load problems\n",
                claimed.at(0), claimed.at(6), claimed.at(1) / 1024, claimed.at(2), claimed.at(3),
                claimed.at(4), claimed.at(5));
    return 0;
}

} // namespace

// One program serves as parent and child: the first argument selects a phase, and without a known
// one the whole bench is driven.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.size() > 1 ? arguments.at(1) : QString();
    if (mode == QLatin1String("--save"))
        return save();
    if (mode == QLatin1String("--load"))
        return load();
    if (mode == QLatin1String("--idle"))
        return idle();
    return drive();
}
