#include "analysis/compute/ComputedVariables.h"

#include "analysis/numeric/Missing.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/VariableDictionary.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace corvanel
{

QString ComputeStatisticText(ComputeStatistic statistic)
{
    switch (statistic) {
    case ComputeStatistic::Occurrence:
        return QCoreApplication::translate("corvanel::TComputeVarDlg", "Occurrence");
    case ComputeStatistic::Frequency:
        return QCoreApplication::translate("corvanel::TComputeVarDlg", "Frequency");
    case ComputeStatistic::WordCount:
        return QCoreApplication::translate("corvanel::TComputeVarDlg", "Word count");
    case ComputeStatistic::Rate:
        return QCoreApplication::translate("corvanel::TComputeVarDlg", "Rate per 1000 words");
    }
    return QString();
}

QStringList ComputeTargetNames(const QString &name, int codeCount)
{
    if (codeCount == 1)
        return {name};
    QStringList names;
    for (int i = 1; i <= codeCount; ++i)
        names << name + QString::number(i);
    return names;
}

CaseCodeCounter::CaseCodeCounter(const QStringList &codes, ComputeStatistic statistic)
    : m_statistic(statistic), m_counts(std::size_t(codes.size()), 0)
{
    for (int i = 0; i < codes.size(); ++i)
        m_codeIndex[codes.at(i).toUpper()].push_back(i);
}

void CaseCodeCounter::reset()
{
    std::fill(m_counts.begin(), m_counts.end(), 0);
    m_words = 0;
}

const std::vector<int> *CaseCodeCounter::places(const QString &code)
{
    const auto seen = m_seen.constFind(code);
    if (seen != m_seen.cend())
        return *seen;
    const auto it = m_codeIndex.find(code.toUpper());
    const std::vector<int> *found = it == m_codeIndex.end() ? nullptr : &it->second;
    m_seen.insert(code, found);
    return found;
}

void CaseCodeCounter::addDocument(const AnalysisDocument &document)
{
    m_words += document.words;
    const bool byWords = m_statistic == ComputeStatistic::WordCount || m_statistic == ComputeStatistic::Rate;
    for (const AnalysisSegment &s : document.segments) {
        // A coding's name holds ":"; the code is the text before it, so the colon is most often
        // found right after the code without a search.
        const bool colonAfterCode = s.name.size() > s.code.size() && s.name.at(s.code.size()) == u':';
        if (!colonAfterCode && !s.name.contains(QLatin1Char(':')))
            continue;
        const std::vector<int> *found = places(s.code);
        if (!found)
            continue;
        for (int place : *found)
            m_counts[std::size_t(place)] += byWords ? s.words : 1;
    }
}

std::vector<double> CaseCodeCounter::values() const
{
    std::vector<double> result;
    result.reserve(m_counts.size());
    for (long long count : m_counts) {
        switch (m_statistic) {
        case ComputeStatistic::Occurrence:
            result.push_back(count >= 1 ? 1 : 0);
            break;
        case ComputeStatistic::Frequency:
        case ComputeStatistic::WordCount:
            result.push_back(double(count));
            break;
        case ComputeStatistic::Rate:
            result.push_back(m_words > 0 ? double(count) / double(m_words) * 1000 : MissingDouble);
            break;
        }
    }
    return result;
}

ComputePlan PlanComputedVariables(const DbfTable &table, const QStringList &targets, int limit)
{
    ComputePlan plan;
    for (const QString &name : targets) {
        const int field = table.fieldIndex(name);
        if (field < 0) {
            plan.create << name;
        } else if (table.field(field).type == FieldType::Float && table.field(field).dbfType == 'B') {
            plan.replace << name;
        } else {
            plan.refused = name;
            return plan;
        }
    }
    plan.tooMany = table.fieldCount() + plan.create.size() > limit;
    return plan;
}

namespace
{

// Every case's values, by record number: one row of one value per code.
class CaseValues
{
  public:
    CaseValues(int records, const QStringList &codes, ComputeStatistic statistic)
        : m_width(std::size_t(codes.size())), m_records(records)
    {
        // A case the walk does not hand over (no document) takes the values of a case without
        // codings.
        const std::vector<double> none = CaseCodeCounter(codes, statistic).values();
        m_values.reserve(std::size_t(records) * m_width);
        for (int r = 0; r < records; ++r)
            m_values.insert(m_values.end(), none.begin(), none.end());
    }
    int records() const { return m_records; }
    std::size_t width() const { return m_width; }
    void set(int recNo, const std::vector<double> &row)
    {
        if (recNo >= 1 && recNo <= m_records)
            std::copy(row.begin(), row.end(),
                      m_values.begin() + std::ptrdiff_t(std::size_t(recNo - 1) * m_width));
    }
    const double *row(int recNo) const { return m_values.data() + std::size_t(recNo - 1) * m_width; }

  private:
    std::size_t m_width;
    int m_records;
    std::vector<double> m_values;
};

// Stores the values of the case in the record being edited or appended, counting failures per
// variable.
void StoreCase(DbfTable &table, const std::vector<int> &fields, const double *row, std::size_t width,
               std::vector<int> &failures)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        try {
            if (fields[i] < 0 || i >= width)
                throw std::runtime_error("no field");
            table.setValue(fields[i], row[i]);
        } catch (const std::exception &) {
            ++failures[i];
        }
    }
}

