/*
 * Drives the main window through Google Test and Qt's test helpers, with a fixture that points the
 * settings file, program folder and project folder at a fresh temporary directory. Each test
 * writes a settings file and builds the window through start(), which shows it and runs its first
 * activation. The test then checks actions, menus, panes, captions, key handling or the settings
 * written on close. Several program-wide globals are read and set directly: the rights string,
 * project file name, coder name, grid flag and Ctrl flag. The tests that open a case table close
 * it and clear the project name at their end, and error prompts are captured by the fixture and
 * compared as exact text.
 */
#include "workspace/main/ui/Main.h"
#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/Progress2.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/main/ui/Application.h"
#include "workspace/main/ui/SplitterWnd.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/program/UiLanguage.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace corvanel;

namespace
{

// SetUp points the settings path and folders into the temporary folder before start() creates a
// window, so each window reads and writes its settings there.
class MainWindow : public ::testing::Test
{
  protected:
    // Removed with its contents when the fixture is destroyed, along with the settings file and
    // any project files a test wrote into it.
    QTemporaryDir dir;
    // Collects the error prompts shown during a test in prompts->errors; tests compare that list
    // against exact messages, and an empty list means nothing was reported.
    testutil::PromptsScript prompts;

    void SetUp() override
    {
        // Every later read or write of settings, including the one done on close, goes to this
        // file inside the temporary folder.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        // Marks the next FormActivate as the first one, which is where settings are applied;
        // several tests check that it has turned false afterwards.
        FirstActivation = true;
        // A test may point translations at a folder that does not exist, so each test starts again
        // from the resource folder and English.
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
    }
    void TearDown() override
    {
        // Clears any exception handler left installed, so the next test starts without one.
        Application::SetExceptionHandler({});
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        // Lets events still queued by the closed or destroyed window run before the next test
        // begins.
        QCoreApplication::processEvents();
    }

    // Writes the settings file, creates the window, shows it and runs its first activation.
    std::unique_ptr<TMain> start(const QByteArray &settings)
    {
        // A failed write is only a non-fatal expectation, so the window is still built and the
        // later checks run as well.
        EXPECT_TRUE(testutil::writeBytes(ProgramIniFile, settings));
        auto main = std::make_unique<TMain>();
        // An empty argument means no project is named on the command line for the first activation
        // to open.
        main->SetCommandLineArgument(QString());
        // A fixed size gives the left column a known length for the pane size checks.
        main->resize(1000, 700);
        main->show();
        // Runs the first activation by hand; processEvents then lets layout and queued work settle
        // before any check reads sizes or texts.
        main->FormActivate();
        QCoreApplication::processEvents();
        return main;
    }

    static QString text(const TMain &m, const char *name)
    {
        const QAction *a = m.findChild<QAction *>(name);
        // A missing action yields a marker text instead of a null dereference, so the comparison
        // fails with the action's name in the message.
        return a ? a->text() : QStringLiteral("<missing %1>").arg(name);
    }
};

// Lists the object names of actions in order and leaves out separators, so menu order checks do
// not depend on where separators sit.
QStringList actionNames(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *a : actions) {
        if (!a->isSeparator())
            names << a->objectName();
    }
    return names;
}

} // namespace

