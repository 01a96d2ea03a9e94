#include "store/base/TextHelpers.h"

#include "platform/text/Cp1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace corvanel
{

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

QString ReplaceText(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString result = text;
    qsizetype pos = result.indexOf(oldText);
    if (pos < 0)
        return result;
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

int CountWords(QStringView text)
{
    // Line breaks and control characters are no word characters: the runs are the words.
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool w = IsWordChar(c);
        count += w && !inWord;
        inWord = w;
    }
    return count;
}

int CountWords(const QString &text, QString *clean)
{
    if (!clean)
        return CountWords(QStringView(text));
    // One pass: CR LF and every control character become one space each, a word is counted where
    // it ends (the end of the text ends one too), and the spaces at both ends are cut off.
    const qsizetype n = text.size();
    const QChar *in = text.constData();
    QString s(n, Qt::Uninitialized);
    QChar *out = s.data();
    int count = 0;
    bool prevWord = false;
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = in[i];
        if (c.unicode() < 32) {
            if (c.unicode() == '\r' && i + 1 < n && in[i + 1].unicode() == '\n')
                ++i;
            c = QLatin1Char(' ');
        }
        const bool w = IsWordChar(c);
        if (prevWord && !w)
            ++count;
        prevWord = w;
        *out++ = c;
    }
    if (prevWord)
        ++count;
    QChar *begin = s.data();
    qsizetype b = 0, e = out - begin;
    while (b < e && begin[b] == QLatin1Char(' '))
        ++b;
    while (e > b && begin[e - 1] == QLatin1Char(' '))
        --e;
    if (b > 0)
        std::memmove(begin, begin + b, std::size_t(e - b) * sizeof(QChar));
    s.truncate(e - b);
    *clean = std::move(s);
    return count;
}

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

// One step of a pattern: "*", or a test of exactly one character.
struct PatternStep {
    enum Kind { Star, Any, Digit, Blank, Set, BadSet, Literal } kind;
    char16_t literal = 0;
    qsizetype setStart = 0; // index after "[" for a set
};

std::vector<PatternStep> patternSteps(const QString &p)
{
    std::vector<PatternStep> steps;
    for (qsizetype i = 0; i < p.size();) {
        const char16_t c = p[i].unicode();
        switch (c) {
        case u'*':
            if (steps.empty() || steps.back().kind != PatternStep::Star) // "**" is "*"
                steps.push_back({PatternStep::Star});
            ++i;
            break;
        case u'?':
            steps.push_back({PatternStep::Any});
            ++i;
            break;
        case u'#':
            steps.push_back({PatternStep::Digit});
            ++i;
            break;
        case u'_':
            steps.push_back({PatternStep::Blank});
            ++i;
            break;
        case u'[': {
            bool unused = false;
            const qsizetype next = matchSet(p, i + 1, 0, unused);
            if (next < 0) {
                // A set without "]" matches nothing, and nothing after it counts.
                steps.push_back({PatternStep::BadSet});
                return steps;
            }
            steps.push_back({PatternStep::Set, 0, i + 1});
            i = next;
            break;
        }
        default:
            steps.push_back({PatternStep::Literal, c});
            ++i;
        }
    }
    return steps;
}

bool stepMatches(const PatternStep &step, const QString &p, char16_t ch)
{
    switch (step.kind) {
    case PatternStep::Any:
        return true;
    case PatternStep::Digit:
        return ch >= u'0' && ch <= u'9';
    case PatternStep::Blank:
        return ch == u' ';
    case PatternStep::Set: {
        bool in = false;
        matchSet(p, step.setStart, ch, in);
        return in;
    }
    case PatternStep::Literal:
        return ch == step.literal;
    case PatternStep::Star:
    case PatternStep::BadSet:
        return false;
    }
    return false;
}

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

namespace
{

// Per character met: the steps of a run it passes, one bit per step.
using StepMasks = std::unordered_map<char16_t, std::vector<quint64>>;

// The leftmost place at or after `from` where a run of one-character steps matches the text,
// -1 when none: a bit-parallel scan (bit j of the state says that steps 0..j match the text
// ending here), so the work grows with text x steps / 64 and never restarts.
qsizetype findRun(const std::vector<PatternStep> &run, const QString &pattern, QStringView text,
                  qsizetype from, StepMasks &masks)
{
    const std::size_t length = run.size();
    if (length == 0)
        return from;
    const std::size_t words = (length + 63) / 64;
    const auto maskOf = [&](char16_t ch) -> const std::vector<quint64> & {
        auto it = masks.find(ch);
        if (it != masks.end())
            return it->second;
        std::vector<quint64> m(words, 0);
        for (std::size_t j = 0; j < length; ++j)
            if (stepMatches(run[j], pattern, ch))
                m[j / 64] |= quint64(1) << (j % 64);
        return masks.emplace(ch, std::move(m)).first->second;
    };
    std::vector<quint64> state(words, 0);
    const std::size_t last = length - 1;
    for (qsizetype i = from; i < text.size(); ++i) {
        const std::vector<quint64> &m = maskOf(text[i].unicode());
        quint64 carry = 1; // a match may start at every character
        for (std::size_t w = 0; w < words; ++w) {
            const quint64 next = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & m[w];
            carry = next;
        }
        if (state[last / 64] & (quint64(1) << (last % 64)))
            return i - qsizetype(last);
    }
    return -1;
}

bool runMatchesAt(const std::vector<PatternStep> &run, const QString &pattern, QStringView text, qsizetype at)
{
    if (at < 0 || at + qsizetype(run.size()) > text.size())
        return false;
    for (std::size_t j = 0; j < run.size(); ++j)
        if (!stepMatches(run[j], pattern, text[at + qsizetype(j)].unicode()))
            return false;
    return true;
}

} // namespace

