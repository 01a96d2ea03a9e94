#pragma once
// In-place sort of a heap array of doubles that also yields the permutation.

#include "analysis/numeric/HugeArray.h"

namespace corvanel
{

// Sorts values ascending in place. order, of at least values.Count() elements, receives the
// permutation: afterwards order.GetItem(k) is the 0-based position, in the unsorted array, of
// the value now at position k (add 1 for a 1-based index). Equal values keep no particular
// order. Works with a fixed stack and allocates nothing.
void IndexSort(THugeDoubleArray &values, THugeLongIntArray &order);

} // namespace corvanel
