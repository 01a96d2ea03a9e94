// The wildcard matcher against a straightforward reference (the memoised recursion it
// replaced): the same answer on a table of patterns and on many random small ones, and hostile
// inputs that the reference could not take in time or memory.

#include "store/TextHelpers.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace corvanel;

namespace
{

// One character of a set, with "\" escapes; advances i.
char16_t readSetChar(const QString &p, qsizetype &i)
{
    // A backslash at the end of the pattern has nothing after it and is taken as itself. An
    // escaped character without a code, such as "\]", stands for itself.
    char16_t c = p[i].unicode();
    if (c == u'\\' && i + 1 < p.size()) {
        const char16_t n = p[i + 1].unicode();
        i += 2;
        switch (n) {
        case u'b':
            return 8;
        case u'e':
            return 27;
        case u'f':
            return 12;
        case u'n':
            return 10;
        case u'r':
            return 13;
        case u't':
            return 9;
        case u'v':
            return 11;
        default:
            return n;
        }
    }
    ++i;
    return c;
}

// Matches one character against the set that starts after "[" at s. Returns the index after
// the closing "]", or -1 when the set has no "]".
qsizetype matchSet(const QString &p, qsizetype s, char16_t ch, bool &matched)
{
    qsizetype i = s;
    bool negate = false;
    bool member = false;
    // In a negated set, '^' itself also counts as a member, so "[^abc]" does not match '^' and
    // "[^]" matches any character but '^'.
    if (i < p.size() && p[i] == QLatin1Char('^')) {
        negate = true;
        member = ch == u'^';
        ++i;
    }
    for (;;) {
        if (i >= p.size())
            return -1;
        // A ']' right after "[" or "[^" closes the set, so "[]" matches nothing.
        if (p[i] == QLatin1Char(']'))
            break;
        const char16_t lo = readSetChar(p, i);
        // A '-' just before ']' is a plain member, so "[a-]" matches 'a' and '-'. A range whose
        // low end is above its high end matches nothing.
        if (i + 1 < p.size() && p[i] == QLatin1Char('-') && p[i + 1] != QLatin1Char(']')) {
            ++i;
            const char16_t hi = readSetChar(p, i);
            if (lo <= hi && ch >= lo && ch <= hi)
                member = true;
        } else if (ch == lo) {
            member = true;
        }
    }
    matched = negate ? !member : member;
    return i + 1;
}

// Memoised recursion over (pattern position, text position). The memo holds (pattern length + 1) ×
// (text length + 1) cells: -1 is not yet known, 0 or 1 is the answer. A 10004-character pattern
// over a 1 MB text would need about ten billion cells.
class ReferenceMatcher
{
  public:
    ReferenceMatcher(const QString &pattern, const QString &text)
        : p(pattern), t(text), width(text.size() + 1), memo((pattern.size() + 1) * width, -1)
    {
    }

    bool match(qsizetype pi, qsizetype ti)
    {
        // The pattern's end matches only at the text's end. This case is not stored in the memo.
        if (pi == p.size())
            return ti == t.size();
        signed char &m = memo[pi * width + ti];
        if (m < 0)
            m = compute(pi, ti) ? 1 : 0;
        return m == 1;
    }

  private:
    bool compute(qsizetype pi, qsizetype ti)
    {
        const char16_t c = p[pi].unicode();
        const bool atEnd = ti >= t.size();
        switch (c) {
        case u'*':
            // A star that ends the pattern takes the rest of the text at once.
            if (pi == p.size() - 1)
                return true;
            // Otherwise the star tries each length from empty up to the rest of the text.
            for (qsizetype k = ti; k <= t.size(); ++k)
                if (match(pi + 1, k))
                    return true;
            return false;
        case u'?':
            return !atEnd && match(pi + 1, ti + 1);
        case u'#':
            // '#' takes one ASCII digit and '_' takes one space.
            return !atEnd && t[ti] >= QLatin1Char('0') && t[ti] <= QLatin1Char('9') && match(pi + 1, ti + 1);
        case u'_':
            return !atEnd && t[ti] == QLatin1Char(' ') && match(pi + 1, ti + 1);
        case u'[': {
            if (atEnd)
                return false;
            bool in = false;
            // A set without ']' yields -1 and fails the match, so "[a" matches no text.
            const qsizetype next = matchSet(p, pi + 1, t[ti].unicode(), in);
            return next >= 0 && in && match(next, ti + 1);
        }
        default:
            return !atEnd && t[ti].unicode() == c && match(pi + 1, ti + 1);
        }
    }

