#pragma once
// Reads a reference table of tests/fixtures/cooccurrence/ (comma-separated numbers after a
// header line).

#include <string>
#include <vector>

namespace cooctest
{

using Table = std::vector<std::vector<double>>;
Table ReadTable(const std::string &name);

} // namespace cooctest
