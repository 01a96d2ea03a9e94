#pragma once
// The codings behind selected cells of a heat map: every coding of the selected codes in the
// documents of the cases of the selected groups. A case belongs to a group exactly as the code
// frequency table put it there (by its raw value), so a group found in the table always finds
// its cases; only those cases' documents are read.
//
//   HeatHitRequest r{{0, 2}, {1}, {docField}};   // table rows, table groups, document fields
//   std::vector<HeatHit> hits;
//   if (ListHeatHits(DM.Table1, frequencyTable, r, walkOptions, hits))
//       show(hits);

#include "analysis/frequency/CodeFrequency.h"
#include "analysis/walk/CodingWalk.h"

#include <QList>
#include <QString>

#include <vector>

namespace corvanel
{

class DbfTable;

struct HeatHitRequest {
    std::vector<int> rows;   // table rows (codes), 0-based
    std::vector<int> groups; // table columns (groups), 0-based, first-meeting order
    QList<int> fields;       // document fields read, in order
};

struct HeatHit {
    int recNo = 0;
    int field = -1;
    int group = -1;   // table column
    QString bookmark; // the coding's bookmark name
    QString code;     // the bookmark name up to its first ":"
    QString text;     // the coded text, line breaks and control characters as blanks, trimmed
};

// The record numbers of the cases of the given groups, ascending.
std::vector<int> HeatHitCases(const FrequencyTable &table, const std::vector<int> &groups);

// Walks the chosen cases (the table's filter still applies) and collects the hits in record
// order, the fields of a record in the order given, the codings of a document in the order of
// their start marks. Codes compare without regard to case. Returns false when stopped (hits
// then holds what was found so far).
bool ListHeatHits(DbfTable &table, const FrequencyTable &frequencies, const HeatHitRequest &request,
                  CodingWalkOptions walk, std::vector<HeatHit> &hits);

// The text with line breaks and control characters as blanks, trimmed.
QString CleanCodedText(const QString &text);

} // namespace corvanel
