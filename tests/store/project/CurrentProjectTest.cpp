/*
 * Tests opening, reopening and closing the project held by the CurrentProject singleton, using the
 * fixture's temporary dir, its makeTable and write helpers, a recording view and scripted prompts.
 * Each test lays files on disk and calls Open. It then checks the globals the open fills
 * (ProjectFileName, DM.Table1, VarList, DescriptionTemplate and others), the order of the view's
 * calls, and the bytes Close writes back to the settings file. A failed open must throw
 * ProjectError or return false, and must leave no project open, with the previous project already
 * closed and saved. Further tests cover name and letter-case lookup of the settings file, the
 * stored filter, coder log-on, and clean-up of what a killed run left in the folder.
 */
#include "ProjectFixture.h"

#include "analysis/numeric/Missing.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AtomicFile.h"
#include "store/base/FileHelpers.h"
#include "support/ForkedRun.h"
#include "support/KillPoint.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <stdexcept>

using namespace corvanel;
using corvanel::testing::ProjectFixture;

namespace
{

// Counts the emissions of a signal of the current project.
template <typename Signal> struct SignalCount {
    // The lambda captures this, so the counter must stay at one address while it is connected; n
    // counts every emission from construction on.
    explicit SignalCount(Signal signal)
    {
        connection = QObject::connect(&CurrentProject::instance(), signal, [this] { ++n; });
    }
    // Disconnecting here stops a later emission of the singleton's signal from incrementing a
    // destroyed counter.
    ~SignalCount() { QObject::disconnect(connection); }
    int count() const { return n; }
    int n = 0;
    QMetaObject::Connection connection;
};

// The exact bytes Open writes when it creates a settings file beside a table that has none; the
// leftovers test also reuses them as an ordinary settings file and expects them untouched.
const QByteArray DefaultLpj = "[DATA]\r\nSingle=0\r\n\r\n[OPTIONS]\r\nDescription=Case #{CASENUM}\r\n"
                              "Case Panel=33\r\nVariable Panel=33\r\n";

// ---- Opening by each file name ----

struct NameCase {
    const char *tableFile;  // the case table on disk
    const char *otherFile;  // a settings file created beside it ('' for none)
    const char *openedFile; // the name the project is opened by
    const char *caption;    // the caption's file
};

// Runs one open per NameCase, so every combination of table, settings file and opened name gets
// its own fresh fixture.
class OpenByName : public ProjectFixture, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(OpenByName, OpensTheTableAndShowsTheFileOpened)
{
    const NameCase c = GetParam();
    const QString table = makeTable(QLatin1String(c.tableFile));
    if (*c.otherFile)
        write(QLatin1String(c.otherFile), "[OPTIONS]\r\nDescription={NAME}\r\n");

    // Whichever of the two files is opened, ProjectFileName ends as the table's path, and the
    // table's three records and three variables are loaded.
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QLatin1String(c.openedFile))));
    EXPECT_EQ(ProjectFileName, table);
    EXPECT_TRUE(DM.Table1.isOpen());
    EXPECT_EQ(DM.Table1.recordCount(), 3);
    EXPECT_EQ(VarList.size(), 3);
    EXPECT_EQ(view.caption, dir.filePath(QLatin1String(c.caption)));
    if (*c.otherFile) { // the settings file opened (not a new default) gave the template
        EXPECT_EQ(DescriptionTemplate, QStringLiteral("{NAME}"));
    }
}

// Covers opening by the settings file and by the table, the .ppj extension, upper- and mixed-case
// extensions, and tables with no settings file, where the created file always gets the lower-case
// .lpj extension.
INSTANTIATE_TEST_SUITE_P(Names, OpenByName,
                         ::testing::Values(NameCase{"P.dbf", "P.lpj", "P.lpj", "P.lpj"},
                                           NameCase{"P.dbf", "P.lpj", "P.dbf", "P.lpj"},
                                           NameCase{"P.dbf", "P.ppj", "P.ppj", "P.ppj"},
                                           NameCase{"P.DBF", "P.LPJ", "P.LPJ", "P.LPJ"},
                                           NameCase{"P.DBF", "P.LPJ", "P.DBF", "P.LPJ"},
                                           NameCase{"P.Dbf", "P.lpj", "P.lpj", "P.lpj"},
                                           NameCase{"P.dbf", "", "P.dbf", "P.lpj"},
                                           NameCase{"P.DBF", "", "P.DBF", "P.lpj"}));

