/*
 * Checks the main window's command rules and its pane rules in isolation. For commands, each case
 * builds a MainViewContext with a project open and everything present, changes one right or one
 * field, and reads back visibility and enablement from ComputeCommandStates or the verdict of
 * CommandAllowed. For panes, a real PaneLayout column of three panes is driven by the toggle and
 * maximise rules. Each change passes through RememberClosedPaneSizes and ApplyPaneFlags, and the
 * flags are then read back from the pane sizes. Rights are strings of '1' and '0', one character
 * per right, counted from 1 in the tables.
 */
#include "workspace/main/CommandStates.h"
#include "workspace/main/MainCommands.h"
#include "workspace/main/PaneLayout.h"
#include "workspace/main/PaneRules.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

// All twenty rights but the listed characters (1-based).
QString rightsWithout(std::initializer_list<int> off)
{
    // Starts from twenty '1's and turns each listed position to '0', counting from 1; for {10, 11}
    // the result has '0' at indexes 9 and 10 and '1' everywhere else.
    QString r(20, QLatin1Char('1'));
    for (int i : off)
        r[i - 1] = QLatin1Char('0');
    return r;
}

MainViewContext openProject(const QString &rights)
{
    // Every flag that enables something is on, so a case can only fail through the one right or
    // field it changes.
    MainViewContext c;
    c.projectOpen = true;
    c.rights = rights;
    c.hasRecords = true;
    c.codeTreeHasItems = true;
    c.statisticsProgramExists = true;
    c.hasSelection = true;
    c.clipboardHasText = true;
    return c;
}

CommandState stateOf(const MainViewContext &c, const char *name)
{
    // A command the computed states do not mention comes back as a default CommandState, not as a
    // failure.
    return ComputeCommandStates(c).value(QLatin1String(name), CommandState{});
}

} // namespace

TEST(CommandStates, EveryGovernedNameIsACommandOfTheWindow)
{
    QSet<QString> names;
    // Collects the names of the window's commands so that a misspelt name in the rules shows up
    // here; otherwise it would quietly govern nothing.
    for (const MainCommand &m : MainCommands())
        names.insert(QLatin1String(m.name));
    const auto states = ComputeCommandStates(openProject(rightsWithout({})));
    for (auto it = states.constBegin(); it != states.constEnd(); ++it)
        EXPECT_TRUE(names.contains(it.key())) << it.key().toStdString();
}

TEST(CommandStates, RightsTable)
{
    // Both fields are checked for every case, because a hidden menu can still report itself
    // enabled, as VariableMenu does with character 14 off.
    struct Case {
        const char *what;
        std::initializer_list<int> off;
        const char *command;
        bool visible;
        bool enabled;
    } cases[] = {
        {"all rights", {}, "VariableMenu", true, true},
        {"all rights", {}, "CodingAgreement1", true, true},
        {"all rights", {}, "Merge2", true, true},
        // character 14 '0': no Variables menu, no coding by variables, no descriptor or filter
        {"no 14", {14}, "VariableMenu", false, true},
        {"no 14", {14}, "Codestatistics1", false, false},
        {"no 14", {14}, "FilterCmd", true, false},
        {"no 14", {14}, "CaseDescriptor", true, false},
        {"no 14", {14}, "Add1", false, false},
        {"no 14", {14}, "RunLexorn", false, false},
        {"no 14", {14}, "ExportData", true, false},
        {"all rights", {}, "ExportData", true, true},
        // character 5 '0': no Codes menu, no coding bar or margin, coding analyses disabled
        {"no 5", {5}, "CodeMenu", false, true},
        {"no 5", {5}, "Viewcodebar1", false, true},
        {"no 5", {5}, "Viewcodepanel1", false, true},
        {"no 5", {5}, "CodingRetrieval1", true, false},
        {"no 5", {5}, "Bycode1", true, false},
        {"no 5", {5}, "Clearcodings1", true, false},
        // character 8 '0' with 5 and 9: only the agreement is disabled
        {"no 8", {8}, "CodingAgreement1", true, false},
        {"no 8", {8}, "CodingRetrieval1", true, true},
        {"no 8", {8}, "CodingSequences1", true, true},
        {"no 8", {8}, "Merge2", true, false},
        {"no 9", {9}, "CodingRetrieval1", true, false},
        {"no 6", {6}, "CodeMenu", false, true},
        {"no 6", {6}, "Findlostcodings1", true, false},
        {"no 6", {6}, "Clearcodings1", true, false},
        {"no 7", {7}, "Viewcodebar1", false, true},
        {"no 7", {7}, "Viewcodepanel1", true, true},
        {"no 1", {1}, "ProjectProperties", true, false},
        {"no 2", {2}, "Deleterecord1", false, false},
        {"no 3", {3}, "VariableMenu", false, true},
        {"no 3", {3}, "Addvariables1", true, false},
        {"no 4", {4}, "Cut1", true, false},
        {"no 4", {4}, "Paste2", true, false},
        {"no 4", {4}, "Copy1", true, true},
        {"no 4", {4}, "Format1", true, false},
        {"no 4", {4}, "ImportDoc2", true, false},
        {"no 10", {10}, "RunLexorn", false, false},
        {"no 10", {10}, "SiblingSeparator", true, true},
        {"no 10 and 11", {10, 11}, "SiblingSeparator", false, true},
        {"no 11", {11}, "RunNumbrix", false, false},
    };
    // Each case starts from all rights with only the listed characters turned off, so the expected
    // state follows from those characters alone.
    for (const Case &c : cases) {
        const CommandState s = stateOf(openProject(rightsWithout(c.off)), c.command);
        EXPECT_EQ(s.visible, c.visible) << c.what << ": " << c.command;
        EXPECT_EQ(s.enabled, c.enabled) << c.what << ": " << c.command;
    }
}

