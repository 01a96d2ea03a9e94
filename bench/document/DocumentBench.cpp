// The document pane's find and replace:
//   - Find of a word through 10,000 cases of 10 KB coded documents that only the last case holds
//     (the walk reaches the last case), timed against the text retrieval of the same word over
//     the same cases (documents unit, whole words) in the same run; the counter "ratio" is
//     find / retrieval;
//   - Replace All of 1,000 occurrences in a 1 MB document with 2,000 codings, in the document
//     alone and in the editor widget, and with every occurrence right after a coding's end (each
//     replacement through the mark guard); the counter "codingsKept" must stay 2,000;
//   - live spelling of the page in view of a 1 MB document (en_US dictionary), from nothing known.
// Each checks its work: find and retrieval both found the word, in the last case alone, where it
// is; Replace All replaced every occurrence and kept every coding; spelling found misspellings.
// Run with QT_QPA_PLATFORM=offscreen.
#include "bench/common/BenchmarkCheck.h"
#include "bench/common/RtfDocGen.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"
#include "platform/table/DbfTable.h"
#include "workspace/document/DocumentSearch.h"
#include "workspace/document/ui/SpellUnderline.h"
#include "workspace/retrieval/TextRetrieval.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace corvanel;

namespace
{

const char *const Word = "zyzzogeton";

struct Project {
    QTemporaryDir dir;
    DbfTable table;
    int docField = -1;
};

Project &project()
{
    static std::unique_ptr<Project> p = [] {
        auto pr = std::make_unique<Project>();
        bench::GeneratorOptions o;
        o.records = 10000;
        o.documentSize = 10 * 1024;
        const QString path =
            bench::GenerateCaseTable(pr->dir.path(), o, [&o](int recNo, int size, std::mt19937 &) {
                QByteArray doc = bench::generateCodedRtf({std::uint64_t(recNo) * 7919u + 1, size, 50});
                if (recNo == o.records) // the word only in the last case
                    doc.insert(doc.lastIndexOf('}'), QByteArray("\\par the ") + Word + " at last");
                return doc;
            });
        pr->table.setFileName(path);
        pr->table.open();
        pr->docField = pr->table.fieldIndex(QStringLiteral("INTERVIEW"));
        return pr;
    }();
    return *p;
}

double seconds(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FindReachingTheLastCaseAgainstTextRetrieval(benchmark::State &state)
{
    Project &p = project();
    p.table.first();
    const int first = p.table.recNo();
    SearchExpression e;
    if (!bench::Check(state, e.parse(QString::fromLatin1(Word), false) == 0,
                      QStringLiteral("bad expression")))
        return;
    TextCriteria criteria;
    criteria.unit = SearchUnit::Documents;
    double find = 0, retrieval = 0;
    int foundIn = 0, hits = 0;
    const int last = p.table.recordCount();
    for (auto _ : state) {
        CaseFindResult found;
        find += seconds([&] {
            found =
                FindInOtherCases(p.table, p.docField, first, QString::fromLatin1(Word), {false, true}, true);
        });
        foundIn = found.recNo;
        std::vector<int> hitCases;
        retrieval += seconds([&] {
            hits = TextRetrieval::run(p.table, {p.docField}, e, criteria, [&hitCases](TextHit &&h) {
                hitCases.push_back(h.recNo);
                benchmark::DoNotOptimize(h);
            });
        });
        // Both found the word in the last case alone; find, where the word stands.
        const BookmarkDoc lastDocument(p.table.memoAt(p.table.recordData(last), last, p.docField));
        const bool right = found.found() && foundIn == last && hits == 1 &&
                           hitCases == std::vector<int>{last} &&
                           lastDocument.positionText().mid(found.start, found.length) == QLatin1String(Word);
        if (!bench::Check(
                state, right,
                QStringLiteral("find stopped in case %1, retrieval found %2 hit(s); the word is in case "
                               "%3 alone")
                    .arg(foundIn)
                    .arg(hits)
                    .arg(last)))
            break;
    }
    state.counters["foundInCase"] = foundIn;
    state.counters["retrievalHits"] = hits;
    state.counters["findMs"] = 1000 * find / double(state.iterations());
    state.counters["retrievalMs"] = 1000 * retrieval / double(state.iterations());
    state.counters["ratio"] = find / retrieval;
}
BENCHMARK(BM_FindReachingTheLastCaseAgainstTextRetrieval)->Unit(benchmark::kMillisecond)->Iterations(3);

// About 1 MB of text in paragraphs of 20 units; 2,000 codings, each over the first two words of
// a unit; the word "target" in 1,000 units, never at a coding's edge, or (nextToCodings) right
// after the end of 1,000 codings, where the guard has to look at every replacement.
QByteArray largeCodedDocument(bool nextToCodings)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\f0\\fs20 ";
    const int units = 38000;
    int codings = 0, targets = 0;
    for (int i = 0; i < units; ++i) {
        const bool coded = codings < 2000 && i % 19 == 0;
        if (coded)
            rtf += "{\\*\\bkmkstart Code" + QByteArray::number(codings) + ":46000&None%" +
                   QByteArray::number(i) + "\\'a6}";
        const bool target = targets < 1000 && (nextToCodings ? coded && codings % 2 == 0 : i % 38 == 7);
        if (target)
            ++targets;
        // Next to a coding: the coding takes the blank, its end mark stands right before the word.
        rtf += (target && nextToCodings) ? "lorem ipsum " : "lorem ipsum";
        if (coded)
            rtf += "{\\*\\bkmkend Code" + QByteArray::number(codings++) + ":46000&None%" +
                   QByteArray::number(i) + "\\'a6}";
        if (target)
            rtf += nextToCodings ? "target dolor amet " : " dolor target amet ";
        else
            rtf += " dolor sit amet ";
        if (i % 20 == 19)
            rtf += "\\par\n";
    }
    rtf += "}";
    return rtf;
}

void replaceAll(benchmark::State &state, bool inEditor, bool nextToCodings = false)
{
    const QByteArray rtf = largeCodedDocument(nextToCodings);
    int replaced = 0, kept = 0, left = 0, made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<RichEditor> editor;
        std::unique_ptr<RichDocument> alone;
        RichDocument *doc = nullptr;
        if (inEditor) {
            editor = std::make_unique<RichEditor>();
            editor->resize(800, 600);
            editor->show();
            editor->loadRtf(rtf);
            QApplication::processEvents();
            doc = editor->richDocument();
        } else {
            alone = std::make_unique<RichDocument>();
            alone->loadRtf(rtf);
            doc = alone.get();
        }
        state.ResumeTiming();
        replaced =
            ReplaceAllInDocument(*doc, 0, QStringLiteral("target"), QStringLiteral("aim"), {true, true});
        if (inEditor)
            QApplication::processEvents();
        state.PauseTiming();
        kept = int(doc->bookmarkNames().size());
        const QString text = doc->positionText();
        left = int(text.count(QLatin1String("target")));
        made = int(text.count(QLatin1String("aim")));
        state.ResumeTiming();
        // Every occurrence replaced, every coding kept.
        if (!bench::Check(
                state, replaced == 1000 && left == 0 && made == 1000 && kept == 2000,
                QStringLiteral("%1 replaced, %2 left, %3 made, %4 codings kept; not 1000, 0, 1000, 2000")
                    .arg(replaced)
                    .arg(left)
                    .arg(made)
                    .arg(kept)))
            break;
    }
    state.counters["bytes"] = double(rtf.size());
    state.counters["replaced"] = replaced;
    state.counters["codingsKept"] = kept;
}

