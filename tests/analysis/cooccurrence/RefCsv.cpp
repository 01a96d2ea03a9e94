/*
 * Loads a reference table by name from the cooccurrence folder under the fixtures directory. It
 * skips the header line and any empty line, and reads each comma-separated cell as a double with
 * from_chars. An unreadable file or cell does not throw: it is recorded as a test failure, so the
 * caller still gets a table, which is empty or holds 0 for the bad cell. An empty table is also
 * reported as a failure.
 */
#include "RefCsv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace cooctest
{

Table ReadTable(const std::string &name)
{
    const std::string path = std::string(CORVANEL_FIXTURES) + "/cooccurrence/" + name;
    std::ifstream in(path);
    Table rows;
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return rows;
    }
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::vector<double> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            double v = 0;
            const auto res = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            EXPECT_TRUE(res.ec == std::errc()) << path << ": " << cell;
            row.push_back(v);
        }
        rows.push_back(std::move(row));
    }
    EXPECT_FALSE(rows.empty()) << path;
    return rows;
}

} // namespace cooctest
