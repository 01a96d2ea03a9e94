#pragma once
// The rules by which the main window opens, closes, maximises and sizes the three panes of its
// left column (cases, variables, codes), apart from the widgets: the open flags, the sizes the
// panes remember, and the sizes the layout gives them, through the column's own size rule
// (setting a pane's size gives or takes the difference from the next pane).

#include <array>
#include <functional>

namespace corvanel
{

enum PaneId { CasesPane = 0, VariablesPane = 1, CodesPane = 2 };

// A pane counts as open when it is taller than this.
inline constexpr int PaneOpenThreshold = 27;
inline constexpr int PaneCaptionHeight = 23;

struct PaneFlags {
    bool cases = true;     // R
    bool variables = true; // V
    bool codes = true;     // C
    bool operator==(const PaneFlags &o) const
    {
        return cases == o.cases && variables == o.variables && codes == o.codes;
    }
};

struct PaneMemory {
    std::array<int, 3> layout{0, 0, 0}; // remembered by the layout for panes closed by flag
    std::array<int, 3> button{0, 0, 0}; // remembered by the open/close buttons
};

// The column as the rules see it: a pane's size (0 for a pane not in the column), setting it
// through the column's rule (ignored for a pane not in the column), the column's height.
struct PaneColumn {
    std::function<int(PaneId)> size;
    std::function<void(PaneId, int)> setSize;
    std::function<bool(PaneId)> present;
    int height = 0;
};

// Before the sizes are applied: each pane that is present, taller than 30 and closed by its flag
// remembers its size.
void RememberClosedPaneSizes(const PaneColumn &column, const PaneFlags &flags, PaneMemory &memory);
// The sizes for the open flags (with a project open).
void ApplyPaneFlags(const PaneColumn &column, const PaneFlags &flags, const PaneMemory &memory);
// The flags read back from the sizes after any change: open when taller than 27.
PaneFlags FlagsFromSizes(const PaneColumn &column);

// Open/close buttons. Cases and variables remember or restore their own and the codes pane's
// button sizes; closing the codes pane when no other pane is open opens the variables pane.
void ToggleCasesPane(const PaneColumn &column, PaneFlags &flags, PaneMemory &memory);
void ToggleVariablesPane(const PaneColumn &column, PaneFlags &flags, PaneMemory &memory);
void ToggleCodesPane(PaneFlags &flags);
// Maximise/restore buttons: the pane alone, or all panes again.
void MaximizePane(PaneId pane, PaneFlags &flags);
// The pane is the only one open (its maximise button shows "restore").
bool PaneIsAlone(PaneId pane, const PaneFlags &flags);

} // namespace corvanel
