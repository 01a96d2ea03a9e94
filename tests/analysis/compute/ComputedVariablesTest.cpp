#include "analysis/compute/ComputedVariables.h"

#include "analysis/numeric/Missing.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/table/SwapJournal.h"
#include "store/schema/VariableDictionary.h"
#include "support/ForkedRun.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

AnalysisSegment Seg(const QString &name, int words)
{
    AnalysisSegment s;
    s.name = name;
    s.code = name.section(QLatin1Char(':'), 0, 0);
    s.words = words;
    return s;
}

AnalysisDocument Doc(int words, std::vector<AnalysisSegment> segments)
{
    AnalysisDocument d;
    d.recNo = 1;
    d.words = words;
    d.segments = std::move(segments);
    return d;
}

// Five cases named "case 1".."case 5" in a new table at path, the fourth deleted; the table is
// left open.
void OpenFiveCases(DbfTable &table, const QString &path)
{
    DbfTable::createFromDefinitions(path, "NAME,C,20,0;");
    table.setFileName(path);
    table.open();
    for (int i = 1; i <= 5; ++i) {
        table.append();
        table.setValue(0, QStringLiteral("case %1").arg(i));
        table.post();
    }
    table.go(4);
    table.deleteRecord();
}

} // namespace

TEST(ComputedVariablesTest, ValuesOfEachStatistic)
{
    // Two documents of one case; "work" is found without regard to case, a name without ":"
    // holds no code, and "Leisure" is never coded.
    const std::vector<AnalysisDocument> docs{
        Doc(400, {Seg("Work:1&ann%1", 10), Seg("Family:1&ann%2", 4), Seg("work:1&bob%3", 6)}),
        Doc(100, {Seg("Work:1&ann%4", 5), Seg("Work", 50)}),
    };
    struct Case {
        ComputeStatistic statistic;
        std::vector<double> expected; // Work, Family, Leisure
    };
    const Case cases[] = {
        {ComputeStatistic::Occurrence, {1, 1, 0}},
        {ComputeStatistic::Frequency, {3, 1, 0}},
        {ComputeStatistic::WordCount, {21, 4, 0}},
        {ComputeStatistic::Rate, {21.0 / 500 * 1000, 4.0 / 500 * 1000, 0}},
    };
    for (const Case &c : cases) {
        CaseCodeCounter counter({"Work", "Family", "Leisure"}, c.statistic);
        for (const AnalysisDocument &d : docs)
            counter.addDocument(d);
        EXPECT_EQ(counter.values(), c.expected) << int(c.statistic);
        // A new case starts from nothing: no words gives no rate.
        counter.reset();
        counter.addDocument(Doc(0, {}));
        const double none = c.statistic == ComputeStatistic::Rate ? MissingDouble : 0;
        EXPECT_EQ(counter.values(), std::vector<double>(3, none)) << int(c.statistic);
    }
}

TEST(ComputedVariablesTest, TargetNames)
{
    EXPECT_EQ(ComputeTargetNames("WORKFREQ", 1), QStringList{"WORKFREQ"});
    EXPECT_EQ(ComputeTargetNames("CODE", 3), (QStringList{"CODE1", "CODE2", "CODE3"}));
}

TEST(ComputedVariablesTest, PlanCreatesReplacesOrRefuses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CASES.DBF");
    DbfTable::createFromDefinitions(path, "NAME,C,20,0;AGE,I,4,0;SCORE,DOUBLE,8,0;");
    DbfTable table;
    table.setFileName(path);
    table.open();
    struct Case {
        QStringList targets;
        int limit;
        QStringList create, replace;
        QString refused;
        bool tooMany;
    };
    const Case cases[] = {
        {{"NEW1", "NEW2"}, 255, {"NEW1", "NEW2"}, {}, {}, false},
        {{"score"}, 255, {}, {"score"}, {}, false},
        {{"NEW1", "AGE"}, 255, {"NEW1"}, {}, "AGE", false},
        {{"NAME"}, 255, {}, {}, "NAME", false},
        {{"NEW1", "NEW2"}, 4, {"NEW1", "NEW2"}, {}, {}, true},
        {{"NEW1", "SCORE"}, 4, {"NEW1"}, {"SCORE"}, {}, false},
    };
    for (const Case &c : cases) {
        const ComputePlan plan = PlanComputedVariables(table, c.targets, c.limit);
        EXPECT_EQ(plan.refused, c.refused) << c.targets.join(",").toStdString();
        if (!c.refused.isEmpty())
            continue;
        EXPECT_EQ(plan.create, c.create) << c.targets.join(",").toStdString();
        EXPECT_EQ(plan.replace, c.replace) << c.targets.join(",").toStdString();
        EXPECT_EQ(plan.tooMany, c.tooMany) << c.targets.join(",").toStdString();
    }
}

