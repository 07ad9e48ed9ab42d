/*
 * Builds the fixed-width stamps by appending numbers and separators to one string reserved at its
 * usual final length. The three public functions turn away invalid input first, then share the
 * helpers for the day and the time.
 */
#include "log/TimeStamps.h"

#include <QTime>

namespace {

// Appends the number with at least `digits` digits, zeros in front.
void appendNumber(QString &text, int number, int digits)
{
    char reversed[12];
    int count = 0;
    // Negating as unsigned keeps the lowest int defined, where a plain minus would overflow.
    unsigned value = number < 0 ? 0u - unsigned(number) : unsigned(number);
    // Digits come out last first and are written back in reverse; 7 with two digits becomes "07".
    // The do loop gives zero one digit, so it pads to "00".
    do {
        reversed[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (number < 0)
        text += u'-';
    for (int pad = count; pad < digits; ++pad)
        text += u'0';
    while (count > 0)
        text += QLatin1Char(reversed[--count]);
}

void appendTime(QString &text, const QTime &time)
{
    appendNumber(text, time.hour(), 2);
    text += u':';
    appendNumber(text, time.minute(), 2);
    text += u':';
    appendNumber(text, time.second(), 2);
}

void appendDay(QString &text, const QDate &day)
{
    appendNumber(text, day.year(), 4);
    text += u'-';
    appendNumber(text, day.month(), 2);
    text += u'-';
    appendNumber(text, day.day(), 2);
}

} // namespace

QString logStamp(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    const QDate day = when.date();
    QString text;
    text.reserve(20);
    appendNumber(text, day.day(), 2);
    text += u'.';
    appendNumber(text, day.month(), 2);
    text += u'.';
    // The remainder drops the century: 2005 leaves 5, padded to "05".
    appendNumber(text, day.year() % 100, 2);
    text += u'|';
    appendTime(text, when.time());
    text += QLatin1String(" - ");
    return text;
}

QString journalStamp(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    QString text;
    text.reserve(19);
    appendDay(text, when.date());
    text += u' ';
    appendTime(text, when.time());
    return text;
}

QString dayStamp(const QDate &day)
{
    if (!day.isValid())
        return QString();
    QString text;
    text.reserve(10);
    appendDay(text, day);
    return text;
}
