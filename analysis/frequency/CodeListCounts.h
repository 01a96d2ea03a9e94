#pragma once
// The counts of the code list: for every code, its codings over the chosen documents of the
// filtered cases ("Count") and the cases that hold at least one of them ("Cases"). One walk;
// codes are compared without regard to case; codings of codes not in the list count nowhere.

#include "analysis/walk/CodingWalk.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvanel
{

class DbfTable;

struct CodeCount {
    int codings = 0;
    int cases = 0;
};

// Tallies walked documents (pure: tests feed documents directly).
class CodeListTally
{
  public:
    explicit CodeListTally(const QStringList &codes);
    void add(const AnalysisDocument &doc);
    // One entry per code of the list, in list order.
    const std::vector<CodeCount> &counts() const { return m_counts; }

  private:
    QHash<QString, int> m_index;
    std::vector<CodeCount> m_counts;
    std::vector<int> m_lastCase; // per code: the last case counted
};

// Walks the table; false when stopped (counts untouched).
bool CountCodeList(DbfTable &table, const QStringList &codes, const CodingWalkOptions &walk,
                   std::vector<CodeCount> &counts);

} // namespace corvanel
