// Program settings, the start window, the about window, help and the web update check.

#include "platform/ini/IniFile.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/main/ui/Application.h"
#include "workspace/main/ui/IntroScreen.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ui/OutputServices.h"
#include "workspace/program/MainState.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/program/SiblingPrograms.h"
#include "workspace/program/UiLanguage.h"
#include "workspace/program/WebLinks.h"
#include "workspace/program/WebUpdate.h"
#include "workspace/program/ui/Intro.h"
#include "workspace/program/ui/SettingDlg.h"
#include "workspace/program/ui/UseHTMLHelp.h"
#include "workspace/program/ui/WebUpdateDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

// Acts on each modal window as it is shown, in order; a modal window without an action is
// cancelled, so that a window that should not have come up cannot hang the test.
class ModalScript : public QObject
{
  public:
    using Action = std::function<void(QWidget *)>;
    // The filter sits on the application, so it sees the Show events of every widget and not only
    // one window's children. The destructor removes it so that one test's script cannot act on a
    // later test's windows.
    ModalScript() { qApp->installEventFilter(this); }
    ~ModalScript() override { qApp->removeEventFilter(this); }
    // Actions are taken first-in first-out, one for each modal window shown.
    void then(Action action) { m_actions.push_back(std::move(action)); }

    // Every modal window is listed here, even when no action is left for it, so a test can check
    // that no extra window came up.
    QStringList shown; // objectNames of the modal windows, in order

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            // Only top-level modal windows are counted; other shown widgets pass through
            // untouched.
            if (w->isWindow() && w->isModal()) {
                shown << w->objectName();
                Action action;
                if (!m_actions.empty()) {
                    action = std::move(m_actions.front());
                    m_actions.pop_front();
                }
                // The action runs from a zero-delay timer, so it starts once the window's own
                // event loop is running. The QPointer skips the action if the window has been
                // destroyed by then.
                QPointer<QWidget> window(w);
                QTimer::singleShot(0, this, [window, action] {
                    if (!window)
                        return;
                    // With no action left, a QDialog is rejected. A modal window that is not a
                    // QDialog is left open.
                    if (action)
                        action(window);
                    else if (auto *d = qobject_cast<QDialog *>(window.data()))
                        d->reject();
                });
            }
        }
        // The event is never consumed, so the window is shown normally.
        return false;
    }

  private:
    std::deque<Action> m_actions;
};

// Searches w's children recursively by objectName. When nothing is found it records a test failure
// and still returns null, so callers get no non-null guarantee.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Polls every 10 ms while qWait processes events, for at most ms milliseconds (10 s by default).
// It returns done() once more at the end, so a condition met just at the deadline still counts.
bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// QDesktopServices::setUrlHandler calls openUrl by its slot name, which is why this class needs
// Q_OBJECT and the moc include at the end of the file.
class UrlCatcher : public QObject
{
    Q_OBJECT
  public:
    // URLs in the order they were opened.
    QList<QUrl> opened;
  public slots:
    void openUrl(const QUrl &url) { opened << url; }
};

// Each test gets its own temporary folder for the settings file. The prompts script and
// modal-window script are members, so they stay active for the whole test.
class ProgramSetup : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    ModalScript modal;

    void SetUp() override
    {
        // The program's global paths point into the temporary folder, so a test never touches
        // another settings file. The folders end with "/", the form later checks compare against,
        // for example "/p/one/".
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        ProjectFileName.clear();
        // Set so that the main window's next FormActivate counts as its first activation again.
        FirstActivation = true;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
    }
    void TearDown() override
    {
        ProjectFileName.clear();
        // Resets the exception handler to an empty one and runs the events the test left posted,
        // before the next test starts.
        Application::SetExceptionHandler({});
        QCoreApplication::processEvents();
    }

    // The main window with the windows the program creates at start-up, shown and activated
    // for the first time.
    std::unique_ptr<TMain> start(const QByteArray &settings)
    {
        // The settings are written as raw bytes, so a test controls line endings and encoding
        // exactly. An empty command-line argument means no project is given. IntroScreen and
        // SettingDlg are the globals the program uses and are created with the main window passed
        // to their constructors. FormActivate is called directly instead of waiting for the window
        // system. Modal windows it opens run their script actions inside this call.
        EXPECT_TRUE(testutil::writeBytes(ProgramIniFile, settings));
        FirstActivation = true;
        auto main = std::make_unique<TMain>();
        main->SetCommandLineArgument(QString());
        IntroScreen = new TIntroScreen(main.get());
        SettingDlg = new TSettingDlg(main.get());
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        return main;
    }
};

// ---------------------------------------------------------------------------------------------
// Program settings