// With no settings file, opening by the table writes DefaultLpj, and the 33/33 panes and the
// description template are then read back from it.
TEST_F(ProjectFixture, OpenByTheTableWritesTheDefaultSettingsFileByteForByte)
{
    const QString table = makeTable(QStringLiteral("X.dbf"));
    ASSERT_TRUE(CurrentProject::instance().Open(table));
    EXPECT_EQ(testutil::readBytes(dir.filePath(QStringLiteral("X.lpj"))), DefaultLpj);
    EXPECT_EQ(view.casePercent, 33);
    EXPECT_EQ(view.variablePercent, 33);
    EXPECT_EQ(DescriptionTemplate, QStringLiteral("Case #{CASENUM}"));
    EXPECT_EQ(view.caption, dir.filePath(QStringLiteral("X.lpj")));
}

// CreateLPJIfNotExists takes the path by reference and may replace it. A folder named old.dbf does
// not make a path inside it a table, so the path is left as it was and no P.lpj is written there.
TEST(CreateLPJIfNotExists, OnlyTheFilesOwnExtensionMakesItATable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("old.dbf")));
    QString lpjInFolder = dir.filePath(QStringLiteral("old.dbf/P.ppj"));
    CreateLPJIfNotExists(lpjInFolder);
    EXPECT_EQ(lpjInFolder, dir.filePath(QStringLiteral("old.dbf/P.ppj")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("old.dbf/P.lpj"))));

    // An existing settings file in another letter case is taken, not written over.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("Q.LPJ")), "[OPTIONS]\r\nX=1\r\n"));
    QString table = dir.filePath(QStringLiteral("Q.dbf"));
    // Q.dbf finds Q.LPJ despite the different letter case, so the path is switched to that file
    // and its bytes are kept.
    CreateLPJIfNotExists(table);
    EXPECT_EQ(table, dir.filePath(QStringLiteral("Q.LPJ")));
    EXPECT_EQ(testutil::readBytes(table), QByteArray("[OPTIONS]\r\nX=1\r\n"));
}

// An index file left beside the table is removed before the table is opened, so a stale index is
// never used.
TEST_F(ProjectFixture, StaleIndexFileIsDeletedBeforeTheOpen)
{
    makeTable(QStringLiteral("P.dbf"));
    const QString index = write(QStringLiteral("P.IDX"), "stale");
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.dbf"))));
    EXPECT_FALSE(QFileInfo::exists(index));
}

// ---- Order of the steps ----

TEST_F(ProjectFixture, OpenAndCloseRunTheirStepsInOrder)
{
    makeTable(QStringLiteral("P.dbf"));
    write(QStringLiteral("P.lpj"), "[OPTIONS]\r\nLast record=2\r\n");
    // Counted before Open so that the one emission during the open is caught.
    SignalCount opened(&CurrentProject::projectOpened);
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))));
    // SetActivePanel appears twice, once before the view is reset and again as the last step.
    // MoveToRecord is present only because Last record=2 is nonzero.
    EXPECT_EQ(view.calls,
              (QStringList{"ClearEditor", "AddToRecentFiles", "SetLogoffVisible", "PrepareEditor",
                           "SetActivePanel", "ResetView", "ApplyPaneSizes", "ReadCaseDescriptor",
                           "LoadRecordList", "ReadRecord", "FillDocumentList", "MoveToRecord", "LoadCode",
                           "RefreshMarks", "ShowProjectCaption", "RelayoutPanes", "SetActivePanel"}));
    EXPECT_EQ(view.movedTo, 2);
    EXPECT_EQ(opened.count(), 1);

    // Cleared so that Close's steps are compared on their own.
    view.calls.clear();
    SignalCount closing(&CurrentProject::projectClosing);
    SignalCount closed(&CurrentProject::projectClosed);
    CurrentProject::instance().Close();
    // PaneSizes is read after the editor is unbound and before the caption is cleared, so Close
    // can store the pane sizes in the settings file.
    EXPECT_EQ(view.calls, (QStringList{"UnbindEditor", "PaneSizes", "ShowProjectCaption", "ClearEditor"}));
    EXPECT_EQ(view.caption, QString());
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(ProjectFileName.isEmpty());
    EXPECT_FALSE(DM.Table1.isOpen());
    EXPECT_TRUE(VarList.isEmpty());
}

