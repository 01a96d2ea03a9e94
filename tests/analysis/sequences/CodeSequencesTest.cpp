#include "analysis/sequences/CodeSequences.h"

#include "analysis/numeric/Missing.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace corvanel;

namespace
{

AnalysisSegment Seg(const QString &code, int start, int end, int para = 0)
{
    AnalysisSegment s;
    s.code = code;
    s.name = code + QStringLiteral(":46000&ann%") + QString::number(start);
    s.startPos = start;
    s.endPos = end;
    s.startPara = para;
    s.endPara = para;
    return s;
}

AnalysisDocument Doc(int recNo, std::vector<AnalysisSegment> segments)
{
    AnalysisDocument d;
    d.recNo = recNo;
    d.field = 2;
    d.segments = std::move(segments);
    return d;
}

// Accepted pairs as "A>B" texts in the order found.
QStringList Found(const CodeSequenceSearch &search)
{
    QStringList out;
    for (const SequenceHit &h : search.hits()) {
        const SequenceSegment &a = search.segments()[std::size_t(h.first)];
        const SequenceSegment &b = search.segments()[std::size_t(h.second)];
        out << search.code(a.code) + QString::number(a.startPos) + QLatin1Char('>') + search.code(b.code) +
                   QString::number(b.startPos);
    }
    return out;
}

} // namespace

TEST(CodeSequencesTest, DistanceRulesBetweenSegments)
{
    struct Case {
        const char *what;
        std::vector<AnalysisSegment> segments;
        SequenceOptions options;
        QStringList expected;
    };
    SequenceOptions overlap;
    overlap.canOverlap = true;
    SequenceOptions unlimited;
    unlimited.maximum = false;
    SequenceOptions twoCodes;
    twoCodes.separators = 1;
    const Case cases[] = {
        {"defaults: only the next segment",
         {Seg("A", 0, 10), Seg("B", 20, 30), Seg("B", 40, 50)},
         {},
         {"A0>B20", "B20>B40"}},
        {"a segment overlapping the second one lies not between",
         {Seg("A", 0, 10), Seg("X", 15, 45), Seg("B", 40, 50)},
         {},
         {"A0>X15", "A0>B40"}},
        {"must follow", {Seg("A", 0, 10), Seg("B", 5, 15)}, {}, {}},
        {"can overlap", {Seg("A", 0, 10), Seg("B", 5, 15)}, overlap, {"A0>B5"}},
        {"no limit",
         {Seg("A", 0, 10), Seg("B", 20, 30), Seg("C", 40, 50)},
         unlimited,
         {"A0>B20", "A0>C40", "B20>C40"}},
        {"one code between",
         {Seg("A", 0, 10), Seg("B", 20, 30), Seg("C", 40, 50), Seg("D", 60, 70)},
         twoCodes,
         {"A0>B20", "A0>C40", "B20>C40", "B20>D60", "C40>D60"}},
    };
    for (const Case &c : cases) {
        CodeSequenceSearch search(c.options);
        search.addDocument(Doc(1, c.segments));
        EXPECT_EQ(Found(search), c.expected) << c.what;
    }
}

TEST(CodeSequencesTest, CharacterWordAndParagraphDistances)
{
    // "AAAA" coded, then the gap " xx y<mark>y <paragraph end>zz", then "BBBB" coded.
    const QString units = QStringLiteral("AAAA xx y\uFFFCy \u2029zzBBBB");
    const DocumentGaps gaps(units);
    struct Case {
        int from, to, chars, words;
    };
    const Case cases[] = {
        {4, 15, 9, 3},                  // the mark joins "y" and "y"; the paragraph end is no character
        {1, 3, 2, 1},                   // a run that began before the range is still a word of its text
        {9, 11, 1, 1},                  // "<mark>y": the word goes on behind the mark
        {15, 4, 0, 0}, {0, 100, 17, 4}, // "zz" and the coded "BBBB" make one run
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gaps.characters(c.from, c.to), c.chars) << c.from << "-" << c.to;
        EXPECT_EQ(gaps.words(c.from, c.to), c.words) << c.from << "-" << c.to;
    }

    const std::vector<AnalysisSegment> segs{Seg("A", 0, 4, 0), Seg("B", 15, 19, 1)};
    struct Limit {
        SequenceSeparator type;
        int separators;
        bool found;
    };
    const Limit limits[] = {
        {SequenceSeparator::Characters, 9, true}, {SequenceSeparator::Characters, 8, false},
        {SequenceSeparator::Words, 3, true},      {SequenceSeparator::Words, 2, false},
        {SequenceSeparator::Paragraphs, 1, true}, {SequenceSeparator::Paragraphs, 0, false},
    };
    for (const Limit &l : limits) {
        SequenceOptions options;
        options.separatorType = l.type;
        options.separators = l.separators;
        CodeSequenceSearch search(options);
        search.addDocument(Doc(1, segs), &gaps);
        EXPECT_EQ(search.hits().size(), l.found ? 1u : 0u) << int(l.type) << " " << l.separators;
    }
}

