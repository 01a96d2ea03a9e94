#pragma once
// Date serials: days since 30 December 1899, as the project files count them.

#include <QDate>
#include <QDateTime>

namespace corvanel
{

// Day number of a date (30 December 1899 is day 0). An invalid date gives 0.
int DateToSerial(const QDate &date);
// Date of a day number.
QDate SerialToDate(int serial);
// Date-time serial: whole part is the day, fraction the time of day. Date-times are wall-clock
// values: SerialToDateTime gives them in UTC (no time zone), DateTimeToSerial reads the date and
// time as they stand.
double DateTimeToSerial(const QDateTime &dateTime);
QDateTime SerialToDateTime(double serial);
// Whole part of today's date-time serial.
int TodaySerial();

} // namespace corvanel
