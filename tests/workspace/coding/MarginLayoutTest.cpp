#include "workspace/coding/MarginLayout.h"
#include "workspace/coding/MarginOverlaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace corvanel;

namespace
{

constexpr int TH = 14; // text height of the labels

// A coding over the lines from pixel `top` to pixel `bottom` (exclusive) in one paragraph box each.
CodingExtent Ext(const QString &name, int top, int bottom)
{
    CodingExtent e;
    e.name = name;
    e.startTopTwips = top * 15;
    e.endTopTwips = top * 15;
    e.endHeightTwips = (bottom - top) * 15;
    return e;
}

QString Name(const QString &code, const QString &coder = "Ann", const QString &comment = {}, bool mark = true)
{
    return code + ":46000&" + coder + "%" + "123" + (mark ? QString(QChar(0xA6)) : QString()) + comment;
}

struct ColumnCase {
    const char *what;
    std::vector<std::pair<int, int>> spans; // top, bottom in pixels, in coding order
    std::vector<int> xs;                    // expected x, in order of top
};

class MarginColumns : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(MarginColumns, PlaceBracketsSideBySide)
{
    const ColumnCase &c = GetParam();
    std::vector<CodingExtent> ext;
    for (size_t i = 0; i < c.spans.size(); ++i)
        ext.push_back(Ext(Name(QString("C%1").arg(i)), c.spans[i].first, c.spans[i].second));
    const auto marks = LayoutSegments(ext, TH, MarginColours(), HiddenCodeSet(), false);
    std::vector<int> xs;
    for (const SegmentMark &m : marks)
        xs.push_back(m.x);
    EXPECT_EQ(xs, c.xs) << c.what;
}

std::vector<std::pair<int, int>> Overlapping(int n)
{
    return std::vector<std::pair<int, int>>(size_t(n), {100, 400});
}
std::vector<int> ThirtyThree()
{
    std::vector<int> xs;
    for (int i = 0; i < 31; ++i)
        xs.push_back(i * 10 + 5);
    xs.push_back(305);
    xs.push_back(305);
    return xs;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarginColumns,
    ::testing::Values(
        ColumnCase{"three on the same lines, a fourth below them all",
                   {{40, 80}, {40, 80}, {40, 80}, {200, 240}},
                   {5, 15, 25, 5}},
        ColumnCase{"sorted by top before placing", {{300, 340}, {10, 400}}, {5, 15}},
        ColumnCase{"a bracket ending above the next one's top frees its column", {{0, 50}, {60, 90}}, {5, 5}},
        ColumnCase{"touching lines share nothing: bottom is the last pixel", {{0, 50}, {50, 90}}, {5, 5}},
        ColumnCase{"a freed column is taken again first", {{0, 100}, {0, 30}, {50, 80}}, {5, 15, 15}},
        ColumnCase{"thirty-three overlapping: the last two share column 30", Overlapping(33),
                   ThirtyThree()}));

TEST(MarginLabels, CloseLabelsMoveDownOneTextHeightPerEarlierLabelMet)
{
    // Labels at (top + bottom) / 2 - TH / 2: 13, 15 and 17 before moving.
    const auto marks = LayoutSegments({Ext(Name("A"), 0, 41), Ext(Name("B"), 4, 41), Ext(Name("C"), 8, 41)},
                                      TH, MarginColours(), HiddenCodeSet(), false);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].labelY, 13);
    EXPECT_EQ(marks[1].labelY, 15 + TH);     // met A
    EXPECT_EQ(marks[2].labelY, 17 + 2 * TH); // met A, then B as moved
    // A label further than one text height keeps its place.
    const auto apart = LayoutSegments({Ext(Name("A"), 0, 40), Ext(Name("B"), 200, 240)}, TH, MarginColours(),
                                      HiddenCodeSet(), false);
    EXPECT_EQ(apart[1].labelY, 212); // (200 + 239) / 2 - 7
}