TEST(CommandStates, ProjectStateAndDocument)
{
    // A default context has no project open, so the project menus are hidden and the project
    // commands disabled.
    MainViewContext none;
    none.rights = rightsWithout({});
    for (const char *menu : {"RecordMenu", "EditMenu", "AnalyzeMenu", "VariableMenu", "CodeMenu"})
        EXPECT_FALSE(stateOf(none, menu).visible) << menu;
    for (const char *cmd : {"ExportData", "Notes1", "ProjectProperties", "BackupCmd", "Merge2"})
        EXPECT_FALSE(stateOf(none, cmd).enabled) << cmd;

    // A memo variable in the document pane: no coding bar, no margin, no Format.
    MainViewContext memo = openProject(rightsWithout({}));
    // A false rtfDocument stands for a memo variable in the document pane, which cannot carry
    // codings or formatting.
    memo.rtfDocument = false;
    EXPECT_FALSE(stateOf(memo, "Viewcodebar1").visible);
    EXPECT_FALSE(stateOf(memo, "Viewcodepanel1").visible);
    EXPECT_FALSE(stateOf(memo, "Format1").enabled);
    EXPECT_FALSE(stateOf(memo, "Font2").enabled);
    // A read-only variable: nothing that edits.
    MainViewContext ro = openProject(rightsWithout({}));
    ro.variableReadOnly = true;
    EXPECT_FALSE(stateOf(ro, "Cut1").enabled);
    EXPECT_FALSE(stateOf(ro, "Replacetext1").enabled);
    EXPECT_TRUE(stateOf(ro, "Copy1").enabled);
    // The grid mode of the case list has nothing to expand.
    MainViewContext grid = openProject(rightsWithout({}));
    // With treeMode false the case list is a grid, and the expand and collapse commands are hidden
    // rather than merely disabled.
    grid.treeMode = false;
    EXPECT_FALSE(stateOf(grid, "Expandall1").visible);
    EXPECT_FALSE(stateOf(grid, "Collapseall2").visible);
    // Coding analyses need codes and cases.
    MainViewContext empty = openProject(rightsWithout({}));
    // Without code tree items, coding retrieval is disabled; text retrieval is checked only after
    // the records are removed as well.
    empty.codeTreeHasItems = false;
    EXPECT_FALSE(stateOf(empty, "CodingRetrieval1").enabled);
    empty.hasRecords = false;
    EXPECT_FALSE(stateOf(empty, "TextRetrieval1").enabled);
    // "User Logoff..." only where log-on is required, "Coder name..." only where it is not.
    MainViewContext logon = openProject(rightsWithout({}));
    EXPECT_FALSE(stateOf(logon, "SwitchCoder").visible);
    // Without required log-on, SwitchCoder is hidden and the coder name command is allowed;
    // setting logonRequired reverses both.
    EXPECT_TRUE(CommandAllowed(QStringLiteral("Codername1"), logon));
    logon.logonRequired = true;
    EXPECT_TRUE(stateOf(logon, "SwitchCoder").visible);
    EXPECT_FALSE(CommandAllowed(QStringLiteral("Codername1"), logon));
}

TEST(CommandStates, AllowedFollowsTheCommandAndItsMenus)
{
    const MainViewContext all = openProject(rightsWithout({}));
    EXPECT_TRUE(CommandAllowed(QStringLiteral("Add2"), all));
    EXPECT_TRUE(CommandAllowed(QStringLiteral("Quit1"), all));
    // The Variables menu is hidden: its items are refused even though they are not disabled
    // on their own account.
    EXPECT_FALSE(CommandAllowed(QStringLiteral("Add2"), openProject(rightsWithout({14}))));
    EXPECT_FALSE(CommandAllowed(QStringLiteral("AddCode"), openProject(rightsWithout({6}))));
    EXPECT_FALSE(CommandAllowed(QStringLiteral("Deleterecord1"), openProject(rightsWithout({2}))));
    EXPECT_FALSE(CommandAllowed(QStringLiteral("ProjectProperties"), openProject(rightsWithout({1}))));
    // A short rights string counts as padded with '1'.
    EXPECT_TRUE(CommandAllowed(QStringLiteral("RunNumbrix"), openProject(QStringLiteral("1111"))));
}

