// The data module: definition buffer, table creation, field definitions, variable names,
// project-file removal, after-scroll routing and the add-fields sequence.

#include "CaseProjectFixture.h"

#include "platform/table/TableError.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFileInfo>

using namespace corvanel;

namespace
{

// Adds nothing to the project fixture; tests that need the loaded table call openProject
// themselves.
class DataModuleTest : public corvanel::testing::CaseProjectFixture
{
};

TEST_F(DataModuleTest, DefinitionBufferCreatesTheTable)
{
    // Clearing drops what an earlier, abandoned definition left in the buffer.
    AddFieldDefinition(QStringLiteral("LEFTOVER"), QStringLiteral("C"), 5, 0);
    // A successful clear returns true and leaves the buffer empty.
    EXPECT_TRUE(ClearFieldDefinitions());
    EXPECT_EQ(FieldDefinitions(), QString());
    // Each call appends "NAME,TYPE,size,decimals;". The letter T is written as BINARY and B as
    // DOUBLE; the other letters stay as given.
    AddFieldDefinition(QStringLiteral("AGE"), QStringLiteral("I"), 4, 0);
    AddFieldDefinition(QStringLiteral("NAME"), QStringLiteral("C"), 40, 0);
    AddFieldDefinition(QStringLiteral("INTERVIEW"), QStringLiteral("T"), 10, 0);
    AddFieldDefinition(QStringLiteral("WEIGHT"), QStringLiteral("B"), 10, 2);
    AddFieldDefinition(QStringLiteral("BORN"), QStringLiteral("D"), 10, 0);
    AddFieldDefinition(QStringLiteral("OK"), QStringLiteral("L"), 1, 0);
    EXPECT_EQ(FieldDefinitions(),
              QStringLiteral("AGE,I,4,0;NAME,C,40,0;INTERVIEW,BINARY,10,0;WEIGHT,DOUBLE,10,2;"
                             "BORN,D,10,0;OK,L,1,0;"));
    const QString file = dir.filePath(QStringLiteral("NEW.DBF"));
    // A successful create empties the buffer, so the next definition starts fresh.
    EXPECT_TRUE(CreateTableFromDefinitions(DM.Table1, file));
    EXPECT_EQ(FieldDefinitions(), QString());
    OpenCaseTableFile(file);
    // The engine reads BINARY back as Blob and DOUBLE as Float, in the order the fields were
    // added.
    const FieldType kinds[] = {FieldType::Integer, FieldType::String, FieldType::Blob,
                               FieldType::Float,   FieldType::Date,   FieldType::Boolean};
    ASSERT_EQ(DM.Table1.fieldCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(DM.Table1.field(i).type, kinds[i]) << i;

    // A definition the engine rejects keeps the buffer.
    AddFieldDefinition(QStringLiteral("BAD"), QStringLiteral("Q"), 1, 0);
    // The unknown letter Q makes the engine throw TableError. The buffer keeps the definition and
    // no file is left behind.
    EXPECT_THROW(CreateTableFromDefinitions(DM.Table1, dir.filePath(QStringLiteral("BAD.DBF"))), TableError);
    EXPECT_EQ(FieldDefinitions(), QStringLiteral("BAD,Q,1,0;"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("BAD.DBF"))));
}

// Each field reports its type name and size. SCORE reports a decimals slot of 0, BORN reports size
// 8 though created with 10, and an unknown field gives an empty text.
TEST_F(DataModuleTest, FieldTypeDefinitions)
{
    openProject();
    const struct {
        const char *field;
        const char *definition;
    } cases[] = {{"AGE", "INTEGER,4"}, {"NAME", "CHAR,40"},    {"SCORE", "DOUBLE,10,0"},
                 {"BORN", "DATE,8"},   {"ALIVE", "LOGICAL,1"}, {"INTERVIEW", "BINARY,10"},
                 {"NOTES", "MEMO,10"}, {"NOSUCH", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(FieldTypeDefinition(QString::fromLatin1(c.field)), QString::fromLatin1(c.definition))
            << c.field;
}

TEST_F(DataModuleTest, ChangeFieldDefinitionRenamesOnAClosedTableOnly)
{
    openProject();
    DM.Table1.append();
    DM.Table1.setValue(QStringLiteral("NAME"), QStringLiteral("Ada"));
    DM.Table1.post();
    // Restructuring needs the table closed; while it is open, the engine's TableError carries this
    // message.
    try {
        ChangeFieldDefinition(path, QStringLiteral("NAME"), QStringLiteral("FULLNAME"),
                              QStringLiteral("CHAR,40"));
        FAIL() << "restructured an open table";
    } catch (const TableError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot perform this operation on an open dataset"));
    }
    // The definition is read while the table is still open and reused after closing, so the rename
    // keeps type and size and the stored "Ada" survives.
    const QString definition = FieldTypeDefinition(QStringLiteral("NAME"));
    DM.Table1.close();
    ChangeFieldDefinition(path, QStringLiteral("NAME"), QStringLiteral("FULLNAME"), definition);
    OpenCaseTableFile(path);
    DM.Table1.first();
    EXPECT_EQ(DM.Table1.text(QStringLiteral("FULLNAME")), QStringLiteral("Ada"));
}

TEST_F(DataModuleTest, ValidVariableNames)
{
    openProject();
    const struct {
        const char *name;
        bool valid;
    } cases[] = {{"AGE_2", true},
                 {"age", false},
                 {"A", true},
                 {"ABCDEFGHIJK", false},
                 {"ABCDEFGHIJ", true},
                 {"2ND", false},
                 {"AB-C", false},
                 {"", false},
                 {"AGE", false},
                 {"Name", false},
                 {"Nx9", true},
                 {"_A", false},
                 {"A\xc4\xb1", false},
                 {"X\xc5\xbf", false},
                 {"\xc3\x89T\xc3\x89", false}}; // dotless i, long s, accents
    for (const auto &c : cases)
        EXPECT_EQ(IsValidVariableName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST_F(DataModuleTest, DeleteProjectFilesRemovesTheTableAndItsCompanions)
{
    // Companions share the base name "P". P.NOTE and P.zip carry other extensions, Q.STR and p.STR
    // other base names, and P.STRX a longer extension.
    const QStringList files = {QStringLiteral("P.DBF"), QStringLiteral("P.str"),  QStringLiteral("P.VLB"),
                               QStringLiteral("P.NTX"), QStringLiteral("P.SET"),  QStringLiteral("P.SMT"),
                               QStringLiteral("P.OPT"), QStringLiteral("P.fpt"),  QStringLiteral("P.IDX"),
                               QStringLiteral("P.lpj"), QStringLiteral("P.NOTE"), QStringLiteral("P.zip"),
                               QStringLiteral("Q.STR"), QStringLiteral("p.STR"),  QStringLiteral("P.STRX")};
    // Both passes rewrite every file first, because the pass before deleted most of them. With
    // keep set, P.lpj stays.
    for (const bool keep : {false, true}) {
        for (const QString &f : files)
            ASSERT_TRUE(testutil::writeBytes(dir.filePath(f), "x"));
        DeleteProjectFiles(dir.filePath(QStringLiteral("P.DBF")), keep);
        // QDir::CaseSensitive keeps "P.*" and "p.*" apart in the listing on any file system.
        QStringList left =
            QDir(dir.path())
                .entryList({QStringLiteral("P.*"), QStringLiteral("p.*"), QStringLiteral("Q.*")},
                           QDir::Files | QDir::CaseSensitive);
        left.sort();
        QStringList expected = {QStringLiteral("P.NOTE"), QStringLiteral("P.zip"), QStringLiteral("Q.STR"),
                                QStringLiteral("p.STR"),
                                QStringLiteral("P.STRX")}; // other projects' files stay
        if (keep)
            expected.append(QStringLiteral("P.lpj"));
        expected.sort();
        EXPECT_EQ(left, expected) << "keep " << keep;
    }
    // The data file itself in another letter case goes too, never leaving a table without its memo.
    for (const QString &f : {QStringLiteral("R.dbf"), QStringLiteral("R.fpt")})
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(f), "x"));
    // Passing "R.DBF" still removes "R.dbf" and its "R.fpt", so the extension is matched in any
    // letter case.
    DeleteProjectFiles(dir.filePath(QStringLiteral("R.DBF")), false);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("R.*")}, QDir::Files), QStringList());
}