// Checks every command by object name, caption, menu placement and initial state, on a window
// started with an empty settings file.
TEST_F(MainWindow, EveryCommandIsAnActionFoundByName)
{
    const auto main = start("");
    struct Command {
        const char *name, *caption;
    };
    const Command commands[] = {
        {"Newproject1", "&New..."},
        {"Open1", "&Open..."},
        {"Reopen1", "&Reopen"},
        {"ExportData", "Export..."},
        {"Merge1", "Maintenance"},
        {"Backup1", "Backup"},
        {"BackupCmd", "Create..."},
        {"RestoreCmd", "Restore..."},
        {"Merge2", "Merge..."},
        {"Clearcodings1", "Clear all codings..."},
        {"Findlostcodings1", "Retrieve misplaced codes..."},
        {"ProjectProperties", "Properties..."},
        {"Notes1", "Notes..."},
        {"PrinterSetup1", "Printer Setup..."},
        {"Programsettings1", "Program Setup..."},
        {"Language1", "Language"},
        {"SwitchCoder", "User Logoff..."},
        {"Quit1", "&Exit"},
        {"Add1", "&Add..."},
        {"Delete1", "&Delete..."},
        {"FilterCmd", "&Filter..."},
        {"CaseDescriptor", "&Grouping/Descriptor..."},
        {"Expandall1", "&Expand All"},
        {"Collapseall1", "&Collapse All"},
        {"Add2", "Add..."},
        {"Delete2", "Delete..."},
        {"Editlabels1", "Properties..."},
        {"Compute1", "Compute..."},
        {"AddCode", "Add..."},
        {"DeleteCode", "Delete..."},
        {"EditCode", "Edit..."},
        {"MergeCode", "Merge into..."},
        {"ExpandCodes1", "Expand All"},
        {"CollapseCodes1", "Collapse All"},
        {"Hide1", "Hide code marks"},
        {"Codesystem1", "Import..."},
        {"List1", "List..."},
        {"Codername1", "Coder name..."},
        {"Codemarkscolor1", "Code marks color"},
        {"Bycode2", "By code"},
        {"Bycoder1", "By coder"},
        {"Undo1", "Undo"},
        {"Redo1", "Redo"},
        {"Cut1", "Cut"},
        {"Copy1", "Copy"},
        {"Paste1", "Paste"},
        {"SelectAll1", "Select All"},
        {"Searchtext1", "Find..."},
        {"Replacetext1", "Replace..."},
        {"DocumentFile1", "Document File"},
        {"ImportDoc1", "Import..."},
        {"ExportDoc1", "Export..."},
        {"PrintDoc1", "Print..."},
        {"Format1", "Format"},
        {"Font1", "Font..."},
        {"Page1", "Page..."},
        {"Paragraph1", "Paragraph..."},
        {"Border1", "Border..."},
        {"Tabstops1", "Tab stops..."},
        {"Bullets1", "Bullets..."},
        {"SpellCheckDocument1", "Spell Check Document..."},
        {"SpellCheckSetting1", "Spell Check Setting..."},
        {"TextView1", "Text View"},
        {"Draftmode1", "Draft mode"},
        {"Pagemode1", "Page mode"},
        {"Viewcodebar1", "View Coding Bar"},
        {"Viewcodepanel1", "View Code Panel"},
        {"MemoReadOnly", "Read Only"},
        {"TextRetrieval1", "Text Retrieval..."},
        {"SectionRetrieval1", "Section Retrieval..."},
        {"CodingRetrieval1", "Coding Retrieval..."},
        {"Bycode1", "Coding Co-occurrences..."},
        {"CodingSequences1", "Coding Sequences..."},
        {"Codestatistics1", "Coding by Variables..."},
        {"CodingAgreement1", "Coding Agreement..."},
        {"RunLexorn", "&Content Analysis..."},
        {"RunNumbrix", "&Statistical Analysis..."},
        {"Help2", "Contents"},
        {"HestermoorHomePage1", "Hestermoor Home Page"},
        {"CorvanelHomePage1", "Corvanel Home Page"},
        {"EmailHestermoor1", "Email Hestermoor"},
        {"WebUpdate2", "Web Update..."},
        {"About1", "&About..."},
        {"Addcase1", "Add case..."},
        {"Deleterecord1", "Delete case"},
        {"Filtercases1", "Filter cases..."},
        {"Casedescriptor1", "Case descriptor..."},
        {"Expandall2", "Expand all"},
        {"Collapseall2", "Collapse all"},
        {"Addvariables1", "Add variables..."},
        {"Deletevariables1", "Delete variables..."},
        {"Editproperties1", "Edit properties..."},
        {"Hidepanel1", "Hide variable panel"},
        {"Addcode1", "Add code..."},
        {"Editcode1", "Edit code..."},
        {"Deletecode1", "Delete code..."},
        {"Mergecode1", "Merge code..."},
        {"Dragdrop1", "Drag && drop"},
        {"Hidecodemarks1", "Hide code marks"},
        {"Hidecode1", "Hide code panel"},
        {"ExpandCodes2", "Expand all"},
        {"CollapseCodes2", "Collapse all"},
        {"List2", "List..."},
        {"Codeas1", "Code as "},
        {"Cut2", "Cut"},
        {"Copy2", "Copy"},
        {"Paste2", "Paste"},
        {"Font2", "Font..."},
        {"Paragraph2", "Paragraph..."},
        {"Border2", "Border..."},
        {"Tabstops2", "Tab stops..."},
        {"Bullets2", "Bullets..."},
        {"Page2", "Page..."},
        {"ImportDoc2", "Import..."},
        {"ExportDoc2", "Export..."},
        {"PrintDoc2", "Print..."},
        {"Viewcodebar2", "View code bar"},
        {"Deletebookmark1", "Remove coding"},
        {"EdMemo", "Comment..."},
        {"Resize1", "Resize..."},
        {"Recodeto1", "Recode to..."},
        {"Color1", "Color"},
        {"Bycode3", "By code"},
        {"Bycoder2", "By coder"},
        {"Leavemenu1", "Leave menu"},
    };
    // ASSERT stops at the first name with no action at all; Command(name) must hand back the same
    // object as the first child found under that name.
    for (const Command &c : commands) {
        const QList<QAction *> found = main->findChildren<QAction *>(c.name);
        ASSERT_GE(found.size(), 1) << c.name;
        // Captions are compared raw, including the '&' mnemonic markers and the doubled '&&' that
        // Qt shows as one ampersand (Dragdrop1).
        EXPECT_EQ(found.first()->text(), c.caption) << c.name;
        EXPECT_EQ(main->Command(c.name), found.first()) << c.name;
    }

    // menus in their order
    EXPECT_EQ(actionNames(main->menuBar()->actions()),
              (QStringList{"ProjectMenu", "RecordMenu", "VariableMenu", "CodeMenu", "EditMenu", "AnalyzeMenu",
                           "HelpMenu"}));
    EXPECT_EQ(
        actionNames(main->Menu("ProjectMenu")->actions()),
        (QStringList{"Newproject1", "Open1", "Reopen1", "ExportData", "Merge1", "ProjectProperties", "Notes1",
                     "PrinterSetup1", "Programsettings1", "Language1", "SwitchCoder", "Quit1"}));
    EXPECT_EQ(
        actionNames(main->Menu("AnalyzeMenu")->actions()),
        (QStringList{"TextRetrieval1", "SectionRetrieval1", "CodingRetrieval1", "Bycode1", "CodingSequences1",
                     "Codestatistics1", "CodingAgreement1", "RunLexorn", "RunNumbrix"}));
    EXPECT_EQ(main->Command("Notes1")->shortcut(), QKeySequence(Qt::Key_F3));

    // built commands are enabled, the others wait for their handlers
    EXPECT_TRUE(main->Command("Quit1")->isEnabled());
    // Language12 is already enabled while English is active, so the entries for other languages
    // can be chosen from the start.
    EXPECT_TRUE(main->Command("Language12")->isEnabled());
    EXPECT_TRUE(main->Command("Open1")->isEnabled());
    for (const char *pending : {"Cut1", "Bycode1", "CodingSequences1"})
        EXPECT_FALSE(main->Command(pending)->isEnabled()) << pending;
    EXPECT_FALSE(main->Command("Reopen1")->isEnabled()); // no recent project yet
    // CodingSequences1 is visible yet disabled: visibility and the enabled state are set
    // separately.
    EXPECT_TRUE(main->Command("CodingSequences1")->isVisible());
    // SwitchCoder sits in the Project menu list above but starts hidden.
    EXPECT_FALSE(main->Command("SwitchCoder")->isVisible());
    // Bycode2 and Dragdrop1 start checked on a window whose settings file is empty.
    EXPECT_TRUE(main->Command("Bycode2")->isChecked());
    EXPECT_TRUE(main->Command("Dragdrop1")->isChecked());
}

