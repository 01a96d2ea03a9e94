/*
 * A test fixture for the case list and the variables grid. SetUp creates an empty case table from
 * definitions() inside a temporary folder and grants all rights. addCases appends rows to that
 * file through its own DbfTable, and openProject then loads it into the program's globals. Because
 * the table is opened exclusively, rows must be added while DM.Table1 is closed, that is, before
 * openProject or after closing it. TearDown puts back every global the tests change, so the next
 * test starts from a closed, unfiltered table.
 */
#pragma once
// A small project for the case list and the variables grid: a case table in a temporary folder
// opened on DM.Table1 with VarList and the labels of GENDER (1 Female, 2 Male) loaded, all
// rights granted. Everything is closed and cleared again afterwards.

#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "support/PromptsScript.h"
#include "workspace/program/MainState.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvanel::testing
{

// One case for addCases. gender defaults to 1 (Female). An invalid born leaves BORN unwritten. An
// empty document leaves INTERVIEW unwritten.
struct CaseRow {
    QString name;
    int gender = 1;
    QDate born;
    QString document; // plain text, stored as RTF; '' for none
};

class CasesFixture : public ::testing::Test
{
  protected:
    // Each field is NAME,TYPE,WIDTH,DECIMALS followed by a semicolon, eight fields in all. NAME's
    // width of 30 is the one the refusal messages name. INTERVIEW holds RTF documents and NOTES
    // holds plain-text memos; these are the two entries of the main window's document list.
    static QString definitions()
    {
        return QStringLiteral(
            "NAME,C,30,0;GENDER,I,4,0;BORN,D,10,0;AGE,I,4,0;SCORE,DOUBLE,10,2;MARRIED,L,1,0;"
            "INTERVIEW,BINARY,10,0;NOTES,MEMO,10,0;");
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The global TempFolder gets a trailing slash and is created, so whatever writes there
        // finds the folder.
        TempFolder = dir.path() + QStringLiteral("/tmp/");
        QDir().mkpath(TempFolder);
        path = dir.filePath(QStringLiteral("CASES.dbf"));
        DbfTable::createFromDefinitions(path, definitions());
        UserRights = AllRights;
    }

    // Opens the file through a separate DbfTable and closes it again. Each row is posted on its
    // own.
    void addCases(const std::vector<CaseRow> &rows)
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        for (const CaseRow &r : rows) {
            t.append();
            t.setValue(QStringLiteral("NAME"), r.name);
            t.setValue(QStringLiteral("GENDER"), r.gender);
            if (r.born.isValid())
                t.setValue(QStringLiteral("BORN"), r.born);
            // AGE and SCORE get the program's missing markers rather than staying blank; the
            // add-case test compares against the same markers.
            t.setValue(QStringLiteral("AGE"), MissingInteger);
            t.setValue(QStringLiteral("SCORE"), MissingDouble);
            if (!r.document.isEmpty())
                t.setBlob(t.fieldIndex(QStringLiteral("INTERVIEW")), RtfWriter::fromPlainText(r.document));
            t.post();
        }
        t.close();
    }

    void openProject()
    {
        ProjectFileName = path;
        OpenCaseTableFile(path);
        LoadStructure();
        LoadValueLabels();
        // The labels are set after LoadValueLabels so that call cannot replace them.
        FindVariable(QStringLiteral("GENDER"))->Labels = {QStringLiteral("1 = 'Female'"),
                                                          QStringLiteral("2 = 'Male'")};
        // Makes the next LoadRecordList rebuild the index.
        IndexRebuildNeeded = true;
    }

    void TearDown() override
    {
        DM.Table1.close();
        // The filter is cleared after the close so a filtered test leaves nothing behind on the
        // shared DM.Table1.
        DM.Table1.setFilter(QString());
        DM.Table1.setFiltered(false);
        ClearVarList();
        ProjectFileName.clear();
        UserRights = AllRights;
        RecordWalkBusy = false;
        ImportInProgress = false;
        CaseListBusy = false;
        GridLoading = false;
        IndexRebuildNeeded = true;
        TempFolder.clear();
    }

    QTemporaryDir dir;
    QString path;
    testutil::PromptsScript prompts;
};

} // namespace corvanel::testing
