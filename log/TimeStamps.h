#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date and time texts of the operation log and the journal, written
// digit by digit. Two are made for every entry, between one board's answer
// and the request to the next, where the toolkit's general date formatting
// took longer than the rest of that gap. Each is empty for an invalid moment,
// as the toolkit's is.

// "dd.MM.yy|hh:mm:ss - " (LogStampFormat): the stamp of a log entry.
QString logStamp(const QDateTime &when);
// "yyyy-MM-dd hh:mm:ss": the stamp of a journal line.
QString journalStamp(const QDateTime &when);
// "yyyy-MM-dd": the name of a day's journal file.
QString dayStamp(const QDate &day);
