// The walk that builds the case tree: group nodes in index order, labels and "(missing)" as
// group texts, equal texts that are not adjacent, the filter, and the grid model describing
// records it is asked for; the cases caption.

#include "CasesFixture.h"

#include "store/schema/CaseListRules.h"
#include "workspace/cases/CaseList.h"

using namespace corvanel;
using corvanel::testing::CaseRow;

namespace
{

class CaseListTest : public corvanel::testing::CasesFixture
{
  protected:
    // Orders the table as the list does and builds the tree.
    CaseListContent build(const QString &group, const QString &tmpl = QStringLiteral("{NAME}"),
                          const QString &filter = {})
    {
        // The tree is walked in the order of this index, which is built from the grouping, so
        // group nodes come out in key order. An empty filter also switches filtering off, so a
        // later call without one lists every record again.
        DbfTable &t = DM.Table1;
        t.createIndex(dir.filePath("CASES.IDX"), "MAIN", CaseIndexExpression(group));
        t.setFilter(filter);
        t.setFiltered(!filter.isEmpty());
        CaseDescriber d;
        // -1 means no grouping variable at that level. Both stay -1 for an empty group, which
        // gives the flat list of the first test.
        int mainVar = -1, secondVar = -1;
        GroupingVariables(group, mainVar, secondVar);
        d.mainField = mainVar >= 0 ? t.fieldIndex(VarList.at(mainVar)->Name) : -1;
        d.secondField = secondVar >= 0 ? t.fieldIndex(VarList.at(secondVar)->Name) : -1;
        // Every description gets a leading blank, which is why the expected case texts read " b"
        // while group texts have none.
        d.descriptionTemplate = QLatin1Char(' ') + tmpl;
        d.fields = DescriptionFieldsOf(d.descriptionTemplate, t.fieldNames());
        d.prepare(t);
        // The describer is kept so the grid test can describe records with the same describer the
        // tree used.
        describer = d;
        return BuildCaseTree(t, d);
    }

    static QStringList texts(const std::vector<CaseListEntry> &nodes)
    {
        QStringList r;
        for (const CaseListEntry &n : nodes)
            r.append(n.text);
        return r;
    }

    // A group's children are indexes into c.cases, not into c.top.
    QStringList childTexts(const CaseListContent &c, int group)
    {
        QStringList r;
        for (int i : c.top[size_t(group)].children)
            r.append(c.cases[size_t(i)].text);
        return r;
    }

    CaseDescriber describer;
};

TEST_F(CaseListTest, WithoutGroupingEveryCaseIsATopNodeInRecordOrder)
{
    addCases({{"Zoe", 1, {}, {}}, {"Abel", 2, {}, {}}, {"Mia", 1, {}, {}}});
    openProject();
    const CaseListContent c = build(QString(), "Case #{CASENUM} - {GENDER}");
    // Without grouping, every case is a top node and c.cases stays empty. Here recNo follows
    // record order 1, 2, 3.
    EXPECT_EQ(texts(c.top), (QStringList{" Case #1 - Female", " Case #2 - Male", " Case #3 - Female"}));
    EXPECT_TRUE(c.cases.empty());
    EXPECT_EQ(c.listed, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.top[size_t(i)].image, CaseNodeImage);
        EXPECT_EQ(c.top[size_t(i)].recNo, i + 1);
    }
}

