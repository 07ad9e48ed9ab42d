/*
 * Parses rate files and single rates into ImportedRate entries and formats a rate as a CSV line. A
 * file is taken line by line: the separator is chosen, the fields are split, a header is skipped
 * and the three texts go through the same check as a rate given on its own. The first problem ends
 * the reading with a fresh result, so the rates gathered before it are dropped. The quoting on
 * output mirrors the splitting on input.
 */
#include "cli/RateImport.h"

#include "data/RateRules.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr QChar Quote = u'"';

// Names its translation context as text, since the free functions here have no tr() of their own.
QString reason(const char *text)
{
    return QCoreApplication::translate("RateImport", text);
}

// Splits one line into its fields; false for a quote that is never closed or
// text glued to a closing quote.
bool splitFields(const QString &line, QChar separator, QStringList &fields)
{
    // `quoted` holds between two quotes, `closedQuote` from the closing quote to the next
    // separator. The line "a ""b""",1 gives the fields a "b" and 1.
    fields.clear();
    QString field;
    bool quoted = false;
    bool closedQuote = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != Quote) {
                field.append(c);
            } else if (i + 1 < line.size() && line.at(i + 1) == Quote) {
                // A doubled quote stands for one quote; the second is skipped, or it would be
                // taken for the closing one.
                field.append(Quote);
                ++i;
            } else {
                quoted = false;
                closedQuote = true;
            }
        } else if (c == separator) {
            // What stands between quotes is taken as it is, blanks included.
            fields.append(closedQuote ? field : field.trimmed());
            field.clear();
            closedQuote = false;
        } else if (c == Quote && field.trimmed().isEmpty() && !closedQuote) {
            // A quote opens a field only when nothing but blanks came before it, and those blanks
            // are dropped. In 5"x the quote is ordinary text.
            quoted = true;
            field.clear();
        } else if (closedQuote) {
            // Blanks after a closing quote are ignored, but "USD"x is refused.
            if (!c.isSpace())
                return false;
        } else {
            field.append(c);
        }
    }
    if (quoted)
        return false;
    // The last field has no separator behind it and is added here; a line that ends in a separator
    // therefore gets an empty last field.
    fields.append(closedQuote ? field : field.trimmed());
    return true;
}

// A semicolon in a quoted name says nothing of how the line is separated.
bool separatedBySemicolons(const QString &line)
{
    // A doubled quote flips this twice and so leaves it as it was.
    bool quoted = false;
    for (const QChar c : line) {
        if (c == Quote)
            quoted = !quoted;
        else if (c == u';' && !quoted)
            return true;
    }
    return false;
}

bool isHeader(const QStringList &fields)
{
    static const QStringList header = {QStringLiteral("currency"), QStringLiteral("buy"),
                                       QStringLiteral("sell")};
    if (fields.size() != header.size())
        return false;
    for (int i = 0; i < header.size(); ++i) {
        if (fields.at(i).compare(header.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Checks one currency and its two rates; the problem is empty when they are
// fine.
QString checkRate(const QString &currency, const QString &buy, const QString &sell,
                  const QStringList &names, ImportedRate &rate)
{
    if (currency.isEmpty())
        return reason("no currency name");
    // The comparison is exact, so usd does not find USD. Counting rather than taking the first
    // match reveals a name that stands in several rows.
    const int count = int(names.count(currency));
    if (count == 0)
        return reason("no currency \"%1\" in the currency list").arg(currency);
    if (count > 1)
        return reason("\"%1\" names %2 currencies of the list").arg(currency).arg(count);
    const QString buyProblem = rateTextProblem(buy);
    if (!buyProblem.isEmpty())
        return reason("buy rate \"%1\": %2").arg(buy, buyProblem);
    const QString sellProblem = rateTextProblem(sell);
    if (!sellProblem.isEmpty())
        return reason("sell rate \"%1\": %2").arg(sell, sellProblem);
    // `rate` is written only after every check has passed; its line number is left to the caller.
    rate.row = int(names.indexOf(currency));
    rate.buy = storedRateText(buy);
    rate.sell = storedRateText(sell);
    return QString();
}

RateImport failure(int line, const QString &problem)
{
    // `line` must be at least 1, because ok() takes a badLine of 0 for success.
    RateImport result;
    result.badLine = line;
    result.problem = problem;
    return result;
}

} // namespace

RateImport readRateImport(const QString &text, const QStringList &names)
{
    RateImport result;
    // For each currency row the line that gave its rate. Lines count from 1, so 0 means not given
    // yet.
    QList<int> rowLines(names.size(), 0);
    const QStringList lines = text.split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNumber = index + 1;
        QString line = lines.at(index);
        // Splitting at the line feed leaves the carriage return of a Windows line end; removed
        // here, it does not count towards the length.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() > MaxInputLineLength)
            return failure(
                lineNumber,
                reason(QT_TRANSLATE_NOOP("RateImport", "longer than %1 characters: \"%2\""))
                    .arg(MaxInputLineLength)
                    .arg(lineExcerpt(line, 1)));
        if (line.trimmed().isEmpty())
            continue;
        // Chosen anew for each line: USD;41,5;42 is split at the semicolons and keeps 41,5 whole,
        // while USD,41,42 is split at the commas.
        const QChar separator = separatedBySemicolons(line) ? u';' : u',';
        QStringList fields;
        if (!splitFields(line, separator, fields))
            return failure(lineNumber, reason("a quote is not closed where the field ends"));
        if (lineNumber == 1 && isHeader(fields))
            continue;
        if (fields.size() != 3)
            return failure(
                lineNumber,
                reason("%1 fields instead of three (currency, buy, sell)").arg(fields.size()));
        ImportedRate rate;
        // Quoted fields keep their blanks, so the rates are trimmed here. The name is not: blanks
        // inside its quotes must match the list.
        const QString problem =
            checkRate(fields.at(0), fields.at(1).trimmed(), fields.at(2).trimmed(), names, rate);
        if (!problem.isEmpty())
            return failure(lineNumber, problem);
        // Two lines for one currency leave it unclear which one the head
        // office meant.
        if (rowLines.at(rate.row) != 0)
            return failure(lineNumber, reason("\"%1\" was given already in line %2")
                                           .arg(fields.at(0))
                                           .arg(rowLines.at(rate.row)));
        rowLines[rate.row] = lineNumber;
        rate.line = lineNumber;
        result.rates.append(rate);
    }
    return result;
}

RateImport readRateArguments(const QString &currency, const QString &buy, const QString &sell,
                             const QStringList &names)
{
    ImportedRate rate;
    const QString problem = checkRate(currency, buy, sell, names, rate);
    // There is no file here; the 1 only marks the result as failed.
    if (!problem.isEmpty())
        return failure(1, problem);
    RateImport result;
    result.rates.append(rate);
    return result;
}

QString rateCsvLine(const QString &name, const QString &buy, const QString &sell)
{
    QStringList fields;
    for (QString field : {name, buy, sell}) {
        // Outer blanks need quotes too, as reading would trim them. A name A"B becomes "A""B".
        if (field.contains(u',') || field.contains(u';') || field.contains(Quote) ||
            field != field.trimmed())
            field = Quote + field.replace(Quote, QStringLiteral("\"\"")) + Quote;
        fields.append(field);
    }
    return fields.join(u',');
}
