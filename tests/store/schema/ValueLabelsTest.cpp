// Value labels: the ".VLB" layout, old unquoted lines, the label lookups in both directions,
// hidden labels and labels shared between variables.

#include "CaseProjectFixture.h"

#include "support/TestUtil.h"

#include <QLocale>

using namespace corvanel;

namespace
{

// Fixture over the sample case project; its two helpers reach a variable of the loaded dictionary
// by its exact name.
class ValueLabelsTest : public corvanel::testing::CaseProjectFixture
{
  protected:
    // Returns a reference to the variable's own Labels, so assigning through it changes the loaded
    // dictionary directly; the name must exist, because FindVariable gives nullptr for an unknown
    // name and the result is dereferenced.
    QStringList &labels(const char *name) { return FindVariable(QString::fromLatin1(name))->Labels; }
    // Position in VarList, or -1 for an unknown name; this is the index the label functions take.
    int index(const char *name) { return VariableIndex(QString::fromLatin1(name)); }
};

// The expected bytes show the layout: one block per variable with labels, a "NAME<TAB>count" line
// followed by that many label lines, CRLF line ends, blocks in field order (ALIVE is field 4 and
// GENDER the last), and one blank line after the last block.
TEST_F(ValueLabelsTest, FileLayoutByteForByte)
{
    openProject();
    labels("GENDER") = {QStringLiteral("1 = 'Female'"), QStringLiteral("2 = 'Male'")};
    labels("ALIVE") = {QStringLiteral("0 = 'No'")};
    FindVariable(QStringLiteral("AGE"))->LinkedLabels = index("GENDER"); // no block of its own
    SaveValueLabels();
    EXPECT_EQ(testutil::readBytes(dir.filePath(QStringLiteral("CASES.VLB"))),
              QByteArray("ALIVE\t1\r\n0 = 'No'\r\nGENDER\t2\r\n1 = 'Female'\r\n2 = 'Male'\r\n\r\n"));
}

TEST_F(ValueLabelsTest, LineBreaksInsideALabelDoNotBreakTheFile)
{
    openProject();
    // A CR LF pair and a lone LF inside a label each come back as one space, so every label stays
    // on a single line and the block's count still matches its lines.
    labels("GENDER") = {QStringLiteral("1 = 'two\r\nlines'"), QStringLiteral("2 = 'lone\nfeed'")};
    labels("ALIVE") = {QStringLiteral("0 = 'No'")};
    SaveValueLabels();
    // The dictionary is loaded before the labels, the order these two calls need to fill the
    // variables from the file just written.
    LoadStructure();
    LoadValueLabels();
    EXPECT_EQ(labels("GENDER"),
              (QStringList{QStringLiteral("1 = 'two lines'"), QStringLiteral("2 = 'lone feed'")}));
    EXPECT_EQ(labels("ALIVE"), QStringList{QStringLiteral("0 = 'No'")});
}

// The fixture holds blocks for variables the project lacks, an old line without quotes and a count
// larger than the lines that follow; opening the project reads it.
TEST_F(ValueLabelsTest, LoadSkipsUnknownBlocksQuotesOldLinesAndStopsAtTheEnd)
{
    copyFixture(QStringLiteral("store/dictionary/CASES.VLB"));
    openProject();
    // Every line comes back in the quoted "value = 'text'" form, the hidden star kept inside the
    // quotes.
    EXPECT_EQ(labels("GENDER"), (QStringList{QStringLiteral("1 = 'Female'"), QStringLiteral("2 = 'Male'"),
                                             QStringLiteral("3 = '*Other'")}));
    // The count of 5 runs past the end of the file: the lines that are there.
    EXPECT_EQ(labels("SCORE"), (QStringList{QStringLiteral("1 = 'One'"), QString()}));
    // The old line was converted, so the file was rewritten quoted.
    EXPECT_EQ(
        testutil::readBytes(dir.filePath(QStringLiteral("CASES.VLB"))),
        QByteArray(
            "SCORE\t2\r\n1 = 'One'\r\n\r\nGENDER\t3\r\n1 = 'Female'\r\n2 = 'Male'\r\n3 = '*Other'\r\n\r\n"));
}

// Each of CR, LF and CRLF alone ends every line of the same two blocks, and both lists must read
// back identically.
TEST_F(ValueLabelsTest, EveryLineEndReads)
{
    for (const QByteArray &eol : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        // The hex of the line end labels any failure with its case, e.g. "0d0a" for CRLF.
        SCOPED_TRACE(eol.toHex().toStdString());
        ASSERT_TRUE(testutil::writeBytes(dir.filePath(QStringLiteral("CASES.VLB")),
                                         "GENDER\t2" + eol + "1 = 'Female'" + eol + "2 = 'Male'" + eol +
                                             "ALIVE\t1" + eol + "0 = 'No'" + eol));
        openProject();
        EXPECT_EQ(labels("GENDER"),
                  (QStringList{QStringLiteral("1 = 'Female'"), QStringLiteral("2 = 'Male'")}));
        EXPECT_EQ(labels("ALIVE"), QStringList{QStringLiteral("0 = 'No'")});
        // Closing the table lets the next pass open the project afresh on the rewritten file.
        DM.Table1.close();
    }
}

// AddValueLabel returns the smallest positive whole value not yet in the list and appends "value =
// 'text'" as the last line.
TEST_F(ValueLabelsTest, AddValueLabelTakesTheSmallestFreeValue)
{
    openProject();
    const struct {
        QStringList lines;
        const char *value;
    } cases[] = {
        {{QStringLiteral("1 = 'A'"), QStringLiteral("3 = 'C'")}, "2"},
        {{QStringLiteral("1 = '*Old'")}, "2"},
        {{}, "1"},
        {{QStringLiteral("1 = 'A'"), QStringLiteral("2 = 'B'"), QStringLiteral("10 = 'J'")}, "3"},
    };
    // Cases: the gap at 2 is filled; a hidden label's value still counts as used; an empty list
    // starts at 1; with 1, 2 and 10 taken the answer is 3, not 11.
    for (const auto &c : cases) {
        labels("GENDER") = c.lines;
        EXPECT_EQ(AddValueLabel(index("GENDER"), QStringLiteral("New")), QString::fromLatin1(c.value));
        // The new line goes last even when its value is lower than an existing one, e.g. "2 =
        // 'New'" after "3 = 'C'".
        EXPECT_EQ(labels("GENDER").last(), QString::fromLatin1(c.value) + QStringLiteral(" = 'New'"));
    }
}

// LabelToValue gives the value whose label text equals the argument exactly, or the argument
// itself when none does.
TEST_F(ValueLabelsTest, LabelToValueFollowsTheLinkAndComparesExactly)
{
    openProject();
    labels("GENDER") = {QStringLiteral("2 = 'Male'"), QStringLiteral("4 = '*Old'"),
                        QStringLiteral(" 7 = 'Seven'")};
    FindVariable(QStringLiteral("AGE"))->LinkedLabels = index("GENDER");
    const struct {
        const char *label;
        const char *value;
    } cases[] = {{"Male", "2"}, {"male", "male"}, {"Old", "Old"}, {"*Old", "4"}, {"Seven", "7"}};
    for (const auto &c : cases) {
        EXPECT_EQ(LabelToValue(index("GENDER"), QString::fromLatin1(c.label)), QString::fromLatin1(c.value));
        // AGE is linked to GENDER, so every answer comes from GENDER's list.
        EXPECT_EQ(LabelToValue(index("AGE"), QString::fromLatin1(c.label)), QString::fromLatin1(c.value));
    }
    // With a valid link, UsedLabelLines gives the linked variable's lines rather than the
    // variable's own.
    EXPECT_EQ(UsedLabelLines(index("AGE")), labels("GENDER"));
    FindVariable(QStringLiteral("AGE"))->LinkedLabels = 99; // no such variable: its own list
    labels("AGE") = {QStringLiteral("1 = 'own'")};
    EXPECT_EQ(UsedLabelLines(index("AGE")), labels("AGE"));
    EXPECT_EQ(LabelToValue(index("AGE"), QStringLiteral("own")), QStringLiteral("1"));
    // An index of -1 gives an empty list.
    EXPECT_EQ(UsedLabelLines(-1), QStringList());
}

TEST_F(ValueLabelsTest, ValueToLabelByTypeAndLink)
{
    openProject();
    labels("GENDER") = {QStringLiteral("1 = 'Female'"), QStringLiteral("2 = 'Male'")};
    FindVariable(QStringLiteral("DOUBLEAGE"))->LinkedLabels = index("GENDER");
    // Cases: DOUBLEAGE finds "Male" through its link; ALIVE without labels shows True or False;
    // ALIVE with a list lacking the value shows nothing; a line whose value is unreadable ("x") is
    // skipped without spoiling the match for 1.5.
    const struct {
        const char *variable;
        QStringList lines;
        double value;
        const char *label;
    } cases[] = {
        {"DOUBLEAGE", {}, 2, "Male"}, // linked to GENDER
        {"GENDER", {QStringLiteral("1 = 'Female'"), QStringLiteral("2 = 'Male'")}, 1, "Female"},
        {"ALIVE", {}, 1, "True"},
        {"ALIVE", {}, 0, "False"},
        {"ALIVE", {QStringLiteral("0 = 'No'")}, 1, ""},
        {"SCORE", {}, 3.5, ""},
        {"NAME", {QStringLiteral("1 = 'One'")}, 1, ""}, // text variables have no labels
        {"SCORE", {QStringLiteral("1.5 = 'half'"), QStringLiteral("x = 'bad'")}, 1.5, "half"},
        {"ALIVE", {QStringLiteral("1 = ''")}, 1, "True"}, // an empty label falls back to the type
    };
    for (const auto &c : cases) {
        // DOUBLEAGE and GENDER keep what was set before the loop, so DOUBLEAGE's empty own list
        // shows that the link is followed.
        if (!QByteArray(c.variable).startsWith("DOUBLEAGE") && QByteArray(c.variable) != "GENDER")
            labels(c.variable) = c.lines;
        EXPECT_EQ(ValueToLabel(index(c.variable), c.value), QString::fromLatin1(c.label))
            << c.variable << " " << c.value;
    }
    // A date variable without labels shows its value as a date; the day is the whole part, and a
    // value that is no date at all shows nothing.
    EXPECT_EQ(ValueToLabel(index("BORN"), -1.25),
              QLocale().toString(QDate(1899, 12, 29), QLocale::ShortFormat));
    EXPECT_EQ(ValueToLabel(index("BORN"), 2.5), QLocale().toString(QDate(1900, 1, 1), QLocale::ShortFormat));
    EXPECT_EQ(ValueToLabel(index("BORN"), MissingDouble), QString());
    FindVariable(QStringLiteral("AGE"))->Decimals = 2;
    // The returned text is not checked; only the call's effect on Decimals is.
    ValueToLabel(index("AGE"), 1);
    EXPECT_EQ(FindVariable(QStringLiteral("AGE"))->Decimals, 0); // whole-number variables show no decimals
}

TEST_F(ValueLabelsTest, ValueTextToLabelUsesTheOwnListAndTheLastMatch)
{
    openProject();
    const int score = index("SCORE");
    // Two lines for the same value: the later one wins.
    labels("SCORE") = {QStringLiteral("1 = 'first'"), QStringLiteral("1 = 'second'")};
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("1"), score), QStringLiteral("second"));
    // The lookup also makes the variable asked about the CurrentVariable.
    EXPECT_EQ(CurrentVariable, VarList.at(score));
    // Text that is no number, a number without a label, and an index past the end of VarList (200)
    // each come back unchanged.
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("x"), score), QStringLiteral("x"));
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("5"), score), QStringLiteral("5"));
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("1"), 200), QStringLiteral("1"));
    // Index 0 means "no labels", even though variable 0 has labels for the value.
    labels("AGE") = {QStringLiteral("1 = 'One'")};
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("1"), 0), QStringLiteral("1"));
    // It does not follow the link.
    FindVariable(QStringLiteral("GENDER"))->LinkedLabels = score;
    EXPECT_EQ(ValueTextToLabel(QStringLiteral("1"), index("GENDER")), QStringLiteral("1"));
}

// ExtractLabelText returns what lies between the first and the last apostrophe, so an inner one as
// in "it's" is kept; a line with no apostrophe comes back whole.
TEST(ValueLabelText, ExtractLabelText)
{
    EXPECT_EQ(ExtractLabelText(QStringLiteral("3 = 'Secondary school'")), QStringLiteral("Secondary school"));
    EXPECT_EQ(ExtractLabelText(QStringLiteral("3 = 'it's'")), QStringLiteral("it's"));
    EXPECT_EQ(ExtractLabelText(QStringLiteral("ends with'")), QString()); // its only apostrophe is the first
    EXPECT_EQ(ExtractLabelText(QStringLiteral("plain")), QStringLiteral("plain"));
    // A label is hidden only when the star is the first character inside the quotes.
    EXPECT_TRUE(IsHiddenLabelLine(QStringLiteral("4 = '*Old'")));
    EXPECT_FALSE(IsHiddenLabelLine(QStringLiteral("4 = 'Old*'")));
}

} // namespace
