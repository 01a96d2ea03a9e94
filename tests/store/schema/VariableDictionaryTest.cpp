// The variable dictionary: defaults from the table, the ".STR" reader and writer, lookups and
// the value formatters.

#include "CaseProjectFixture.h"

#include "platform/table/TableError.h"
#include "support/TestUtil.h"

#include <QDir>

using namespace corvanel;

namespace
{

// No additions; each test writes the files it needs into dir before opening.
class VariableDictionaryTest : public corvanel::testing::CaseProjectFixture
{
};

TEST_F(VariableDictionaryTest, DefaultsComeFromTheTable)
{
    // Set before opening, to show that without a CASES.STR this header survives and is saved.
    DictionaryHeader = QStringLiteral("kept from before");
    openProject();
    ASSERT_EQ(VarList.size(), 9);
    const struct {
        int index;
        const char *name;
        int type, numeric, width;
    } cases[] = {{0, "AGE", 3, 1, 4},   {1, "NAME", 1, 0, 40}, {2, "SCORE", 6, 1, 8},
                 {3, "BORN", 9, 1, 8},  {4, "ALIVE", 5, 1, 1}, {5, "INTERVIEW", 15, 1, 4},
                 {6, "NOTES", 16, 1, 8}}; // the width is the field's size, 8 for a plain memo
    for (const auto &c : cases) {
        const VariableInfo &v = *VarList.at(c.index);
        EXPECT_EQ(v.Name, QString::fromLatin1(c.name));
        EXPECT_EQ(v.FieldType, c.type) << c.name;
        EXPECT_EQ(v.NumericFlag, c.numeric) << c.name;
        EXPECT_EQ(v.Width, c.width) << c.name;
        EXPECT_EQ(v.Decimals, 2);
        EXPECT_EQ(v.LinkedLabels, -1);
        EXPECT_EQ(v.Column7Byte, 1);
        EXPECT_FALSE(v.ReadOnly);
    }
    // After loading, the last variable is the current one.
    EXPECT_EQ(CurrentVariable, VarList.last());
    // Without a dictionary file the header read last in this run is written back.
    SaveStructure();
    const QByteArray saved = testutil::readBytes(dir.filePath(QStringLiteral("CASES.STR")));
    // Columns of a line, as the fixture tests confirm: name, numeric flag, read-only flag, width,
    // decimals, Column6Text, Column7Byte, then LinkedLabels in column 11, Column12Byte,
    // Column13Text and ShortDescription in 14.
    EXPECT_TRUE(saved.startsWith(
        "kept from before\r\nAGE\t1\t0\t4\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\nNAME\t0\t0\t40\t2\t"));
}

TEST_F(VariableDictionaryTest, DictionaryFileIsReadAndWrittenBack)
{
    copyFixture(QStringLiteral("store/dictionary/CASES.STR"));
    openProject();
    // The header is the file's first line, kept as it stands.
    EXPECT_EQ(DictionaryHeader, QStringLiteral("Corvanel dictionary 1.0"));
    const VariableInfo &age = *FindVariable(QStringLiteral("AGE"));
    EXPECT_TRUE(age.ReadOnly);
    EXPECT_EQ(age.Width, 4);
    // Values from the file replace the table's defaults, here Decimals 0 instead of 2.
    EXPECT_EQ(age.Decimals, 0);
    EXPECT_EQ(age.Column6Text, QStringLiteral("six"));
    EXPECT_EQ(age.Column7Byte, 7);
    EXPECT_EQ(age.Column12Byte, 12);
    EXPECT_EQ(age.Column13Text, QStringLiteral("thirteen"));
    EXPECT_EQ(age.ShortDescription, QStringLiteral("Age in years"));
    EXPECT_EQ(age.LongDescription, QStringLiteral("First line\r\nsecond line"));
    // Five columns: the numbers given set their fields, the texts are emptied.
    const VariableInfo &name = *FindVariable(QStringLiteral("NAME"));
    EXPECT_EQ(name.NumericFlag, 0);
    EXPECT_TRUE(name.ReadOnly);
    EXPECT_EQ(name.Width, 40);
    EXPECT_EQ(name.Decimals, 3);
    EXPECT_EQ(name.ShortDescription, QString());
    // The five-column line stops before column 7, so Column7Byte keeps its default of 1.
    EXPECT_EQ(name.Column7Byte, 1);
    // "score" differs in case only and is ignored.
    const VariableInfo &score = *FindVariable(QStringLiteral("SCORE"));
    EXPECT_EQ(score.ShortDescription, QString());
    EXPECT_EQ(score.Decimals, 2);
    const VariableInfo &twice = *FindVariable(QStringLiteral("DOUBLEAGE"));
    EXPECT_EQ(twice.Formula, QStringLiteral("AGE*2"));
    EXPECT_EQ(twice.Column6Text, QStringLiteral("a very long column s")); // cut to 20 characters
    // LinkedLabels 0 links DOUBLEAGE to variable 0, AGE.
    EXPECT_EQ(twice.LinkedLabels, 0);

    // Saved again: the header unchanged, one line per field in field order, unknown names dropped.
    SaveStructure();
    // Columns 8 to 10 ("eight", 9, "ten") come back as read although no field is checked for them,
    // NAME's missing columns are filled with defaults, and the long description's line break is
    // written as the single byte 0x86.
    const QByteArray expected =
        "Corvanel dictionary 1.0\r\n"
        "AGE\t1\t1\t4\t0\tsix\t7\teight\t9\tten\t-1\t12\tthirteen\tAge in years\t\t\t\tFirst line\x86second "
        "line\r\n"
        "NAME\t0\t1\t40\t3\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n"
        "SCORE\t1\t0\t8\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n"
        "BORN\t1\t0\t8\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n"
        "ALIVE\t1\t0\t1\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n"
        "INTERVIEW\t1\t0\t4\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n"
        "NOTES\t1\t0\t8\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n"
        "DOUBLEAGE\t1\t0\t8\t1\ta very long column s\t1\t\t1\t\t0\t0\t\t=AGE*2\tAGE*2\t\t\t\r\n"
        "GENDER\t1\t0\t4\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n";
    EXPECT_EQ(testutil::readBytes(dir.filePath(QStringLiteral("CASES.STR"))), expected);

    // And read back the same.
    LoadStructure();
    EXPECT_EQ(FindVariable(QStringLiteral("AGE"))->LongDescription,
              QStringLiteral("First line\r\nsecond line"));
    // DictionaryBytes gives the bytes a save would write, so it is compared without saving again.
    EXPECT_EQ(DictionaryBytes(), expected);
}

TEST_F(VariableDictionaryTest, EverySavedLineReadsBack)
{
    openProject();
    VariableInfo &age = *FindVariable(QStringLiteral("AGE"));
    age.ShortDescription = QStringLiteral("Age\tin years");
    age.Column6Text = QStringLiteral("six\nsix");
    age.LongDescription = QStringLiteral("one\ntwo\r\nthree\rfour\tend");
    age.Decimals = 300;
    age.NumericFlag = -1;
    FindVariable(QStringLiteral("NAME"))->ShortDescription = QStringLiteral("Name");
    SaveStructure();
    LoadStructure();
    const VariableInfo &back = *FindVariable(QStringLiteral("AGE"));
    // A tab in a one-line text becomes a space, as does a lone LF.
    EXPECT_EQ(back.ShortDescription, QStringLiteral("Age in years"));
    EXPECT_EQ(back.Column6Text, QStringLiteral("six six"));
    // In the long description every kind of line break comes back as CRLF, while the tab still
    // turns into a space.
    EXPECT_EQ(back.LongDescription, QStringLiteral("one\r\ntwo\r\nthree\r\nfour end"));
    // A decimals value of 300 comes back as 255, and NumericFlag -1 as 0.
    EXPECT_EQ(back.Decimals, 255);
    EXPECT_EQ(back.NumericFlag, 0);
    // NAME's line, written after AGE's, is untouched by AGE's odd values.
    EXPECT_EQ(FindVariable(QStringLiteral("NAME"))->ShortDescription, QStringLiteral("Name"));
}

TEST_F(VariableDictionaryTest, BadNumbersAreReportedAndNeverSavedOver)
{
    // The width 300 and the decimals "abc" cannot be read; the other columns can.
    const QByteArray line = "AGE\t1\t0\t300\tabc\tsix\t7\t\t1\t\t-1\t0\t\tAge in years\t\t\t\tLong";
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("CASES.STR")),
                                     "Header\r\n" + line + "\r\nNAME\t0\t1\t40\t3\r\n"));
    ProjectFileName = path;
    // The table is opened directly and LoadStructure called by hand, so its DictionaryError
    // reaches the try block below.
    OpenCaseTableFile(path);
    try {
        LoadStructure();
        // Reached only when LoadStructure returns without throwing.
        ADD_FAILURE() << "no conversion error";
    } catch (const DictionaryError &e) {
        // The message quotes each bad value, e.g. "abc" and "300".
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"abc\""))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"300\""))) << e.message().toStdString();
        // The open stops here: nothing is kept for a save that will not come.
        EXPECT_FALSE(e.message().contains(QStringLiteral("kept"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be used"))) << e.message().toStdString();
    }
    // After the error the table's controls are left enabled.
    EXPECT_FALSE(DM.Table1.controlsDisabled());
    // What could be read is there; the unreadable numbers keep their defaults.
    const VariableInfo &age = *FindVariable(QStringLiteral("AGE"));
    EXPECT_EQ(age.ShortDescription, QStringLiteral("Age in years"));
    EXPECT_EQ(age.Column6Text, QStringLiteral("six"));
    EXPECT_EQ(age.Column7Byte, 7);
    // Column7Byte 7 from the same line is read, while Decimals keeps its default 2 in place of
    // "abc".
    EXPECT_EQ(age.Decimals, 2);
    EXPECT_TRUE(FindVariable(QStringLiteral("NAME"))->ReadOnly); // later lines still read
    // A save writes the line back as it stood, not the defaults.
    EXPECT_TRUE(DictionaryBytes().contains(line + "\r\n")) << DictionaryBytes().toStdString();
    // A field changed since takes its new value.
    FindVariable(QStringLiteral("AGE"))->Decimals = 1;
    // Once Decimals is set, that field takes its new value (1 for "abc"), while the unread width
    // still writes its original "300".
    EXPECT_TRUE(DictionaryBytes().contains("AGE\t1\t0\t300\t1\tsix\t")) << DictionaryBytes().toStdString();
}

TEST_F(VariableDictionaryTest, AHugeBadNumberIsCutInTheMessage)
{
    // A run of 1,048,576 nines, followed by "x" so the column cannot be read as a number.
    const QByteArray huge(1 << 20, '9');
    ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("CASES.STR")),
                                     "Header\r\nAGE\t1\t0\t" + huge + "x\t2\r\n"));
    ProjectFileName = path;
    OpenCaseTableFile(path);
    try {
        LoadStructure();
        ADD_FAILURE() << "no conversion error";
    } catch (const DictionaryError &e) {
        // The message is cut below 1000 characters yet still shows the start of the quoted value.
        EXPECT_LT(e.message().size(), 1000);
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"9999"))) << e.message().left(300).toStdString();
    }
    // The value itself is kept whole for the next save.
    EXPECT_TRUE(DictionaryBytes().contains(huge + "x"));
}