// Checks the fixed structure: the title, a horizontal three-pane splitter column with 3-pixel
// bars, the captions, the named slots, a hidden progress bar, the global Main and the data module
// hooks.
TEST_F(MainWindow, FrameHoldsTheColumnDocumentPaneAndStatusBar)
{
    const auto main = start("");
    EXPECT_EQ(main->windowTitle(), "Corvanel v1.1");
    auto *column = main->findChild<TSplitterWnd *>("LeftPanel");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->Orientation(), TSplitterWnd::swHorizontal);
    EXPECT_EQ(column->Thickness(), 3);
    ASSERT_EQ(column->PaneCount(), 3);
    const char *panes[] = {"Pane1", "Pane2", "Pane3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(column->GetPane(i)->objectName(), panes[i]);
        EXPECT_EQ(column->GetPane(i)->MinPaneSize(), 23);
    }
    struct Caption {
        const char *name, *text;
    };
    for (const Caption &c : {Caption{"CaptionCase", " CASES:"}, Caption{"CaptionVar", " VARIABLES"},
                             Caption{"CaptionCode", " CODES"}, Caption{"CaptionDoc", "  DOCUMENT:"}}) {
        auto *label = main->findChild<QLabel *>(c.name);
        ASSERT_NE(label, nullptr) << c.name;
        // Captions carry leading spaces and are compared character for character.
        EXPECT_EQ(label->text(), c.text);
    }
    for (const char *slot : {"RightPanel", "CodingBar", "DocumentPanel", "CodePanel"})
        EXPECT_NE(main->findChild<QWidget *>(slot), nullptr) << slot;
    auto *progress = main->findChild<QProgressBar *>("ProgressBar1");
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    // The global Main points at the window just created.
    EXPECT_EQ(Main, main.get());
    testutil::grabIfAsked(*main, QStringLiteral("main-window"));

    // plugged into the data module
    EXPECT_EQ(DM.Hooks.CaseListBusy, &CaseListBusy);
    ASSERT_TRUE(DM.Hooks.SetGridLoading);
    // The hook writes through to the global GridLoading in both directions, true and then false.
    DM.Hooks.SetGridLoading(true);
    EXPECT_TRUE(GridLoading);
    DM.Hooks.SetGridLoading(false);
    EXPECT_FALSE(GridLoading);
    // These three hooks are only checked to be set, not run.
    EXPECT_TRUE(DM.Hooks.ReadRecord && DM.Hooks.ReopenDataFile && DM.Hooks.SetBusyCursor);
}

