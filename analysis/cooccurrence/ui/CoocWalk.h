#pragma once
// The walk of the co-occurrence window over the filtered cases: each chosen document's codings
// that the coder may see, in record order, in the form the computation reads.

#include "analysis/cooccurrence/CoocRun.h"

#include <QList>

#include <functional>

namespace corvanel
{

// False when stop() ended the walk early (the caller keeps its previous results).
bool WalkCoocDocuments(const QList<int> &fields, bool wantWords,
                       const std::function<void(const CoocInputDocument &)> &sink,
                       const std::function<void(int recNo, int recordCount)> &progress,
                       const std::function<bool()> &stop);

} // namespace corvanel
