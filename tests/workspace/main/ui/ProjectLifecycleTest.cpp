/*
 * Tests opening, reopening, closing and failed opening of projects through the main window, each
 * test in its own temporary folder. SetUp points the program's folder, project folder and settings
 * file into that folder, resets coder and rights, and activates English. start builds the main
 * window with its case descriptor form, passes a command line and activates the window.
 * makeProject writes a three-record table and, unless its settings are null, the table's .lpj
 * settings file. Dialogs are answered by the prompts script's queued file answers and by
 * onNextDialog hooks, and TearDown clears the globals again.
 */
#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/project/CurrentProject.h"
#include "store/project/ProjectStaging.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "store/users/ui/UserLogDlg.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "support/WidgetDriving.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/main/ui/Main.h"
#include "workspace/main/ui/SplitterWnd.h"
#include "workspace/program/MainState.h"
#include "workspace/program/UiLanguage.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

namespace
{

using testutil::onNextDialog;

class ProjectLifecycle : public ::testing::Test
{
  protected:
    // Holds every file a test makes and is removed with the fixture.
    QTemporaryDir dir;
    // Supplies queued answers to the program's file prompts and collects the error messages shown;
    // tests read both through the arrow operator.
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;

    void SetUp() override
    {
        // These three globals point into the temporary folder, so nothing a test writes lands in a
        // real program or project folder.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        // The globals outlive each test, so each is set again here rather than kept from the
        // previous test.
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        // The program settings file exists before any window starts; the recent-projects test
        // later reads its MRU keys back from this same file.
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
    }
    void TearDown() override
    {
        // A test that has already reset main leaves nothing to close here.
        if (main)
            main->close();
        main.reset(); // the case descriptor window goes with it
        // The form was parented to the window, so it is gone with main and the global must not
        // keep pointing at it.
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        // Lets events posted during the close run before the next test builds its window.
        QCoreApplication::processEvents();
    }

    void start(const QString &commandLine = QString())
    {
        main = std::make_unique<TMain>();
        // Parented to the window so it is destroyed with main; the global is how the tests reach
        // it.
        CaseDescForm = new TCaseDescForm(main.get());
        // The tests check the command-line project right after start returns, so it is open by the
        // time FormActivate is done.
        main->SetCommandLineArgument(commandLine);
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
    }

    // Makes a table of three records with AGE 20, 21 and 22, NAME and INTERVIEW left empty. With
    // null settings it returns the table's path; otherwise it writes the settings beside it and
    // returns that file. QByteArray() is null while "" is not, so only the former gives a bare
    // table.
    QString makeProject(const QString &tableName, const QByteArray &settings)
    {
        const QString table = dir.filePath(tableName);
        DbfTable::createFromDefinitions(table,
                                        QStringLiteral("AGE,I,4,0;NAME,C,20,0;INTERVIEW,BINARY,10,0;"));
        DbfTable t;
        t.setFileName(table);
        t.open();
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.setValue(QStringLiteral("AGE"), 20 + i);
            t.post();
        }
        t.close();
        if (settings.isNull())
            return table;
        // The companion keeps the folder and name and changes the extension, e.g. STUDY.dbf gives
        // STUDY.lpj.
        const QString lpj = CompanionFile(table, QStringLiteral("lpj"));
        EXPECT_TRUE(testutil::writeBytes(lpj, settings));
        return lpj;
    }

    QString caption() const { return main->windowTitle(); }
};

