#pragma once
// Which of the main window's commands are shown and enabled, from the project state and the
// current coder's rights, computed in one place: the menus use it when they drop down, the
// layout (ResetView) when it is applied, and every command handler checks it again before it
// runs, so that a shortcut or a direct call cannot bypass a right.

#include <QHash>
#include <QString>

namespace corvanel
{

// What the command states depend on.
struct MainViewContext {
    bool projectOpen = false;
    QString rights;                // UserRights: 20 characters '0'/'1' (padded with '1')
    bool logonRequired = false;    // the open project requires log-on
    bool treeMode = true;          // the case list shows a tree (not the grid)
    bool rtfDocument = true;       // the document editor loads rich text ("RTF"), not a memo
    bool variableReadOnly = false; // the shown document variable is read-only
    bool documentShown = false;    // the document pane shows a document or memo variable
    bool hasRecords = false;       // the case table has records
    bool codeTreeHasItems = false;
    bool statisticsProgramExists = false;
    bool hasSelection = false; // text is selected in the document
    bool clipboardHasText = false;
    bool canUndo = false;
    bool canRedo = false;
    bool codePickerHasCode = false; // the coding bar's code picker holds a code
    bool recentProjects = false;    // the recent-projects list has an entry

    // Character i (1-based) of the rights is '1'.
    bool right(int i) const;
    // Every character from..to is '1'.
    bool allRights(int from, int to) const;
};

struct CommandState {
    bool visible = true;
    bool enabled = true;
    bool operator==(const CommandState &o) const { return visible == o.visible && enabled == o.enabled; }
};

// The state of every command (and menu) that the project state and the rights govern, by the
// command's object name. Commands not in the result are always available (and enabled once their
// handler is built).
QHash<QString, CommandState> ComputeCommandStates(const MainViewContext &context);

// Whether a command may run now: it is enabled and, unless it is one of the items kept hidden
// on purpose (reached by code or shortcut only), visible, and every menu holding it is too.
bool CommandAllowed(const QString &name, const MainViewContext &context);

} // namespace corvanel
