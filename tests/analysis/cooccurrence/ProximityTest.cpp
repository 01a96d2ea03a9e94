// The proximity table and graph of one item.

#include "analysis/cooccurrence/Proximity.h"

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Four codes: A meets B 3 times and C once, D meets nobody.
SimilarityResult FourCodes()
{
    SimilarityResult r;
    r.items = {"A", "B", "C", "D"};
    r.n = 4;
    // The diagonal holds each code's own count, and the off-diagonal cells hold the pair counts.
    const float cooc[16] = {5, 3, 1, 0, 3, 4, 0, 0, 1, 0, 2, 0, 0, 0, 0, 1};
    r.cooccurrence.assign(cooc, cooc + 16);
    r.similarity.resize(16);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float a = cooc[i * 4 + j];
            // Jaccard: a / (a + b + c)
            r.similarity[std::size_t(i * 4 + j)] = i == j ? a : a / (cooc[i * 4 + i] + cooc[j * 4 + j] - a);
        }
    return r;
}

} // namespace

TEST(ProximityTable, RowsOfACode)
{
    const SimilarityResult r = FourCodes();
    const std::vector<ProximityRow> rows = ProximityRows(r, 0, QLatin1Char('.'));
    // Rows come only for items with a nonzero pair. They are ordered by falling similarity, as B
    // (0.5) before C (0.167) shows.
    ASSERT_EQ(rows.size(), 2u) << "D never meets A";
    // B: 3 / (5 + 4 - 3) = 0.5; C: 1 / (5 + 2 - 1) = 0.1667; B first.
    EXPECT_EQ(rows[0].name, "B");
    EXPECT_EQ(rows[0].cooccurs, "3");
    EXPECT_EQ(rows[0].doNot, "1");    // B's 4 - 3
    EXPECT_EQ(rows[0].isAbsent, "2"); // A's 5 - 3
    EXPECT_EQ(rows[0].similarityText, "0.500");
    // The bar has about 50 bullets per unit of similarity: 0.5 gives 25, and 0.167 gives 8.
    EXPECT_EQ(rows[0].bar, QString(25, QChar(0x2022)));
    EXPECT_EQ(rows[1].name, "C");
    EXPECT_EQ(rows[1].similarityText, "0.167");
    EXPECT_EQ(rows[1].bar.size(), 8);
    // The similarity text uses the separator that was passed in.
    EXPECT_EQ(ProximityRows(r, 0, QLatin1Char(','))[1].similarityText, "0,167");
    // A code that co-occurs with no other code has no rows.
    EXPECT_TRUE(ProximityRows(r, 3, QLatin1Char('.')).empty());
    // The header is the first word of the coefficient's name, with the possessive ending removed.
    EXPECT_EQ(ProximityIndexHeader("Jaccard's coefficient (occurrence)"), "Jaccard");
    EXPECT_EQ(ProximityIndexHeader("Inclusion index (occurrence)"), "Inclusion");
}

TEST(ProximityTable, CasesCountOnlyTheirSimilarity)
{
    SimilarityResult r;
    r.cases = true;
    r.items = {"Case 1", "Case 2", "Case 3"};
    r.n = 3;
    r.similarity = {1, 0.25f, 0.75f, 0.25f, 1, 0, 0.75f, 0, 1};
    r.similarityExact = {1, 0.25, 0.75, 0.25, 1, 0, 0.75, 0, 1};
    const std::vector<ProximityRow> rows = ProximityRows(r, 0, QLatin1Char('.'));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Case 3");
    // For cases the cooccurrence column is 1 for any nonzero similarity. Case 3 (0.75) comes ahead
    // of Case 2 (0.25).
    EXPECT_EQ(rows[0].cooccurs, "1");
    EXPECT_EQ(rows[1].similarityText, "0.250");
    EXPECT_EQ(ProximityRows(r, 1, QLatin1Char('.')).size(), 1u) << "a similarity of 0 is no row";
}

TEST(ProximityGraph, IndentFollowsSimilarity)
{
    std::vector<ProximityRow> rows(3);
    rows[0].name = "same";
    rows[0].similarity = 1;
    rows[1].name = "half";
    rows[1].similarity = 0.5;
    rows[2].name = "none";
    rows[2].similarity = 0;
    // The indent is 2 + (1 - similarity) × width: 1 gives 2, 0.5 gives 62 and 0 gives 122. The
    // chosen item's line is indented by one space.
    const QStringList lines = ProximityGraphLines("chosen", rows, 120);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], " chosen");
    EXPECT_EQ(lines[1], QString(2, ' ') + "same");
    EXPECT_EQ(lines[2], QString(62, ' ') + "half");
    EXPECT_EQ(lines[3], QString(122, ' ') + "none");
    // The scale's ticks stand where those indents put 1.0, 0.5 and 0.0.
    EXPECT_EQ(ProximityTickOffset(0, 120, 4), 2 * 4);
    EXPECT_EQ(ProximityTickOffset(5, 120, 4), 62 * 4);
    EXPECT_EQ(ProximityTickOffset(10, 120, 4), 122 * 4);
}
