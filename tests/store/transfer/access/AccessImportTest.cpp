// The import of an Access table into a new project, read back by dbfread and compared value
// by value with mdb-export's reading of the database.

#include "analysis/numeric/Missing.h"
#include "platform/conversion/AccessDatabase.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/DataImport.h"
#include "support/PromptsScript.h"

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

QString fixture(const char *name)
{
    // The fixture databases sit in a directory fixed at build time through
    // CORVANEL_ACCESS_FIXTURES.
    return QStringLiteral(CORVANEL_ACCESS_FIXTURES "/") + QLatin1String(name);
}

// Only nwind.mdb is checked, and when it is absent the test is skipped, not failed. The macro
// expands to an unbraced if, so it must stand as a statement of its own.
#define REQUIRE_ACCESS_FIXTURES()                                                                            \
    if (!QFileInfo::exists(fixture("nwind.mdb")))                                                            \
    GTEST_SKIP() << "The Access databases are not in " CORVANEL_ACCESS_FIXTURES

// mdb-export's rows as objects by column name, and dbfread's records of the imported table (the
// fields' types too), as JSON.
QJsonObject readings(const QString &database, const QString &table, const QString &dbf)
{
    QProcess p;
    // mdb-export strips binary columns and prints dates as year-month-day, matching the isoformat
    // that dbfread's dates are turned into. ignore_missing_memofile lets dbfread open the table
    // even when it finds no memo file. The fields map gives each field's type letter and length.
    p.start("/usr/bin/python3",
            {"-c",
             "import csv, io, json, subprocess, sys, datetime\n"
             "from dbfread import DBF\n"
             "out = subprocess.run(['mdb-export', '-b', 'strip', '-D', '%Y-%m-%d', '-T', '%Y-%m-%d',\n"
             "                      sys.argv[1], sys.argv[2]],\n"
             "                     check=True, capture_output=True).stdout.decode('utf-8')\n"
             "rows = list(csv.DictReader(io.StringIO(out, newline='')))\n"
             "def plain(v):\n"
             "    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()\n"
             "    if isinstance(v, bytes): return v.decode('cp1252')\n"
             "    return v\n"
             "t = DBF(sys.argv[3], encoding='cp1252', ignore_missing_memofile=True)\n"
             "recs = [{k: plain(v) for k, v in r.items()} for r in t]\n"
             "fields = {f.name: [f.type, f.length] for f in t.fields}\n"
             "print(json.dumps({'mdb': rows, 'dbf': recs, 'fields': fields}))\n",
             database, table, dbf});
    // Allows up to two minutes, since mdb-export writes the whole table.
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class AccessImport : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    void SetUp() override
    {
        // The import works in the global TempFolder, given here with a trailing slash.
        // ImportFailed is a global flag the failure test reads, so it is reset for each test.
        TempFolder = dir.filePath("tmp") + "/";
        QDir().mkpath(TempFolder);
        ImportFailed = false;
    }
    void TearDown() override
    {
        // Closes DM.Table1 and clears the global variables, field definitions and temporary
        // folder, so no state carries into the next test.
        DM.Table1.close();
        ClearVarList();
        ClearFieldDefinitions();
        TempFolder.clear();
    }
};

