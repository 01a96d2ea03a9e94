#pragma once
// How far two to ten coders agree in coding the same documents.
//
// AgreementData collects, document by document, the codings of the chosen coders: the overlap
// groups of each document (found by a sort and a sweep), the agreement and disagreement weights
// of the "segments must overlap" criterion, the per-case counts and words of every coder, and
// one row per coding for the segment list. ComputeAgreementTable then turns the collected data
// into the table of one criterion and one statistic without reading any document again, so a
// change of criterion or statistic is cheap.
//
// Per case, the coders are those of all its documents that two or more chosen coders coded, and
// the case's words are the sum of those documents' words.

#include "analysis/walk/CodingWalk.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace corvanel
{

inline constexpr int MaxAgreementCoders = 10;

enum class AgreementCriterion { Presence = 0, Frequency = 1, Importance = 2, Overlap = 3 };
enum class AgreementStatisticKind { FreeMarginal = 0, ScottsPi = 1, Alpha = 2 };

// The statistic from the agreement weight on absence, on presence and the disagreement weight;
// MissingDouble when a denominator is zero.
double AgreementStatistic(AgreementStatisticKind kind, double absent, double present, double disagree);

// How much two segments [s1, e1) and [s2, e2) overlap, in percent: 0 when they share no
// character, else the shorter length over the span from the smaller start to the larger end.
double SegmentOverlapPercent(int s1, int e1, int s2, int e2);

// One coding of a chosen coder in a document that two or more chosen coders coded.
struct AgreementSegment {
    int recNo = 0;
    int field = -1;
    int startPos = 0;
    int endPos = 0;
    int code = -1;                 // index in AgreementData::codes()
    int coder = -1;                // index in AgreementData::coders()
    int group = 0;                 // overlap group number
    QString name;                  // the coding's bookmark name
    QString text;                  // the coded text as read
    std::vector<int> agreeWith;    // coders of the other members of its group (repeats kept)
    std::vector<int> disagreeWith; // the document's coders missing from its group
};

// One case and code that a chosen coder used in a shared document.
struct CaseCodeData {
    std::uint32_t coders = 0; // bit i: chosen coder i coded one of the case's shared documents
    int documentWords = 0;    // words of the case's shared documents
    std::array<int, MaxAgreementCoders> counts{};
    std::array<int, MaxAgreementCoders> words{};
};

struct AgreementTable;
class AgreementData;
AgreementTable ComputeAgreementTable(const AgreementData &data, AgreementCriterion criterion,
                                     AgreementStatisticKind statistic, AgreementTable previous);

class AgreementData
{
  public:
    // codes: every code of the codebook (kept sorted without regard to case); coders: the chosen
    // coders in order (at most MaxAgreementCoders); overlapPercent: the threshold of the overlap
    // groups.
    AgreementData(const QStringList &codes, const QStringList &coders, double overlapPercent);

    // Examines one document: keeps the codings of known codes by chosen coders (both compared
    // without regard to case) and, when two or more chosen coders coded it, groups them.
    void addDocument(const AnalysisDocument &document);

    const QStringList &codes() const { return m_codes; }
    const QStringList &coders() const { return m_coders; }
    // The overlap criterion's weights of each code.
    double agree(int code) const { return m_agree[std::size_t(code)]; }
    double disagree(int code) const { return m_disagree[std::size_t(code)]; }
    const std::vector<AgreementSegment> &segments() const { return m_segments; }
    // Keyed by record number and code index; the coders and words are the case's own.
    std::map<std::pair<int, int>, CaseCodeData> caseCodes() const;
    // Record numbers of the cases with at least one recorded coding, ascending.
    std::vector<int> cases() const;
    int groupCount() const { return m_groupCounter; }

  private:
    friend AgreementTable ComputeAgreementTable(const AgreementData &, AgreementCriterion,
                                                AgreementStatisticKind, AgreementTable);
    int codeIndex(const QString &code) const;
    int coderIndex(const QString &coder) const;

    QStringList m_codes;
    QStringList m_coders;
    std::map<QString, int> m_codeByKey;
    double m_threshold = 90;
    std::vector<double> m_agree;
    std::vector<double> m_disagree;
    std::vector<AgreementSegment> m_segments;
    std::map<std::pair<int, int>, CaseCodeData> m_caseCodes;
    struct CaseTotals {
        std::uint32_t coders = 0;
        int words = 0;
    };
    std::map<int, CaseTotals> m_cases;
    int m_groupCounter = 0;

    // The case-code entries as one flat list, made once after the collection so that every
    // table is a sweep over it: entries in the order of record number and code (the order the
    // weights are summed in), with the case's coders and words filled in; the stretches of the
    // cases in the order of their record numbers as text (the order of the case list); and the
    // number of cases each code was recorded in.
    struct CaseStretch {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    struct FlatEntries {
        bool valid = false;
        std::vector<std::pair<int, int>> keys;
        std::vector<CaseCodeData> entries;
        std::vector<CaseStretch> listOrder;
        std::vector<int> recordsOfCode;
    };
    const FlatEntries &flat() const;
    mutable FlatEntries m_flat;
};

// One line of the agreement table.
struct AgreementRow {
    int code = -1; // -1 for the TOTAL row
    double absent = 0;
    double present = 0;
    double disagree = 0;
    double percent = 0;   // MissingDouble when it cannot be computed
    double statistic = 0; // MissingDouble when it cannot be computed
};

// One line of the coded-case list (the first three criteria).
struct AgreementCaseRow {
    int recNo = 0;
    int code = -1;
    // Per chosen coder: MissingDouble when the coder did not code the case's documents, else
    // the coder's value (1/0 for presence, the count, or the percent of words; MissingDouble
    // also when the documents have no words).
    std::array<double, MaxAgreementCoders> values{};
    double percent = 0; // the case's agreement on the code; MissingDouble when undefined
};

struct AgreementTable {
    std::vector<AgreementRow> rows; // one per code met in a shared document, in code order
    AgreementRow total;
    std::vector<AgreementCaseRow> caseRows; // empty for the overlap criterion
};

// previous: a table this one may take the place of (the window's table before a change of
// criterion or statistic). Its storage is filled again instead of fresh memory being taken for
// hundreds of thousands of case rows; its contents do not matter.
AgreementTable ComputeAgreementTable(const AgreementData &data, AgreementCriterion criterion,
                                     AgreementStatisticKind statistic, AgreementTable previous = {});

} // namespace corvanel
