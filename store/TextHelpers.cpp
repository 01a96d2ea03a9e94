/*
 * String helpers for tab fields, blank trimming, repeated replacement, CRLF encoding, word
 * counting and search. MatchPattern matches a whole text against a wildcard pattern.
 * ContainsSearchTerm uses it for terms with wildcards: termCore finds the term's literal core,
 * each hit of that core grows into a word-like span, and the pattern is tested on the span.
 * ParseCellRange reads spreadsheet-style cell ranges. The functions keep no state between calls.
 */
#include "store/TextHelpers.h"

#include "platform/text/Cp1252.h"

#include <vector>

namespace corvanel
{

// Fields are 1-based and n below 1 counts as 1: "a\tb\tc" gives "b" for 2, "c" for 3 and an empty
// string for 4.
QString GetTabField(const QString &line, int n)
{
    if (n < 1)
        n = 1;
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            return QString();
        start = tab + 1;
    }
    const qsizetype end = line.indexOf(QLatin1Char('\t'), start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

// Only U+0020 is trimmed; tabs and other whitespace stay.
QString TrimSpaces(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

void TrimInPlace(QString &text)
{
    text = TrimSpaces(text);
}

// Replaces every occurrence and searches the result again, so occurrences formed by a replacement
// are replaced too: "aaaa" with "aa" to "a" becomes "a", not "aa". An empty old text returns the
// text unchanged.
QString ReplaceText(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString result = text;
    qsizetype pos = result.indexOf(oldText);
    if (pos < 0)
        return result;
    // When the new text contains the old one, a further search would find the inserted text again,
    // so only the first occurrence is replaced.
    if (newText.contains(oldText)) {
        result.replace(pos, oldText.size(), newText);
        return result;
    }
    // Searching again from the start finds nothing before pos - |old| + 1: the text before the
    // replaced spot is unchanged and held no occurrence. Rewrites that would grow for ever
    // (possible when a replacement builds new occurrences around itself) stop at a bound.
    const qsizetype limit = std::max<qsizetype>(text.size(), 1) * 64 + 1024 * 1024;
    while (pos >= 0) {
        result.replace(pos, oldText.size(), newText);
        if (result.size() > limit)
            break;
        pos = result.indexOf(oldText, std::max<qsizetype>(0, pos - oldText.size() + 1));
    }
    return result;
}

// Each CRLF pair becomes one LineBreakChar, while a lone CR or LF is kept. DecodeLineBreaks
// reverses this, so a round trip is exact only when the text held no LineBreakChar to begin with.
QString EncodeLineBreaks(const QString &text)
{
    QString r = text;
    r.replace(QLatin1String("\r\n"), QString(QChar(LineBreakChar)));
    return r;
}

QString DecodeLineBreaks(const QString &text)
{
    QString r = text;
    r.replace(QChar(LineBreakChar), QLatin1String("\r\n"));
    return r;
}

QString BoolToTF(bool flag)
{
    return flag ? QStringLiteral("T") : QStringLiteral("F");
}

QString IfThenText(bool condition, const QString &whenTrue, const QString &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

// ASCII digits, '$' and any Unicode letter count; other digits and the underscore do not.
bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'$' || c.isLetter();
}

// Counts the places where a run of word characters ends, and the appended blank ends a word at the
// very end, so "ab, c" counts 2. CRLF and every control character become blanks, and clean
// receives that text trimmed of blanks.
int CountWords(const QString &text, QString *clean)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.append(QLatin1Char(' '));
    int count = 0;
    bool prevWord = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].unicode() < 32)
            s[i] = QLatin1Char(' ');
        const bool w = IsWordChar(s[i]);
        if (prevWord && !w)
            ++count;
        prevWord = w;
    }
    if (clean)
        *clean = TrimSpaces(s);
    return count;
}