// ---- pane rules on the column's own arithmetic ----

namespace
{

// A column of three horizontal panes at the given height, with splitter bars 3 pixels thick. Each
// pane may shrink to a caption's height, and fit() makes the sizes suit the length.
struct Column {
    PaneLayout layout;
    Column(int height, std::array<int, 3> sizes)
    {
        layout.setLength(height);
        layout.setThickness(3);
        for (int s : sizes)
            layout.addPane(s, PaneOrientation::Horizontal, true);
        for (int i = 0; i < 3; ++i)
            layout.setMinPaneSize(i, PaneCaptionHeight);
        layout.fit();
    }
    PaneColumn access()
    {
        PaneColumn c;
        // Every pane counts as present, so no rule skips one.
        c.present = [](PaneId) { return true; };
        // The lambdas capture this, so each access() reads and writes the live layout, while
        // height is the length at the moment of the call.
        c.size = [this](PaneId p) { return layout.paneSize(p); };
        c.setSize = [this](PaneId p, int v) { layout.setPaneSize(p, v); };
        c.height = layout.length();
        return c;
    }
    // The layout as ResetView applies it, then the flags read back.
    PaneFlags apply(const PaneFlags &flags, PaneMemory &memory)
    {
        // The order matters: sizes of panes about to close are stored first, the flags are then
        // applied, and the flags are read back from the sizes, where a pane at caption height
        // counts as closed.
        RememberClosedPaneSizes(access(), flags, memory);
        ApplyPaneFlags(access(), flags, memory);
        return FlagsFromSizes(access());
    }
};

} // namespace

TEST(PaneRules, ClosingEveryPaneLeavesTheVariablesPaneOpen)
{
    Column col(616, {210, 210, 196});
    PaneFlags flags;
    PaneMemory memory;
    // Toggling reads the current sizes through access() and records the cases pane's size in
    // memory before flags marks it closed.
    ToggleCasesPane(col.access(), flags, memory);
    flags = col.apply(flags, memory);
    EXPECT_EQ(flags, (PaneFlags{false, true, true}));
    EXPECT_EQ(col.layout.paneSize(CasesPane), PaneCaptionHeight);
    ToggleVariablesPane(col.access(), flags, memory);
    flags = col.apply(flags, memory);
    EXPECT_EQ(flags, (PaneFlags{false, false, true}));
    // The codes pane toggles on flags alone; closing it while the variables pane is closed reopens
    // the variables pane, so {false,false,true} becomes {false,true,false}.
    ToggleCodesPane(flags);
    EXPECT_EQ(flags, (PaneFlags{false, true, false}));
    flags = col.apply(flags, memory);
    EXPECT_EQ(flags, (PaneFlags{false, true, false}));
    // A closed pane keeps its caption; the last one also the bar above it.
    EXPECT_EQ(col.layout.paneSize(CodesPane), PaneCaptionHeight + 3);
    EXPECT_EQ(col.layout.paneSize(CasesPane), PaneCaptionHeight);
}

TEST(PaneRules, MaximiseAndRestoreTheVariablesPane)
{
    Column col(616, {210, 210, 196});
    PaneFlags flags;
    PaneMemory memory;
    MaximizePane(VariablesPane, flags);
    EXPECT_EQ(flags, (PaneFlags{false, true, false}));
    EXPECT_TRUE(PaneIsAlone(VariablesPane, flags));
    flags = col.apply(flags, memory);
    EXPECT_EQ(flags, (PaneFlags{false, true, false}));
    // Every other pane is at caption height with one bar left, so the variables pane gets 616 - 2
    // * PaneCaptionHeight - 3.
    EXPECT_EQ(col.layout.paneSize(VariablesPane), 616 - 2 * PaneCaptionHeight - 3);
    MaximizePane(VariablesPane, flags);
    // Maximising the pane that is already alone reopens all three.
    EXPECT_EQ(flags, (PaneFlags{true, true, true}));
    flags = col.apply(flags, memory);
    EXPECT_EQ(flags, (PaneFlags{true, true, true})) << "every pane comes back open";
    // The size stored in memory when the cases pane closed is what brings it back above 100.
    EXPECT_GT(col.layout.paneSize(CasesPane), 100) << "the cases pane gets back the size it had";
}

TEST(PaneRules, CodesMaximiseClosesTheOthersAndBack)
{
    // MaximizePane needs no layout; it changes only the flags.
    PaneFlags flags;
    MaximizePane(CodesPane, flags);
    EXPECT_EQ(flags, (PaneFlags{false, false, true}));
    MaximizePane(CodesPane, flags);
    EXPECT_EQ(flags, (PaneFlags{true, true, true}));
    // From all open, maximising another pane closes the other two.
    MaximizePane(CasesPane, flags);
    EXPECT_EQ(flags, (PaneFlags{true, false, false}));
}