TEST(MarginLayout, VerticalPlaceFromTheParagraphBoxes)
{
    CodingExtent e;
    e.name = Name("Work");
    e.startTopTwips = 150;  // 10 px
    e.endTopTwips = 1500;   // 100 px
    e.endHeightTwips = 300; // 20 px
    const auto m = MakeSegmentMark(e, TH, MarginColours(), false);
    EXPECT_EQ(m.top, 10);
    EXPECT_EQ(m.bottom, 119);
    EXPECT_EQ(m.labelY, (10 + 119) / 2 - TH / 2);
    EXPECT_EQ(m.code, "Work");
}

TEST(MarginColoursTest, ByCodeOrByCoderAndRedWhenMissing)
{
    MarginColours byCode;
    byCode.add("Work", 0x00FF00);
    MarginColours byCoder;
    byCoder.add("ann", 0xFF0000);
    const std::vector<CodingExtent> ext = {Ext(Name("work", "Bob"), 0, 20),
                                           Ext(Name("Family", "ANN"), 40, 60),
                                           Ext("Loose:46000%1" + QString(QChar(0xA6)), 80, 100)};
    const auto a = LayoutSegments(ext, TH, byCode, HiddenCodeSet(), false);
    EXPECT_EQ(a[0].colour, 0x00FF00); // codes compared without case
    EXPECT_EQ(a[1].colour, 255);
    EXPECT_EQ(a[2].colour, 255);
    const auto b = LayoutSegments(ext, TH, byCoder, HiddenCodeSet(), true);
    EXPECT_EQ(b[0].colour, 255);      // Bob has no colour
    EXPECT_EQ(b[1].colour, 0xFF0000); // coders compared without case
    EXPECT_EQ(b[2].colour, 255);      // no coder field
    // With fewer than two coders the map stays empty: every bracket is red.
    const auto c = LayoutSegments(ext, TH, MarginColours(), HiddenCodeSet(), true);
    for (const auto &m : c)
        EXPECT_EQ(m.colour, 255);
    EXPECT_EQ(ColourKey("A:1&Zoe%2" + QString(QChar(0xA6)) + "x&y%z", true), "Zoe");
}

TEST(MarginLayout, HiddenCodesAreLeftOutAndCannotBeHit)
{
    HiddenCodeSet hidden;
    hidden.add("WORK");
    const auto marks = LayoutSegments({Ext(Name("Work"), 0, 40), Ext(Name("Family"), 0, 40)}, TH,
                                      MarginColours(), hidden, false);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].code, "Family");
    EXPECT_EQ(marks[0].x, 5); // the hidden one takes no column
}

TEST(MarginLayout, CommentBoxOnlyForANonEmptyComment)
{
    EXPECT_TRUE(NameHasComment(Name("A", "Ann", "\x86\x86")));
    EXPECT_TRUE(NameHasComment(Name("A", "Ann", QString(QChar(0x2020)))));
    EXPECT_FALSE(NameHasComment(Name("A")));
    EXPECT_FALSE(NameHasComment(Name("A", "Ann", {}, false)));
}

TEST(MarginLayout, InsertingOneCodingGivesTheSameLayoutAsAFullOne)
{
    std::vector<CodingExtent> ext;
    for (int i = 0; i < 60; ++i)
        ext.push_back(Ext(Name(QString("C%1").arg(i)), (i * 37) % 500, (i * 37) % 500 + 20 + (i % 7) * 30));
    std::vector<SegmentMark> marks = LayoutSegments(ext, TH, MarginColours(), HiddenCodeSet(), false);
    const CodingExtent extra = Ext(Name("New"), 120, 260);
    const int at = InsertSegment(marks, extra, TH, MarginColours(), HiddenCodeSet(), false);
    ASSERT_GE(at, 0);
    ext.push_back(extra);
    const auto full = LayoutSegments(ext, TH, MarginColours(), HiddenCodeSet(), false);
    ASSERT_EQ(marks.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(marks[i].name, full[i].name) << i;
        EXPECT_EQ(marks[i].x, full[i].x) << i;
        EXPECT_EQ(marks[i].labelY, full[i].labelY) << i;
    }
}