TEST_F(ProgramSetup, CancelPutsTheSnapshotBackAndKeepsDisplayStartupUnsaved)
{
    // The file has no Display startup key, so the start window comes up at start-up.
    const QByteArray settings =
        "[OPTIONS]\r\nProject folder=/p/one\r\nOutput folder=/o/one\r\nPrecision=2\r\n"
        "Date Backup=1\r\nCycle color=0\r\n";
    const auto main = start(settings);
    // No action was queued for the start window, so ModalScript rejected it.
    EXPECT_EQ(modal.shown, QStringList{"IntroScreen"}); // shown at start-up, closed by the script
    EXPECT_EQ(SettingDlg->ProjectDir->text(), "/p/one");
    EXPECT_EQ(ProjectFolder, "/p/one/");
    EXPECT_EQ(OutputFolder, "/o/one/");
    const QByteArray before = testutil::readBytes(ProgramIniFile);

    // The project-folder browse button takes its folder from this scripted answer.
    prompts->fileAnswers = {"/p/two"};
    modal.then([](QWidget *w) {
        auto *dlg = static_cast<TSettingDlg *>(w);
        EXPECT_EQ(dlg->windowTitle(), "Program settings");
        dlg->ProjectDirBtn->click(); // browse: the scripted folder
        EXPECT_EQ(dlg->ProjectDir->text(), "/p/two");
        dlg->OutputDir->setText("/o/two");
        dlg->Precision->setValue(5);
        dlg->AddDateToBackup->setChecked(false);
        dlg->NewColor->setChecked(true);
        dlg->DisplayStartup->setChecked(false);
        testutil::grabIfAsked(*dlg, QStringLiteral("settings-window"));
        dlg->ElPopupButton2->click();
    });
    // The settings window runs modally with the action above, and the checks below run after it
    // closes.
    main->Command("Programsettings1")->trigger();

    // Only the browse button asked a question.
    EXPECT_EQ(prompts->questions, QStringList{"Project Folder"});
    EXPECT_EQ(SettingDlg->ProjectDir->text(), "/p/one");
    EXPECT_EQ(SettingDlg->OutputDir->text(), "/o/one");
    EXPECT_EQ(SettingDlg->Precision->value(), 2);
    EXPECT_TRUE(SettingDlg->AddDateToBackup->isChecked());
    EXPECT_FALSE(SettingDlg->NewColor->isChecked());
    // Cancel put back every field from the snapshot except DisplayStartup. That box stays
    // unchecked in memory for this run, while the file stays byte for byte as before.
    EXPECT_FALSE(SettingDlg->DisplayStartup->isChecked()); // kept for this run
    EXPECT_FALSE(ProgramSettings.displayStartup);
    EXPECT_EQ(ProgramSettings.outputFolder, "/o/one");
    EXPECT_EQ(Precision, 2);
    EXPECT_EQ(testutil::readBytes(ProgramIniFile), before); // nothing saved

    // OK writes every key; the folders reach the dialogs at the next start only.
    modal.then([](QWidget *w) {
        auto *dlg = static_cast<TSettingDlg *>(w);
        EXPECT_FALSE(dlg->DisplayStartup->isChecked());
        EXPECT_EQ(dlg->OutputDir->text(), "/o/one"); // reopened after Cancel: unchanged
        dlg->OutputDir->setText("/o/three");
        dlg->Precision->setValue(4);
        dlg->NewColor->setChecked(true);
        dlg->ElPopupButton1->click();
    });
    main->Command("Programsettings1")->trigger();
    const IniFile ini(ProgramIniFile);
    // Still "/p/one": the browsed "/p/two" was undone by the Cancel before this OK.
    EXPECT_EQ(ini.readString("OPTIONS", "Project folder", ""), "/p/one");
    EXPECT_EQ(ini.readString("OPTIONS", "Output folder", ""), "/o/three");
    EXPECT_EQ(ini.readInteger("OPTIONS", "Precision", 0), 4);
    // True: the Date Backup change was also undone by the Cancel.
    EXPECT_TRUE(ini.readBool("OPTIONS", "Date Backup", false));
    EXPECT_TRUE(ini.readBool("OPTIONS", "Cycle color", false));
    // The DisplayStartup value kept in memory by the cancelled run is written now.
    EXPECT_FALSE(ini.readBool("OPTIONS", "Display startup", true));
    EXPECT_EQ(Precision, 4);
    EXPECT_TRUE(ProgramSettings.cycleColor);
    EXPECT_EQ(ProjectFolder, "/p/one/");
    EXPECT_EQ(OutputFolder, "/o/one/");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(ProgramSetup, SiblingProgramPathsAreKeptLikeTheOtherSettings)
{
    // Two small executable scripts give the path boxes real files to point at.
    QDir(dir.path()).mkpath("bin");
    const QString lexorn = dir.filePath("bin/lexorn"), numbrix = dir.filePath("bin/numbrix");
    for (const QString &p : {lexorn, numbrix}) {
        ASSERT_TRUE(testutil::writeBytes(p, "#!/bin/sh\nexit 0\n"));
        // Owner read, write and execute only.
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    // No path is set yet, and nothing named Lexorn.exe exists in the temporary program folder, so
    // the program is not found. The message points the user at the settings window.
    EXPECT_FALSE(SiblingProgramExists(SiblingProgram::ContentAnalysis));
    EXPECT_TRUE(MissingSiblingMessage(SiblingProgram::ContentAnalysis)
                    .contains("Set its path in the program settings window (Project > Program Setup...)"));

    // Typed into one box, browsed for the other, Ok: written, and that is where the programs are.
    prompts->fileAnswers = {numbrix};
    modal.then([&](QWidget *w) {
        auto *dlg = static_cast<TSettingDlg *>(w);
        // Empty boxes: the programs are looked for at their default places, which the boxes show.
        EXPECT_TRUE(dlg->LexornProgram->text().isEmpty());
        // The placeholder shows the default place with native separators, so it reads as a path on
        // Windows too.
        EXPECT_EQ(dlg->LexornProgram->placeholderText(),
                  QDir::toNativeSeparators(ProgramFolder + "Lexorn.exe"));
        EXPECT_EQ(dlg->NumbrixProgram->placeholderText(),
                  QDir::toNativeSeparators(ProgramFolder + "Numbrixw.exe"));
        // Real mouse and key events edit the box as a user would, instead of setText.
        QTest::mouseClick(dlg->LexornProgram, Qt::LeftButton);
        QTest::keyClicks(dlg->LexornProgram, lexorn);
        QTest::mouseClick(dlg->NumbrixProgramBtn, Qt::LeftButton);
        EXPECT_EQ(dlg->NumbrixProgram->text(), numbrix);
        testutil::grabIfAsked(*dlg, QStringLiteral("settings-programs"));
        QTest::mouseClick(dlg->ElPopupButton1, Qt::LeftButton);
    });
    main->Command("Programsettings1")->trigger();
    // Only the browse button asked a question; typing into the other box asked none.
    EXPECT_EQ(prompts->questions, QStringList{"Numbrix program"});
    {
        const IniFile ini(ProgramIniFile);
        EXPECT_EQ(ini.readString("OPTIONS", "Lexorn program", ""), lexorn);
        EXPECT_EQ(ini.readString("OPTIONS", "Numbrix program", ""), numbrix);
    }
    // In these checks ContentAnalysis reads the Lexorn path and Statistics reads the Numbrix path.
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::ContentAnalysis), lexorn);
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Statistics), numbrix);
    EXPECT_TRUE(SiblingProgramExists(SiblingProgram::ContentAnalysis));
    EXPECT_TRUE(SiblingProgramExists(SiblingProgram::Statistics));

    // Emptied, then Cancel: the box comes back and nothing is written.
    const QByteArray before = testutil::readBytes(ProgramIniFile);
    // Select-all and Delete, the way a user clears a box.
    const auto empty = [](QLineEdit *box) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_TRUE(box->text().isEmpty());
    };
    modal.then([&](QWidget *w) {
        auto *dlg = static_cast<TSettingDlg *>(w);
        EXPECT_EQ(dlg->LexornProgram->text(), lexorn);
        empty(dlg->LexornProgram);
        QTest::mouseClick(dlg->ElPopupButton2, Qt::LeftButton);
    });
    main->Command("Programsettings1")->trigger();
    // After Cancel the box shows the saved path again, and the file is unchanged byte for byte.
    EXPECT_EQ(SettingDlg->LexornProgram->text(), lexorn);
    EXPECT_EQ(testutil::readBytes(ProgramIniFile), before);

    // Emptied, then Ok: the default place again.
    modal.then([&](QWidget *w) {
        empty(static_cast<TSettingDlg *>(w)->LexornProgram);
        QTest::mouseClick(static_cast<TSettingDlg *>(w)->ElPopupButton1, Qt::LeftButton);
    });
    main->Command("Programsettings1")->trigger();
    // The key is written as an empty string rather than removed; a missing key would return
    // "unset" here.
    EXPECT_EQ(IniFile(ProgramIniFile).readString("OPTIONS", "Lexorn program", "unset"), "");
    // An empty path falls back to ProgramFolder + "Lexorn.exe", while the Numbrix path written
    // earlier is untouched.
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::ContentAnalysis), ProgramFolder + "Lexorn.exe");
    EXPECT_EQ(SiblingProgramPath(SiblingProgram::Statistics), numbrix);
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(ProgramSetup, UncheckingDisplayStartupSkipsTheStartWindowNextTime)
{
    // An empty file gives the defaults: the start window is shown and Display startup is checked.
    auto main = start("");
    EXPECT_EQ(modal.shown, QStringList{"IntroScreen"}); // cancelled by the script
    modal.then([](QWidget *w) {
        auto *dlg = static_cast<TSettingDlg *>(w);
        EXPECT_TRUE(dlg->DisplayStartup->isChecked());
        dlg->DisplayStartup->setChecked(false);
        dlg->ElPopupButton1->click();
    });
    main->Command("Programsettings1")->trigger();
    // Destroys the first main window before a second start reads the file it wrote.
    main.reset();

    // The list still holds the two windows of the first run, the start window and the settings
    // window. The second start added none, so the start window was skipped.
    main = start(testutil::readBytes(ProgramIniFile));
    EXPECT_EQ(modal.shown, (QStringList{"IntroScreen", "SettingDlg"}));
    // SettingDlg now names the dialog of the second start, which read false from the file.
    EXPECT_FALSE(SettingDlg->DisplayStartup->isChecked());

    // A project named on the command line opens instead of the start window.
    main.reset();
    // Empty settings again, so Display startup is back on its default. Only the project on the
    // command line can keep the start window away.
    ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, ""));
    FirstActivation = true;
    main = std::make_unique<TMain>();
    const QString project = dir.filePath("Given.lpj");
    ASSERT_TRUE(testutil::writeBytes(project, "x"));
    main->SetCommandLineArgument(project);
    IntroScreen = new TIntroScreen(main.get());
    main->show();
    main->FormActivate();
    // Still the two windows of the first run: this start showed no modal window.
    EXPECT_EQ(modal.shown, (QStringList{"IntroScreen", "SettingDlg"}));
}

