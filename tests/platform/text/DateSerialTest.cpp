/*
 * Checks that days convert to serial numbers counted from 30 December 1899, which is serial 0, and
 * that the fraction of a day carries the time. Rounding goes half to even.
 */
#include "platform/text/DateSerial.h"
#include "platform/text/Rounding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace corvanel;

TEST(DateSerial, KnownDays)
{
    struct Case {
        QDate date;
        int serial;
    } cases[] = {
        {QDate(1899, 12, 30), 0},   {QDate(1899, 12, 31), 1},    {QDate(1900, 1, 1), 2},
        {QDate(2000, 1, 1), 36526}, {QDate(2024, 2, 29), 45351}, {QDate(1899, 12, 29), -1},
    };
    // Every case is checked in both directions, so the two conversions must be exact inverses on
    // whole days.
    for (const auto &c : cases) {
        EXPECT_EQ(DateToSerial(c.date), c.serial) << c.date.toString().toStdString();
        EXPECT_EQ(SerialToDate(c.serial), c.date);
    }
}

TEST(DateSerial, DateTimeFraction)
{
    const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0));
    EXPECT_DOUBLE_EQ(DateTimeToSerial(noon), 36526.5);
    const QDateTime back = SerialToDateTime(36526.5);
    EXPECT_EQ(back.date(), noon.date());
    EXPECT_EQ(back.time(), noon.time());
    // For a negative serial, the whole part gives the day and the fraction counts forward from
    // that day's midnight. So -1.25 is day -1 (29 December) at 06:00, not day -2 at 18:00.
    const QDateTime before = SerialToDateTime(-1.25);
    EXPECT_EQ(before.date(), QDate(1899, 12, 29));
    EXPECT_EQ(before.time(), QTime(6, 0));
    // A fraction that rounds to a whole day is the next midnight, not the same day's.
    const QDateTime late = SerialToDateTime(1.0 - 1e-10);
    EXPECT_EQ(late.date(), QDate(1899, 12, 31));
    EXPECT_EQ(late.time(), QTime(0, 0));
}

// Date-times are wall-clock values: a time that a daylight-saving change skips in the local zone
// (02:30 on 28 March 2021 in Berlin) is still a valid date-time.
TEST(DateSerial, NoTimeZoneGaps)
{
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library reread TZ, so the Berlin zone is in effect for the conversions
    // below.
    tzset();
    const QDate day(2021, 3, 28);
    // 2.5 / 24 of a day is 02:30.
    const double serial = DateToSerial(day) + 2.5 / 24;
    const QDateTime dt = SerialToDateTime(serial);
    EXPECT_TRUE(dt.isValid());
    EXPECT_EQ(dt.date(), day);
    EXPECT_EQ(dt.time(), QTime(2, 30));
    EXPECT_DOUBLE_EQ(DateTimeToSerial(dt), serial);
    // TZ is restored, or unset if it was unset before, so that later tests run in the zone they
    // started with.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST(Rounding, HalfEven)
{
    struct Case {
        double x;
        long long r;
    } cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
        {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e9 + 0.5, 1000000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Round(c.x), c.r) << c.x;
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
}
