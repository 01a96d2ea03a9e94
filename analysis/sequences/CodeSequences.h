#pragma once
// Which codes follow which: inside each document, a segment of a first code followed by a segment
// of a second code within a distance counts as one sequence of the pair. The counts of every pair
// and the z value and binomial probability of a second code following a first code more often
// than its share of all segments predicts.
//
// The distance of a pair is measured with prefix sums over the document (characters, words) or
// over the segments (codes), and the second segments of one first segment are taken in the order
// of their starts, where every distance grows: the search stops at the first segment too far away.

#include "analysis/walk/CodingWalk.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <map>
#include <type_traits>
#include <vector>

namespace corvanel
{

enum class SequenceSeparator { Characters = 0, Words = 1, Paragraphs = 2, Codes = 3 };

struct SequenceOptions {
    bool anyFirst = true;
    bool anySecond = true;
    QSet<QString> firstCodes;  // the checked first codes (when not anyFirst)
    QSet<QString> secondCodes; // the checked second codes (when not anySecond)
    bool canOverlap = false;   // the second segment may start inside the first
    bool maximum = true;       // the distance is limited
    int separators = 0;        // the most separators allowed
    SequenceSeparator separatorType = SequenceSeparator::Codes;
};

// Prefix sums over a document's positions for the character and word distances.
class DocumentGaps
{
  public:
    DocumentGaps() = default;
    // positionText: one unit per position (marks and pictures as U+FFFC).
    explicit DocumentGaps(QStringView positionText);
    // Characters with codes above 31 in the plain text of positions [from, to).
    int characters(int from, int to) const;
    // Runs of letters in the plain text of positions [from, to).
    int words(int from, int to) const;

  private:
    int clamp(int pos) const;
    std::vector<int> m_chars;     // m_chars[p]: counted characters before p
    std::vector<int> m_runStarts; // m_runStarts[p]: letters before p that start a run
    std::vector<int> m_nextShown; // first position at or after p that the plain text shows
    std::vector<char> m_letter;   // per position: a letter
};

// A segment that takes part in an accepted pair: where it lies, without its text (the window
// reads the texts of the hits it shows, see ReadSegmentTexts).
struct SequenceSegment {
    int recNo = 0;
    int field = -1;
    int code = -1; // index in CodeSequenceSearch::codes()
    int startPos = 0;
    int endPos = 0;
    int selStart = 0; // the coding's inner range as the editor selects it
    int selEnd = 0;
};

// One accepted pair of segments: indexes in CodeSequenceSearch::segments().
struct SequenceHit {
    int first = -1;
    int second = -1;
};

// Memory for a long list of records: a block that grows in place where it can. Large blocks are
// mapped with large pages where the system offers them, so that a list of millions of records
// costs a few page faults rather than thousands.
class RecordMemory
{
  public:
    RecordMemory() = default;
    ~RecordMemory();
    RecordMemory(const RecordMemory &) = delete;
    RecordMemory &operator=(const RecordMemory &) = delete;
    void *data() const { return m_data; }
    std::size_t bytes() const { return m_bytes; }
    // Grows the block to at least bytes, keeping its content; throws std::bad_alloc.
    void grow(std::size_t bytes);

