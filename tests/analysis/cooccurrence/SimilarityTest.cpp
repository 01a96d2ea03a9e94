// Co-occurrence counting under the four indicators, the four coefficients against scipy's
// distances on the 0/1 document x code matrix, and case similarity against numpy's corrcoef.

#include "analysis/cooccurrence/Similarity.h"
#include "RefCsv.h"

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Builds a segment of a code index. By default it lies in paragraph 0 and has zero words.
CoocSegment seg(int code, int startPos, int endPos, int startPara = 0, int endPara = 0, int words = 0)
{
    CoocSegment s;
    s.code = code;
    s.startPos = startPos;
    s.endPos = endPos;
    s.startPara = startPara;
    s.endPara = endPara;
    s.words = words;
    return s;
}

} // namespace

TEST(CoocWithinCase, CoefficientsMatchScipyOnTheDocumentCodeMatrix)
{
    // Each row is a document and each column a code, and a nonzero cell means the code occurs in
    // that document.
    const auto docs = cooctest::ReadTable("within_docs.csv");
    ASSERT_FALSE(docs.empty());
    const int codes = int(docs[0].size());
    struct Case {
        CoocCoefficient coefficient;
        const char *reference;
    };
    for (const Case &c : {Case{CoocCoefficient::Jaccard, "within_jaccard.csv"},
                          Case{CoocCoefficient::Sorensen, "within_sorensen.csv"},
                          Case{CoocCoefficient::Ochiai, "within_ochiai.csv"},
                          Case{CoocCoefficient::Inclusion, "within_inclusion.csv"}}) {
        SCOPED_TRACE(c.reference);
        // Names given in reverse and in other letter cases: items are sorted without regard to case.
        QStringList chosen;
        for (int i = codes - 1; i >= 0; --i)
            chosen.append(i % 2 ? QStringLiteral("C%1").arg(i) : QStringLiteral("c%1").arg(i));
        // The chosen list holds each code once, as c<i> for even i and C<i> for odd i, in reverse
        // order.
        CodeCooccurrence cooc(chosen, CoocIndicator::WithinCase, 5);
        int pos = 0;
        for (const auto &row : docs) {
            std::vector<CoocSegment> segments;
            for (int k = 0; k < codes; ++k)
                if (row[std::size_t(k)] != 0) {
                    // Codes met twice in a document still count one document.
                    segments.push_back(seg(cooc.codeIndex(QStringLiteral("c%1").arg(k)), pos, pos + 3));
                    // Every third code is coded again under its upper-case name in the same
                    // document. The index must be the same, and the document must still count
                    // once.
                    if (k % 3 == 0)
                        segments.push_back(
                            seg(cooc.codeIndex(QStringLiteral("C%1").arg(k)), pos + 5, pos + 9));
                    // Positions advance by 10 for each present code, so segments of successive
                    // codes never share positions.
                    pos += 10;
                }
            cooc.addDocument(segments);
        }
        const SimilarityResult r = cooc.finish(c.coefficient);
        const auto ref = cooctest::ReadTable(c.reference);
        ASSERT_EQ(r.n, codes);
        for (int i = 0; i < codes; ++i) {
            // Item i is c<i> in some letter case, so the result is sorted despite the reversed,
            // mixed-case chosen list.
            EXPECT_EQ(r.items[i].toLower(), QStringLiteral("c%1").arg(i));
            int docsWith = 0;
            for (const auto &row : docs)
                docsWith += row[std::size_t(i)] != 0;
            // The count diagonal and the similarity diagonal both hold the number of documents
            // containing the code.
            EXPECT_EQ(r.cooc(i, i), float(docsWith));
            EXPECT_EQ(r.sim(i, i), float(docsWith)) << "the diagonal keeps the counts";
            for (int j = 0; j < codes; ++j) {
                if (i != j) {
                    // Off the diagonal the coefficient must match the reference within float
                    // precision.
                    EXPECT_NEAR(r.sim(i, j), ref[std::size_t(i)][std::size_t(j)], 1e-6) << i << "," << j;
                }
            }
        }
    }
}

