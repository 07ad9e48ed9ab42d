#pragma once

#include "data/BoundedInput.h"

#include <QList>
#include <QString>
#include <QStringList>

// One rate to store: the row of its currency in the currency list and the
// buy and sell texts as the rate field stores them.
struct ImportedRate
{
    int row = 0;
    // The line of the file it came from, counted from 1.
    int line = 0;
    QString buy;
    QString sell;
};

// The outcome of reading a rate file: either every rate, or the first bad
// line's number (counted from 1) and why it was refused. Nothing may be stored
// from a file with a bad line.
struct RateImport
{
    QList<ImportedRate> rates;
    int badLine = 0;
    QString problem;

    bool ok() const { return badLine == 0; }
};

// Reads lines of currency name, buy and sell rate, separated by commas, or by
// semicolons where a line holds one (spreadsheets that write a decimal comma
// choose semicolons); a field may be enclosed in double quotes so that it can
// hold a comma. Blank lines and a first line "currency,buy,sell" are skipped.
// Each rate must be one the rate field lets through; names are looked up in
// `names`, the currency list in row order, and must name exactly one row.
RateImport readRateImport(const QString &text, const QStringList &names);

// The buy and sell of one currency given on their own, checked as one line of
// a rate file is.
RateImport readRateArguments(const QString &currency, const QString &buy, const QString &sell,
                             const QStringList &names);

// One CSV line of a rate, quoted where the field holds a separator, so that
// what is printed can be read back.
QString rateCsvLine(const QString &name, const QString &buy, const QString &sell);