TEST_F(ProjectLifecycle, CommandLineOpensTheProjectWithItsCoderAndCaption)
{
    const QString lpj = makeProject("STUDY.dbf", "[CODERS]\r\nUser Logon=0\r\nNb=2\r\nUser#1=Guest//0000\r\n"
                                                 "User#2=Maria//1111\r\n[OPTIONS]\r\nCase Panel=50\r\n"
                                                 "Description={AGE}\r\n");
    // The table path is taken from the settings file: STUDY.lpj opens STUDY.dbf, and the caption
    // names the settings file.
    start(lpj);
    EXPECT_EQ(ProjectFileName, dir.filePath("STUDY.dbf"));
    EXPECT_EQ(caption(), "Corvanel - " + QDir::toNativeSeparators(lpj));
    EXPECT_EQ(CoderName, QStringLiteral("Maria"));
    EXPECT_EQ(main->RecentList().paths().value(0), lpj);
    EXPECT_TRUE(main->Command("Reopen1")->isEnabled());
    // Hidden here because the project has User Logon=0; the log-on test with User Logon=1 finds
    // the command visible.
    EXPECT_FALSE(main->Command("SwitchCoder")->isVisible());
    EXPECT_EQ(CaseDescForm->DescString->text(), QStringLiteral("{AGE}"));
    // Case Panel=50 gives the first pane half of the column's length, e.g. about 300 of a
    // 600-pixel column; the tolerance of 2 covers rounding.
    const int column = main->LeftPanel->ColumnLength();
    EXPECT_NEAR(main->Pane1->PaneSize(), column / 2, 2);

    // The window's close writes the project's options; the project is closed.
    main->close();
    // Closing the window also closes the project, and the close writes the options read back
    // below.
    EXPECT_TRUE(ProjectFileName.isEmpty());
    const IniFile ini(lpj);
    EXPECT_NEAR(ini.readInteger("OPTIONS", "Case Panel", 0), 50, 1);
    EXPECT_EQ(ini.readString("OPTIONS", "Description", ""), QStringLiteral("{AGE}"));
    // The project opened on record 1 and nothing moved it, so 1 is what the close stores.
    EXPECT_EQ(ini.readInteger("OPTIONS", "Last record", 0), 1);
    main.reset();
}

TEST_F(ProjectLifecycle, OpenCommandOpensATableByItsNameAndMakesItsSettingsFile)
{
    start();
    const QString table = makeProject("UPPER.DBF", QByteArray());
    prompts->fileAnswers.push_back(table);
    main->Command("Open1")->trigger();
    // Opening a bare table creates its settings file beside it, and the caption names that file
    // rather than the table.
    const QString lpj = dir.filePath("UPPER.lpj");
    EXPECT_EQ(ProjectFileName, table);
    EXPECT_TRUE(QFileInfo::exists(lpj));
    EXPECT_EQ(caption(), "Corvanel - " + QDir::toNativeSeparators(lpj));
    EXPECT_TRUE(prompts->errors.isEmpty());

    // A cancelled open dialog changes nothing.
    main->Command("Open1")->trigger();
    EXPECT_EQ(ProjectFileName, table);
}

TEST_F(ProjectLifecycle, RecentProjectsReopenAndAreWrittenAtOnce)
{
    const QString a = makeProject("A.dbf", "[OPTIONS]\r\n");
    const QString b = makeProject("B.dbf", "[OPTIONS]\r\n");
    start(a);
    main->OpenTheFile(b);
    // The most recent project comes first: b was opened after a.
    EXPECT_EQ(main->RecentList().paths(), (QStringList{b, a}));
    // MRU2 is the second entry of the list, here a.
    QAction *older = main->Command("MRU2");
    ASSERT_NE(older, nullptr);
    older->trigger();
    EXPECT_EQ(ProjectFileName, dir.filePath("A.dbf"));
    // Reopening a moves it back to the top.
    EXPECT_EQ(main->RecentList().paths(), (QStringList{a, b}));
    // Read while the window is still open, so the list must have been written when it changed, not
    // at close.
    const IniFile settings(ProgramIniFile);
    EXPECT_EQ(settings.readString("MRU", "1", ""), a);
    EXPECT_EQ(settings.readString("MRU", "2", ""), b);
}

