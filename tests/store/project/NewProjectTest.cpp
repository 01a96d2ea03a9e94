/*
 * Tests the new-project path, from the variable table's name checks and the row texts it shows,
 * through the field definitions built from those rows and the import reader picked by extension,
 * to the blank project written to disk. The pure checks run without a fixture. The disk tests use
 * NewProjectFiles, whose temporary folder holds each created project. A project written by
 * CreateBlankProjectFiles is reopened through openCreated, so the dictionary is read back only
 * from the written files. TearDown resets the shared table, variable list, project name and
 * pending field definitions, because these globals would otherwise carry over into the next test.
 */
#include "store/project/NewProject.h"

#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Builds a row with only name, type and description set; every other field keeps the
// VariableDefinitionEntry default, so the Numeric rows here are not the float kind.
VariableDefinitionRow row(const QString &name, NewVariableType type, const QString &desc = {})
{
    VariableDefinitionEntry e;
    e.name = name;
    e.type = type;
    e.description = desc;
    return MakeDefinitionRow(e);
}

// Opens a created project the way the open sequence does for the dictionary's sake.
void openCreated(const QString &dataFile)
{
    // The global project name is set before the table opens and before the structure and value
    // labels load, the same order the reopening test relies on.
    ProjectFileName = dataFile;
    OpenCaseTableFile(dataFile);
    LoadStructure();
    LoadValueLabels();
}

class NewProjectFiles : public ::testing::Test
{
  protected:
    // Closes the table before clearing the variable list and field definitions, so a failed test
    // cannot leave the next one an open file or stale definitions.
    void TearDown() override
    {
        DM.Table1.close();
        ClearVarList();
        ProjectFileName.clear();
        ClearFieldDefinitions();
    }
    // Hidden entries are listed too, so a leftover staging file or snapshot folder with a leading
    // dot still fails the comparison; sorting by name keeps the expected lists in a fixed order.
    QStringList folderEntries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir;
};

} // namespace

// An empty message means the name is accepted. Lower-case "select" is refused for its characters,
// not as a reserved word. Duplicates are found among the rows and among the open table's fields
// without regard to letter case: "REGION" clashes with "Region".
TEST(NewProjectNames, RefusalsCarryTheWindowsMessages)
{
    const std::vector<VariableDefinitionRow> rows = {row(QStringLiteral("AGE"), NewVariableType::Numeric)};
    const QStringList fields = {QStringLiteral("Region")};
    struct Case {
        const char *name;
        const char *message;
    } cases[] = {
        {"DATE", "DATE is a reserved word. Please use another name!"},
        {"select", "Variable name contains illegal characters"}, // the window only gives upper case
        {"SELECT", "SELECT is a reserved word. Please use another name!"},
        {"_ABC", "Variable name contains illegal characters"},
        {"9ABC", "Variable name contains illegal characters"},
        {"A-B", "Variable name contains illegal characters"},
        {"ÉTAT", "Variable name contains illegal characters"},
        {"AGE", "Variable name already exists"},
        {"REGION", "Variable name already exists"}, // a field of the open table, in another case
        {"AGE_2", ""},
        {"Q1", ""},
    };
    // The streamed name tells which case failed.
    for (const Case &c : cases)
        EXPECT_EQ(CheckNewVariableName(QString::fromUtf8(c.name), rows, fields), QString::fromUtf8(c.message))
            << c.name;
}

// Typing is looser than the whole-name check. A digit is refused only at position 0, while
// underscore and lower case pass at position 0 even though "_ABC" and "select" are refused as
// whole names. Hyphen, space and a letter beyond ASCII are refused at any position.
TEST(NewProjectNames, TypedCharactersFollowTheFirstPositionRule)
{
    EXPECT_FALSE(AcceptVariableNameChar(u'9', 0));
    EXPECT_TRUE(AcceptVariableNameChar(u'9', 3));
    EXPECT_TRUE(AcceptVariableNameChar(u'_', 0));
    EXPECT_TRUE(AcceptVariableNameChar(u'q', 0));
    EXPECT_FALSE(AcceptVariableNameChar(u'-', 2));
    EXPECT_FALSE(AcceptVariableNameChar(u' ', 2));
    EXPECT_FALSE(AcceptVariableNameChar(QChar(0xE9), 1));
}

