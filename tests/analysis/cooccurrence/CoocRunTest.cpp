// A whole computation without the window: codes and cases from documents in record order, the
// messages' cases, stopping, the files left behind and the statistics table's cells.

#include "analysis/cooccurrence/CoocRun.h"
#include "analysis/cooccurrence/CoocStatistics.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// Builds one coded segment lying in a single paragraph.
CoocInputSegment coding(const char *code, int start, int end, int para = 0, int words = 1)
{
    CoocInputSegment s;
    s.code = QString::fromLatin1(code);
    s.startPos = start;
    s.endPos = end;
    s.startPara = s.endPara = para;
    s.words = words;
    return s;
}

// Builds a document of the given record with its word count.
CoocInputDocument doc(int recNo, std::vector<CoocInputSegment> segments, long long words = 100)
{
    CoocInputDocument d;
    d.recNo = recNo;
    d.words = words;
    d.segments = std::move(segments);
    return d;
}

} // namespace

TEST(CoocRun, CodesFromDocumentsToFilesAndStatistics)
{
    CoocOptions o;
    // The chosen names mix letter cases. "unused" never occurs, so it is absent from the items,
    // and "other" is not chosen, so it is ignored.
    o.chosenCodes = {"Work", "family", "Health", "unused"};
    CoocRun run(o);
    ASSERT_TRUE(run.valid());
    // Work and family occur together in records 1 and 2. Health occurs in 2 and 3.
    run.addDocument(doc(1, {coding("work", 0, 5), coding("Family", 10, 15), coding("other", 20, 30)}));
    run.addDocument(doc(2, {coding("Work", 0, 5), coding("Family", 10, 15), coding("health", 40, 50)}));
    run.addDocument(doc(3, {coding("Health", 0, 5)}));
    QTemporaryDir dir;
    CoocRun::Hooks hooks;
    hooks.folder = dir.path() + "/";
    std::vector<int> progress;
    hooks.progress = [&](int p) { progress.push_back(p); };
    auto outcome = std::make_shared<CoocOutcome>(run.finish(hooks));
    ASSERT_EQ(outcome->status, CoocStatus::Done);
    // Items sort without regard to case and keep the spelling of the chosen list.
    EXPECT_EQ(outcome->result.items, QStringList({"family", "Health", "Work"}));
    // family and work always together: merged first at 1.
    EXPECT_EQ(outcome->tree.mergeFirst, std::vector<int>({1, 1}));
    // family and Work have Jaccard 2 / (2 + 2 - 2) = 1. Each has 1 / (2 + 2 - 1) = 1/3 with
    // Health, so their cluster joins Health at the mean 1/3.
    EXPECT_EQ(outcome->tree.mergeSecond, std::vector<int>({3, 2}));
    EXPECT_EQ(outcome->steps, QStringList({"family\tWork\t1.000", "family\tHealth\t0.333"}));
    EXPECT_EQ(progress.back(), 0) << "the gauge is hidden at the end";
    for (const char *name : {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "CORVANEL.CL3"})
        EXPECT_TRUE(QFile::exists(hooks.folder + name)) << name;

    CoocStatistics stats;
    stats.setResult(outcome, MatrixChoice::Both, "Within case", "Jaccard's coefficient (occurrence)",
                    QLatin1Char(','));
    const int n = 3;
    // With both matrices there are 3n + 14 rows. With the cooccurrence matrix only (below) there
    // are 2n + 11.
    EXPECT_EQ(stats.rows(), 3 * n + 14);
    EXPECT_EQ(stats.columns(), n + 1);
    EXPECT_EQ(stats.cell(1, 0), "CLUSTER ANALYSIS");
    EXPECT_EQ(stats.cell(2, 0), "   Cooccurrence : Within case");
    EXPECT_EQ(stats.cell(3, 0), "   Jaccard's coefficient ");
    EXPECT_EQ(stats.cell(5, 0), "Cooccurrence matrix");
    EXPECT_EQ(stats.cell(6, 1), "family");
    EXPECT_EQ(stats.cell(6, 3), "Work");
    EXPECT_EQ(stats.cell(7, 0), "family");
    // Only the lower triangle and the diagonal are filled. Health meets family once (record 2),
    // and Work meets family twice.
    EXPECT_EQ(stats.cell(7, 1), "2") << "the diagonal: documents holding the code";
    EXPECT_EQ(stats.cell(7, 2), "") << "upper triangle left empty";
    EXPECT_EQ(stats.cell(8, 1), "1");
    EXPECT_EQ(stats.cell(9, 1), "2");
    // The similarity block starts n + 3 rows after the cooccurrence header row at 6.
    const int simTop = 6 + n + 3;
    EXPECT_EQ(stats.cell(simTop - 1, 0), "Similarity matrix : Jaccard's coefficient");
    // The diagonal reads 1,000 here even though the code similarity diagonal holds document
    // counts. The values use the comma separator passed to setResult.
    EXPECT_EQ(stats.cell(simTop + 1, 1), "1,000");
    EXPECT_EQ(stats.cell(simTop + 2, 1), "0,333");
    EXPECT_EQ(stats.cell(simTop + 3, 1), "1,000");
    // The progress block begins n + 4 rows after the similarity block's top, and its title is two
    // rows above that.
    const int steps = simTop + n + 3 + 1;
    EXPECT_EQ(stats.cell(steps - 2, 0), "Clustering progress");
    EXPECT_EQ(stats.cell(steps, 3), "Similarity");
    EXPECT_EQ(stats.cell(steps + 1, 1), " family");
    EXPECT_EQ(stats.cell(steps + 1, 2), " Work");
    EXPECT_EQ(stats.cell(steps + 2, 0), "2");
    EXPECT_EQ(stats.cell(steps + 2, 1), " Node 1") << "the cluster family heads was made at step 1";
    EXPECT_EQ(stats.cell(steps + 2, 2), " Health");
    // The level comes from the step lines and keeps its point even with a comma separator.
    EXPECT_EQ(stats.cell(steps + 2, 3), "0.333");
    EXPECT_TRUE(stats.bold(steps - 2, 0));
    EXPECT_FALSE(stats.bold(steps + 2, 1));

    stats.setResult(outcome, MatrixChoice::Cooccurrence, "Within case", "Jaccard", QLatin1Char('.'));
    EXPECT_EQ(stats.rows(), 2 * n + 11);
    // Without the similarity block the progress title takes the row where the similarity title
    // stood.
    EXPECT_EQ(stats.cell(6 + n + 3 + 1 - 2, 0), "Clustering progress");
}