// Every window that writes the program settings keeps the file UTF-8: accented, Cyrillic and CJK
// texts in its own keys and in every other key survive the write and a restart.
TEST_F(ProgramSetup, EveryWindowKeepsNonAsciiSettingsAcrossARestart)
{
    // Latin letters with accents, Cyrillic and CJK text in one value.
    const QString password = QStringLiteral("Grün\u00dfЖ");
    const QString home = QStringLiteral("https://例え.test/ホーム");
    const QString recent = dir.filePath(QStringLiteral("Проект.lpj"));
    ASSERT_TRUE(testutil::writeBytes(recent, "x"));
    // The keys in sections other than OPTIONS check that the settings window's write keeps keys it
    // does not edit.
    const QString settings = QStringLiteral("[SECURITY]\r\nHash iterations=1000\r\nDefault password=%1\r\n"
                                            "[WEB]\r\nHome page=%2\r\n[MRU]\r\n1=%3\r\n")
                                 .arg(password, home, recent);
    auto main = start(settings.toUtf8());
    const QString projects = QStringLiteral("/home/élise/Résultats");
    const QString outputs = QStringLiteral("/home/élise/Данные/結果");
    modal.then([&](QWidget *w) {
        auto *dlg = static_cast<TSettingDlg *>(w);
        dlg->ProjectDir->setText(projects);
        dlg->OutputDir->setText(outputs);
        dlg->ElPopupButton1->click();
    });
    main->Command("Programsettings1")->trigger();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("\n").toStdString();

    // The start window's check box writes the same file.
    modal.then([](QWidget *w) {
        // Clicking Show in the start window writes Display startup to the same file, and the
        // window is then rejected.
        auto *intro = static_cast<TIntroScreen *>(w);
        intro->Show->click();
        intro->reject();
    });
    // Runs the start window modally, so the action queued above acts on it.
    IntroScreen->exec();
    main.reset();

    const QByteArray bytes = testutil::readBytes(ProgramIniFile);
    // A round trip through QString replaces any invalid UTF-8 sequence, so the bytes would differ.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes); // valid UTF-8 throughout
    main = start(bytes);
    // Reads the same file the program uses, after the restart.
    const IniFile ini = ProgramSettingsIni();
    EXPECT_EQ(ini.readString("SECURITY", "Default password", ""), password);
    EXPECT_EQ(ini.readString("WEB", "Home page", ""), home);
    EXPECT_EQ(ini.readString("MRU", "1", ""), recent);
    EXPECT_EQ(ini.readString("OPTIONS", "Project folder", ""), projects);
    EXPECT_EQ(ini.readString("OPTIONS", "Output folder", ""), outputs);
    // False: written by the start window's Show check box.
    EXPECT_FALSE(ini.readBool("OPTIONS", "Display startup", true));
    // The windows that read the file see the same texts.
    EXPECT_EQ(ReadWebLinks().homePage, home);
    EXPECT_EQ(ProgramOutput().outputFolder(), outputs);
    EXPECT_EQ(SettingDlg->ProjectDir->text(), projects);
    EXPECT_EQ(ProjectFolder, projects + "/");
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("\n").toStdString();
}