TEST_F(CaseListTest, GroupedByTextAndDateInIndexOrder)
{
    addCases({{"North", 1, QDate(2001, 2, 3), {}},
              {"South", 2, QDate(1999, 1, 1), {}},
              {"North", 2, QDate(1998, 7, 8), {}},
              {"North", 1, QDate(2001, 2, 3), {}}});
    openProject();
    const CaseListContent c = build("NAME\tBORN", "#{CASENUM}");
    // Records 1 and 4 share a name and a date, so they fall into one group. The date key puts 1998
    // before 2001 under North, and a group text joins the two values with " / ".
    EXPECT_EQ(texts(c.top), (QStringList{"North / 07/08/1998", "North / 02/03/2001", "South / 01/01/1999"}));
    for (const CaseListEntry &g : c.top)
        EXPECT_EQ(g.image, GroupNodeImage);
    EXPECT_EQ(childTexts(c, 0), (QStringList{" #3"}));
    EXPECT_EQ(childTexts(c, 1), (QStringList{" #1", " #4"}));
    EXPECT_EQ(childTexts(c, 2), (QStringList{" #2"}));
    // The second child of the second group is record 4, and its parent is that group's position in
    // c.top.
    EXPECT_EQ(c.cases[size_t(c.top[1].children[1])].recNo, 4);
    EXPECT_EQ(c.cases[size_t(c.top[1].children[1])].parent, 1);
}

TEST_F(CaseListTest, LabelledGroupsMissingValuesAndEqualTextsThatAreNotAdjacent)
{
    addCases({{"a", 2, {}, {}},
              {"b", 1, {}, {}},
              {"c", MissingInteger, {}, {}},
              {"d", 3, {}, {}},
              {"e", 1, {}, {}}});
    openProject();
    // Codes 1 and 3 carry the same label; 2 lies between them in index order.
    FindVariable("GENDER")->Labels = {"1 = 'Female'", "2 = 'Male'", "3 = 'Female'"};
    const CaseListContent c = build("GENDER");
    // STR() keys: "         1" ... "         3", then "-214748364" (a blank sorts before "-").
    EXPECT_EQ(texts(c.top), (QStringList{"Female", "Male", "Female", "(missing)"}));
    EXPECT_EQ(childTexts(c, 0), (QStringList{" b", " e"}));
    EXPECT_EQ(childTexts(c, 2), (QStringList{" d"}));
    EXPECT_EQ(childTexts(c, 3), (QStringList{" c"}));
}

TEST_F(CaseListTest, TheFilterLimitsTheWalk)
{
    addCases({{"a", 1, {}, {}}, {"b", 2, {}, {}}, {"c", 1, {}, {}}});
    openProject();
    CaseListContent c = build("GENDER", "{NAME}", "GENDER = 1");
    EXPECT_EQ(c.listed, 2);
    EXPECT_EQ(texts(c.top), (QStringList{"Female"}));
    // A filter that matches no record leaves no nodes and a count of 0.
    c = build(QString(), "{NAME}", "GENDER = 7");
    EXPECT_EQ(c.listed, 0);
    EXPECT_TRUE(c.top.empty());
}

TEST_F(CaseListTest, TheWalkReportsEveryHundredCases)
{
    std::vector<CaseRow> rows(250, CaseRow{"x", 1, {}, {}});
    addCases(rows);
    openProject();
    // An index on RECNO() and a bare describer are enough here, since only the progress callback
    // is checked.
    DM.Table1.createIndex(dir.filePath("CASES.IDX"), "MAIN", "RECNO()");
    CaseDescriber d;
    d.prepare(DM.Table1);
    std::vector<int> ticks;
    // With 250 cases the callback fires at 100 and 200 only; the last 50 cases give no tick.
    const CaseListContent c = BuildCaseTree(DM.Table1, d, [&](int done) { ticks.push_back(done); });
    EXPECT_EQ(ticks, (std::vector<int>{100, 200}));
    EXPECT_EQ(c.listed, 250);
}

TEST_F(CaseListTest, TreeModelFindsRecordsAndTellsGroupsFromCases)
{
    addCases({{"a", 2, {}, {}}, {"b", 1, {}, {}}, {"c", 2, {}, {}}});
    openProject();
    CaseTreeModel model;
    model.setContent(build("GENDER"));
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex female = model.index(0, 0);
    EXPECT_EQ(model.data(female, CaseImageRole).toInt(), GroupNodeImage);
    // Only b has GENDER 1, so the Female group holds one case.
    EXPECT_EQ(model.rowCount(female), 1);
    // Record 3 ("c", GENDER 2) sits under the second group, Male, because 1 sorts before 2. Record
    // 9 does not exist, so it gives an invalid index.
    const QModelIndex c = model.indexOfRecord(3);
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(model.data(c).toString(), " c");
    EXPECT_EQ(model.data(c, CaseImageRole).toInt(), CaseNodeImage);
    EXPECT_EQ(model.parent(c), model.index(1, 0));
    EXPECT_FALSE(model.indexOfRecord(9).isValid());
}