TEST(CoocRun, MessagesCasesAndStopping)
{
    CoocOptions one;
    one.chosenCodes = {"a"};
    // A single chosen code is rejected before any document is added.
    EXPECT_EQ(CoocRun(one).finish({}).status, CoocStatus::TooFewCodes);

    CoocOptions none;
    none.chosenCodes = {"a", "b"};
    CoocRun nothing(none);
    nothing.addDocument(doc(1, {coding("c", 0, 3)}));
    // The document holds only a code that was not chosen.
    EXPECT_EQ(nothing.finish({}).status, CoocStatus::NoCodeFound);

    CoocOptions cases;
    cases.codes = false;
    cases.chosenCodes = {"a", "b", "c"};
    cases.data = ProfileData::Frequencies;
    CoocRun single(cases);
    single.addDocument(doc(4, {coding("a", 0, 3)}));
    single.addDocument(doc(5, {}));
    // Record 5 has no coding, so only one case exists.
    EXPECT_EQ(single.finish({}).status, CoocStatus::NotEnoughCases);

    // Two documents of one record make one case; labels are asked per case record.
    CoocRun run(cases);
    run.addDocument(doc(2, {coding("a", 0, 3), coding("b", 5, 9)}));
    run.addDocument(doc(2, {coding("a", 0, 3)}));
    run.addDocument(doc(3, {}));
    run.addDocument(doc(7, {coding("b", 0, 3), coding("c", 5, 9)}));
    run.addDocument(doc(9, {coding("a", 0, 3), coding("a", 4, 6), coding("c", 8, 9)}));
    EXPECT_EQ(run.caseRecords(), std::vector<int>({2, 7, 9}));
    CoocRun::Hooks hooks;
    std::vector<int> asked;
    hooks.caseLabel = [&](int rec) {
        asked.push_back(rec);
        // Record 9 is given the same label as record 2, so its label gets " #9" appended to make
        // it unique.
        return rec == 9 ? QStringLiteral("Case 2") : QStringLiteral("Case %1").arg(rec);
    };
    const CoocOutcome out = run.finish(hooks);
    ASSERT_EQ(out.status, CoocStatus::Done);
    EXPECT_EQ(asked, std::vector<int>({2, 7, 9}));
    EXPECT_EQ(out.result.items, QStringList({"Case 2", "Case 7", "Case 2 #9"}));
    // Profiles (2,1,0), (0,1,1), (2,0,1).
    EXPECT_NEAR(out.result.sim(0, 1), (-0.8660254037844387 + 1) / 2, 1e-6);
    EXPECT_EQ(out.tree.n, 3);

    CoocRun stopped(cases);
    for (int rec = 1; rec <= 50; ++rec)
        stopped.addDocument(doc(rec, {coding(rec % 2 ? "a" : "b", 0, 3), coding("c", 4, 4 + rec % 5)}));
    CoocRun::Hooks stop;
    // A stop hook that always answers true ends the run with Stopped.
    stop.stop = [] { return true; };
    EXPECT_EQ(stopped.finish(stop).status, CoocStatus::Stopped);
}
