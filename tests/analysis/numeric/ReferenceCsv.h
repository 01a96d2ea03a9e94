#pragma once
// Reads the reference tables in tests/fixtures/numeric/ (comma-separated numbers; a first line
// that is not numeric is a header and is skipped).

#include <string>
#include <vector>

namespace numerictest
{

using Row = std::vector<double>;

// The rows of fixture file name; fails the current test (and returns no rows) when it cannot be
// read.
std::vector<Row> ReadReference(const std::string &name);

} // namespace numerictest
