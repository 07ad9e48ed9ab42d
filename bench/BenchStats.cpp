/*
 * Reduces timed samples to a spread and reads the memory and processor time of this process or
 * another one. This process's processor time and peak memory come from system calls; resident
 * memory and another process's time are parsed from text under /proc. Nothing is kept between
 * calls, so a caller that wants the cost of a stretch of work takes two readings and subtracts.
 */
#include "bench/BenchStats.h"

#include <QFile>

#include <algorithm>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace BenchStats {

namespace {

long residentKiBFrom(const QString &statusFile)
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The label is six characters long: "VmRSS:   1234 kB" is cut and trimmed to "1234 kB",
        // and its first word gives 1234.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

Spread spreadOf(QList<double> samples)
{
    if (samples.isEmpty())
        return {};
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    Spread spread;
    spread.min = samples.constFirst();
    spread.max = samples.constLast();
    spread.median =
        samples.size() % 2 ? samples.at(middle) : (samples.at(middle - 1) + samples.at(middle)) / 2;
    // The index is rounded down: 300 samples give 296, and 20 samples give 18, the second largest.
    spread.p99 = samples.at(qsizetype(0.99 * double(samples.size() - 1)));
    spread.count = samples.size();
    return spread;
}

QString spreadText(const Spread &spread, const char *unit, int decimals, const char *what)
{
    if (spread.count == 0)
        return QStringLiteral("no %1").arg(QLatin1String(what));
    const QString u = QLatin1String(unit);
    // Each arg call fills the lowest marker left, at every place it occurs, so one unit fills all
    // three %4.
    return QStringLiteral("median %1 %4, min %2 %4, max %3 %4 (%5 %6)")
        .arg(spread.median, 0, 'f', decimals)
        .arg(spread.min, 0, 'f', decimals)
        .arg(spread.max, 0, 'f', decimals)
        .arg(u)
        .arg(spread.count)
        .arg(QLatin1String(what));
}

long peakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKiB()
{
    return residentKiBFrom(QStringLiteral("/proc/self/status"));
}

long residentKiB(qint64 pid)
{
    return residentKiBFrom(QStringLiteral("/proc/%1/status").arg(pid));
}

double processorMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double processorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks; the fields count from after it.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Counted from the state letter as field 0, fields 11 and 12 are the user and system time in
    // clock ticks.
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace BenchStats
