/*
 * Collects the codings behind selected heat-map cells. HeatHitCases turns the chosen table columns
 * into a sorted, duplicate-free list of record numbers. ListHeatHits builds an upper-cased set of
 * the chosen codes and hands it, the records and the fields to WalkCodings as filters. Each
 * matching segment becomes a HeatHit that carries its case's group and its text as cleaned by
 * CleanCodedText.
 */
#include "analysis/heatmap/HeatHits.h"

#include "store/base/TextHelpers.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace corvanel
{

std::vector<int> HeatHitCases(const FrequencyTable &table, const std::vector<int> &groups)
{
    // One flag per table column; a requested group outside the table is skipped, so it selects
    // nothing.
    std::vector<char> chosen(table.groups.size(), 0);
    for (const int g : groups)
        if (g >= 0 && std::size_t(g) < chosen.size())
            chosen[std::size_t(g)] = 1;
    std::vector<int> records;
    for (const FrequencyCase &c : table.cases)
        if (c.group >= 0 && std::size_t(c.group) < chosen.size() && chosen[std::size_t(c.group)])
            records.push_back(c.recNo);
    // Sorting and dropping duplicates lets the record filter below use binary_search; cases at
    // records 7, 3, 7 give {3, 7}.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

QString CleanCodedText(const QString &text)
{
    QString clean;
    // CountWords writes the cleaned text into its second argument; the count it returns is
    // discarded.
    CountWords(text, &clean);
    return clean;
}

bool ListHeatHits(DbfTable &table, const FrequencyTable &frequencies, const HeatHitRequest &request,
                  CodingWalkOptions walk, std::vector<HeatHit> &hits)
{
    hits.clear();
    QSet<QString> codes;
    for (const int r : request.rows)
        if (r >= 0 && r < frequencies.codes.size())
            codes.insert(frequencies.codes.at(r).toUpper());
    const std::vector<int> records = HeatHitCases(frequencies, request.groups);
    // Having nothing to look for is not a stop, so this returns true with hits empty.
    if (codes.isEmpty() || records.empty() || request.fields.isEmpty())
        return true;
    QHash<int, int> groupOf;
    // insert replaces, so a record listed in several cases keeps the group of the last one.
    for (const FrequencyCase &c : frequencies.cases)
        groupOf.insert(c.recNo, c.group);
    walk.fields = request.fields;
    walk.wantText = true;
    walk.codes = codes;
    walk.records = [&records](int recNo) {
        return std::binary_search(records.begin(), records.end(), recNo);
    };
    return WalkCodings(table, walk, [&](AnalysisDocument &&doc) {
        for (AnalysisSegment &s : doc.segments) {
            // Both sides are upper-cased, so codes match without regard to case.
            if (!codes.contains(s.code.toUpper()))
                continue;
            HeatHit hit;
            hit.recNo = doc.recNo;
            hit.field = doc.field;
            hit.group = groupOf.value(doc.recNo, -1);
            // The document arrives as an rvalue and is not read again, so its strings are moved
            // rather than copied.
            hit.bookmark = std::move(s.name);
            hit.code = std::move(s.code);
            hit.text = CleanCodedText(s.text);
            hits.push_back(std::move(hit));
        }
    });
}

} // namespace corvanel
