/*
 * Counts how often chosen codes co-occur in documents and turns the counts into similarity
 * coefficients, or builds code profiles of cases and correlates them. CodeCooccurrence takes
 * documents one at a time through addDocument, adding to an n x n count matrix and to per-code
 * segment counts; finish then drops codes never met and applies Coefficient. CaseProfiles adds one
 * profile row per record that has chosen segments. FinishCaseSimilarity passes those rows to
 * CaseSimilarity, which centres each profile once, correlates every pair on one or more threads
 * and maps each correlation r to (r + 1) / 2.
 */
#include "analysis/cooccurrence/Similarity.h"

#include "platform/text/Cpus.h"
#include "platform/text/Rounding.h"
#include "store/base/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace corvanel
{

namespace
{

QStringList sortedCodes(const QStringList &chosen)
{
    QStringList codes = chosen;
    // The sort is stable and ignores case, so names equal apart from case keep their chosen order.
    std::stable_sort(codes.begin(), codes.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return codes;
}

QHash<QString, int> foldedKeys(const QStringList &codes)
{
    QHash<QString, int> keys;
    // Names that are equal after case folding share one key, which keeps the later index.
    for (int i = 0; i < codes.size(); ++i)
        keys.insert(codes[i].toCaseFolded(), i);
    return keys;
}

int threadCount(int threads)
{
    if (threads > 0)
        return threads;
    return UsableCpuCount();
}

} // namespace

CoocCoefficient CoefficientOfIndex(int index)
{
    // List entries 1, 2 and 4 pick Sorensen, Ochiai and inclusion, and every other value falls
    // back to Jaccard.
    switch (index) {
    case 1:
        return CoocCoefficient::Sorensen;
    case 2:
        return CoocCoefficient::Ochiai;
    case 4:
        return CoocCoefficient::Inclusion;
    default:
        return CoocCoefficient::Jaccard;
    }
}

double Coefficient(CoocCoefficient coefficient, double a, double b, double c)
{
    // With a = 2, b = 3 and c = 1: Jaccard gives 2/6 = 0.333, Sorensen 4/8 = 0.5, Ochiai
    // 2/sqrt(15) = 0.516 and inclusion 2/min(3, 5) = 0.667.
    double num = a, den = 0;
    switch (coefficient) {
    case CoocCoefficient::Jaccard:
        den = a + b + c;
        break;
    case CoocCoefficient::Sorensen:
        num = 2 * a;
        den = 2 * a + b + c;
        break;
    case CoocCoefficient::Ochiai:
        den = std::sqrt((a + b) * (a + c));
        break;
    case CoocCoefficient::Inclusion:
        den = std::min(a + c, a + b);
        break;
    }
    // The negated test turns a zero, negative or NaN denominator into 0, and the clamp keeps
    // results within 0..1.
    if (!(den > 0))
        return 0;
    return std::clamp(num / den, 0.0, 1.0);
}

// ---- codes ----

CodeCooccurrence::CodeCooccurrence(const QStringList &chosen, CoocIndicator indicator, int windowParagraphs)
    : m_codes(sortedCodes(chosen)), m_keys(foldedKeys(m_codes)), m_n(int(m_codes.size())),
      m_indicator(indicator), m_window(windowParagraphs - 1), m_counts(std::size_t(m_n) * m_n, 0.0f),
      m_segments(std::size_t(m_n), 0), m_seen(std::size_t(m_n), -1)
{
}

int CodeCooccurrence::codeIndex(const QString &code) const
{
    return m_keys.value(code.toCaseFolded(), -1);
}

bool CodeCooccurrence::pairs(const CoocSegment &q, const CoocSegment &e) const
{
    switch (m_indicator) {
    case CoocIndicator::ParagraphWindow: {
        // The paragraphs between the two segments; nested and overlapping segments are 0 apart.
        const int gap = std::max(q.startPara, e.startPara) - std::min(q.endPara, e.endPara);
        return gap <= m_window;
    }
    case CoocIndicator::SegmentOverlap:
        // Both ends are compared inclusively, so segments that only touch still count as
        // overlapping.
        return q.startPos <= e.endPos && e.startPos <= q.endPos;
    case CoocIndicator::SameSegment:
        // Starts 10 and 11 with ends 50 and 51 differ by 2 in total and count as the same segment.
        return std::abs(e.startPos - q.startPos) + std::abs(e.endPos - q.endPos) < 3;
    case CoocIndicator::WithinCase:
        break;
    }
    return true;
}

void CodeCooccurrence::addDocument(const std::vector<CoocSegment> &segments)
{
    // The document counter stamps m_seen, so the distinct-code scan needs no clearing between
    // documents.
    ++m_doc;
    // Within a case, each document adds 1 to every pair of distinct codes it holds, a code with
    // itself included. The diagonal thus counts the documents that hold a code, while m_segments
    // counts every segment.
    if (m_indicator == CoocIndicator::WithinCase) {
        std::vector<int> distinct;
        for (const CoocSegment &s : segments) {
            ++m_segments[std::size_t(s.code)];
            if (m_seen[std::size_t(s.code)] != m_doc) {
                m_seen[std::size_t(s.code)] = m_doc;
                distinct.push_back(s.code);
            }
        }
        for (const int c : distinct) {
            float *row = &m_counts[std::size_t(c) * m_n];
            for (const int d : distinct)
                row[d] += 1.0f;
        }
        return;
    }
    const std::size_t count = segments.size();
    // Each segment adds 1 to its code's row for itself and for every segment it pairs with, same
    // code included. The pair tests are symmetric, so (a, b) and (b, a) both grow, and the counts
    // are of segment pairs rather than documents.
    for (std::size_t i = 0; i < count; ++i) {
        const CoocSegment &q = segments[i];
        ++m_segments[std::size_t(q.code)];
        float *row = &m_counts[std::size_t(q.code) * m_n];
        for (std::size_t j = 0; j < count; ++j)
            if (i == j || pairs(q, segments[j]))
                row[segments[j].code] += 1.0f;
    }
}

SimilarityResult CodeCooccurrence::finish(CoocCoefficient coefficient) const
{
    SimilarityResult r;
    std::vector<int> kept;
    // Codes with no segment are dropped, so the result's item indexes can differ from the indexes
    // of the chosen codes.
    for (int i = 0; i < m_n; ++i)
        if (m_segments[std::size_t(i)] > 0)
            kept.push_back(i);
    const int n = int(kept.size());
    r.n = n;
    for (const int i : kept) {
        r.items.append(m_codes[i]);
        r.itemCounts.push_back(m_segments[std::size_t(i)]);
    }
    r.cooccurrence.resize(std::size_t(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            r.cooccurrence[std::size_t(i) * n + j] = count(kept[std::size_t(i)], kept[std::size_t(j)]);
    // The copy carries the counts onto the diagonal, which the loop below skips.
    r.similarity = r.cooccurrence;
    for (int i = 0; i < n; ++i) {
        const double dii = double(Round(r.cooc(i, i)));
        for (int j = 0; j < n; ++j) {
            if (i == j)
                continue;
            // a is the pair's co-occurrence, b is i's count less a, and c is j's count less a,
            // each rounded and floored at 0. With counts 5 and 3 and a = 2, the cells are 2, 3 and
            // 1.
            const double a = r.cooc(i, j);
            const double A = std::max<double>(0, double(Round(a)));
            const double B = std::max<double>(0, double(Round(dii - a)));
            const double C = std::max<double>(0, double(Round(double(Round(r.cooc(j, j))) - a)));
            r.similarity[std::size_t(i) * n + j] = float(Coefficient(coefficient, A, B, C));
        }
    }
    return r;
}

// ---- cases ----

CaseProfiles::CaseProfiles(const QStringList &chosen, ProfileData data)
    : m_codes(sortedCodes(chosen)), m_keys(foldedKeys(m_codes)), m_data(data), m_m(int(m_codes.size()))
{
}

int CaseProfiles::codeIndex(const QString &code) const
{
    return m_keys.value(code.toCaseFolded(), -1);
}

void CaseProfiles::addRecord(int recNo, const std::function<QString()> &label,
                             const std::vector<std::vector<CoocSegment>> &documents, long long documentWords)
{
    // A record is added only at its first chosen segment, so a record without one adds no case and
    // label is never called for it.
    bool added = false;
    float *row = nullptr;
    for (const auto &segments : documents) {
        for (const CoocSegment &s : segments) {
            if (!added) {
                QString name = TrimSpaces(label ? label() : QString());
                // A label already taken, whatever its case, gets the record number: a second
                // "Smith" in record 12 becomes "Smith #12".
                if (m_labelKeys.contains(name.toCaseFolded()))
                    name += QStringLiteral(" #") + QString::number(recNo);
                m_labelKeys.insert(name.toCaseFolded());
                m_labels.append(name);
                m_records.push_back(recNo);
                // The row pointer is taken after m_cells grows, and nothing else resizes m_cells
                // during this call.
                m_cells.resize(m_cells.size() + std::size_t(m_m), 0.0f);
                row = &m_cells[m_cells.size() - std::size_t(m_m)];
                added = true;
            }
            float &cell = row[s.code];
            // Occurrences marks presence, Frequencies counts segments, and the two word kinds sum
            // the words of the coded text.
            switch (m_data) {
            case ProfileData::Occurrences:
                cell = 1;
                break;
            case ProfileData::Frequencies:
                cell += 1;
                break;
            case ProfileData::Words:
            case ProfileData::PercentOfWords:
                cell = float(double(cell) + s.words);
                break;
            }
        }
    }
    // Percentages divide the word sums by the record's document words, so 30 of 200 words gives
    // 15. With no document words the sums stay as they are.
    if (m_data == ProfileData::PercentOfWords && added && documentWords > 0)
        for (int h = 0; h < m_m; ++h)
            row[h] = float(double(row[h]) / double(documentWords) * 100.0);
}

namespace
{

// Whether every value of a profile is a whole number small enough for the exact line test.
bool wholeProfile(const float *p, int m)
{
    // 16777216 is 2^24, up to which a float holds every integer. Differences of such values stay
    // within 2^25 and their products within 2^50, which is exact in double.
    for (int c = 0; c < m; ++c)
        if (p[c] != std::trunc(p[c]) || std::fabs(p[c]) > 16777216.0f)
            return false;
    return true;
}

// A correlation within rounding of -1 or 1 becomes exactly that bound when the two profiles (not
// constant) lie on one line, so that identical profiles give the similarity 1 and exactly
// opposite ones 0. Whole-numbered profiles are tested exactly (their differences and products
// are exact in double); for others the computed value within rounding decides.
double snapToBound(const float *a, const float *b, int m, double r, bool whole)
{
    // The tolerance grows with the column count: 64 * (m + 1) units of double rounding.
    const double rounding = 64.0 * double(m + 1) * std::numeric_limits<double>::epsilon();
    if (!(1.0 - std::fabs(r) <= rounding))
        return r;
    if (whole) {
        // p is the first column where a differs from its first value; if a is constant, r is left
        // as it is.
        int p = 1;
        while (p < m && a[p] == a[0])
            ++p;
        if (p == m)
            return r;
        // The profiles lie on one line when every column's offsets from column 0 are proportional
        // to column p's, which is tested by cross-multiplying. For a = {1, 2, 3} and b = {2, 4,
        // 6}, column 2 gives 2 * 2 == 4 * 1.
        const double ax = double(a[p]) - a[0], by = double(b[p]) - b[0];
        for (int c = 1; c < m; ++c)
            if ((double(a[c]) - a[0]) * by != (double(b[c]) - b[0]) * ax)
                return r;
    }
    return r > 0 ? 1.0 : -1.0;
}

} // namespace

double ProfileCorrelation(const float *a, const float *b, int m)
{
    double meanX = 0, meanY = 0, sxx = 0, syy = 0, sxy = 0;
    // A running update: with f = 1/c and g = c - 1, each column adds (c - 1)/c times the product
    // of its offsets from the previous means, then moves the means. Column 1 adds nothing and sets
    // the means to its own values.
    for (int c = 1; c <= m; ++c) {
        const double x = a[c - 1], y = b[c - 1];
        const double f = 1.0 / c, g = c - 1;
        const double dx = x - meanX, dy = y - meanY;
        sxy += f * g * dx * dy;
        syy += f * g * dy * dy;
        sxx += f * g * dx * dx;
        meanY = f * (y + g * meanY);
        meanX = f * (x + g * meanX);
    }
    // A zero sum of squares on either side, which includes m = 0, gives correlation 0.
    if (sxx * syy > 0)
        return snapToBound(a, b, m, sxy / std::sqrt(sxx * syy), wholeProfile(a, m) && wholeProfile(b, m));
    return 0;
}

bool CaseSimilarity(const std::vector<float> &profiles, int k, int m, std::vector<float> &similarity,
                    std::vector<double> *exact, int threads, const std::function<bool()> &stop)
{
    // Each profile centred once; a constant profile keeps a zero sum of squares (its centred
    // values are not used), so it correlates 0 with every other, as the running form gives.
    std::vector<double> centred(std::size_t(k) * std::size_t(m), 0.0);
    std::vector<double> norm(std::size_t(k), 0.0);
    std::vector<char> whole(std::size_t(k), 0);
    for (int i = 0; i < k; ++i) {
        const float *p = &profiles[std::size_t(i) * m];
        whole[std::size_t(i)] = wholeProfile(p, m);
        bool constant = true;
        double sum = 0;
        for (int c = 0; c < m; ++c) {
            sum += p[c];
            constant = constant && p[c] == p[0];
        }
        // A constant profile keeps zero centred values and norm 0, so its pairs get r = 0 and
        // similarity 0.5.
        if (constant)
            continue;
        const double mean = sum / m;
        double ss = 0;
        double *out = &centred[std::size_t(i) * m];
        for (int c = 0; c < m; ++c) {
            out[c] = p[c] - mean;
            ss += out[c] * out[c];
        }
        norm[std::size_t(i)] = std::sqrt(ss);
    }
    similarity.assign(std::size_t(k) * k, 0.0f);
    if (exact)
        exact->assign(std::size_t(k) * k, 0.0);
    // Threads pay only for large matrices: below some billion products one core is faster than
    // the start-up and the shared caches of several.
    const double work = double(k) * k * std::max(1, m);
    // An explicit thread count is capped at k. Otherwise there is one worker below 2e9 products
    // and at most four above; for k = 1000 and m = 50 the work is 5e7, so one worker runs.
    const int workers =
        threads > 0 ? std::min(threads, std::max(1, k)) : (work < 2e9 ? 1 : std::min(4, threadCount(0)));
    auto rowJob = [&](int i) {
        const double *x = &centred[std::size_t(i) * m];
        const double nx = norm[std::size_t(i)];
        float *srow = &similarity[std::size_t(i) * k];
        srow[i] = 1.0f;
        if (exact)
            (*exact)[std::size_t(i) * k + i] = 1.0;
        for (int j = i + 1; j < k; ++j) {
            const double ny = norm[std::size_t(j)];
            double r = 0;
            if (nx > 0 && ny > 0) {
                const double *y = &centred[std::size_t(j) * m];
                // Four partial sums, combined in a fixed order, give the same value for a row
                // whichever thread computes it.
                double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                int c = 0;
                for (; c + 3 < m; c += 4) {
                    s0 += x[c] * y[c];
                    s1 += x[c + 1] * y[c + 1];
                    s2 += x[c + 2] * y[c + 2];
                    s3 += x[c + 3] * y[c + 3];
                }
                for (; c < m; ++c)
                    s0 += x[c] * y[c];
                // The clamp absorbs rounding past -1 or 1 before the snap to an exact bound.
                r = std::clamp(((s0 + s1) + (s2 + s3)) / (nx * ny), -1.0, 1.0);
                r = snapToBound(&profiles[std::size_t(i) * m], &profiles[std::size_t(j) * m], m, r,
                                whole[std::size_t(i)] && whole[std::size_t(j)]);
            }
            // Maps r in -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
            const double s = (r + 1) * 0.5;
            srow[j] = float(s);
            if (exact)
                (*exact)[std::size_t(i) * k + j] = s;
        }
    };
    // Each worker writes its own rows only (upper triangle); the lower triangle is mirrored
    // afterwards tile by tile.
    auto mirror = [&] {
        constexpr int tile = 64;
        // The upper triangle is walked in 64 x 64 tiles, and each entry is copied to its
        // transposed place.
        for (int bi = 0; bi < k; bi += tile)
            for (int bj = bi; bj < k; bj += tile)
                for (int i = bi; i < std::min(k, bi + tile); ++i)
                    for (int j = std::max(bj, i + 1); j < std::min(k, bj + tile); ++j) {
                        similarity[std::size_t(j) * k + i] = similarity[std::size_t(i) * k + j];
                        if (exact)
                            (*exact)[std::size_t(j) * k + i] = (*exact)[std::size_t(i) * k + j];
                    }
    };
    constexpr int block = 256;
    // Rows go in blocks of 256 so that stop is checked between blocks. A stop leaves the lower
    // triangle unmirrored and the rows of later blocks at 0.
    for (int start = 0; start < k; start += block) {
        const int end = std::min(k, start + block);
        if (workers <= 1 || end - start < 2) {
            for (int i = start; i < end; ++i)
                rowJob(i);
        } else {
            std::vector<std::thread> pool;
            for (int t = 0; t < workers; ++t)
                pool.emplace_back([&, t] {
                    // Each block's rows are dealt out in turn (t, t + workers, ...), so the longer
                    // early rows of the triangle spread over all workers. Each worker writes only
                    // its own rows, so the writes never overlap.
                    for (int i = start + t; i < end; i += workers)
                        rowJob(i);
                });
            for (auto &th : pool)
                th.join();
        }
        if (stop && stop())
            return false;
    }
    mirror();
    return true;
}

bool FinishCaseSimilarity(const CaseProfiles &profiles, SimilarityResult &result, int threads,
                          const std::function<bool()> &stop)
{
    // The result is reset first. With fewer than two cases, or after a stop, n stays 0 with no
    // items and only cases set.
    result = SimilarityResult();
    result.cases = true;
    const int k = profiles.caseCount();
    if (k <= 1)
        return true;
    std::vector<float> sim;
    std::vector<double> exact;
    if (!CaseSimilarity(profiles.cells(), k, profiles.codeCount(), sim, &exact, threads, stop))
        return false;
    result.n = k;
    result.items = profiles.labels();
    result.itemRecords = profiles.records();
    result.similarity = std::move(sim);
    result.similarityExact = std::move(exact);
    return true;
}

} // namespace corvanel