TEST(CodeSequencesTest, CountsOfAPair)
{
    // Two codings of B after one A: once in Freq (B | A), twice in Freq (A | B). Sequences
    // never cross documents, and every segment counts in the code frequencies.
    SequenceOptions options;
    options.maximum = false;
    options.anyFirst = false;
    options.firstCodes = {"A"};
    options.anySecond = false;
    options.secondCodes = {"B"};
    CodeSequenceSearch search(options);
    search.addDocument(Doc(1, {Seg("A", 0, 10), Seg("B", 20, 30), Seg("C", 35, 38), Seg("B", 40, 50)}));
    search.addDocument(Doc(1, {Seg("A", 100, 110)}));
    search.addDocument(Doc(2, {Seg("B", 0, 10)}));
    const auto pairs = search.pairs();
    ASSERT_EQ(pairs.size(), 1u);
    const SequencePair &p = pairs[0];
    EXPECT_EQ(p.freqA, 2);
    EXPECT_EQ(p.freqB, 3);
    EXPECT_EQ(p.freqBgivenA, 1);
    EXPECT_EQ(p.freqAgivenB, 2);
    EXPECT_EQ(p.firstCodeEvents, 2);
    EXPECT_EQ(search.secondCodeTotal(), 3);
    EXPECT_EQ(search.codeFrequencies().at("C"), 1);
    EXPECT_DOUBLE_EQ(p.percentOfA, 50);
    EXPECT_DOUBLE_EQ(p.percentOfB, 200.0 / 3);
    EXPECT_DOUBLE_EQ(p.percentEvents, 100);
    // p = 3 / 3: no variance, so no z; k = n = 2 is certain.
    EXPECT_EQ(p.z, MissingDouble);
    EXPECT_DOUBLE_EQ(p.probability, 1);
}

TEST(CodeSequencesTest, ProbabilityTails)
{
    struct Case {
        int k, n;
        double p;
        double probability;
    };
    const Case cases[] = {
        {8, 10, 0.5, 56.0 / 1024}, // upper tail: 45 + 10 + 1 of 1024
        {2, 10, 0.5, 56.0 / 1024}, // lower tail, k at or below the expectation
        {5, 10, 0.5, 638.0 / 1024},
    };
    for (const Case &c : cases) {
        double z = 0, prob = 0;
        SequenceTest(c.k, c.n, c.p, z, prob);
        EXPECT_NEAR(prob, c.probability, 1e-9) << c.k; // LnGamma keeps about ten digits
        EXPECT_NEAR(z, (c.k - c.n * c.p) / std::sqrt(c.n * c.p * (1 - c.p)), 1e-12);
    }
}