TEST_F(DataModuleTest, DeleteProjectFilesLeavesATableInUseAndItsCompanions)
{
    const QString table = dir.filePath(QStringLiteral("U.DBF"));
    DbfTable::createFromDefinitions(table, QStringLiteral("AGE,I,4,0;DOC,BINARY,10,0;"));
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("U.STR")), "x"));
    // A second DbfTable holding the file open makes it in use.
    DbfTable held;
    held.setFileName(table);
    held.open();
    try {
        // The refusal comes as a TableError mentioning "in use", and it leaves every file,
        // including the memo file made for the binary field.
        DeleteProjectFiles(table, false);
        ADD_FAILURE() << "the files of a table in use were deleted";
    } catch (const TableError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("in use"))) << e.message().toStdString();
    }
    for (const char *f : {"U.DBF", "U.FPT", "U.STR"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(f)))) << f;
    held.close();
    // Once the holder closes, the same call removes all U files.
    DeleteProjectFiles(table, false);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("U.*")}, QDir::Files), QStringList());
}

TEST_F(DataModuleTest, AfterScrollShowsTheCaseUnlessAFlagIsSet)
{
    openProject();
    for (int i = 0; i < 3; ++i) {
        DM.Table1.append();
        // Value by position: field 0 is AGE.
        DM.Table1.setValue(0, i);
        DM.Table1.post();
    }
    bool caseListBusy = false;
    int shown = 0;
    // The hook reads the case list flag through this pointer, so changing caseListBusy in the loop
    // takes effect without setting the hook again.
    DM.Hooks.CaseListBusy = &caseListBusy;
    // Scrolling shows a case through ReadRecord with false. It happens once when no flag is set,
    // and never while the case list, an import or a record walk is busy.
    DM.Hooks.ReadRecord = [&](bool all) {
        EXPECT_FALSE(all);
        ++shown;
    };
    const struct {
        bool caseList, import, walk;
        int expected;
    } cases[] = {
        {false, false, false, 1}, {true, false, false, 0}, {false, true, false, 0}, {false, false, true, 0}};
    for (const auto &c : cases) {
        caseListBusy = c.caseList;
        ImportInProgress = c.import;
        RecordWalkBusy = c.walk;
        shown = 0;
        // go(2) moves the cursor and fires the after-scroll step under test.
        DM.Table1.go(2);
        EXPECT_EQ(shown, c.expected);
    }
    // Both globals are reset before the fixture's TearDown, which clears them again.
    ImportInProgress = RecordWalkBusy = false;
}

