// Retrieval over a generated project of 20,000 cases with 10 KB coded documents (50 codings
// each, a codebook of 100 codes), through a filter that passes half the cases, so that 10,000
// cases are walked (each benchmark reports the cases it walked):
//   - the baseline: listing the same documents' bookmarks with their ranges and paragraphs,
//     single-threaded (what the rich-text benchmark's listing measures);
//   - coding retrieval of 5 codes "if overlapping" 3 others, on every CPU the process may use
//     (threads=0) and on one, checked against the hits of the documents read one by one; after
//     the benchmarks it is timed in turns with the listing in one run and the ratio printed;
//   - text retrieval by paragraphs with one wildcard term and with a three-term expression, on
//     every usable CPU and on one: the hits of all threads must be those of one thread, and
//     those of one thread those of the paragraphs searched one by one as the search rule reads
//     (each paragraph's text upper-cased, each term looked for in it, the expression evaluated);
//     after the benchmarks both searches are timed in turns with the coding retrieval in one run,
//     on one thread and on every usable CPU, and the ratios printed;
//   - the rows of 500,000 coding hits built by the engine's row builder as the window builds
//     them and handed to the hit grid's model (no view is shown or painted), then the model
//     grouped by code, sorted by case and by number, and flat again (the groups, the sorted
//     order and the final order are checked);
//   - search terms over one document of short words at two sizes (1 MB and 2 MB), the term
//     search alone and the text retrieval of a one-case table by the Documents unit: the time
//     should double with the size, not grow four times.
// Peak memory (VmHWM) is reported as a counter. Run with QT_QPA_PLATFORM=offscreen.
// A check that fails says so on standard error ("FAILED") and the program exits with 1.
// With --benchmark_format=json standard output holds only the JSON document: the summaries of
// the comparisons go to standard error.
#include "bench/common/BenchmarkCheck.h"
#include "bench/common/RtfDocGen.h"
#include "bench/generator/CaseTableGenerator.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/text/Cpus.h"
#include "store/base/TextHelpers.h"
#include "workspace/retrieval/CodingRetrieval.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/TextRetrieval.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using namespace corvanel;