TEST(CodeSequencesReferenceTest, ChainsAgainstScipyBinomial)
{
    QFile docsFile(testutil::fixturePath(QStringLiteral("agreement/sequences.csv")));
    QFile refFile(testutil::fixturePath(QStringLiteral("agreement/sequences_ref.csv")));
    ASSERT_TRUE(docsFile.open(QIODevice::ReadOnly) && refFile.open(QIODevice::ReadOnly));
    std::map<int, AnalysisDocument> docs;
    QTextStream docsIn(&docsFile);
    docsIn.readLine();
    while (!docsIn.atEnd()) {
        const QStringList f = docsIn.readLine().split(QLatin1Char(','));
        if (f.size() < 3)
            continue;
        AnalysisDocument &d = docs[f[0].toInt()];
        d.recNo = f[0].toInt();
        const int i = f[1].toInt();
        d.segments.push_back(Seg(f[2], i * 10, i * 10 + 5));
    }
    CodeSequenceSearch search(SequenceOptions{});
    for (auto &[n, d] : docs)
        search.addDocument(d);
    std::map<QString, SequencePair> pairs;
    for (const SequencePair &p : search.pairs())
        pairs[p.codeA + QLatin1Char('>') + p.codeB] = p;

    QTextStream refIn(&refFile);
    refIn.readLine();
    int checked = 0;
    while (!refIn.atEnd()) {
        const QStringList r = refIn.readLine().split(QLatin1Char(','));
        if (r.size() < 8)
            continue;
        const QString key = r[0] + QLatin1Char('>') + r[1];
        ASSERT_TRUE(pairs.count(key)) << key.toStdString();
        const SequencePair &p = pairs[key];
        EXPECT_EQ(p.freqA, r[2].toInt()) << key.toStdString();
        EXPECT_EQ(p.freqB, r[3].toInt()) << key.toStdString();
        EXPECT_EQ(p.freqAgivenB, r[4].toInt()) << key.toStdString();
        EXPECT_EQ(p.freqBgivenA, r[4].toInt()) << key.toStdString();
        EXPECT_EQ(p.firstCodeEvents, r[5].toInt()) << key.toStdString();
        EXPECT_NEAR(p.z, r[6].toDouble(), 1e-9) << key.toStdString();
        EXPECT_NEAR(p.probability, r[7].toDouble(), 1e-9 * std::max(1.0, r[7].toDouble()) + 1e-15)
            << key.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, int(pairs.size()));
}

TEST(CodeSequencesTest, SameCodingNameInTwoDocumentsCountsTwice)
{
    // A coding copied into another case keeps its name; its segments are still two segments.
    CodeSequenceSearch search(SequenceOptions{});
    search.addDocument(Doc(1, {Seg("A", 0, 10), Seg("B", 20, 30)}));
    search.addDocument(Doc(2, {Seg("A", 0, 10), Seg("B", 20, 30)}));
    const auto pairs = search.pairs();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].freqBgivenA, 2);
    EXPECT_EQ(pairs[0].freqAgivenB, 2);
    EXPECT_EQ(pairs[0].firstCodeEvents, 2);
}

// Lists of millions of records grow through mapped blocks that finished lists give back: what a
// list holds survives every growth, whichever block it moves to, and a list never shares its
// block with another living list.
TEST(CodeSequencesTest, LongRecordListsKeepTheirRecordsAcrossGrowthAndReuse)
{
    const auto fill = [](RecordList<SequenceHit> &list, int count, int salt) {
        for (int k = 0; k < count; ++k)
            list.push_back({k, k ^ salt});
    };
    const auto intact = [](const RecordList<SequenceHit> &list, int count, int salt) {
        if (int(list.size()) != count)
            return false;
        for (int k = 0; k < count; ++k)
            if (list[std::size_t(k)].first != k || list[std::size_t(k)].second != (k ^ salt))
                return false;
        return true;
    };
    // Sizes in records of 8 bytes: below the mapped size, a few blocks, many blocks.
    const int sizes[] = {1000, 300000, 2000000};
    for (int round = 0; round < 3; ++round) {
        for (const int count : sizes) {
            RecordList<SequenceHit> a, b;
            fill(a, count, 0x5a5a);
            {
                RecordList<SequenceHit> gone;
                fill(gone, count / 2 + round, 0x1234);
            }
            fill(b, count, 0x0f0f); // grows into the blocks `gone` and `a` gave back
            EXPECT_TRUE(intact(a, count, 0x5a5a)) << count << " round " << round;
            EXPECT_TRUE(intact(b, count, 0x0f0f)) << count << " round " << round;
            if (count > 1000) {
                EXPECT_NE(a.begin(), b.begin());
            }
        }
    }
}