TEST_F(CaseListTest, GridModelDescribesTheListedRecordsWhenAsked)
{
    addCases({{"a", 2, {}, {}}, {"b", 1, {}, {}}, {"c", 1, {}, {}}});
    openProject();
    build(QString(), "{NAME} {GENDER}", "GENDER = 1");
    CaseGridModel grid;
    // ListedRecords follows the filter that build set. So record 1 (GENDER 2) is not among the
    // rows, rowOfRecord(1) is -1, and record 3 lands at row 1.
    grid.setRecords(ListedRecords(DM.Table1), &DM.Table1, describer);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.data(grid.index(0, 0)).toString(), " b Female");
    EXPECT_EQ(grid.data(grid.index(1, 0)).toString(), " c Female");
    EXPECT_EQ(grid.rowOfRecord(3), 1);
    EXPECT_EQ(grid.rowOfRecord(1), -1);
}

TEST_F(CaseListTest, ListDescriptionsEqualTheTemplateExpansion)
{
    // The list cuts the template once; the descriptions must be what GetDesc's replacements give.
    addCases({{"Ann {AGE}", 1, QDate(2001, 2, 3), {}}, {"", 2, {}, {}}, {"G", MissingInteger, {}, {}}});
    openProject();
    DbfTable &t = DM.Table1;
    t.first();
    t.edit();
    t.setValue("AGE", 41);
    t.setValue("SCORE", 2.5);
    t.setValue("MARRIED", true);
    t.post();
    FindVariable("SCORE")->Decimals = 1;
    // The templates include nested and unclosed braces, a lowercase name, repeated fields and
    // plain text. This checks the cut-once parsing against ExpandDescription on odd input too.
    const QStringList templates = {
        "Case #{CASENUM} - {GENDER}",
        "{NAME} ({AGE})",
        "{AGE}{AGE} {SCORE} {MARRIED} {BORN}",
        "{A{NAME}E}",
        "{{NAME}}",
        "{name} {NAME} {CASENUM}{CASENUM}",
        "no placeholders",
        "{NOTES}{INTERVIEW}{GENDER",
    };
    for (const QString &tmpl : templates) {
        CaseDescriber d;
        d.descriptionTemplate = QLatin1Char(' ') + tmpl;
        d.fields = DescriptionFieldsOf(d.descriptionTemplate, t.fieldNames());
        d.prepare(t);
        // Each template is checked on all three records: the first with values set, the second
        // with an empty name and the third with a missing gender.
        for (int recNo = 1; recNo <= 3; ++recNo) {
            t.go(recNo);
            const QString expected =
                ExpandDescription(d.descriptionTemplate, recNo, d.fields,
                                  [&](const QString &name) { return FormatFieldValue(name, t.text(name)); });
            EXPECT_EQ(d.describeRecord(t, recNo), expected) << tmpl.toStdString() << " " << recNo;
        }
    }
}

TEST_F(CaseListTest, CasesCaptionWithAndWithoutFilter)
{
    // The filter count appears only when a filter expression is given. An empty filter gives the
    // bare caption even though 5 of 9 are passed in.
    EXPECT_EQ(CasesCaption(QString(), 5, 9), " CASES:");
    EXPECT_EQ(CasesCaption("AGE > 3", 5, 9), " CASES: (Filtered: 5/9)");
    EXPECT_EQ(CasesCaption("AGE > 300", 0, 9), " CASES: (Filtered: 0/9)");
}

} // namespace
