// The export of retrieved segments as a project and the content-analysis segment table, on a
// copy of the sample project; the results are read back by dbfread (check_segment_project.py).

#include "workspace/handover/SegmentExport.h"
#include "workspace/handover/ContentHandover.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/TextHelpers.h"
#include "support/TestUtil.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/retrieval/CodingRetrieval.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Each test gets its own copy of the five sample files in a temporary directory, so exports and
// deleted files never touch the samples; the table and code book are opened on that copy before
// any test body runs.
class SampleSegments : public ::testing::Test
{
  protected:
    // Holds the copied sample and every file a test exports; QTemporaryDir removes it with the
    // fixture.
    QTemporaryDir dir;
    DbfTable table;
    CodeBook codes;
    // Upper-cased code name to the text of the code's parent item; callers must upper-case the
    // key, as hitRows and the content-analysis test do, or the lookup returns an empty string.
    QHash<QString, QString> categoryOf;

    void SetUp() override
    {
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
        table.setFileName(dir.filePath("SAMPLE.dbf"));
        table.open();
        ASSERT_TRUE(codes.loadFile(dir.filePath("SAMPLE.lpj"), false));
        // Only items that are codes enter the map, so category items never appear as keys.
        for (const CodeTreeItem *item : codes.items())
            if (item->IsCode())
                categoryOf.insert(item->Text.toUpper(), item->Parent->Text);
    }

    // The hits of the codes in the sample's interviews, as the retrieval window lists them.
    std::vector<SegmentExportRow> hitRows(const QStringList &retrieved)
    {
        // Only the codes are set; every other criterion keeps its default.
        CodingCriteria criteria;
        criteria.codes = retrieved;
        std::vector<SegmentExportRow> rows;
        // Hits are searched in the INTERVIEW field alone and collected in the order the callback
        // receives them.
        CodingRetrieval::run(table, {table.fieldIndex("INTERVIEW")}, criteria, [&](CodingHit &&h) {
            SegmentExportRow r;
            r.recNo = h.recNo;
            r.variable = QStringLiteral("INTERVIEW");
            r.bookmark = h.bookmark;
            // A hit whose code is not in the code book gets an empty category, since QHash::value
            // returns a default string.
            r.category = categoryOf.value(h.code.toUpper());
            // Two spellings of one description share a label.
            r.caseDescription = (h.recNo % 2 ? QStringLiteral("Case #") : QStringLiteral("CASE #")) +
                                QString::number((h.recNo + 1) / 2);
            // The coder is carried in the row but is not written to the checker's row file.
            r.coder = h.coder;
            rows.push_back(r);
        });
        return rows;
    }

    // Runs the checker on an exported project; "" when it is sound, else its faults.
    QString check(const QString &dataFile, const std::vector<SegmentExportRow> &rows,
                  const QStringList &added)
    {
        // One line per row with five tab-separated fields: record number, variable, bookmark,
        // category and case description.
        QString tsv;
        for (const SegmentExportRow &r : rows)
            tsv += QString::number(r.recNo) + '\t' + r.variable + '\t' + r.bookmark + '\t' + r.category +
                   '\t' + r.caseDescription + '\n';
        const QString rowsFile = dir.filePath("rows.tsv");
        testutil::writeBytes(rowsFile, tsv.toUtf8());
        QProcess p;
        QFileInfo fi(dataFile);
        // Arguments in order: the data file, the labels file of the same complete base name beside
        // it, the row file, the copied sample table, then the names of the added variables.
        p.start("/usr/bin/python3", QStringList{CORVANEL_HANDOVER_TESTS "/check_segment_project.py", dataFile,
                                                fi.dir().filePath(fi.completeBaseName() + ".VLB"), rowsFile,
                                                dir.filePath("SAMPLE.dbf")} +
                                        added);
        p.waitForFinished(120000);
        // Both streams are joined so a failing checker's error text ends up in the returned fault.
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        if (p.exitCode() != 0)
            return out;
        // Sound only when the exit code is 0 and the whole trimmed output is exactly "records=N"
        // for N rows; with 25 rows, "records=25" passes and any extra line is returned as the
        // fault.
        return out.trimmed() == QStringLiteral("records=%1").arg(rows.size()) ? QString() : out;
    }
};

} // namespace

