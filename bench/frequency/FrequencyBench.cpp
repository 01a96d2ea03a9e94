// Code frequency over a generated project of 10,000 cases with 10 KB coded documents (50
// codings each, 30 codes) and a grouping variable of 8 values:
//   - the baseline: listing the documents' bookmarks with their ranges and paragraphs on every
//     core (the same CaseWalk pool), against the coding walk of the analyses; each checks that it
//     read the 10,000 documents and their 500,000 bookmarks or codings, and after the
//     benchmarks both are timed in turns in one run and their ratio printed;
//   - the tabulation of the walked documents;
//   - every association measure of the 30 code rows, with scipy's kendalltau + somersd +
//     spearmanr + chi2_contingency on the same cases timed in the same run (ratio printed);
//   - the by-case display of the 10,000 cases put into the grid model and shown.
// Each checks its work: the tables hold every case and group, with the totals counted from the
// walked codings; every measure of every row was computed, and agrees with scipy's; the display
// shows every code and case.
// Run with QT_QPA_PLATFORM=offscreen.
#include "analysis/frequency/CodeAssociation.h"
#include "analysis/frequency/CodeFrequency.h"
#include "analysis/walk/CodingWalk.h"
#include "bench/common/BenchmarkCheck.h"
#include "bench/common/RtfDocGen.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"
#include "platform/text/Cpus.h"
#include "workspace/output/ResultTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace corvanel;

