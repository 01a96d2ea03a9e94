// Figures of the coding analyses on large inputs:
//   1. agreement: 10,000 documents, 3 coders with 50 codings each; the collection (overlap groups
//      by a sort and a sweep) once, then the table of every criterion and statistic from it
//      (what a change of criterion costs; aim: below 0.2 s);
//   2. sequences over a generated project of 10,000 cases with 50 codings per document, against
//      the plain bookmark listing of the same documents (ranges and paragraphs), both on one
//      thread (aim: at most 1.5 times the listing);
//   3. computed variables for 20 codes over the same cases (every case walked, then the fields
//      added with every case's values in one rewrite of the table), and the same variables
//      computed again (every one replaced, again in one rewrite), against the table engine's
//      pack of the same table plus the walk.
//   4. one document whose codings each have a code of their own, at two sizes (50,000 and 100,000
//      codings): the coding walk's reading of the document against the plain listing of its
//      bookmarks; the walk should grow with the codings as the listing does.
// Run: bench_coding_analyses [cases [agreement|sequences|compute|distinct [rounds]]]
#include "analysis/agreement/Agreement.h"
#include "analysis/compute/ComputedVariables.h"
#include "analysis/numeric/Missing.h"
#include "analysis/sequences/CodeSequences.h"
#include "analysis/walk/CodingWalk.h"
#include "bench/common/Check.h"
#include "bench/common/RtfDocGen.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace corvanel;

namespace
{

double seconds(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

void agreement(int cases)
{
    const QStringList coders{"Ann", "Bob", "Cid"};
    QStringList codes;
    for (int i = 0; i < 40; ++i)
        codes << QStringLiteral("Code%1").arg(i);
    std::mt19937 rng(7);
    std::vector<AnalysisDocument> docs(static_cast<std::size_t>(cases));
    for (int r = 0; r < cases; ++r) {
        AnalysisDocument &d = docs[std::size_t(r)];
        d.recNo = r + 1;
        d.words = 2000;
        // Each coder codes 50 places; the others often code the same place, a little shifted.
        for (int k = 0; k < 50; ++k) {
            const int start = int(rng() % 9000);
            const int length = 20 + int(rng() % 200);
            const QString code = codes.at(int(rng() % 40));
            for (const QString &coder : coders) {
                AnalysisSegment s;
                s.code = rng() % 5 == 0 ? codes.at(int(rng() % 40)) : code;
                s.coder = coder;
                s.name = s.code + QStringLiteral(":46000&") + coder + QLatin1Char('%') + QString::number(k);
                s.startPos = start + int(rng() % 10);
                s.endPos = s.startPos + length;
                s.words = length / 6;
                d.segments.push_back(std::move(s));
            }
        }
        std::sort(d.segments.begin(), d.segments.end(),
                  [](const AnalysisSegment &a, const AnalysisSegment &b) { return a.startPos < b.startPos; });
    }
    QElapsedTimer t;
    t.start();
    AgreementData data(codes, coders, 90);
    for (const AnalysisDocument &d : docs)
        data.addDocument(d);
    std::printf("agreement: collection of %d documents x %d codings: %.3f s (%zu segments)\n", cases, 150,
                seconds(t), data.segments().size());
    // The first table comes with the window's opening; every later one is a change of
    // criterion or statistic, and takes the place of the table before it, as in the window.
    // Each table must list every case and code of the collection (the overlap criterion: none)
    // and have rows of codes.
    double first = -1, worst = 0;
    AgreementTable table;
    std::size_t caseCodes = 0;
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s < 3; ++s) {
            t.restart();
            table = ComputeAgreementTable(data, AgreementCriterion(c), AgreementStatisticKind(s),
                                          std::move(table));
            const double took = seconds(t);
            if (first < 0) {
                first = took;
                caseCodes = table.caseRows.size();
            } else {
                worst = std::max(worst, took);
            }
            std::printf("agreement: criterion %d statistic %d: %.4f s (%zu case rows, total %.3f)\n", c, s,
                        took, table.caseRows.size(), table.total.statistic);
            const std::size_t rowsWanted =
                AgreementCriterion(c) == AgreementCriterion::Overlap ? 0 : caseCodes;
            bench::Require(caseCodes > 0 && table.caseRows.size() == rowsWanted && !table.rows.empty(),
                           QStringLiteral("agreement: criterion %1 statistic %2: %3 case rows, %4 code rows")
                               .arg(c)
                               .arg(s)
                               .arg(table.caseRows.size())
                               .arg(table.rows.size()));
        }
    std::printf("agreement: first table after the collection: %.4f s\n", first);
    std::printf(
        "agreement: slowest change of criterion or statistic: %.4f s; ratio to the aim %.2f (aim < 0.2 s)\n",
        worst, worst / 0.2);
}

QString codeName(int i)
{
    return QStringLiteral("Code%1").arg(i, 3, 10, QLatin1Char('0'));
}

// The generator's coded documents with their codings spread over 100 codes.
QByteArray codedDocument(int recNo, int size)
{
    QByteArray doc = bench::generateCodedRtf({std::uint64_t(recNo) * 7919u + 1, size, 50});
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = doc.indexOf("{\\*\\bkmk", from);
        if (at < 0)
            break;
        const qsizetype nameAt = doc.indexOf(' ', at) + 1;
        const qsizetype colon = doc.indexOf(':', nameAt);
        const qsizetype close = doc.indexOf('}', nameAt);
        out += doc.mid(from, nameAt - from);
        const QByteArray rest = doc.mid(colon, close - colon);
        out += codeName(int(qHash(rest) % 100)).toLatin1();
        out += rest;
        from = close;
    }
    out += doc.mid(from);
    return out;
}