// A match needs a non-letter or the text's edge on both sides. Digits count as borders, so "ab" is
// found in "1ab2", and every start is tried, overlapping ones included.
bool ContainsWholeWord(const QString &word, const QString &text)
{
    if (word.isEmpty())
        return false;
    for (qsizetype pos = text.indexOf(word); pos >= 0; pos = text.indexOf(word, pos + 1)) {
        const qsizetype after = pos + word.size();
        const bool beforeOk = pos == 0 || !text[pos - 1].isLetter();
        const bool afterOk = after >= text.size() || !text[after].isLetter();
        if (beforeOk && afterOk)
            return true;
    }
    return false;
}

namespace
{

// One character of a set, with "\" escapes; advances i.
char16_t readSetChar(const QString &p, qsizetype &i)
{
    // The escapes \b \e \f \n \r \t \v give their control codes, and any other escaped character
    // stands for itself, so "\]" is a literal ']'. A backslash at the pattern's end is literal.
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
    // A leading ^ negates the set; '^' itself starts as a member, so a negated set never matches
    // '^'.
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
        // "a-z" is a range and a '-' just before ']' is literal; a reversed range such as "z-a"
        // matches nothing.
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

// Matches the whole text against the pattern, case-sensitively: '*' matches any run, '?' one
// character, '#' one ASCII digit, '_' one blank, "[...]" one character of a set, and anything else
// itself. Each pattern and text position pair is computed once. It keeps references, so pattern
// and text must outlive it.
class PatternMatcher
{
  public:
    PatternMatcher(const QString &pattern, const QString &text)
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
            // A trailing '*' matches any rest at once; otherwise each split from ti to the end is
            // tried.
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
            // An unclosed '[' (next is -1) matches nothing.
            return next >= 0 && in && match(next, ti + 1);
        }
        default:
            return !atEnd && t[ti].unicode() == c && match(pi + 1, ti + 1);
        }
    }

    const QString &p;
    const QString &t;
    qsizetype width;
    // One cell per pattern and text position, (|p|+1)·(|t|+1) in all: -1 unknown, 0 no match, 1
    // match.
    std::vector<signed char> memo;
};

// '_' is a wildcard here; ']' is not.
bool isWildChar(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') ||
           c == QLatin1Char('_');
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The literal core of a wild term (see ContainsSearchTerm).
QString termCore(const QString &term)
{
    QString core = term;
    // Each bracketed set stands for one character.
    for (qsizetype open = core.indexOf(QLatin1Char('[')); open >= 0;
         open = core.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = core.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        core.replace(open, close - open + 1, QStringLiteral("?"));
    }
    // Cuts at the first '*', or if there is none at the first of ?, #, _. A cut past half the
    // length keeps the part before it, otherwise the part after: "*abc?" becomes "abc?" and then
    // "abc", and "ab*c" becomes "ab".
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
        const qsizetype onePos = pos + 1; // 1-based position
        if (onePos > core.size() / 2)
            core = core.left(pos);
        else
            core = core.mid(pos + 1);
    }
}

} // namespace

bool MatchPattern(const QString &pattern, const QString &text)
{
    PatternMatcher m(pattern, text);
    return m.match(0, 0);
}

