// The wildcard matcher against a straightforward reference (the memoised recursion it
// replaced): the same answer on a table of patterns and on many random small ones, and hostile
// inputs that the reference could not take in time or memory.

#include "store/base/TextHelpers.h"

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
    if (i < p.size() && p[i] == QLatin1Char('^')) {
        negate = true;
        member = ch == u'^';
        ++i;
    }
    for (;;) {
        if (i >= p.size())
            return -1;
        if (p[i] == QLatin1Char(']'))
            break;
        const char16_t lo = readSetChar(p, i);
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

class ReferenceMatcher
{
  public:
    ReferenceMatcher(const QString &pattern, const QString &text)
        : p(pattern), t(text), width(text.size() + 1), memo((pattern.size() + 1) * width, -1)
    {
    }

    bool match(qsizetype pi, qsizetype ti)
    {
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
            if (pi == p.size() - 1)
                return true;
            for (qsizetype k = ti; k <= t.size(); ++k)
                if (match(pi + 1, k))
                    return true;
            return false;
        case u'?':
            return !atEnd && match(pi + 1, ti + 1);
        case u'#':
            return !atEnd && t[ti] >= QLatin1Char('0') && t[ti] <= QLatin1Char('9') && match(pi + 1, ti + 1);
        case u'_':
            return !atEnd && t[ti] == QLatin1Char(' ') && match(pi + 1, ti + 1);
        case u'[': {
            if (atEnd)
                return false;
            bool in = false;
            const qsizetype next = matchSet(p, pi + 1, t[ti].unicode(), in);
            return next >= 0 && in && match(next, ti + 1);
        }
        default:
            return !atEnd && t[ti].unicode() == c && match(pi + 1, ti + 1);
        }
    }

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

// The search term as it was first written: each place of the core grown into a span, the span
// matched, and on a miss the span removed from a padded copy and the core looked for again from
// the start. Plain but quadratic; the search must give its answers.
bool isWildChar(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') ||
           c == QLatin1Char('_');
}

QString referenceTermCore(const QString &term)
{
    QString core = term;
    for (qsizetype open = core.indexOf(QLatin1Char('[')); open >= 0;
         open = core.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = core.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        core.replace(open, close - open + 1, QStringLiteral("?"));
    }
    for (;;) {
        qsizetype pos = core.indexOf(QLatin1Char('*'));
        if (pos < 0) {
            pos = -1;
            for (QChar w : {QLatin1Char('?'), QLatin1Char('#'), QLatin1Char('_')}) {
                const qsizetype q = core.indexOf(w);
                if (q >= 0 && (pos < 0 || q < pos))
                    pos = q;
            }
        }
        if (pos < 0)
            return core;
        if (pos + 1 > core.size() / 2)
            core = core.left(pos);
        else
            core = core.mid(pos + 1);
    }
}

int referenceContainsSearchTerm(const QString &text, const QString &term, bool wholeWord)
{
    bool wild = false;
    QString extension;
    for (QChar c : term) {
        if (isWildChar(c))
            wild = true;
        else if (!c.isLetterOrNumber() && !extension.contains(c))
            extension.append(c);
    }
    QString padded = QLatin1Char(' ') + text + QLatin1Char(' ');
    const auto isAlnum = [](QChar c) { return c.isLetterOrNumber(); };
    if (!wild) {
        if (term.isEmpty())
            return 0;
        for (qsizetype pos = padded.indexOf(term); pos >= 0; pos = padded.indexOf(term, pos + 1)) {
            if (!wholeWord)
                return 1;
            const qsizetype after = pos + term.size();
            if ((pos == 0 || !isAlnum(padded[pos - 1])) &&
                (after >= padded.size() || !isAlnum(padded[after])))
                return 1;
        }
        return 0;
    }
    const QString core = referenceTermCore(term);
    int before = 0, after = 0;
    if (term.contains(QLatin1Char('_'))) {
        const qsizetype corePos = core.isEmpty() ? -1 : term.indexOf(core);
        for (qsizetype i = 0; i < term.size(); ++i)
            if (term[i] == QLatin1Char('_'))
                ++(corePos >= 0 && i < corePos ? before : after);
    }
    QString pattern = term;
    if (!wholeWord) {
        if (!pattern.startsWith(QLatin1Char('*')))
            pattern.prepend(QLatin1Char('*'));
        if (!pattern.endsWith(QLatin1Char('*')))
            pattern.append(QLatin1Char('*'));
    }
    if (core.isEmpty())
        return 0;
    const auto grows = [&](QChar c, int &blanksTaken, int blanksAllowed) {
        if (isAlnum(c) || extension.contains(c))
            return true;
        if (c == QLatin1Char(' ') && blanksTaken < blanksAllowed) {
            ++blanksTaken;
            return true;
        }
        return false;
    };
    for (qsizetype pos = padded.indexOf(core); pos >= 0; pos = padded.indexOf(core)) {
        qsizetype b = pos, e = pos + core.size();
        int taken = 0;
        while (b > 0 && grows(padded[b - 1], taken, before))
            --b;
        taken = 0;
        while (e < padded.size() && grows(padded[e], taken, after))
            ++e;
        if (referenceMatch(pattern, padded.mid(b, e - b)))
            return 1;
        padded.remove(b, e - b);
    }
    return 0;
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
    std::mt19937 random(20261213);
    const QString patternChars = QStringLiteral("ab*?#_[]^-\\1 ");
    const QString textChars = QStringLiteral("ab1 -]^");
    const auto pick = [&](const QString &from, int maxLength) {
        QString s;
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

// The search term against the plain search it replaced, on random texts of words, blanks and
// punctuation and random terms with every wildcard, as whole words and anywhere. The texts are
// short enough for the reference's memo grid and long enough for many places of the core.
TEST(PatternMatch, SearchTermAgreesWithTheReferenceOnRandomTexts)
{
    std::mt19937 random(4650);
    const QString termChars = QStringLiteral("abab*?#_[]^-1 .");
    const QString textChars = QStringLiteral("aabbb1  -.]^");
    const auto pick = [&](const QString &from, int minLength, int maxLength) {
        QString s;
        const int n = minLength + int(random() % unsigned(maxLength - minLength + 1));
        for (int i = 0; i < n; ++i)
            s.append(from.at(qsizetype(random() % unsigned(from.size()))));
        return s;
    };
    // A span that grows back over the blank where an earlier span was taken out, into the text
    // before it: found only there.
    EXPECT_EQ(referenceContainsSearchTerm(QStringLiteral("a  z x x"), QStringLiteral("__x"), false), 1);
    EXPECT_EQ(ContainsSearchTerm(QStringLiteral("a  z x x"), QStringLiteral("__x"), false), 1);
    int found = 0, missed = 0;
    for (int round = 0; round < 60000; ++round) {
        // Every third term is blanks around a short core, which is where spans grow the furthest.
        QString term = pick(termChars, 1, 7);
        if (round % 3 == 0)
            term = QString(qsizetype(random() % 3), u'_') + pick(QStringLiteral("ab1"), 1, 2) +
                   QString(qsizetype(random() % 3), u'_') + (random() % 2 ? QStringLiteral("*") : QString());
        const QString text = pick(textChars, 0, 60);
        const bool whole = random() % 2 == 0;
        const int expected = referenceContainsSearchTerm(text, term, whole);
        ASSERT_EQ(ContainsSearchTerm(text, term, whole), expected)
            << term.toStdString() << " in \"" << text.toStdString() << "\"" << (whole ? " (whole word)" : "");
        ++(expected ? found : missed);
    }
    // Both answers are common, so the comparison says something about each.
    EXPECT_GT(found, 4000);
    EXPECT_GT(missed, 4000);
}

TEST(PatternMatch, HostileSizesAreAnswered)
{
    // Seventeen stars over a megabyte, and a term of ten thousand characters over a megabyte
    // word: answered (the reference would need minutes, or term x text bytes).
    const QString text = QString(1 << 20, u'a');
    EXPECT_FALSE(MatchPattern(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), text));
    EXPECT_TRUE(MatchPattern(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a"), text));
    const QString longTerm = QString(10001, u'a') + QStringLiteral("?b");
    EXPECT_FALSE(MatchPattern(QStringLiteral("*") + longTerm + QStringLiteral("*"), text));
    EXPECT_EQ(ContainsSearchTerm(text, QString(10000, u'a') + QStringLiteral("?"), false), 1);
    EXPECT_EQ(ContainsSearchTerm(text, longTerm, false), 0);
    // Many places of the core that all fail: every short word of two megabytes is looked at once.
    QString words;
    for (int i = 0; words.size() < (2 << 20); ++i)
        words += (i % 3 == 0 ? QStringLiteral("the ") : QStringLiteral("that "));
    EXPECT_EQ(ContainsSearchTerm(words, QStringLiteral("th*qz"), true), 0);
    EXPECT_EQ(ContainsSearchTerm(words + QStringLiteral("thqz"), QStringLiteral("th*qz"), true), 1);
}

} // namespace