// A run stopped while it replaced a project (its old files all set aside, no new file in yet)
// leaves neither table nor settings file where they were: the next start puts the project back
// before it reads the recent list and the command line, so both still find it.
TEST_F(ProjectLifecycle, AtStartAProjectLeftAsideByAStoppedReplacementIsBackAndOpens)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    const QString a = makeProject("A.dbf", "[OPTIONS]\r\n");
    const QString b = makeProject("sub/B.dbf", "[OPTIONS]\r\n");
    for (const QString &lpj : {a, b}) {
        const QString table = CompanionFile(lpj, "dbf");
        // Counts the project's files so the hook kills the child after the journal step plus one
        // step per file. With two old files, for example, the kill comes at step 3, every old file
        // set aside and the new one not yet in place.
        const int oldFiles = int(ProjectFileNames(table, true).size());
        // Flushes stdio buffers before fork so the child cannot print the parent's pending output
        // a second time.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int steps = 0;
            SetStagingStepHook([&] {
                if (++steps == 1 + oldFiles) // the journal, then each old file set aside
                    ::kill(::getpid(), SIGKILL);
            });
            // Any exception exits with 2 and a normal end exits with 0; neither passes the
            // parent's WIFSIGNALED check, so only the kill during the replacement does.
            try {
                ProjectStaging staging(table);
                DbfTable::createFromDefinitions(staging.stagedDataFile(), QStringLiteral("NEW,N,4,0;"));
                staging.commit();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must have died by the signal, which means the hook fired partway through the
        // replacement.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        // Both files are gone from their places, which is the state the next start has to repair.
        ASSERT_FALSE(QFileInfo::exists(lpj));
        ASSERT_FALSE(QFileInfo::exists(table));
    }
    {
        // Scoped so this IniFile is gone before the window reads the same settings file.
        IniFile ini(ProgramIniFile);
        ASSERT_TRUE(ini.writeString("MRU", "1", a));
    }
    // a is reached through the stored recent list and b through the command line, so both ways of
    // finding a project are tried.
    start(b);
    EXPECT_EQ(ProjectFileName, dir.filePath("sub/B.dbf"));
    EXPECT_EQ(main->RecentList().paths(), (QStringList{b, a}));
    // The original AGE, NAME and INTERVIEW fields, not the staged NEW field, so the set-aside
    // files were put back rather than the replacement completed.
    EXPECT_EQ(DM.Table1.fieldNames(), (QStringList{"AGE", "NAME", "INTERVIEW"})); // the old project
    // No hidden .corvanel-* staging folder is left in either project's folder.
    for (const QString &folder : {dir.path(), dir.filePath("sub")})
        EXPECT_TRUE(QDir(folder).entryList({".corvanel-*"}, QDir::Dirs | QDir::Hidden).isEmpty())
            << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(a));
}

TEST_F(ProjectLifecycle, AFailedOpenShowsWhyAndLeavesNoProject)
{
    const QString good = makeProject("GOOD.dbf", "[OPTIONS]\r\n");
    start(good);
    ASSERT_FALSE(ProjectFileName.isEmpty());
    const QString bad = dir.filePath("BAD.lpj");
    // Sixty-four bytes of 'x' are no valid table, so this open fails after the good project has
    // been closed.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("BAD.dbf"), QByteArray(64, 'x')));
    ASSERT_TRUE(testutil::writeBytes(bad, "[OPTIONS]\r\n"));
    prompts->fileAnswers.push_back(bad);
    main->Command("Open1")->trigger();
    // Exactly one message, and it names the settings file that failed.
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains(QDir::toNativeSeparators(bad)))
        << prompts->errors.first().toStdString();
    EXPECT_TRUE(ProjectFileName.isEmpty());
    EXPECT_FALSE(DM.Table1.isOpen());
    EXPECT_TRUE(VarList.isEmpty());
    EXPECT_EQ(caption(), main->BaseCaption());
}

TEST_F(ProjectLifecycle, CommandLineProjectThatFailsIsReportedOnce)
{
    const QString bad = dir.filePath("BAD.lpj");
    ASSERT_TRUE(testutil::writeBytes(bad, "[OPTIONS]\r\n")); // no case table
    start(bad);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_FALSE(prompts->errors.first().startsWith(QStringLiteral("Error in")));
    EXPECT_TRUE(ProjectFileName.isEmpty());
    EXPECT_EQ(caption(), main->BaseCaption());
}