// Both Last record=0 and a missing key mean no MoveToRecord call. Close runs between the rounds so
// that each Open starts with no project.
TEST_F(ProjectFixture, LastRecordZeroOrMissingStaysOnTheFirstCase)
{
    makeTable(QStringLiteral("P.dbf"));
    for (const QByteArray &options :
         {QByteArray("[OPTIONS]\r\nLast record=0\r\n"), QByteArray("[OPTIONS]\r\n")}) {
        write(QStringLiteral("P.lpj"), options);
        view.calls.clear();
        ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))));
        EXPECT_FALSE(view.calls.contains(QStringLiteral("MoveToRecord")));
        // Without this Close, the next Open would first close the project and add its steps to the
        // calls.
        CurrentProject::instance().Close();
    }
}

// ---- [OPTIONS] ----

TEST_F(ProjectFixture, OptionsAreReadAtOpenAndWrittenAtClose)
{
    makeTable(QStringLiteral("P.dbf"));
    QByteArray items;
    // 25 tab-ended search items are stored, but only the first 20 are read back at open.
    for (int i = 1; i <= 25; ++i)
        items += "expr" + QByteArray::number(i) + '\t';
    write(QStringLiteral("P.lpj"),
          "[OPTIONS]\r\nCase Panel=40\r\nVariable Panel=25\r\nDescription=#{CASENUM} {NAME}\r\n"
          "Group=AGE\tNAME\r\nCase tree=1\r\nSearch Items=" +
              items +
              "\r\nLast search=love\r\nLast record=3\r\nLast hue=120\r\n"
              "[FILTER]\r\nExpression= (AGE > 30)\r\n");
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))));
    ProjectOptions &o = CurrentProject::instance().options();
    EXPECT_EQ(view.casePercent, 40);
    EXPECT_EQ(view.variablePercent, 25);
    EXPECT_EQ(DescriptionTemplate, QStringLiteral("#{CASENUM} {NAME}"));
    EXPECT_EQ(GroupVariables, QStringLiteral("AGE\tNAME"));
    EXPECT_TRUE(CaseListAsTree);
    ASSERT_EQ(o.searchItems.size(), 20);
    EXPECT_EQ(o.searchItems.first(), QStringLiteral("expr1"));
    EXPECT_EQ(o.searchItems.last(), QStringLiteral("expr20"));
    EXPECT_EQ(o.lastSearch, QStringLiteral("love"));
    EXPECT_EQ(view.movedTo, 3);
    EXPECT_EQ(LastHue, 120);
    EXPECT_EQ(FilterExpression, QStringLiteral("(AGE > 30)")); // settings values lose their outer blanks

    // What the windows changed while the project was open goes back at close.
    DescriptionTemplate = QStringLiteral("{AGE}");
    GroupVariables = QStringLiteral("NAME\t<None>");
    CaseListAsTree = false;
    LastHue = 7;
    o.searchItems = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    o.lastSearch = QStringLiteral("b");
    // Moves the table to record 2, which Close stores as Last record.
    DM.Table1.go(2);
    CurrentProject::instance().Close();

    const IniFile ini(dir.filePath(QStringLiteral("P.lpj")));
    const QString s = QStringLiteral("OPTIONS");
    EXPECT_EQ(ini.readString(s, "Version", ""), GetFileVersionText());
    // 20 and 40, not the 40 and 25 read at open, so Close takes the pane sizes from the view's
    // PaneSizes step.
    EXPECT_EQ(ini.readInteger(s, "Case Panel", 0), 20);
    EXPECT_EQ(ini.readInteger(s, "Variable Panel", 0), 40);
    EXPECT_EQ(ini.readString(s, "Description", ""), QStringLiteral("{AGE}"));
    EXPECT_EQ(ini.readString(s, "Group", ""), QStringLiteral("NAME\t<None>"));
    EXPECT_EQ(ini.readString(s, "Case tree", "x"), QStringLiteral("0"));
    // Read from the raw section because the search items are written tab-joined with a trailing
    // tab.
    EXPECT_TRUE(ini.readRawSection(s).contains(QStringLiteral("Search Items=a\tb\t")));
    EXPECT_EQ(ini.readString(s, "Last search", ""), QStringLiteral("b"));
    EXPECT_EQ(ini.readInteger(s, "Last record", 0), 2);
    EXPECT_EQ(ini.readInteger(s, "Last hue", 0), 7);

    // And they come back at the next open.
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))));
    EXPECT_EQ(view.casePercent, 20);
    EXPECT_EQ(DescriptionTemplate, QStringLiteral("{AGE}"));
    EXPECT_EQ(CurrentProject::instance().options().searchItems, (QStringList{"a", "b"}));
    EXPECT_EQ(view.movedTo, 2);
}