// The generated table of the sequences and the computed variables: cases with 4 KB documents
// of 50 codings.
QString generateCodedTable(const QString &folder, int cases)
{
    bench::GeneratorOptions o;
    o.records = cases;
    o.documentSize = 4 * 1024;
    return bench::GenerateCaseTable(
        folder, o, [](int recNo, int size, std::mt19937 &) { return codedDocument(recNo, size); });
}

// The walk of every document of field for every coder, without window events.
CodingWalkOptions walkOptions(int field, const CoderAccess &everyone, int threads, bool wantWords)
{
    CodingWalkOptions w;
    w.fields = {field};
    w.threads = threads;
    w.access = everyone;
    w.wantWords = wantWords;
    w.eventInterval = 0;
    return w;
}

// The work of a computation was done: every case written, each target a field of the table, and
// the values sum to a positive count over the cases (the codes are used); the plan was the one
// the run names (all created, or all replaced).
void checkComputed(DbfTable &table, const QStringList &targets, int written, bool planAsNamed)
{
    double sum = 0;
    bool fields = true;
    for (const QString &name : targets) {
        const int f = table.fieldIndex(name);
        fields = fields && f >= 0;
        if (f < 0)
            continue;
        for (int r = 1; r <= table.recordCount(); ++r)
            sum += table.valueAt(table.recordData(r), r, f).toDouble();
    }
    bench::Require(planAsNamed && fields && written == table.recordCount() && sum > 0,
                   QStringLiteral("compute: %1 cases written of %2, fields %3, sum %4, plan %5")
                       .arg(written)
                       .arg(table.recordCount())
                       .arg(fields ? QStringLiteral("there") : QStringLiteral("missing"))
                       .arg(sum, 0, 'f', 0)
                       .arg(planAsNamed ? QStringLiteral("as named") : QStringLiteral("not as named")));
}