// A pattern read once and matched against many texts: its runs of one-character steps between
// the stars. What it learns of the characters it meets is kept by the caller (one map per run).
class CompiledPattern
{
  public:
    explicit CompiledPattern(const QString &pattern) : m_pattern(pattern), m_runs(1)
    {
        for (const PatternStep &st : patternSteps(pattern)) {
            if (st.kind == PatternStep::BadSet) {
                m_bad = true; // a set without "]" matches nothing
                break;
            }
            if (st.kind == PatternStep::Star)
                m_runs.emplace_back();
            else
                m_runs.back().push_back(st);
        }
    }

    // The runs between the stars are placed in order: the first at the start, the last at the
    // end, each other one at its leftmost place after the one before (a later place never helps
    // the runs after it). No search restarts, so hostile patterns and texts stay near linear.
    bool matches(QStringView text, std::vector<StepMasks> &masks) const
    {
        if (m_bad)
            return false;
        const qsizetype n = text.size();
        if (m_runs.size() == 1) // no star: the whole text, character by character
            return qsizetype(m_runs[0].size()) == n && runMatchesAt(m_runs[0], m_pattern, text, 0);
        const std::vector<PatternStep> &first = m_runs.front();
        const std::vector<PatternStep> &lastRun = m_runs.back();
        if (!runMatchesAt(first, m_pattern, text, 0))
            return false;
        if (masks.size() < m_runs.size())
            masks.resize(m_runs.size());
        qsizetype at = qsizetype(first.size());
        for (std::size_t r = 1; r + 1 < m_runs.size(); ++r) {
            const qsizetype found = findRun(m_runs[r], m_pattern, text, at, masks[r]);
            if (found < 0)
                return false;
            at = found + qsizetype(m_runs[r].size());
        }
        const qsizetype tail = n - qsizetype(lastRun.size());
        return tail >= at && runMatchesAt(lastRun, m_pattern, text, tail);
    }

  private:
    QString m_pattern;
    std::vector<std::vector<PatternStep>> m_runs;
    bool m_bad = false;
};

bool MatchPattern(const QString &pattern, const QString &text)
{
    std::vector<StepMasks> masks;
    return CompiledPattern(pattern).matches(text, masks);
}

qsizetype FindLiteral(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype n = text.size(), m = needle.size();
    from = std::max<qsizetype>(from, 0);
    if (m == 0)
        return from <= n ? from : -1;
    if (m > n - from)
        return -1;
    const char16_t *h = text.utf16();
    const char16_t *w = needle.utf16();
    const char16_t first = w[0], last = w[m - 1];
    const auto sameMiddle = [&](qsizetype at) {
        return m <= 2 || std::memcmp(h + at + 1, w + 1, std::size_t(m - 2) * sizeof(char16_t)) == 0;
    };
    const qsizetype lastStart = n - m;
    qsizetype i = from;
#if defined(__SSE2__)
    // Eight places at a time: those whose first and last units are the needle's (a pair of units
    // rarely met together), each then compared whole.
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    for (; i + 7 <= lastStart; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1));
        unsigned both =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, firsts), _mm_cmpeq_epi16(b, lasts))));
        while (both) {
            const int bit = __builtin_ctz(both);
            const qsizetype at = i + bit / 2;
            if (sameMiddle(at))
                return at;
            both &= ~(3u << bit);
        }
    }
#endif
    for (; i <= lastStart; ++i)
        if (h[i] == first && h[i + m - 1] == last && sameMiddle(i))
            return i;
    return -1;
}

SearchTerm::SearchTerm(const QString &term, bool wholeWord) : m_term(term), m_wholeWord(wholeWord)
{
    for (QChar c : term) {
        if (isWildChar(c))
            m_wild = true;
        else if (!isAsciiAlnum(c) && !c.isLetterOrNumber() && !m_extension.contains(c))
            m_extension.append(c);
    }
    if (!m_wild) {
        m_core = term;
        return;
    }
    m_core = termCore(term);
    if (term.contains(QLatin1Char('_'))) {
        const qsizetype corePos = m_core.isEmpty() ? -1 : term.indexOf(m_core);
        for (qsizetype i = 0; i < term.size(); ++i)
            if (term[i] == QLatin1Char('_')) {
                if (corePos >= 0 && i < corePos)
                    ++m_before;
                else
                    ++m_after;
            }
    }
    QString pattern = term;
    if (!wholeWord) {
        if (!pattern.startsWith(QLatin1Char('*')))
            pattern.prepend(QLatin1Char('*'));
        if (!pattern.endsWith(QLatin1Char('*')))
            pattern.append(QLatin1Char('*'));
    }
    m_pattern = std::make_unique<CompiledPattern>(pattern);
}