// Returns 1 when text holds term, else 0. Term characters that are neither wildcards nor letters
// or digits are collected as extra word characters for wild matching.
int ContainsSearchTerm(const QString &text, const QString &term, bool wholeWord)
{
    bool wild = false;
    QString extension;
    for (QChar c : term) {
        if (isWildChar(c))
            wild = true;
        else if (!isAsciiAlnum(c) && !c.isLetterOrNumber() && !extension.contains(c))
            extension.append(c);
    }

    // Blanks at both ends give a word at the text's edges a neighbour, both for whole-word borders
    // and for '_' blanks.
    QString padded = QLatin1Char(' ') + text + QLatin1Char(' ');
    const auto isAlnum = [](QChar c) { return c.isLetterOrNumber(); };

    if (!wild) {
        if (term.isEmpty())
            return 0;
        // A plain term is a substring search; with wholeWord its neighbours must not be letters or
        // digits.
        for (qsizetype pos = padded.indexOf(term); pos >= 0; pos = padded.indexOf(term, pos + 1)) {
            if (!wholeWord)
                return 1;
            const qsizetype after = pos + term.size();
            const bool beforeOk = pos == 0 || !isAlnum(padded[pos - 1]);
            const bool afterOk = after >= padded.size() || !isAlnum(padded[after]);
            if (beforeOk && afterOk)
                return 1;
        }
        return 0;
    }

    const QString core = termCore(term);
    int before = 0, after = 0;
    // Each '_' before the core allows one blank when growing to the left, and each other one to
    // the right: "_ab*" has core "ab" and one blank before.
    if (term.contains(QLatin1Char('_'))) {
        const qsizetype corePos = core.isEmpty() ? -1 : term.indexOf(core);
        for (qsizetype i = 0; i < term.size(); ++i)
            if (term[i] == QLatin1Char('_')) {
                if (corePos >= 0 && i < corePos)
                    ++before;
                else
                    ++after;
            }
    }
    QString pattern = term;
    // Without wholeWord the pattern may match anywhere inside the grown span.
    if (!wholeWord) {
        if (!pattern.startsWith(QLatin1Char('*')))
            pattern.prepend(QLatin1Char('*'));
        if (!pattern.endsWith(QLatin1Char('*')))
            pattern.append(QLatin1Char('*'));
    }
    // A term made only of wildcards, such as "*", finds nothing.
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

    // Each hit of the core grows into a span of letters, digits, extra characters and allowed
    // blanks, which the pattern must match whole. A failed span is removed and the search restarts
    // at the beginning, so each round shrinks the text.
    for (qsizetype pos = padded.indexOf(core); pos >= 0; pos = padded.indexOf(core)) {
        qsizetype b = pos, e = pos + core.size(); // span [b, e)
        int taken = 0;
        while (b > 0 && grows(padded[b - 1], taken, before))
            --b;
        taken = 0;
        while (e < padded.size() && grows(padded[e], taken, after))
            ++e;
        if (MatchPattern(pattern, padded.mid(b, e - b)))
            return 1;
        padded.remove(b, e - b);
    }
    return 0;
}

// Reads "B3:D10" as zero-based rows 2 to 9 and columns 1 to 3, and rejects a range without a
// colon. Columns take up to three letters, "AB" being 28 before the zero-based shift.
bool ParseCellRange(const QString &range, int &firstRow, int &firstColumn, int &lastRow, int &lastColumn)
{
    const QString r = range.toUpper();
    const qsizetype colon = r.indexOf(QLatin1Char(':'));
    const QString first = TrimSpaces(colon < 0 ? QString() : r.left(colon));
    const QString last = TrimSpaces(colon < 0 ? r : r.mid(colon + 1));
    if (first.isEmpty() || last.isEmpty())
        return false;

    const auto isLetter = [](const QString &s, int i) {
        return i < s.size() && s[i] >= QLatin1Char('A') && s[i] <= QLatin1Char('Z');
    };
    const auto cell = [&](const QString &s, int &row, int &column) {
        const auto code = [&](int i) { return int(s[i].unicode()) - 64; };
        int letters;
        if (!isLetter(s, 1)) {
            column = code(0);
            letters = 1;
        } else if (!isLetter(s, 2)) {
            column = code(0) * 26 + code(1);
            letters = 2;
        } else {
            column = code(0) * 676 + code(1) * 26 + code(2);
            letters = 3;
        }
        bool ok = false;
        row = s.mid(letters).toInt(&ok);
        if (!ok)
            row = 0;
        // Row and column become zero-based; an unreadable row becomes -1.
        --row;
        --column;
        return ok;
    };
    const bool okFirst = cell(first, firstRow, firstColumn);
    const bool okLast = cell(last, lastRow, lastColumn);
    // Requires both rows to parse, the first cell to lie at or after A1, and the last column to be
    // at most 255.
    return okFirst && okLast && firstColumn >= 0 && firstRow >= 0 && lastColumn <= 255;
}

} // namespace corvanel