// A non-numeric Case Panel value falls back to 33 like a missing key, and every other absent key
// gets its default.
TEST(ProjectOptions, MissingKeysGiveTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("E.lpj"));
    ASSERT_TRUE(testutil::writeBytes(path, "[OPTIONS]\r\nCase Panel=abc\r\n"));
    const ProjectOptions o = ReadProjectOptions(IniFile(path));
    EXPECT_EQ(o.casePanel, 33);
    EXPECT_EQ(o.variablePanel, 33);
    EXPECT_EQ(o.description, QStringLiteral("CASE #{CASENUM}"));
    EXPECT_TRUE(o.group.isEmpty());
    EXPECT_FALSE(o.caseTree);
    EXPECT_TRUE(o.searchItems.isEmpty());
    EXPECT_EQ(o.lastRecord, 0);
    EXPECT_EQ(o.lastHue, 0);
}

// PanePixels is percent times total over 100: 33 × 600 / 100 = 198. PanePercent is the reverse,
// and a total of 0 gives 0 instead of a division by zero.
TEST(ProjectOptions, PaneSizesInPercentOfTheColumn)
{
    EXPECT_EQ(PanePixels(33, 600), 198);
    EXPECT_EQ(PanePixels(33, 450), 148); // 148.5 rounds to the even neighbour
    EXPECT_EQ(PanePercent(198, 600), 33);
    EXPECT_EQ(PanePercent(100, 0), 0);
}

// ---- Stored filter ----

TEST_F(ProjectFixture, StoredFilterThatDoesNotCompileOpensUnfiltered)
{
    // Text that does not parse, an unknown field, a cut expression or a non-condition each leave
    // no filter. A valid filter is kept without its leading blank. Either way a reload of the
    // filter is flagged, and Close clears the filter.
    makeTable(QStringLiteral("P.dbf"));
    const struct {
        QByteArray stored;
        QString expected;
    } cases[] = {
        {"( ??? )", QString()},
        {"(NOSUCH = 1)", QString()},
        {"(AGE > ", QString()},
        {"AGE + 1", QString()}, // not a condition
        {" (AGE > 30) AND ('o' $ TRIM(NAME))", QStringLiteral("(AGE > 30) AND ('o' $ TRIM(NAME))")},
    };
    for (const auto &c : cases) {
        write(QStringLiteral("P.lpj"), "[FILTER]\r\nExpression=" + c.stored + "\r\n");
        ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))))
            << c.stored.constData();
        EXPECT_EQ(FilterExpression, c.expected) << c.stored.constData();
        EXPECT_TRUE(FilterReloadPending);
        CurrentProject::instance().Close();
        EXPECT_TRUE(FilterExpression.isEmpty());
    }
}

