// Coding a large document in the main window: a case whose document is about 1 MB with 2,000
// codings. Adding one coding (name, marks, post to the case table, margin redrawn), the same without
// the post, writing the document as RTF (the post's main work), scrolling the margin one page, and
// loading the document with its margin. Then a short document whose one
// passage carries 1,000 and 10,000 codings, shown with its margin (the margin's work should grow
// with the codings, not with their square). Run with QT_QPA_PLATFORM=offscreen.
#include "bench/common/BenchmarkCheck.h"
#include "bench/common/RtfDocGen.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfScanner.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/coding/MarginLayout.h"
#include "workspace/coding/ui/CodeMargin.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

double seconds(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A few paragraphs, the second of which is coded `codings` times over the same words.
QByteArray onePassageRtf(int codings)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
    const QByteArray words = "Le travail de la famille et les voisins du quartier, toujours ensemble. ";
    for (int i = 0; i < 20; ++i)
        rtf += words + "\\par ";
    QByteArray starts, ends;
    for (int i = 0; i < codings; ++i) {
        const QByteArray name =
            "Code" + QByteArray::number(i % 50) + ":46000&Bench%" + QByteArray::number(i) + "\\'a6";
        starts += "{\\*\\bkmkstart " + name + "}";
        ends += "{\\*\\bkmkend " + name + "}";
    }
    rtf += starts + words + words + ends + "\\par ";
    for (int i = 0; i < 20; ++i)
        rtf += words + "\\par ";
    rtf += "}";
    return rtf;
}

struct Project {
    QTemporaryDir dir;
    std::unique_ptr<TMain> main;
    int bookmarks = 0;
    int length = 0; // positions of the document first opened

    explicit Project(const QByteArray &document)
    {
        const QString table = dir.filePath("BENCH.dbf");
        DbfTable::createFromDefinitions(table, QStringLiteral("NAME,C,20,0;INTERVIEW,BINARY,10,0;"));
        DbfTable t;
        t.setFileName(table);
        t.open();
        t.append();
        t.setValue(QStringLiteral("NAME"), QStringLiteral("Big"));
        t.setBlob(t.fieldIndex(QStringLiteral("INTERVIEW")), document);
        t.post();
        t.close();
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        TempFolder = dir.path() + "/";
        FirstActivation = false;
        UserRights = AllRights;
        main = std::make_unique<TMain>();
        main->resize(1200, 800);
        main->show();
        main->OpenTheFile(table);
        CoderName = QStringLiteral("Bench");
        UserRights = AllRights;
        // The code the benchmarks give, in the codebook as the coding command requires.
        CodeTreeItem code;
        code.Text = QStringLiteral("Bench code");
        main->Codes->addCode(main->Codes->addCategory(QStringLiteral("Bench")), code);
        QCoreApplication::processEvents();
        bookmarks = int(main->TheMemo->bookmarkNames().size());
        length = main->TheMemo->richDocument()->length();
    }
};

// One project at a time: the 1 MB document of 2,000 codings (0), or a short document whose one
// passage carries that many codings.
std::unique_ptr<Project> openProject;
int openPassageCodings = -1;

Project &project(int passageCodings = 0)
{
    if (!openProject || openPassageCodings != passageCodings) {
        openProject.reset();
        openProject =
            std::make_unique<Project>(passageCodings == 0 ? bench::generateCodedRtf({7, 1024 * 1024, 2000})
                                                          : onePassageRtf(passageCodings));
        openPassageCodings = passageCodings;
    }
    return *openProject;
}