// Computed variables for 20 codes over a copy of the generated table: walk every case, add the
// fields with every case's values, against a pack of the same table plus the walk. Several
// rounds, each on a fresh copy; the best of each figure is kept (a shared machine's load comes
// and goes).
void computedVariables(const QString &generated, const CoderAccess &everyone, int rounds)
{
    QStringList codes;
    for (int i = 0; i < 20; ++i)
        codes << codeName(i * 5);
    const QStringList targets = ComputeTargetNames(QStringLiteral("CV"), int(codes.size()));
    double bestReplace = 1e9;
    double bestCompute = 1e9, bestPack = 1e9, bestWalk = 1e9, bestRewrite = 1e9, bestOwnWalk = 1e9;
    int written = 0;
    for (int round = 1; round <= rounds; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QFileInfo(generated).fileName());
        for (const QString &extension : {QStringLiteral("DBF"), QStringLiteral("FPT")}) {
            const QString from = QFileInfo(generated).path() + QLatin1Char('/') +
                                 QFileInfo(generated).completeBaseName() + QLatin1Char('.') + extension;
            QFile::copy(from, QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(from).fileName());
        }
        DbfTable table;
        table.setFileName(path);
        table.open();

        ComputeJob job;
        job.codes = codes;
        job.targets = targets;
        job.statistic = ComputeStatistic::Frequency;
        double restructureTime = 0, walkTime = 0;
        ComputePlan plan;
        job.addFieldsFilled = [&](const DbfTable::RecordFill &fill, const QByteArray &) {
            QElapsedTimer part;
            part.start();
            QString defs;
            QList<QVariant> missing; // as the program adds number fields: missing in every case
            for (const QString &n : plan.create) {
                defs += n + QStringLiteral(",DOUBLE,8,0;");
                missing.append(QVariant(MissingDouble));
            }
            table.close();
            table.restructure(defs, QString(), QString(), missing, fill);
            table.open();
            restructureTime = seconds(part);
        };
        job.walk = [&](const std::function<void(AnalysisDocument &&)> &sink) {
            QElapsedTimer part;
            part.start();
            WalkCodings(table, walkOptions(table.fieldIndex(QStringLiteral("INTERVIEW")), everyone, 0, true),
                        sink);
            walkTime = seconds(part);
        };
        QElapsedTimer t;
        t.start();
        plan = PlanComputedVariables(table, targets);
        written = ComputeVariablesInTable(table, plan, job);
        const double compute = seconds(t);
        checkComputed(table, targets, written, plan.create.size() == targets.size());
        const double createWalk = walkTime, createRewrite = restructureTime;

        // The same variables again: every one replaced (its parts timed afresh).
        walkTime = restructureTime = 0;
        t.restart();
        plan = PlanComputedVariables(table, targets);
        const int replacedCases = ComputeVariablesInTable(table, plan, job);
        const double replace = seconds(t);
        checkComputed(table, targets, replacedCases, plan.replace.size() == targets.size());

        t.restart();
        table.pack();
        const double pack = seconds(t);
        t.restart();
        int documents = 0;
        WalkCodings(table, walkOptions(table.fieldIndex(QStringLiteral("INTERVIEW")), everyone, 0, true),
                    [&](AnalysisDocument &&) { ++documents; });
        const double walk = seconds(t);
        bench::Require(
            documents == written && table.recordCount() == written,
            QStringLiteral("compute: the pack kept %1 cases and the walk read %2 documents, not %3")
                .arg(table.recordCount())
                .arg(documents)
                .arg(written));
        std::printf(
            "compute round %d: %.3f s (walk %.3f s, fields added with the values %.3f s, the rest "
            "%.3f s); replaced again %.3f s (walk %.3f s, fields rewritten with the values %.3f s, the "
            "rest %.3f s); pack %.3f s + walk %.3f s = %.3f s; ratio %.2f, replaced %.2f\n",
            round, compute, createWalk, createRewrite, compute - createWalk - createRewrite, replace,
            walkTime, restructureTime, replace - walkTime - restructureTime, pack, walk, pack + walk,
            compute / (pack + walk), replace / (pack + walk));
        bestCompute = std::min(bestCompute, compute);
        bestReplace = std::min(bestReplace, replace);
        bestPack = std::min(bestPack, pack);
        bestWalk = std::min(bestWalk, walk);
        bestRewrite = std::min(bestRewrite, createRewrite);
        bestOwnWalk = std::min(bestOwnWalk, createWalk);
    }
    std::printf("compute: 20 codes over %d cases, best of %d: %.3f s (walk %.3f s, fields added with the "
                "values %.3f s); pack %.3f s + walk %.3f s = %.3f s; ratio %.2f (aim <= 1)\n",
                written, rounds, bestCompute, bestOwnWalk, bestRewrite, bestPack, bestWalk,
                bestPack + bestWalk, bestCompute / (bestPack + bestWalk));
    std::printf("compute: the same 20 variables replaced, best of %d: %.3f s; ratio to pack + walk %.2f "
                "(aim <= 1)\n",
                rounds, bestReplace, bestReplace / (bestPack + bestWalk));
}