TEST_F(SampleSegments, ProjectOfHitsReadsBackByAnotherReader)
{
    const QStringList all = codes.codeNames();
    std::vector<SegmentExportRow> rows = hitRows(all);
    // More than 20 hits are needed so the erase at index 3 and the reversal of the first ten rows
    // both have rows to work on.
    ASSERT_GT(rows.size(), 20u);
    // The hit list as the user left it: a hit deleted, the rest in another order.
    rows.erase(rows.begin() + 3);
    std::reverse(rows.begin(), rows.begin() + 10);

    SegmentExportSource source;
    source.rows = rows;
    source.codes = all;
    source.documentVariables = {QStringLiteral("INTERVIEW")};
    // Each entry gives a name, a field type as an int, a width and label lines; GENDER alone has
    // labels, and the six entries cover five different types.
    source.added = {{"AGE", int(FieldType::Integer), 4, {}},
                    {"GENDER", int(FieldType::Integer), 4, {"1 = 'Female'", "2 = 'Male'"}},
                    {"REGION", int(FieldType::String), 20, {}},
                    {"INTERVDATE", int(FieldType::Date), 8, {}},
                    {"EMPLOYED", int(FieldType::Boolean), 1, {}},
                    {"INCOME", int(FieldType::Float), 8, {}}};
    // The chosen project name is mapped to a data file of the same base name, with the extension
    // DBF.
    const QString target = SegmentProjectDataFile(dir.filePath("Segments.lpj"));
    EXPECT_EQ(QFileInfo(target).fileName(), "Segments.DBF");
    const SegmentExportResult r = ExportSegmentProject(table, target, source);
    EXPECT_EQ(r.records, int(rows.size()));
    // Every bookmark came from the documents themselves, so none can be missing.
    EXPECT_EQ(r.missing, 0);
    EXPECT_EQ(QFileInfo(r.projectFile).fileName(), "Segments.lpj");
    const QString fault =
        check(target, rows, {"AGE", "GENDER", "REGION", "INTERVDATE", "EMPLOYED", "INCOME"});
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();

    // The program's own table engine reads it as well (the project opens in the program).
    DbfTable back;
    back.setFileName(target);
    back.open();
    ASSERT_EQ(back.recordCount(), int(rows.size()));
    // Records are numbered from 1, and record rec must come from rows[rec - 1], so the exported
    // order is the row order.
    for (int rec = 1; rec <= back.recordCount(); ++rec) {
        back.go(rec);
        // The SEGMENT memo is decoded as cp1252 before counting, so NBWORDS must match the
        // program's own count of the stored text.
        const QString segment = cp1252::decode(back.blob(back.fieldIndex("SEGMENT")));
        EXPECT_EQ(back.value("NBWORDS").toInt(), CountWords(segment)) << rec;
        const int source = rows[std::size_t(rec - 1)].recNo;
        EXPECT_EQ(back.value("AGE"),
                  table.valueAt(table.recordData(source), source, table.fieldIndex("AGE")));
        EXPECT_EQ(back.value("EMPLOYED"),
                  table.valueAt(table.recordData(source), source, table.fieldIndex("EMPLOYED")));
    }
    back.close();

    // The label blocks of the codes list every code of the window's list, used or not; the added
    // variable's labels follow as the dictionary holds them.
    const QString vlb = cp1252::decode(testutil::readBytes(dir.filePath("Segments.VLB")));
    // A label block starts with its name, a tab and its line count, with CRLF line ends; the count
    // equals every code in the list, including codes with no hits.
    EXPECT_TRUE(vlb.contains(QStringLiteral("CODE\t%1\r\n").arg(all.size())));
    EXPECT_TRUE(vlb.contains("GENDER\t2\r\n1 = 'Female'\r\n2 = 'Male'\r\n"));
    EXPECT_TRUE(vlb.contains("TEXTVAR\t1\r\n1 = 'INTERVIEW'\r\n"));
    // Two spellings of a description, one label.
    QSet<int> described;
    // Records 1 and 2 both map to 1 and are described as "Case #1" and "CASE #1", so the CASE
    // block must count each pair once.
    for (const SegmentExportRow &row : rows)
        described.insert((row.recNo + 1) / 2);
    EXPECT_TRUE(vlb.contains(QStringLiteral("CASE\t%1\r\n").arg(described.size())));
}