TEST(AccessFields, TheTypeMapAndTheNameFixer)
{
    struct Case {
        int type, size;
        char letter;
        int length, decimals;
        bool unknown;
    };
    const Case cases[] = {
        {AccessBoolean, 1, 'L', 1, 0, false},
        {AccessByte, 1, 'I', 4, 0, false},
        {AccessInteger, 2, 'I', 4, 0, false},
        {AccessLong, 4, 'I', 4, 0, false},
        {AccessCurrency, 8, 'B', 8, 2, false},
        {AccessSingle, 4, 'B', 8, 2, false},
        {AccessDouble, 8, 'B', 8, 2, false},
        {AccessDecimal, 17, 'B', 8, 2, false},
        {AccessDate, 8, 'D', 8, 0, false},
        {AccessText, 50, 'C', 50, 0, false},
        {AccessText, 254, 'C', 254, 0, false},
        {AccessText, 255, 'T', 10, 0, false},
        {AccessMemo, 0, 'T', 10, 0, false},
        {AccessOle, 0, 0, 0, 0, false},
        {AccessGuid, 16, 0, 0, 0, false},
        {AccessBinary, 8, 0, 0, 0, false},
        {18, 0, 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        const AccessFieldPlan p = AccessFieldFor(c.type, c.size);
        EXPECT_EQ(p.type, c.letter) << c.type;
        EXPECT_EQ(p.length, c.length) << c.type;
        EXPECT_EQ(p.displayDecimals, c.decimals) << c.type;
        EXPECT_EQ(p.unknown, c.unknown) << c.type;
    }
    // Names are upper-cased, blanks and non-ASCII letters become underscores, and the result is
    // cut to ten characters, as with UNIT_PRICE. A leading run of digits or a leading underscore
    // moves to the end, as 2004 Sales gives SALES2004_ and _id gives ID_. A name of digits alone
    // gives an empty string.
    const std::pair<const char *, const char *> names[] = {
        {"Asset No", "ASSET_NO"},
        {"LastName", "LASTNAME"},
        {"2004 Sales", "SALES2004_"},
        {"_id", "ID_"},
        {"Unit Price in Euro", "UNIT_PRICE"},
        {"2004", ""},
        {"Ums\xc3\xa4tze", "UMS_TZE"},
    };
    for (const auto &[in, out] : names)
        EXPECT_EQ(AccessVariableName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(AccessImport, EveryTableOfTheSampleDatabasesComesInValueByValue)
{
    REQUIRE_ACCESS_FIXTURES();
    // Counts the values compared across all tables, and also numbers each table's project
    // directory.
    int compared = 0;
    for (const char *name : {"nwind.mdb", "ASampleDatabase.accdb"}) {
        AccessDatabase db(fixture(name));
        for (const QString &table : db.tables()) {
            SCOPED_TRACE(std::string(name) + " " + table.toStdString());
            // Opens the table in our own reader to get the column list that drives the comparison
            // below.
            db.openTable(table);
            const std::vector<AccessColumn> columns = db.columns();
            const QString base = dir.filePath(QString("p%1/T").arg(compared));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(base).absolutePath()));
            // Errors and messages go to the prompts script, and an import that succeeds must have
            // shown no message.
            ASSERT_TRUE(ImportAccessTable(fixture(name), table, base))
                << prompts->errors.join('\n').toStdString();
            EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('\n').toStdString();
            // The documents' plain text, read through our own model.
            DbfTable t;
            t.setFileName(base + ".DBF");
            t.open();
            const QJsonObject r = readings(fixture(name), table, base + ".DBF");
            const QJsonArray mdb = r["mdb"].toArray();
            const QJsonArray dbf = r["dbf"].toArray();
            const QJsonObject fields = r["fields"].toObject();
            ASSERT_EQ(dbf.size(), mdb.size());
            // Index of the next imported field. It advances only for columns the plan maps to a
            // type, since type 0 columns get no field.
            int field = 0;
            for (const AccessColumn &c : columns) {
                const AccessFieldPlan plan = AccessFieldFor(c.type, c.size);
                if (!plan.type)
                    continue;
                const QString fieldName = t.field(field).name;
                // The field must carry the fixed-up name. When the fixer gives an empty name,
                // whatever name the import chose is accepted.
                EXPECT_EQ(fieldName, [&] {
                    const QString n = AccessVariableName(c.name);
                    return n.isEmpty() ? fieldName : n;
                }());
                const QJsonArray def = fields[fieldName].toArray();
                // Only character fields have their length checked against the plan, through
                // dbfread's field list.
                if (plan.type == 'C') {
                    EXPECT_EQ(def[1].toInt(), plan.length) << fieldName.toStdString();
                }
                int row = 0;
                // Walks the imported table and mdb-export's rows together by index; their counts
                // were checked equal above.
                for (t.first(); !t.eof(); t.next(), ++row) {
                    const QString theirs = mdb[row].toObject()[c.name].toString();
                    const QJsonValue ours = dbf[row].toObject()[fieldName];
                    SCOPED_TRACE(QString("row %1 %2").arg(row).arg(c.name).toStdString());
                    switch (plan.type) {
                    case 'I':
                        // mdb-export writes an empty string for a null number, which the import
                        // stores as the missing-value marker.
                        if (theirs.isEmpty()) {
                            EXPECT_EQ(ours.toDouble(), MissingInteger);
                        } else {
                            EXPECT_EQ(ours.toDouble(), theirs.toDouble());
                        }
                        break;
                    case 'B':
                        if (theirs.isEmpty()) {
                            EXPECT_EQ(ours.toDouble(), MissingDouble);
                        } else {
                            EXPECT_DOUBLE_EQ(ours.toDouble(), theirs.toDouble());
                        }
                        break;
                    case 'L':
                        // mdb-export prints a true Boolean as 1.
                        EXPECT_EQ(ours.toBool(), theirs == "1");
                        break;
                    case 'D':
                        EXPECT_EQ(ours.isNull() ? QString() : ours.toString(), theirs);
                        break;
                    case 'T':
                        // Long text is stored as a document blob whose plain text uses LF, so its
                        // line ends become CR LF before comparing, and surrounding blanks are
                        // ignored.
                        EXPECT_EQ(BookmarkDoc(t.blob(field)).plainText().replace('\n', "\r\n").trimmed(),
                                  theirs.trimmed());
                        break;
                    default: {
                        // A character field keeps no trailing blanks (xBase pads with them).
                        QString trimmed = theirs;
                        while (trimmed.endsWith(' '))
                            trimmed.chop(1);
                        EXPECT_EQ(ours.isNull() ? QString() : ours.toString(), trimmed);
                        break;
                    }
                    }
                    ++compared;
                }
                ++field;
            }
            // Every imported field was matched to a column, so the table has no extra fields.
            EXPECT_EQ(field, t.fieldCount());
            t.close();
        }
    }
    // Fails a run that compares too few values to mean anything.
    EXPECT_GT(compared, 3000);
}

TEST_F(AccessImport, AMissingTableOrABadFileChangesNothing)
{
    REQUIRE_ACCESS_FIXTURES();
    QDir().mkpath(dir.filePath("p"));
    // A copy of the database stands in the target's place, so its bytes show whether a failed
    // import touched it.
    ASSERT_TRUE(QFile::copy(fixture("nwind.mdb"), dir.filePath("p/T.DBF")));
    const QByteArray before = [&] {
        QFile f(dir.filePath("p/T.DBF"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A table the database lacks must throw AppError and set ImportFailed.
    EXPECT_THROW(ImportAccessTable(fixture("nwind.mdb"), "No such table", dir.filePath("p/T")), AppError);
    EXPECT_TRUE(ImportFailed);
    ImportFailed = false;
    // Here the source is the target's own file, which holds a copy of the database. The import
    // must throw and set ImportFailed without writing.
    EXPECT_THROW(ImportAccessTable(dir.filePath("p/T.DBF"), "Employees", dir.filePath("p/T")), AppError);
    EXPECT_TRUE(ImportFailed);
    QFile f(dir.filePath("p/T.DBF"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Nothing else, hidden files included, may be left in the project directory.
    EXPECT_EQ(
        QDir(dir.filePath("p")).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"T.DBF"}));
}

} // namespace
