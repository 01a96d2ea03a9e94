#pragma once
// The scanner's result against its judge's (ReferenceRtfScanner), field by field.

#include "platform/richtext/RtfScanner.h"

#include <QByteArray>

#include <string>

namespace corvanel::reference_scanner
{

// The first field in which two scans differ, described; "" when every field is equal.
std::string difference(const RtfScan &mine, const RtfScan &judge);
// The first difference of RtfScanner::scan from the judge's scan over every combination of
// options, prefixed with the options; "" when there is none.
std::string differenceForAllOptions(const QByteArray &bytes);

} // namespace corvanel::reference_scanner