TEST_F(MainWindow, SettingsWithoutOptionsGiveTheDefaults)
{
    // A settings file with only an empty MRU section has no OPTIONS keys, so every value below
    // comes from the defaults.
    const auto main = start("[MRU]\r\n");
    EXPECT_EQ(main->LeftPanelWidth(), 200);
    EXPECT_EQ(main->CodePanelWidth(), 100);
    // Default split: the first two panes each get ColumnLength / 3 rounded down and the third
    // takes the rest, so a column of 601 gives 200, 200 and 201.
    const int third = main->LeftPanel->ColumnLength() / 3;
    // A third must be above the 23-pixel pane minimum checked in the frame test, or that minimum
    // could hide a wrong split.
    ASSERT_GT(third, 23);
    EXPECT_EQ(main->Pane1->PaneSize(), third);
    EXPECT_EQ(main->Pane2->PaneSize(), third);
    EXPECT_EQ(main->Pane3->PaneSize(), main->LeftPanel->ColumnLength() - 2 * third);
    // Without a Language key the window uses 9, the language whose texts are English in these
    // tests, and checks its menu entry Language9.
    EXPECT_EQ(UiLanguage::active(), 9);
    EXPECT_TRUE(main->Command("Language9")->isChecked());
    // Precision lives both as a global and in ProgramSettings, and the default 1 reaches both.
    EXPECT_EQ(Precision, 1);
    EXPECT_EQ(ProgramSettings.precision, 1);
    EXPECT_TRUE(ProgramSettings.dateBackup);
    EXPECT_FALSE(ProgramSettings.cycleColor);
    EXPECT_TRUE(ProgramSettings.displayStartup);
    EXPECT_FALSE(FirstActivation);
    EXPECT_TRUE(prompts->errors.isEmpty());
}

// Checks that OPTIONS values are applied at start, that the recent list drops entries whose files
// are missing, and that closing writes widths, pane sizes, language and the recent list back.
TEST_F(MainWindow, SettingsAreAppliedAndWrittenOnClose)
{
    // Kept.lpj and B.lpj are created on disk; Gone.lpj is not, and neither is 'old entry'.
    const QString kept = dir.filePath("Kept.lpj"), gone = dir.filePath("Gone.lpj"),
                  other = dir.filePath("B.lpj");
    ASSERT_TRUE(testutil::writeBytes(kept, "x"));
    ASSERT_TRUE(testutil::writeBytes(other, "x"));
    const auto main = start(QStringLiteral("[OPTIONS]\r\nLeft panel=260\r\nCode Panel=140\r\nPane 1=120\r\n"
                                           "Pane 2=180\r\nPrecision=3\r\nDisplay startup=0\r\n"
                                           "[MRU]\r\n1=%1\r\n2=%2\r\n3=%3\r\n4=old entry\r\n")
                                .arg(gone, kept, other)
                                .toUtf8());
    EXPECT_EQ(main->LeftPanelWidth(), 260);
    EXPECT_EQ(main->CodePanelWidth(), 140);
    EXPECT_EQ(main->Pane1->PaneSize(), 120);
    EXPECT_EQ(main->Pane2->PaneSize(), 180);
    EXPECT_EQ(Precision, 3);
    EXPECT_FALSE(ProgramSettings.displayStartup);
    // Of the four MRU entries only the two existing files remain, in their file order; the missing
    // Gone.lpj and the 'old entry' line are dropped.
    EXPECT_EQ(main->RecentList().paths(), (QStringList{kept, other}));
    EXPECT_TRUE(main->Command("Reopen1")->isEnabled());
    // Reopen1 is both an action and a menu name; its submenu has one entry per recent file, and
    // MRU1 is the first of them.
    EXPECT_EQ(main->Menu("Reopen1")->actions().size(), 2);
    EXPECT_EQ(main->Command("MRU1")->text(), kept);

    // Growing Pane 1 from 120 to 150 takes the 30 pixels from Pane 2, which drops from 180 to 150,
    // as the saved values below show.
    main->Pane1->SetPaneSize(150); // the user moved a bar
    // Read before close, since the saved Pane 3 size is compared against it.
    const int column = main->LeftPanel->ColumnLength();
    main->close();

    const IniFile ini(ProgramIniFile);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Left panel", 0), 260);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Code Panel", 0), 140);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Pane 1", 0), 150);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Pane 2", 0), 150);
    // Pane 3 is saved as what is left of the column after 150 and 150.
    EXPECT_EQ(ini.readInteger("OPTIONS", "Pane 3", 0), column - 300);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Language", 0), 9);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Precision", 0), 3); // not the main window's key
    // The two-entry list is written over keys 1 and 2, so key 1 changes from Gone.lpj to Kept.lpj
    // and key 2 from Kept.lpj to B.lpj.
    EXPECT_EQ(ini.readString("MRU", "1", ""), kept);
    EXPECT_EQ(ini.readString("MRU", "2", ""), other);
    EXPECT_EQ(ini.readString("MRU", "3", ""), other); // beyond the list: as it was
    EXPECT_EQ(ini.readString("MRU", "4", ""), "old entry");
}

TEST_F(MainWindow, RecentProjectsMenu)
{
    const auto main = start("");
    // Eleven adds go past the ten entries the submenu holds, so /p/1.lpj is dropped and the list
    // runs newest first, from 11 down to 2.
    for (int i = 1; i <= 11; ++i)
        main->AddToRecentFiles(QStringLiteral("/p/%1.lpj").arg(i));
    // /P/5.LPJ matches /p/5.lpj when case is ignored. The old entry is taken out and the new
    // spelling goes to the front, so the list stays at ten and still ends with /p/2.lpj. Had it
    // counted as new, /p/2.lpj would have been pushed out and the list would end at /p/3.lpj.
    main->AddToRecentFiles("/P/5.LPJ");
    const QList<QAction *> entries = main->Menu("Reopen1")->actions();
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries.first()->text(), "/P/5.LPJ");
    EXPECT_EQ(entries.last()->text(), "/p/2.lpj");
    EXPECT_TRUE(main->Command("Reopen1")->isEnabled());
}