TEST(ComputedVariablesTest, AFailingVariableIsReportedOncePerVariable)
{
    // Five cases, one deleted; the job asks for three variables but the table only gets two of
    // them, so the third cannot be stored in any case: one report with the count of the cases
    // written, while the other variables are filled as usual.
    QTemporaryDir dir;
    const QString path = dir.filePath("CASES.DBF");
    DbfTable table;
    OpenFiveCases(table, path);

    ComputeJob job;
    job.codes = {"Work", "Family", "Leisure"};
    job.targets = {"CV1", "CV2", "CV3"};
    job.statistic = ComputeStatistic::Frequency;
    job.addFields = [&table] {
        table.close();
        table.restructure("CV1,DOUBLE,8,0;CV2,DOUBLE,8,0;", QString(), QString());
        table.open();
    };
    job.walk = [](const std::function<void(AnalysisDocument &&)> &sink) {
        AnalysisDocument first =
            Doc(10, {Seg("Work:1&ann%1", 1), Seg("Work:1&ann%2", 1), Seg("Leisure:1&a%3", 1)});
        first.recNo = 1;
        sink(std::move(first));
        AnalysisDocument third = Doc(10, {Seg("Family:1&ann%1", 1)});
        third.recNo = 3;
        sink(std::move(third));
    };
    std::vector<std::pair<QString, int>> reports;
    job.storeFailed = [&reports](const QString &name, int cases) { reports.emplace_back(name, cases); };
    const ComputePlan plan = PlanComputedVariables(table, job.targets);
    ASSERT_EQ(plan.create, (QStringList{"CV1", "CV2", "CV3"}));
    EXPECT_EQ(ComputeVariablesInTable(table, plan, job), 4);
    EXPECT_EQ(reports, (std::vector<std::pair<QString, int>>{{"CV3", 4}}));

    // The variables that could be stored hold every case's counts (a case without codings 0).
    const int cv1 = table.fieldIndex("CV1");
    const int cv2 = table.fieldIndex("CV2");
    ASSERT_GE(cv1, 0);
    ASSERT_GE(cv2, 0);
    const std::map<int, std::pair<double, double>> expected{
        {1, {2, 0}}, {2, {0, 0}}, {3, {0, 1}}, {5, {0, 0}}};
    for (const auto &[recNo, values] : expected) {
        table.go(recNo);
        EXPECT_EQ(table.value(cv1).toDouble(), values.first) << recNo;
        EXPECT_EQ(table.value(cv2).toDouble(), values.second) << recNo;
    }
}

