/*
 * Builds the whole program for a test on a copy of the sample project in a temporary folder. SetUp
 * points the program's global paths, user and language at that folder, writes a settings file and
 * copies the sample files, then calls startProgram. startProgram creates the main window, installs
 * each group of commands, creates the dialogs the main window owns, and opens the project.
 * endProgram closes and destroys that window and nulls the globals that pointed into it. A test
 * may call endProgram and then startProgram again to restart on the same files.
 */
#pragma once
// The program as its start-up assembles it: every room's commands plugged into the main window
// and the windows the program keeps for the whole run, on a copy of the sample project, with a
// document on show.

#include "analysis/agreement/ui/CoderStat.h"
#include "analysis/compute/ui/ComputeVarDlg.h"
#include "analysis/cooccurrence/ui/CooccurrenceCommands.h"
#include "analysis/correspondence/ui/CorrespondenceCommands.h"
#include "analysis/freqchart/ui/FreqChartCommands.h"
#include "analysis/frequency/ui/FrequencyCommands.h"
#include "analysis/heatmap/ui/HeatmapCommands.h"
#include "analysis/sequences/ui/CodeSequenceForm.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/SimpleQuery.h"
#include "workspace/document/ui/DocumentCommands.h"
#include "workspace/handover/ui/HandoverCommands.h"
#include "workspace/main/ui/Main.h"
#include "workspace/merge/ui/MergeCommands.h"
#include "workspace/program/UiLanguage.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/RetrievalCommands.h"
#include "workspace/retrieval/ui/SearchDlg.h"
#include "workspace/retrieval/ui/SegmentationDlg.h"
#include "workspace/variables/ui/VariableCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testutil
{

using namespace corvanel;

class WholeProgram : public ::testing::Test
{
  protected:
    // Holds the settings file, the project copy and tmp; all of it is removed when the fixture is
    // destroyed.
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;

    void SetUp() override
    {
        // Every global path leads into dir, so a run never touches a real settings file or
        // project.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        QDir(dir.path()).mkpath("tmp");
        TempFolder = dir.filePath("tmp") + "/";
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        // The settings file exists before start-up, holding only its SECURITY section.
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"}) {
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
            // Each copy gets owner read and write only, whatever permissions the sample file had.
            QFile(dir.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        startProgram();
    }

    // Starts as the program's start-up does, on the copy of the sample project.
    void startProgram()
    {
        // Set again on every start, so a restart within one test activates as a first start too.
        FirstActivation = true;
        main = std::make_unique<TMain>();
        Main = main.get();
        InstallRetrievalCommands(*main);
        InstallFrequencyCommands(*main);
        InstallHeatmapCommands(*main);
        InstallDocumentCommands(*main);
        InstallVariableCommands(*main);
        InstallMergeCommands(*main);
        InstallCooccurrenceCommands(*main);
        InstallFreqChartCommands(*main);
        InstallCorrespondenceCommands(*main);
        // These dialogs are children of the main window, so main.reset() in endProgram destroys
        // them as well.
        SegmentationDlg = new TSegmentationDlg(main.get());
        CaseDescForm = new TCaseDescForm(main.get());
        SimpleQuery = new TSimpleQuery(main.get());
        SearchDlg = new TSearchDlg(main.get());
        CodeRetrieveDlg = new TCodeRetrieveDlg(main.get());
        InstallHandoverCommands(*main);
        InstallSequenceCommands(*main);
        InstallAgreementCommands(*main);
        InstallComputeCommands(*main);
        main->resize(1200, 800);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(dir.filePath("SAMPLE.lpj"));
        // An ASSERT in this helper returns only from startProgram, not from SetUp or the test.
        ASSERT_TRUE(DM.Table1.isOpen());
    }

    // Ends as the program does: the main window closed, then destroyed with the windows it owns.
    void endProgram()
    {
        // main is null once endProgram has run, so a second call, as from TearDown, only resets
        // the globals.
        if (main)
            main->close();
        // Events queued by the close are handled while the window and its dialogs still exist.
        QCoreApplication::processEvents();
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        SimpleQuery = nullptr;
        SearchDlg = nullptr;
        CodeRetrieveDlg = nullptr;
        SegmentationDlg = nullptr;
    }

    void TearDown() override
    {
        endProgram();
        ProjectFileName.clear();
        ProgramIniFile.clear();
        TempFolder.clear();
        // Every test starts with all rights, even after one that lowered them.
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }
};

} // namespace testutil