TEST_F(ProjectLifecycle, LogOnAndLogOffThroughTheLogOnWindow)
{
    const QString other = makeProject("OTHER.dbf", "[OPTIONS]\r\n");
    // User Logon=1 makes opening this project ask for a coder through TUserLogDlg.
    const QString lpj = makeProject("LOCKED.dbf", "[CODERS]\r\nUser Logon=1\r\nNb=2\r\nUser#1=Ann//1111\r\n"
                                                  "User#2=Bob//0111\r\n");
    start(other);

    // Cancelled log-on: the open project was closed and none is open.
    onNextDialog([](QDialog *d) { d->reject(); });
    // Opening LOCKED closes OTHER first; that close stores OTHER's Last record, which is checked
    // even though the log-on is then cancelled.
    main->OpenTheFile(lpj);
    EXPECT_TRUE(ProjectFileName.isEmpty());
    EXPECT_EQ(caption(), main->BaseCaption());
    EXPECT_EQ(IniFile(other).readInteger("OPTIONS", "Last record", 0), 1);

    onNextDialog([](QDialog *d) {
        auto *log = qobject_cast<TUserLogDlg *>(d);
        // Typed in lower case, yet it gives the coder Bob, so the name is matched without regard
        // to case.
        log->UserName->setText(QStringLiteral("bob"));
        log->OkBtn->click();
    });
    main->OpenTheFile(lpj);
    EXPECT_EQ(ProjectFileName, dir.filePath("LOCKED.dbf"));
    EXPECT_EQ(CoderName, QStringLiteral("Bob"));
    // Bob's entry holds 0111; his rights come out as twenty characters, the rest all 1.
    EXPECT_EQ(UserRights, QStringLiteral("01111111111111111111"));
    EXPECT_TRUE(main->Command("SwitchCoder")->isVisible());

    // "User Logoff..." then another coder.
    onNextDialog([](QDialog *d) {
        auto *log = qobject_cast<TUserLogDlg *>(d);
        log->UserName->setText(QStringLiteral("Ann"));
        log->OkBtn->click();
    });
    main->Command("SwitchCoder")->trigger();
    EXPECT_EQ(CoderName, QStringLiteral("Ann"));
    EXPECT_FALSE(ProjectFileName.isEmpty());

    // "User Logoff..." then Cancel: the project closes and its options were saved.
    DescriptionTemplate = QStringLiteral("Saved at log-off");
    onNextDialog([](QDialog *d) { d->reject(); });
    main->Command("SwitchCoder")->trigger();
    EXPECT_TRUE(ProjectFileName.isEmpty());
    EXPECT_EQ(IniFile(lpj).readString("OPTIONS", "Description", ""), QStringLiteral("Saved at log-off"));
}

TEST_F(ProjectLifecycle, PropertiesOkMakesTheAdministratorTheCoder)
{
    const QString lpj = makeProject("PROPS.dbf", "[OPTIONS]\r\n");
    start(lpj);
    // Reset so that a change to Admin can only come from saving the properties.
    CoderName = QStringLiteral("None");
    // The dialog's SaveProperties slot is invoked by name through the meta-object system.
    onNextDialog([](QDialog *d) { QMetaObject::invokeMethod(d, "SaveProperties"); });
    main->Command("ProjectProperties")->trigger();
    EXPECT_EQ(CoderName, QStringLiteral("Admin")); // the default list's administrator
    // Saving the properties writes the colour settings into the project's file.
    EXPECT_TRUE(IniFile(lpj).valueExists("COLORS", "Foreground"));
    EXPECT_FALSE(main->Command("SwitchCoder")->isVisible());

    // Without the administrator right the command does nothing, however it is reached.
    UserRights = QStringLiteral("01111111111111111111");
    bool shown = false;
    onNextDialog([&shown](QDialog *d) {
        shown = true;
        d->reject();
    });
    // Called directly rather than through the action, so the refusal is inside the method itself.
    main->ProjectPropertiesClick();
    QCoreApplication::processEvents();
    // No dialog came up, so the hook set above is still waiting.
    EXPECT_FALSE(shown);
    // The hook still waiting takes a dialog of this test's own, so that no later test's window
    // meets it.
    QDialog drain(main.get());
    // Rejected after two seconds if the hook does not take it first; either way exec returns.
    QTimer::singleShot(2000, &drain, &QDialog::reject);
    drain.exec();
    // The hook took this dialog, which shows it had been waiting unused.
    EXPECT_TRUE(shown);
}

