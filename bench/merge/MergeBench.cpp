// The merge of two projects of the same documents coded differently, against the table engine's
// pack of one of them. Both projects hold N cases (10,000 by default; the first argument gives
// another number) with a 10 KB document of 50 codings each; the other project's documents carry
// the same text with codings of other names, so every coding is placed again. The merge is timed
// as the merge command runs it: the snapshot of the open project, the keys of both projects,
// the merge with its placing and posting of every document, and the commit (the merged files
// flushed to the disk before the snapshot goes). Prints both times, the merge's
// processor time (all threads) and the ratio.
//
// The documents' words come from a list of 52 by default, so that short passages recur in their
// document and many far matches are reported; the argument "zipf" draws them from 3,000 made-up
// words with Zipf frequencies instead (both projects and the pack use the same documents).
//
// Checked: the pack kept every case with its document; the merge paired every case, placed
// every coding of the other project and no other, and every merged document holds both sets of
// codings.

#include "bench/common/Check.h"
#include "bench/common/RtfDocGen.h"
#include "bench/common/TableDocuments.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "workspace/coding/CodingName.h"
#include "workspace/merge/ProjectMerge.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>
#include <time.h>

using namespace corvanel;

namespace
{

QString generate(const QString &folder, const QString &name, int records, bool renamed, int vocabulary)
{
    bench::GeneratorOptions options;
    options.records = records;
    options.documentSize = 10 * 1024;
    options.tableName = name;
    return bench::GenerateCaseTable(
        folder, options, [renamed, vocabulary](int recNo, int size, std::mt19937 &) {
            bench::RtfDocOptions o;
            o.seed = std::uint64_t(recNo);
            o.approxBytes = size;
            o.codings = 50;
            o.vocabulary = vocabulary;
            QByteArray rtf = bench::generateCodedRtf(o);
            if (renamed) // the same text, codings of other names
                rtf.replace("\\bkmkstart ", "\\bkmkstart B").replace("\\bkmkend ", "\\bkmkend B");
            return rtf;
        });
}

// Processor time of the whole process so far (every thread), in seconds: in user mode and in the
// system.
struct ProcessorTime {
    double user = 0, system = 0;
    long minorFaults = 0;
    double total() const { return user + system; }
};
ProcessorTime processorSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6,
            double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6, u.ru_minflt};
}

