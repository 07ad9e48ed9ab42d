#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The figures every benchmark prints: the spread of its timed samples and the
// memory and processor time of a process. On a shared machine one sample says
// little, so the benches report the median beside the extremes.
namespace BenchStats {

struct Spread
{
    double min = 0;
    double median = 0;
    double max = 0;
    // The sample that 99 of a hundred do not exceed.
    double p99 = 0;
    qsizetype count = 0;
};

// All zero for no samples.
Spread spreadOf(QList<double> samples);

// "median 1.5 ms, min 1.0 ms, max 2.0 ms (20 sends)", with `unit` after each
// figure, `decimals` places and `what` naming the samples.
QString spreadText(const Spread &spread, const char *unit, int decimals, const char *what);

// This process's peak resident memory in KiB.
long peakResidentKiB();

// Resident memory in KiB now, of this process or of the process `pid`; -1 when
// it cannot be read.
long residentKiB();
long residentKiB(qint64 pid);

// Processor time (user and system) in milliseconds that this process, or the
// process `pid`, has used so far; -1 when it cannot be read.
double processorMs();
double processorMs(qint64 pid);

} // namespace BenchStats