TEST_F(SampleSegments, ReplacesAnotherProjectWholeAndKeepsItWhenTheExportFails)
{
    // Hits of the single code Work are enough here.
    std::vector<SegmentExportRow> rows = hitRows({"Work"});
    ASSERT_FALSE(rows.empty());
    // An old project of that name with a dictionary and notes of its own.
    const QString target = dir.filePath("OLD.DBF");
    ASSERT_TRUE(QFile::copy(dir.filePath("SAMPLE.dbf"), target));
    ASSERT_TRUE(QFile::copy(dir.filePath("SAMPLE.FPT"), dir.filePath("OLD.FPT")));
    ASSERT_TRUE(QFile::copy(dir.filePath("SAMPLE.STR"), dir.filePath("OLD.STR")));
    // The three copied files share the base name OLD and are all found as parts of the existing
    // project.
    EXPECT_EQ(ExistingProjectFiles(target).size(), 3);

    // A row whose coding is gone from its document is left out and counted.
    SegmentExportRow gone = rows.front();
    // The bookmark name is replaced by one that the record's document does not hold.
    gone.bookmark = "Work:46000&None%1";
    // The row is added last so pop_back can drop it before the rows are checked.
    rows.push_back(gone);
    SegmentExportSource source;
    source.rows = rows;
    source.codes = {"Work"};
    source.documentVariables = {"INTERVIEW"};
    const SegmentExportResult r = ExportSegmentProject(table, target, source);
    EXPECT_EQ(r.records, int(rows.size()) - 1);
    EXPECT_EQ(r.missing, 1);
    // The STR file is gone after the export, so files of the old project are removed rather than
    // left beside the new one.
    EXPECT_FALSE(QFile::exists(dir.filePath("OLD.STR"))); // the old project went whole
    // The checker is given only the rows that were actually exported.
    rows.pop_back();
    const QString fault = check(target, rows, {});
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();

    // An added variable the table does not hold cannot be defined twice: the export fails and
    // the project exported before stays byte for byte.
    const QByteArray before = testutil::readBytes(target);
    // CODE is already a field of the exported table, so adding it again must throw.
    source.added = {{"CODE", int(FieldType::Integer), 4, {}}};
    EXPECT_THROW(ExportSegmentProject(table, target, source), AppError);
    // The failed export leaves the earlier project byte for byte, and its labels file is still
    // present.
    EXPECT_EQ(testutil::readBytes(target), before);
    EXPECT_TRUE(QFile::exists(dir.filePath("OLD.VLB")));
}

TEST(SegmentTargets, TheOpenProjectIsRefusedInAnySpelling)
{
    QTemporaryDir dir;
    const QString open = dir.filePath("Study.dbf");
    // The open table is created so that it exists for the comparisons and for the link below.
    ASSERT_TRUE(testutil::writeBytes(open, "x"));
    const struct {
        QString chosen;
        bool refused;
    } cases[] = {
        {dir.filePath("Study.lpj"), true},
        {dir.filePath("STUDY.lpj"), true},
        {dir.path() + "/./Study.lpj", true},
        {dir.filePath("Study2.lpj"), false},
    };
    // A different letter case and a "./" path component still name the open table, while a
    // different base name does not.
    for (const auto &c : cases)
        EXPECT_EQ(IsOpenProjectTable(SegmentProjectDataFile(c.chosen), open), c.refused)
            << c.chosen.toStdString();
    // A symbolic link to the open table is refused as well, so the comparison goes by the file and
    // not only by its path.
    ASSERT_TRUE(QFile::link(open, dir.filePath("Alias.DBF")));
    EXPECT_TRUE(IsOpenProjectTable(dir.filePath("Alias.DBF"), open));
}

