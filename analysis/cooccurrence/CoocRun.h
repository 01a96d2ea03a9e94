#pragma once
// One computation of the co-occurrence window, without the window: documents come in record
// order (from the walk over the cases), then finish() computes the similarities, the
// clustering, the leaf order and the merge steps, and leaves the temporary files.

#include "analysis/cooccurrence/Clustering.h"
#include "analysis/cooccurrence/Similarity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvanel
{

struct CoocOptions {
    bool codes = true; // codes, else cases
    QStringList chosenCodes;
    CoocIndicator indicator = CoocIndicator::WithinCase;
    int windowParagraphs = 5;
    CoocCoefficient coefficient = CoocCoefficient::Jaccard;
    ProfileData data = ProfileData::Frequencies;
};

// A coding of a document as the walk hands it over.
struct CoocInputSegment {
    QString code;
    int startPos = 0, endPos = 0, startPara = 0, endPara = 0;
    int words = 0;
};
struct CoocInputDocument {
    int recNo = 0;
    long long words = 0; // the document's word count
    std::vector<CoocInputSegment> segments;
};

enum class CoocStatus { Done, Stopped, TooFewCodes, NoCodeFound, NotEnoughCases };

struct CoocOutcome {
    CoocStatus status = CoocStatus::Done;
    SimilarityResult result;
    ClusterTree tree;
    QStringList steps; // the merge-step lines
    int suggestedClusters = 1;
};

class CoocRun
{
  public:
    explicit CoocRun(const CoocOptions &options);
    ~CoocRun();

    // False when fewer than two codes are chosen (nothing can be computed).
    bool valid() const;
    void addDocument(const CoocInputDocument &document);
    // Records that hold a chosen coding, so far (cases).
    std::vector<int> caseRecords() const;

    struct Hooks {
        std::function<QString(int recNo)> caseLabel; // cases: the description of a record
        std::function<void(int percent)> progress;   // 0 hides
        std::function<bool()> stop;
        QString folder; // where the files go ('' writes none)
        char decimalPoint = '.';
        int threads = 0;
    };
    CoocOutcome finish(const Hooks &hooks);

  private:
    void flushRecord();
    CoocOptions m_options;
    std::unique_ptr<CodeCooccurrence> m_cooc;
    // Cases: the chosen codings of each record, kept until the labels are asked.
    struct RecordCodings {
        int recNo = 0;
        long long words = 0;
        std::vector<std::vector<CoocSegment>> documents;
        bool any = false;
    };
    std::vector<RecordCodings> m_records;
    RecordCodings m_current;
    std::unique_ptr<CaseProfiles> m_profileCodes; // code look-up for cases
    QHash<QString, int> m_exact;                  // code names as met -> index (-1: not chosen)
    int codeOf(const QString &code);
};

} // namespace corvanel