SearchTerm::~SearchTerm() = default;
SearchTerm::SearchTerm(SearchTerm &&) noexcept = default;
SearchTerm &SearchTerm::operator=(SearchTerm &&) noexcept = default;

bool SearchTerm::in(QStringView text, SearchTermScratch &scratch) const
{
    QString &padded = scratch.padded;
    padded.resize(text.size() + 2);
    QChar *d = padded.data();
    d[0] = QLatin1Char(' ');
    if (!text.isEmpty())
        std::memcpy(d + 1, text.data(), std::size_t(text.size()) * sizeof(QChar));
    d[text.size() + 1] = QLatin1Char(' ');
    return inPadded(padded, scratch);
}

bool SearchTerm::inPadded(QStringView padded, SearchTermScratch &scratch) const
{
    const auto isAlnum = [](QChar c) { return c.isLetterOrNumber(); };

    if (!m_wild) {
        if (m_term.isEmpty())
            return false;
        for (qsizetype pos = FindLiteral(padded, m_term); pos >= 0;
             pos = FindLiteral(padded, m_term, pos + 1)) {
            if (!m_wholeWord)
                return true;
            const qsizetype after = pos + m_term.size();
            const bool beforeOk = pos == 0 || !isAlnum(padded[pos - 1]);
            const bool afterOk = after >= padded.size() || !isAlnum(padded[after]);
            if (beforeOk && afterOk)
                return true;
        }
        return false;
    }
    if (m_core.isEmpty())
        return false;

    const auto grows = [&](QChar c, int &blanksTaken, int blanksAllowed) {
        if (isAlnum(c) || m_extension.contains(c))
            return true;
        if (c == QLatin1Char(' ') && blanksTaken < blanksAllowed) {
            ++blanksTaken;
            return true;
        }
        return false;
    };

    // Each place of the core is grown into a span (the characters of words and of the term around
    // it, and as many blanks on each side as the term has "_" there); a span that does not match
    // the pattern is taken out of the text and the core is looked for again. The text with the
    // spans taken out is kept as pieces of the padded text (kept, in order) followed by all of it
    // from cur on, so nothing is copied or moved. A place of the core never spans two pieces: the
    // characters where a span stopped growing are none the core holds. A span may grow back over
    // the pieces, across the places where earlier spans were taken out.
    auto &kept = scratch.kept; // pieces [first, second)
    kept.clear();
    qsizetype cur = 0;
    QString &span = scratch.span;
    for (qsizetype pos = FindLiteral(padded, m_core); pos >= 0; pos = FindLiteral(padded, m_core, cur)) {
        qsizetype e = pos + m_core.size(); // span [b, e), and before b the pieces it reaches into
        int taken = 0;
        while (e < padded.size() && grows(padded[e], taken, m_after))
            ++e;
        taken = 0;
        qsizetype b = pos;
        while (b > cur && grows(padded[b - 1], taken, m_before))
            --b;
        std::size_t whole = kept.size(); // pieces from here on are taken whole
        qsizetype cut = -1;              // where the span begins in piece whole - 1, if it reaches it
        if (b == cur) {
            while (whole > 0) {
                const auto &piece = kept[whole - 1];
                qsizetype q = piece.second;
                while (q > piece.first && grows(padded[q - 1], taken, m_before))
                    --q;
                if (q > piece.first) {
                    if (q < piece.second)
                        cut = q;
                    break;
                }
                --whole;
            }
        }
        bool match;
        if (cut < 0 && whole == kept.size()) {
            match = m_pattern->matches(padded.sliced(b, e - b), scratch.masks);
        } else {
            span.clear();
            if (cut >= 0)
                span.append(padded.sliced(cut, kept[whole - 1].second - cut));
            for (std::size_t k = whole; k < kept.size(); ++k)
                span.append(padded.sliced(kept[k].first, kept[k].second - kept[k].first));
            span.append(padded.sliced(cur, e - cur));
            match = m_pattern->matches(span, scratch.masks);
        }
        if (match)
            return true;
        kept.resize(whole);
        if (cut >= 0)
            kept.back().second = cut;
        if (b > cur)
            kept.emplace_back(cur, b);
        cur = e;
    }
    return false;
}

int ContainsSearchTerm(const QString &text, const QString &term, bool wholeWord)
{
    SearchTermScratch scratch;
    return SearchTerm(term, wholeWord).in(text, scratch) ? 1 : 0;
}

QString CutForMessage(const QString &value, int limit)
{
    if (value.size() <= limit)
        return value;
    return value.left(qMax(0, limit - 1)) + QChar(0x2026);
}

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
        --row;
        --column;
        return ok;
    };
    const bool okFirst = cell(first, firstRow, firstColumn);
    const bool okLast = cell(last, lastRow, lastColumn);
    return okFirst && okLast && firstColumn >= 0 && firstRow >= 0 && lastColumn <= 255;
}

} // namespace corvanel
