#pragma once

#include <QCoreApplication>
#include <QString>

class CliRun;

// The commands of the link to a head office: follow on a branch, publish
// and offices at the head office. Each returns the program's exit code.
class OfficeCommands
{
    // The texts keep the translation context they have always had.
    Q_DECLARE_TR_FUNCTIONS(RateboardCli)

public:
    explicit OfficeCommands(CliRun &run);

    // `yes` sends every version unasked where the group asks to confirm.
    int follow(bool yes);
    // To the one `branch`, or to every branch named in the file `branchList`.
    int publish(const QString &fileName, const QString &branch, const QString &branchList,
                bool force);
    int offices();

private:
    CliRun &run;
};