TEST(ComputedVariablesTest, EveryWayOfAddingTheFieldsFillsEveryCaseOnce)
{
    // The fields added by a restructure that writes the values as it goes, by one that does not
    // pass them on (the values are then written case by case), or by a plain restructure before
    // the values: each leaves the same table. Five cases, the fourth deleted, a filter that shows
    // only the first: the walk and the writes see every case and the filter comes back.
    enum class Way { Filled, FillIgnored, AddedFirst };
    struct Case {
        const char *what;
        Way way;
    };
    const Case cases[] = {
        {"restructure writing the values", Way::Filled},
        {"restructure not passing the values on", Way::FillIgnored},
        {"fields added, then the values", Way::AddedFirst},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("CASES.DBF");
        DbfTable table;
        OpenFiveCases(table, path);
        table.setFilter("NAME = 'case 1'");
        table.setFiltered(true);

        ComputeJob job;
        job.codes = {"Work", "Family", "Leisure"};
        job.targets = {"CV1", "CV2", "CV3"};
        job.statistic = ComputeStatistic::Frequency;
        int restructures = 0;
        const auto restructure = [&](const DbfTable::RecordFill &fill) {
            ++restructures;
            // CV3 is left out: it cannot be stored in any case. Fields there already are kept.
            QString add;
            QList<QVariant> values;
            for (const QString name : {"CV1", "CV2"})
                if (table.fieldIndex(name) < 0) {
                    add += name + ",DOUBLE,8,0;";
                    values.append(QVariant(MissingDouble));
                }
            table.close();
            table.restructure(add, QString(), QString(), values, fill);
            table.open();
        };
        if (c.way == Way::Filled)
            job.addFieldsFilled = [&](const DbfTable::RecordFill &fill, const QByteArray &) {
                restructure(fill);
            };
        else if (c.way == Way::FillIgnored)
            job.addFieldsFilled = [&](const DbfTable::RecordFill &, const QByteArray &) { restructure({}); };
        else
            job.addFields = [&] { restructure({}); };
        int walks = 0;
        job.walk = [&](const std::function<void(AnalysisDocument &&)> &sink) {
            ++walks;
            EXPECT_FALSE(table.filtered());
            AnalysisDocument first =
                Doc(10, {Seg("Work:1&ann%1", 1), Seg("Work:1&ann%2", 1), Seg("Leisure:1&a%3", 1)});
            first.recNo = 1;
            AnalysisDocument firstAgain = Doc(5, {Seg("Family:2&ann%1", 1), Seg("no coding", 1)});
            firstAgain.recNo = 1;
            AnalysisDocument third = Doc(10, {Seg("family:1&ann%1", 1)});
            third.recNo = 3;
            sink(std::move(first));
            sink(std::move(firstAgain));
            sink(std::move(third));
        };
        std::vector<std::pair<QString, int>> reports;
        job.storeFailed = [&reports](const QString &name, int n) { reports.emplace_back(name, n); };
        const ComputePlan plan = PlanComputedVariables(table, job.targets);
        EXPECT_EQ(ComputeVariablesInTable(table, plan, job), 4);
        EXPECT_EQ(walks, 1);
        EXPECT_EQ(restructures, 1);
        EXPECT_EQ(reports, (std::vector<std::pair<QString, int>>{{"CV3", 4}}));
        EXPECT_TRUE(table.filtered());
        EXPECT_EQ(table.count(), 1);

        table.setFiltered(false);
        const int cv1 = table.fieldIndex("CV1");
        const int cv2 = table.fieldIndex("CV2");
        ASSERT_GE(cv1, 0);
        ASSERT_GE(cv2, 0);
        // CV1 and CV2 of every record, read past the filter.
        const auto expectValues = [&](const std::map<int, std::pair<double, double>> &values) {
            for (const auto &[recNo, pair] : values) {
                SCOPED_TRACE(recNo);
                const char *record = table.recordData(recNo);
                EXPECT_EQ(table.valueAt(record, recNo, cv1).toDouble(), pair.first);
                EXPECT_EQ(table.valueAt(record, recNo, cv2).toDouble(), pair.second);
            }
        };
        // Record 4 is deleted: it keeps the missing value the new fields start with.
        const std::map<int, std::pair<double, double>> expected{
            {1, {2, 1}}, {2, {0, 0}}, {3, {0, 1}}, {4, {MissingDouble, MissingDouble}}, {5, {0, 0}}};
        expectValues(expected);

        // Again with the same names: nothing to create, the values are replaced in one rewrite of
        // the table (or case by case, when the rewrite does not pass them on or there is none).
        reports.clear();
        const ComputePlan again = PlanComputedVariables(table, job.targets);
        EXPECT_EQ(again.create, QStringList{"CV3"});
        const ComputePlan replaceOnly = PlanComputedVariables(table, {"CV1", "CV2"});
        ASSERT_TRUE(replaceOnly.create.isEmpty());
        job.targets = {"CV1", "CV2"};
        job.codes = {"Leisure", "Work"};
        EXPECT_EQ(ComputeVariablesInTable(table, replaceOnly, job), 4);
        EXPECT_EQ(restructures, c.way == Way::AddedFirst ? 1 : 2);
        EXPECT_TRUE(reports.empty());
        const std::map<int, std::pair<double, double>> replaced{
            {1, {1, 2}}, {2, {0, 0}}, {3, {0, 0}}, {4, {MissingDouble, MissingDouble}}, {5, {0, 0}}};
        expectValues(replaced);
    }
}