TEST(CoocIndicators, PairsOfSegmentsCountAsEachIndicatorSays)
{
    // Two codes A (0) and B (1); expected cells (A,B) and (B,A) after one document.
    struct Case {
        const char *what;
        CoocIndicator indicator;
        int window;
        std::vector<CoocSegment> segments;
        // ab and ba are the pair counts, and aa is A's diagonal. Under within-case the diagonal
        // counts documents. Under the other indicators every pair of A segments, each with itself,
        // counts, so two overlapping A segments give 4.
        float ab, ba, aa;
    };
    // As these cases show, the paragraph window counts a pair when the nearest paragraphs of the
    // two segments are fewer than window apart: 0 < 1, 1 < 2, 2 < 3, but not 2 < 2. Overlap treats
    // segments as closed ranges, so touching at 10 counts but 10 against 11 does not. Same segment
    // allows each boundary to differ by at most 1.
    const std::vector<Case> cases = {
        {"within case: twice each counts one document",
         CoocIndicator::WithinCase,
         5,
         {seg(0, 0, 5), seg(1, 10, 15), seg(0, 20, 25), seg(1, 30, 35)},
         1,
         1,
         1},
        {"window 1: same paragraph",
         CoocIndicator::ParagraphWindow,
         1,
         {seg(0, 0, 5, 3, 3), seg(1, 8, 12, 3, 3)},
         1,
         1,
         1},
        {"window 1: next paragraph",
         CoocIndicator::ParagraphWindow,
         1,
         {seg(0, 0, 5, 3, 3), seg(1, 8, 12, 4, 4)},
         0,
         0,
         1},
        {"window 2: next paragraph",
         CoocIndicator::ParagraphWindow,
         2,
         {seg(0, 0, 5, 3, 3), seg(1, 8, 12, 4, 4)},
         1,
         1,
         1},
        {"window 1: one's last paragraph is the other's first",
         CoocIndicator::ParagraphWindow,
         1,
         {seg(0, 0, 50, 1, 3), seg(1, 40, 90, 3, 6)},
         1,
         1,
         1},
        {"window 1: nested inside a long segment",
         CoocIndicator::ParagraphWindow,
         1,
         {seg(0, 0, 500, 1, 10), seg(1, 200, 210, 5, 5)},
         1,
         1,
         1},
        {"window 3: two paragraphs apart",
         CoocIndicator::ParagraphWindow,
         3,
         {seg(0, 0, 5, 1, 2), seg(1, 30, 40, 4, 5)},
         1,
         1,
         1},
        {"window 2: two paragraphs apart",
         CoocIndicator::ParagraphWindow,
         2,
         {seg(0, 0, 5, 1, 2), seg(1, 30, 40, 4, 5)},
         0,
         0,
         1},
        {"overlap: crossing", CoocIndicator::SegmentOverlap, 5, {seg(0, 0, 10), seg(1, 5, 15)}, 1, 1, 1},
        {"overlap: nested counts from both sides",
         CoocIndicator::SegmentOverlap,
         5,
         {seg(0, 0, 30), seg(1, 10, 20)},
         1,
         1,
         1},
        {"overlap: touching", CoocIndicator::SegmentOverlap, 5, {seg(0, 0, 10), seg(1, 10, 20)}, 1, 1, 1},
        {"overlap: apart", CoocIndicator::SegmentOverlap, 5, {seg(0, 0, 10), seg(1, 11, 20)}, 0, 0, 1},
        {"overlap: two of A overlap each other",
         CoocIndicator::SegmentOverlap,
         5,
         {seg(0, 0, 10), seg(0, 5, 20)},
         0,
         0,
         4},
        {"same segment: off by 1 and 1",
         CoocIndicator::SameSegment,
         5,
         {seg(0, 10, 20), seg(1, 11, 21)},
         1,
         1,
         1},
        {"same segment: off by 2 and 1",
         CoocIndicator::SameSegment,
         5,
         {seg(0, 10, 20), seg(1, 12, 21)},
         0,
         0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses a fresh counter over A and B and a single document.
        CodeCooccurrence cooc({QStringLiteral("A"), QStringLiteral("B")}, c.indicator, c.window);
        cooc.addDocument(c.segments);
        EXPECT_EQ(cooc.count(0, 1), c.ab);
        EXPECT_EQ(cooc.count(1, 0), c.ba);
        EXPECT_EQ(cooc.count(0, 0), c.aa);
    }
}

TEST(CoocCodes, UnmetCodesLeaveTheResultAndCoefficientsStayWithinZeroAndOne)
{
    CodeCooccurrence cooc(
        {QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("never")},
        CoocIndicator::SegmentOverlap, 5);
    // codes() lists every chosen code, even one never met, sorted without regard to case.
    ASSERT_EQ(cooc.codes(), QStringList({"alpha", "Beta", "never", "Zeta"}));
    const int a = cooc.codeIndex(QStringLiteral("ALPHA")), b = cooc.codeIndex(QStringLiteral("beta")),
              z = cooc.codeIndex(QStringLiteral("zeta"));
    // A name that was not chosen has index -1.
    EXPECT_EQ(cooc.codeIndex(QStringLiteral("other")), -1);
    // One alpha segment overlaps three beta segments: the pair count exceeds alpha's own count.
    cooc.addDocument({seg(a, 0, 100), seg(b, 5, 10), seg(b, 20, 30), seg(b, 40, 50)});
    // Zeta occurs alone in a second document, so it never meets alpha.
    cooc.addDocument({seg(z, 0, 10)});
    for (const CoocCoefficient k : {CoocCoefficient::Jaccard, CoocCoefficient::Sorensen,
                                    CoocCoefficient::Ochiai, CoocCoefficient::Inclusion}) {
        const SimilarityResult r = cooc.finish(k);
        // "never" is dropped from the result, though codes() still lists it.
        ASSERT_EQ(r.items, QStringList({"alpha", "Beta", "Zeta"}));
        // Under overlap Beta's three separate segments count 3.
        EXPECT_EQ(r.itemCounts, std::vector<int>({1, 3, 1}));
        for (int i = 0; i < r.n; ++i)
            for (int j = 0; j < r.n; ++j) {
                if (i != j) {
                    // Even with alpha's pair count above its own count, every coefficient must
                    // stay within 0 and 1.
                    EXPECT_GE(r.sim(i, j), 0.0f);
                    EXPECT_LE(r.sim(i, j), 1.0f);
                }
            }
        EXPECT_EQ(r.sim(0, 2), 0.0f) << "never together";
    }
    CodeCooccurrence none({QStringLiteral("x"), QStringLiteral("y")}, CoocIndicator::WithinCase, 5);
    none.addDocument({});
    // When no chosen code occurs, the result has no items.
    EXPECT_EQ(none.finish(CoocCoefficient::Jaccard).n, 0);
}

TEST(CoocCodes, CoefficientFormulasAndTheIndexList)
{
    struct Case {
        CoocCoefficient k;
        double a, b, c, expected;
    };
    // Worked values: Jaccard 2 / (2 + 3 + 5) = 0.2. Sorensen 2·2 / (4 + 3 + 5) = 4/12. Ochiai 2 /
    // √(5 · 8). Inclusion 2 / min(5, 8) = 0.4. An empty Ochiai or an Inclusion whose smaller total
    // is 0 gives 0.
    for (const Case &c :
         {Case{CoocCoefficient::Jaccard, 2, 3, 5, 0.2}, Case{CoocCoefficient::Sorensen, 2, 3, 5, 4.0 / 12},
          Case{CoocCoefficient::Ochiai, 2, 3, 6, 2 / std::sqrt(5.0 * 8)},
          Case{CoocCoefficient::Inclusion, 2, 3, 6, 0.4}, Case{CoocCoefficient::Jaccard, 4, 0, 0, 1},
          Case{CoocCoefficient::Ochiai, 0, 0, 0, 0}, Case{CoocCoefficient::Inclusion, 0, 0, 3, 0}})
        EXPECT_NEAR(Coefficient(c.k, c.a, c.b, c.c), c.expected, 1e-12);
    struct Index {
        int index;
        CoocCoefficient k;
    };
    // Indices 0 to 4 map as listed, with 3 mapping to Jaccard again. Any index outside that range,
    // such as -1 or 5, gives Jaccard.
    for (const Index &i : {Index{0, CoocCoefficient::Jaccard}, Index{1, CoocCoefficient::Sorensen},
                           Index{2, CoocCoefficient::Ochiai}, Index{3, CoocCoefficient::Jaccard},
                           Index{4, CoocCoefficient::Inclusion}, Index{-1, CoocCoefficient::Jaccard},
                           Index{5, CoocCoefficient::Jaccard}})
        EXPECT_EQ(CoefficientOfIndex(i.index), i.k) << i.index;
}

TEST(CoocCases, SimilarityMatchesNumpyCorrcoef)
{
    const auto profiles = cooctest::ReadTable("profiles.csv");
    const auto ref = cooctest::ReadTable("profile_similarity.csv");
    // The profiles are k cases of m values each, laid out row by row.
    const int k = int(profiles.size()), m = int(profiles[0].size());
    std::vector<float> cells;
    for (const auto &row : profiles)
        for (const double v : row)
            cells.push_back(float(v));
    // One and three threads must give the same values within 1e-12.
    for (const int threads : {1, 3}) {
        std::vector<float> sim;
        std::vector<double> exact;
        ASSERT_TRUE(CaseSimilarity(cells, k, m, sim, &exact, threads));
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                EXPECT_NEAR(exact[std::size_t(i * k + j)], ref[std::size_t(i)][std::size_t(j)], 1e-12);
                // The float matrix holds the exact values rounded to float.
                EXPECT_EQ(sim[std::size_t(i * k + j)], float(exact[std::size_t(i * k + j)]));
                if (i != j) { // the one-pass running form gives the same correlation
                    // ProfileCorrelation returns r in -1 to 1, and the similarity is (r + 1) / 2.
                    EXPECT_NEAR(
                        (ProfileCorrelation(&cells[std::size_t(i * m)], &cells[std::size_t(j * m)], m) + 1) /
                            2,
                        ref[std::size_t(i)][std::size_t(j)], 1e-12);
                }
            }
    }
}