// Removed: files of this project with a six-character suffix after a project extension, ignoring
// letter case (p.VLB.000000). Kept: a .bak, another project's file, five- and seven-character
// suffixes, and a .txt extension.
TEST_F(ProjectFixture, LeftoversOfAKilledRunAreClearedAtOpen)
{
    makeTable(QStringLiteral("P.dbf"));
    write(QStringLiteral("P.lpj"), DefaultLpj);
    const QStringList gone = {"P.lpj.a1B2c3", "P.STR.zzzzzz", "p.VLB.000000", "P.NOTE.Ab12Cd"};
    const QStringList kept = {"P.lpj.bak", "Other.lpj.a1b2c3", "P.lpj.a1b2c", "P.txt.a1b2c3",
                              "P.lpj.a1b2c3d"};
    for (const QString &name : gone + kept)
        write(name, "x");
    // A staging folder with its contents must be removed whole at open.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral(".corvanel-new-Q1w2E3/inner")));
    write(QStringLiteral(".corvanel-new-Q1w2E3/P.DBF"), "staged");

    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))));
    for (const QString &name : gone)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".corvanel-new-Q1w2E3"))));
    // Clean-up never touches the settings file itself.
    EXPECT_EQ(testutil::readBytes(dir.filePath(QStringLiteral("P.lpj"))), DefaultLpj);
}

// Each stored filter fails at open. It is dropped with exactly one error message that quotes the
// stored text and gives the reason, and all 3 records stay visible.
TEST_F(ProjectFixture, StoredFilterThatFailsOnARecordIsDroppedWithAMessageNamingIt)
{
    makeTable(QStringLiteral("P.dbf"));
    const struct {
        QByteArray stored;
        const char *reason; // a piece of the message's reason
    } cases[] = {
        {"AGE / (AGE - AGE) > 1", "division by zero"},
        {"AGE + 1", "not a condition"},
        {"(NOSUCH = 1)", "NOSUCH"},
    };
    for (const auto &c : cases) {
        write(QStringLiteral("P.lpj"), "[FILTER]\r\nExpression=" + c.stored + "\r\n");
        prompts->errors.clear();
        ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))))
            << c.stored.data();
        EXPECT_TRUE(FilterExpression.isEmpty()) << c.stored.data();
        ASSERT_EQ(prompts->errors.size(), 1) << c.stored.data();
        EXPECT_TRUE(prompts->errors.at(0).contains(QString::fromLatin1(c.stored)))
            << prompts->errors.at(0).toStdString();
        EXPECT_TRUE(prompts->errors.at(0).contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << prompts->errors.at(0).toStdString();
        EXPECT_EQ(DM.Table1.recordCount(), 3);
        CurrentProject::instance().Close();
    }
}

// ---- Coder ----

TEST_F(ProjectFixture, WithoutLogOnTheFirstAdministratorEntryIsTheCoder)
{
    // With log-on off, Guest's rights begin with 0, so Boss, the next entry, becomes the coder
    // rather than Other. The rights 1011 are padded with 1s to 20 characters.
    makeTable(QStringLiteral("P.dbf"));
    write(QStringLiteral("P.lpj"), "[CODERS]\r\nUser Logon=0\r\nNb=3\r\nUser#1=Guest//0000\r\n"
                                   "User#2=Boss//1011\r\nUser#3=Other//1111\r\n");
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))));
    EXPECT_FALSE(view.calls.contains(QStringLiteral("LogOn")));
    EXPECT_EQ(CoderName, QStringLiteral("Boss"));
    EXPECT_EQ(UserRights, QStringLiteral("10111111111111111111")); // padded to 20
}

