// The variable editor's rules without windows: the label list it shows and saves, the references
// a rename rewrites, the rename of a field and the change of a memo into a document, with
// python3-dbfread reading the tables afterwards.

#include "../cases/CasesFixture.h"

#include "platform/ini/IniFile.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DictionaryEdits.h"
#include "store/schema/FilterExpression.h"
#include "support/TestUtil.h"
#include "workspace/variables/VariableEdits.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace corvanel;
using corvanel::testing::CasesFixture;

namespace
{

// Reads a table with python3-dbfread: one line per record, "name=value" joined by "|"; null when
// dbfread is missing.
QString readWithDbfread(const QString &path)
{
    // The script prints the field names joined by commas on the first line, then one line per
    // record. Byte values, which is how dbfread returns a document field, are prefixed "<bytes>"
    // and decoded as cp1252. Carriage returns and line feeds are written as the two characters
    // "\r" and "\n", so a multi-line memo stays on one output line and the callers' split on '\n'
    // gives exactly one row per record.
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "print(','.join(t.field_names))\n"
        "for r in t:\n"
        "    print('|'.join(k + '=' + ('<bytes>' + v.decode('cp1252') if isinstance(v, bytes) else str(v))"
        ".replace('\\r', '\\\\r').replace('\\n', '\\\\n') for k, v in r.items()))\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // Gives an empty string on a 60 s timeout or any non-zero exit, including a failed import. The
    // tests call haveDbfread first so that they skip instead of failing here.
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        return QString();
    return QString::fromUtf8(py.readAllStandardOutput());
}

// True only when python3 imports dbfread and exits with 0 within 30 s; each test that reads with
// dbfread checks this before it closes the table.
bool haveDbfread()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    return probe.waitForFinished(30000) && probe.exitCode() == 0;
}

// Each test starts from two records, Ann with a birth date and Bob without one, and from the
// GENDER and AGE indices looked up after the project is open; they stay -1 until SetUp has run.
class VariableEdits : public CasesFixture
{
  protected:
    void SetUp() override
    {
        CasesFixture::SetUp();
        addCases({{"Ann", 1, QDate(1990, 5, 17), "first"}, {"Bob", 2, {}, ""}});
        openProject();
        gender = VariableIndex(QStringLiteral("GENDER"));
        // These indices are positions in VarList and also field positions of the table, which the
        // rename test relies on when it compares fieldIndex("SEX") with gender.
        age = VariableIndex(QStringLiteral("AGE"));
    }
    // Returns the variable's own label lines only, never those of a variable it links to.
    QStringList labels(int index) { return VarList[index]->Labels; }
    // Builds the sibling of the table with the same base name and another extension; for a table
    // at ".../x.dbf", companion("VLB") gives ".../x.VLB".
    QString companion(const char *ext) const
    {
        const QFileInfo info(path);
        return info.absolutePath() + "/" + info.completeBaseName() + "." + ext;
    }
    int gender = -1, age = -1;
};

TEST_F(VariableEdits, SavedLabelListHidesRemovedLabelsKeepsTheirCodesAndAddsEachNewTextOnce)
{
    VarList[gender]->Labels = {"1 = 'Female'", "2 = 'Male'", "3 = '*Unknown'", "4 = 'Other'"};
    // A leading "*" inside the quotes marks a hidden label, so Unknown is left out of the visible
    // texts.
    EXPECT_EQ(VisibleLabelTexts(gender), (QStringList{"Female", "Male", "Other"}));
    // "Male" removed, "Diverse" added twice.
    ApplyLabelList(gender, gender, {"Female", "Other", "Diverse", "Diverse"});
    // Male was missing from the list, so it gets a "*" and keeps code 2; Unknown keeps its single
    // "*". The two "Diverse" entries give one line, with code 5, one above the highest code 4.
    EXPECT_EQ(labels(gender),
              (QStringList{"1 = 'Female'", "2 = '*Male'", "3 = '*Unknown'", "4 = 'Other'", "5 = 'Diverse'"}));
    // Saved again without change: the hidden labels keep a single "*".
    ApplyLabelList(gender, gender, VisibleLabelTexts(gender));
    EXPECT_EQ(labels(gender).at(1), "2 = '*Male'");
    EXPECT_EQ(labels(gender).at(2), "3 = '*Unknown'");
    // A label added later takes the next free code, never a removed one's.
    ApplyLabelList(gender, gender, {"Female", "Other", "Diverse", "Male"});
    // The highest code is now 5 (Diverse), so the added text gets 6 while hidden Male keeps 2.
    EXPECT_EQ(labels(gender).last(), "6 = 'Male'");
}