TEST_F(DataModuleTest, AddFieldsRestructuresAndReopens)
{
    openProject();
    DM.Table1.append();
    DM.Table1.setValue(QStringLiteral("AGE"), 40);
    DM.Table1.post();
    QStringList calls;
    // The hooks record their order. The test's ReopenDataFile reopens the table itself, because
    // the restructure leaves it closed.
    DM.Hooks.SetGridLoading = [&](bool on) {
        calls << (on ? QStringLiteral("grid on") : QStringLiteral("grid off"));
    };
    DM.Hooks.SetBusyCursor = [&](bool on) {
        calls << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
    };
    DM.Hooks.ReopenDataFile = [&] {
        calls << QStringLiteral("reopen");
        OpenCaseTableFile(ProjectFileName);
    };
    ClearFieldDefinitions();
    AddFieldDefinition(QStringLiteral("EXTRA"), QStringLiteral("C"), 12, 0);
    AddFieldDefinition(QStringLiteral("DOC2"), QStringLiteral("T"), 10, 0);
    AddFieldDefinition(QStringLiteral("COUNT"), QStringLiteral("I"), 4, 0);
    AddFieldDefinition(QStringLiteral("RATE"), QStringLiteral("B"), 10, 2);
    AddFieldsToProject();
    // Grid loading wraps the whole step, and the busy cursor wraps the restructure before the
    // reopen.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("grid on"), QStringLiteral("busy"), QStringLiteral("idle"),
                                  QStringLiteral("reopen"), QStringLiteral("grid off")}));
    EXPECT_FALSE(DM.Table1.controlsDisabled());
    EXPECT_TRUE(DM.Table1.isOpen());
    // Nine original fields take positions 0 to 8, so EXTRA is 9, DOC2 10, COUNT 11 and RATE 12,
    // for 13 fields.
    EXPECT_EQ(DM.Table1.fieldIndex(QStringLiteral("DOC2")), 10);
    DM.Table1.first();
    EXPECT_EQ(DM.Table1.value(QStringLiteral("AGE")).toInt(), 40);
    // The cases already there have no value yet in the new number fields: missing, not 0.
    EXPECT_EQ(DM.Table1.value(QStringLiteral("COUNT")).toInt(), MissingInteger);
    EXPECT_EQ(DM.Table1.value(QStringLiteral("RATE")).toDouble(), MissingDouble);
    EXPECT_EQ(DM.Table1.text(QStringLiteral("EXTRA")), QString());

    // A failing restructure leaves the table as it was, open again, and restores the flags.
    calls.clear();
    ClearFieldDefinitions();
    // AGE already exists, so the restructure throws. The same five calls still happen, the table
    // reopens with its 13 fields, and its controls are enabled again.
    AddFieldDefinition(QStringLiteral("AGE"), QStringLiteral("I"), 4, 0); // duplicate name
    EXPECT_THROW(AddFieldsToProject(), TableError);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("grid on"), QStringLiteral("busy"), QStringLiteral("idle"),
                                  QStringLiteral("reopen"), QStringLiteral("grid off")}));
    EXPECT_TRUE(DM.Table1.isOpen());
    EXPECT_FALSE(DM.Table1.controlsDisabled());
    EXPECT_EQ(DM.Table1.fieldCount(), 13);
}

} // namespace