void BM_LoadDocumentWithMargin(benchmark::State &state)
{
    Project &p = project();
    for (auto _ : state) {
        p.main->Document().reload();
        p.main->RefreshMarks(p.main.get(), true);
        p.main->Image1->repaint();
    }
    bench::Check(state,
                 int(p.main->SegmentMarks().size()) >= p.bookmarks &&
                     p.main->SegmentMarks().size() == std::size_t(p.main->TheMemo->bookmarkNames().size()),
                 QStringLiteral("not every coding is in the margin"));
    state.counters["codings"] = double(p.main->SegmentMarks().size());
}
BENCHMARK(BM_LoadDocumentWithMargin)->Unit(benchmark::kMillisecond)->Iterations(5);

// For comparison: the editor's load alone.
void BM_LoadDocumentAlone(benchmark::State &state)
{
    Project &p = project();
    for (auto _ : state)
        p.main->Document().reload();
    // Codings are only ever added: the loaded document is at least the one first opened.
    bench::Check(state,
                 p.main->TheMemo->bookmarkNames().size() >= p.bookmarks &&
                     p.main->TheMemo->richDocument()->length() >= p.length,
                 QStringLiteral("the document was not loaded whole"));
    state.counters["positions"] = p.main->TheMemo->richDocument()->length();
}
BENCHMARK(BM_LoadDocumentAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// Selects 120 positions from at, as a user's drag does, and lets the window show the selection
// (the editor scrolled to it, the margin with it).
[[gnu::noinline]] void selectAndShow(Project &p, int at)
{
    p.main->TheMemo->setSelection(at, 120);
    QCoreApplication::processEvents();
    p.main->Image1->repaint();
}

void BM_AddOneCoding(benchmark::State &state)
{
    Project &p = project();
    p.main->Document().reload();
    p.main->RefreshMarks(p.main.get(), true);
    p.main->CodeList2->setEditText(QStringLiteral("Bench code"));
    RichEditor *memo = p.main->TheMemo;
    int at = 1000;
    const std::size_t first = p.main->SegmentMarks().size();
    const quint64 wholeSaves = memo->richDocument()->wholeSaves();
    QStringList added;
    for (auto _ : state) {
        const std::size_t before = p.main->SegmentMarks().size();
        // The user selects the passage (the editor scrolls to it and shows it) before coding it:
        // the wait timed is the coding's, from the click to the window showing it.
        state.PauseTiming();
        selectAndShow(p, at);
        at = (at + 4099) % (memo->richDocument()->length() - 200);
        state.ResumeTiming();
        p.main->CodeBtnClick(); // name, marks, post to the case table
        p.main->Image1->repaint();
        if (!bench::Check(state, p.main->SegmentMarks().size() == before + 1,
                          QStringLiteral("the coding was not added"))) {
            break;
        }
        added.append(p.main->LastAddedBookmark());
    }
    // Every new coding is in the margin and in the document stored in the case.
    QSet<QString> inMargin;
    for (const SegmentMark &m : p.main->SegmentMarks())
        inMargin.insert(m.name);
    const QStringList stored =
        BookmarkDoc(DM.Table1.blob(DM.Table1.fieldIndex(p.main->Document().fieldName()))).bookmarkNames();
    for (const QString &name : std::as_const(added))
        if (!bench::Check(state, inMargin.contains(name) && stored.contains(name),
                          QStringLiteral("a new coding is missing from the margin or the stored document"))) {
            break;
        }
    state.counters["codings"] = double(p.main->SegmentMarks().size());
    state.counters["added"] = double(p.main->SegmentMarks().size() - first);
    // Posts that wrote the whole document (the first after the load; the others take the shorter way).
    state.counters["wholeSaves"] = double(memo->richDocument()->wholeSaves() - wholeSaves);
}
BENCHMARK(BM_AddOneCoding)->Unit(benchmark::kMillisecond)->Iterations(50);

// The parts of it: the coding and the margin without the post, and the document written as RTF.
void BM_AddOneCodingWithoutPost(benchmark::State &state)
{
    Project &p = project();
    RichEditor *memo = p.main->TheMemo;
    int at = 3000;
    const std::size_t first = p.main->SegmentMarks().size();
    for (auto _ : state) {
        state.PauseTiming();
        selectAndShow(p, at);
        at = (at + 4099) % (memo->richDocument()->length() - 200);
        state.ResumeTiming();
        p.main->AddBookmark(QStringLiteral("Part:46000&Bench%1\u00A6"), false);
        p.main->Image1->repaint();
    }
    const std::size_t added = p.main->SegmentMarks().size() - first;
    p.main->PostDocument();
    bench::Check(state, added == std::size_t(state.iterations()),
                 QStringLiteral("not every coding was added to the margin"));
    state.counters["added"] = double(added);
}
BENCHMARK(BM_AddOneCodingWithoutPost)->Unit(benchmark::kMillisecond)->Iterations(50);

// The document written as RTF, in megabytes (10^6 bytes) of RTF per second, beside its anchor: the
// same bytes read back by the scanner with the formatting the editor loads (counters "scanMs" and
// "ratio" = write / read). It checks that it wrote the whole document: every coding's start group,
// and the same positions and text once the RTF is loaded again.
void BM_WriteDocumentRtf(benchmark::State &state)
{
    Project &p = project();
    RichEditor *memo = p.main->TheMemo;
    QByteArray rtf;
    double write = 0, read = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Written anew each time: saveRtf would hand back the last save of an unchanged document.
        write += seconds([&] { rtf = memo->richDocument()->saveWholeRtf(); });
        bytes += rtf.size();
        read += seconds(
            [&] { benchmark::DoNotOptimize(RtfScanner::scan(rtf, RtfScanner::Formatting).text.size()); });
    }
    RichDocument back;
    back.loadRtf(rtf);
    if (!bench::Check(state,
                      rtf.count("{\\*\\bkmkstart ") == memo->bookmarkNames().size() &&
                          back.positionText() == memo->richDocument()->positionText(),
                      QStringLiteral("the RTF does not hold the whole document"))) {
        return;
    }
    state.counters["bytes"] = double(rtf.size());
    state.counters["MB/s"] = double(bytes) / 1e6 / write;
    state.counters["writeMs"] = 1000 * write / double(state.iterations());
    state.counters["scanMs"] = 1000 * read / double(state.iterations());
    state.counters["ratio"] = write / read;
}
BENCHMARK(BM_WriteDocumentRtf)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollMarginOnePage(benchmark::State &state)
{
    Project &p = project();
    RichEditor *memo = p.main->TheMemo;
    const int page = memo->viewport()->height();
    int offset = 0, moved = 0, missed = 0;
    for (auto _ : state) {
        offset += page;
        if (offset > memo->verticalScrollBar()->maximum())
            offset = 0;
        memo->setVerticalScrollOffset(offset);
        p.main->Image1->repaint();
        moved += memo->verticalScrollOffset() != 0;
        missed += p.main->Image1->scrollOffset() != memo->verticalScrollOffset();
    }
    // The text moved, and the margin with it at every page.
    bench::Check(state, moved != 0 && missed == 0, QStringLiteral("the margin did not follow the text"));
    state.counters["pagesMoved"] = moved;
}
BENCHMARK(BM_ScrollMarginOnePage)->Unit(benchmark::kMillisecond)->Iterations(200);

// The document of one passage coded state.range(0) times, loaded and shown with its margin.
void BM_ShowCodingsOverOnePassage(benchmark::State &state)
{
    const int codings = int(state.range(0));
    Project &p = project(codings);
    for (auto _ : state) {
        p.main->Document().reload();
        p.main->RefreshMarks(p.main.get(), true);
        p.main->Image1->repaint();
    }
    bench::Check(state, int(p.main->SegmentMarks().size()) == codings,
                 QStringLiteral("not every coding is in the margin"));
    state.counters["codings"] = double(p.main->SegmentMarks().size());
}
BENCHMARK(BM_ShowCodingsOverOnePassage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv, [] { openProject.reset(); });
}