// Decimals, length and values are set once for every case; each case shows which of them a type
// puts in its texts. Float shows its decimals, a short string its length, and Nominal/Ordinal its
// values joined by CRLF. The other types leave the extra column empty.
TEST(NewProjectRows, TextsOfEachType)
{
    VariableDefinitionEntry e;
    e.name = QStringLiteral("V");
    struct Case {
        NewVariableType type;
        bool isFloat;
        const char *typeText;
        const char *extra;
    } cases[] = {
        {NewVariableType::Numeric, false, "Integer", ""},
        {NewVariableType::Numeric, true, "Float (3)", "3"},
        {NewVariableType::Date, false, "Date", ""},
        {NewVariableType::Boolean, false, "Boolean", ""},
        {NewVariableType::ShortString, false, "String (25)", "25"},
        {NewVariableType::Document, false, "Document", ""},
        {NewVariableType::NominalOrdinal, false, "Nominal/Ordinal", "Low\r\nMid\r\nHigh"},
    };
    e.decimals = 3;
    e.length = 25;
    e.values = {QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")};
    for (const Case &c : cases) {
        e.type = c.type;
        e.isFloat = c.isFloat;
        const VariableDefinitionRow r = MakeDefinitionRow(e);
        EXPECT_EQ(r.typeText, QLatin1String(c.typeText));
        EXPECT_EQ(r.extra, QLatin1String(c.extra)) << c.typeText;
    }
    // Once a link is set, the extra column shows "@" and the linked name in place of the value
    // list, even though the three values are still in the entry.
    e.type = NewVariableType::NominalOrdinal;
    e.linkToVar = QStringLiteral("LEVEL");
    EXPECT_EQ(MakeDefinitionRow(e).extra, QStringLiteral("@LEVEL"));
}

// Lines are trimmed, blank ones dropped and repeats removed after trimming, keeping the first
// place: " A " and "A" give one "A".
TEST(NewProjectRows, ValueEditorCleansItsLines)
{
    EXPECT_EQ(CleanValueLines({QStringLiteral(" A "), QStringLiteral("A"), QString(), QStringLiteral("B"),
                               QStringLiteral("  ")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// Each entry reads "name,type,length,decimals;". Integer is I,4; float is DOUBLE,10 with its
// decimals; date is D,10; boolean is L,1; a string is C with its length; a document is BINARY,10;
// and Nominal/Ordinal is stored as I,4.
TEST(NewProjectRows, FieldDefinitionsByTypeLetter)
{
    VariableDefinitionEntry f;
    f.name = QStringLiteral("SCORE");
    f.type = NewVariableType::Numeric;
    f.isFloat = true;
    f.decimals = 2;
    VariableDefinitionEntry s;
    s.name = QStringLiteral("CITY");
    s.type = NewVariableType::ShortString;
    s.length = 30;
    VariableDefinitionEntry n;
    n.name = QStringLiteral("LEVEL");
    n.type = NewVariableType::NominalOrdinal;
    n.values = {QStringLiteral("x")};
    const std::vector<VariableDefinitionRow> rows = {row(QStringLiteral("AGE"), NewVariableType::Numeric),
                                                     MakeDefinitionRow(f),
                                                     row(QStringLiteral("BORN"), NewVariableType::Date),
                                                     row(QStringLiteral("ALIVE"), NewVariableType::Boolean),
                                                     MakeDefinitionRow(s),
                                                     row(QStringLiteral("STORY"), NewVariableType::Document),
                                                     MakeDefinitionRow(n)};
    // The callback gets a row number for each row, counted from 1 in row order: seven rows give 1
    // to 7.
    std::vector<int> seen;
    BuildFieldDefinitions(rows, [&](int r) { seen.push_back(r); });
    EXPECT_EQ(FieldDefinitions(),
              QStringLiteral("AGE,I,4,0;SCORE,DOUBLE,10,2;BORN,D,10,0;ALIVE,L,1,0;CITY,C,30,0;"
                             "STORY,BINARY,10,0;LEVEL,I,4,0;"));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Cleared here because this test has no fixture TearDown to do it.
    ClearFieldDefinitions();
}

// The base keeps the name without its extension and turns each space, accented letter or hyphen
// into one underscore: "été-1" gives "_t__1". The reader is chosen from the last extension alone,
// in any letter case, so "x.xls.txt" is Unknown.
TEST(NewProjectRows, ImportBaseAndReaders)
{
    EXPECT_EQ(QFileInfo(ImportProjectBase(QStringLiteral("/p/My data.lpj"))).fileName(),
              QStringLiteral("My_data"));
    EXPECT_EQ(QFileInfo(ImportProjectBase(QStringLiteral("/p/été-1.lpj"))).fileName(),
              QStringLiteral("_t__1"));
    // By the extension only, in any letter case.
    const std::pair<const char *, ImportReader> cases[] = {
        {"x.wk3", ImportReader::Unreadable},
        {"x.WQ1", ImportReader::Unreadable},
        {"x.db", ImportReader::Unreadable},
        {"x.dbf", ImportReader::ConversionEngine},
        {"x.sav", ImportReader::Spss},
        {"x.Csv", ImportReader::Delimited},
        {"x.xls", ImportReader::Excel},
        {"x.XLSX", ImportReader::Excel},
        {"x.ods", ImportReader::Excel},
        {"x.mdb", ImportReader::Access},
        {"x.mmo", ImportReader::NotYetAvailable},
        {"x.txt", ImportReader::Unknown},
        {"x.xls.txt", ImportReader::Unknown},
    };
    for (const auto &[file, reader] : cases)
        EXPECT_EQ(ImportReaderFor(QString::fromLatin1(file)), reader) << file;
}

// The project is opened twice. The first open writes the definitions into the dictionary, then the
// table is closed and the variable list cleared, so the second open sees only what reached the
// disk.
TEST_F(NewProjectFiles, CreatedProjectReopensWithEveryDefinition)
{
    VariableDefinitionEntry level;
    level.name = QStringLiteral("LEVEL");
    level.description = QStringLiteral("Education level");
    level.type = NewVariableType::NominalOrdinal;
    level.values = {QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")};
    // Copies LEVEL's description and type, then empties the values and links to LEVEL instead.
    VariableDefinitionEntry linked = level;
    linked.name = QStringLiteral("LEVEL2");
    linked.values.clear();
    linked.linkToVar = QStringLiteral("LEVEL");
    VariableDefinitionEntry score;
    score.name = QStringLiteral("SCORE");
    score.type = NewVariableType::Numeric;
    score.isFloat = true;
    score.decimals = 3;
    VariableDefinitionEntry city;
    city.name = QStringLiteral("CITY");
    city.description = QStringLiteral("Ville d'origine « test »");
    city.type = NewVariableType::ShortString;
    city.length = 30;
    const std::vector<VariableDefinitionRow> rows = {
        MakeDefinitionRow(level),
        MakeDefinitionRow(linked),
        MakeDefinitionRow(score),
        MakeDefinitionRow(city),
        row(QStringLiteral("BORN"), NewVariableType::Date),
        row(QStringLiteral("ALIVE"), NewVariableType::Boolean),
        row(QStringLiteral("STORY"), NewVariableType::Document, QStringLiteral("Interview"))};

    // The data file takes the project's base name with a .DBF extension.
    const QString dataFile = NewProjectDataFile(dir.filePath(QStringLiteral("Study.lpj")));
    EXPECT_EQ(QFileInfo(dataFile).fileName(), QStringLiteral("Study.DBF"));
    CreateBlankProjectFiles(dataFile, rows);
    openCreated(dataFile);
    ApplyDefinitionsToDictionary(rows);
    DM.Table1.close();
    ClearVarList();

    openCreated(dataFile);
    ASSERT_EQ(VarList.size(), 7);
    const VariableRef lv = FindVariable(QStringLiteral("LEVEL"));
    ASSERT_TRUE(lv);
    EXPECT_EQ(lv->ShortDescription, QStringLiteral("Education level"));
    // Values are numbered from 1 in row order: Low 1, Mid 2, High 3.
    EXPECT_EQ(lv->Labels, (QStringList{QStringLiteral("1 = 'Low'"), QStringLiteral("2 = 'Mid'"),
                                       QStringLiteral("3 = 'High'")}));
    // After reopening, LEVEL2 has a LinkedLabels of 0 and no labels copied from LEVEL.
    EXPECT_EQ(FindVariable(QStringLiteral("LEVEL2"))->LinkedLabels, 0);
    EXPECT_TRUE(FindVariable(QStringLiteral("LEVEL2"))->Labels.isEmpty());
    EXPECT_EQ(FindVariable(QStringLiteral("SCORE"))->Decimals, 3);
    EXPECT_EQ(FindVariable(QStringLiteral("CITY"))->ShortDescription, city.description);
    EXPECT_EQ(FindVariable(QStringLiteral("STORY"))->ShortDescription, QStringLiteral("Interview"));
    EXPECT_EQ(DM.Table1.field(DM.Table1.fieldIndex(QStringLiteral("CITY"))).length, 30);
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("2"), VariableIndex(QStringLiteral("LEVEL2"))),
              QStringLiteral("2"))
        << "a linked variable has no labels of its own";
    DM.Table1.close();

    // Another xBase reader sees the same fields and types.
    QProcess py;
    // The Python dbfread module prints each field as name,type,length. The sizes on disk differ
    // from the definition string: the float is B,8 where DOUBLE,10 was asked, the date D,8 and the
    // document a memo M,4, which is why a Study.FPT appears.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import dbfread,sys\n"
                             "t=dbfread.DBF(sys.argv[1])\n"
                             "print(';'.join('%s,%s,%d'%(f.name,f.type,f.length) for f in t.fields))"),
              dataFile});
    // Waits up to 30 seconds; on a non-zero exit the script's error output is shown.
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("LEVEL,I,4;LEVEL2,I,4;SCORE,B,8;CITY,C,30;BORN,D,8;ALIVE,L,1;STORY,M,4"));
    // Nothing of the staging is left in the folder.
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("Study.DBF"), QStringLiteral("Study.FPT"),
                                            QStringLiteral("Study.STR"), QStringLiteral("Study.VLB")}));
}