// ---------------------------------------------------------------------------------------------
// Start window

TEST_F(ProgramSetup, StartWindowStaysOpenUntilAProjectIsOpen)
{
    // One recent-project entry, so the recent menu and the reopen button have something to show.
    const QString recent = dir.filePath("Recent.lpj");
    ASSERT_TRUE(testutil::writeBytes(recent, "x"));
    bool openSucceeds = false;
    bool stayedAfterCancel = false;
    bool closedAfterOpen = false;
    // The whole script runs inside the start window, which FormActivate shows modally.
    modal.then([&](QWidget *w) {
        auto *intro = static_cast<TIntroScreen *>(w);
        EXPECT_TRUE(intro->windowTitle().isEmpty());
        EXPECT_TRUE(intro->ReopenBtn->isEnabled());
        ASSERT_EQ(intro->RecentMenu->actions().size(), 1);
        EXPECT_EQ(intro->RecentMenu->actions().first()->text(), recent);
        testutil::grabIfAsked(*intro, QStringLiteral("start-window"));

        // The open dialog was cancelled: no project, the start window stays.
        intro->OpenBtn->click();
        // openSucceeds is still false, so the Open slot set no project and the window should still
        // be open here.
        stayedAfterCancel = intro->isVisible();

        // "Don't show this dialog in the future" is saved at once.
        intro->Show->click();
        // The setting is already in the file, and the settings window's check box shows the same
        // value.
        EXPECT_FALSE(IniFile(ProgramIniFile).readBool("OPTIONS", "Display startup", true));
        EXPECT_FALSE(SettingDlg->DisplayStartup->isChecked());

        // From now on the Open slot sets ProjectFileName, which the start window takes as an open
        // project, and it closes.
        openSucceeds = true;
        intro->OpenBtn->click();
        closedAfterOpen = !intro->isVisible();
        // Rejected only when it did not close, so a failing check cannot leave the modal window
        // open.
        if (intro->isVisible())
            intro->reject();
    });
    // The project lifecycle's Open command: a cancelled dialog opens nothing.
    std::unique_ptr<TMain> main;
    // Built by hand instead of with start(), so the Open command can be connected before the first
    // activation shows the start window.
    EXPECT_TRUE(
        testutil::writeBytes(ProgramIniFile, QStringLiteral("[MRU]\r\n1=%1\r\n").arg(recent).toUtf8()));
    FirstActivation = true;
    main = std::make_unique<TMain>();
    main->SetCommandLineArgument(QString());
    IntroScreen = new TIntroScreen(main.get());
    SettingDlg = new TSettingDlg(main.get());
    QAction *open = main->Command("Open1");
    // A disabled QAction ignores trigger, so it is enabled here for the start window's Open button
    // to reach the slot.
    open->setEnabled(true);
    // This slot sets ProjectFileName to simulate a successful open, but only once openSucceeds is
    // true.
    QObject::connect(open, &QAction::triggered, main.get(), [&] {
        if (openSucceeds)
            ProjectFileName = dir.filePath("Recent.dbf");
    });
    main->show();
    main->FormActivate();

    EXPECT_EQ(modal.shown, QStringList{"IntroScreen"});
    EXPECT_TRUE(stayedAfterCancel);
    EXPECT_TRUE(closedAfterOpen);
    // Cleared so later tests start without a project.
    ProjectFileName.clear();
}

// ---------------------------------------------------------------------------------------------
// About and splash

TEST_F(ProgramSetup, AboutShowsTheBuildVersionWithLinkAndButton)
{
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    // TIntro built directly is the splash form: no OK button or link, and the maker line shown.
    // The About command shows the reverse.
    TIntro splash;
    EXPECT_TRUE(splash.OkBtn->isHidden());
    EXPECT_TRUE(splash.LinkLbl->isHidden());
    EXPECT_FALSE(splash.MakerLbl->isHidden());

    bool checked = false;
    modal.then([&](QWidget *w) {
        auto *about = static_cast<TIntro *>(w);
        EXPECT_EQ(about->VersionLbl->text(), "Version " + GetFileVersionText());
        // Fixes the build version, so this line has to change together with GetFileVersionText.
        EXPECT_EQ(about->VersionLbl->text(), "Version 1.1.0.1");
        EXPECT_TRUE(about->OkBtn->isVisible());
        EXPECT_TRUE(about->LinkLbl->isVisible());
        EXPECT_FALSE(about->MakerLbl->isVisible());
        testutil::grabIfAsked(*about, QStringLiteral("about-window"));
        checked = true;
        about->OkBtn->click();
    });
    main->Command("About1")->trigger();
    EXPECT_TRUE(checked);
    // The about window's objectName is "Intro".
    EXPECT_EQ(modal.shown, QStringList{"Intro"});
}

