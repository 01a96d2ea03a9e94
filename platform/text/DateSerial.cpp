#include "platform/text/DateSerial.h"

#include <cmath>

namespace corvanel {

namespace {
const QDate kEpoch(1899, 12, 30);
}

int DateToSerial(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return static_cast<int>(kEpoch.daysTo(date));
}

QDate SerialToDate(int serial)
{
    return kEpoch.addDays(serial);
}

double DateTimeToSerial(const QDateTime &dateTime)
{
    const int days = DateToSerial(dateTime.date());
    const double frac = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts forwards from the day as well (as the old
    // serials do: -1.25 is 29 December 1899, 06:00).
    return days >= 0 ? days + frac : days - frac;
}

QDateTime SerialToDateTime(double serial)
{
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    const QDate d = SerialToDate(static_cast<int>(whole));
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(frac * 86400000.0)) % 86400000);
    return QDateTime(d, t);
}

int TodaySerial()
{
    return DateToSerial(QDate::currentDate());
}

} // namespace corvanel