TEST_F(MainWindow, FrenchAtStartAndSwitchingRetranslatesOpenWindows)
{
    CoderName = QStringLiteral("None");
    const auto main = start("[OPTIONS]\r\nLanguage=12\r\n");
    // Codings and files keep "None" in every language; only its display is translated.
    EXPECT_EQ(CoderName, QString("None"));
    EXPECT_EQ(CoderDisplayName(CoderName), QString("Aucun"));
    // The coding bar is built before the language is read: it follows it all the same.
    const auto codingBar = [&main] {
        const QLabel *label = main->findChild<QLabel *>("CodeLabel");
        return QStringList{label ? label->text() : QString(), main->CodeBtn->text(),
                           main->RemoveCodeBtn->text()};
    };
    // The French label has a space before the colon and the English one does not, so these
    // comparisons are exact to the character.
    EXPECT_EQ(codingBar(), (QStringList{"CODE :", "Coder", "Retirer..."}));
    // A progress dialog created while French is active stays open, so the switches below show
    // whether windows other than the main one are retranslated.
    TProgress2 progress(main.get());
    EXPECT_EQ(UiLanguage::active(), 12);
    EXPECT_TRUE(main->Command("Language12")->isChecked());
    EXPECT_EQ(text(*main, "Quit1"), QString("&Quitter"));
    EXPECT_EQ(text(*main, "ProjectMenu"), QString("&Projet"));
    EXPECT_EQ(main->CaptionCase->text(), QString(" CAS :"));
    EXPECT_EQ(progress.windowTitle(), QString("Ex\u00e9cuter"));
    EXPECT_TRUE(prompts->errors.isEmpty());

    // Triggering a language action switches at once; processEvents lets the work queued by the
    // switch run before the texts are read.
    main->Command("Language9")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(UiLanguage::active(), 9);
    EXPECT_EQ(text(*main, "Quit1"), QString("&Exit"));
    EXPECT_EQ(main->CaptionCase->text(), QString(" CASES:"));
    EXPECT_EQ(progress.windowTitle(), QString("Execute"));
    EXPECT_EQ(codingBar(), (QStringList{"CODE:", "Code", "Remove..."}));
    EXPECT_EQ(CoderDisplayName(CoderName), QString("None"));

    main->Command("Language12")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(text(*main, "Newproject1"), QString("&Nouveau..."));
    EXPECT_EQ(progress.windowTitle(), QString("Ex\u00e9cuter"));
    main->close();
    // Closing writes the active language back under OPTIONS, Language.
    EXPECT_EQ(IniFile(ProgramIniFile).readInteger("OPTIONS", "Language", 0), 12);
}

TEST_F(MainWindow, LanguageFailureIsReportedInTheLanguageReadAndStartUpGoesOn)
{
    struct Case {
        const char *settings;
        bool brokenFiles;
        const char *message;
    };
    // The first case reads French with the translation folder pointing at a folder that does not
    // exist; the second reads language 7 with the working resource folder, and its activation
    // still fails.
    const Case cases[] = {
        {"[OPTIONS]\r\nLanguage=12\r\n", true, "Probl\u00e8me d'initialisation du fichier de traduction"},
        {"[OPTIONS]\r\nLanguage=7\r\n", false, "Problem initializing language file"},
    };
    for (const Case &c : cases) {
        prompts->errors.clear();
        // Reset for each case because the previous window's first activation cleared it.
        FirstActivation = true;
        UiLanguage::setTranslationFolder(c.brokenFiles ? dir.filePath("nowhere") : QStringLiteral(":/i18n"));
        const auto main = start(c.settings);
        // The single error comes in the language named in the settings, French for 12 and English
        // for 7, although activation falls back to 9 and the menus show English.
        EXPECT_EQ(prompts->errors, QStringList{QString::fromUtf8(c.message)}) << c.settings;
        EXPECT_EQ(UiLanguage::active(), 9);
        EXPECT_EQ(text(*main, "Quit1"), QString("&Exit"));
        EXPECT_FALSE(FirstActivation); // the first activation ran all the same
    }
}

// Pure classification with no window: only Ctrl, optionally with the keypad flag, turns PageUp
// into PreviousCase and PageDown into NextCase. Adding Shift or Alt, dropping Ctrl, or any other
// key gives None.
TEST(MainKeys, CtrlPageKeysStepThroughCases)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        MainKeyCommand expected;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::ControlModifier, MainKeyCommand::PreviousCase},
        {Qt::Key_PageDown, Qt::ControlModifier, MainKeyCommand::NextCase},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::KeypadModifier, MainKeyCommand::NextCase},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, MainKeyCommand::None},
        {Qt::Key_PageUp, Qt::ControlModifier | Qt::AltModifier, MainKeyCommand::None},
        {Qt::Key_PageDown, Qt::NoModifier, MainKeyCommand::None},
        {Qt::Key_Down, Qt::ControlModifier, MainKeyCommand::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyMainKey(c.key, c.modifiers), c.expected) << c.key << " " << c.modifiers;
}

