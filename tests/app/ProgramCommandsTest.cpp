// The main window as the program's start-up assembles it, on a copy of the sample project with a
// document on show: every command of every menu and popup is reachable unless a rule of the
// command-state table says why not; the windows that keep their place keep it when it ends.

#include "analysis/agreement/ui/CoderStat.h"
#include "analysis/compute/ui/ComputeVarDlg.h"
#include "analysis/cooccurrence/ui/CooccurrenceCommands.h"
#include "analysis/correspondence/ui/CorrespondenceCommands.h"
#include "analysis/freqchart/ui/FreqChartCommands.h"
#include "analysis/frequency/ui/FrequencyCommands.h"
#include "analysis/heatmap/ui/HeatmapCommands.h"
#include "analysis/sequences/ui/CodeSequenceForm.h"
#include "platform/ini/IniFile.h"
#include "platform/richtext/RichEditor.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/SimpleQuery.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/document/ui/DocumentCommands.h"
#include "workspace/handover/ui/HandoverCommands.h"
#include "workspace/main/CommandStates.h"
#include "workspace/main/MainCommands.h"
#include "workspace/main/ui/Main.h"
#include "workspace/merge/ui/MergeCommands.h"
#include "workspace/program/UiLanguage.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/RetrievalCommands.h"
#include "workspace/retrieval/ui/SearchDlg.h"
#include "workspace/retrieval/ui/SegmentationDlg.h"
#include "workspace/variables/ui/VariableCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace corvanel;

namespace
{

class ProgramCommands : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;

    void SetUp() override
    {
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        QDir(dir.path()).mkpath("tmp");
        TempFolder = dir.filePath("tmp") + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"}) {
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
            QFile(dir.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }

        // As the program's start-up does it.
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
        ASSERT_TRUE(DM.Table1.isOpen());
    }

    // Ends as the program does: the main window closed, then destroyed with the windows it owns.
    void endProgram()
    {
        if (main)
            main->close();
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
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }
};

// Opens a menu as the user does (a menu of the menu bar by a click on its title, a popup where it
// pops up) and closes it again; the actions are then in the state the user saw.
void dropDown(TMain &main, QMenu *menu)
{
    const QList<QAction *> bar = main.menuBar()->actions();
    if (bar.contains(menu->menuAction())) {
        QTest::mouseClick(main.menuBar(), Qt::LeftButton, {},
                          main.menuBar()->actionGeometry(menu->menuAction()).center());
    } else {
        menu->popup(main.mapToGlobal(QPoint(200, 200)));
    }
    QCoreApplication::processEvents();
    menu->hide();
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(ProgramCommands, EveryCommandOfEveryMenuIsEnabledUnlessARuleSaysNot)
{
    ASSERT_FALSE(main->TextList->currentText().isEmpty());
    ASSERT_GT(main->TheMemo->document()->characterCount(), 1);
    // A code chosen in the code tree and a passage selected in the document.
    const CodeTreeItem *code = main->Codes->findCode(QStringLiteral("Work"));
    ASSERT_NE(code, nullptr);
    main->CodeList->selectItem(code);
    main->TheMemo->setSelection(10, 5);

    QStringList unexplained;
    for (const MainCommand &entry : MainCommands()) {
        if (entry.kind != MainCommand::MenuBarMenu && entry.kind != MainCommand::PopupMenu &&
            entry.kind != MainCommand::Submenu)
            continue;
        QMenu *menu = main->Menu(QLatin1String(entry.name));
        ASSERT_NE(menu, nullptr) << entry.name;
        dropDown(*main, menu);
        const QHash<QString, CommandState> states = ComputeCommandStates(main->ViewContext());
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || action->isEnabled())
                continue;
            const auto rule = states.constFind(action->objectName());
            if (rule == states.constEnd() || rule->enabled)
                unexplained.append(menu->objectName() + QLatin1Char('/') + action->objectName());
        }
    }
    testutil::grabIfAsked(*main, "program-commands");
    EXPECT_TRUE(unexplained.isEmpty()) << unexplained.join(QStringLiteral(", ")).toStdString();

    // The commands of the report itself run from the menu.
    for (const char *name : {"List1", "List2", "Searchtext1", "SpellCheckSetting1", "ExportDoc1", "PrintDoc1",
                             "Draftmode1", "Pagemode1", "ExportDoc2", "PrintDoc2"})
        EXPECT_TRUE(main->Command(QLatin1String(name))->isEnabled()) << name;
}

// The windows that keep their place, moved and closed by the user, keep it when the program
// ends as it does (the main window closed, then destroyed with the windows it owns): the next
// start finds each where it was left.
TEST_F(ProgramCommands, WindowsClosedByTheUserKeepTheirPlaceForTheNextStart)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *section;
        QWidget *window;
        QPoint at;
    } windows[] = {{"SearchDlg", SearchDlg, area.topLeft() + QPoint(31, 42)},
                   {"CodeRetrieveDlg", CodeRetrieveDlg, area.topLeft() + QPoint(53, 64)},
                   {"SimpleQuery", SimpleQuery, area.topLeft() + QPoint(75, 86)}};
    for (const auto &w : windows) {
        w.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
        w.window->move(w.at);
        QCoreApplication::processEvents();
        w.window->close();
    }
    endProgram();
    IniFile ini(ProgramIniFile);
    for (const auto &w : windows) {
        EXPECT_EQ(ini.readInteger(w.section, "Left", -1), w.at.x()) << w.section;
        EXPECT_EQ(ini.readInteger(w.section, "Top", -1), w.at.y()) << w.section;
    }
}