// ---------------------------------------------------------------------------------------------
// Help

TEST(HelpRouting, CommandsMapToPagesOfTheGuide)
{
    struct Case {
        int command;
        QVariant data;
        bool close;
        const char *page;
    };
    // Known numbers and keywords map to their pages. An unknown context such as 4711, an unknown
    // command such as 42, a keyword with "../" and an unknown keyword all fall back to index.html.
    // "Settings" in capitals still finds settings.html. HelpQuit closes with an empty page.
    const Case cases[] = {
        {HelpContext, 120, false, "main-window.html"},
        {HelpContextPopup, 700, false, "new-project.html"},
        {HelpContext, 210, false, "variable-definitions.html"},
        {HelpContext, 4711, false, "index.html"},
        {HelpContents, QVariant(), false, "index.html"},
        {HelpKey, QStringLiteral("Settings"), false, "settings.html"},
        {HelpKey, QStringLiteral("../settings"), false, "index.html"},
        {HelpKey, QStringLiteral("nowhere"), false, "index.html"},
        {42, QVariant(), false, "index.html"},
        {HelpQuit, QVariant(), true, ""},
    };
    for (const Case &c : cases) {
        // Each result carries whether to close and which page to show.
        const HelpRequest r = RouteHelpCommand(c.command, c.data);
        EXPECT_EQ(r.close, c.close) << c.command << " " << c.data.toString().toStdString();
        EXPECT_EQ(r.page, QLatin1String(c.page)) << c.command << " " << c.data.toString().toStdString();
    }
}

// F1 in each window a researcher opens leads to the page about that window.
TEST(HelpRouting, EveryWindowLeadsToItsOwnPage)
{
    // Window objectName and expected page; several pages differ only by the anchor after "#".
    const struct {
        const char *window, *page;
    } cases[] = {{"SimpleQuery", "case-filter.html"},
                 {"SearchDlg", "retrieval.html#text"},
                 {"SegmentationDlg", "retrieval.html#section"},
                 {"CodeRetrieveDlg", "retrieval.html#coding"},
                 {"ReportDlg", "retrieval.html#report"},
                 {"CodeFreqDlg", "code-frequency.html"},
                 {"CodeListDlg", "code-frequency.html#code-list"},
                 {"GraphDlg", "frequency-chart.html"},
                 {"ChartOptions", "frequency-chart.html#options"},
                 {"ChartEditor", "frequency-chart.html#series"},
                 {"PcoDLG", "correspondence-analysis.html"},
                 {"Dendrogram", "cooccurrence.html"},
                 {"OpChartDlg", "cooccurrence.html#map-options"},
                 {"HeatMapDlg", "heatmap.html"},
                 {"HeatmapScaleDlg", "heatmap.html#limits"},
                 {"HitDlg", "heatmap.html#hits"},
                 {"CoderStat", "coder-agreement.html"},
                 {"CodeSequenceForm", "code-sequences.html"},
                 {"ComputeVarDlg", "computed-variables.html"},
                 {"ImportExcelForm", "import.html#workbook"},
                 {"ImportAccessDlg", "import.html#access"},
                 {"CADialog", "export.html"},
                 {"MergeDlg", "merge.html"},
                 {"MergedHitDlg", "merge.html#result"},
                 {"VarPropertiesDlg", "variable-definitions.html#editor"},
                 {"SettingDlg", "settings.html"},
                 {"EditCodeDlg", "codebook.html"}};
    for (const auto &c : cases) {
        // A plain QWidget is enough, because only its objectName is used to find the page.
        QWidget window;
        window.setObjectName(QLatin1String(c.window));
        // The focused control has no help context of its own (0), so its keyword comes from the
        // window around it.
        auto *inner = new QLineEdit(&window); // F1 is asked for the focused control
        ASSERT_EQ(HelpContextOf(inner), 0) << c.window;
        // Both the direct keyword lookup and routing through HelpKey must give the same page.
        EXPECT_EQ(HelpPageForKeyword(HelpKeywordOf(inner)), QLatin1String(c.page)) << c.window;
        EXPECT_EQ(RouteHelpCommand(HelpKey, HelpKeywordOf(inner)).page, QLatin1String(c.page)) << c.window;
    }
}

