/*
 * Applies the pane rules to a column seen only through PaneColumn's callbacks: sizes are read with
 * size and changed with setSize, and each call sees the sizes the previous one left. The toggles
 * and MaximizePane change only flags and button memory, while ApplyPaneFlags turns the flags into
 * sizes.
 */
#include "workspace/main/PaneRules.h"

namespace corvanel
{

namespace
{

bool &flag(PaneFlags &f, PaneId p)
{
    return p == CasesPane ? f.cases : p == VariablesPane ? f.variables : f.codes;
}

bool flag(const PaneFlags &f, PaneId p)
{
    return p == CasesPane ? f.cases : p == VariablesPane ? f.variables : f.codes;
}

// The codes pane's size is saved and restored along with the toggled pane's. The toggled pane is
// set first, so the codes pane ends at its remembered size.
void toggleWithButton(PaneId pane, const PaneColumn &column, PaneFlags &flags, PaneMemory &memory)
{
    bool &open = flag(flags, pane);
    open = !open;
    if (open) {
        // A remembered size of 0, as before the first close, or one no larger than the caption
        // height, is skipped.
        if (memory.button[pane] > PaneCaptionHeight)
            column.setSize(pane, memory.button[pane]);
        if (memory.button[CodesPane] > PaneCaptionHeight)
            column.setSize(CodesPane, memory.button[CodesPane]);
    } else {
        memory.button[pane] = column.size(pane);
        memory.button[CodesPane] = column.size(CodesPane);
    }
}

} // namespace

// A pane already down at its caption keeps its earlier remembered size, so it later reopens at its
// last real height.
void RememberClosedPaneSizes(const PaneColumn &column, const PaneFlags &flags, PaneMemory &memory)
{
    for (PaneId p : {CasesPane, VariablesPane, CodesPane})
        if (column.present(p) && column.size(p) > 30 && !flag(flags, p))
            memory.layout[p] = column.size(p);
}

void ApplyPaneFlags(const PaneColumn &column, const PaneFlags &flags, const PaneMemory &memory)
{
    const auto size = column.size;
    const auto set = column.setSize;
    // Cases.
    if (flags.cases) {
        if (size(CasesPane) <= PaneOpenThreshold) {
            int t = memory.layout[CasesPane];
            // With no usable remembered size, such as 0, t becomes 200. Variables is read anew
            // before each set, so the last call subtracts t from what variables holds after cases
            // was set.
            if (t < PaneCaptionHeight)
                t = 200;
            set(VariablesPane, size(VariablesPane) + t);
            set(CasesPane, t);
            set(VariablesPane, size(VariablesPane) - t);
        }
    } else if (size(CasesPane) > PaneCaptionHeight) {
        set(CasesPane, PaneCaptionHeight);
    }
    // Variables.
    if (flags.variables) {
        // The limit here is 31, not the threshold, so a variables pane of 28 to 31 reads as open
        // yet is still reopened. Its remembered size is set only for the moment the codes pane is
        // placed; then variables gets 200.
        if (size(VariablesPane) <= 31) {
            set(VariablesPane, memory.layout[VariablesPane]);
            set(CodesPane, memory.layout[CodesPane]);
            set(VariablesPane, 200);
            if (size(CasesPane) > 69)
                set(CasesPane, size(CasesPane) / 2);
        }
    } else if (size(VariablesPane) > PaneCaptionHeight) {
        set(VariablesPane, PaneCaptionHeight);
    }
    // Codes.
    if (!flags.codes) {
        set(CodesPane, PaneCaptionHeight);
        // With codes closed, an open variables pane is stretched to the column height; otherwise
        // an open cases pane is stretched, after variables. With neither open, codes gets its
        // button size back and the other two fall to their captions.
        if (flags.variables) {
            set(VariablesPane, column.height);
        } else if (flags.cases) {
            set(VariablesPane, column.height);
            set(CasesPane, column.height);
        } else {
            set(CodesPane, memory.button[CodesPane]);
            if (size(CasesPane) > PaneCaptionHeight)
                set(CasesPane, PaneCaptionHeight);
            if (size(VariablesPane) > PaneCaptionHeight)
                set(VariablesPane, PaneCaptionHeight);
        }
    } else if (size(CodesPane) <= 31) {
        // Codes is open but collapsed. Variables above 92 gives up half, for example 200 to 100;
        // otherwise an open cases pane above 92 halves and variables collapses.
        if (size(VariablesPane) > 92) {
            set(VariablesPane, size(VariablesPane) / 2);
        } else if (flags.cases && size(CasesPane) > 92) {
            set(CasesPane, size(CasesPane) / 2);
            if (size(VariablesPane) > PaneCaptionHeight)
                set(VariablesPane, PaneCaptionHeight);
        }
    }
}

PaneFlags FlagsFromSizes(const PaneColumn &column)
{
    return PaneFlags{column.size(CasesPane) > PaneOpenThreshold,
                     column.size(VariablesPane) > PaneOpenThreshold,
                     column.size(CodesPane) > PaneOpenThreshold};
}

void ToggleCasesPane(const PaneColumn &column, PaneFlags &flags, PaneMemory &memory)
{
    toggleWithButton(CasesPane, column, flags, memory);
}

void ToggleVariablesPane(const PaneColumn &column, PaneFlags &flags, PaneMemory &memory)
{
    toggleWithButton(VariablesPane, column, flags, memory);
}

void ToggleCodesPane(PaneFlags &flags)
{
    flags.codes = !flags.codes;
    if (!flags.cases && !flags.variables && !flags.codes)
        flags.variables = true;
}

void MaximizePane(PaneId pane, PaneFlags &flags)
{
    const PaneId others[3][2] = {
        {VariablesPane, CodesPane}, {CasesPane, CodesPane}, {VariablesPane, CasesPane}};
    const PaneId a = others[pane][0];
    const PaneId b = others[pane][1];
    // If any other pane is open, the pane is maximised; if none is, both others reopen. pane must
    // be 0, 1 or 2, since it indexes the table.
    if (flag(flags, a) || flag(flags, b)) {
        flag(flags, a) = false;
        flag(flags, b) = false;
        flag(flags, pane) = true;
    } else {
        flag(flags, a) = true;
        flag(flags, b) = true;
    }
}

bool PaneIsAlone(PaneId pane, const PaneFlags &flags)
{
    int open = int(flags.cases) + int(flags.variables) + int(flags.codes);
    return open == 1 && flag(flags, pane);
}

} // namespace corvanel