TEST_F(VariableDictionaryTest, EveryLineEndReads)
{
    // CR, LF and CRLF alone each end every line; header and descriptions must read back the same.
    for (const QByteArray &eol : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(eol.toHex().toStdString());
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("CASES.STR")),
                                         "Header" + eol + "AGE\t1\t1\t4\t0\t\t1\t\t1\t\t-1\t0\t\tAge" + eol +
                                             "NAME\t0\t0\t40\t2\t\t1\t\t1\t\t-1\t0\t\tName" + eol));
        openProject();
        EXPECT_EQ(DictionaryHeader, QStringLiteral("Header"));
        EXPECT_EQ(FindVariable(QStringLiteral("AGE"))->ShortDescription, QStringLiteral("Age"));
        EXPECT_EQ(FindVariable(QStringLiteral("NAME"))->ShortDescription, QStringLiteral("Name"));
        // Closing the table lets the next pass open the project afresh.
        DM.Table1.close();
    }
}

TEST_F(VariableDictionaryTest, UnreadableDictionaryKeepsTheHeaderAndTheDefaults)
{
    DictionaryHeader = QStringLiteral("kept from before");
    // A folder named CASES.STR cannot be read as a file; the open falls back to the table's
    // defaults without throwing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("CASES.STR")));
    openProject();
    EXPECT_EQ(DictionaryHeader, QStringLiteral("kept from before"));
    ASSERT_EQ(VarList.size(), 9);
    EXPECT_EQ(VarList.at(0)->Decimals, 2);
    EXPECT_FALSE(DM.Table1.controlsDisabled());
}