TEST(HelpRouting, EveryPageHasATitleAndItsLinksLeadToPagesOfTheGuide)
{
    // Resources are registered once a help function ran.
    EXPECT_EQ(HelpPageForKeyword("index"), "index.html");
    QStringList pages;
    // Paths relative to :/help/, for example "fr/index.html" for a French page.
    for (QDirIterator it(":/help", {"*.html"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        pages << it.next().mid(QStringLiteral(":/help/").size());
    for (const char *page :
         {"index.html", "main-window.html", "new-project.html", "variable-definitions.html", "codebook.html",
          "project-properties.html", "settings.html", "output.html", "retrieval.html", "code-sequences.html",
          "merge.html", "backup.html"})
        EXPECT_TRUE(pages.contains(QLatin1String(page))) << page;
    // The French pages match English ones.
    for (const QString &page : pages) {
        if (page.startsWith("fr/")) {
            // "fr/x.html" requires "x.html" among the English pages.
            EXPECT_TRUE(pages.contains(page.mid(3))) << page.toStdString();
        }
    }
    // Captures the target of every src attribute, such as a picture.
    static const QRegularExpression picture("src=\"([^\"]*)\"");
    // Resources are registered once a help function ran.
    EXPECT_EQ(HelpPageForKeyword("index"), "index.html");
    static const QRegularExpression title("<title>([^<]+)</title>");
    // The fragment is left out of the capture, so "retrieval.html#text" checks retrieval.html. A
    // bare "#top" gives an empty target, which is skipped.
    static const QRegularExpression href("href=\"([^\"#]*)(#[^\"]*)?\"");
    for (const QString &page : pages) {
        QFile f(":/help/" + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(title.match(html).hasMatch()) << page.toStdString();
        const QUrl base(QStringLiteral("qrc:/help/") + page);
        // Links and pictures get the same check.
        for (const QRegularExpression *link : {&href, &picture})
            for (auto it = link->globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // External http and https pages and mail links are not resource files and are
                // skipped.
                if (target.isEmpty() || target.startsWith("http") || target.startsWith("mailto:"))
                    continue;
                // Resolved against the page's qrc URL, so "../index.html" in fr/x.html becomes
                // /help/index.html, and ":" in front turns it into a resource path.
                EXPECT_TRUE(QFile::exists(":" + base.resolved(QUrl(target)).path()))
                    << page.toStdString() << " -> " << target.toStdString();
            }
    }
}

TEST_F(ProgramSetup, HelpOpensThePageOfTheContextInTheHelpWindow)
{
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    // UseHTMLHelp is set from here until RemoveHelpHandler.
    InstallHelpHandler();
    // Context 120 routes to main-window.html, as in the table above.
    ApplicationHelpCommand(HelpContext, 120);
    THelpWindow *help = UseHTMLHelp->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), "main-window.html");
    EXPECT_EQ(help->HelpBrowser->documentTitle(), "The main window");
    EXPECT_TRUE(help->HelpBrowser->toPlainText().contains("Ctrl+PgDn"));
    testutil::grabIfAsked(*help, QStringLiteral("help-window"));

    main->Command("Help2")->trigger(); // Help > Contents
    EXPECT_EQ(help->CurrentPage(), "index.html");

    // F1 asks for the help of the window it is pressed in.
    QTest::keyClick(main.get(), Qt::Key_F1);
    // F1 in the main window leads to main-window.html.
    EXPECT_EQ(help->CurrentPage(), "main-window.html");
    SettingDlg->show();
    // F1 in a field of the settings window leads to that window's page.
    QTest::keyClick(SettingDlg->ProjectDir, Qt::Key_F1);
    EXPECT_EQ(help->CurrentPage(), "settings.html");
    SettingDlg->hide();

    ApplicationHelpCommand(HelpQuit);
    // The help window is freed with deleteLater. Sending the deferred deletes here frees it, so
    // HelpWindow() returns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(UseHTMLHelp->HelpWindow(), nullptr); // closed and freed
    RemoveHelpHandler();
    // Removing the handler also resets UseHTMLHelp to null.
    EXPECT_EQ(UseHTMLHelp, nullptr);
}

// The help window opens whole on the screen, centred over the main window the first time, and
// where the user left it afterwards.
TEST_F(ProgramSetup, HelpWindowOpensOnTheScreenAndReopensWhereItWasLeft)
{
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    const QRect screen = main->screen()->availableGeometry();
    // The main window nearly fills the screen, with a 20 px margin, so the help window centred
    // over it must still fit.
    main->setGeometry(screen.x() + 20, screen.y() + 20, screen.width() - 40, screen.height() - 40);
    QCoreApplication::processEvents();
    InstallHelpHandler();
    ApplicationHelpCommand(HelpContents);
    THelpWindow *help = UseHTMLHelp->HelpWindow();
    ASSERT_NE(help, nullptr);
    QCoreApplication::processEvents();
    const QRect area = help->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(help->frameGeometry())) << "opened partly off the screen";
    // Centred within 2 pixels, which allows for rounding when halving odd sizes.
    EXPECT_LE((help->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 2);

    // Odd offsets, so a position that was remembered cannot be mistaken for a computed one.
    const QPoint left(area.x() + 37, area.y() + 29);
    help->move(left);
    help->resize(500, 380);
    QCoreApplication::processEvents();
    // Read back after the events, since the window system may adjust the position that was asked
    // for.
    const QPoint at = help->pos();
    ApplicationHelpCommand(HelpQuit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(UseHTMLHelp->HelpWindow(), nullptr);

    ApplicationHelpCommand(HelpContents);
    help = UseHTMLHelp->HelpWindow();
    ASSERT_NE(help, nullptr);
    QCoreApplication::processEvents();
    // Reopened at the position and size it was left with.
    EXPECT_EQ(help->pos(), at);
    EXPECT_EQ(help->size(), QSize(500, 380));
    ApplicationHelpCommand(HelpQuit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoveHelpHandler();
}

// The help window shows the pages in the interface language, and changes with it; F1 in an
// analysis window opens that window's page in that language.
TEST_F(ProgramSetup, HelpFollowsTheInterfaceLanguage)
{
    const auto main = start("[OPTIONS]\r\nDisplay startup=0\r\n");
    UiLanguage::setTranslationFolder(":/i18n");
    InstallHelpHandler();
    ApplicationHelpCommand(HelpKey, QStringLiteral("code-sequences"));
    THelpWindow *help = UseHTMLHelp->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->HelpBrowser->documentTitle(), "Coding sequences");

    // Switching to French reloads the current page from the fr folder of the help resources.
    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    EXPECT_EQ(help->CurrentPage(), "code-sequences.html");
    EXPECT_EQ(help->HelpBrowser->source().toString(), "qrc:/help/fr/code-sequences.html");
    EXPECT_EQ(help->HelpBrowser->documentTitle(), QString::fromUtf8("S\u00e9quences de codes"));
    // The Contents button stays in the French folder.
    help->ContentsBtn->click();
    EXPECT_EQ(help->HelpBrowser->source().toString(), "qrc:/help/fr/index.html");

    // A dialog named like the coder-agreement window. F1 in its focused field opens that page, in
    // French.
    QDialog analysis(main.get());
    analysis.setObjectName("CoderStat");
    auto *field = new QLineEdit(&analysis);
    analysis.show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F1);
    EXPECT_EQ(help->CurrentPage(), "coder-agreement.html");
    EXPECT_EQ(help->HelpBrowser->source().toString(), "qrc:/help/fr/coder-agreement.html");

    // Back in English, the same page loads from the help root.
    UiLanguage::activate(UiLanguage::English);
    QCoreApplication::processEvents();
    EXPECT_EQ(help->HelpBrowser->source().toString(), "qrc:/help/coder-agreement.html");
    EXPECT_EQ(help->HelpBrowser->documentTitle(), "Coding agreement");
    ApplicationHelpCommand(HelpQuit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoveHelpHandler();
}

// ---------------------------------------------------------------------------------------------
// Web update

// Serves one answer to every HTTP request on the loopback address.
class VersionServer : public QObject
{
  public:
    // Listens on the loopback address at a free port chosen by the system.
    VersionServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every connection waiting, not just one.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // One buffer for each connection, shared by its two lambdas and deleted when the
                // socket disconnects.
                auto *buffer = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // Answers only once the headers have arrived; any request body is ignored.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // The first line of the request, for example "GET /Updates/Corvanel11.inf
                    // HTTP/1.1".
                    requestLines << QString::fromLatin1(buffer->left(buffer->indexOf("\r\n")));
                    // status goes in raw after "HTTP/1.1 ", so a test can add header lines by
                    // putting "\r\n" inside it. Content-Length follows from body.
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // One answer per connection, then the server closes it, as its Connection:
                    // close header says.
                    socket->disconnectFromHost();
                });
                // deleteLater is used because the socket is the sender of the signal being
                // handled.
                connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
    }
    QUrl url() const
    {
        // The path matches the request line checked in the tests.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/Updates/Corvanel11.inf").arg(m_server.serverPort()));
    }

    // Set by a test before the request arrives.
    QByteArray status = "200 OK";
    QByteArray body;
    int requests = 0;
    QStringList requestLines;

  private:
    QTcpServer m_server;
};

