// Scanning coded documents the way walks over all cases do, and loading a large coded document
// into the editor. Run with QT_QPA_PLATFORM=offscreen. Each benchmark checks its work: every
// document's marks and text were read, the editor holds the whole document (its positions are
// those the scanner reads) with its codings.
#include "bench/common/BenchmarkCheck.h"
#include "bench/common/RtfDocGen.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace corvanel;

namespace
{

// Bytes per second in megabytes of 10^6 bytes, printed as "MB=<n>/s" (the library's own
// bytes_per_second is printed in units of 2^20 bytes under "M/s").
benchmark::Counter megabytesPerSecond(double bytes)
{
    return benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

// 10,000 documents of about 10 KB with 50 codings each, made once.
const std::vector<QByteArray> &corpus()
{
    static const std::vector<QByteArray> docs = [] {
        std::vector<QByteArray> out;
        out.reserve(10000);
        for (int i = 0; i < 10000; ++i)
            out.push_back(bench::generateCodedRtf({std::uint64_t(i + 1), 10 * 1024, 50}));
        return out;
    }();
    return docs;
}

std::int64_t corpusBytes()
{
    std::int64_t n = 0;
    for (const QByteArray &d : corpus())
        n += d.size();
    return n;
}

// Seconds taken by f.
template <typename F> double seconds(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor's clock in GHz as a chain of dependent additions sees it (one a cycle): 20
// million of them, timed.
double clockGHz()
{
    constexpr std::uint64_t Steps = 20'000'000;
    std::uint64_t x = 0;
    const double s = seconds([&] {
        for (std::uint64_t k = 0; k < Steps; ++k) {
            x += 1;
            __asm__ volatile("" : "+r"(x)); // one addition a step, kept apart from the next
        }
    });
    benchmark::DoNotOptimize(x);
    return double(Steps) / s / 1e9;
}

// The scanner alone, with the options of its callers: none (walks), Offsets (BookmarkDoc's
// edits), Formatting (RichDocument). Prints the time per byte of the documents and, beside it,
// its anchor: the same documents widened to strings as Latin-1 (QString::fromLatin1), timed in
// the same iterations ("anchorMB", and "ratio" = scan's MB/s / anchor's, which holds better than
// either on a busy machine). The processor's speed, which a shared host changes from minute to
// minute, is measured before and after each iteration ("GHz": the additions a nanosecond of a
// chain in which each waits for the last). It checks that every document's marks and text were
// read.
void BM_ScanCorpus(benchmark::State &state)
{
    const auto &docs = corpus();
    const int options = int(state.range(0));
    std::size_t marks = 0;
    std::int64_t units = 0;
    double scanSeconds = 0, anchorSeconds = 0, cycles = 0; // cycles: scan seconds times GHz
    for (auto _ : state) {
        marks = 0;
        units = 0;
        state.PauseTiming();
        const double before = clockGHz();
        state.ResumeTiming();
        const double scanBefore = scanSeconds;
        scanSeconds += seconds([&] {
            for (const QByteArray &d : docs) {
                const RtfScan scan = RtfScanner::scan(d, options);
                marks += scan.marks.size();
                units += scan.text.size();
            }
        });
        benchmark::DoNotOptimize(marks);
        state.PauseTiming();
        cycles += (scanSeconds - scanBefore) * (before + clockGHz()) / 2 * 1e9;
        std::int64_t widened = 0;
        anchorSeconds += seconds([&] {
            for (const QByteArray &d : docs)
                widened += QString::fromLatin1(d).size();
        });
        benchmark::DoNotOptimize(widened);
        state.ResumeTiming();
        if (!bench::Check(state, widened == corpusBytes(),
                          QStringLiteral("the anchor did not widen every document")))
            break;
    }
    const double megabytes = double(state.iterations() * corpusBytes()) / 1e6;
    state.counters["MB"] = megabytesPerSecond(state.iterations() * corpusBytes());
    state.counters["anchorMB"] = megabytes / anchorSeconds;
    state.counters["ratio"] = anchorSeconds / scanSeconds;
    state.counters["marks"] = double(marks);
    state.counters["GHz"] = cycles / scanSeconds / 1e9;
    // Every document's 50 codings have a start and an end mark, and its text was read.
    bench::Check(state, marks == 10000 * 100 && units >= corpusBytes() / 2,
                 QStringLiteral("the scan did not find every document's marks and text"));
    state.counters["ns_per_byte"] = benchmark::Counter(
        double(state.iterations() * corpusBytes()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ScanCorpus)
    ->Arg(0)
    ->Arg(RtfScanner::Offsets)
    ->Arg(RtfScanner::Formatting)
    ->ArgName("options")
    ->Unit(benchmark::kMillisecond);

// What a walk does per document: list every bookmark with its range and paragraphs.
void BM_ListBookmarksOfCorpus(benchmark::State &state)
{
    const auto &docs = corpus();
    std::int64_t bookmarks = 0;
    for (auto _ : state) {
        std::int64_t sum = 0;
        bookmarks = 0;
        for (const QByteArray &d : docs) {
            const BookmarkDoc doc(d);
            for (const QString &name : doc.bookmarkNames()) {
                const auto r = doc.bookmark(name);
                sum += r->start + r->end + doc.paragraphAt(r->start) + doc.paragraphAt(r->end);
                ++bookmarks;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["MB"] = megabytesPerSecond(state.iterations() * corpusBytes());
    state.counters["bookmarks"] = double(bookmarks);
    bench::Check(state, bookmarks == 10000 * 50,
                 QStringLiteral("not every document's 50 bookmarks were listed"));
}
BENCHMARK(BM_ListBookmarksOfCorpus)->Unit(benchmark::kMillisecond);

// Adding a coding as the coding button does (byte patch and rescan) on a 10 KB document.
void BM_AddBookmark10K(benchmark::State &state)
{
    const QByteArray d = corpus().front();
    int k = 0;
    QByteArray last; // the last document made
    for (auto _ : state) {
        BookmarkDoc doc(d);
        doc.addBookmark(QStringLiteral("Bench:45000&Me%%1\u00A6").arg(++k), 100, 40);
        last = doc.bytes();
        benchmark::DoNotOptimize(last.size());
    }
    // The document kept its 50 codings and holds the new one where it was put.
    const BookmarkDoc made(last);
    const auto added = made.bookmark(QStringLiteral("Bench:45000&Me%%1\u00A6").arg(k));
    bench::Check(state,
                 made.bookmarkNames().size() == 51 && added && added->start == 100 &&
                     added->end == 100 + 40 + 1,
                 QStringLiteral("the document holds %1 bookmarks, the new one %2; not 51, the new one around "
                                "positions 100 to 141")
                     .arg(made.bookmarkNames().size())
                     .arg(added ? QStringLiteral("around %1 to %2").arg(added->start).arg(added->end)
                                : QStringLiteral("missing")));
}
BENCHMARK(BM_AddBookmark10K)->Unit(benchmark::kMicrosecond);

// The editor holds the whole document: the positions the scanner reads in it, and its bookmarks.
bool loadedWhole(benchmark::State &state, const RichEditor &editor, const QByteArray &rtf, int bookmarks)
{
    const BookmarkDoc scanned(rtf);
    const QString text = editor.positionText();
    return bench::Check(
        state,
        text.size() > 0 && text == scanned.positionText() && editor.bookmarkNames().size() == bookmarks,
        QStringLiteral("the editor holds %1 positions and %2 bookmarks, the document %3 and %4")
            .arg(text.size())
            .arg(editor.bookmarkNames().size())
            .arg(scanned.positionText().size())
            .arg(bookmarks));
}

// Loading a 1 MB document with 2,000 codings into the editor.
void BM_EditorLoad1MB(benchmark::State &state)
{
    const QByteArray d = bench::generateCodedRtf({42, 1024 * 1024, 2000});
    RichEditor editor;
    editor.resize(800, 600);
    for (auto _ : state) {
        editor.loadRtf(d);
        benchmark::DoNotOptimize(editor.document()->characterCount());
    }
    state.counters["MB"] = megabytesPerSecond(state.iterations() * d.size());
    state.counters["bookmarks"] = double(editor.bookmarkNames().size());
    loadedWhole(state, editor, d, 2000);
}
BENCHMARK(BM_EditorLoad1MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the code margin asks after loading: every coding's paragraphs with their boxes in twips.
void BM_EditorMarginBoxes1MB(benchmark::State &state)
{
    const QByteArray d = bench::generateCodedRtf({42, 1024 * 1024, 2000});
    RichEditor editor;
    editor.resize(800, 600);
    editor.loadRtf(d);
    const QStringList names = editor.bookmarkNames();
    int boxed = 0; // codings with their boxes, in the last turn
    for (auto _ : state) {
        std::int64_t sum = 0;
        boxed = 0;
        for (const QString &name : names) {
            const auto boxes = editor.bookmarkParagraphs(name);
            if (!boxes)
                continue;
            sum += boxes->first.topTwips + boxes->second.topTwips + boxes->second.heightTwips;
            boxed += boxes->first.heightTwips > 0 && boxes->second.topTwips >= boxes->first.topTwips ? 1 : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["bookmarks"] = double(names.size());
    bench::Check(
        state, names.size() == 2000 && boxed == 2000,
        QStringLiteral("%1 codings of %2 have boxes with a height, the last below the first; not 2000")
            .arg(boxed)
            .arg(names.size()));
}
BENCHMARK(BM_EditorMarginBoxes1MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Tab stops that add up paragraph after paragraph (\tx720\tx1440 in every paragraph, no \pard),
// loaded into the editor; state.range(0) KB of text. Time and memory grow with the size.
void BM_EditorLoadAddedTabStops(benchmark::State &state)
{
    QByteArray d("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 ");
    while (d.size() < state.range(0) * 1024)
        d += "\\tx720\\tx1440 Some text of the paragraph.\\par\n";
    d += "}";
    RichEditor editor;
    for (auto _ : state) {
        editor.loadRtf(d);
        benchmark::DoNotOptimize(editor.document()->characterCount());
    }
    state.counters["MB"] = megabytesPerSecond(state.iterations() * d.size());
    if (!loadedWhole(state, editor, d, 0))
        return;
    // A paragraph a line, each with a bounded list of tab stops, among them the two it sets.
    int paragraphs = 0, unbounded = 0;
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next()) {
        const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
        paragraphs += b.text().startsWith(QLatin1String("Some text")) ? 1 : 0;
        unbounded +=
            tabs.size() > 64 || (b.text().startsWith(QLatin1String("Some text")) && tabs.size() < 2) ? 1 : 0;
    }
    bench::Check(state, paragraphs == int(d.count("\\par")) && unbounded == 0,
                 QStringLiteral("%1 paragraphs of %2, %3 with more than 64 or fewer than 2 tab stops")
                     .arg(paragraphs)
                     .arg(d.count("\\par"))
                     .arg(unbounded));
}
BENCHMARK(BM_EditorLoadAddedTabStops)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A table of one row of N cells followed by N rows of one cell (state.range(0) = N).
void BM_EditorLoadUnevenTable(benchmark::State &state)
{
    const int n = int(state.range(0));
    QByteArray d("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\trowd");
    for (int i = 1; i <= n; ++i)
        d += "\\cellx" + QByteArray::number(i * 10);
    d += "\\pard\\intbl ";
    for (int i = 0; i < n; ++i)
        d += "w\\cell ";
    d += "\\row\n";
    for (int i = 0; i < n; ++i)
        d += "\\trowd\\cellx1000\\pard\\intbl cell\\cell\\row\n";
    d += "\\pard end\\par}";
    RichEditor editor;
    for (auto _ : state) {
        editor.loadRtf(d);
        benchmark::DoNotOptimize(editor.document()->characterCount());
    }
    state.counters["MB"] = megabytesPerSecond(state.iterations() * d.size());
    state.counters["KiB"] = double(d.size()) / 1024;
    if (!loadedWhole(state, editor, d, 0))
        return;
    // One table, its cells not multiplied out to N x N.
    QTextTable *table = nullptr;
    for (QTextFrame *f : editor.document()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(f);
    bench::Check(state, table && table->rows() * table->columns() <= 8 * n + 64,
                 QStringLiteral("the document holds no table, or one of %1 x %2 cells for %3 rows")
                     .arg(table ? table->rows() : 0)
                     .arg(table ? table->columns() : 0)
                     .arg(n + 1));
}
BENCHMARK(BM_EditorLoadUnevenTable)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
