/*
 * Turns the codings of two or more chosen coders into agreement weights and statistics.
 * AgreementData::addDocument is called once per document. It finds overlap groups by a sort and a
 * sweep, adds the overlap criterion's agree and disagree weights per code, keeps per-case counts
 * and words per coder, and appends one AgreementSegment per kept coding. flat() builds a cached
 * flat list of the case-code entries, and every addDocument marks that cache stale.
 * ComputeAgreementTable reads only the collected data, through flat() for the first three criteria
 * or through agree and disagree for the overlap criterion, and takes each statistic from
 * AgreementStatistic.
 */
#include "analysis/agreement/Agreement.h"

#include "analysis/numeric/Missing.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace corvanel
{

// All three statistics start from the observed agreement po, the share of the absence and presence
// weight in all weight. Example with absent 3, present 5, disagree 2: h is 10 and po is 0.8, so
// free marginal gives (0.8 - 0.5) / 0.5 = 0.6.
double AgreementStatistic(AgreementStatisticKind kind, double absent, double present, double disagree)
{
    const double h = absent + present + disagree;
    if (h == 0)
        return MissingDouble;
    const double po = (absent + present) / h;
    switch (kind) {
    case AgreementStatisticKind::FreeMarginal:
        return (po - 0.5) / 0.5;
    case AgreementStatisticKind::ScottsPi: {
        // Expected agreement pe comes from the pooled shares of presence (a) and absence (b), with
        // each disagreement counted half on either side. For 3, 5, 2: a = 0.6, b = 0.4, pe = 0.52,
        // so pi = (0.8 - 0.52) / 0.48, about 0.583.
        const double a = (present + disagree / 2) / h;
        const double b = (absent + disagree / 2) / h;
        const double pe = a * a + b * b;
        // pe is 1 when all the weight falls on one side, and the formula would then divide by
        // zero.
        if (pe == 1)
            return MissingDouble;
        return (po - pe) / (1 - pe);
    }
    case AgreementStatisticKind::Alpha: {
        // For 3, 5, 2: d = 8 × 12 = 96, so alpha = 1 - 2 × 19 / 96, about 0.604. d is zero when
        // there is no disagreement and one of the two agreement weights is zero, for example
        // presence only.
        const double d = (2 * absent + disagree) * (2 * present + disagree);
        if (d == 0)
            return MissingDouble;
        return 1 - disagree * (2 * h - 1) / d;
    }
    }
    // Reached only by a kind value outside the three enumerators.
    return -9;
}

// Segments are half-open, so [0, 10) and [10, 20), which touch at 10, share nothing and give 0.
// Example: [0, 10) and [2, 10) give a shorter length of 8 over a span of 10, which is 80.
double SegmentOverlapPercent(int s1, int e1, int s2, int e2)
{
    if (s2 >= e1 || e2 <= s1)
        return 0;
    const double shorter = std::min(e1 - s1, e2 - s2);
    const double span = std::max(e1, e2) - std::min(s1, s2);
    return span > 0 ? shorter / span * 100 : 0;
}

AgreementData::AgreementData(const QStringList &codes, const QStringList &coders, double overlapPercent)
    : m_coders(coders.mid(0, MaxAgreementCoders)), m_threshold(overlapPercent)
{
    m_codes = codes;
    // The sort is stable, so codes that differ only in case keep their given order.
    std::stable_sort(m_codes.begin(), m_codes.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    for (int i = 0; i < m_codes.size(); ++i)
        m_codeByKey.emplace(m_codes.at(i).toUpper(), i);
    // One overlap weight slot per code, each starting at zero.
    m_agree.assign(std::size_t(m_codes.size()), 0);
    m_disagree.assign(std::size_t(m_codes.size()), 0);
}

int AgreementData::codeIndex(const QString &code) const
{
    // The lookup ignores case by upper-casing the code. It gives -1 for a code that is not in the
    // codebook.
    const auto it = m_codeByKey.find(code.toUpper());
    return it == m_codeByKey.end() ? -1 : it->second;
}

int AgreementData::coderIndex(const QString &coder) const
{
    // A linear scan over at most MaxAgreementCoders names. The first case-insensitive match wins,
    // and the result is -1 when the coder is not chosen.
    for (int i = 0; i < m_coders.size(); ++i)
        if (QString::compare(m_coders.at(i), coder, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void AgreementData::addDocument(const AnalysisDocument &document)
{
    // One kept coding. The pointer into document.segments is used only during this call. grouped
    // marks a coding already taken into an earlier coding's set.
    struct Location {
        const AnalysisSegment *segment;
        int code;
        int coder;
        int group = 0;
        bool grouped = false;
    };
    std::vector<Location> locations;
    // Bit c is set when chosen coder c has at least one kept coding. Coder indexes stay below
    // MaxAgreementCoders, so the bits fit.
    std::uint32_t coderSet = 0;
    for (const AnalysisSegment &s : document.segments) {
        const int code = codeIndex(s.code);
        const int coder = coderIndex(s.coder);
        if (code < 0 || coder < 0)
            continue;
        locations.push_back({&s, code, coder});
        coderSet |= 1u << coder;
    }
    const int n = std::popcount(coderSet);
    // A document coded by fewer than two distinct chosen coders adds nothing: no segments, no case
    // totals and no weights.
    if (n < 2)
        return;
    // New data makes any cached flat list stale, so the next flat() call rebuilds it.
    m_flat.valid = false;

    // Overlap groups: a location joins the group of the first earlier location (in document
    // order) that overlaps it by at least the threshold. The sweep over the locations sorted by
    // start meets every overlapping pair once.
    const std::size_t count = locations.size();
    std::vector<std::size_t> byStart(count);
    std::iota(byStart.begin(), byStart.end(), std::size_t(0));
    // The sort is stable, so locations with equal starts keep their document order.
    std::stable_sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
        return locations[a].segment->startPos < locations[b].segment->startPos;
    });
    constexpr std::size_t none = std::size_t(-1);
    std::vector<std::size_t> firstPartner(count, none);
    std::vector<std::size_t> active;
    for (std::size_t k : byStart) {
        const AnalysisSegment &sk = *locations[k].segment;
        // A location that ends at or before this start cannot overlap this location. It also
        // cannot overlap any later one, because later starts are no smaller.
        std::erase_if(active, [&](std::size_t j) { return locations[j].segment->endPos <= sk.startPos; });
        for (std::size_t j : active) {
            const AnalysisSegment &sj = *locations[j].segment;
            const double percent = SegmentOverlapPercent(sj.startPos, sj.endPos, sk.startPos, sk.endPos);
            // An empty segment gives 0 percent. The percent <= 0 test keeps it out of any group
            // even when the threshold is 0.
            if (percent <= 0 || percent < m_threshold)
                continue;
            // The partner is the earlier of the two in document order, not in start order.
            // firstPartner keeps the smallest such index.
            const std::size_t early = std::min(j, k), late = std::max(j, k);
            if (firstPartner[late] == none || early < firstPartner[late])
                firstPartner[late] = early;
        }
        active.push_back(k);
    }
    for (std::size_t i = 0; i < count; ++i)
        locations[i].group = firstPartner[i] == none ? ++m_groupCounter : locations[firstPartner[i]].group;

    // Case totals: coders and words of the case's shared documents.
    CaseTotals &totals = m_cases[document.recNo];
    totals.coders |= coderSet;
    totals.words += document.words;

    // Appends the row for the segment list and adds one coding and its words to the coder's slot
    // of the (record, code) entry. The row's agreeWith and disagreeWith are filled later for the
    // whole set.
    const auto record = [&](const Location &l) {
        AgreementSegment row;
        row.recNo = document.recNo;
        row.field = document.field;
        row.startPos = l.segment->startPos;
        row.endPos = l.segment->endPos;
        row.code = l.code;
        row.coder = l.coder;
        row.group = l.group;
        row.name = l.segment->name;
        row.text = l.segment->text;
        m_segments.push_back(std::move(row));
        CaseCodeData &data = m_caseCodes[{document.recNo, l.code}];
        ++data.counts[std::size_t(l.coder)];
        data.words[std::size_t(l.coder)] += l.segment->words;
    };

    // Same-code codings of other coders in one group agree; the document's coders missing from
    // the group disagree.
    std::map<std::pair<int, int>, std::vector<std::size_t>> buckets; // (group, code) -> locations
    for (std::size_t i = 0; i < count; ++i)
        buckets[{locations[i].group, locations[i].code}].push_back(i);
    for (std::size_t i = 0; i < count; ++i) {
        Location &l = locations[i];
        if (l.grouped)
            continue;
        const std::size_t firstRow = m_segments.size();
        std::vector<int> gathered{l.coder};
        record(l);
        for (std::size_t m : buckets[{l.group, l.code}]) {
            Location &other = locations[m];
            // A member is taken only once (grouped), only when it comes after i, and only when its
            // coder differs from l's coder. It is not compared with the coders already gathered.
            if (m <= i || other.grouped || other.coder == l.coder)
                continue;
            other.grouped = true;
            gathered.push_back(other.coder);
            record(other);
        }
        // p counts the codings in the set and n counts the document's coders. Example with n = 3
        // and p = 2: disagree grows by (3 - 2) × 2 = 2 and agree by 2 × 1 = 2. A lone coding (p =
        // 1) adds 2 to disagree only.
        const double p = double(gathered.size());
        if (p < n)
            m_disagree[std::size_t(l.code)] += (n - p) * p;
        if (p > 1)
            m_agree[std::size_t(l.code)] += p * (p - 1);
        std::uint32_t present = 0;
        for (int c : gathered)
            present |= 1u << c;
        // Every row just recorded for this set, l's own row included, lists the other gathered
        // coders and the document's coders missing from the set.
        for (std::size_t r = firstRow; r < m_segments.size(); ++r) {
            AgreementSegment &row = m_segments[r];
            for (int c : gathered)
                if (c != row.coder)
                    row.agreeWith.push_back(c);
            for (int c = 0; c < m_coders.size(); ++c)
                if ((coderSet & ~present) & (1u << c))
                    row.disagreeWith.push_back(c);
        }
    }
}

std::map<std::pair<int, int>, CaseCodeData> AgreementData::caseCodes() const
{
    // Works on a copy, so the stored entries keep their zero coders and words. at() finds every
    // record, because addDocument creates the case totals before it adds entries for that case.
    std::map<std::pair<int, int>, CaseCodeData> result = m_caseCodes;
    for (auto &[key, data] : result) {
        const CaseTotals &totals = m_cases.at(key.first);
        data.coders = totals.coders;
        data.documentWords = totals.words;
    }
    return result;
}

std::vector<int> AgreementData::cases() const
{
    std::vector<int> result;
    // The map is ordered by record, then code, so a record's entries are adjacent. Keeping only
    // changes of record therefore lists each record once, in ascending order.
    for (const auto &[key, data] : m_caseCodes)
        if (result.empty() || result.back() != key.first)
            result.push_back(key.first);
    return result;
}

const AgreementData::FlatEntries &AgreementData::flat() const
{
    // The list is cached until the next addDocument. m_flat is mutable so that this const accessor
    // can fill it.
    if (m_flat.valid)
        return m_flat;
    FlatEntries flat;
    flat.keys.reserve(m_caseCodes.size());
    flat.entries.reserve(m_caseCodes.size());
    flat.recordsOfCode.assign(std::size_t(m_codes.size()), 0);
    struct Run {
        QString key; // the record number as text
        CaseStretch stretch;
    };
    std::vector<Run> runs;
    runs.reserve(m_cases.size());
    const CaseTotals *totals = nullptr;
    for (const auto &[key, stored] : m_caseCodes) {
        // A new run starts when the record number differs from the first key of the current run.
        // totals then points at that case's totals for the entries that follow.
        if (runs.empty() || flat.keys[runs.back().stretch.first].first != key.first) {
            runs.push_back({QString::number(key.first), {flat.entries.size(), 0}});
            totals = &m_cases.at(key.first);
        }
        ++runs.back().stretch.count;
        CaseCodeData &entry = flat.entries.emplace_back(stored);
        entry.coders = totals->coders;
        entry.documentWords = totals->words;
        flat.keys.push_back(key);
        // Each (record, code) key occurs once, so this counts the cases in which the code was
        // recorded.
        ++flat.recordsOfCode[std::size_t(key.second)];
    }
    // The case list runs in the order of the record numbers as text ("10" before "2"), as its
    // keys "record number, tab, code" sort; codes are already in their sorted order within a case.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.key < b.key; });
    // Only the stretches are kept; the text keys served the sort alone.
    flat.listOrder.reserve(runs.size());
    for (const Run &run : runs)
        flat.listOrder.push_back(run.stretch);
    flat.valid = true;
    m_flat = std::move(flat);
    return m_flat;
}

namespace
{

struct PairWeights {
    double absent = 0;
    double present = 0;
    double disagree = 0;
};

// The weights of every pair of chosen coders of one case and code.
PairWeights CasePairs(const CaseCodeData &data, AgreementCriterion criterion, int coders)
{
    PairWeights w;
    // Importance compares coded words; the other criteria compare coding counts.
    const auto &values = criterion == AgreementCriterion::Importance ? data.words : data.counts;
    // Only pairs in which both coders belong to the case's coders count, and each unordered pair
    // counts once (i < j).
    for (int i = 0; i < coders; ++i) {
        if (!(data.coders & (1u << i)))
            continue;
        for (int j = i + 1; j < coders; ++j) {
            if (!(data.coders & (1u << j)))
                continue;
            const int vi = values[std::size_t(i)], vj = values[std::size_t(j)];
            // When both values are zero, the pair agrees that the code is absent.
            if (vi == 0 && vj == 0) {
                w.absent += 1;
            } else if (criterion == AgreementCriterion::Frequency ||
                       criterion == AgreementCriterion::Importance) {
                // Partial agreement: for 2 and 3 codings, r = 2/3 goes to presence and 1/3 to
                // disagreement. The maximum is nonzero here, because the two values are not both
                // zero.
                const double r = double(std::min(vi, vj)) / double(std::max(vi, vj));
                w.present += r;
                w.disagree += 1 - r;
            } else if (vi != 0 && vj != 0) {
                w.present += 1;
            } else {
                w.disagree += 1;
            }
        }
    }
    return w;
}

double Percent(double agree, double disagree)
{
    const double all = agree + disagree;
    // Agreement as a percent of all weight. For example, 8 agreeing and 2 disagreeing give 80.
    return all == 0 ? MissingDouble : agree / all * 100;
}

} // namespace

AgreementTable ComputeAgreementTable(const AgreementData &data, AgreementCriterion criterion,
                                     AgreementStatisticKind statistic, AgreementTable previous)
{
    // The previous table's memory is filled again: every field of every row is set below.
    AgreementTable table = std::move(previous);
    table.rows.clear();
    table.total = AgreementRow{};
    const int codeCount = int(data.codes().size());
    const int coders = int(data.coders().size());
    std::vector<PairWeights> weights(static_cast<std::size_t>(codeCount));
    // The overlap criterion's weights were summed in addDocument. The other three criteria are
    // computed here from the flat entries.
    if (criterion != AgreementCriterion::Overlap) {
        const AgreementData::FlatEntries &flat = data.flat();
        // First the weights, summed in the order of the stored cases and codes.
        std::vector<PairWeights> entryWeights(flat.entries.size());
        // This counts every case with a shared document, whether or not that case has the code.
        const double caseCount = double(data.m_cases.size());
        for (std::size_t k = 0; k < flat.entries.size(); ++k) {
            // entryWeights keeps each entry's weights for its case row below.
            const PairWeights w = CasePairs(flat.entries[k], criterion, coders);
            entryWeights[k] = w;
            PairWeights &sum = weights[std::size_t(flat.keys[k].second)];
            sum.absent += w.absent;
            sum.present += w.present;
            sum.disagree += w.disagree;
        }
        // A case without any coding of the code agrees once on its absence.
        for (int c = 0; c < codeCount; ++c)
            weights[std::size_t(c)].absent += caseCount - flat.recordsOfCode[std::size_t(c)];

        // Then the list, case by case in the list's order (rows kept from the previous table are
        // written over whole).
        table.caseRows.resize(flat.entries.size());
        // r walks the case rows in list order, while k follows each stretch within the stored
        // order.
        std::size_t r = 0;
        for (const AgreementData::CaseStretch &stretch : flat.listOrder) {
            for (std::size_t k = stretch.first; k < stretch.first + stretch.count; ++k, ++r) {
                const CaseCodeData &stored = flat.entries[k];
                const PairWeights &w = entryWeights[k];
                AgreementCaseRow &row = table.caseRows[r];
                row.recNo = flat.keys[k].first;
                row.code = flat.keys[k].second;
                // A case row's percent covers only that case's coder pairs.
                row.percent = Percent(w.absent + w.present, w.disagree);
                const std::uint32_t present = stored.coders;
                const int documentWords = stored.documentWords;
                for (int c = 0; c < MaxAgreementCoders; ++c) {
                    double &v = row.values[std::size_t(c)];
                    v = MissingDouble;
                    // Slots past the chosen coders, and slots of coders absent from the case, stay
                    // MissingDouble.
                    if (c >= coders || !(present & (1u << c)))
                        continue;
                    const int count = stored.counts[std::size_t(c)];
                    // Presence gives 1 or 0 and frequency gives the count. Importance gives the
                    // coder's coded words as a percent of the case's words, for example 30 of 120
                    // gives 25. With zero words the value stays MissingDouble.
                    if (criterion == AgreementCriterion::Presence)
                        v = count > 0 ? 1 : 0;
                    else if (criterion == AgreementCriterion::Frequency)
                        v = count;
                    else if (documentWords > 0)
                        v = double(stored.words[std::size_t(c)]) / documentWords * 100;
                }
            }
        }
    } else {
        table.caseRows.clear(); // its capacity stays for the next table
        // The overlap criterion gives absence no weight.
        for (int c = 0; c < codeCount; ++c)
            weights[std::size_t(c)] = {0, data.agree(c), data.disagree(c)};
    }

    // A code of -1 marks the TOTAL row.
    table.total.code = -1;
    for (int c = 0; c < codeCount; ++c) {
        // Any kept coding gives its code a positive sum: p < n adds disagreement, and otherwise
        // agreement is added. So under every criterion, this keeps the codes that were coded in a
        // shared document.
        if (data.agree(c) + data.disagree(c) <= 0)
            continue;
        const PairWeights &w = weights[std::size_t(c)];
        AgreementRow row{c, w.absent, w.present, w.disagree};
        row.percent = Percent(w.absent + w.present, w.disagree);
        row.statistic = AgreementStatistic(statistic, w.absent, w.present, w.disagree);
        table.rows.push_back(row);
        // The total sums only the rows shown. Its percent and statistic are computed from those
        // sums, not from the rows' statistics.
        table.total.absent += w.absent;
        table.total.present += w.present;
        table.total.disagree += w.disagree;
    }
    AgreementRow &t = table.total;
    t.percent = Percent(t.absent + t.present, t.disagree);
    t.statistic = AgreementStatistic(statistic, t.absent, t.present, t.disagree);
    return table;
}

} // namespace corvanel