TEST_F(ProjectFixture, LogOnGivesTheCoderAndCancelLeavesNoProjectOpen)
{
    makeTable(QStringLiteral("A.dbf"));
    const QString a = write(QStringLiteral("A.lpj"), "[OPTIONS]\r\nDescription=A\r\n");
    makeTable(QStringLiteral("B.dbf"));
    const QString b =
        write(QStringLiteral("B.lpj"), "[CODERS]\r\nUser Logon=1\r\nNb=2\r\nUser#1=Ann//1111\r\n"
                                       "User#2=Bob//0111\r\n");
    // The view's scripted log-on answer gives the coder and the rights, and the rights are padded
    // with 1s to 20 characters like stored ones.
    view.logOnName = QStringLiteral("Bob");
    view.logOnRights = QStringLiteral("0101");
    ASSERT_TRUE(CurrentProject::instance().Open(b));
    EXPECT_EQ(CoderName, QStringLiteral("Bob"));
    EXPECT_EQ(UserRights, QStringLiteral("01011111111111111111"));
    EXPECT_TRUE(CurrentProject::instance().logonRequired());

    ASSERT_TRUE(CurrentProject::instance().Open(a));
    // A cancelled log-on makes Open return false instead of throwing, so no error message is
    // expected.
    view.logOnAnswer = false;
    DescriptionTemplate = QStringLiteral("changed in A");
    EXPECT_FALSE(CurrentProject::instance().Open(b));
    expectNoProject();
    // The previous project was closed properly before the log-on was asked.
    EXPECT_EQ(IniFile(a).readString("OPTIONS", "Description", ""), QStringLiteral("changed in A"));
    EXPECT_TRUE(prompts->errors.isEmpty());
}

// ---- Failures leave no project open ----

enum class Breakage { NoTable, CorruptTable, LockedTable, UnreadableSettings, NoSuchFile };

class BrokenOpen : public ProjectFixture, public ::testing::WithParamInterface<Breakage>
{
};

// GOOD is opened first, so each failure must also close GOOD properly. Each Breakage breaks a
// different step of the open: the table is missing, unreadable, held, the settings file cannot be
// read, or nothing exists at the path.
TEST_P(BrokenOpen, NothingIsLeftHalfOpen)
{
    makeTable(QStringLiteral("GOOD.dbf"));
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("GOOD.dbf"))));

    QString opened;
    // Opened on the table in the LockedTable case, so the project's own open of P.dbf fails with
    // an "in use" message.
    DbfTable holder; // another program holding the table
    switch (GetParam()) {
    case Breakage::NoTable:
        opened = write(QStringLiteral("P.lpj"), "[OPTIONS]\r\n");
        break;
    case Breakage::CorruptTable:
        // Bytes that are not a table, under the table's name.
        write(QStringLiteral("P.dbf"), QByteArray(100, '\x30') + "not a table");
        opened = write(QStringLiteral("P.lpj"), "[OPTIONS]\r\n");
        break;
    case Breakage::LockedTable: {
        const QString table = makeTable(QStringLiteral("P.dbf"));
        opened = write(QStringLiteral("P.lpj"), "[OPTIONS]\r\n");
        holder.setFileName(table);
        holder.open();
        break;
    }
    case Breakage::UnreadableSettings:
        opened = makeTable(QStringLiteral("P.dbf"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("P.lpj"))); // exists, cannot be read
        break;
    case Breakage::NoSuchFile:
        opened = dir.filePath(QStringLiteral("NONE.lpj"));
        break;
    }

    SignalCount closed(&CurrentProject::projectClosed);
    // Open must throw; reaching the next line means it returned, which counts as a failure.
    try {
        CurrentProject::instance().Open(opened);
        ADD_FAILURE() << "the open did not fail";
    } catch (const ProjectError &e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(opened))) << e.message().toStdString();
        if (GetParam() == Breakage::LockedTable) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("in use"))) << e.message().toStdString();
        }
    }
    expectNoProject();
    EXPECT_EQ(view.caption, QString());
    EXPECT_GE(closed.count(), 2); // the previous project, then the failed one
    // The previous project was closed properly and can open again.
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("GOOD.lpj"))).readString("OPTIONS", "Last record", ""),
              QStringLiteral("1"));
    // Releases the held table before GOOD is opened again; close on a holder that was never opened
    // is also called in the other cases.
    holder.close();
    EXPECT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("GOOD.lpj"))));
}