TEST_F(ProjectLifecycle, TheSampleProjectOpens)
{
    // A copy: opening writes the project's settings file.
    for (const QString &f : QDir(QStringLiteral(CORVANEL_SAMPLES "/Sample")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + f, dir.filePath(f)));
    const QString lpj = dir.filePath("SAMPLE.lpj");
    start(lpj);
    EXPECT_EQ(caption(), "Corvanel - " + QDir::toNativeSeparators(lpj));
    EXPECT_GT(DM.Table1.recordCount(), 0);
    EXPECT_FALSE(VarList.isEmpty());
    EXPECT_EQ(DescriptionTemplate, QStringLiteral("{NAME} ({AGE})"));
    // The offscreen platform draws no window frame: the picture gets the caption drawn above.
    const QString folder = qEnvironmentVariable("CORVANEL_GRAB_DIR");
    // A picture is saved only when CORVANEL_GRAB_DIR is set, so ordinary runs write nothing.
    if (!folder.isEmpty()) {
        const QPixmap window = main->grab();
        // The extra 28 pixels above the window hold the caption strip.
        QPixmap picture(window.width(), window.height() + 28);
        picture.fill(QColor(60, 60, 70));
        QPainter p(&picture);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, picture.width(), 28), Qt::AlignCenter, caption());
        p.drawPixmap(0, 28, window);
        p.end();
        picture.save(folder + QStringLiteral("/project-open.png"));
    }
}

// Text typed into the shown document survives whatever closes the project: Exit, opening
// another project.
TEST_F(ProjectLifecycle, AnUnsavedDocumentEditIsKeptWhenTheProjectCloses)
{
    for (const QString &f : QDir(QStringLiteral(CORVANEL_SAMPLES "/Sample")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + f, dir.filePath(f)));
    const QString lpj = dir.filePath("SAMPLE.lpj");
    const QString other = makeProject("OTHER.dbf", "[OPTIONS]\r\n");
    start(lpj);
    ASSERT_TRUE(main->TheMemo);
    // Kept so the same record can be found again after the project is reopened.
    const int record = DM.Table1.recNo();

    // Moves to the end of the document so the typed text is appended.
    QTextCursor cursor(main->TheMemo->document());
    cursor.movePosition(QTextCursor::End);
    main->TheMemo->setTextCursor(cursor);
    QTest::keyClicks(main->TheMemo, QStringLiteral(" KEPTEDIT"));
    ASSERT_TRUE(main->TheMemo->toPlainText().contains("KEPTEDIT"));
    main->OpenTheFile(other); // another project: the first one closes
    main->OpenTheFile(lpj);
    // Back on the same record and read again, so the memo shows what the table holds now.
    DM.Table1.go(record);
    main->ReadRecord(true);
    EXPECT_TRUE(main->TheMemo->toPlainText().contains("KEPTEDIT"));

    // A second edit, closed through Exit this time; the stored document is then read straight from
    // the table file.
    QTest::keyClicks(main->TheMemo, QStringLiteral("X"));
    const QString typed = main->TheMemo->toPlainText();
    main->Command("Quit1")->trigger(); // Exit
    EXPECT_TRUE(ProjectFileName.isEmpty());
    DbfTable table;
    table.setFileName(dir.filePath("SAMPLE.dbf"));
    table.open();
    table.go(record);
    const QByteArray rtf = table.value(QStringLiteral("INTERVIEW")).toByteArray();
    // Counting X compares the saved text with what was typed, whatever formatting the stored
    // document carries.
    EXPECT_EQ(BookmarkDoc(rtf).plainText().count(QLatin1Char('X')), typed.count(QLatin1Char('X')));
}