TEST(CoocCases, IdenticalOppositeAndConstantProfiles)
{
    // Rows 0 and 1 are identical (similarity 1), and row 2 is their reverse (0). Row 3 is
    // constant, and its correlation of 0 gives 0.5 against every other row.
    const std::vector<float> cells = {1,    2,    3,    4, //
                                      1,    2,    3,    4, //
                                      4,    3,    2,    1, //
                                      0.1f, 0.1f, 0.1f, 0.1f};
    std::vector<float> sim;
    ASSERT_TRUE(CaseSimilarity(cells, 4, 4, sim, nullptr, 2));
    EXPECT_EQ(sim[1], 1.0f);
    EXPECT_EQ(sim[2], 0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sim[std::size_t(i * 4 + 3)], 0.5f);
        EXPECT_EQ(sim[std::size_t(3 * 4 + i)], 0.5f);
    }
    EXPECT_EQ(ProfileCorrelation(&cells[0], &cells[12], 4), 0.0);
    int calls = 0;
    std::vector<float> big(300 * 3, 1.0f);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = float(i % 7);
    // The callback is asked during the run, and its second answer of true stops it. CaseSimilarity
    // then returns false and asks no more.
    EXPECT_FALSE(CaseSimilarity(big, 300, 3, sim, nullptr, 2, [&] { return ++calls == 2; }));
    EXPECT_EQ(calls, 2);
}

