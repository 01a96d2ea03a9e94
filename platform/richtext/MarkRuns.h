#pragma once
// The runs of adjacent bookmark marks of a document, for finding the end paragraph of many
// bookmarks that end at one place without walking back over the marks once for each.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfScanner.h"

#include <algorithm>
#include <vector>

namespace corvanel
{

class MarkRuns
{
  public:
    // positions: the positions of the marks, ascending.
    explicit MarkRuns(std::vector<int> positions);
    bool isMark(int pos) const;
    // Where the run of marks that ends at pos - 1 begins; pos when pos - 1 holds no mark.
    int runStartBefore(int pos) const;

  private:
    std::vector<int> m_positions; // ascending
    std::vector<int> m_runStart;  // per mark: the first position of its run
};

// BookmarkDoc::endParagraphPosition with the runs of marks known: one step however many marks
// stand before the end mark, so that the bookmarks of a passage coded many times cost each the
// same. unitAt gives the unit at a position.
template <typename UnitAt>
int EndParagraphPositionByRuns(const BookmarkRange &r, UnitAt unitAt, const MarkRuns &runs)
{
    int q = r.end;
    if (q - 1 > r.start)
        q = std::max(runs.runStartBefore(q), r.start + 1);
    return q - 1 > r.start && RtfScanner::endsBlock(unitAt(q - 1)) ? q - 1 : r.end;
}

} // namespace corvanel
