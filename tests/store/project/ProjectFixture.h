/*
 * RecordingView stands in for the main window: each ProjectView call appends its name to calls in
 * order, and the calls that return something (LogOn, PaneSizes) answer from public fields a test
 * can set beforehand. SetUp points the program INI file into the temporary folder, registers the
 * view with the CurrentProject singleton and resets the coder and rights globals. TearDown closes
 * any project still open, ignoring what Close throws, and then detaches the view before clearing
 * the other globals. makeTable and write build project files in the folder, and expectNoProject
 * checks that a close left nothing behind.
 */
#pragma once
// A project on disk for the open and close sequences: a case table with a few cases in a
// temporary folder, a view that records what the sequences ask of the main window, and a
// clean state afterwards.

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/CurrentProject.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/schema/FilterExpression.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvanel::testing
{

class RecordingView : public ProjectView
{
  public:
    // One entry per call, in call order. Arguments are kept only in the fields below.
    QStringList calls;
    // LogOn returns this value; a test sets it to false to script a refused log on.
    bool logOnAnswer = true;
    QString logOnName = QStringLiteral("Ann");
    QString logOnRights = QStringLiteral("1111");
    // These stay -1 until ApplyPaneSizes runs, so a test can tell whether sizes were applied at
    // all.
    int casePercent = -1;
    int variablePercent = -1;
    // PaneSizes reports these two values when a close asks for the current pane sizes.
    int closeCasePercent = 20;
    int closeVariablePercent = 40;
    QString caption = QStringLiteral("<none>");
    // Stays -1 until MoveToRecord is called.
    int movedTo = -1;

    bool LogOn(QString &name, QString &rights) override
    {
        calls << QStringLiteral("LogOn");
        name = logOnName;
        rights = logOnRights;
        return logOnAnswer;
    }
    void AddToRecentFiles(const QString &) override { calls << QStringLiteral("AddToRecentFiles"); }
    void SetLogoffVisible(bool) override { calls << QStringLiteral("SetLogoffVisible"); }
    void PrepareEditor() override { calls << QStringLiteral("PrepareEditor"); }
    void SetActivePanel(int) override { calls << QStringLiteral("SetActivePanel"); }
    void ResetView() override { calls << QStringLiteral("ResetView"); }
    void ApplyPaneSizes(int c, int v) override
    {
        calls << QStringLiteral("ApplyPaneSizes");
        casePercent = c;
        variablePercent = v;
    }
    void ReadCaseDescriptor() override { calls << QStringLiteral("ReadCaseDescriptor"); }
    // A call made while the table is closed or the dictionary is empty is logged under its own
    // name, so an order check fails if the list is loaded too early.
    void LoadRecordList(int) override
    {
        // The case list is built on an open table with the dictionary loaded.
        calls << (DM.Table1.isOpen() && !VarList.isEmpty() ? QStringLiteral("LoadRecordList")
                                                           : QStringLiteral("LoadRecordList(closed)"));
    }
    void ReadRecord(bool) override { calls << QStringLiteral("ReadRecord"); }
    void FillDocumentList(const QString &) override { calls << QStringLiteral("FillDocumentList"); }
    void MoveToRecord(int recNo) override
    {
        calls << QStringLiteral("MoveToRecord");
        movedTo = recNo;
    }
    void LoadCode(const QString &, bool) override { calls << QStringLiteral("LoadCode"); }
    void RefreshMarks(bool) override { calls << QStringLiteral("RefreshMarks"); }
    void ShowProjectCaption(const QString &path) override
    {
        calls << QStringLiteral("ShowProjectCaption");
        caption = path;
    }
    void RelayoutPanes() override { calls << QStringLiteral("RelayoutPanes"); }
    void PaneSizes(int &c, int &v) override
    {
        calls << QStringLiteral("PaneSizes");
        c = closeCasePercent;
        v = closeVariablePercent;
    }
    void UnbindEditor() override { calls << QStringLiteral("UnbindEditor"); }
    void ClearEditor() override { calls << QStringLiteral("ClearEditor"); }
};

class ProjectFixture : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    RecordingView view;
    testutil::PromptsScript prompts;

    void SetUp() override
    {
        // A temporary folder that could not be made stops the test before any global points into
        // it.
        ASSERT_TRUE(dir.isValid());
        ProgramIniFile = dir.filePath(QStringLiteral("Corvanel.INI"));
        CurrentProject::instance().setView(&view);
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
    }

    void TearDown() override
    {
        // Any exception from Close is swallowed, so a test that failed halfway still gets the
        // resets below.
        try {
            CurrentProject::instance().Close();
        } catch (...) {
        }
        // The singleton outlives the fixture, whose view member is destroyed after TearDown, so it
        // must not keep the pointer.
        CurrentProject::instance().setView(nullptr);
        DM.Table1.close();
        ClearVarList();
        ProjectFileName.clear();
        FilterExpression.clear();
        ProgramIniFile.clear();
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
    }

    // A case table of three cases: AGE integer, NAME text, INTERVIEW document.
    QString makeTable(const QString &fileName)
    {
        const QString path = dir.filePath(fileName);
        DbfTable::createFromDefinitions(path, QStringLiteral("AGE,I,4,0;NAME,C,40,0;INTERVIEW,BINARY,10,0;"));
        DbfTable t;
        t.setFileName(path);
        t.open();
        // Three cases, each with AGE and NAME set; INTERVIEW is left empty in each of them.
        const int ages[] = {25, 40, 61};
        const char *names[] = {"Ann", "Bob", "Cleo"};
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.setValue(QStringLiteral("AGE"), ages[i]);
            t.setValue(QStringLiteral("NAME"), QString::fromLatin1(names[i]));
            t.post();
        }
        t.close();
        return path;
    }

    QString write(const QString &fileName, const QByteArray &bytes)
    {
        const QString path = dir.filePath(fileName);
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(testutil::writeBytes(path, bytes));
        return path;
    }

    // Nothing of a project is left open.
    static void expectNoProject()
    {
        EXPECT_TRUE(ProjectFileName.isEmpty());
        EXPECT_FALSE(DM.Table1.isOpen());
        EXPECT_TRUE(VarList.isEmpty());
        // This also checks that the table's controls were enabled again.
        EXPECT_FALSE(DM.Table1.controlsDisabled());
        EXPECT_FALSE(CurrentProject::instance().isOpen());
    }
};

} // namespace corvanel::testing
