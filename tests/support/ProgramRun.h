#pragma once

#include "tests/support/Waiting.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// How a program run by a suite ended: its exit code (-1 when it did not start
// or did not end in time, -2 when a signal ended it, which `signal` names)
// and what it wrote.
struct ProgramRun
{
    int exitCode = -1;
    int signal = 0;
    QString out;
    QString err;
};

// Runs `program` to its end with `input` on its standard input, which is
// closed after it; the program may stop reading early, which the writing side
// takes as the pipe being closed. The wait is long enough for a scan of a
// whole bus.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments,
                             const QByteArray &input = QByteArray(), int waitMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(LoadedMachineWaitMs))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // A crash, or a signal from outside (a kill by name, the OOM killer):
    // said where every failing comparison of the output shows it.
    if (run.exitCode == -2) {
        run.signal = process.exitCode();
        run.err += QStringLiteral("[ended by signal %1]").arg(run.signal);
    }
    return run;
}