// Every old file with the data file's base name goes, whatever its extension, the project's own
// lpj included, while Other.STR stays. The new definitions have no document field, so no FPT is
// left either.
TEST_F(NewProjectFiles, ReplacesAnOldProjectWhole)
{
    const QString dataFile = dir.filePath(QStringLiteral("Study.DBF"));
    DbfTable::createFromDefinitions(dataFile, QStringLiteral("OLD,C,5,0;MEMO,BINARY,10,0;"));
    for (const char *ext : {"STR", "VLB", "IDX", "lpj"})
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("Study.") + QLatin1String(ext)), "old"));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("Other.STR")), "keep"));

    CreateBlankProjectFiles(dataFile, {row(QStringLiteral("AGE"), NewVariableType::Numeric)});
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("Other.STR"), QStringLiteral("Study.DBF")}));
    DbfTable t;
    t.setFileName(dataFile);
    t.open();
    EXPECT_EQ(t.fieldNames(), QStringList{QStringLiteral("AGE")});
}

// holder keeps the old table open, so creation throws AppError. The old table's bytes and its STR
// stay as they were, and the folder still holds just those two files.
TEST_F(NewProjectFiles, ATableInUseIsNotReplaced)
{
    const QString dataFile = dir.filePath(QStringLiteral("Study.DBF"));
    DbfTable::createFromDefinitions(dataFile, QStringLiteral("OLD,C,5,0;"));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("Study.STR")), "old"));
    const QByteArray before = testutil::readBytes(dataFile);
    DbfTable holder;
    holder.setFileName(dataFile);
    holder.open();
    EXPECT_THROW(CreateBlankProjectFiles(dataFile, {row(QStringLiteral("AGE"), NewVariableType::Numeric)}),
                 AppError);
    holder.close();
    EXPECT_EQ(testutil::readBytes(dataFile), before);
    EXPECT_EQ(testutil::readBytes(dir.filePath(QStringLiteral("Study.STR"))), QByteArray("old"));
    EXPECT_EQ(folderEntries().size(), 2);
}