// A search's frequency list as lines of text, to compare two searches.
QStringList pairLines(const CodeSequenceSearch &search)
{
    QStringList lines;
    for (const SequencePair &p : search.pairs())
        lines << QStringLiteral("%1\t%2\t%3 %4 %5 %6 %7")
                     .arg(p.codeA, p.codeB)
                     .arg(p.freqA)
                     .arg(p.freqB)
                     .arg(p.freqBgivenA)
                     .arg(p.freqAgivenB)
                     .arg(p.firstCodeEvents);
    return lines;
}

// Sequences over every document of the table against the plain bookmark listing of the same
// documents, in rounds (a shared machine's load comes and goes: the best of each figure is
// kept). The first search of the process writes its hit lists into fresh memory; later searches
// (as in the window) reuse the lists' memory: the first is printed apart. Checked: the listing
// and the walk saw every coding; every search, on one thread or on every core, finds the pairs
// and hits of the documents walked and searched one by one.
void sequencesAgainstListing(DbfTable &table, int field, const CoderAccess &everyone, int rounds)
{
    const int cases = table.recordCount();
    double listing = 1e9, walkAlone = 1e9, first = 0, oneThread = 1e9, everyCore = 1e9;
    std::size_t hits = 0, pairCount = 0;
    int segments = 0;
    CodeSequenceSearch expected(SequenceOptions{});
    WalkCodings(table, walkOptions(field, everyone, 1, false),
                [&](AnalysisDocument &&d) { expected.addDocument(d); });
    const QStringList expectedPairs = pairLines(expected);
    bench::Require(expected.hits().size() > 0 && !expectedPairs.isEmpty(),
                   QStringLiteral("sequences: the documents searched one by one gave no hits"));
    const auto search = [&](int threads) {
        const CodingWalkOptions w = walkOptions(field, everyone, threads, false);
        QElapsedTimer t;
        t.start();
        CodeSequenceSearch found(SequenceOptions{});
        SearchSequencesInTable(table, w, found);
        const double took = seconds(t);
        pairCount = found.pairs().size();
        hits = found.hits().size();
        bench::Require(
            hits == expected.hits().size() && pairLines(found) == expectedPairs,
            QStringLiteral("sequences on %1: %2 hits and %3 pairs, the documents one by one %4 and %5 "
                           "(or other counts)")
                .arg(threads == 1 ? QStringLiteral("one thread") : QStringLiteral("every core"))
                .arg(hits)
                .arg(pairCount)
                .arg(expected.hits().size())
                .arg(expectedPairs.size()));
        return took;
    };
    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer t;
        t.start();
        std::int64_t sum = 0;
        int listed = 0;
        {
            TableCursor c(table);
            for (c.first(); !c.eof(); c.next()) {
                const BookmarkDoc doc(c.blob(field));
                for (const QString &name : doc.bookmarkNames()) {
                    const auto r = doc.bookmark(name);
                    sum += r->start + r->end + doc.paragraphAt(r->start) + doc.paragraphAt(r->end);
                    ++listed;
                }
            }
        }
        const double list = seconds(t);
        listing = std::min(listing, list);

        t.restart();
        segments = 0;
        WalkCodings(table, walkOptions(field, everyone, 1, false),
                    [&](AnalysisDocument &&d) { segments += int(d.segments.size()); });
        const double walk = seconds(t);
        walkAlone = std::min(walkAlone, walk);
        bench::Require(listed == cases * 50 && segments == listed,
                       QStringLiteral("sequences: %1 bookmarks listed and %2 codings walked, not %3")
                           .arg(listed)
                           .arg(segments)
                           .arg(cases * 50));

        const double one = search(1);
        if (round == 1)
            first = one;
        else
            oneThread = std::min(oneThread, one);
        const double every = search(0);
        everyCore = std::min(everyCore, every);
        std::printf(
            "sequences round %d: listing %.3f s (%lld), walk alone %.3f s, sequences one thread %.3f s, "
            "every core %.3f s\n",
            round, list, static_cast<long long>(sum), walk, one, every);
    }
    std::printf("sequences: %d documents, %d codings, %zu hits, %zu pairs; best of %d rounds:\n", cases,
                segments, hits, pairCount, rounds);
    std::printf("  plain bookmark listing, one thread: %.3f s\n", listing);
    std::printf("  the coding walk alone, one thread: %.3f s (%.2f x the listing)\n", walkAlone,
                walkAlone / listing);
    std::printf("  sequences, one thread, first search of the process: %.3f s (%.2f x the listing)\n", first,
                first / listing);
    if (rounds > 1)
        std::printf("  sequences, one thread, searched again: %.3f s (%.2f x the listing; aim <= 1.5)\n",
                    oneThread, oneThread / listing);
    std::printf("  sequences, every core: %.3f s (%.2f x the listing)\n", everyCore, everyCore / listing);
}