TEST_F(VariableEdits, LinkedVariableAddsToTheSharedListAndHidesOnlyInItsOwn)
{
    VarList[age]->Labels = {"1 = 'Young'"};
    VarList[age]->LinkedLabels = gender;
    VarList[gender]->Labels = {"1 = 'Female'", "2 = 'Male'"};
    // The first argument is the variable being edited and the second is the owner of the list that
    // is shown. The new text "Other" goes into GENDER's list as code 3. "Young", which belongs
    // only to AGE and is missing from the list, is hidden in AGE's own labels.
    ApplyLabelList(age, gender, {"Female", "Male", "Other"});
    EXPECT_EQ(labels(gender), (QStringList{"1 = 'Female'", "2 = 'Male'", "3 = 'Other'"}));
    EXPECT_EQ(labels(age), QStringList{"1 = '*Young'"});
}

TEST_F(VariableEdits, EditLabelTextRewritesEveryLineWithThatText)
{
    // Only lines whose whole text is "Female" match: codes 1 and 7 change, while "Females" under
    // code 8 does not.
    VarList[gender]->Labels = {"1 = 'Female'", "2 = 'Male'", "7 = 'Female'", "8 = 'Females'"};
    EditLabelText(gender, "Female", "Woman");
    EXPECT_EQ(labels(gender), (QStringList{"1 = 'Woman'", "2 = 'Male'", "7 = 'Woman'", "8 = 'Females'"}));
}

TEST(RenameReferences, ExpressionsTemplatesAndGroupings)
{
    // The name matches in any case and only as a whole word. AGES and XAGE stay as they are, and
    // so does text inside double quotes, single quotes or brackets; the bare AGE after the quoted
    // "AGE" is still renamed. An empty expression stays empty.
    const struct {
        const char *in, *out;
    } expressions[] = {
        {"(AGE > 3)", "(YEARS > 3)"},
        {"(age>3).AND.(AGE<9)", "(YEARS>3).AND.(YEARS<9)"},
        {"(AGES > 3) .OR. (XAGE = 1)", "(AGES > 3) .OR. (XAGE = 1)"},
        {"\"AGE\" $ NAME .AND. AGE = 1", "\"AGE\" $ NAME .AND. YEARS = 1"},
        {"'AGE' $ NAME", "'AGE' $ NAME"},
        {"[AGE] $ NAME", "[AGE] $ NAME"},
        {"STR(AGE) = \"3\"", "STR(YEARS) = \"3\""},
        {"", ""},
    };
    for (const auto &c : expressions) {
        EXPECT_EQ(RenameInExpression(c.in, "AGE", "YEARS"), QString(c.out)) << c.in;
    }
    // Only braces that hold exactly the name, in any case, are rewritten; {AGES} is a different
    // name.
    EXPECT_EQ(RenameInTemplate("{NAME} ({AGE}) {AGES} {age}", "AGE", "YEARS"),
              "{NAME} ({YEARS}) {AGES} {YEARS}");
    // A grouping is tab-separated names: "<None>" and an empty second slot pass through unchanged.
    EXPECT_EQ(RenameInGrouping("REGION\tAGE", "AGE", "YEARS"), "REGION\tYEARS");
    EXPECT_EQ(RenameInGrouping("AGE\t<None>", "AGE", "YEARS"), "YEARS\t<None>");
    EXPECT_EQ(RenameInGrouping("REGION\t", "AGE", "YEARS"), "REGION\t");
}

