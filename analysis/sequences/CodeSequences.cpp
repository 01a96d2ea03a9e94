#include "analysis/sequences/CodeSequences.h"

#include "analysis/numeric/Missing.h"
#include "analysis/numeric/Probability.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>
#include <set>
#include <tuple>

namespace corvanel
{

namespace
{

constexpr char16_t ObjectUnit = u'\uFFFC';
constexpr char16_t BlockUnits[] = {u'\u2029', u'\u2028', u'\uFDD0', u'\uFDD1'};

bool IsBlockUnit(char16_t c)
{
    return std::find(std::begin(BlockUnits), std::end(BlockUnits), c) != std::end(BlockUnits);
}

} // namespace

DocumentGaps::DocumentGaps(QStringView units)
{
    const int n = int(units.size());
    m_chars.assign(std::size_t(n) + 1, 0);
    m_runStarts.assign(std::size_t(n) + 1, 0);
    m_nextShown.assign(std::size_t(n) + 1, n);
    m_letter.assign(std::size_t(n), 0);
    bool previousLetter = false;
    for (int p = 0; p < n; ++p) {
        const char16_t c = units[p].unicode();
        const bool shown = c != ObjectUnit;
        const bool letter = shown && units[p].isLetter();
        m_letter[std::size_t(p)] = letter;
        // Paragraph ends and line breaks are CR LF in the plain text: no counted character.
        const bool counted = shown && c > 31 && !IsBlockUnit(c);
        m_chars[std::size_t(p) + 1] = m_chars[std::size_t(p)] + (counted ? 1 : 0);
        const bool start = letter && !previousLetter;
        m_runStarts[std::size_t(p) + 1] = m_runStarts[std::size_t(p)] + (start ? 1 : 0);
        if (shown)
            previousLetter = letter;
    }
    for (int p = n - 1; p >= 0; --p)
        m_nextShown[std::size_t(p)] = units[p].unicode() != ObjectUnit ? p : m_nextShown[std::size_t(p) + 1];
}

int DocumentGaps::clamp(int pos) const
{
    return std::clamp(pos, 0, int(m_chars.size()) - 1);
}

int DocumentGaps::characters(int from, int to) const
{
    if (m_chars.empty())
        return 0;
    from = clamp(from);
    to = clamp(to);
    return to > from ? m_chars[std::size_t(to)] - m_chars[std::size_t(from)] : 0;
}

int DocumentGaps::words(int from, int to) const
{
    if (m_chars.empty())
        return 0;
    from = clamp(from);
    to = clamp(to);
    if (to <= from)
        return 0;
    int runs = m_runStarts[std::size_t(to)] - m_runStarts[std::size_t(from)];
    // A run that began before `from` still shows as a run of the range's text.
    const int first = m_nextShown[std::size_t(from)];
    if (first < to && m_letter[std::size_t(first)] &&
        m_runStarts[std::size_t(first) + 1] == m_runStarts[std::size_t(first)])
        ++runs;
    return runs;
}

CodeSequenceSearch::CodeSequenceSearch(SequenceOptions options) : m_options(std::move(options)) {}

bool CodeSequenceSearch::allowedFirst(const QString &code) const
{
    return m_options.anyFirst || m_options.firstCodes.contains(code);
}

bool CodeSequenceSearch::allowedSecond(const QString &code) const
{
    return m_options.anySecond || m_options.secondCodes.contains(code);
}

int CodeSequenceSearch::codeId(const QString &code)
{
    const auto it = m_codeIds.constFind(code);
    if (it != m_codeIds.cend())
        return *it;
    const int id = int(m_codes.size());
    m_codeIds.insert(code, id);
    m_codes.push_back(code);
    m_counts.push_back(0);
    m_isFirst.push_back(allowedFirst(code));
    m_isSecond.push_back(allowedSecond(code));
    return id;
}

int CodeSequenceSearch::frequency(const QString &code) const
{
    const auto it = m_codeIds.constFind(code);
    return it == m_codeIds.cend() ? 0 : m_counts[std::size_t(*it)];
}

const std::map<QString, int> &CodeSequenceSearch::codeFrequencies() const
{
    if (m_frequencyDirty) {
        m_frequency.clear();
        for (std::size_t id = 0; id < m_codes.size(); ++id)
            if (m_counts[id] > 0)
                m_frequency.emplace(m_codes[id], m_counts[id]);
        m_frequencyDirty = false;
    }
    return m_frequency;
}

void CodeSequenceSearch::addDocument(const AnalysisDocument &document, const DocumentGaps *gaps)
{
    const std::vector<AnalysisSegment> &segs = document.segments;
    const std::size_t n = segs.size();
    std::vector<std::size_t> byStart(n);
    std::iota(byStart.begin(), byStart.end(), std::size_t(0));
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return segs[a].startPos < segs[b].startPos; });
    static const DocumentGaps noGaps;
    const DocumentGaps &g = gaps ? *gaps : noGaps;
    const SequenceSeparator type = m_options.separatorType;
    // The code of every segment as a number, looked up once.
    std::vector<int> ids(n);
    for (std::size_t k = 0; k < n; ++k) {
        ids[k] = codeId(segs[k].code);
        ++m_counts[std::size_t(ids[k])];
    }
    if (n > 0)
        m_frequencyDirty = true;
    // Each segment of the document is stored once, when it first takes part in a pair.
    std::vector<int> stored(n, -1);
    const auto keep = [&](std::size_t k) {
        if (stored[k] < 0) {
            const AnalysisSegment &s = segs[k];
            stored[k] = int(m_segments.size());
            m_segments.push_back(
                {document.recNo, document.field, ids[k], s.startPos, s.endPos, s.name, s.text});
        }
        return stored[k];
    };

    for (std::size_t i = 0; i < n; ++i) {
        const AnalysisSegment &a = segs[i];
        if (!m_isFirst[std::size_t(ids[i])])
            continue;
        const int r = m_options.canOverlap ? a.startPos : a.endPos;
        auto it = std::upper_bound(byStart.begin(), byStart.end(), r,
                                   [&](int value, std::size_t k) { return value < segs[k].startPos; });
        // Ends of the segments passed so far (all start after r), for the code distance: a
        // heap with the smallest end on top.
        std::vector<int> &ends = m_ends;
        ends.clear();
        int between = 0;
        for (; it != byStart.end(); ++it) {
            const AnalysisSegment &b = segs[*it];
            int distance = 0;
            switch (type) {
            case SequenceSeparator::Characters:
                distance = g.characters(a.endPos, b.startPos);
                break;
            case SequenceSeparator::Words:
                distance = g.words(a.endPos, b.startPos);
                break;
            case SequenceSeparator::Paragraphs:
                distance = b.startPara - a.endPara;
                break;
            case SequenceSeparator::Codes:
                while (!ends.empty() && ends.front() < b.startPos) {
                    std::pop_heap(ends.begin(), ends.end(), std::greater<int>());
                    ends.pop_back();
                    ++between;
                }
                distance = between;
                ends.push_back(b.endPos);
                std::push_heap(ends.begin(), ends.end(), std::greater<int>());
                break;
            }
            // Every distance grows with the second segment's start: none further on is nearer.
            if (m_options.maximum && distance > m_options.separators)
                break;
            if (!m_isSecond[std::size_t(ids[*it])])
                continue;
            const int first = keep(i);
            m_hits.push_back({first, keep(*it)});
        }
    }
}