TEST_F(VariableDictionaryTest, Lookups)
{
    openProject();
    FindVariable(QStringLiteral("AGE"))->ShortDescription = QStringLiteral("Age");
    EXPECT_EQ(VariableIndex(QStringLiteral("AGE")), 0);
    // Names are compared case by case: "age" gives -1 and "Age" gives nullptr.
    EXPECT_EQ(VariableIndex(QStringLiteral("age")), -1);
    EXPECT_EQ(FindVariable(QStringLiteral("Age")), nullptr);
    // VariableLabel returns the ShortDescription, or an empty string for an unknown name.
    EXPECT_EQ(VariableLabel(QStringLiteral("AGE")), QStringLiteral("Age"));
    EXPECT_EQ(VariableLabel(QStringLiteral("NOPE")), QString());
}

TEST_F(VariableDictionaryTest, FormattersShowLabelsNumbersAndMissingValues)
{
    openProject();
    VarList.at(VariableIndex(QStringLiteral("GENDER")))->Labels = {QStringLiteral("1 = 'Female'"),
                                                                   QStringLiteral("2 = 'Male'")};
    // Cases: the missing markers -214748364, -9999 and -1.66e308 show nothing by field and
    // "(missing)" by variable, while the text field NAME keeps -9999; numbers take Decimals (2:
    // 3.14159 → 3.14); labels replace their values; unreadable text stays as given; the two
    // largest values switch to E notation with nine decimals.
    const struct {
        const char *field;
        const char *value;
        const char *field_text;
        const char *variable_text;
    } cases[] = {
        {"AGE", "-214748364", "", "(missing)"},
        {"AGE", "-9999", "", "(missing)"},
        {"SCORE", "-1.66e308", "", "(missing)"},
        {"AGE", "42", "42", "42"},
        {"SCORE", "3.14159", "3.14", "3.14"},
        {"GENDER", "2", "Male", "Male"},
        {"GENDER", "3", "3", "3"},
        {"NAME", "-9999", "-9999", "-9999"},
        {"BORN", "01/02/2003", "01/02/2003", "01/02/2003"},
        {"AGE", "abc", "abc", "abc"},
        {"SCORE", "123456789012", "1.234567890E+11", "1.234567890E+11"},
        {"SCORE", "9999999999.5", "1.000000000E+10", "1.000000000E+10"}, // rounds up to 11 digits
    };
    for (const auto &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        EXPECT_EQ(FormatFieldValue(field, QString::fromLatin1(c.value)), QString::fromLatin1(c.field_text))
            << c.field << " " << c.value;
        EXPECT_EQ(FormatVariableValue(VariableIndex(field), QString::fromLatin1(c.value)),
                  QString::fromLatin1(c.variable_text))
            << c.field << " " << c.value;
    }
    // Decimals is read on every call: set to 1, the same value shows as 3.1.
    VarList.at(VariableIndex(QStringLiteral("SCORE")))->Decimals = 1;
    EXPECT_EQ(FormatFieldValue(QStringLiteral("SCORE"), QStringLiteral("3.14159")), QStringLiteral("3.1"));
    // A name that is no field of the table throws TableError.
    EXPECT_THROW(FormatFieldValue(QStringLiteral("NOSUCH"), QStringLiteral("1")), TableError);
    // A field with no variable record shows nothing for a number.
    VarList.removeLast();
    EXPECT_EQ(FormatFieldValue(QStringLiteral("GENDER"), QStringLiteral("1")), QString());
}

} // namespace