std::vector<int> TargetFields(const DbfTable &table, const QStringList &targets)
{
    std::vector<int> fields;
    for (const QString &name : targets)
        fields.push_back(table.fieldIndex(name));
    return fields;
}

// Each target's description.
void describe(const ComputeJob &job)
{
    for (int i = 0; i < job.targets.size() && i < job.codes.size(); ++i)
        if (VariableRef v = FindVariable(job.targets.at(i)))
            v->ShortDescription =
                ComputeStatisticText(job.statistic) + QStringLiteral(" of ") + job.codes.at(i);
}

// The dictionary as it stands once the job is done: the variables to create added as opening
// the table adds a field the dictionary does not list (a number field of 8 bytes), every
// target described. The dictionary in memory is left as it is.
QByteArray dictionaryAfter(const ComputePlan &plan, const ComputeJob &job)
{
    const QList<VariableRef> saved = VarList;
    const VariableRef current = CurrentVariable;
    QList<VariableRef> copy;
    for (const VariableRef &v : saved)
        copy.append(v ? std::make_shared<VariableInfo>(*v) : v);
    VarList = copy;
    for (const QString &name : plan.create)
        AddVariable(name, FieldTypeNumber(FieldType::Float), 8, 2);
    describe(job);
    const QByteArray bytes = DictionaryBytes();
    VarList = saved;
    CurrentVariable = current;
    return bytes;
}

} // namespace

int ComputeVariablesInTable(DbfTable &table, const ComputePlan &plan, const ComputeJob &job)
{
    // The walk comes first, so that a restructure that adds fields writes every record once,
    // with its values. Every case is filled: the filter is off for the walk and back on
    // afterwards.
    CaseValues values(table.recordCount(), job.codes, job.statistic);
    {
        CaseCodeCounter counter(job.codes, job.statistic);
        int currentCase = -1;
        const bool wasFiltered = table.filtered();
        table.setFiltered(false);
        try {
            job.walk([&](AnalysisDocument &&document) {
                if (document.recNo != currentCase) {
                    if (currentCase >= 0)
                        values.set(currentCase, counter.values());
                    counter.reset();
                    currentCase = document.recNo; // documents of one case arrive together
                }
                counter.addDocument(document);
            });
            if (currentCase >= 0)
                values.set(currentCase, counter.values());
        } catch (...) {
            table.setFiltered(wasFiltered);
            throw;
        }
        table.setFiltered(wasFiltered);
    }

    std::vector<int> failures(std::size_t(job.targets.size()), 0);
    int written = 0;
    bool stored = false;
    // New fields come in with their values and the dictionary that describes them, in one step;
    // fields that are only replaced take their values the same way (a rewrite of the table that
    // adds nothing), so that every case is written once, in bulk, and a stop midway leaves the
    // table of before whole.
    bool withDictionary = false;
    if ((!plan.create.isEmpty() || !plan.replace.isEmpty()) && job.addFieldsFilled) {
        std::vector<int> fields;
        int calls = 0;
        const QByteArray dictionary = dictionaryAfter(plan, job);
        job.addFieldsFilled(
            [&](int recNo, DbfTable &record) {
                if (calls++ == 0)
                    fields = TargetFields(record, job.targets);
                if (recNo < 1 || recNo > values.records() || record.isDeleted())
                    return;
                StoreCase(record, fields, values.row(recNo), values.width(), failures);
                ++written;
            },
            dictionary);
        withDictionary = true;
        // A restructure that did not hand every record over leaves the values to the walk below.
        stored = calls == values.records() && table.recordCount() == values.records();
        if (!stored) {
            std::fill(failures.begin(), failures.end(), 0);
            written = 0;
        }
    } else if (!plan.create.isEmpty() && job.addFields) {
        job.addFields();
    }

    if (!stored) {
        const std::vector<int> fields = TargetFields(table, job.targets);
        // The record pointer moves without showing every case; the filter is off so that every
        // case is reached.
        const bool wasBusy = RecordWalkBusy;
        const bool wasFiltered = table.filtered();
        RecordWalkBusy = true;
        table.setFiltered(false);
        try {
            const int records = qMin(table.recordCount(), values.records());
            for (int recNo = 1; recNo <= records; ++recNo) {
                table.go(recNo);
                if (table.isDeleted())
                    continue;
                table.edit();
                StoreCase(table, fields, values.row(recNo), values.width(), failures);
                table.post();
                ++written;
            }
        } catch (...) {
            RecordWalkBusy = wasBusy;
            table.setFiltered(wasFiltered);
            throw;
        }
        RecordWalkBusy = wasBusy;
        table.setFiltered(wasFiltered);
    }
    if (job.storeFailed)
        for (std::size_t i = 0; i < failures.size(); ++i)
            if (failures[i] > 0)
                job.storeFailed(job.targets.at(int(i)), failures[i]);

    describe(job);
    // The dictionary went in with the table; otherwise it is written now.
    if (!withDictionary)
        SaveStructure();
    return written;
}

} // namespace corvanel
