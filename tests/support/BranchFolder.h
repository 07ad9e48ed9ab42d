/*
 * Builds on disk the settings a test branch runs from: one main.ini plus a file per board under
 * devices. The caller first turns the broker's details into text with officeGroup() and hands it
 * to write(), which appends it to the main file. FollowingBranch then passes the same folder to
 * the command line program with --config. There is no state here, so everything a branch needs
 * comes in through the arguments.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

// The working folder of a branch: three currencies and three boards whose
// frames depend only on the rates (a clock's would carry the time of the
// send), on `port`, followed by `office` (the group "Office", or nothing).
// The board on PlainBoardAddress takes plain frames for its rates.
namespace BranchFolder {

// Old_board is written with this address, and FollowingBranch tests for the same constant, so the
// folder and the scripted peer agree on which board is plain.
inline constexpr quint8 PlainBoardAddress = 5;
// Nothing derives this number: it has to change together with the board() calls in write() and
// with size=3 under [Devices].
inline constexpr int BoardCount = 3;

inline bool write(const QString &folder, const QString &port, const QByteArray &office)
{
    if (!QDir(folder).mkpath(QStringLiteral("devices")))
        return false;
    QFile main(QDir(folder).filePath(QStringLiteral("main.ini")));
    if (!main.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The port is filled in before `office` is appended, so a percent sign in the office text is
    // never taken for a placeholder. Three names stand against six values, two for each name.
    const QByteArray mainText = QStringLiteral("[StaticSettings]\n"
                                               "port=%1\n"
                                               "\n"
                                               "[Tranmission]\n"
                                               "maxTries=2\n"
                                               "\n"
                                               "[names]\n"
                                               "1\\name=USD\n"
                                               "2\\name=EUR\n"
                                               "3\\name=GBP\n"
                                               "size=3\n"
                                               "\n"
                                               "[values]\n"
                                               "1\\value=\"41,25\"\n"
                                               "2\\value=\"41,80\"\n"
                                               "3\\value=\"44,90\"\n"
                                               "4\\value=\"45,60\"\n"
                                               "5\\value=\"52,10\"\n"
                                               "6\\value=\"53,40\"\n"
                                               "size=6\n"
                                               "\n"
                                               "[Devices]\n"
                                               "1\\name=Hall_left\n"
                                               "2\\name=Window\n"
                                               "3\\name=Old_board\n"
                                               "size=3\n\n")
                                    .arg(port)
                                    .toUtf8() +
                                office;
    // A short write counts as failure, and then no board file is written.
    if (main.write(mainText) != mainText.size())
        return false;
    // Writes one board's file and reports whether it succeeded. Each pair in `currencies` holds an
    // id first and a length second.
    const auto board = [&](const QString &name, int address, int type,
                           const QList<QPair<int, int>> &currencies) {
        QFile file(QDir(folder).filePath(QStringLiteral("devices/%1.ini").arg(name)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QString text = QStringLiteral("[Parameters]\nenabled=true\nname=%1\naddress=%2\n"
                                      "status=0\nlength=0\ntype=%3\nport=%4\nswap=false\n\n"
                                      "[currencies]\n")
                           .arg(name)
                           .arg(address)
                           .arg(type)
                           .arg(port);
        // Entries are numbered from 1 while the list counts from 0. Old_board's {{0, 5}, {2, 5}}
        // becomes 1\id=0, 1\length=5, 2\id=2, 2\length=5 and then size=2.
        for (int i = 0; i < currencies.size(); ++i)
            text += QStringLiteral("%1\\id=%2\n%1\\length=%3\n")
                        .arg(i + 1)
                        .arg(currencies.at(i).first)
                        .arg(currencies.at(i).second);
        text += QStringLiteral("size=%1\n").arg(currencies.size());
        const QByteArray bytes = text.toUtf8();
        return file.write(bytes) == bytes.size();
    };
    // The names must match those under [Devices] in main.ini. The first failure ends the chain,
    // leaving the files already written in place.
    return board(QStringLiteral("Hall_left"), 1, 1, {{0, 4}, {1, 4}}) &&
           board(QStringLiteral("Window"), 3, 2, {{0, 5}, {1, 5}, {2, 5}}) &&
           board(QStringLiteral("Old_board"), PlainBoardAddress, 0, {{0, 5}, {2, 5}});
}

// The group "Office" of a branch that follows `branch` on the broker at
// `url`.
inline QByteArray officeGroup(const QString &url, const QString &branch, const QString &ca,
                              const QString &credentials)
{
    // `credentials` is the path of the file that holds the login, as FollowingBranch passes it,
    // not the login itself. The text opens its own section, so it can follow the main text
    // directly.
    return "[Office]\nbroker=" + url.toUtf8() + "\nbranch=" + branch.toUtf8() +
           "\nca=" + ca.toUtf8() + "\ncredentials=" + credentials.toUtf8() + "\n";
}

} // namespace BranchFolder