    // The matcher keeps references, so the strings must outlive it. referenceMatch keeps both in
    // scope for the whole call.
    const QString &p;
    const QString &t;
    qsizetype width;
    std::vector<signed char> memo;
};

bool referenceMatch(const QString &pattern, const QString &text)
{
    ReferenceMatcher m(pattern, text);
    return m.match(0, 0);
}

TEST(PatternMatch, AgreesWithTheReferenceOnATableOfPatterns)
{
    const char *patterns[] = {"",    "*",     "**",     "?",       "a",         "a*",      "*a",
                              "*a*", "a?c",   "a*c",    "*a*b*c*", "#",         "##*",     "_",
                              "a_b", "[abc]", "[^abc]", "[a-c]*",  "*[x-z]",    "[\\]]",   "[\\t]",
                              "[a",  "[^]",   "[]",     "*[^a]*",  "a*a*a*a*b", "?*?",     "*?*?*",
                              "\\*", "[a-]",  "[-a]",   "*#_*",    "ab*ab",     "*ab*ab*", "[^^]"};
    const char *texts[] = {"",   "a",   "b",    "ab",    "abc",   "aXc",  "aaab", "aaaa", "a b",
                           "a1", "1",   "12x",  " ",     "]",     "\\",   "\t",   "\\*",  "-",
                           "^",  "xyz", "abab", "abcab", "ab ab", "a\tb", "zzz",  "ba",   "a-b"};
    for (const char *p : patterns)
        for (const char *t : texts) {
            const QString pattern = QString::fromUtf8(p), text = QString::fromUtf8(t);
            EXPECT_EQ(MatchPattern(pattern, text), referenceMatch(pattern, text)) << p << " ~ " << t;
        }
}

TEST(PatternMatch, AgreesWithTheReferenceOnRandomPatterns)
{
    // A fixed seed makes a failing pair appear again on every run.
    std::mt19937 random(20261213);
    const QString patternChars = QStringLiteral("ab*?#_[]^-\\1 ");
    // The text letters include ']', '^' and '-', so the edge cases of sets are met often.
    const QString textChars = QStringLiteral("ab1 -]^");
    const auto pick = [&](const QString &from, int maxLength) {
        QString s;
        // The length is drawn from 0 to maxLength, so empty patterns and texts occur too.
        const int n = int(random() % unsigned(maxLength + 1));
        for (int i = 0; i < n; ++i)
            s.append(from.at(qsizetype(random() % unsigned(from.size()))));
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const QString pattern = pick(patternChars, 8), text = pick(textChars, 10);
        ASSERT_EQ(MatchPattern(pattern, text), referenceMatch(pattern, text))
            << pattern.toStdString() << " ~ " << text.toStdString();
    }
}

TEST(PatternMatch, HostileSizesAreAnswered)
{
    // Seventeen stars over a megabyte, and a term of ten thousand characters over a megabyte
    // word: answered (the reference would need minutes, or term x text bytes).
    const QString text = QString(1 << 20, u'a');
    // The text has no 'b', so the pattern must fail; the next line must match with one star fewer
    // before the last 'a'.
    EXPECT_FALSE(MatchPattern(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), text));
    EXPECT_TRUE(MatchPattern(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a"), text));
    // 10001 'a's, any one character, then 'b'. No 'b' exists, so the long term is never found.
    const QString longTerm = QString(10001, u'a') + QStringLiteral("?b");
    EXPECT_FALSE(MatchPattern(QStringLiteral("*") + longTerm + QStringLiteral("*"), text));
    EXPECT_EQ(ContainsSearchTerm(text, QString(10000, u'a') + QStringLiteral("?"), false), 1);
    EXPECT_EQ(ContainsSearchTerm(text, longTerm, false), 0);
}

} // namespace