namespace
{

QString codeName(int i)
{
    return QStringLiteral("Code%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The shared generator's documents with their codings spread over 30 codes.
QByteArray codedDocument(int recNo, int size)
{
    QByteArray doc = bench::generateCodedRtf({std::uint64_t(recNo) * 7919u + 1, size, 50});
    QByteArray out;
    out.reserve(doc.size() + 1024);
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
        out += codeName(int(qHash(rest) % 30)).toLatin1();
        out += rest;
        from = close;
    }
    out += doc.mid(from);
    return out;
}

struct Project {
    QTemporaryDir dir;
    DbfTable table;
    int docField = -1;
    int groupField = -1;
    QStringList codes;
};

Project &project()
{
    static std::unique_ptr<Project> p = [] {
        auto pr = std::make_unique<Project>();
        bench::GeneratorOptions o;
        o.records = 10000;
        o.documentSize = 10 * 1024;
        const QString path =
            bench::GenerateCaseTable(pr->dir.path(), o, [](int recNo, int size, std::mt19937 &) {
                return codedDocument(recNo, size);
            });
        pr->table.setFileName(path);
        pr->table.open();
        pr->docField = pr->table.fieldIndex(QStringLiteral("INTERVIEW"));
        pr->groupField = pr->table.fieldIndex(QStringLiteral("SCHOOL"));
        // Eight groups.
        for (pr->table.first(); !pr->table.eof(); pr->table.next()) {
            pr->table.edit();
            pr->table.setValue(pr->groupField, 1 + pr->table.recNo() % 8);
            pr->table.post();
        }
        for (int i = 0; i < 30; ++i)
            pr->codes.append(codeName(i));
        return pr;
    }();
    return *p;
}

FrequencyRequest request(CountMode mode, bool byCase = false)
{
    Project &p = project();
    FrequencyRequest r;
    r.codes = p.codes;
    r.fields = {p.docField};
    r.groupField = byCase ? -1 : p.groupField;
    r.count = mode;
    return r;
}

CodingWalkOptions allCoders()
{
    CodingWalkOptions o;
    o.access = CoderAccess{QStringLiteral("11111111111111111111"), QStringLiteral("None")};
    return o;
}

// What was walked: documents, and bookmarks listed or codings handed on.
struct WalkCount {
    int documents = 0;
    std::int64_t items = 0;
    std::int64_t words = 0;      // the documents' words (word counts asked for)
    std::int64_t codedWords = 0; // the codings' words
};

// What every walk must at least do: list the bookmarks with their ranges and paragraphs.
WalkCount listBookmarks()
{
    Project &p = project();
    struct Listed {
        std::int64_t sum = 0;
        int bookmarks = 0;
    };
    WalkCount count;
    std::int64_t sum = 0;
    CaseWalk walk(p.table);
    walk.setFields({p.docField});
    walk.runParallel<Listed>(
        [](const CaseDocument &d) {
            const BookmarkDoc doc(d.bytes);
            Listed l;
            for (const QString &name : doc.bookmarkNames()) {
                const auto r = doc.bookmark(name);
                l.sum +=
                    r->start + r->end + doc.paragraphAt(r->start) + doc.paragraphAt(r->end) + name.size();
                ++l.bookmarks;
            }
            return l;
        },
        [&](const CaseDocument &, Listed &l) {
            sum += l.sum;
            count.items += l.bookmarks;
            ++count.documents;
        });
    benchmark::DoNotOptimize(sum);
    return count;
}

// The coding walk of the analyses over the same documents.
WalkCount walkCodings(bool words)
{
    Project &p = project();
    CodingWalkOptions o = allCoders();
    o.fields = {p.docField};
    o.wantWords = words;
    WalkCount count;
    WalkCodings(p.table, o, [&](AnalysisDocument &&d) {
        count.items += std::int64_t(d.segments.size());
        ++count.documents;
        count.words += d.words;
        for (const AnalysisSegment &s : d.segments)
            count.codedWords += s.words;
    });
    // With word counts asked for, every document of the generator has words.
    if (words && count.words == 0)
        count.documents = -1;
    return count;
}

// The check that a walk did its work: every case's document, and as many codings as the
// documents hold bookmarks (all of the generated bookmarks are codings every coder may see).
QString walkProblem(const WalkCount &c, const WalkCount &listed)
{
    if (listed.documents != 10000 || listed.items != 10000 * 50)
        return QStringLiteral("the listing saw %1 documents and %2 bookmarks, not 10000 and 500000")
            .arg(listed.documents)
            .arg(listed.items);
    if (c.documents != listed.documents || c.items != listed.items)
        return QStringLiteral("the walk handed on %1 documents and %2 codings, the listing %3 and %4")
            .arg(c.documents)
            .arg(c.items)
            .arg(listed.documents)
            .arg(listed.items);
    return QString();
}

const WalkCount &listedOnce()
{
    static const WalkCount c = listBookmarks();
    return c;
}

void BM_BaselineBookmarkListing(benchmark::State &state)
{
    project(); // made before the clock runs
    WalkCount c;
    for (auto _ : state)
        c = listBookmarks();
    state.counters["documents"] = c.documents;
    state.counters["bookmarks"] = double(c.items);
    const QString problem = walkProblem(c, c);
    bench::Check(state, problem.isEmpty(), problem);
}
BENCHMARK(BM_BaselineBookmarkListing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CodingWalk(benchmark::State &state)
{
    const WalkCount &listed = listedOnce();
    WalkCount c;
    for (auto _ : state)
        c = walkCodings(state.range(0) != 0);
    state.counters["documents"] = c.documents;
    state.counters["codings"] = double(c.items);
    state.counters["words"] = double(state.range(0));
    const QString problem = walkProblem(c, listed);
    bench::Check(state, problem.isEmpty(), problem);
}
BENCHMARK(BM_CodingWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The walked documents, kept to time the tabulation alone.
std::vector<std::pair<AnalysisDocument, QString>> &walked()
{
    static std::vector<std::pair<AnalysisDocument, QString>> docs = [] {
        Project &p = project();
        std::vector<std::pair<AnalysisDocument, QString>> out;
        CodingWalkOptions o = allCoders();
        o.fields = {p.docField};
        o.wantWords = true;
        WalkCodings(p.table, o, [&out](AnalysisDocument &&d) {
            const QString group = QString::number(1 + d.recNo % 8);
            out.emplace_back(std::move(d), group);
        });
        return out;
    }();
    return docs;
}

// What a table of the walked documents must hold in all: the cases with a code (occurrence),
// the codings, or their words, counted here from the documents.
double expectedTotal(CountMode mode)
{
    double total = 0;
    for (const auto &[d, g] : walked()) {
        QSet<QString> codes;
        for (const AnalysisSegment &s : d.segments) {
            codes.insert(s.code);
            total += mode == CountMode::Frequency ? 1 : mode == CountMode::Occurrence ? 0 : s.words;
        }
        if (mode == CountMode::Occurrence)
            total += double(codes.size());
    }
    return total;
}

// The table's total, the percentages of words turned back into words; empty when the table does
// not hold the 30 codes, the 8 groups and the 10,000 cases.
QString tableProblem(const FrequencyTable &t, CountMode mode, bool byCase = false)
{
    const std::size_t groups = byCase ? 10000 : 8;
    if (t.cells.size() != 30 || t.groups.size() != groups || t.cases.size() != 10000 ||
        t.recordCount != 10000)
        return QStringLiteral("the table has %1 rows, %2 columns and %3 cases; not 30, %4 and 10000")
            .arg(t.cells.size())
            .arg(t.groups.size())
            .arg(t.cases.size())
            .arg(groups);
    double total = 0;
    for (const auto &row : t.cells)
        for (std::size_t g = 0; g < row.size(); ++g)
            total += mode == CountMode::WordPercent ? row[g] * t.groups[g].words / 100.0 : row[g];
    const double expected = expectedTotal(mode);
    if (!(expected > 0) || !bench::Close(total, expected, 1e-9))
        return QStringLiteral("the table's cells add up to %1, the walked codings to %2")
            .arg(total, 0, 'f', 3)
            .arg(expected, 0, 'f', 3);
    return QString();
}

void BM_Tabulation(benchmark::State &state)
{
    const auto &docs = walked();
    const CountMode mode = CountMode(state.range(0));
    const FrequencyRequest r = request(mode);
    FrequencyTable table;
    for (auto _ : state) {
        FrequencyTabulator t(r, [](const QString &raw) { return raw; });
        for (const auto &[d, g] : docs)
            t.add(d, g);
        table = t.finish();
        benchmark::DoNotOptimize(table);
    }
    const QString problem = tableProblem(table, mode);
    bench::Check(state, problem.isEmpty(), problem);
}
BENCHMARK(BM_Tabulation)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

FrequencyTable tabulated(CountMode mode, bool byCase = false)
{
    FrequencyRequest r = request(mode, byCase);
    FrequencyTabulator t(r, [](const QString &raw) { return raw; });
    for (const auto &[d, g] : walked())
        t.add(d, g);
    return t.finish();
}

// Every statistic of the list on every code row of the occurrence table.
void BM_AllAssociationMeasures(benchmark::State &state)
{
    const FrequencyTable t = tabulated(CountMode::Occurrence);
    int computed = 0; // values and p values of the last turn
    for (auto _ : state) {
        computed = 0;
        for (int s = int(AssociationStatistic::StudentF); s <= int(AssociationStatistic::ChiSquare); ++s) {
            auto values = AssociateTable(t, AssociationStatistic(s), true);
            for (const AssociationValue &v : values)
                computed += (v.value != MissingDouble && std::isfinite(v.value) ? 1 : 0) +
                            (v.p != MissingDouble && v.p >= 0 && v.p <= 1 ? 1 : 0);
            benchmark::DoNotOptimize(values);
        }
    }
    state.counters["rows"] = double(t.cells.size());
    state.counters["cases"] = double(t.cases.size());
    // Every code is absent from some cases and present in others: every statistic of every row
    // has a value and a p value.
    const int statistics = int(AssociationStatistic::ChiSquare) - int(AssociationStatistic::StudentF) + 1;
    const int expected = 2 * statistics * int(t.cells.size());
    bench::Check(state, t.cells.size() == 30 && computed == expected,
                 QStringLiteral("%1 values and p values computed of %2").arg(computed).arg(expected));
}
BENCHMARK(BM_AllAssociationMeasures)->Unit(benchmark::kMillisecond);

// The by-case table of 10,000 cases put into the grid model and shown.
void BM_ByCaseDisplayOpens(benchmark::State &state)
{
    const FrequencyTable t = tabulated(CountMode::Frequency, true);
    QString problem = tableProblem(t, CountMode::Frequency, true);
    for (auto _ : state) {
        const FrequencyDisplay d = DisplayFrequency(t, DisplayMode::Count, 1);
        ResultTable grid(int(d.codes.size()) + 1, int(d.headers.size()));
        grid.setRow(0, d.headers);
        for (int r = 0; r < d.codes.size(); ++r)
            grid.setRow(r + 1, QStringList{d.codes[r]} + d.texts[std::size_t(r)]);
        QTableView view;
        view.setModel(&grid);
        view.resize(900, 500);
        view.show();
        QCoreApplication::processEvents();
        const QPixmap shown = view.grab();
        benchmark::DoNotOptimize(shown);
        // The grid holds a row per code and a column per case, and was painted.
        if (problem.isEmpty() && (d.codes.size() != 30 || d.headers.size() != 10001 ||
                                  grid.rowCount() != 31 || grid.columnCount() != 10001 || shown.isNull()))
            problem = QStringLiteral("the grid has %1 rows and %2 columns, not 31 and 10001")
                          .arg(grid.rowCount())
                          .arg(grid.columnCount());
        if (!bench::Check(state, problem.isEmpty(), problem))
            break;
    }
    state.counters["columns"] = double(t.groups.size() + 1);
}
BENCHMARK(BM_ByCaseDisplayOpens)->Unit(benchmark::kMillisecond)->Iterations(3);

// The listing and the walk, each timed in turns several times in one run; the best wall and
// process CPU times of each are compared with the aim (the walk at most 1.2 times the listing).
void compareWalkWithListing()
{
    const auto cpuNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    struct Times {
        std::vector<double> wall, cpu;
        static double best(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
        static double median(std::vector<double> v)
        {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        }
    };
    const auto timed = [&](Times &t, const std::function<void()> &work) {
        QElapsedTimer clock;
        const double cpu0 = cpuNow();
        clock.start();
        work();
        t.wall.push_back(clock.nsecsElapsed() / 1e6);
        t.cpu.push_back(cpuNow() - cpu0);
    };
    WalkCount listed, plainCount, wordsCount;
    Times base, plain, words;
    for (int run = 0; run < 7; ++run) {
        timed(base, [&] { listed = listBookmarks(); });
        timed(plain, [&] { plainCount = walkCodings(false); });
        timed(words, [&] { wordsCount = walkCodings(true); });
    }
    std::printf("walk against the bookmark listing (7 turns each, best and median, %d CPUs usable):\n",
                UsableCpuCount());
    const auto line = [&base](const char *what, const Times &t) {
        const double bw = Times::best(base.wall), bc = Times::best(base.cpu);
        const double mw = Times::median(base.wall), mc = Times::median(base.cpu);
        std::printf("  %-18s best wall %7.1f ms cpu %7.1f ms", what, Times::best(t.wall), Times::best(t.cpu));
        std::printf("   median wall %7.1f ms cpu %7.1f ms", Times::median(t.wall), Times::median(t.cpu));
        if (&t != &base)
            std::printf("   ratio best wall %.2f cpu %.2f, median wall %.2f cpu %.2f (aim <= 1.2)",
                        Times::best(t.wall) / bw, Times::best(t.cpu) / bc, Times::median(t.wall) / mw,
                        Times::median(t.cpu) / mc);
        std::printf("\n");
    };
    line("listing:", base);
    line("walk:", plain);
    line("walk, word counts:", words);
    QString problem = walkProblem(plainCount, listed);
    if (const QString words = walkProblem(wordsCount, listed); !words.isEmpty())
        problem += (problem.isEmpty() ? QString() : QStringLiteral("; ")) +
                   QStringLiteral("with word counts, ") + words;
    std::printf("  check: %d documents, %lld bookmarks listed, %lld and %lld codings walked\n",
                listed.documents, static_cast<long long>(listed.items),
                static_cast<long long>(plainCount.items), static_cast<long long>(wordsCount.items));
    std::printf("  words counted: %lld in the documents, %lld in their codings\n",
                static_cast<long long>(wordsCount.words), static_cast<long long>(wordsCount.codedWords));
    bench::Require(problem.isEmpty(), problem);
}

// Our ordinal, rank and chi-square measures against scipy's on the same cases, in one run.
void compareWithScipy()
{
    const FrequencyTable t = tabulated(CountMode::Occurrence);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cases.csv"));
    QFile f(path);
    bench::Require(f.open(QIODevice::WriteOnly), QStringLiteral("cannot write %1").arg(path));
    for (const FrequencyCase &c : t.cases) {
        QByteArray line = QByteArray::number(t.groups[std::size_t(c.group)].rank);
        for (std::size_t r = 0; r < t.cells.size(); ++r)
            line += ',' + QByteArray::number(c.values[std::size_t(t.codeIndex[r])]);
        f.write(line + '\n');
    }
    f.close();
    double ours = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        for (AssociationStatistic s : {AssociationStatistic::TauB, AssociationStatistic::SomersDyx,
                                       AssociationStatistic::Spearman, AssociationStatistic::ChiSquare}) {
            auto values = AssociateTable(t, s, true);
            benchmark::DoNotOptimize(values);
        }
        ours = std::min(ours, clock.nsecsElapsed() / 1e6);
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(CORVANEL_SCIPY_SCRIPT), path});
    const bool ran = python.waitForFinished(600000) && python.exitStatus() == QProcess::NormalExit &&
                     python.exitCode() == 0;
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const double scipy = lines.value(0).toDouble(&ok);
    bench::Require(ran && ok, QStringLiteral("scipy comparison: python3-scipy did not run (%1)")
                                  .arg(QString::fromLocal8Bit(python.readAllStandardError())));
    std::printf(
        "tau-b + Somers' d + rho + chi-square of %zu codes over %zu cases: ours %.2f ms, scipy %.2f ms, "
        "ratio ours/scipy %.4f\n",
        t.cells.size(), t.cases.size(), ours, scipy, ours / scipy);

    // scipy's values, row by row, against ours.
    const AssociationStatistic measures[] = {AssociationStatistic::TauB, AssociationStatistic::SomersDyx,
                                             AssociationStatistic::Spearman, AssociationStatistic::ChiSquare};
    const char *const names[] = {"tau-b", "Somers' d(y|x)", "rho", "chi-square"};
    std::vector<std::vector<AssociationValue>> values;
    for (const AssociationStatistic s : measures)
        values.push_back(AssociateTable(t, s, true));
    std::size_t rows = 0;
    double largest = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> cells = line.split(' ');
        bench::Require(cells.size() == 6 && cells[0] == "values" && cells[1].toDouble() == double(rows + 1) &&
                           rows < t.cells.size(),
                       QStringLiteral("scipy's line \"%1\" is not the values of row %2")
                           .arg(QString::fromLatin1(line))
                           .arg(rows + 1));
        for (std::size_t m = 0; m < std::size(measures); ++m) {
            const double theirs = cells[qsizetype(m) + 2].toDouble();
            const double value = values[m][rows].value;
            bench::Require(std::isfinite(theirs) && value != MissingDouble &&
                               bench::Close(value, theirs, 1e-9),
                           QStringLiteral("row %1: %2 is %3, scipy's %4")
                               .arg(rows + 1)
                               .arg(QLatin1String(names[m]))
                               .arg(value, 0, 'g', 17)
                               .arg(theirs, 0, 'g', 17));
            largest = std::max(largest, std::fabs(value - theirs));
        }
        ++rows;
    }
    bench::Require(rows == t.cells.size() && rows == 30,
                   QStringLiteral("scipy gave the values of %1 rows of %2").arg(rows).arg(t.cells.size()));
    std::printf("  the four measures of the %zu rows agree with scipy's (largest difference %.3g)\n", rows,
                largest);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv, [] {
        compareWalkWithListing();
        compareWithScipy();
    });
}