TEST_F(ProgramSetup, WebPagesAndMailOpenThroughTheDesktopFromTheSettings)
{
    // The product page and mail address come from the file. The home page is not set there, so its
    // default is used.
    const auto main =
        start("[OPTIONS]\r\nDisplay startup=0\r\n[WEB]\r\nProduct page=https://mirror.test/corvanel/\r\n"
              "Mail=help@mirror.test\r\n");
    UrlCatcher catcher;
    // The https and mailto URLs the program opens go to the catcher instead of the desktop.
    QDesktopServices::setUrlHandler("https", &catcher, "openUrl");
    QDesktopServices::setUrlHandler("mailto", &catcher, "openUrl");
    main->Command("HestermoorHomePage1")->trigger();
    main->Command("CorvanelHomePage1")->trigger();
    main->Command("EmailHestermoor1")->trigger();
    // Unset before the catcher goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("mailto");
    // In command order: the default home page, the product page from the file, and the mail
    // address with "mailto:" added.
    EXPECT_EQ(catcher.opened,
              (QList<QUrl>{QUrl(DefaultWebLinks().homePage), QUrl("https://mirror.test/corvanel/"),
                           QUrl("mailto:help@mirror.test")}));
}

TEST(VersionNumbers, CompareByNumberAndReadTheVersionFile)
{
    EXPECT_EQ(CompareVersions("1.1.0.10", "1.1.0.9"), 1);
    EXPECT_EQ(CompareVersions("1.1", "1.1.0.0"), 0);
    EXPECT_EQ(CompareVersions("1.0.9", "1.1"), -1);
    // The key is found regardless of case, with spaces around "=", inside a section. A version
    // such as "1.2beta" that is not all numbers gives an empty result.
    EXPECT_EQ(ParseVersionFile("[Corvanel]\r\nversion = 1.2.0.3\r\n"), "1.2.0.3");
    EXPECT_EQ(ParseVersionFile("Version=1.2beta\n"), "");
    EXPECT_EQ(ParseVersionFile("<html>Not found</html>"), "");
    EXPECT_TRUE(UpdateAddressAllowed(QUrl("https://www.hestermoor.com/Updates/Corvanel11.inf")));
    EXPECT_TRUE(UpdateAddressAllowed(QUrl("http://127.0.0.1:8080/v.inf")));
    EXPECT_FALSE(UpdateAddressAllowed(QUrl("http://www.hestermoor.com/Updates/Corvanel11.inf")));
    EXPECT_FALSE(UpdateAddressAllowed(QUrl("file:///etc/passwd")));
}