TEST(MarginHitTest, LabelBracketAndCommentZone)
{
    const auto marks = LayoutSegments({Ext(Name("Work"), 0, 100), Ext(Name("Family"), 0, 100)}, TH,
                                      MarginColours(), HiddenCodeSet(), false);
    auto width = [](const QString &t) { return int(t.size()) * 6; };
    // bracket of the first (x = 5): x + 2 .. x + 6, all bounds inclusive
    EXPECT_EQ(SegmentAtPoint(marks, 7, 0, TH, width).index, 0);
    EXPECT_EQ(SegmentAtPoint(marks, 11, 99, TH, width).index, 0);
    EXPECT_EQ(SegmentAtPoint(marks, 12, 99, TH, width).index, -1);
    // the second at x = 15; its label moved below the first's
    EXPECT_EQ(SegmentAtPoint(marks, 18, 20, TH, width).index, 1);
    // over the first's label (x 15 .. 39, y 42 .. 56): the first in list order wins
    EXPECT_EQ(SegmentAtPoint(marks, 19, 50, TH, width).index, 0);
    const MarginHit mid = SegmentAtPoint(marks, 9, 56, TH, width); // mid = round(49.5) = 50 (to even)
    EXPECT_EQ(mid.index, 0);
    EXPECT_TRUE(mid.overComment);
    EXPECT_FALSE(SegmentAtPoint(marks, 9, 57, TH, width).overComment);
    EXPECT_TRUE(PointInRect(1, 1, 1, 1, 1, 1));
    EXPECT_FALSE(PointInRect(0, 1, 1, 1, 1, 1));
}

} // namespace

namespace
{

// The placing as first written: every mark looks at every earlier one. The reference for the
// faster one, which must give the very same layout.
void PlaceSegmentsOneByOne(std::vector<SegmentMark> &marks, int textHeight, int from)
{
    const size_t n = marks.size();
    if (n == 0)
        return;
    if (from <= 0) {
        marks.front().x = 5;
        marks.front().labelY = (marks.front().top + marks.front().bottom) / 2 - textHeight / 2;
    }
    for (size_t i = size_t(std::max(from, 1)); i < n; ++i) {
        SegmentMark &m = marks[i];
        int label = (m.top + m.bottom) / 2 - textHeight / 2;
        bool taken[corvanel::MarginColumns] = {};
        for (size_t k = 0; k < i; ++k) {
            if (marks[k].labelY <= label && label <= marks[k].labelY + textHeight)
                label += textHeight;
            const int c = marks[k].x / MarginColumnWidth;
            if (marks[k].bottom >= m.top && c >= 0 && c < corvanel::MarginColumns)
                taken[c] = true;
        }
        int column = corvanel::MarginColumns - 1;
        for (int c = 0; c < corvanel::MarginColumns - 1; ++c)
            if (!taken[c]) {
                column = c;
                break;
            }
        m.x = column * MarginColumnWidth + 5;
        m.labelY = label;
    }
}

} // namespace

