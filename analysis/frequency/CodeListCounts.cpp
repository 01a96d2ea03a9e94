/*
 * Counts, for each listed code, its codings and the distinct cases holding it, in one walk of the
 * filtered cases. CountCodeList sets up the walk without text or words and feeds each document to
 * a CodeListTally.
 */
#include "analysis/frequency/CodeListCounts.h"

#include <QHash>

namespace corvanel
{

CodeListTally::CodeListTally(const QStringList &codes)
    : m_counts(std::size_t(codes.size())), m_lastCase(std::size_t(codes.size()), -1)
{
    // A later code equal to an earlier one except for case keeps zero counts.
    for (int i = 0; i < codes.size(); ++i)
        if (!m_index.contains(codes[i].toUpper()))
            m_index.insert(codes[i].toUpper(), i);
}

void CodeListTally::add(const AnalysisDocument &doc)
{
    for (const AnalysisSegment &s : doc.segments) {
        const int i = m_index.value(s.code.toUpper(), -1);
        if (i < 0)
            continue;
        CodeCount &c = m_counts[std::size_t(i)];
        ++c.codings;
        // A case counts once per code only while its documents arrive consecutively, because just
        // the last counted record is remembered.
        if (m_lastCase[std::size_t(i)] != doc.recNo) {
            m_lastCase[std::size_t(i)] = doc.recNo;
            ++c.cases;
        }
    }
}

bool CountCodeList(DbfTable &table, const QStringList &codes, const CodingWalkOptions &walk,
                   std::vector<CodeCount> &counts)
{
    CodeListTally tally(codes);
    CodingWalkOptions options = walk;
    options.wantText = false;
    options.wantWords = false;
    if (!WalkCodings(table, options, [&tally](AnalysisDocument &&d) { tally.add(d); }))
        return false;
    counts = tally.counts();
    return true;
}

} // namespace corvanel