// A program killed at any moment of computing two new variables (while the values are written,
// or at any step of swapping in the new table): the next open finds the table and the dictionary
// of before, or both of after, never new fields that the dictionary does not describe.
TEST(ComputedVariablesTest, AKillAtAnyStepLeavesTheTableAndTheDictionaryInStep)
{
    QTemporaryDir dir;
    const QString pristine = dir.filePath("pristine");
    const QString work = dir.filePath("work");
    ASSERT_TRUE(QDir().mkpath(pristine));
    {
        DbfTable table;
        DbfTable::createFromDefinitions(pristine + "/CASES.DBF", "NAME,C,20,0;NOTES,MEMO,10,0;");
        table.setFileName(pristine + "/CASES.DBF");
        table.open();
        for (int i = 1; i <= 6; ++i) {
            table.append();
            table.setValue(0, QStringLiteral("case %1").arg(i));
            table.setValue(1, QStringLiteral("notes of case %1").arg(i));
            table.post();
        }
        table.close();
    }
    // The dictionary as opening the project reads it: every field, the first one described.
    const auto loadDictionary = [](const DbfTable &table) {
        ClearVarList();
        for (int i = 0; i < table.fieldCount(); ++i)
            AddVariable(table.field(i).name, FieldTypeNumber(table.field(i).type), table.field(i).length, 2);
    };
    {
        DbfTable table;
        table.setFileName(pristine + "/CASES.DBF");
        table.open();
        loadDictionary(table);
        VarList.first()->ShortDescription = "Name of the case";
        ASSERT_TRUE(testutil::writeBytes(pristine + "/CASES.STR", DictionaryBytes()));
    }
    const QString described = ComputeStatisticText(ComputeStatistic::Frequency) + " of ";
    const QStringList fileNames = QDir(pristine).entryList(QDir::Files);

    int kills = 0;
    bool sawOld = false, sawNew = false, completed = false;
    // Step -1: a kill while the new table is written; then before each rename of the swap.
    for (int k = -1; k < 10 && !completed; ++k) {
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
        for (const QString &f : fileNames)
            ASSERT_TRUE(QFile::copy(pristine + "/" + f, work + "/" + f));
        const testutil::ChildEnd end = testutil::runInChild([&] {
            DbfTable table;
            table.setFileName(work + "/CASES.DBF");
            table.open();
            loadDictionary(table);
            VarList.first()->ShortDescription = "Name of the case";
            SwapJournal::setTestHook([k](int step) {
                if (step == k)
                    testutil::killNow();
            });
            ComputeJob job;
            job.codes = {"Work", "Family"};
            job.targets = {"CV1", "CV2"};
            job.statistic = ComputeStatistic::Frequency;
            job.addFieldsFilled = [&](const DbfTable::RecordFill &fill, const QByteArray &dictionary) {
                table.close();
                table.restructure("CV1,DOUBLE,8,0;CV2,DOUBLE,8,0;", QString(), QString(),
                                  {QVariant(MissingDouble), QVariant(MissingDouble)},
                                  [&](int recNo, DbfTable &record) {
                                      if (k == -1 && recNo == 4)
                                          testutil::killNow();
                                      fill(recNo, record);
                                  },
                                  {{work + "/CASES.STR", dictionary}});
                table.open();
            };
            job.walk = [](const std::function<void(AnalysisDocument &&)> &sink) {
                for (int rec = 1; rec <= 6; ++rec) {
                    AnalysisDocument d = Doc(10, {Seg("Work:1&ann%1", 1), Seg("Family:1&ann%2", 1)});
                    d.recNo = rec;
                    sink(std::move(d));
                }
            };
            ComputeVariablesInTable(table, PlanComputedVariables(table, job.targets), job);
        });
        ASSERT_NE(end, testutil::ChildEnd::Failed) << "step " << k;
        if (end == testutil::ChildEnd::Killed)
            ++kills;
        else
            completed = true;

        // The next open.
        DbfTable table;
        table.setFileName(work + "/CASES.DBF");
        ASSERT_NO_THROW(table.open()) << "killed at step " << k;
        const QString dictionary = QString::fromLatin1(testutil::readBytes(work + "/CASES.STR"));
        if (table.fieldIndex("CV1") < 0) {
            sawOld = true;
            EXPECT_EQ(table.fieldCount(), 2) << "killed at step " << k;
            EXPECT_EQ(testutil::readBytes(work + "/CASES.STR"), testutil::readBytes(pristine + "/CASES.STR"))
                << "killed at step " << k;
            continue;
        }
        sawNew = true;
        EXPECT_TRUE(dictionary.contains("Name of the case")) << "killed at step " << k;
        for (const char *name : {"CV1", "CV2"}) {
            const QString line = dictionary.split("\r\n")
                                     .filter(QRegularExpression(QStringLiteral("^") + name + "\t"))
                                     .value(0);
            EXPECT_TRUE(line.contains(described + (QString(name) == "CV1" ? "Work" : "Family")))
                << "killed at step " << k << ": " << dictionary.toStdString();
        }
        for (int rec = 1; rec <= 6; ++rec) {
            table.go(rec);
            EXPECT_EQ(table.value(table.fieldIndex("CV1")).toDouble(), 1.0) << "killed at step " << k;
        }
        EXPECT_EQ(testutil::readBytes(work + "/CASES.FPT").isEmpty(), false);
        table.go(2);
        EXPECT_EQ(table.value(1).toString(), "notes of case 2") << "killed at step " << k;
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(kills, 4); // the fill, then before each of the three renames and after them
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

// Variables that are only replaced, killed at any moment (while the values are written, or at
// any step of swapping in the rewritten table): the next open finds every case with its old
// values or every case with its new ones, never some of each.
TEST(ComputedVariablesTest, ReplacingKilledMidwayLeavesEveryCaseOldOrEveryCaseNew)
{
    QTemporaryDir dir;
    const QString pristine = dir.filePath("pristine");
    const QString work = dir.filePath("work");
    ASSERT_TRUE(QDir().mkpath(pristine));
    {
        DbfTable table;
        DbfTable::createFromDefinitions(pristine + "/CASES.DBF", "NAME,C,20,0;CV1,DOUBLE,8,0;");
        table.setFileName(pristine + "/CASES.DBF");
        table.open();
        for (int i = 1; i <= 6; ++i) {
            table.append();
            table.setValue(0, QStringLiteral("case %1").arg(i));
            table.setValue(1, 7.0);
            table.post();
        }
        table.close();
    }
    const QStringList fileNames = QDir(pristine).entryList(QDir::Files);
    int kills = 0;
    bool sawOld = false, sawNew = false, completed = false;
    // Step -1: a kill while the values are written (at the fourth case); then before each
    // rename of the swap.
    for (int k = -1; k < 10 && !completed; ++k) {
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
        for (const QString &f : fileNames)
            ASSERT_TRUE(QFile::copy(pristine + "/" + f, work + "/" + f));
        const testutil::ChildEnd end = testutil::runInChild([&] {
            DbfTable table;
            table.setFileName(work + "/CASES.DBF");
            table.open();
            ClearVarList();
            for (int i = 0; i < table.fieldCount(); ++i)
                AddVariable(table.field(i).name, FieldTypeNumber(table.field(i).type), table.field(i).length,
                            2);
            SwapJournal::setTestHook([k](int step) {
                if (step == k)
                    testutil::killNow();
            });
            // A case written by moving to it is written after the move to the fourth case.
            int moves = 0;
            table.setAfterScroll([&] {
                if (k == -1 && ++moves == 4)
                    testutil::killNow();
            });
            ComputeJob job;
            job.codes = {"Work"};
            job.targets = {"CV1"};
            job.statistic = ComputeStatistic::Frequency;
            job.addFieldsFilled = [&](const DbfTable::RecordFill &fill, const QByteArray &dictionary) {
                table.close();
                table.restructure(QString(), QString(), QString(), {},
                                  [&](int recNo, DbfTable &record) {
                                      if (k == -1 && recNo == 4)
                                          testutil::killNow();
                                      fill(recNo, record);
                                  },
                                  {{work + "/CASES.STR", dictionary}});
                table.open();
            };
            job.walk = [](const std::function<void(AnalysisDocument &&)> &sink) {
                for (int rec = 1; rec <= 6; ++rec) {
                    AnalysisDocument d = Doc(10, {Seg("Work:1&ann%1", 1)});
                    d.recNo = rec;
                    sink(std::move(d));
                }
            };
            const ComputePlan plan = PlanComputedVariables(table, job.targets);
            if (!plan.create.isEmpty() || plan.replace != QStringList{"CV1"})
                throw std::runtime_error("not a replacement");
            ComputeVariablesInTable(table, plan, job);
        });
        ASSERT_NE(end, testutil::ChildEnd::Failed) << "step " << k;
        if (end == testutil::ChildEnd::Killed)
            ++kills;
        else
            completed = true;

        DbfTable table;
        table.setFileName(work + "/CASES.DBF");
        ASSERT_NO_THROW(table.open()) << "killed at step " << k;
        ASSERT_EQ(table.recordCount(), 6);
        std::vector<double> values;
        for (int rec = 1; rec <= 6; ++rec) {
            table.go(rec);
            values.push_back(table.value(table.fieldIndex("CV1")).toDouble());
        }
        if (values == std::vector<double>(6, 7.0))
            sawOld = true;
        else if (values == std::vector<double>(6, 1.0))
            sawNew = true;
        else
            ADD_FAILURE() << "killed at step " << k << ": cases hold old and new values";
    }
    EXPECT_TRUE(completed);
    EXPECT_GE(kills, 2);
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}