// Keys are sent to a child label rather than to the window, so these checks show the window's key
// handling also sees keys meant for its controls.
TEST_F(MainWindow, KeyPreviewSeesKeysOfEveryControl)
{
    const auto main = start("");
    QWidget *child = main->CaptionDoc;
    auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(type, key, mods);
        // True only when delivery succeeded and the event was accepted, that is, when the key was
        // consumed.
        return QApplication::sendEvent(child, &e) && e.isAccepted();
    };
    EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier)); // consumed
    // The Ctrl modifier on that press has set CtrlKeyDown.
    EXPECT_TRUE(CtrlKeyDown);
    // With Shift added the key is no case step, so it is left unaccepted.
    EXPECT_FALSE(send(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier));
    // The Ctrl key itself: the window system reports the state before the key, which Qt turns
    // into the state after it.
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(CtrlKeyDown);
    send(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(CtrlKeyDown);
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(CtrlKeyDown);
}

TEST_F(MainWindow, ExitClosesAndSilencesLaterFailures)
{
    const auto main = start("");
    // Before exit, a handled exception becomes an error prompt holding the exception's text.
    Application::HandleException(main.get(), std::runtime_error("before exit"));
    EXPECT_EQ(prompts->errors, QStringList{"before exit"});

    main->Command("Quit1")->trigger();
    EXPECT_FALSE(main->isVisible());
    // After Quit1 the same call shows nothing; the error list still holds only the first message.
    Application::HandleException(main.get(), std::runtime_error("after exit"));
    EXPECT_EQ(prompts->errors, QStringList{"before exit"});
    EXPECT_EQ(IniFile(ProgramIniFile).readInteger("OPTIONS", "Left panel", 0), 200); // closing wrote
}

TEST_F(MainWindow, CommandLineProjectIsTakenFromTheCurrentFolderWhenItExists)
{
    const auto main = start("");
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("Study.lpj"), "[DATA]\r\n"));
    const QString before = QDir::currentPath();
    // A relative name is resolved against the current folder, so it is switched to the temporary
    // folder here and put back at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        QString argument, expected;
    };
    // A relative and an absolute name of an existing file both give its absolute path; a missing
    // file or an empty argument gives an empty string.
    const Case cases[] = {
        {"Study.lpj", QFileInfo(dir.filePath("Study.lpj")).absoluteFilePath()},
        {dir.filePath("Study.lpj"), QFileInfo(dir.filePath("Study.lpj")).absoluteFilePath()},
        {"Missing.lpj", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        main->SetCommandLineArgument(c.argument);
        EXPECT_EQ(main->CommandLineProject(), c.expected) << c.argument.toStdString();
    }
    QDir::setCurrent(before);
}

TEST_F(MainWindow, MaximisedWindowIsPutAtTheTopOnActivation)
{
    const auto main = start("");
    // A maximised window below the top (the offscreen platform cannot place one there itself).
    main->move(main->x(), 40);
    QCoreApplication::processEvents();
    ASSERT_EQ(main->y(), 40);
    main->overrideWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(main->isMaximized());
    main->FormActivate(); // a later activation, not the first
    // The later activation moves the maximised window up to y 0.
    EXPECT_EQ(main->y(), 0);
    // A window that is not maximised stays where it is.
    main->overrideWindowState(Qt::WindowNoState);
    main->move(main->x(), 40);
    QCoreApplication::processEvents();
    main->FormActivate();
    // Not maximised, the window keeps its y of 40 through the activation.
    EXPECT_EQ(main->y(), 40);
}

