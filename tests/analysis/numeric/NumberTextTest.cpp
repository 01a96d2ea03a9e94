#include "analysis/numeric/NumberText.h"
#include "analysis/numeric/Missing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace corvanel;

namespace
{

// Sets DropLeadingZero for the life of the object.
struct LeadingZeroMode {
    explicit LeadingZeroMode(bool drop) : saved(DropLeadingZero) { DropLeadingZero = drop; }
    ~LeadingZeroMode() { DropLeadingZero = saved; }
    bool saved;
};

struct FormatCase {
    double value;
    unsigned width, decimals;
    bool dropLeadingZero;
    const char *separator;
    const char *expected;
};

} // namespace

TEST(FormatNumber, Table)
{
    const FormatCase cases[] = {
        // Missing and not finite: blanks.
        {MissingDouble, 8, 3, true, ".", "        "},
        {std::nan(""), 4, 1, true, ".", "    "},
        // Below 1: the leading zero goes while DropLeadingZero is set.
        {0.25, 6, 3, true, ".", "  .250"},
        {0.25, 6, 3, false, ".", " 0.250"},
        {-0.25, 6, 3, true, ".", " -.250"},
        {0.0, 6, 2, true, ".", "   .00"},
        {0.0, 6, 2, false, ".", "  0.00"},
        {-0.0, 5, 1, false, ".", "  0.0"},
        {0.9996, 6, 3, true, ".", " 1.000"},
        // Digits that do not fit are cut, not rounded; a point left at the end goes.
        {123.456, 6, 3, true, ".", " 123.4"},
        {-5, 4, 0, true, ".", "  -5"},
        {123.45, 5, 2, true, ".", "  123"},
        {123456.789, 8, 2, true, ".", "  123456"},
        {-98765.4321, 7, 3, true, ".", " -98765"},
        {0.5, 3, 3, false, ".", "0.500"}, // below 1 nothing is cut; the text is never cut
        // Whole numbers too long for the width: scientific, exponent shortened.
        {123456, 5, 0, true, ".", "1.2E+5"},
        {-1234567, 6, 0, true, ".", "-1.2E+6"},
        {1.5e20, 10, 2, true, ".", " 1.500E+20"},
        // From 1e36 on: scientific from the start, exponent without "+" and leading zeros.
        {1e40, 10, 2, true, ".", "    1.0E40"},
        {1e40, 6, 2, true, ".", "  1E40"},
        {-2.5e50, 8, 3, true, ".", " -2.5E50"},
        {-2.7e50, 7, 3, true, ".", "  -3E50"},
        // The caller's separator.
        {1.5, 6, 2, true, ",", "  1,50"},
        {-0.125, 6, 3, true, ",", " -,125"},
        {2.25, 6, 2, true, "\xC2\xB7",
         "  2\xC2\xB7"
         "25"}, // a separator outside ASCII counts as one
        {1.5e20, 10, 2, true, ",", " 1,500E+20"},
    };
    for (const auto &c : cases) {
        LeadingZeroMode mode(c.dropLeadingZero);
        EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals, c.separator), c.expected)
            << c.value << " width " << c.width << " decimals " << c.decimals;
    }
}

TEST(FormatNumber, DropLeadingZeroStartsTrue)
{
    EXPECT_TRUE(DropLeadingZero);
}

TEST(Padding, Table)
{
    struct Case {
        const char *text;
        unsigned width;
        const char *right, *left;
    } cases[] = {
        {"abc", 5, "abc  ", "  abc"},
        {"abcdef", 4, "abcd", "abcd"},
        {"", 2, "  ", "  "},
        {"xy", 0, "", ""},
        {"\xC3\xA9t\xC3\xA9", 4, "\xC3\xA9t\xC3\xA9 ", " \xC3\xA9t\xC3\xA9"}, // "été": 3 characters
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t", "\xC3\xA9t"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PadRight(c.text, c.width), c.right) << c.text << " " << c.width;
        EXPECT_EQ(PadLeft(c.text, c.width), c.left) << c.text << " " << c.width;
    }
}