// Profiles on one line give exactly the bounds, so that the case file flags an exactly opposite
// pair "0"; a pair within rounding of a bound but not on a line keeps its value.
TEST(CoocCases, ExactlyOppositeProfilesGiveExactlyZero)
{
    struct Case {
        std::vector<float> a, b;
        double similarity; // -1: strictly between 0 and 1e-12
    };
    // Pairs on an increasing line give exactly 1 and pairs on a decreasing line exactly 0, as with
    // b = 14 - 2a against b = 3a. The last pair falls just short of -1 and must keep a tiny
    // positive similarity.
    const Case cases[] = {
        {{1, 2, 3, 4}, {4, 3, 2, 1}, 0},
        {{0, 1, 0, 1, 1}, {1, 0, 1, 0, 0}, 0},
        {{3, 0, 7, 1, 2}, {8, 14, 0, 12, 10}, 0}, // b = 14 - 2a
        {{3, 0, 7, 1, 2}, {9, 0, 21, 3, 6}, 1},   // b = 3a
        {{100.0f / 3, 200.0f / 3, 0}, {200.0f / 3, 100.0f / 3, 100}, 0},
        {{0.1f, 0.7f, 0.3f}, {0.1f, 0.7f, 0.3f}, 1},
        {{0, 4000000, 8000000}, {8000000, 4000000, 1}, -1}, // r = -1 + 2.6e-15
    };
    for (const Case &c : cases) {
        const int m = int(c.a.size());
        std::vector<float> cells = c.a;
        cells.insert(cells.end(), c.b.begin(), c.b.end());
        std::vector<float> sim;
        std::vector<double> exact;
        ASSERT_TRUE(CaseSimilarity(cells, 2, m, sim, &exact, 1));
        const double r = ProfileCorrelation(cells.data(), cells.data() + m, m);
        if (c.similarity >= 0) {
            EXPECT_EQ(exact[1], c.similarity) << m;
            EXPECT_EQ(exact[2], c.similarity) << m;
            EXPECT_EQ(sim[1], float(c.similarity)) << m;
            // The one-pass form must also land exactly on the bound.
            EXPECT_EQ((r + 1) * 0.5, c.similarity) << m;
        } else {
            EXPECT_GT(exact[1], 0.0);
            EXPECT_LT(exact[1], 1e-12);
            EXPECT_GT(r, -1.0);
        }
    }
}