// Processor time of the calling thread alone, in seconds.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void copyProject(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList(QDir::Files)) {
        QFile::remove(to + "/" + f);
        QFile::copy(from + "/" + f, to + "/" + f);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Arguments: the number of cases, and "zipf" for documents of a realistic vocabulary.
    int records = 10000;
    int vocabulary = 0;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "zipf")
            vocabulary = 3000;
        else
            records = std::max(1, QByteArray(argv[i]).toInt());
    }
    QTemporaryDir dir;
    TempFolder = dir.filePath("tmp") + "/";
    QDir().mkpath(TempFolder);
    std::printf("generating two projects of %d cases x 10 KB, 50 codings each (%s)...\n", records,
                vocabulary ? "words drawn from 3,000 with Zipf frequencies" : "words drawn evenly from 52");
    std::fflush(stdout);
    const QString ownSource = generate(dir.filePath("own"), "OWN.DBF", records, false, vocabulary);
    const QString otherTable = generate(dir.filePath("other"), "OTHER.DBF", records, true, vocabulary);

    // The pack of one project.
    copyProject(dir.filePath("own"), dir.filePath("pack"));
    DbfTable packed;
    packed.setFileName(dir.filePath("pack/OWN.DBF"));
    packed.open();
    QElapsedTimer timer;
    timer.start();
    packed.pack();
    const double packSeconds = timer.nsecsElapsed() / 1e9;
    {
        DbfTable own;
        own.setFileName(ownSource);
        own.open();
        bench::Require(packed.recordCount() == records && own.recordCount() == records,
                       QStringLiteral("the pack kept %1 cases of %2").arg(packed.recordCount()).arg(records));
        bench::Require(bench::DocumentsOf(packed) == bench::DocumentsOf(own),
                       QStringLiteral("the pack changed the documents"));
    }
    packed.close();

    // The merge.
    copyProject(dir.filePath("own"), dir.filePath("merge"));
    ProjectFileName = dir.filePath("merge/OWN.DBF");
    OpenCaseTableFile(ProjectFileName);
    LoadStructure();
    MergeHooks hooks;
    hooks.CodeInfo = [](const QString &name, QString &code, QString &date, QString &coder, QString &comment) {
        const CodingNameParts p = ParseCodingString(name);
        code = p.code;
        date = p.day;
        coder = p.coder;
        comment = p.comment;
    };
    MergeOptions options;
    options.DocVars = {QStringLiteral("INTERVIEW")};
    options.ImportCoding = true;
    const ProcessorTime cpuBefore = processorSeconds();
    const double ownThreadBefore = threadSeconds();
    timer.restart();
    MergeSnapshot snapshot(ProjectFileName);
    const double snapshotSeconds = timer.nsecsElapsed() / 1e9;
    ProjectMerge merge(otherTable);
    merge.ReadFileInfo();
    const ProcessorTime keysBefore = processorSeconds();
    merge.CheckForMatches({}, options.DocVars);
    const ProcessorTime keysAfter = processorSeconds();
    const double keysSeconds = timer.nsecsElapsed() / 1e9 - snapshotSeconds;
    merge.DoMerge(options, hooks);
    const double commitStart = timer.nsecsElapsed() / 1e9;
    snapshot.commit();
    const double mergeSeconds = timer.nsecsElapsed() / 1e9;
    const ProcessorTime cpuAfter = processorSeconds();
    const double mergeCpu = cpuAfter.total() - cpuBefore.total();
    const double mergeOwnThread = threadSeconds() - ownThreadBefore;
    // What the merge made, in one number: every merged document and every row of the result, so
    // that two builds of the merge can be compared run against run.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const DbfTable &merged = DM.Table1;
    const int documentField = merged.fieldIndex(QStringLiteral("INTERVIEW"));
    qint64 ownCodings = 0, otherCodings = 0; // the own names and the other's ("B" before the code)
    for (int rec = 1; rec <= merged.recordCount(); ++rec) {
        const QByteArray document = merged.memoAt(merged.recordData(rec), rec, documentField);
        digest.addData(document);
        for (const QString &name : BookmarkDoc(document).bookmarkNames())
            ++(name.startsWith(QLatin1Char('B')) ? otherCodings : ownCodings);
    }
    for (const auto *rows : {&merge.FoundRows, &merge.NotFoundRows, &merge.NotSureRows})
        for (const MergeRow &row : *rows)
            digest.addData(merge.RowCells(row).join(QLatin1Char('\t')).toUtf8());
    DM.Table1.close();

    std::printf("cases %d: %d pairs, %d codings placed, %d not placed, %d not sure\n", records,
                merge.ExistingCaseCount, merge.AddedCodingCount, merge.UnmatchedCodingCount,
                merge.NotSureCount);
    std::printf("match: %d new codings, %d existing; %d new cases, %d existing\n", merge.NewCodingCount,
                merge.ExistingCodingCount, merge.NewCaseCount, merge.ExistingCaseCount);
    std::printf("result digest (documents and rows): %s\n", digest.result().toHex().left(16).constData());
    std::printf("merged documents: %lld codings of this project, %lld of the other\n",
                static_cast<long long>(ownCodings), static_cast<long long>(otherCodings));
    std::printf("pack of one project: %.2f s\n", packSeconds);
    std::printf("merge: %.2f s (snapshot %.2f s, keys %.2f s, placing and posting %.2f s, commit %.2f s)\n",
                mergeSeconds, snapshotSeconds, keysSeconds, commitStart - snapshotSeconds - keysSeconds,
                mergeSeconds - commitStart);
    std::printf("processor time of the merge, all threads: %.2f s (user %.2f s, system %.2f s; on a loaded\n"
                "machine the merge's time grows with the other work; this does not)\n",
                mergeCpu, cpuAfter.user - cpuBefore.user, cpuAfter.system - cpuBefore.system);
    std::printf("processor time of the keys, all threads: %.2f s (user %.2f s, system %.2f s; %ld minor page "
                "faults)\n",
                keysAfter.total() - keysBefore.total(), keysAfter.user - keysBefore.user,
                keysAfter.system - keysBefore.system, keysAfter.minorFaults - keysBefore.minorFaults);
    std::printf("minor page faults of the merge (fresh memory the system clears and maps): %ld\n",
                cpuAfter.minorFaults - cpuBefore.minorFaults);
    std::printf("of which the merge's own thread (reading, posting, snapshot, commit): %.2f s\n",
                mergeOwnThread);
    std::printf("merge / pack: %.2f (asked: at most 3)\n", mergeSeconds / packSeconds);

    // Every case paired (none new), every coding of the other project placed (some of them where
    // their text recurs: in doubt, but placed), none left out, and each merged document holds its
    // own 50 codings and the other's 50.
    const qint64 codings = qint64(records) * 50;
    bench::Require(merge.ExistingCaseCount == records && merge.NewCaseCount == 0,
                   QStringLiteral("%1 cases paired and %2 new, not %3 and 0")
                       .arg(merge.ExistingCaseCount)
                       .arg(merge.NewCaseCount)
                       .arg(records));
    bench::Require(merge.AddedCodingCount == codings && merge.UnmatchedCodingCount == 0,
                   QStringLiteral("%1 codings placed and %2 not placed; not %3 and 0")
                       .arg(merge.AddedCodingCount)
                       .arg(merge.UnmatchedCodingCount)
                       .arg(codings));
    bench::Require(ownCodings == codings && otherCodings == codings,
                   QStringLiteral("the merged documents hold %1 own and %2 placed codings, not %3 each")
                       .arg(ownCodings)
                       .arg(otherCodings)
                       .arg(codings));
    return 0;
}
