// The main window as the program's start-up assembles it, on a copy of the sample project with a
// document on show: every command of every menu and popup is reachable unless a rule of the
// command-state table says why not; the windows that keep their place keep it when it ends.

#include "WholeProgram.h"
#include "platform/ini/IniFile.h"
#include "platform/richtext/RichEditor.h"
#include "support/GrabUtil.h"
#include "support/KeyClashes.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/main/CommandStates.h"
#include "workspace/main/MainCommands.h"
#include "workspace/retrieval/ui/ReportDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace corvanel;

namespace
{

using ProgramCommands = testutil::WholeProgram;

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

// Runs a step once a window is on screen, from the event loop that shows it (a modal window's
// own loop included).
void whenShown(QWidget *window, std::function<void()> step)
{
    QTimer::singleShot(20, window, [window, step] {
        if (window->isVisible())
            step();
        else
            whenShown(window, step);
    });
}

// What a user does with a window the program shows: waits for it, drags its frame to a place
// (the window system moves it, not the program) and closes it with Escape.
void dragAndClose(QWidget *window, QPoint at)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->windowHandle()->setFramePosition(at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == at; }, 3000))
        << window->objectName().toStdString();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 3000))
        << window->objectName().toStdString();
}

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

// No key is bound to two enabled commands of one window (Qt would fire neither): the main window
// with its document, the notes, the report and the other windows the program keeps.
TEST_F(ProgramCommands, NoWindowBindsAKeyToTwoCommands)
{
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Notes1")));
    ASSERT_NE(KeepNote, nullptr);
    TReportDlg report(main.get());
    report.show();
    main->ApplyCommandStates();
    QCoreApplication::processEvents();
    QStringList clashes;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (const QString &clash : testutil::keyClashes(window))
            clashes << window->objectName() + QStringLiteral(": ") + clash;
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QLatin1Char('\n')).toStdString();
}

// The user's way: each window opened from its menu (the case filter is modal), moved by its
// frame, closed with Escape; the program quit from its menu. The next start opens each where it
// was left, and the settings file holds the places.
TEST_F(ProgramCommands, WindowsMovedByTheUserComeBackWhereTheyWereLeftAfterAQuitFromTheMenu)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *menu;
        const char *command;
        const char *section;
        QPoint at;
    } windows[] = {
        {"AnalyzeMenu", "TextRetrieval1", "SearchDlg", area.topLeft() + QPoint(131, 142)},
        {"AnalyzeMenu", "CodingRetrieval1", "CodeRetrieveDlg", area.topLeft() + QPoint(153, 164)},
        {"RecordMenu", "FilterCmd", "SimpleQuery", area.topLeft() + QPoint(75, 186)},
        {"AnalyzeMenu", "CodingSequences1", "CodeSequenceForm", area.topLeft() + QPoint(197, 108)}};
    const auto windowOf = [](const char *section) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(section))
                return w;
        return static_cast<QWidget *>(nullptr);
    };
    for (const auto &w : windows) {
        QWidget *window = windowOf(w.section);
        ASSERT_NE(window, nullptr) << w.section;
        bool done = false;
        whenShown(window, [&] {
            dragAndClose(window, w.at);
            done = true;
        });
        dropDown(*main, main->Menu(QLatin1String(w.menu)));
        ASSERT_TRUE(main->Command(QLatin1String(w.command))->isEnabled()) << w.command;
        main->Command(QLatin1String(w.command))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << w.section;
    }
    main->Command(QStringLiteral("Quit1"))->trigger();
    QCoreApplication::processEvents();
    endProgram();
    {
        IniFile ini(ProgramIniFile);
        for (const auto &w : windows) {
            EXPECT_EQ(ini.readInteger(w.section, "Left", -1), w.at.x()) << w.section;
            EXPECT_EQ(ini.readInteger(w.section, "Top", -1), w.at.y()) << w.section;
        }
    }

    startProgram();
    // Where a window was left, moved only as far as keeps it whole on a smaller screen.
    const auto wholeOnScreen = [&](QPoint at, const QSize &frame) {
        return QPoint(
            std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
            std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    };
    std::map<std::string, QPoint> seenAt;
    for (const auto &w : windows) {
        QWidget *window = windowOf(w.section);
        ASSERT_NE(window, nullptr) << w.section;
        QPoint shownAt, expected;
        whenShown(window, [&] {
            if (QTest::qWaitForWindowExposed(window))
                (void)QTest::qWaitFor(
                    [&] {
                        const QRect frame = window->frameGeometry();
                        return frame.topLeft() == wholeOnScreen(w.at, frame.size());
                    },
                    3000);
            shownAt = window->frameGeometry().topLeft();
            expected = wholeOnScreen(w.at, window->frameGeometry().size());
            QTest::keyClick(window, Qt::Key_Escape);
        });
        dropDown(*main, main->Menu(QLatin1String(w.menu)));
        ASSERT_TRUE(main->Command(QLatin1String(w.command))->isEnabled()) << w.command;
        main->Command(QLatin1String(w.command))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 10000)) << w.section;
        EXPECT_EQ(shownAt.x(), expected.x()) << w.section;
        EXPECT_EQ(shownAt.y(), expected.y()) << w.section;
        seenAt[w.section] = shownAt;
    }
    // Opened and closed again without a move, each keeps the place it was seen at.
    main->Command(QStringLiteral("Quit1"))->trigger();
    QCoreApplication::processEvents();
    endProgram();
    IniFile ini(ProgramIniFile);
    for (const auto &w : windows) {
        EXPECT_EQ(ini.readInteger(w.section, "Left", -1), seenAt[w.section].x()) << w.section;
        EXPECT_EQ(ini.readInteger(w.section, "Top", -1), seenAt[w.section].y()) << w.section;
    }
}