TEST(CoocCases, ProfilesByDataTypeWithUniqueLabels)
{
    // The codes sort without regard to case, so A is index 0 and b is index 1.
    const QStringList codes = {QStringLiteral("b"), QStringLiteral("A")};
    struct Case {
        ProfileData data;
        std::vector<float> first, second;
    };
    // Record 4: two documents (words 10 and 30), A twice (3 and 5 words) and b once (2 words).
    // Record 6: no chosen coding. Record 9: b once (4 words), documents of 8 words.
    for (const Case &c :
         {Case{ProfileData::Occurrences, {1, 1}, {0, 1}}, Case{ProfileData::Frequencies, {2, 1}, {0, 1}},
          Case{ProfileData::Words, {8, 2}, {0, 4}}, Case{ProfileData::PercentOfWords, {20, 5}, {0, 50}}}) {
        // value(case, code) must give the following. Frequencies: record 4 has A twice and b once.
        // Words: A has 3 + 5 = 8 and b has 2. Percent of words: 8/40 = 20 and 2/40 = 5 for record
        // 4, and 4/8 = 50 for b in record 9.
        CaseProfiles p(codes, c.data);
        const int a = p.codeIndex(QStringLiteral("a")), b = p.codeIndex(QStringLiteral("B"));
        ASSERT_EQ(a, 0);
        int asked = 0;
        p.addRecord(
            4,
            [&] {
                ++asked;
                return QStringLiteral("  Anna ");
            },
            {{seg(a, 0, 5, 0, 0, 3), seg(b, 6, 8, 0, 0, 2)}, {seg(a, 0, 9, 0, 0, 5)}}, 40);
        p.addRecord(
            6,
            [&] {
                ++asked;
                return QStringLiteral("Bert");
            },
            {{}, {}}, 12);
        p.addRecord(
            9,
            [&] {
                ++asked;
                return QStringLiteral("ANNA");
            },
            {{seg(b, 0, 5, 0, 0, 4)}}, 8);
        // The label is asked only for records with a chosen coding, so record 6 is never asked.
        EXPECT_EQ(asked, 2);
        ASSERT_EQ(p.caseCount(), 2);
        // The label of record 4 is trimmed. "ANNA" matches "Anna" when case is ignored, so record
        // 9 gets " #9".
        EXPECT_EQ(p.labels(), QStringList({"Anna", "ANNA #9"}));
        EXPECT_EQ(p.records(), std::vector<int>({4, 9}));
        for (int h = 0; h < 2; ++h) {
            EXPECT_FLOAT_EQ(p.value(0, h), c.first[std::size_t(h)]) << int(c.data) << " " << h;
            EXPECT_FLOAT_EQ(p.value(1, h), c.second[std::size_t(h)]) << int(c.data) << " " << h;
        }
        SimilarityResult r;
        // FinishCaseSimilarity is called with one thread and marks the result as cases.
        ASSERT_TRUE(FinishCaseSimilarity(p, r, 1));
        EXPECT_EQ(r.n, 2);
        EXPECT_TRUE(r.cases);
    }
    CaseProfiles one(codes, ProfileData::Frequencies);
    one.addRecord(
        1, [] { return QStringLiteral("x"); }, {{seg(0, 0, 1)}}, 3);
    SimilarityResult r;
    ASSERT_TRUE(FinishCaseSimilarity(one, r));
    // With a single case there is no pair to compare, so the result stays empty.
    EXPECT_EQ(r.n, 0) << "fewer than two cases";
}