void BM_ReplaceAll1000In1MBDocument(benchmark::State &state)
{
    replaceAll(state, false);
}
BENCHMARK(BM_ReplaceAll1000In1MBDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAll1000In1MBEditor(benchmark::State &state)
{
    replaceAll(state, true);
}
BENCHMARK(BM_ReplaceAll1000In1MBEditor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAll1000NextToCodingsIn1MBEditor(benchmark::State &state)
{
    replaceAll(state, true, true);
}
BENCHMARK(BM_ReplaceAll1000NextToCodingsIn1MBEditor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpellCheckThePageInViewOf1MBDocument(benchmark::State &state)
{
    SpellChecker checker;
    if (!bench::Check(state, checker.load(QStringLiteral("/usr/share/hunspell"), QStringLiteral("en_US")),
                      QStringLiteral("no en_US hunspell dictionary")))
        return;
    // About 1 MB of English text with a misspelling now and then.
    QString text;
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += (i % 7 == 3)
                    ? QStringLiteral("The interviewee recieved teh letter about the factory job.\n")
                    : QStringLiteral(
                          "The interviewee received the letter about the factory job and the money.\n");
    RichEditor editor;
    editor.resize(800, 600);
    editor.show();
    editor.loadRtf(text.toUtf8());
    QApplication::processEvents();
    SpellUnderline underline(&editor, [&checker] { return &checker; });
    std::size_t misses = 0;
    for (auto _ : state) {
        underline.forget();
        misses = underline.missesInView().size();
    }
    state.counters["missesInView"] = double(misses);
    state.counters["paragraphsChecked"] = underline.checkedParagraphs();
    bench::Check(state, misses > 0 && underline.checkedParagraphs() > 0,
                 QStringLiteral("the page in view gave %1 misspellings in %2 paragraphs")
                     .arg(misses)
                     .arg(underline.checkedParagraphs()));
}
BENCHMARK(BM_SpellCheckThePageInViewOf1MBDocument)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
