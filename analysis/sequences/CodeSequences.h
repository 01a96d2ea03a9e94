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

#include <map>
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

// A segment that takes part in an accepted pair.
struct SequenceSegment {
    int recNo = 0;
    int field = -1;
    int code = -1; // index in CodeSequenceSearch::codes()
    int startPos = 0;
    int endPos = 0;
    QString name; // the coding's bookmark name
    QString text; // the coded text as read
};

// One accepted pair of segments: indexes in CodeSequenceSearch::segments().
struct SequenceHit {
    int first = -1;
    int second = -1;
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

    // Finds the pairs of one document. gaps is needed for the character and word distances.
    void addDocument(const AnalysisDocument &document, const DocumentGaps *gaps = nullptr);
    // The frequency list, one line per pair found, in the order of "code A, tab, code B" without
    // regard to case.
    std::vector<SequencePair> pairs() const;

    const std::vector<SequenceHit> &hits() const { return m_hits; }
    const std::vector<SequenceSegment> &segments() const { return m_segments; }
    const QString &code(int index) const { return m_codes[std::size_t(index)]; }
    // Segments of each code over all documents read (every segment, whatever the chosen codes).
    const std::map<QString, int> &codeFrequencies() const;
    int secondCodeTotal() const;

  private:
    bool allowedFirst(const QString &code) const;
    bool allowedSecond(const QString &code) const;
    int codeId(const QString &code);

    SequenceOptions m_options;
    int frequency(const QString &code) const;

    std::vector<int> m_counts;                  // segments of each code, by code number
    mutable std::map<QString, int> m_frequency; // m_counts in code order, made when asked
    mutable bool m_frequencyDirty = false;
    std::vector<QString> m_codes;
    QHash<QString, int> m_codeIds;
    std::vector<char> m_isFirst;  // by code number: a chosen first code
    std::vector<char> m_isSecond; // by code number: a chosen second code
    std::vector<int> m_ends;      // the heap of segment ends of one search
    std::vector<SequenceSegment> m_segments;
    std::vector<SequenceHit> m_hits;
};

// The z value and the probability of k or more (k above the expectation) or k or fewer
// successes in n trials of probability p; z is MissingDouble when it cannot be computed, and a
// probability the binomial cannot give falls back on the normal tail of z.
void SequenceTest(int k, int n, double p, double &z, double &probability);

} // namespace corvanel
