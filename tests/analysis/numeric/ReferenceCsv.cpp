/*
 * Loads a fixture from CORVANEL_FIXTURES/numeric/ as one row of doubles for each nonblank line. A
 * first nonblank line that is not numeric is taken as a header and skipped. Any later non-numeric
 * line fails the test and is dropped. A file that cannot be opened, or yields no rows, also fails
 * the test.
 */
#include "ReferenceCsv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace numerictest
{

std::vector<Row> ReadReference(const std::string &name)
{
    const std::string path = std::string(CORVANEL_FIXTURES) + "/numeric/" + name;
    std::ifstream in(path);
    std::vector<Row> rows;
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return rows;
    }
    std::string line;
    // Blank lines are skipped before first is cleared, so the header rule applies to the first
    // nonblank line.
    bool first = true;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        Row row;
        bool numeric = true;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            double v = 0;
            // A cell is numeric only if from_chars reads all of it, so "1.5x", an empty cell or a
            // leading space make the whole line non-numeric.
            const auto res = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            if (res.ec != std::errc() || res.ptr != cell.data() + cell.size()) {
                numeric = false;
                break;
            }
            row.push_back(v);
        }
        if (!numeric && first) {
            first = false;
            continue;
        }
        first = false;
        EXPECT_TRUE(numeric) << path << ": " << line;
        if (numeric)
            rows.push_back(std::move(row));
    }
    // A file holding only a header, or only blank lines, fails here.
    EXPECT_FALSE(rows.empty()) << path;
    return rows;
}

} // namespace numerictest