INSTANTIATE_TEST_SUITE_P(Steps, BrokenOpen,
                         ::testing::Values(Breakage::NoTable, Breakage::CorruptTable, Breakage::LockedTable,
                                           Breakage::UnreadableSettings, Breakage::NoSuchFile));

// With no P.STR dictionary, the variables come from the table's fields alone, with the type taken
// from each field.
TEST_F(ProjectFixture, MissingDictionaryOpensWithTheFieldsDefaults)
{
    makeTable(QStringLiteral("P.dbf"));
    ASSERT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("P.STR"))));
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.dbf"))));
    ASSERT_EQ(VarList.size(), 3);
    EXPECT_EQ(VarList.at(0)->Name, QStringLiteral("AGE"));
    EXPECT_EQ(VarList.at(2)->FieldType, int(FieldType::Blob));
}

TEST_F(ProjectFixture, ShowsTheProjectDescriptionWhenAsked)
{
    makeTable(QStringLiteral("P.dbf"));
    // The stored description keeps its lines apart with a single byte, and that byte is shown as
    // CR LF in the message.
    write(QStringLiteral("P.lpj"), "[OPTIONS]\r\nShow description=1\r\nFile desc=Line one\x86Line two\r\n");
    ASSERT_TRUE(CurrentProject::instance().Open(dir.filePath(QStringLiteral("P.lpj"))));
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("Line one\r\nLine two")});
}

// ---- Reopen ----

TEST_F(ProjectFixture, ReopenTakesTheNewFieldsAndAFailureClosesTheProject)
{
    // The table is closed and given a new SCORE field before Reopen, so Reopen must read a fourth
    // variable and emit variablesChanged once.
    const QString table = makeTable(QStringLiteral("P.dbf"));
    ASSERT_TRUE(CurrentProject::instance().Open(table));
    DM.Table1.close();
    DM.Table1.restructure(QStringLiteral("SCORE,DOUBLE,10,2;"), QString(), QString());
    SignalCount changed(&CurrentProject::variablesChanged);
    view.calls.clear();
    CurrentProject::instance().Reopen();
    EXPECT_EQ(VarList.size(), 4);
    EXPECT_EQ(changed.count(), 1);
    // Reopen runs only the four steps that read data, not the full open sequence.
    EXPECT_EQ(view.calls,
              (QStringList{"ReadCaseDescriptor", "LoadRecordList", "ReadRecord", "FillDocumentList"}));

    // Another holder of the table makes Reopen throw ProjectError, and the project is closed
    // instead of left half open.
    DbfTable holder;
    DM.Table1.close();
    holder.setFileName(table);
    holder.open();
    EXPECT_THROW(CurrentProject::instance().Reopen(), ProjectError);
    expectNoProject();
}

// ---- Coder changes ----

TEST(ReviseCoderQuestion, CountsRemovalsAndRenames)
{
    // Each entry is "old\tnew", and an empty new name means removed. In the last case Ann and Cy
    // are removed while Bob→Rob and Rob→Bob are renamed, giving 2 and 2. No entries give no
    // question.
    const QString tail = QStringLiteral("\r\nDo you want to revise existing coding?");
    EXPECT_EQ(ReviseCoderQuestion({}), QString());
    EXPECT_EQ(ReviseCoderQuestion({"Ann\t"}), "1 coder(s) removed" + tail);
    EXPECT_EQ(ReviseCoderQuestion({"Ann\tAnna"}), "1 coder(s) renamed" + tail);
    EXPECT_EQ(ReviseCoderQuestion({"Ann\t", "Bob\tRob", "Cy\t", "Rob\tBob"}),
              "2 coder(s) removed and 2 coder(s) renamed" + tail);
}

} // namespace