// Project > New > Import closes the open project before it asks for the new one's name: the panes
// show nothing of the closed project while the title shows no project, whether the import goes on
// or is given up.
TEST_F(ProjectLifecycle, ImportFromNewClearsEveryPaneOfTheClosedProject)
{
    for (const QString &f : QDir(QStringLiteral(CORVANEL_SAMPLES "/Sample")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + f, dir.filePath(f)));
    const QString lpj = dir.filePath("SAMPLE.lpj");
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("people.csv"), "NAME,AGE\r\nAnn,31\r\nBob,42\r\n"));
    start(lpj);
    // A filter on: the cases caption tells "Filtered".
    main->CaseOptions.filter = QStringLiteral("AGE > 40");
    // Reloads the case list with the filter set; the '/' in the cases caption shows a filtered
    // count.
    main->LoadRecordList(0);
    ASSERT_TRUE(main->CaptionCase->text().contains("/")) << main->CaptionCase->text().toStdString();
    // A view with no model counts as zero rows, so an emptied pane counts as cleared.
    const auto rows = [](QAbstractItemView *v) { return v->model() ? v->model()->rowCount() : 0; };
    // The cases may be in either the record list or the grid, so their sum is checked.
    ASSERT_GT(rows(main->RecordList) + rows(main->DBGrid1), 0);
    ASSERT_GT(main->DataGrid->rowCount(), 0);
    ASSERT_GT(main->CodeList->model()->rowCount(), 0);

    // The first answer gives the import its data file; the empty second one declines a name for
    // the new project.
    prompts->fileAnswers = {dir.filePath("people.csv"), QString()}; // the data file, then no name
    bool sawNew = false;
    // The panes are checked while the New dialog is still up, right after Import has closed the
    // old project; BitBtn2 is then clicked.
    onNextDialog([&](QDialog *d) {
        sawNew = true;
        auto *import = d->findChild<QPushButton *>("ImportBtn");
        ASSERT_TRUE(import);
        QTest::mouseClick(import, Qt::LeftButton);
        EXPECT_EQ(caption(), main->BaseCaption());
        EXPECT_EQ(rows(main->RecordList), 0);
        EXPECT_EQ(rows(main->DBGrid1), 0);
        EXPECT_EQ(main->DataGrid->rowCount(), 0);
        EXPECT_EQ(main->CodeList->model()->rowCount(), 0);
        EXPECT_FALSE(main->CaptionCase->text().contains("/")) << main->CaptionCase->text().toStdString();
        EXPECT_TRUE(main->TheMemo->toPlainText().isEmpty());
        testutil::grabIfAsked(*main, "import-closed-project");
        QTest::mouseClick(d->findChild<QPushButton *>("BitBtn2"), Qt::LeftButton);
    });
    main->Command("Newproject1")->trigger();
    EXPECT_TRUE(sawNew);
    // With the import given up, no project is open and no error was shown.
    EXPECT_TRUE(ProjectFileName.isEmpty()) << ProjectFileName.toStdString() << " " << caption().toStdString();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
}

// The close writes the project's settings; when the settings file cannot take them the message
// says why, and the other settings are written all the same.
TEST_F(ProjectLifecycle, ASettingsFileThatCannotBeWrittenAtCloseIsReportedWithItsCause)
{
    const QString lpj = makeProject("WORDS.dbf", "[OPTIONS]\r\n");
    start(lpj);
    ASSERT_FALSE(ProjectFileName.isEmpty());
    // A search typed with a character the project's code page cannot hold.
    CurrentProject::instance().options().searchItems = {QStringLiteral("na\u00efve"),
                                                        QStringLiteral("\u2260 pay")};
    // Record 2 makes Last record show that the other settings were still written despite the
    // failure.
    main->MoveToRecord(2);
    QString message;
    // The close reports the failure by throwing ProjectError, and the project is already closed
    // when it does.
    try {
        main->CloseThefile();
    } catch (const ProjectError &e) {
        message = e.message();
    }
    EXPECT_TRUE(ProjectFileName.isEmpty());
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(lpj))) << message.toStdString();
    // The message names the character that could not be written.
    EXPECT_TRUE(message.contains(QStringLiteral("\u2260"))) << message.toStdString();
    const IniFile ini(lpj);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Last record", 0), 2);
    EXPECT_EQ(ini.readString("OPTIONS", "Version", ""), GetFileVersionText());
}

} // namespace