namespace
{

// Where the comparisons' summaries go: standard output, or standard error when standard output
// is a JSON document.
FILE *summary = stdout;

// A check that failed: the benchmark stops with what as its error and the exit status becomes 1.
void checkFailed(benchmark::State &state, const char *benchmark, const std::string &what)
{
    bench::Check(state, false,
                 QString::fromLatin1(benchmark) + QStringLiteral(": ") + QString::fromStdString(what));
}

// A check of the comparisons timed after the benchmarks, listed with the others.
void checkFailed(const char *what)
{
    std::fprintf(stderr, "FAILED: %s\n", what);
    bench::FailedChecks().append(QString::fromUtf8(what));
}

// Bytes per second in megabytes of 10^6 bytes, printed as "MB=<n>/s" (the library's own
// bytes_per_second is printed in units of 2^20 bytes under "M/s").
benchmark::Counter megabytesPerSecond(double bytes)
{
    return benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

QString codeName(int i)
{
    return QStringLiteral("Code%1").arg(i, 3, 10, QLatin1Char('0'));
}

// The shared generator's documents with their codings spread over a codebook of 100 codes.
QByteArray codedDocument(int recNo, int size)
{
    QByteArray doc = bench::generateCodedRtf({std::uint64_t(recNo) * 7919u + 1, size, 50});
    QByteArray out;
    out.reserve(doc.size() + 1024);
    qsizetype from = 0;
    for (;;) {
        qsizetype at = doc.indexOf("{\\*\\bkmk", from);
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
        o.records = 20000;
        o.documentSize = 10 * 1024;
        const QString path =
            bench::GenerateCaseTable(pr->dir.path(), o, [](int recNo, int size, std::mt19937 &) {
                return codedDocument(recNo, size);
            });
        pr->table.setFileName(path);
        pr->table.open();
        pr->docField = pr->table.fieldIndex(QStringLiteral("INTERVIEW"));
        pr->table.setFilter(QStringLiteral("RECNO() - 2 * INT(RECNO() / 2) = 0"));
        pr->table.setFiltered(true);
        return pr;
    }();
    return *p;
}

double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Listing {
    std::int64_t bytes = 0;
    int cases = 0;
    std::int64_t bookmarks = 0;
};

// The baseline: the bookmarks of the filtered cases with their ranges and paragraphs, on this
// thread alone.
Listing listBookmarks()
{
    Project &p = project();
    Listing l;
    std::int64_t sum = 0;
    TableCursor c(p.table);
    for (c.first(); !c.eof(); c.next()) {
        const QByteArray d = c.blob(p.docField);
        l.bytes += d.size();
        ++l.cases;
        const BookmarkDoc doc(d);
        for (const QString &name : doc.bookmarkNames()) {
            const auto r = doc.bookmark(name);
            sum += r->start + r->end + doc.paragraphAt(r->start) + doc.paragraphAt(r->end);
            ++l.bookmarks;
        }
    }
    benchmark::DoNotOptimize(sum);
    return l;
}

void BM_ListBookmarksOfFilteredCases(benchmark::State &state)
{
    project(); // made before the clock runs
    Listing l;
    for (auto _ : state)
        l = listBookmarks();
    state.counters["MB"] = megabytesPerSecond(double(state.iterations() * l.bytes));
    state.counters["cases"] = l.cases;
    state.counters["bookmarks"] = double(l.bookmarks);
    state.counters["peakMB"] = peakMegabytes();
    if (l.cases != 10000 || l.bookmarks != 10000 * 50)
        checkFailed(state, "BM_ListBookmarksOfFilteredCases",
                    "the filter did not pass 10,000 cases of 50 bookmarks");
}
BENCHMARK(BM_ListBookmarksOfFilteredCases)->Unit(benchmark::kMillisecond)->Iterations(3);

// 5 codes "if overlapping" 3 others.
CodingCriteria overlapping()
{
    CodingCriteria c;
    for (int i = 0; i < 5; ++i)
        c.codes.append(codeName(i * 7));
    RetrievalCondition cond;
    cond.relation = SegmentRelation::Overlapping;
    cond.codes = {codeName(3), codeName(50), codeName(99)};
    c.condition1 = cond;
    return c;
}

// What a retrieval found: hits per case.
using HitsByCase = std::map<int, int>;

HitsByCase retrieve(int threads)
{
    Project &p = project();
    HitsByCase found;
    CodingRetrieval::run(
        p.table, {p.docField}, overlapping(), [&found](CodingHit &&h) { ++found[h.recNo]; }, threads);
    return found;
}

// The hits as the one-document engine finds them case by case over the filtered cases, apart
// from any walk: what every retrieval must give.
const HitsByCase &expectedHits()
{
    static const HitsByCase expected = [] {
        Project &p = project();
        const CodingCriteria criteria = overlapping();
        HitsByCase found;
        TableCursor c(p.table);
        for (c.first(); !c.eof(); c.next())
            if (const int n = int(RetrieveCodings(c.blob(p.docField), criteria).size()); n > 0)
                found[c.recNo()] = n;
        return found;
    }();
    return expected;
}

int hitCount(const HitsByCase &found)
{
    int n = 0;
    for (const auto &[recNo, hits] : found)
        n += hits;
    return n;
}

void BM_CodingRetrievalOverlapping(benchmark::State &state)
{
    const HitsByCase &expected = expectedHits();
    HitsByCase found;
    for (auto _ : state)
        found = retrieve(int(state.range(0)));
    state.counters["hits"] = hitCount(found);
    state.counters["casesWithHits"] = double(found.size());
    state.counters["threads"] = state.range(0) > 0 ? double(state.range(0)) : double(UsableCpuCount());
    if (found.empty() || found != expected)
        checkFailed(state, "BM_CodingRetrievalOverlapping",
                    "the hits differ from those of the documents read one by one");
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_CodingRetrievalOverlapping)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A text hit as the window shows it (variable, paragraph, "Nb hits", text) with where it stands.
struct TextRow {
    int recNo = 0;
    int field = -1;
    int paragraph = 0;
    int start = 0;
    int length = 0;
    int nbHits = 0;
    QString text;
    bool operator==(const TextRow &) const = default;
};
using TextRows = std::vector<TextRow>;

TextRow textRow(const TextHit &h)
{
    return {h.recNo, h.field, h.paragraph, h.start, h.length, h.nbHits, h.text};
}

SearchExpression parsed(const QString &expression)
{
    SearchExpression e;
    if (e.parse(expression, false) != 0)
        qFatal("bad expression %s", qPrintable(expression));
    return e;
}

TextRows searchParagraphs(const SearchExpression &e, int threads)
{
    Project &p = project();
    TextCriteria c;
    c.unit = SearchUnit::Paragraphs;
    TextRows rows;
    const int count = TextRetrieval::run(
        p.table, {p.docField}, e, c, [&rows](TextHit &&h) { rows.push_back(textRow(h)); }, threads);
    if (count != int(rows.size()))
        checkFailed("text retrieval counted other hits than it handed on");
    return rows;
}

// The paragraphs of the filtered cases searched one by one as the search rule reads: the
// paragraph's text upper-cased, each term looked for in it, the expression evaluated on what was
// found; on this thread, apart from any walk.
TextRows paragraphsOneByOne(const SearchExpression &e)
{
    Project &p = project();
    TextRows rows;
    TableCursor cursor(p.table);
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        const BookmarkDoc doc(cursor.blob(p.docField));
        for (int par = 0; par < doc.paragraphCount(); ++par) {
            const QString text = doc.paragraphText(par);
            const QString upper = text.toUpper();
            std::vector<char> found;
            int nbHits = 0;
            for (const QString &term : e.terms()) {
                found.push_back(char(ContainsSearchTerm(upper, term, true)));
                nbHits += found.back();
            }
            if (!e.evaluate(found))
                continue;
            TextRow row{cursor.recNo(),           p.docField, par + 1, doc.paragraphStart(par),
                        doc.paragraphLength(par), nbHits,     {}};
            CountWords(text, &row.text);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// The hits of one thread for an expression, made once and checked against the paragraphs
// searched one by one.
const TextRows &oneThreadRows(const QString &expression)
{
    static std::map<QString, TextRows> made;
    auto it = made.find(expression);
    if (it != made.end())
        return it->second;
    const SearchExpression e = parsed(expression);
    TextRows rows = searchParagraphs(e, 1);
    if (rows.empty() || rows != paragraphsOneByOne(e))
        checkFailed(qPrintable(QStringLiteral("the hits of one thread for %1 differ from those of the "
                                              "paragraphs searched one by one")
                                   .arg(expression)));
    return made.emplace(expression, std::move(rows)).first->second;
}

void textSearch(benchmark::State &state, const char *benchmark, const QString &expression)
{
    const TextRows &expected = oneThreadRows(expression); // made before the clock runs
    const SearchExpression e = parsed(expression);
    TextRows found;
    for (auto _ : state)
        found = searchParagraphs(e, int(state.range(0)));
    state.counters["hits"] = double(found.size());
    state.counters["threads"] = state.range(0) > 0 ? double(state.range(0)) : double(UsableCpuCount());
    if (found.empty())
        checkFailed(state, benchmark, "no hits");
    else if (found != expected)
        checkFailed(state, benchmark,
                    "the hits differ from those of one thread (" + std::to_string(found.size()) +
                        " against " + std::to_string(expected.size()) + ")");
    state.counters["peakMB"] = peakMegabytes();
}

const QString Wildcard = QStringLiteral("probl*");
const QString ThreeTerms = QStringLiteral("(famille OR travail) AND NOT conflit");

void BM_TextParagraphsWildcard(benchmark::State &state)
{
    textSearch(state, "BM_TextParagraphsWildcard", Wildcard);
}
BENCHMARK(BM_TextParagraphsWildcard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextParagraphsThreeTerms(benchmark::State &state)
{
    textSearch(state, "BM_TextParagraphsThreeTerms", ThreeTerms);
}
BENCHMARK(BM_TextParagraphsThreeTerms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 500,000 hits as the coding retrieval window lists them: category, code, case, text, coder,
// date, words, percentage, comment, variable, key.
std::vector<CodingHit> manyHits()
{
    std::vector<CodingHit> hits(500000);
    const QString text =
        QStringLiteral("le travail de la famille \u00e0 l'\u00e9cole du quartier, toujours ensemble");
    for (int i = 0; i < int(hits.size()); ++i) {
        CodingHit &h = hits[std::size_t(i)];
        h.recNo = i / 50 + 1;
        h.code = codeName(i % 100);
        h.coder = QStringLiteral("Marie");
        h.day = QString::number(45000 + i % 900);
        h.bookmark =
            h.code + QLatin1Char(':') + h.day + QStringLiteral("&Marie%") + QString::number(i) + QChar(0xA6);
        h.text = text;
        h.words = 11;
        h.documentWords = 1700;
    }
    return hits;
}

// The first fill as the coding retrieval window makes it: every row built by the engine's own row
// builder (category, case description, date text of the coding day, percentage), then handed to
// the model in one go. A fresh model each time: nothing is cached between iterations but what
// the program itself keeps. The model only: no view is shown or painted.
void BM_HitRowsBuiltAndModelFilled500k(benchmark::State &state)
{
    const std::vector<CodingHit> hits = manyHits();
    const QStringList headers = CodingRetrievalHeaders({}, 1);
    for (auto _ : state) {
        HitModel model;
        model.reset(headers, {7});
        std::vector<QStringList> rows;
        rows.reserve(hits.size());
        // The window reads each case's description once and shares it among the case's rows.
        std::map<int, QString> descriptions;
        for (const CodingHit &h : hits)
            if (!descriptions.count(h.recNo))
                descriptions.emplace(h.recNo, QStringLiteral("Case ") + QString::number(h.recNo));
        const QString category = QStringLiteral("Category");
        for (const CodingHit &h : hits) {
            CodingHitContext context;
            context.category = category;
            context.caseDescription = descriptions[h.recNo];
            context.variable = QStringLiteral("INTERVIEW");
            context.documentVariables = 1;
            context.precision = 2;
            rows.push_back(CodingHitRow(h, context));
        }
        model.appendRows(std::move(rows));
        if (model.rowCount() != int(hits.size()))
            checkFailed(state, "BM_HitRowsBuiltAndModelFilled500k", "not every row reached the model");
        state.counters["rows"] = model.rowCount();
        state.counters["peakMB"] = peakMegabytes();
    }
}
BENCHMARK(BM_HitRowsBuiltAndModelFilled500k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HitModelGroupAndSort500k(benchmark::State &state)
{
    const char *name = "BM_HitModelGroupAndSort500k";
    const std::vector<CodingHit> hits = manyHits();
    HitModel model;
    model.reset({"Code", "Case", "Words", "key"}, {2});
    std::vector<QStringList> rows;
    for (const CodingHit &h : hits)
        rows.push_back({h.code, QStringLiteral("Case ") + QString::number(h.recNo),
                        QString::number(h.recNo % 97), h.bookmark});
    // What each step must give: 100 groups of 5,000 hits, the first (Code000) sorted by case as
    // text, then the flat hits by number from the largest, ties in the order they came.
    std::vector<int> firstGroupByCase;
    for (int i = 0; i < int(hits.size()); i += 100)
        firstGroupByCase.push_back(i);
    std::stable_sort(firstGroupByCase.begin(), firstGroupByCase.end(), [&rows](int a, int b) {
        return rows[std::size_t(a)][1].toCaseFolded() < rows[std::size_t(b)][1].toCaseFolded();
    });
    std::vector<int> byNumber(hits.size());
    std::iota(byNumber.begin(), byNumber.end(), 0);
    std::stable_sort(byNumber.begin(), byNumber.end(), [&hits](int a, int b) {
        return hits[std::size_t(a)].recNo % 97 > hits[std::size_t(b)].recNo % 97;
    });
    model.appendRows(std::move(rows));
    bool grouped = true, sortedByCase = true;
    for (auto _ : state) {
        model.groupBy(0);
        grouped = grouped && model.rowCount() == 100 && model.rowCount(model.index(0, 0)) == 5000 &&
                  model.index(0, 0).data().toString() == codeName(0);
        model.sort(1);
        if (sortedByCase) {
            const std::vector<int> inOrder = model.hitsInOrder();
            sortedByCase = std::equal(firstGroupByCase.begin(), firstGroupByCase.end(), inOrder.begin());
        }
        model.sort(2, Qt::DescendingOrder);
        model.groupBy(-1);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
    if (!grouped)
        checkFailed(state, name, "grouped by code, the model did not show 100 groups of 5,000 hits");
    else if (!sortedByCase)
        checkFailed(state, name, "the first group's hits were not sorted by case");
    else if (model.rowCount() != int(hits.size()) || model.hitsInOrder() != byNumber)
        checkFailed(state, name, "the flat hits were not sorted by number from the largest");
}
BENCHMARK(BM_HitModelGroupAndSort500k)->Unit(benchmark::kMillisecond)->Iterations(2);

// A document of short words, about `bytes` characters long, that "th*qz" and the seventeen-star
// term never match: every place of their core is looked at and fails.
QString shortWords(int bytes)
{
    static const char *const words[] = {"the",  "that", "a",  "to",   "this",
                                        "then", "with", "at", "than", "other"};
    QString text;
    text.reserve(bytes + 16);
    std::mt19937 rng(46);
    while (text.size() < bytes) {
        text += QLatin1String(words[rng() % std::size(words)]);
        text += rng() % 12 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

const QString ManyStars = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");

// One term over one document: the search must answer "no" on the words alone and "yes" when a
// match is put at the end (so the whole text was searched both times).
void searchTerm(benchmark::State &state, const QString &term, bool wholeWord, const QString &match)
{
    const QString text = shortWords(int(state.range(0)) * 1024);
    const QString withMatch = text + QLatin1Char(' ') + match;
    for (auto _ : state) {
        if (ContainsSearchTerm(text, term, wholeWord) != 0 ||
            ContainsSearchTerm(withMatch, term, wholeWord) != 1) {
            checkFailed(state, "BM_SearchTerm", "wrong answer");
            break;
        }
    }
    state.counters["KiB"] = double(state.range(0));
}

void BM_SearchTermThQz(benchmark::State &state)
{
    searchTerm(state, QStringLiteral("th*qz"), true, QStringLiteral("thxqz"));
}
BENCHMARK(BM_SearchTermThQz)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchTermSeventeenStars(benchmark::State &state)
{
    searchTerm(state, ManyStars, false, QStringLiteral("aaaaaaaaaaaaaaaab"));
}
BENCHMARK(BM_SearchTermSeventeenStars)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

// The text retrieval of a one-case table whose document is state.range(0) KiB of short words,
// by the Documents unit, for "th*qz": no hit; and with a match at the end: one hit.
void BM_TextDocumentsUnitThQz(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString text = shortWords(int(state.range(0)) * 1024);
    const auto rtfOf = [](const QString &words) {
        QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
        rtf += words.toLatin1().replace("\n", "\\par ");
        return rtf + "}";
    };
    bench::GeneratorOptions o;
    o.records = 2;
    const QString path = bench::GenerateCaseTable(dir.path(), o, [&](int recNo, int, std::mt19937 &) {
        return rtfOf(recNo == 1 ? text : text + QStringLiteral(" thxqz"));
    });
    DbfTable table;
    table.setFileName(path);
    table.open();
    const int field = table.fieldIndex(QStringLiteral("INTERVIEW"));
    SearchExpression e;
    if (e.parse(QStringLiteral("th*qz"), false) != 0) {
        checkFailed(state, "BM_TextDocumentsUnitThQz", "bad expression");
        return;
    }
    TextCriteria c;
    c.unit = SearchUnit::Documents;
    std::set<int> found;
    for (auto _ : state) {
        found.clear();
        TextRetrieval::run(
            table, {field}, e, c, [&found](TextHit &&h) { found.insert(h.recNo); }, 1);
    }
    // Two cases searched, the one with the match found.
    if (found != std::set<int>{2})
        checkFailed(state, "BM_TextDocumentsUnitThQz", "the case with the match was not the one found");
    state.counters["KiB"] = double(state.range(0));
}
BENCHMARK(BM_TextDocumentsUnitThQz)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

double best(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The coding retrieval on every usable CPU and the single-threaded listing, timed in turns in one
// run; best and median of each and their ratio (aim: at most 1 on 2 CPUs, 0.5 on 8).
void compareRetrievalWithListing()
{
    std::vector<double> listing, retrieval;
    Listing listed;
    HitsByCase found;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        listed = listBookmarks();
        listing.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        found = retrieve(0);
        retrieval.push_back(clock.nsecsElapsed() / 1e6);
    }
    const int cpus = UsableCpuCount();
    std::fprintf(summary,
                 "coding retrieval (%d CPUs usable) against the single-threaded bookmark listing (7 turns "
                 "each):\n",
                 cpus);
    std::fprintf(summary, "  listing:   best wall %7.1f ms   median wall %7.1f ms\n", best(listing),
                 median(listing));
    std::fprintf(summary,
                 "  retrieval: best wall %7.1f ms   median wall %7.1f ms   ratio best %.2f median %.2f "
                 "(aim <= %s)\n",
                 best(retrieval), median(retrieval), best(retrieval) / best(listing),
                 median(retrieval) / median(listing),
                 cpus >= 8   ? "0.5"
                 : cpus <= 2 ? "1"
                             : "1 on 2 CPUs, 0.5 on 8");
    const bool ok =
        listed.cases == 10000 && listed.bookmarks == 10000 * 50 && !found.empty() && found == expectedHits();
    std::fprintf(summary, "  check: %d cases and %lld bookmarks listed; %d hits in %zu cases, %s\n",
                 listed.cases, static_cast<long long>(listed.bookmarks), hitCount(found), found.size(),
                 ok ? "as the documents read one by one give: ok" : "FAILED");
    if (!ok)
        checkFailed("the listing or the coding retrieval beside it did not do its work");
}

// The text retrieval of paragraphs (wildcard and three terms) and the coding retrieval of the same
// cases, timed in turns in one run, on one thread and on every usable CPU; best and median of
// each and the ratios of text to coding retrieval (aim: at most 2).
void compareTextWithCodingRetrieval()
{
    const int turns = 5;
    const SearchExpression wildcard = parsed(Wildcard), threeTerms = parsed(ThreeTerms);
    const TextRows &wildcardRows = oneThreadRows(Wildcard);
    const TextRows &threeTermRows = oneThreadRows(ThreeTerms);
    const int cpus = UsableCpuCount();
    std::fprintf(summary,
                 "text retrieval of paragraphs against the coding retrieval of the same cases (%d turns "
                 "each, %d CPUs usable):\n",
                 turns, cpus);
    bool ok = true;
    for (const int threads : {1, 0}) {
        std::vector<double> coding, wild, three;
        for (int turn = 0; turn < turns; ++turn) {
            QElapsedTimer clock;
            clock.start();
            const HitsByCase codingHits = retrieve(threads);
            coding.push_back(clock.nsecsElapsed() / 1e6);
            clock.start();
            const TextRows wildHits = searchParagraphs(wildcard, threads);
            wild.push_back(clock.nsecsElapsed() / 1e6);
            clock.start();
            const TextRows threeHits = searchParagraphs(threeTerms, threads);
            three.push_back(clock.nsecsElapsed() / 1e6);
            ok = ok && codingHits == expectedHits() && wildHits == wildcardRows && threeHits == threeTermRows;
        }
        std::fprintf(summary, "  %s:\n", threads == 1 ? "one thread" : "every usable CPU");
        std::fprintf(summary, "    coding retrieval:  best wall %7.1f ms   median wall %7.1f ms\n",
                     best(coding), median(coding));
        const auto line = [&](const char *what, const std::vector<double> &text) {
            std::fprintf(summary,
                         "    %-18s best wall %7.1f ms   median wall %7.1f ms   ratio best %.2f median %.2f "
                         "(aim <= 2)\n",
                         what, best(text), median(text), best(text) / best(coding),
                         median(text) / median(coding));
        };
        line("probl*:", wild);
        line("three terms:", three);
    }
    std::fprintf(summary, "  check: %zu and %zu paragraphs, the hits of one thread every time: %s\n",
                 wildcardRows.size(), threeTermRows.size(), ok ? "ok" : "FAILED");
    if (!ok)
        checkFailed("the text or coding retrieval timed beside the other gave other hits");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--benchmark_format=json") == 0)
            summary = stderr;
    return bench::RunBenchmarks(argc, argv, [] {
        compareRetrievalWithListing();
        compareTextWithCodingRetrieval();
    });
}
