#pragma once
// Counts of chosen codes turned into numeric variables of every case: per case and code the
// occurrence, the number of codings, the words of the coded text or the rate per 1,000 words of
// the case's chosen documents.
//
// CaseCodeCounter computes one case's values from its documents; PlanComputedVariables decides
// which variables are created and which replaced; ComputeVariablesInTable does the whole job on
// the open case table (add the fields, walk every case with the filter off, store the values,
// describe the variables).

#include "analysis/walk/CodingWalk.h"
#include "platform/table/DbfTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace corvanel
{

enum class ComputeStatistic { Occurrence = 0, Frequency = 1, WordCount = 2, Rate = 3 };

// The statistic's text as its chooser shows it.
QString ComputeStatisticText(ComputeStatistic statistic);

// The variables of codeCount codes: the name itself for one code, name + "1" ... name + n for more.
QStringList ComputeTargetNames(const QString &name, int codeCount);

class CaseCodeCounter
{
  public:
    // codes: the chosen codes (compared without regard to case).
    CaseCodeCounter(const QStringList &codes, ComputeStatistic statistic);
    CaseCodeCounter(const CaseCodeCounter &) = delete; // m_seen points into m_codeIndex
    CaseCodeCounter &operator=(const CaseCodeCounter &) = delete;
    // Starts a new case.
    void reset();
    // Adds one document of the case (codings the coder may not see already dropped; the words
    // of the codings are needed for the word count and the rate).
    void addDocument(const AnalysisDocument &document);
    // One value per chosen code; MissingDouble for a rate of a case without words.
    std::vector<double> values() const;

  private:
    const std::vector<int> *places(const QString &code);

    std::map<QString, std::vector<int>> m_codeIndex; // upper-case code -> places
    // The codes met so far as written -> their places (nullptr: not a chosen code), so that a
    // code is upper-cased once and not at every coding.
    QHash<QString, const std::vector<int> *> m_seen;
    ComputeStatistic m_statistic;
    std::vector<long long> m_counts;
    long long m_words = 0;
};

// What computing into the target names would do to the table.
struct ComputePlan {
    QStringList create;   // names without a field
    QStringList replace;  // double fields of those names
    QString refused;      // the first name held by a field of another kind ('' when none)
    bool tooMany = false; // the table cannot hold the fields to create
};
// limit: the most fields a table holds.
ComputePlan PlanComputedVariables(const DbfTable &table, const QStringList &targets, int limit = 255);

// The job on the open table, after the plan was accepted: every case is walked first (the
// filter switched off for the walk and back on) and its values computed; then the fields of
// plan.create are added and the values written in the same pass (addFieldsFilled: the project's
// restructure, which reopens the table, calling fill for every record and writing dictionary;
// called with nothing to create too, when plan.replace is not empty, as one rewrite of the table;
// the project's dictionary with the new variables and their descriptions, in the same step as
// the table, so that a stop leaves the old table and dictionary or the new ones), or, without
// it, through addFields and then case by case. Each variable's description becomes
// "<statistic> of <code>". walk hands every case's documents (any
// order inside the case) to its sink; storeFailed gets, once per variable that could not be
// stored in some case, its name and the number of such cases. Deleted records are left as they
// are. Returns the number of cases written.
struct ComputeJob {
    QStringList codes;
    QStringList targets;
    ComputeStatistic statistic = ComputeStatistic::Occurrence;
    std::function<void(const DbfTable::RecordFill &fill, const QByteArray &dictionary)> addFieldsFilled;
    std::function<void()> addFields;
    std::function<void(const std::function<void(AnalysisDocument &&)> &sink)> walk;
    std::function<void(const QString &name, int cases)> storeFailed;
};
int ComputeVariablesInTable(DbfTable &table, const ComputePlan &plan, const ComputeJob &job);

} // namespace corvanel