  private:
    void *m_data = nullptr;
    std::size_t m_bytes = 0;
    bool m_mapped = false;
};

// A growing list of plain records (see RecordMemory).
template <typename T> class RecordList
{
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    void push_back(const T &record)
    {
        if (m_size == m_capacity) {
            m_memory.grow(std::max<std::size_t>(256, 2 * m_capacity) * sizeof(T));
            m_data = static_cast<T *>(m_memory.data());
            m_capacity = m_memory.bytes() / sizeof(T);
        }
        m_data[m_size++] = record;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T &operator[](std::size_t i) const { return m_data[i]; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

  private:
    RecordMemory m_memory;
    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// One line of the frequency list.
struct SequencePair {
    QString codeA, codeB;
    int freqA = 0;
    int freqB = 0;
    int freqBgivenA = 0; // distinct first segments among the pair's hits
    int freqAgivenB = 0; // distinct second segments among the pair's hits
    int firstCodeEvents = 0;
    double percentOfA = 0; // MissingDouble when undefined (also below)
    double percentOfB = 0;
    double percentEvents = 0;
    double z = 0;
    double probability = 0;
};

class CodeSequenceSearch
{
  public:
    explicit CodeSequenceSearch(SequenceOptions options);

    // The character and word distances read the document's text (DocumentGaps).
    bool needsGaps() const;
    // Finds the pairs of one document. gaps is needed for the character and word distances.
    void addDocument(const AnalysisDocument &document, const DocumentGaps *gaps = nullptr);
    // The frequency list, one line per pair found, in the order of "code A, tab, code B" without
    // regard to case.
    std::vector<SequencePair> pairs() const;

    const RecordList<SequenceHit> &hits() const { return m_hits; }
    const RecordList<SequenceSegment> &segments() const { return m_segments; }
    const QString &code(int index) const { return m_codes[std::size_t(index)]; }
    // The code number of a code, -1 when no segment had it.
    int codeIndex(const QString &code) const;
    // Segments of each code over all documents read (every segment, whatever the chosen codes).
    const std::map<QString, int> &codeFrequencies() const;
    int secondCodeTotal() const;

  private:
    // The counts of one pair of codes, kept while the documents are read.
    struct PairCounts {
        int firsts = 0;     // distinct first segments
        int seconds = 0;    // distinct second segments
        int lastFirst = -1; // the last first segment counted (running segment number)
    };
    bool allowedFirst(const QString &code) const;
    bool allowedSecond(const QString &code) const;
    int codeId(const QString &code);
    // Makes room in m_dense for the code numbers given so far.
    void growDense();
    const PairCounts &countsOf(int first, int second) const;

    SequenceOptions m_options;

    std::vector<int> m_counts;                  // segments of each code, by code number
    mutable std::map<QString, int> m_frequency; // m_counts in code order, made when asked
    mutable bool m_frequencyDirty = false;
    std::vector<QString> m_codes;
    QHash<QString, int> m_codeIds;
    std::vector<char> m_isFirst;  // by code number: a chosen first code
    std::vector<char> m_isSecond; // by code number: a chosen second code
    std::vector<int> m_events;    // by code number: hits with it as first code
    // The counts of the pairs: at [first * m_stride + second] for code numbers below
    // DenseCodes, else found through m_sparseIndex (index in m_sparse + 1).
    static constexpr int DenseCodes = 1024;
    std::vector<PairCounts> m_dense;
    int m_stride = 0;
    std::vector<PairCounts> m_sparse;
    QHash<quint64, int> m_sparseIndex;
    std::vector<std::pair<int, int>> m_found; // the pairs, in the order first found
    int m_serial = 0;                         // running number of the documents' segments
    // Scratch of one document.
    std::vector<int> m_ends; // the heap of segment ends of one search
    std::vector<int> m_ids, m_stored, m_order;
    struct KnownCode {
        const QChar *data;
        qsizetype size;
        int id;
    };
    std::vector<KnownCode> m_known;                     // code strings of the document met so far
    std::vector<int> m_secondHead;                      // per segment: its first link, -1 for none
    std::vector<std::pair<quint64, int>> m_secondLinks; // pair counted for a second segment, next link
    RecordList<SequenceSegment> m_segments;
    RecordList<SequenceHit> m_hits;
};

class DbfTable;

// Runs the search over the walk's document fields of the filtered cases (fields, threads,
// progress, stop, access and records of the walk; text and words are not read), each document
// parsed once. Returns false when stopped.
bool SearchSequencesInTable(DbfTable &table, const CodingWalkOptions &walk, CodeSequenceSearch &search);

// The coded texts of segments, read again from their documents (each document once), as the
// editor selects them: texts[k] for segments[k], empty where the document no longer holds it.
std::vector<QString> ReadSegmentTexts(DbfTable &table, const std::vector<SequenceSegment> &segments);

// The z value and the probability of k or more (k above the expectation) or k or fewer
// successes in n trials of probability p; z is MissingDouble when it cannot be computed, and a
// probability the binomial cannot give falls back on the normal tail of z.
void SequenceTest(int k, int n, double p, double &z, double &probability);

} // namespace corvanel