// ---- What a killed operation leaves ----

// A change of the case table's structure with its dictionary (as computed variables make it), then
// the journals of a walk over the documents and of a Replace All written and removed, killed before
// each renaming or removal of a file in the project's folder: the next open of the project leaves
// nothing in the folder but the project's own files (a journal that took its name stays for the
// workspace to carry on).
TEST_F(ProjectFixture, TheNextOpenRemovesWhatAKilledOperationLeft)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("study")));
    const QString folder = dir.filePath(QStringLiteral("study"));
    const QString table = makeTable(QStringLiteral("study/P.dbf"));
    // One open and close first, so the pristine copy holds the settings file that Open writes.
    ASSERT_TRUE(CurrentProject::instance().Open(table));
    CurrentProject::instance().Close();
    QMap<QString, QByteArray> pristine;
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        pristine.insert(f, testutil::readBytes(folder + QLatin1Char('/') + f));
    QStringList allowed = pristine.keys();
    // Besides the pristine files, only the dictionary and the two journals may remain after an
    // interrupted run.
    allowed << QStringLiteral("P.STR") << QStringLiteral("P.WALK") << QStringLiteral("P.RPL");

    bool completed = false;
    int kills = 0;
    // Kill point k ends the child at the k-th renaming or removal in the folder. k grows until a
    // child finishes untouched, which means every such step has been tried once.
    for (int k = 1; k < 300 && !completed; ++k) {
        SCOPED_TRACE(k);
        // The folder is rebuilt from the pristine bytes before every try, so each kill starts from
        // the same files.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        for (auto it = pristine.cbegin(); it != pristine.cend(); ++it)
            ASSERT_TRUE(testutil::writeBytes(folder + QLatin1Char('/') + it.key(), it.value()));
        const testutil::ChildEnd end = testutil::runInChild([&] {
            // The trailing slash limits the kill points to files directly in the study folder.
            KillPoint::folder = QFile::encodeName(folder + QLatin1Char('/'));
            KillPoint::at = k;
            DbfTable t;
            t.setFileName(table);
            // The new CV1 field gets MissingDouble in existing records, and the dictionary is
            // written as part of the same change.
            t.restructure(QStringLiteral("CV1,DOUBLE,8,0;"), QString(), QString(), {QVariant(MissingDouble)},
                          {}, {{folder + QStringLiteral("/P.STR"), QByteArray("the dictionary")}});
            // Each journal is written whole under its name and goes when its operation ends.
            for (const char *journal : {"P.WALK", "P.RPL"}) {
                const QString path = folder + QLatin1Char('/') + QLatin1String(journal);
                if (!ReplaceFileAtomically(path, "the journal"))
                    throw std::runtime_error("no journal");
                QFile::remove(path);
            }
        });
        // Failed means the child's work itself went wrong; any end other than Failed or Finished
        // counts as a kill.
        ASSERT_NE(end, testutil::ChildEnd::Failed);
        completed = end == testutil::ChildEnd::Finished;
        kills += completed ? 0 : 1;
        // The next open after each kill must succeed and clear every leftover outside the allowed
        // names.
        ASSERT_TRUE(CurrentProject::instance().Open(table));
        CurrentProject::instance().Close();
        for (const QString &f :
             QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_TRUE(allowed.contains(f)) << f.toStdString();
    }
    EXPECT_TRUE(completed);
    // At least six kill points must be reached, so the run does not pass merely by finishing on
    // the first tries.
    EXPECT_GE(kills, 6);
}
