/*
 * Turns the result of a transmission into the lines the operator reads. transmissionReport() keeps
 * the outcome together with its time and port, and transmissionText() words it later against the
 * current time, so one report can be told again after the day or the language has changed. A
 * transmission that could not begin gives a single line; otherwise a count comes first, followed
 * by the lines that apply. Nothing is stored here: the caller holds the reports.
 */
#include "app/StatusTexts.h"

#include "protocol/CommandCode.h"

#include <QCoreApplication>

namespace {

// Free functions have no tr(), so the context is named by hand. It has to match the one in the
// QT_TRANSLATE_NOOP marks below, or the lookup finds no translation and the source text is shown.
QString text(const char *source)
{
    return QCoreApplication::translate("OperatorStatus", source);
}

QString when(const QDateTime &at, const QDateTime &now)
{
    const QString time = at.toString(QStringLiteral("HH:mm"));
    // A report from today reads "14:05"; seen from another day it reads like "03.05. 14:05".
    if (at.date() == now.date())
        return time;
    return at.toString(QStringLiteral("dd.MM.")) + QLatin1Char(' ') + time;
}

QString label(const BoardReport &board)
{
    return QStringLiteral("%1 (%2)").arg(board.name).arg(board.address);
}

// Labels of the boards with the given result, in the order of the report; empty when there are
// none.
QStringList named(const QList<BoardReport> &boards, BoardResult result)
{
    QStringList names;
    for (const BoardReport &board : boards) {
        if (board.result == result)
            names << label(board);
    }
    return names;
}

QString subject(const TransmissionReport &report)
{
    switch (report.kind) {
    case TransmissionReport::Kind::Rates:
        return text(QT_TRANSLATE_NOOP("OperatorStatus", "Rates"));
    case TransmissionReport::Kind::Brightness:
        return text(QT_TRANSLATE_NOOP("OperatorStatus", "Brightness"));
    case TransmissionReport::Kind::Mode:
        // Only a mode change gets as far as the second switch; for rates and brightness the mode
        // byte is not looked at.
        break;
    }
    switch (report.mode) {
    case ModeByte::ModeDay:
        return text(QT_TRANSLATE_NOOP("OperatorStatus", "Day mode"));
    case ModeByte::ModeNight:
        return text(QT_TRANSLATE_NOOP("OperatorStatus", "Night mode"));
    // Every byte other than day and night reads as off.
    default:
        return text(QT_TRANSLATE_NOOP("OperatorStatus", "Off"));
    }
}

} // namespace

QList<BoardReport> boardReports(const SendOutcome &outcome)
{
    QList<BoardReport> reports;
    for (const BoardOutcome &board : outcome.boards)
        reports.append(BoardReport{board.name, board.address,
                                   board.answered ? BoardResult::Took : BoardResult::Missed});
    return reports;
}

TransmissionReport transmissionReport(TransmissionReport::Kind kind, const SendOutcome &outcome,
                                      const QDateTime &at, const QString &port)
{
    // The mode is not filled in here and stays 0, so for Kind::Mode the caller has to set it
    // before the report is worded.
    TransmissionReport report;
    report.kind = kind;
    report.at = at;
    report.port = port;
    report.lineOpened = outcome.lineOpened;
    report.lineLost = outcome.lineLost;
    report.cut = outcome.cut;
    report.boards = boardReports(outcome);
    return report;
}

QString transmissionText(const TransmissionReport &report, const QDateTime &now)
{
    const QString at = when(report.at, now);
    // Checked before the board list, so a port that did not open is the reason given even when no
    // board is enabled either.
    if (!report.lineOpened)
        return text(QT_TRANSLATE_NOOP("OperatorStatus",
                                      "%1 not sent at %2: port %3 could not be opened."))
            .arg(subject(report), at, report.port);
    // Without this an empty list would be told as sent, with a count of 0 of 0.
    if (report.boards.isEmpty())
        return text(QT_TRANSLATE_NOOP("OperatorStatus",
                                      "%1 not sent at %2: no board is enabled."))
            .arg(subject(report), at);

    const QStringList missed = named(report.boards, BoardResult::Missed);
    const QStringList unconfirmed = named(report.boards, BoardResult::SentNoAnswerExpected);
    // Whatever is neither missed nor unconfirmed took it: of 5 boards with 1 missed and 1
    // unconfirmed, the line says 3 of 5.
    const int took = int(report.boards.size() - missed.size() - unconfirmed.size());
    QStringList lines;
    // Counted without plural forms: "boards" reads right after any number.
    lines << text(QT_TRANSLATE_NOOP("OperatorStatus", "%1 sent %2 — boards that took it: %3 of %4"))
                 .arg(subject(report), at)
                 .arg(took)
                 .arg(report.boards.size());
    if (!unconfirmed.isEmpty())
        lines << text(QT_TRANSLATE_NOOP("OperatorStatus", "Sent, no answer expected: %1"))
                     .arg(unconfirmed.join(QStringLiteral(", ")));
    if (!missed.isEmpty())
        lines << text(QT_TRANSLATE_NOOP("OperatorStatus", "Missed: %1"))
                     .arg(missed.join(QStringLiteral(", ")));
    // A lost line is told in addition to the count, since some boards may have answered before it
    // went.
    if (report.lineLost)
        lines << text(QT_TRANSLATE_NOOP("OperatorStatus",
                                        "The line was lost: plug the adapter in, then repeat."));
    if (report.cut)
        lines << text(QT_TRANSLATE_NOOP("OperatorStatus", "Some rates are shown cut; see the log."));
    return lines.join(QLatin1Char('\n'));
}

QString unsentRatesText(int count)
{
    // Nothing unsent gives an empty text rather than a line with a zero.
    if (count <= 0)
        return QString();
    return text(QT_TRANSLATE_NOOP("OperatorStatus", "Typed but not sent yet (marked): %1"))
        .arg(count);
}

QString silentBoardsText(const QStringList &boards)
{
    // An empty list gives an empty text, not a heading with no names after it.
    if (boards.isEmpty())
        return QString();
    return text(QT_TRANSLATE_NOOP("OperatorStatus", "Silent for several checks: %1"))
        .arg(boards.join(QStringLiteral(", ")));
}

QString noBoardsText()
{
    return text(QT_TRANSLATE_NOOP("OperatorStatus",
                                  "No boards are set up yet, so Send reaches nothing. Open "
                                  "Settings and press Scan to find them."));
}