TEST_F(MainWindow, RecentProjectOutsideCp1252SurvivesTheSettingsFile)
{
    // The folder and file names use characters given as escapes, which the test name places
    // outside Cp1252.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("\u0438\u0432\u0430\u043D")));
    const QString project = dir.filePath(QStringLiteral("\u0438\u0432\u0430\u043D/\u00C9tude.lpj"));
    ASSERT_TRUE(testutil::writeBytes(project, "x"));
    // The settings are written as UTF-8, and the recent list must hold the path unchanged.
    const auto main = start(("[MRU]\r\n1=" + project + "\r\n").toUtf8());
    EXPECT_EQ(main->RecentList().paths(), QStringList{project});
    main->close();
    // The raw file holds the UTF-8 bytes of the path, and reading the file as UTF-8 returns the
    // path intact.
    EXPECT_TRUE(testutil::readBytes(ProgramIniFile).contains(project.toUtf8()));
    EXPECT_EQ(IniFile(ProgramIniFile, IniEncoding::Utf8).readString("MRU", "1", ""), project);
}
// The layout follows the open project and the coder's rights.
TEST_F(MainWindow, LayoutFollowsProjectAndRights)
{
    // With no project open, the left column, the right panel and RecordMenu are all hidden.
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    EXPECT_TRUE(main->LeftPanel->isHidden()) << "no project: no column";
    EXPECT_TRUE(main->RightPanel->isHidden());
    EXPECT_FALSE(main->Command("RecordMenu")->isVisible());

    const QString table = dir.filePath("P.DBF");
    // A one-field DBF table serves as the case table, and ProjectFileName names it, so ResetView
    // treats a project as open.
    DbfTable::createFromDefinitions(table, "AGE,I,4,0;");
    ProjectFileName = table;
    OpenCaseTableFile(table);
    // Each rights string has twenty positions counted from 1. A '0' at position 14 removes the
    // variables pane and menu, at 5 the codes pane and menu, and at 1 only the Properties right.
    struct Case {
        const char *rights;
        bool variablesPane, codesPane, variableMenu, codeMenu, propertiesEnabled;
    } cases[] = {
        {"11111111111111111111", true, true, true, true, true},
        {"11111111111110111111", false, true, false, true, true}, // 14
        {"11110111111111111111", true, false, true, false, true}, // 5
        {"01111111111111111111", true, true, true, true, false},  // 1
    };
    for (const Case &c : cases) {
        UserRights = QLatin1String(c.rights);
        // ResetView rebuilds the layout from UserRights each time, so one window serves every
        // case.
        main->ResetView();
        QCoreApplication::processEvents();
        EXPECT_FALSE(main->LeftPanel->isHidden()) << c.rights;
        // A removed pane is taken out of the splitter and hidden, not just shrunk.
        EXPECT_EQ(main->Pane2->SplitterWnd() != nullptr, c.variablesPane) << c.rights;
        EXPECT_EQ(!main->Pane2->isHidden(), c.variablesPane) << c.rights;
        EXPECT_EQ(main->Pane3->SplitterWnd() != nullptr, c.codesPane) << c.rights;
        EXPECT_EQ(main->Command("VariableMenu")->isVisible(), c.variableMenu) << c.rights;
        EXPECT_EQ(main->Command("CodeMenu")->isVisible(), c.codeMenu) << c.rights;
        EXPECT_EQ(main->ViewContext().right(1), c.propertiesEnabled) << c.rights;
        EXPECT_EQ(main->CodePanel->isVisible(), c.codesPane) << "the margin is offered with right 5";
    }
    testutil::grabIfAsked(*main, "layout-all-rights");

    // A command whose state refuses it is not run through the wrapper, even when its action is
    // enabled by hand.
    UserRights = QString(20, QLatin1Char('1'));
    main->ResetView();
    // With all rights, Hidecode1 runs and closes the codes pane, shrinking Pane 3 to at most
    // PaneOpenThreshold.
    EXPECT_TRUE(main->ExecuteCommand("Hidecode1"));
    EXPECT_FALSE(main->PaneOpen.codes);
    EXPECT_LE(main->Pane3->PaneSize(), PaneOpenThreshold);
    UserRights = "11110111111111111111";
    main->Command("Hidecode1")->setEnabled(true);
    EXPECT_FALSE(main->ExecuteCommand("Hidecode1")) << "its popup's pane is gone without right 5";
    // A name with no command is refused as well.
    EXPECT_FALSE(main->ExecuteCommand("NoSuchCommand"));
    // Built commands refused by the rights, whatever their action's state: no window opens.
    struct Refusal {
        const char *rights;
        const char *command;
    } refusals[] = {{"11011111111111111111", "Add2"},
                    {"01111111111111111111", "ProjectProperties"},
                    {"10111111111111111111", "Delete1"},
                    {"11111111111110111111", "FilterCmd"},
                    {"11111011111111111111", "AddCode"}};
    // The refusals come from single '0's: position 3 refuses Add2, 1 ProjectProperties, 2 Delete1,
    // 14 FilterCmd and 6 AddCode.
    for (const Refusal &r : refusals) {
        UserRights = QLatin1String(r.rights);
        main->ResetView();
        main->Command(r.command)->setEnabled(true);
        EXPECT_FALSE(main->ExecuteCommand(r.command)) << r.command;
        // No modal window is open afterwards, so each refusal comes before any dialog is shown.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << r.command;
    }

    // A handler plugged in from outside the main window runs through the same wrapper: it takes
    // the command's place, runs while the state allows it, and is refused once the project is gone.
    UserRights = QString(20, QLatin1Char('1'));
    main->ResetView();
    int runs = 0;
    main->SetCommandHandler("SectionRetrieval1", [&runs] { ++runs; });
    EXPECT_TRUE(main->Command("SectionRetrieval1")->isEnabled());
    main->Command("SectionRetrieval1")->trigger();
    // The trigger goes through the same wrapper as ExecuteCommand, and the handler counts exactly
    // one run.
    EXPECT_EQ(runs, 1) << "one run per trigger";

    // Closing the table and clearing ProjectFileName leaves no project, so ResetView hides the
    // column and the handler is refused.
    DM.Table1.close();
    ProjectFileName.clear();
    UserRights = QString(20, QLatin1Char('1'));
    main->ResetView();
    EXPECT_TRUE(main->LeftPanel->isHidden());
    main->Command("SectionRetrieval1")->setEnabled(true);
    EXPECT_FALSE(main->ExecuteCommand("SectionRetrieval1"));
    EXPECT_EQ(runs, 1);
}

