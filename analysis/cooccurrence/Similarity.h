#pragma once
// Co-occurrence of codes and similarity of cases: the computing core of the co-occurrence
// window. Documents come in as lists of segments whose code is already an index into the chosen
// codes; the results are n x n single-precision matrices that the clustering consumes.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvanel
{

// One coded segment of a document, its code an index into the chosen codes (from 0).
struct CoocSegment {
    int code = 0;
    int startPos = 0, endPos = 0; // editor positions; end exclusive
    int startPara = 0, endPara = 0;
    int words = 0; // words of the coded text (profiles by words only)
};

// How two segments of one document co-occur ("Occurrence:" list).
enum class CoocIndicator { WithinCase = 0, ParagraphWindow = 1, SegmentOverlap = 2, SameSegment = 3 };

// The coefficient in force: 1 Jaccard, 2 Sorensen, 3 Ochiai, 5 inclusion (4 is never in force).
enum class CoocCoefficient { Jaccard = 1, Sorensen = 2, Ochiai = 3, Inclusion = 5 };
// The coefficient of an "Index:" list entry (0..4) or a saved setting: the fourth entry and any
// value outside 0..4 give Jaccard.
CoocCoefficient CoefficientOfIndex(int index);
// Coefficient of a pair with a co-occurring cells, b cells of the first code only and c of the
// second only; 0 when the denominator is 0.
double Coefficient(CoocCoefficient coefficient, double a, double b, double c);

// The result of one computation: item names in item order and two n x n matrices (row-major).
struct SimilarityResult {
    bool cases = false;
    QStringList items;
    std::vector<int> itemCounts;  // codes: segments met per code
    std::vector<int> itemRecords; // cases: the record number of each case
    int n = 0;
    // Codes: co-occurrence counts (the diagonal: the count of the code with itself). Cases: empty.
    std::vector<float> cooccurrence;
    // Codes: the coefficients, the diagonal holding the counts. Cases: the similarities, 1 on the
    // diagonal.
    std::vector<float> similarity;
    // Cases: the similarities before they were stored in single precision (CROSS.DAT writes them).
    std::vector<double> similarityExact;

    float cooc(int i, int j) const { return cooccurrence[std::size_t(i) * n + j]; }
    float sim(int i, int j) const { return similarity[std::size_t(i) * n + j]; }
};

// Counts co-occurrences document by document.
class CodeCooccurrence
{
  public:
    // chosen: the chosen code names (sorted here without regard to case); windowParagraphs is the
    // "Nb of paragraphs:" value (1 to 50).
    CodeCooccurrence(const QStringList &chosen, CoocIndicator indicator, int windowParagraphs);

    // The item names in item order (sorted), and the index of a code name (without regard to
    // case); -1 when it was not chosen.
    const QStringList &codes() const { return m_codes; }
    int codeIndex(const QString &code) const;

    // Adds the co-occurrences of one document's segments (document order).
    void addDocument(const std::vector<CoocSegment> &segments);

    // Codes never met are dropped; the coefficients are computed. Empty items when no code was
    // met.
    SimilarityResult finish(CoocCoefficient coefficient) const;

    // The raw counts so far (n x n over all chosen codes).
    float count(int i, int j) const { return m_counts[std::size_t(i) * m_n + j]; }
    int segmentCount(int i) const { return m_segments[i]; }

  private:
    bool pairs(const CoocSegment &q, const CoocSegment &e) const;
    QStringList m_codes;
    QHash<QString, int> m_keys; // case-folded name -> index
    int m_n = 0;
    CoocIndicator m_indicator;
    int m_window;
    std::vector<float> m_counts;
    std::vector<int> m_segments;
    std::vector<int> m_seen; // scratch: last document that met a code
    int m_doc = 0;
};

// The data of a case profile ("Data:" list).
enum class ProfileData { Occurrences = 0, Frequencies = 1, Words = 2, PercentOfWords = 3 };

// Builds the code profiles of the cases, record by record.
class CaseProfiles
{
  public:
    CaseProfiles(const QStringList &chosen, ProfileData data);
    const QStringList &codes() const { return m_codes; }
    int codeIndex(const QString &code) const;

    // One record: the segments of its chosen documents (codes as indexes) and the words of those
    // documents. label is asked only when the record has a chosen coding.
    void addRecord(int recNo, const std::function<QString()> &label,
                   const std::vector<std::vector<CoocSegment>> &documents, long long documentWords);

    int caseCount() const { return int(m_labels.size()); }
    int codeCount() const { return m_m; }
    float value(int k, int h) const { return m_cells[std::size_t(k) * m_m + h]; }
    const QStringList &labels() const { return m_labels; }
    const std::vector<int> &records() const { return m_records; }
    const std::vector<float> &cells() const { return m_cells; }

  private:
    QStringList m_codes;
    QHash<QString, int> m_keys;
    ProfileData m_data;
    int m_m = 0;
    QStringList m_labels;
    QSet<QString> m_labelKeys; // case-folded
    std::vector<int> m_records;
    std::vector<float> m_cells;
};

// Pearson correlation of two profiles over m columns, 0 when either is constant (the one-pass
// form with running means). Profiles on one line give exactly 1 or -1 (see CaseSimilarity).
double ProfileCorrelation(const float *a, const float *b, int m);

// Similarity of k cases with m columns each (row-major): (correlation + 1) / 2, 1 on the
// diagonal. Identical profiles give exactly 1 and exactly opposite ones exactly 0: a
// correlation within rounding of a bound is set to it when the profiles lie on one line (tested
// exactly for whole-numbered profiles). Rows are spread over threads (0: every CPU the process
// may use). False when stop() said so.
bool CaseSimilarity(const std::vector<float> &profiles, int k, int m, std::vector<float> &similarity,
                    std::vector<double> *exact = nullptr, int threads = 0,
                    const std::function<bool()> &stop = {});

// The case computation's result from the profiles; empty items when fewer than two cases.
bool FinishCaseSimilarity(const CaseProfiles &profiles, SimilarityResult &result, int threads = 0,
                          const std::function<bool()> &stop = {});

} // namespace corvanel