TEST(WebUpdateWindow, ReportsEachOutcomeOfTheVersionCheck)
{
    struct Case {
        const char *name;
        QByteArray status;
        QByteArray body;
        int answer;          // to the download question, -1: no question expected
        const char *message; // the information box, '' when none
        bool opensDownloadPage;
    };
    // The running build's own version, which must count as nothing new.
    const QByteArray own = "Version=" + GetFileVersionText().toUtf8() + "\r\n";
    const Case cases[] = {
        {"same version", "200 OK", own, -1, "No new version available", false},
        {"older version", "200 OK", "Version=1.0\r\n", -1, "No new version available", false},
        {"newer version, open the page", "200 OK", "Version=99.0.0.1\r\n", 1, "", true},
        {"newer version, not now", "200 OK", "Version=99.0.0.1\r\n", 0, "", false},
        {"file missing", "404 Not Found", "<html>missing</html>", -1, "Update discontinued", false},
        {"no version in the file", "200 OK", "hello", -1, "Update discontinued", false},
    };
    QTemporaryDir dir;
    // Set here because this test does not use the ProgramSetup fixture.
    ProgramIniFile = dir.filePath("CORVANEL.INI");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "openUrl");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::PromptsScript prompts;
        // A yes/no answer is queued only when a question is expected; 1 answers yes and opens the
        // download page.
        if (c.answer >= 0)
            prompts->yesNoAnswers = {c.answer};
        // A fresh server for each case, so requests counts only this case.
        VersionServer server;
        server.status = c.status;
        server.body = c.body;
        // The update file points at the local server. The download page is https, so the catcher
        // receives it.
        ASSERT_TRUE(
            testutil::writeBytes(ProgramIniFile, "[WEB]\r\nUpdate file=" + server.url().toString().toUtf8() +
                                                     "\r\nDownload page=https://download.test/corvanel\r\n"));
        catcher.opened.clear();

        TWebUpdateDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), "Web update");
        dlg.show();
        EXPECT_EQ(dlg.CancelBtn->text(), "Cancel");
        // The Cancel button reads Close once the check has ended; the wait lasts at most 10 s.
        ASSERT_TRUE(waitUntil([&] { return dlg.CancelBtn->text() == "Close"; }));

        EXPECT_EQ(server.requests, 1);
        EXPECT_EQ(server.requestLines.value(0), "GET /Updates/Corvanel11.inf HTTP/1.1");
        EXPECT_FALSE(dlg.StatusPanel->text().isEmpty());
        EXPECT_TRUE(dlg.FileLabel->isHidden()); // the version file shows no progress
        // A question only for a newer version.
        EXPECT_EQ(prompts->questions.size(), c.answer >= 0 ? 1 : 0);
        if (*c.message) {
            ASSERT_EQ(prompts->messages.size(), 1);
            // Compared with endsWith, since the message may have a reason line before the outcome.
            EXPECT_TRUE(prompts->messages.first().endsWith(QLatin1String(c.message)))
                << prompts->messages.first().toStdString();
        } else {
            EXPECT_TRUE(prompts->messages.isEmpty());
        }
        EXPECT_EQ(catcher.opened,
                  c.opensDownloadPage ? QList<QUrl>{QUrl("https://download.test/corvanel")} : QList<QUrl>{});
        // Close hides the window.
        dlg.CancelBtn->click();
        EXPECT_FALSE(dlg.isVisible());
    }

    // An address that is not https is refused before any connection.
    {
        testutil::PromptsScript prompts;
        // A plain-http address on a host other than the loopback address.
        ASSERT_TRUE(
            testutil::writeBytes(ProgramIniFile, "[WEB]\r\nUpdate file=http://www.hestermoor.com/v.inf\r\n"));
        TWebUpdateDlg dlg;
        dlg.show();
        ASSERT_TRUE(waitUntil([&] { return dlg.CancelBtn->text() == "Close"; }));
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages.first().endsWith("\nUpdate discontinued"));
    }
    QDesktopServices::unsetUrlHandler("https");
    // Cleared so later tests do not use the path inside the deleted temporary folder.
    ProgramIniFile.clear();
}

TEST(WebUpdateWindow, RedirectsOffHttpsStallsAndServerTextAreRefused)
{
    // The target of a refused redirect: a plain-http server with a newer version.
    VersionServer elsewhere;
    // A newer version that would be offered if the redirect were followed.
    elsewhere.body = "Version=99.0.0.1\r\n";
    QUrl plain = elsewhere.url();
    plain.setHost(QStringLiteral("localhost"));
    struct Case {
        const char *name;
        QByteArray status;
        QByteArray extraHeader;
        const char *message; // a piece of the message
    };
    const Case cases[] = {
        {"redirect to plain http", "302 Found", "Location: " + plain.toString().toUtf8() + "\r\n",
         "not an https address"},
        {"server text with a link", "500 <a href=\"https://evil.test\">Click here</a>", "",
         "Update discontinued"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::PromptsScript prompts;
        VersionServer server;
        // Extra header lines ride on the status line.
        server.status = c.extraHeader.isEmpty() ? c.status : c.status + "\r\n" + c.extraHeader.chopped(2);
        TWebUpdateDlg dlg;
        dlg.UpdateFile = server.url();
        dlg.show();
        ASSERT_TRUE(waitUntil([&] { return dlg.CancelBtn->text() == "Close"; }));
        // The redirect was not followed: the other server got no request.
        EXPECT_EQ(elsewhere.requests, 0);
        EXPECT_TRUE(prompts->questions.isEmpty()); // no newer version is offered
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages.first().contains(QLatin1String(c.message)))
            << prompts->messages.first().toStdString();
        // The panel stays plain text, so markup in a server's status line shows as characters and
        // not as a link.
        EXPECT_EQ(dlg.StatusPanel->textFormat(), Qt::PlainText);
        dlg.CancelBtn->click();
    }

    // A server that accepts and never answers: the overall limit ends the check with its reason.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    testutil::PromptsScript prompts;
    TWebUpdateDlg dlg;
    // A 300 ms limit keeps the wait for the silent server short.
    dlg.WebUpdate1->setTimeLimit(300);
    dlg.UpdateFile = QUrl(QStringLiteral("http://127.0.0.1:%1/v.inf").arg(silent.serverPort()));
    dlg.show();
    ASSERT_TRUE(waitUntil([&] { return dlg.CancelBtn->text() == "Close"; }));
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.first().startsWith("The update server did not answer in time"))
        << prompts->messages.first().toStdString();
}

TEST(WebUpdateWindow, CancelStopsTheCheckAndClosesTheWindow)
{
    // A server that accepts the connection but never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    testutil::PromptsScript prompts;
    TWebUpdateDlg dlg;
    dlg.UpdateFile = QUrl(QStringLiteral("http://127.0.0.1:%1/v.inf").arg(silent.serverPort()));
    dlg.show();
    // Waits until the check is running, so Cancel stops a check in progress.
    ASSERT_TRUE(waitUntil([&] { return dlg.WebUpdate1->isRunning(); }));
    dlg.CancelBtn->click();
    EXPECT_TRUE(dlg.CancelRequested());
    EXPECT_FALSE(dlg.WebUpdate1->isRunning());
    EXPECT_FALSE(dlg.isVisible());
    // A short wait lets any late signal arrive; even then nothing may be reported.
    QTest::qWait(50);
    EXPECT_TRUE(prompts->messages.isEmpty()); // nothing reported after cancelling
}

} // namespace

#include "ProgramSetupTest.moc"