TEST_F(VariableEdits, RenameRewritesTheTableTheDictionaryTheLabelsAndTheProjectSettings)
{
    VariableRef v = FindVariable("GENDER");
    v->ShortDescription = "Sex of the person";
    v->ReadOnly = true;
    VarList[age]->LinkedLabels = gender;
    // Saving writes the STR and VLB companions, so the rename has files on disk to rewrite.
    SaveStructure();
    SaveValueLabels();
    const QString lpj = companion("lpj");
    // The lpj file holds GENDER both as a variable (Description, Group, FILTER) and as a plain
    // word in the searches, so it checks that only the variable places change.
    ASSERT_TRUE(testutil::writeBytes(lpj,
                                     "[OPTIONS]\r\nDescription={NAME} {GENDER}\r\nGroup=GENDER\t<None>\r\n"
                                     "Search Items=gender AND work\tGENDER\t\r\nLast search=GENDER OR age\r\n"
                                     "[FILTER]\r\nExpression=(GENDER = 1)\r\nVar1=GENDER\r\nVar2=AGE\r\n"));
    // These globals mirror the lpj entries; the rename must update the memory copies as well as
    // the file.
    DescriptionTemplate = "{NAME} {GENDER}";
    GroupVariables = "GENDER\t<None>";
    FilterExpression = "(GENDER = 1)";

    // "name" matches the existing NAME field apart from case, and the call throws AppError.
    EXPECT_THROW(RenameVariableInProject("GENDER", "name"), AppError);
    EXPECT_TRUE(DM.Table1.isOpen()); // refused before anything was touched
    RenameVariableInProject("GENDER", "SEX");
    // A second pass over the old name finds nothing left to change.
    EXPECT_TRUE(RenameVariableReferences("GENDER", "SEX").isEmpty());
    // The table is reopened and the dictionary and labels are reloaded from the files, so the
    // checks below see what was written rather than what stayed in memory.
    DM.Table1.open();
    LoadStructure();
    LoadValueLabels();
    const VariableRef sex = FindVariable("SEX");
    ASSERT_TRUE(sex);
    EXPECT_EQ(FindVariable("GENDER"), nullptr);
    EXPECT_EQ(sex->ShortDescription, "Sex of the person");
    EXPECT_TRUE(sex->ReadOnly);
    EXPECT_EQ(sex->Labels, (QStringList{"1 = 'Female'", "2 = 'Male'"}));
    // Links are stored as indices; the renamed field keeps its position, so AGE's link now
    // resolves to SEX.
    EXPECT_EQ(VarList[age]->LinkedLabels, VariableIndex("SEX"));
    EXPECT_EQ(DM.Table1.fieldIndex("SEX"), gender);

    EXPECT_EQ(DescriptionTemplate, "{NAME} {SEX}");
    EXPECT_EQ(GroupVariables, "SEX\t<None>");
    EXPECT_EQ(FilterExpression, "(SEX = 1)");
    const IniFile ini(lpj);
    EXPECT_EQ(ini.readString("OPTIONS", "Description", ""), "{NAME} {SEX}");
    EXPECT_EQ(ini.readString("OPTIONS", "Group", ""), "SEX\t<None>");
    EXPECT_EQ(ini.readString("FILTER", "Expression", ""), "(SEX = 1)");
    EXPECT_EQ(ini.readString("FILTER", "Var1", ""), "SEX");
    // Var2 names another variable and must stay untouched.
    EXPECT_EQ(ini.readString("FILTER", "Var2", ""), "AGE");
    // The saved searches of the text retrieval are words looked for in the documents, never
    // variables: a word that happens to be the old name is still the word searched.
    EXPECT_EQ(ini.readString("OPTIONS", "Search Items", "").trimmed(), "gender AND work\tGENDER");
    EXPECT_EQ(ini.readString("OPTIONS", "Last search", ""), "GENDER OR age");
    // The filter works on the renamed table.
    DM.Table1.setFilter(FilterExpression);
    DM.Table1.setFiltered(true);
    // Of the two records only Ann has SEX = 1, so the filtered count is 1.
    EXPECT_EQ(DM.Table1.count(), 1);
    DM.Table1.setFiltered(false);

    const QByteArray vlb = testutil::readBytes(companion("VLB"));
    // A VLB entry is the name, a tab and the label count, then one line per label, each ending in
    // CRLF.
    EXPECT_TRUE(vlb.contains("SEX\t2\r\n1 = 'Female'")) << vlb.toStdString();
    EXPECT_FALSE(vlb.contains("GENDER"));
    const QByteArray str = testutil::readBytes(companion("STR"));
    EXPECT_TRUE(str.contains("SEX\t")) << str.toStdString();
    EXPECT_FALSE(str.contains("GENDER"));

    if (!haveDbfread())
        GTEST_SKIP() << "python3-dbfread is not installed";
    // The table is closed so that the outside reader sees the file as written.
    DM.Table1.close();
    const QStringList rows = readWithDbfread(path).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);
    // SEX takes GENDER's place as the second column, and the other names keep their order.
    EXPECT_EQ(rows[0], "NAME,SEX,BORN,AGE,SCORE,MARRIED,INTERVIEW,NOTES");
    EXPECT_TRUE(rows[1].startsWith("NAME=Ann|SEX=1|BORN=1990-05-17|")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith("NAME=Bob|SEX=2|")) << rows[2].toStdString();
}