TEST_F(SampleSegments, ContentAnalysisTableOfChosenCodes)
{
    // The same file name is written by every case, so each case overwrites the previous one.
    const QString path = dir.filePath("CorvanelTemp.dbf");
    // coded restricts the table to the checked codes and isNot inverts that choice; the lower-case
    // "family" tests that codes are matched without regard to case.
    struct Case {
        const char *what;
        bool coded;
        bool isNot;
        QStringList checked;
    } cases[] = {
        {"every coding", false, false, {}},
        {"Work and Family", true, false, {"Work", "family"}},
        {"all but Work and Family", true, true, {"Work", "Family"}},
    };
    // The codings of each case as stored, counted here from the documents.
    std::map<int, QStringList> stored;
    // For each record, the part before ':' of each bookmark name holding a ':' is taken as a
    // coding; records without codings are absent, and std::map keeps the rest in record order.
    const int field = table.fieldIndex("INTERVIEW");
    for (int rec = 1; rec <= table.recordCount(); ++rec)
        for (const QString &n : BookmarkDoc(table.memoAt(table.recordData(rec), rec, field)).bookmarkNames())
            if (n.contains(':'))
                stored[rec].append(n.section(':', 0, 0));
    for (const Case &c : cases) {
        ContentHandoverChoice choice;
        choice.textVariableItems = {"NAME", "REGION", "INTERVIEW", "NOTES"};
        // The list order sets the TEXTVAR numbers; NAME is chosen but adds no rows.
        choice.textVariables = {"NAME", "INTERVIEW"}; // a character field holds no codings
        choice.codedSegments = c.coded;
        choice.isNot = c.isNot;
        choice.codes = codes.codeNames();
        choice.checkedCodes = c.checked;
        choice.relation = HandoverRelation::Codes;
        SegmentTableSource source;
        source.categories = codes.categoryNames();
        source.categoryOfCode = categoryOf;
        source.userRights = AllRights;
        source.describe = [](int rec) { return QStringLiteral("Interview %1").arg(rec); };
        const SegmentTableResult r = WriteSegmentTable(table, path, choice, source);

        // A coding counts when every coding is wanted, or when "chosen" differs from isNot. For
        // example, Family with checked {"Work","family"} counts when isNot is false (true !=
        // false) and is left out when isNot is true.
        int expected = 0;
        QStringList cases;
        for (const auto &[rec, list] : stored) {
            int n = 0;
            for (const QString &code : list) {
                const bool chosen = c.checked.contains(code, Qt::CaseInsensitive);
                n += !c.coded || chosen != c.isNot ? 1 : 0;
            }
            expected += n;
            // A record gets a case label only when at least one of its codings counts, so labels
            // follow record order.
            if (n > 0)
                cases.append(QStringLiteral("Interview %1").arg(rec));
        }
        EXPECT_EQ(r.records, expected) << c.what;
        EXPECT_EQ(r.caseLabels, cases) << c.what;

        QProcess p;
        // The script prints the field names, then for each record its CASE and TEXTVAR values with
        // the code and category names looked up through the labels file. Category labels are the
        // lines between the first line and the CODE header, and code labels follow that header;
        // numbers start at 1 and the name is taken between the first pair of single quotes.
        p.start("/usr/bin/python3",
                {"-c",
                 "import sys, dbfread\n"
                 "t = dbfread.DBF(sys.argv[1], load=True)\n"
                 "print([f.name for f in t.fields])\n"
                 "v = open(sys.argv[1][:-4] + '.VLB', 'rb').read().decode('cp1252').split('\\r\\n')\n"
                 "codes = v[v.index([l for l in v if l.startswith('CODE\\t')][0]) + 1:]\n"
                 "cats = v[1:v.index([l for l in v if l.startswith('CODE\\t')][0])]\n"
                 "for r in t.records:\n"
                 "    print(r['CASE'], r['TEXTVAR'], codes[r['CODE'] - 1].split(\"'\")[1],"
                 " cats[r['CATEGORY'] - 1].split(\"'\")[1], sep='\\t')\n",
                 path});
        p.waitForFinished(60000);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), expected + 1) << c.what;
        EXPECT_EQ(lines[0], "['CATEGORY', 'CODE', 'CASE', 'TEXTVAR', 'SEGMENT']");
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList parts = lines[i].split('\t');
            ASSERT_EQ(parts.size(), 4);
            EXPECT_EQ(parts[1], "3"); // INTERVIEW is the third item of the list
            // The category stored with each record must be the code book's parent of its code.
            EXPECT_EQ(categoryOf.value(parts[2].toUpper()), parts[3]) << c.what;
            // Each record read back must satisfy the same rule used to count the expected records.
            EXPECT_EQ(!c.coded || c.checked.contains(parts[2], Qt::CaseInsensitive) != c.isNot, true)
                << c.what;
        }
        // The project file is written beside the table under the same base name.
        EXPECT_TRUE(QFile::exists(dir.filePath("CorvanelTemp.lpj")));
    }
}

// A labels file that cannot be written is reported, not passed over: the content-analysis
// program would show numbers instead of names. The table it would have read goes too.
TEST_F(SampleSegments, ContentAnalysisTableWithoutItsLabelsIsAFailure)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("hand"));
    const QString path = dir.filePath("hand/CorvanelTemp.dbf");
    // Something in the labels file's place that no file can replace.
    ASSERT_TRUE(QDir(dir.path()).mkpath("hand/CorvanelTemp.VLB"));
    ContentHandoverChoice choice;
    choice.textVariableItems = {"INTERVIEW"};
    choice.textVariables = {"INTERVIEW"};
    choice.codes = codes.codeNames();
    choice.relation = HandoverRelation::Codes;
    SegmentTableSource source;
    source.categories = codes.categoryNames();
    source.categoryOfCode = categoryOf;
    source.userRights = AllRights;
    // If no exception is thrown, ADD_FAILURE records the failure; the error message must name the
    // labels file by its native path and explain the effect.
    try {
        WriteSegmentTable(table, path, choice, source);
        ADD_FAILURE() << "the hand-over reported success";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dir.filePath("hand/CorvanelTemp.VLB"))))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("numbers instead of the names")) << e.message().toStdString();
    }
    // After the failure, neither the table nor its memo file is left behind.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("hand/CorvanelTemp.FPT")));
}
