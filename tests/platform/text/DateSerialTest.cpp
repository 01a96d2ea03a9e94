#include "platform/text/DateSerial.h"
#include "platform/text/Rounding.h"

#include <gtest/gtest.h>

using namespace corvanel;

TEST(DateSerial, KnownDays)
{
    struct Case { QDate date; int serial; } cases[] = {
        {QDate(1899, 12, 30), 0}, {QDate(1899, 12, 31), 1}, {QDate(1900, 1, 1), 2},
        {QDate(2000, 1, 1), 36526}, {QDate(2024, 2, 29), 45351}, {QDate(1899, 12, 29), -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateToSerial(c.date), c.serial) << c.date.toString().toStdString();
        EXPECT_EQ(SerialToDate(c.serial), c.date);
    }
}

TEST(DateSerial, DateTimeFraction)
{
    const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0));
    EXPECT_DOUBLE_EQ(DateTimeToSerial(noon), 36526.5);
    EXPECT_EQ(SerialToDateTime(36526.5), noon);
    EXPECT_EQ(SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(Rounding, HalfEven)
{
    struct Case { double x; long long r; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {1e9 + 0.5, 1000000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Round(c.x), c.r) << c.x;
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
}
