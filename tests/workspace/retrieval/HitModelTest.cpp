// The hit grid model: grouping and sorting in the model, removal, and the model contract
// (QAbstractItemModelTester) in every state.

#include "workspace/retrieval/HitModel.h"

#include <QAbstractItemModelTester>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Category, Code, Case, Words, key
HitModel *filled(QObject *owner)
{
    // Parented to owner, so the stack QObject in each test deletes the model when the test ends.
    auto *m = new HitModel(owner);
    // The second list names column 3, Words; the sort test below expects that column to order by
    // value (2, 9, 10, 100) rather than by text.
    m->reset({"Category", "Code", "Case", "Words", "key"}, {3});
    // Hits are numbered 0 to 4 in this order, and the key in the last column is the hit number
    // plus one; Cleo's Words cell is empty, and "family" differs from "Family" only in case.
    m->appendRows({{"Life", "Work", "Anna", "10", "1"},
                   {"Life", "family", "Bob", "9", "2"},
                   {"Place", "Work", "Cleo", "", "3"},
                   {"Life", "Family", "Dax", "2", "4"},
                   {"Place", "School", "Anna", "100", "5"}});
    return m;
}

// Hit numbers as the rows read from top to bottom through the groups, so one vector checks both
// group order and child order.
std::vector<int> order(const HitModel &m)
{
    return m.hitsInOrder();
}

TEST(HitModel, GroupsOnAColumn)
{
    QObject owner;
    HitModel *m = filled(&owner);
    // Fatal reporting stops the test at the first contract breach the tester sees in any signal
    // the model sends afterwards.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m->groupBy(1);
    ASSERT_EQ(m->rowCount(), 4); // Family, family, School, Work: values are kept apart exactly
    EXPECT_EQ(m->index(3, 0).data().toString(), QStringLiteral("Work"));
    EXPECT_TRUE(m->isGroupRow(m->index(3, 0)));
    EXPECT_EQ(m->rowCount(m->index(3, 0)), 2);
    EXPECT_EQ(m->hitAt(m->index(1, 0, m->index(3, 0))), 2);
    // Groups run Family (hit 3), family (1), School (4), Work (0, 2); the Work children keep their
    // append order.
    EXPECT_EQ(order(*m), (std::vector<int>{3, 1, 4, 0, 2}));
    // Grouping again first undoes the previous grouping.
    m->groupBy(0);
    EXPECT_EQ(m->rowCount(), 2);
    // Life holds hits 0, 1 and 3; Place holds 2 and 4.
    EXPECT_EQ(order(*m), (std::vector<int>{0, 1, 3, 2, 4}));
    m->groupBy(-1);
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_FALSE(m->isGroupRow(m->index(0, 0)));
    // After ungrouping, indexOfHit and hitAt must undo each other for every hit.
    for (int h = 0; h < m->hitCount(); ++h)
        EXPECT_EQ(m->hitAt(m->indexOfHit(h)), h);
}

TEST(HitModel, SortsNumbersAsNumbersAndKeepsTheGrouping)
{
    QObject owner;
    HitModel *m = filled(&owner);
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m->sort(3);
    EXPECT_EQ(order(*m), (std::vector<int>{3, 1, 0, 4, 2})) << "2, 9, 10, 100, then the empty cell";
    // Descending reverses the numbers, but the empty cell of hit 2 still comes last.
    m->sort(3, Qt::DescendingOrder);
    EXPECT_EQ(order(*m), (std::vector<int>{4, 0, 1, 3, 2}));
    // On the Case tie, Anna's hits come out 0 then 4, although the descending sort just before put
    // 4 first.
    m->sort(2);
    EXPECT_EQ(order(*m), (std::vector<int>{0, 4, 1, 2, 3})) << "stable: Anna's hits keep their order";
    // Grouping keeps the Case order inside each group: Life gives Anna 0, Bob 1, Dax 3; Place
    // gives Anna 4, Cleo 2.
    m->groupBy(0);
    EXPECT_EQ(order(*m), (std::vector<int>{0, 1, 3, 4, 2}));
    for (int h = 0; h < m->hitCount(); ++h)
        EXPECT_EQ(m->hitAt(m->indexOfHit(h)), h);
}

TEST(HitModel, RemovesHitsAndEmptiedGroups)
{
    QObject owner;
    HitModel *m = filled(&owner);
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m->groupBy(1);
    m->removeHit(4); // School, alone in its group
    // School's group goes with its only hit, leaving Family, family and Work.
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->hitCount(), 4);
    m->removeHit(0); // one of the two Work hits
    // Work is now the third group and keeps one child.
    EXPECT_EQ(m->rowCount(m->index(2, 0)), 1);
    // The Work hit that remains is Cleo, key "3".
    EXPECT_EQ(m->hit(m->hitAt(m->index(0, 0, m->index(2, 0))))[4], QStringLiteral("3"));
    m->groupBy(-1);
    m->removeHit(0);
    EXPECT_EQ(m->rowCount(), 2);
    // Hits are renumbered after each removal: the hits left were keys 2, 3 and 4, so removing hit
    // 0 drops key 2, and key 3 becomes hit 0.
    EXPECT_EQ(m->hit(0)[4], QStringLiteral("3"));
    // Four cells for five columns; the row becomes hit 2.
    m->appendRow({"Life", "Work", "Eve", "1"});
    EXPECT_EQ(m->hit(2).size(), 5) << "short rows get empty cells";
}

// A view over many hits: building the model and grouping it keep the view working.
TEST(HitModel, ManyHitsInAView)
{
    HitModel m;
    m.reset({"Code", "Case", "Words"}, {2});
    std::vector<QStringList> rows;
    // Code cycles over 100 values, so each of the 100 groups gets 500 hits; Words runs from 0 to
    // 36.
    for (int i = 0; i < 50000; ++i)
        rows.push_back({QStringLiteral("Code%1").arg(i % 100), QStringLiteral("Case %1").arg(i / 10),
                        QString::number(i % 37)});
    m.appendRows(std::move(rows));
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&m);
    view.resize(400, 300);
    // Grouping happens while the view is attached, so the view must follow the change.
    m.groupBy(0);
    EXPECT_EQ(m.rowCount(), 100);
    EXPECT_EQ(m.rowCount(m.index(0, 0)), 500);
    view.expand(m.index(0, 0));
    // Row 499 is the last child of the first group.
    view.scrollTo(m.index(499, 2, m.index(0, 0)));
    // Sorting the grouped model must still list all 50000 hits.
    m.sort(2);
    EXPECT_EQ(m.hitsInOrder().size(), 50000u);
}

} // namespace
