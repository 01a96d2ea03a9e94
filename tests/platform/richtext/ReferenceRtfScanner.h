#pragma once
// The previous RTF scanner, kept in the tests only as the judge of the current one.

#include "platform/richtext/RtfScanner.h"

namespace corvanel::reference_scanner
{

// What RtfScanner::scan returned before its speed work, for the same bytes and options.
RtfScan scan(QByteArrayView bytes, int options);

} // namespace corvanel::reference_scanner
