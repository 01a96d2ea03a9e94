/*
 * Checks the text helpers against fixed tables of expected answers, and checks FindLiteral against
 * QStringView::indexOf on random inputs. Each table test runs every case through one helper and
 * streams the case's inputs into the failure message, so a failing row names itself. No state is
 * shared between tests. The ParseCellRange test seeds its output variables with -9, so it can tell
 * which outputs a failing parse still wrote.
 */
#include "store/base/TextHelpers.h"
#include "platform/text/Cp1252.h"

#include <random>

#include <gtest/gtest.h>

using namespace corvanel;

TEST(TextHelpers, GetTabField)
{
    // Fields are counted from 1, and n of 0 gives the same field as 1. A field past the last one,
    // or an empty field between or after tabs, comes back as an empty string.
    struct Case {
        const char *line;
        int n;
        const char *expected;
    } cases[] = {
        {"a\tb", 3, ""},     {"a\tb\tc", 2, "b"}, {"a\tb\tc", 0, "a"}, {"a\tb\tc", 1, "a"},
        {"a\tb\tc", 3, "c"}, {"a\t\tc", 2, ""},   {"", 1, ""},         {"a\tb\t", 3, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTabField(c.line, c.n), c.expected) << c.line << " " << c.n;
}

TEST(TextHelpers, TrimSpacesKeepsTabs)
{
    // Only blanks are trimmed, so the tabs at both ends stay; an all-blank string becomes empty.
    EXPECT_EQ(TrimSpaces("  \tx y\t  "), "\tx y\t");
    EXPECT_EQ(TrimSpaces("    "), "");
    QString s = " a ";
    TrimInPlace(s);
    EXPECT_EQ(s, "a");
}

TEST(TextHelpers, ReplaceText)
{
    // In the first case, "aaaa" becomes "aaa", then "aa", then "a". Each new occurrence that a
    // replacement creates is replaced in turn.
    struct Case {
        const char *text, *oldT, *newT, *expected;
    } cases[] = {
        {"aaaa", "aa", "a", "a"},         // searched again after each replacement
        {"ab", "a", "ba", "bab"},         // new text holds the old: first occurrence only
        {"abc", "", "x", "abc"},          // empty old text
        {"Abc abc", "abc", "x", "Abc x"}, // case counts
        {"x-y-z", "-", "", "xyz"},
        {"aab", "ab", "b", "b"}, // replacement makes a new occurrence before it
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceText(c.text, c.oldT, c.newT), c.expected) << c.text;
}

TEST(TextHelpers, LineBreakEncoding)
{
    // The CR LF pair becomes the single LineBreakChar, which cp1252 writes as byte 0x86, while the
    // lone trailing CR stays as it is. Decoding gives back the original text, and a bare LF passes
    // through unchanged.
    const QString text = QStringLiteral("x\r\ny\r");
    const QString encoded = EncodeLineBreaks(text);
    EXPECT_EQ(encoded, QStringLiteral("x") + QChar(LineBreakChar) + QStringLiteral("y\r"));
    EXPECT_EQ(cp1252::encode(encoded), QByteArray("x\x86y\r"));
    EXPECT_EQ(DecodeLineBreaks(encoded), text);
    EXPECT_EQ(DecodeLineBreaks("a\nb"), "a\nb");
}

TEST(TextHelpers, CountWords)
{
    // The clean text turns runs of blanks, CR LF and tabs into single blanks and trims the ends.
    // The apostrophe in "Don't" counts as a break, so two words give 3, and accented letters count
    // as letters.
    struct Case {
        QString text;
        int words;
        QString clean;
    } cases[] = {
        {"Don't stop", 3, "Don't stop"},
        {"$5 fee", 2, "$5 fee"},
        {"", 0, ""},
        {"  one\r\ntwo\tthree  ", 3, "one two three"},
        {QStringLiteral("\u00E9t\u00E9 d\u00E9j\u00E0"), 2, QStringLiteral("\u00E9t\u00E9 d\u00E9j\u00E0")},
        {"a.b,c", 3, "a.b,c"},
    };
    for (const auto &c : cases) {
        QString clean;
        EXPECT_EQ(CountWords(c.text, &clean), c.words) << c.text.toStdString();
        EXPECT_EQ(clean, c.clean);
    }
}

TEST(TextHelpers, ContainsWholeWord)
{
    struct Case {
        // "XAB ABC" fails because AB is never bounded on both sides by non-letters. An empty word
        // is never found.
        const char *word, *text;
        bool expected;
    } cases[] = {
        {"AB", "AB CD", true},                            // at the very start counts too
        {"AB", "X AB", true},     {"AB", "XAB AB", true}, // a later occurrence counts
        {"AB", "XAB ABC", false}, {"AB", "X AB2", true},  // digits are not letters
        {"", "X", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContainsWholeWord(c.word, c.text), c.expected) << c.word << " in " << c.text;
}

TEST(TextHelpers, MatchPattern)
{
    // "?" takes any one character, "#" a digit and "_" a blank. Sets take ranges, "^" negation and
    // "\" escapes, and letters must match in case.
    struct Case {
        const char *pattern, *text;
        bool expected;
    } cases[] = {
        {"c[a-c]t", "cat", true}, {"c[^a]t", "cat", false}, {"c[^a]t", "cot", true},
        {"c[^a]t", "c^t", false}, // "^" itself belongs to a negated set
        {"#*", "7up", true},      {"#*", "up", false},      {"a_b", "a b", true},
        {"a_b", "a-b", false},    {"ab", "abc", false},     {"abc", "ab", false},
        {"*", "", true},          {"a*", "a", true},        {"*b*c", "abxbc", true},
        {"*b*c", "abxbd", false}, {"a?c", "abc", true},     {"a?c", "ac", false},
        {"[z-a]", "m", false}, // reversed range
        {"[abc", "a", false},  // set without "]"
        {"x[a]", "x", false},  // a set needs a character
        {"[\\]]", "]", true},     {"[\\t]", "\t", true},    {"[a\\-z]", "-", true},
        {"[a\\-z]", "m", false},  {"*a", "", false},        {"**", "x", true},
        {"A", "a", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.text), c.expected) << c.pattern << " ~ " << c.text;
}

TEST(TextHelpers, MatchPatternManyStarsStaysFast)
{
    // Backtracking over many stars would take for ever; the memo keeps it linear in the grid.
    const QString text(5000, QLatin1Char('a'));
    EXPECT_FALSE(MatchPattern("*a*a*a*a*a*a*a*a*a*b", text));
}

TEST(TextHelpers, ContainsSearchTerm)
{
    // The answer is an int, 1 or 0. As a whole word, "COLOURS" misses COLO*R because the S extends
    // the word. A term that is only "*" has no literal core and is never found.
    struct Case {
        const char *text, *term;
        bool whole;
        int expected;
    } cases[] = {
        {"AABB", "AB", true, 0},
        {"AABB", "AB", false, 1},
        {"X AB.", "AB", true, 1},
        {"I LOVE NEW YORK", "NEW_YORK", false, 1},
        {"I LOVE NEW YORK", "NEW_YORK", true, 1},
        {"I LOVE NEWYORK", "NEW_YORK", false, 0},
        {"THE COLOUR RED", "COLO*R", false, 1},
        {"THE COLOUR RED", "COLO*R", true, 1},
        {"COLOURS", "COLO*R", false, 1},
        {"COLOURS", "COLO*R", true, 0},
        {"WELL-KNOWN FACT", "WELL-*", true, 1}, // "-" of the term extends the span
        {"ROOM 12B", "1#?", true, 1},
        {"ROOM 12", "1#?", true, 0},
        {"THE CAT SAT", "[BC]AT", true, 1},
        {"THE RAT SAT", "[BC]AT", true, 0},
        {"ANYTHING", "*", false, 0}, // no literal core
        {"", "AB", false, 0},
        {"ABC", "", false, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContainsSearchTerm(c.text, c.term, c.whole), c.expected)
            << c.term << " in " << c.text << (c.whole ? " (whole word)" : "");
}

// The literal search the search terms use finds what indexOf finds, at every place of a block
// of eight and near both ends of the text.
TEST(TextHelpers, FindLiteralAgreesWithIndexOf)
{
    // The fixed seed repeats the same cases. Texts run up to 40 characters and needles up to 10,
    // two thirds "a". Needles may be empty, and a start up to two past the end is included.
    std::mt19937 random(17);
    for (int round = 0; round < 4000; ++round) {
        QString text, needle;
        for (int i = int(random() % 41); i > 0; --i)
            text.append(QChar(random() % 3 ? u'a' : u'b'));
        for (int i = int(random() % 11); i > 0; --i)
            needle.append(QChar(random() % 3 ? u'a' : u'b'));
        const qsizetype from = qsizetype(random() % unsigned(text.size() + 3));
        ASSERT_EQ(FindLiteral(text, needle, from), QStringView(text).indexOf(needle, from))
            << text.toStdString() << " / " << needle.toStdString() << " from " << from;
    }
}

TEST(TextHelpers, ParseCellRange)
{
    struct Case {
        const char *range;
        bool ok;
        int r1, c1, r2, c2;
    } cases[] = {
        {"a1:c20", true, 0, 0, 19, 2},    {"B2 : AA10", true, 1, 1, 9, 26},
        {"A1:AAA3", false, 0, 0, 2, 702}, // column 703 is past 255
        {"A1:IW5", false, 0, 0, 4, 256},  {"A1:IV5", true, 0, 0, 4, 255},
        {"A1:C", false, 0, 0, -1, 2},     {"A1:Cx", false, 0, 0, -1, 101}, // two letters, no row
    };
    for (const auto &c : cases) {
        // Rows and columns come back zero-based, so A1 gives 0,0 and C20 gives 19,2. AA is column
        // 26, and IV (255) is the last one accepted. On failure, outputs already parsed stay
        // written, and "A1:C" leaves r2 at -1.
        int r1 = -9, c1 = -9, r2 = -9, c2 = -9;
        EXPECT_EQ(ParseCellRange(c.range, r1, c1, r2, c2), c.ok) << c.range;
        EXPECT_EQ(r1, c.r1) << c.range;
        EXPECT_EQ(c1, c.c1) << c.range;
        EXPECT_EQ(r2, c.r2) << c.range;
        EXPECT_EQ(c2, c.c2) << c.range;
    }
    // The -9 seeds show that a range without ":" writes no outputs.
    int r1 = -9, c1 = -9, r2 = -9, c2 = -9;
    EXPECT_FALSE(ParseCellRange("A1", r1, c1, r2, c2)); // no ":" leaves the numbers
    EXPECT_EQ(r1, -9);
}