// Checks the caption buttons: MaxVar maximises the variables pane by closing the other two and
// then restores all three; the other buttons each toggle their own pane.
TEST_F(MainWindow, PaneButtonsOpenCloseAndMaximise)
{
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    const QString table = dir.filePath("P.DBF");
    DbfTable::createFromDefinitions(table, "AGE,I,4,0;");
    ProjectFileName = table;
    OpenCaseTableFile(table);
    UserRights = QString(20, QLatin1Char('1'));
    main->ResetView();
    QCoreApplication::processEvents();
    ASSERT_TRUE(main->PaneOpen.cases && main->PaneOpen.variables && main->PaneOpen.codes);

    main->findChild<QToolButton *>("MaxVar")->click();
    EXPECT_FALSE(main->PaneOpen.cases);
    EXPECT_TRUE(main->PaneOpen.variables);
    EXPECT_FALSE(main->PaneOpen.codes);
    // The restore property marks that the next click on MaxVar brings the three panes back.
    EXPECT_TRUE(main->findChild<QToolButton *>("MaxVar")->property("restore").toBool());
    main->findChild<QToolButton *>("MaxVar")->click();
    EXPECT_TRUE(main->PaneOpen.cases && main->PaneOpen.variables && main->PaneOpen.codes);

    // Closing cases, then variables, then codes would leave no pane open, which is the case the
    // last check covers.
    main->findChild<QToolButton *>("RecImage")->click();
    main->findChild<QToolButton *>("VarImage")->click();
    main->findChild<QToolButton *>("Code2")->click();
    EXPECT_TRUE(main->PaneOpen.variables) << "closing the last pane opens the variables pane";
    EXPECT_FALSE(main->PaneOpen.codes);
    EXPECT_FALSE(main->PaneOpen.cases);
    DM.Table1.close();
    ProjectFileName.clear();
}

// A closed pane of the left column shows its whole caption bar and nothing of its list: no slice
// of a row is squeezed over the caption, and the pane between the others is exactly its caption.
TEST_F(MainWindow, AClosedPaneShowsItsWholeCaptionAndNothingBelow)
{
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    const QString table = dir.filePath("P.DBF");
    DbfTable::createFromDefinitions(table, "AGE,I,4,0;");
    ProjectFileName = table;
    OpenCaseTableFile(table);
    UserRights = QString(20, QLatin1Char('1'));
    main->ResetView();
    QCoreApplication::processEvents();
    // Each caption button with the pane it toggles and the caption label that must stay whole.
    struct Case {
        const char *button;
        TPane *pane;
        QLabel *caption;
    } cases[] = {{"RecImage", main->Pane1, main->CaptionCase},
                 {"VarImage", main->Pane2, main->CaptionVar},
                 {"Code2", main->Pane3, main->CaptionCode}};
    // Collects the pane's direct children other than the caption that are still visible; a closed
    // pane must give these zero height rather than hide them.
    const auto body = [](TPane *pane, QLabel *caption) {
        QList<QWidget *> shown;
        for (QWidget *w : pane->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != caption && w->isVisible())
                shown.append(w);
        return shown;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(main->findChild<QToolButton *>(c.button), Qt::LeftButton);
        QCoreApplication::processEvents();
        // One click closes the pane: its size is at most PaneOpenThreshold.
        ASSERT_LE(c.pane->PaneSize(), PaneOpenThreshold);
        EXPECT_EQ(c.caption->geometry().top(), 0);
        EXPECT_LE(c.caption->geometry().bottom(), c.pane->rect().bottom()) << "the caption is cut";
        if (c.pane == main->Pane2) {
            EXPECT_EQ(c.caption->height(), c.pane->height()) << "a sliver below the caption";
        }
        // Visible children remain after closing, so their zero height alone keeps the list out of
        // sight.
        ASSERT_FALSE(body(c.pane, c.caption).isEmpty());
        for (QWidget *w : body(c.pane, c.caption))
            EXPECT_EQ(w->height(), 0) << w->objectName().toStdString() << " shows under the caption";
        testutil::grabIfAsked(*main, QStringLiteral("closed-pane-%1").arg(c.button));

        // The second click reopens the pane: it grows past the threshold, and every child gets
        // height again at or below the caption's bottom edge.
        QTest::mouseClick(main->findChild<QToolButton *>(c.button), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_GT(c.pane->PaneSize(), PaneOpenThreshold);
        for (QWidget *w : body(c.pane, c.caption)) {
            EXPECT_GT(w->height(), 0) << w->objectName().toStdString() << " stays shut";
            EXPECT_GE(w->geometry().top(), c.caption->geometry().bottom());
        }
    }
    // Closing the table and clearing the project name leaves the globals as they were for later
    // tests.
    DM.Table1.close();
    ProjectFileName.clear();
}