// Random sets of overlapping codings (few distinct extents, so that many share a start, and many
// distinct ones; short and long; text heights that divide the spans or not), laid out whole and
// from a middle mark on: the same columns and labels as the reference, mark for mark.
TEST(MarginLayout, FastPlacingGivesTheLayoutOfTheOneByOnePlacing)
{
    std::mt19937 random(20261213);
    struct Shape {
        int count, paragraphs, maxSpan, textHeight;
    };
    const Shape shapes[] = {{40, 3, 2, 14}, {300, 5, 4, 14}, {300, 60, 30, 13}, {500, 400, 400, 14},
                            {800, 2, 2, 1}, {200, 20, 5, 0}, {250, 30, 10, 29}};
    for (const Shape &shape : shapes) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << shape.count << " codings, round " << round);
            std::vector<SegmentMark> marks;
            for (int i = 0; i < shape.count; ++i) {
                const int first = int(random() % unsigned(shape.paragraphs));
                const int span = 1 + int(random() % unsigned(shape.maxSpan));
                CodingExtent e = Ext(Name(QString("C%1").arg(i)), first * 17, first * 17 + span * 17);
                marks.push_back(MakeSegmentMark(e, shape.textHeight, MarginColours(), false));
            }
            std::stable_sort(marks.begin(), marks.end(),
                             [](const SegmentMark &a, const SegmentMark &b) { return a.top < b.top; });
            std::vector<SegmentMark> reference = marks;
            PlaceSegmentsOneByOne(reference, shape.textHeight, 0);
            std::vector<SegmentMark> fast = marks;
            PlaceSegments(fast, shape.textHeight, 0);
            int stacked = 0;
            for (size_t i = 0; i < marks.size(); ++i) {
                ASSERT_EQ(fast[i].x, reference[i].x) << i;
                ASSERT_EQ(fast[i].labelY, reference[i].labelY) << i;
                stacked = std::max(stacked, reference[i].labelY - reference[i].top);
            }
            EXPECT_GT(stacked, shape.textHeight); // labels did move down
            // From a middle mark on, the earlier ones as placed.
            const int from = shape.count / 2;
            std::vector<SegmentMark> partReference = reference, partFast = reference;
            for (size_t i = size_t(from); i < marks.size(); ++i) {
                partReference[i].x = partFast[i].x = 5;
                partReference[i].labelY = partFast[i].labelY = 0;
            }
            PlaceSegmentsOneByOne(partReference, shape.textHeight, from);
            PlaceSegments(partFast, shape.textHeight, from);
            for (size_t i = 0; i < marks.size(); ++i) {
                ASSERT_EQ(partFast[i].x, partReference[i].x) << i;
                ASSERT_EQ(partFast[i].labelY, partReference[i].labelY) << i;
                ASSERT_EQ(partFast[i].labelY, reference[i].labelY) << i;
            }
        }
    }
}

// Four to six codings nested on one line (and the same on two lines, one with a comment), in a
// narrow and a wider margin: every name is placed whole inside the margin, clear of the other
// names, the brackets and the comment boxes.
TEST(MarginLabels, NamesOfCodingsNestedOnOneLineAreAllReadable)
{
    const QStringList codes{"TRAVAIL", "FAMILLE", "SANTE", "LOISIRS", "ECOLE", "VOISINAGE"};
    const auto width = [](const QString &text) { return 7 * int(text.size()) + 1; };
    for (const int margin : {100, 160}) {
        for (int nested = 4; nested <= 6; ++nested) {
            for (const int lines : {1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << nested << " codings on " << lines << " line(s), margin " << margin);
                std::vector<CodingExtent> extents;
                for (int i = 0; i < nested; ++i)
                    extents.push_back(Ext(Name(codes[i], "Ann", i == 1 ? "note" : QString()), 40,
                                          40 + 17 * lines - (i % 2)));
                const auto marks = LayoutSegments(extents, TH, MarginColours(), HiddenCodeSet(), false);
                ASSERT_EQ(marks.size(), size_t(nested));
                const auto labels = ArrangeLabels(marks, TH, width, margin);
                const QStringList faults = margintest::unreadableNames(marks, labels, TH, margin);
                EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
                // A name is hit where it is drawn.
                for (size_t i = 0; i < marks.size(); ++i)
                    EXPECT_EQ(
                        SegmentAtPoint(marks, labels[i].x + 2, labels[i].y + 2, TH, width, &labels).index,
                        int(i));
            }
        }
    }
}

// A name that fits beside its bracket stays where its label line puts it.
TEST(MarginLabels, ANameWithRoomStaysOnItsLabelLine)
{
    const auto width = [](const QString &text) { return 7 * int(text.size()) + 1; };
    const auto marks = LayoutSegments({Ext(Name("Work"), 0, 51), Ext(Name("Family"), 100, 117)}, TH,
                                      MarginColours(), HiddenCodeSet(), false);
    const auto labels = ArrangeLabels(marks, TH, width, 100);
    ASSERT_EQ(labels.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(labels[i].x, marks[i].x + 10);
        EXPECT_EQ(labels[i].y, marks[i].labelY);
        EXPECT_EQ(labels[i].width, width(marks[i].code));
    }
}
