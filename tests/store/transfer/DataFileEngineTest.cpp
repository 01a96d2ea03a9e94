// The conversion engine's format codes and its conversion of a dBase table to a tab file,
// read back by Python's csv module beside dbfread's reading of the table.

#include "store/base/Globals.h"
#include "store/transfer/DataImport.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// ImportFormatCode searches the whole path, in either letter case, for a fixed list of extensions
// in order, returns the code of the first found, and -1 when none is.
TEST(DataFileEngine, FormatCodesFollowTheNameInTheirOrder)
{
    const std::pair<const char *, int>
        cases[] =
            {
                {"a.dbf", 6},  {"A.XLS", 7},        {"a.xlsx", 7}, {"a.wks", 0},  {"a.WK1", 0},
                {"a.wk3", 1},  {"a.wk4", 1},        {"a.wk5", 1},  {"a.db", 10},  {"a.wb2", 11},
                {"a.wq1", 11}, {"a.wr1", 15},       {"a.wrk", 15}, {"a.tab", 18}, {"a.csv", 18},
                {"a.txt", -1}, {"/x.dbf/a.wk1", 6}, // the whole name is searched, ".DBF" first
            };
    for (const auto &[name, code] : cases)
        EXPECT_EQ(ImportFormatCode(name), code) << name;
}

// Converts the fixture table to a tab file, then Python checks that the first row equals the
// table's field names, that one row follows per record, and that every row is as wide as the field
// list.
TEST(DataFileEngine, ADbaseTableBecomesTheTabFileOfItsRecords)
{
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    // TempFolder is a global ending in a slash; the test clears it at the end.
    TempFolder = dir.filePath("tmp") + "/";
    ASSERT_TRUE(QDir().mkpath(TempFolder));
    const QString source = testutil::fixturePath("workbooks/people.dbf");
    const QString tab = dir.filePath("people.TAB");
    ASSERT_TRUE(ConvertWithDataFileEngine(source, tab)) << prompts->errors.join('\n').toStdString();
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import csv, json, sys\n"
             "from dbfread import DBF\n"
             "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter='\\t'))\n"
             "t = DBF(sys.argv[2], encoding='cp1252', ignore_missing_memofile=True)\n"
             "print(json.dumps({'rows': rows, 'names': t.field_names, 'count': len(list(t))}))\n",
             tab, source});
    // Waits up to 60 seconds for the script.
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject r = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray rows = r["rows"].toArray();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].toArray(), r["names"].toArray());
    EXPECT_EQ(rows.size(), r["count"].toInt() + 1);
    for (const QJsonValue &row : rows)
        EXPECT_EQ(row.toArray().size(), r["names"].toArray().size());

    // A format no library here reads: the engine's message with its code, no file.
    EXPECT_FALSE(ConvertWithDataFileEngine(dir.filePath("old.wk1"), dir.filePath("old.TAB")));
    // The only prompt is the engine's own message, passed on unchanged.
    EXPECT_EQ(prompts->errors, QStringList({"Could not open input_file -5"}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("old.TAB")));
    // Reset so that later tests do not see this test's folder.
    TempFolder.clear();
}

} // namespace
