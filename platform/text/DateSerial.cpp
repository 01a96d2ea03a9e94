#include "platform/text/DateSerial.h"

#include <cmath>

namespace corvanel
{

namespace
{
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
    int day = static_cast<int>(whole);
    long long ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) { // a fraction that rounds to a whole day is the next day's midnight
        ms -= 86400000;
        day += whole < 0 ? -1 : 1;
    }
    // A wall-clock value, without a time zone: no local daylight-saving gap can make it invalid.
    return QDateTime(SerialToDate(day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

int TodaySerial()
{
    return DateToSerial(QDate::currentDate());
}

} // namespace corvanel