// One document of codings, each of a code of its own, over a word each.
QByteArray distinctCodesDocument(int codings)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    rtf.reserve(qsizetype(codings) * 90 + 64);
    for (int i = 0; i < codings; ++i) {
        const QByteArray name = "Code" + QByteArray::number(i) + ":46000&Ann%" + QByteArray::number(i);
        rtf += "{\\*\\bkmkstart " + name + "}word{\\*\\bkmkend " + name + "} ";
        if (i % 20 == 19)
            rtf += "\\par ";
    }
    rtf += "}";
    return rtf;
}

void distinctCodes(const CoderAccess &access, int rounds)
{
    for (int codings : {50000, 100000}) {
        const QByteArray bytes = distinctCodesDocument(codings);
        double listing = 1e9, walk = 1e9;
        std::size_t listed = 0, segments = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer t;
            t.start();
            {
                const BookmarkDoc doc(bytes);
                std::int64_t sum = 0;
                std::size_t count = 0;
                doc.forEachBookmark([&](const QString &, const BookmarkRange &r) {
                    sum += r.start + r.end + doc.paragraphAt(r.start);
                    ++count;
                });
                listed = count + std::size_t(sum == -1);
            }
            listing = std::min(listing, seconds(t));
            t.restart();
            const AnalysisDocument d = ReadAnalysisDocument(bytes, false, true, access);
            walk = std::min(walk, seconds(t));
            segments = d.segments.size();
            // Every coding read, each with its own code.
            bench::Require(listed == std::size_t(codings) && segments == listed &&
                               d.segments.back().code == QStringLiteral("Code%1").arg(codings - 1),
                           QStringLiteral("distinct codes: %1 bookmarks listed and %2 codings read of %3")
                               .arg(listed)
                               .arg(segments)
                               .arg(codings));
        }
        std::printf("distinct codes: one document of %d codings with %d codes (%lld bytes), best of %d:\n",
                    codings, codings, static_cast<long long>(bytes.size()), rounds);
        std::printf("  plain bookmark listing: %.3f s (%zu bookmarks)\n", listing, listed);
        std::printf("  the coding walk's reading: %.3f s (%zu codings; %.2f x the listing)\n", walk, segments,
                    walk / listing);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int cases = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const CoderAccess everyone{QStringLiteral("11111111111111111111"), QStringLiteral("Marie")};
    if (part.isEmpty() || part == QLatin1String("agreement"))
        agreement(cases);
    if (part == QLatin1String("agreement"))
        return 0;
    if (part.isEmpty() || part == QLatin1String("distinct"))
        distinctCodes(everyone, rounds);
    if (part == QLatin1String("distinct"))
        return 0;
    QTemporaryDir dir;
    const QString path = generateCodedTable(dir.path(), cases);
    if (part.isEmpty() || part == QLatin1String("sequences")) {
        DbfTable table;
        table.setFileName(path);
        table.open();
        sequencesAgainstListing(table, table.fieldIndex(QStringLiteral("INTERVIEW")), everyone, rounds);
    }
    if (part.isEmpty() || part == QLatin1String("compute"))
        computedVariables(path, everyone, rounds);
    return 0;
}
