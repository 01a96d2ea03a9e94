#include "analysis/compute/ComputedVariables.h"

#include "analysis/numeric/Missing.h"
#include "platform/table/DbfTable.h"
#include "store/Globals.h"
#include "store/VariableDictionary.h"

#include <QCoreApplication>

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
        if (!s.name.contains(QLatin1Char(':')))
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

int ComputeVariablesInTable(DbfTable &table, const ComputePlan &plan, const ComputeJob &job)
{
    if (!plan.create.isEmpty() && job.addFields)
        job.addFields();

    // Every case is filled: the filter is off for the walk and back on afterwards.
    std::map<int, std::vector<double>> values;
    CaseCodeCounter counter(job.codes, job.statistic);
    int currentCase = -1;
    const auto flush = [&]() {
        if (currentCase >= 0)
            values[currentCase] = counter.values();
    };
    const bool wasFiltered = table.filtered();
    table.setFiltered(false);
    try {
        job.walk([&](AnalysisDocument &&document) {
            if (document.recNo != currentCase) {
                flush();
                counter.reset();
                const auto known = values.find(document.recNo);
                currentCase = document.recNo;
                if (known != values.end())
                    values.erase(known); // documents of one case arrive together
            }
            counter.addDocument(document);
        });
        flush();
    } catch (...) {
        table.setFiltered(wasFiltered);
        throw;
    }

    std::vector<int> fields;
    for (const QString &name : job.targets)
        fields.push_back(table.fieldIndex(name));
    std::vector<int> failures(fields.size(), 0);
    const std::vector<double> empty = CaseCodeCounter(job.codes, job.statistic).values();
    int written = 0;
    // The record pointer moves without showing every case.
    const bool wasBusy = RecordWalkBusy;
    RecordWalkBusy = true;
    try {
        for (int recNo = 1; recNo <= table.recordCount(); ++recNo) {
            table.go(recNo);
            if (table.isDeleted())
                continue;
            const auto it = values.find(recNo);
            const std::vector<double> &row = it == values.end() ? empty : it->second;
            table.edit();
            for (std::size_t i = 0; i < fields.size(); ++i) {
                try {
                    if (fields[i] < 0)
                        throw std::runtime_error("no field");
                    table.setValue(fields[i], row[i]);
                } catch (const std::exception &) {
                    ++failures[i];
                }
            }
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
    if (job.storeFailed)
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (failures[i] > 0)
                job.storeFailed(job.targets.at(int(i)), failures[i]);

    for (int i = 0; i < job.targets.size() && i < job.codes.size(); ++i)
        if (VariableRef v = FindVariable(job.targets.at(i)))
            v->ShortDescription =
                ComputeStatisticText(job.statistic) + QStringLiteral(" of ") + job.codes.at(i);
    SaveStructure();
    return written;
}

} // namespace corvanel