int CodeSequenceSearch::secondCodeTotal() const
{
    int total = 0;
    for (std::size_t id = 0; id < m_codes.size(); ++id)
        if (m_isSecond[id])
            total += m_counts[id];
    return total;
}

void SequenceTest(int k, int n, double p, double &z, double &probability)
{
    const double e = n * p;
    const double variance = e * (1 - p);
    z = variance > 0 ? (k - e) / std::sqrt(variance) : MissingDouble;
    double prob = MissingDouble;
    const double upper = BinomialUpperTail(k, n, p);
    if (k > e) {
        prob = upper;
    } else {
        const double point = BinomialPointProb(k, n, p);
        if (upper != MissingDouble && point != MissingDouble)
            prob = std::clamp(1 - upper + point, 0.0, 1.0);
    }
    if (prob == MissingDouble && z != MissingDouble)
        prob = NormalTailProb(z);
    probability = prob;
}

std::vector<SequencePair> CodeSequenceSearch::pairs() const
{
    // Distinct first and second segments of every pair of codes, by segment index.
    struct Counts {
        std::vector<int> firsts, seconds;
    };
    const std::size_t codes = m_codes.size();
    // The pairs by key a * codes + b: in a table of every pair when the codes are not too
    // many, else in a map; both are read in the order of their keys.
    const bool dense = codes <= 256;
    std::vector<Counts> table(dense ? codes * codes : 0);
    std::map<std::size_t, Counts> sparse;
    std::vector<int> events(codes, 0);
    for (const SequenceHit &h : m_hits) {
        const std::size_t a = std::size_t(m_segments[std::size_t(h.first)].code);
        const std::size_t b = std::size_t(m_segments[std::size_t(h.second)].code);
        Counts &c = dense ? table[a * codes + b] : sparse[a * codes + b];
        c.firsts.push_back(h.first);
        c.seconds.push_back(h.second);
        ++events[a];
    }
    std::vector<std::pair<std::size_t, Counts *>> byPair;
    if (dense) {
        for (std::size_t k = 0; k < table.size(); ++k)
            if (!table[k].firsts.empty())
                byPair.emplace_back(k, &table[k]);
    } else {
        for (auto &[k, c] : sparse)
            byPair.emplace_back(k, &c);
    }
    const auto distinct = [](std::vector<int> &v) {
        std::sort(v.begin(), v.end());
        return int(std::unique(v.begin(), v.end()) - v.begin());
    };
    const int total = secondCodeTotal();
    const auto frequency = [&](const QString &code) { return this->frequency(code); };
    const auto percent = [](double part, double whole) {
        return whole > 0 ? part / whole * 100 : MissingDouble;
    };
    std::vector<SequencePair> result;
    for (auto &[key, pairCounts] : byPair) {
        Counts &counts = *pairCounts;
        SequencePair row;
        row.codeA = m_codes[key / codes];
        row.codeB = m_codes[key % codes];
        row.freqA = frequency(row.codeA);
        row.freqB = frequency(row.codeB);
        row.freqBgivenA = distinct(counts.firsts);
        row.freqAgivenB = distinct(counts.seconds);
        row.firstCodeEvents = events[key / codes];
        row.percentOfA = percent(row.freqBgivenA, row.freqA);
        row.percentOfB = percent(row.freqAgivenB, row.freqB);
        row.percentEvents = percent(row.freqAgivenB, row.firstCodeEvents);
        const double p = total > 0 ? double(row.freqB) / total : 0;
        if (total > 0) {
            SequenceTest(row.freqAgivenB, row.firstCodeEvents, p, row.z, row.probability);
        } else {
            row.z = MissingDouble;
            row.probability = MissingDouble;
        }
        result.push_back(row);
    }
    const auto key = [](const SequencePair &r) { return r.codeA + QLatin1Char('\t') + r.codeB; };
    std::vector<std::pair<QString, std::size_t>> keys;
    keys.reserve(result.size());
    for (std::size_t i = 0; i < result.size(); ++i)
        keys.emplace_back(key(result[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    std::vector<SequencePair> sorted;
    sorted.reserve(result.size());
    for (const auto &k : keys)
        sorted.push_back(result[k.second]);
    return sorted;
}

} // namespace corvanel