TEST_F(VariableEdits, MemoBecomesADocumentAndTheCopiesAsideGoOnceItSucceeded)
{
    DM.Table1.go(1);
    DM.Table1.edit();
    // The source text is UTF-8, so "Caf\xc3\xa9" is "Café" with an accented e.
    DM.Table1.setMemoText(DM.Table1.fieldIndex("NOTES"), QString::fromUtf8("Caf\xc3\xa9 note"));
    DM.Table1.post();
    ChangeMemoToDocument("NOTES");
    // Once the change has succeeded, the copies of the table and memo file made aside (~DBF, ~FPT)
    // are gone.
    EXPECT_FALSE(QFileInfo::exists(companion("~DBF")));
    EXPECT_FALSE(QFileInfo::exists(companion("~FPT")));
    DM.Table1.open();
    EXPECT_EQ(DM.Table1.field(DM.Table1.fieldIndex("NOTES")).type, FieldType::Blob);
    if (!haveDbfread())
        GTEST_SKIP() << "python3-dbfread is not installed";
    DM.Table1.close();
    const QStringList now = readWithDbfread(path).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(now.size(), 3);
    // The "<bytes>" prefix shows that dbfread now reads NOTES as raw bytes. Decoding them as
    // cp1252 gives the memo text back, so the document holds cp1252 bytes. NOTES is the last
    // column, hence endsWith.
    EXPECT_TRUE(now[1].endsWith(QString::fromUtf8("NOTES=<bytes>Caf\xc3\xa9 note"))) << now[1].toStdString();
}

TEST_F(VariableEdits, AChangeToDocumentThatFailsKeepsTheTableCopiedAside)
{
    DM.Table1.go(1);
    DM.Table1.edit();
    DM.Table1.setMemoText(DM.Table1.fieldIndex("NOTES"), QString::fromUtf8("Caf\xc3\xa9 note"));
    DM.Table1.post();
    // This snapshot is taken before the call so it can be compared with the copy left aside.
    const QByteArray table = testutil::readBytes(path);
    // The table has no such field: the restructure fails after the copies were made.
    EXPECT_ANY_THROW(ChangeMemoToDocument("NOPE"));
    ASSERT_TRUE(QFileInfo::exists(companion("~DBF")));
    ASSERT_TRUE(QFileInfo::exists(companion("~FPT")));
    // The copy aside matches the table byte for byte as it was before the failed change.
    EXPECT_EQ(testutil::readBytes(companion("~DBF")), table);
    if (!haveDbfread())
        GTEST_SKIP() << "python3-dbfread is not installed";
    // The copy aside is the table as it was: a plain memo.
    // (under names another reader finds the memo file by)
    const QString oldTable = dir.filePath("OLD.dbf");
    ASSERT_TRUE(QFile::copy(companion("~DBF"), oldTable));
    ASSERT_TRUE(QFile::copy(companion("~FPT"), dir.filePath("OLD.fpt")));
    const QStringList before = readWithDbfread(oldTable).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(before.size(), 3);
    // There is no "<bytes>" prefix here: in the copy, NOTES is still a memo that dbfread decodes
    // as text.
    EXPECT_TRUE(before[1].endsWith(QString::fromUtf8("NOTES=Caf\xc3\xa9 note"))) << before[1].toStdString();
}

TEST_F(VariableEdits, DeletedVariablesLeaveTheDictionaryAndLinksFollow)
{
    VarList[gender]->Labels = {"1 = 'Female'", "2 = 'Male'"};
    VariableRef married = FindVariable("MARRIED");
    married->LinkedLabels = gender;
    VariableRef notes = FindVariable("NOTES");
    notes->LinkedLabels = VariableIndex("SCORE");
    FindVariable("SCORE")->Labels = {"1 = 'Low'"};
    // "born" in lower case still removes BORN, so names match regardless of case; eight variables
    // become six.
    RemoveVariablesFromDictionary({"GENDER", "born"});
    EXPECT_EQ(FindVariable("GENDER"), nullptr);
    EXPECT_EQ(FindVariable("BORN"), nullptr);
    EXPECT_EQ(VarList.size(), 6);
    // A link to a deleted variable becomes the variable's own labels; others follow.
    EXPECT_EQ(married->LinkedLabels, -1);
    EXPECT_EQ(married->Labels, (QStringList{"1 = 'Female'", "2 = 'Male'"}));
    // SCORE was at index 4 before the removal and is at 2 after it, because GENDER and BORN came
    // before it. NOTES's link shifts with it.
    EXPECT_EQ(notes->LinkedLabels, VariableIndex("SCORE"));
    // The STR and VLB files are rewritten: the removed names are gone, and MARRIED's copied labels
    // are saved as its own two lines.
    const QByteArray str = testutil::readBytes(companion("STR"));
    EXPECT_FALSE(str.contains("GENDER"));
    EXPECT_FALSE(str.contains("BORN"));
    EXPECT_TRUE(testutil::readBytes(companion("VLB")).contains("MARRIED\t2"));
}

} // namespace