// The new row is a document, so a Study.FPT must be moved into place last. The folder of that name
// blocks the move, AppError is thrown, and the old DBF and STR come back byte for byte beside the
// blocking folder.
TEST_F(NewProjectFiles, AFailedMoveBringsTheOldProjectBack)
{
    // A folder named like the new memo file blocks the last step; the old project comes back.
    const QString dataFile = dir.filePath(QStringLiteral("Study.DBF"));
    DbfTable::createFromDefinitions(dataFile, QStringLiteral("OLD,C,5,0;"));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("Study.STR")), "old"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Study.FPT")));
    const QByteArray before = testutil::readBytes(dataFile);
    EXPECT_THROW(CreateBlankProjectFiles(dataFile, {row(QStringLiteral("STORY"), NewVariableType::Document)}),
                 AppError);
    EXPECT_EQ(testutil::readBytes(dataFile), before);
    EXPECT_EQ(testutil::readBytes(dir.filePath(QStringLiteral("Study.STR"))), QByteArray("old"));
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("Study.DBF"), QStringLiteral("Study.FPT"),
                                            QStringLiteral("Study.STR")}));
}

// Both calls throw AppError, and the temporary folder ends with only "plain", so neither failure
// left a file behind.
TEST_F(NewProjectFiles, AFolderThatCannotTakeFilesLeavesNothing)
{
    // A "folder" that is a file, and a folder that does not exist.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("plain")), "x"));
    EXPECT_THROW(CreateBlankProjectFiles(dir.filePath(QStringLiteral("plain/Study.DBF")),
                                         {row(QStringLiteral("AGE"), NewVariableType::Numeric)}),
                 AppError);
    EXPECT_THROW(CreateBlankProjectFiles(dir.filePath(QStringLiteral("missing/Study.DBF")),
                                         {row(QStringLiteral("AGE"), NewVariableType::Numeric)}),
                 AppError);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("plain")});
}

// The project file goes beside the data file with the .lpj extension, whatever the data file's
// letter case, and its lines end in CRLF. A second call finds the file and leaves its bytes alone.
TEST_F(NewProjectFiles, WizardProjectFileHasItsSevenLines)
{
    const QString dataFile = dir.filePath(QStringLiteral("Docs.dbf"));
    const QString lpj = EnsureWizardProjectFile(dataFile);
    EXPECT_EQ(QFileInfo(lpj).fileName(), QStringLiteral("Docs.lpj"));
    EXPECT_EQ(testutil::readBytes(lpj),
              QByteArray("[DATA]\r\nSingle=0\r\n\r\n[OPTIONS]\r\nDescription=Case #{CASENUM} - {FILENO}\r\n"
                         "Case Panel=33\r\nVariable Panel=33\r\n"));
    ASSERT_TRUE(testutil::writeBytes(lpj, "mine"));
    EnsureWizardProjectFile(dataFile);
    EXPECT_EQ(testutil::readBytes(lpj), QByteArray("mine")) << "an existing project file is kept";
}
