/*
 * Computes the visible and enabled state of each main-window command from a MainViewContext
 * snapshot, and answers whether one named command may run. ComputeCommandStates fills a map by
 * name through three helpers: set gives both flags, enable keeps the item visible, and show keeps
 * it enabled. CommandAllowed rebuilds the whole map, checks the command, then walks its chain of
 * parent menus taken from MainCommands, so a command under a hidden or disabled menu is refused.
 */
#include "workspace/main/CommandStates.h"

#include "store/users/Users.h"
#include "workspace/main/MainCommands.h"

#include <QSet>

namespace corvanel
{

bool MainViewContext::right(int i) const
{
    // The rights string goes through PadRights before HasRight reads position i.
    return HasRight(PadRights(rights), i);
}

bool MainViewContext::allRights(int from, int to) const
{
    // The range is inclusive; a from greater than to checks nothing and gives true.
    for (int i = from; i <= to; ++i)
        if (!right(i))
            return false;
    return true;
}

namespace
{

// Items kept hidden on purpose: reached by code or shortcut, their own state decides.
const QSet<QString> &hiddenByDesign()
{
    // These names may stay invisible and still be allowed by CommandAllowed, as long as they are
    // enabled.
    static const QSet<QString> names = {QStringLiteral("Codername1"), QStringLiteral("Hidecode1"),
                                        QStringLiteral("Hidepanel1"), QStringLiteral("SelectAll1"),
                                        QStringLiteral("MemoReadOnly")};
    return names;
}

} // namespace

QHash<QString, CommandState> ComputeCommandStates(const MainViewContext &c)
{
    QHash<QString, CommandState> s;
    // Inserting a name a second time replaces its earlier state.
    auto set = [&s](const char *name, bool visible, bool enabled) {
        s.insert(QLatin1String(name), CommandState{visible, enabled});
    };
    auto enable = [&](const char *name, bool enabled) { set(name, true, enabled); };
    auto show = [&](const char *name, bool visible) { set(name, visible, true); };
    const bool p = c.projectOpen;

    // Project
    enable("ExportData", p && c.right(14));
    enable("Notes1", p);
    enable("ProjectProperties", p && c.right(1));
    enable("Reopen1", c.recentProjects);
    enable("BackupCmd", p);
    enable("Merge2", p && c.allRights(2, 9));
    enable("Clearcodings1", p && c.allRights(5, 8));
    enable("Findlostcodings1", p && c.right(6));
    show("SwitchCoder", p && c.logonRequired);

    // Cases
    show("RecordMenu", p);
    const bool caseEdit = c.right(2) && c.right(14);
    // Without rights 2 and 14 the case-editing items are hidden, not just disabled.
    for (const char *n : {"Add1", "Delete1", "Addcase1", "Deleterecord1"})
        set(n, caseEdit, p && caseEdit);
    for (const char *n : {"FilterCmd", "CaseDescriptor", "Filtercases1", "Casedescriptor1"})
        enable(n, p && c.right(14));
    // The expand and collapse items show only in tree mode.
    for (const char *n : {"Expandall1", "Collapseall1", "Expandall2", "Collapseall2"})
        set(n, c.treeMode, p && c.treeMode);

    // Variables: the menu shows with the Cases menu and rights 3 and 14; its popup follows it.
    const bool variables = p && c.right(3) && c.right(14);
    show("VariableMenu", variables);
    show("VarPopup", variables);
    for (const char *n : {"Add2", "Delete2", "Editlabels1", "Compute1", "Addvariables1", "Deletevariables1",
                          "Editproperties1"})
        enable(n, variables);

    // Codes: the menu with rights 5 and 6; the code tree's popup and codebook import follow it.
    const bool codes = p && c.right(5) && c.right(6);
    show("CodeMenu", codes);
    show("CodePopup", codes);
    for (const char *n : {"AddCode", "DeleteCode", "EditCode", "MergeCode", "Codesystem1", "Addcode1",
                          "Editcode1", "Deletecode1", "Mergecode1"})
        enable(n, codes);
    set("Codername1", false, !c.logonRequired);
    // The code list window: codes and their counts, read only.
    for (const char *n : {"List1", "List2"})
        enable(n, p && c.right(5));

    // Document
    show("EditMenu", p);
    // Editing needs right 4 and a variable that is not read only; cut, paste, import and
    // formatting build on this.
    const bool editable = p && c.right(4) && !c.variableReadOnly;
    enable("Undo1", p && c.canUndo);
    enable("Redo1", p && c.canRedo);
    for (const char *n : {"Cut1", "Cut2"})
        enable(n, editable && c.hasSelection);
    for (const char *n : {"Copy1", "Copy2"})
        enable(n, p && c.hasSelection);
    for (const char *n : {"Paste1", "Paste2"})
        enable(n, editable && c.clipboardHasText);
    for (const char *n : {"Replacetext1", "SpellCheckDocument1", "ImportDoc1", "ImportDoc2"})
        enable(n, editable);
    enable("Format1", editable && c.rtfDocument);
    // Reading the shown document: find, export, print, the way it is laid out.
    const bool shown = p && c.documentShown;
    for (const char *n :
         {"Searchtext1", "ExportDoc1", "ExportDoc2", "PrintDoc1", "PrintDoc2", "Draftmode1", "Pagemode1"})
        enable(n, shown);
    enable("DocumentFile1", shown);
    enable("TextView1", shown);
    // The dictionary is the program's, with or without a project.
    enable("SpellCheckSetting1", true);
    for (const char *n : {"Font1", "Paragraph1", "Border1", "Tabstops1", "Bullets1", "Page1", "Font2",
                          "Paragraph2", "Border2", "Tabstops2", "Bullets2", "Page2"})
        enable(n, editable && c.rtfDocument);
    show("Viewcodebar1", p && c.right(5) && c.right(7) && c.rtfDocument);
    show("Viewcodebar2", p && c.right(5) && c.right(7) && c.rtfDocument);
    show("Viewcodepanel1", p && c.right(5) && c.rtfDocument);
    const bool codeAs = p && c.codePickerHasCode && c.rtfDocument;
    show("Codeas1", codeAs);
    show("CodeasSeparator", codeAs);

    // Analyze
    show("AnalyzeMenu", p);
    enable("TextRetrieval1", p && c.hasRecords);
    enable("SectionRetrieval1", p);
    // Coding retrieval needs items in the code tree, records and rights 5 and 9; code statistics
    // and coding agreement add rights 14 and 8.
    const bool coding = p && c.codeTreeHasItems && c.hasRecords && c.right(5) && c.right(9);
    for (const char *n : {"CodingRetrieval1", "Bycode1", "CodingSequences1"})
        enable(n, coding);
    set("Codestatistics1", p && c.right(14), coding && c.right(14));
    enable("CodingAgreement1", coding && c.right(8));
    // Each sibling command is hidden without its two rights and disabled without records; the
    // statistics command also needs its program to exist.
    const bool lexorn = c.right(10) && c.right(14);
    const bool numbrix = c.right(11) && c.right(14);
    set("RunLexorn", lexorn, p && lexorn && c.hasRecords);
    set("RunNumbrix", numbrix, p && numbrix && c.hasRecords && c.statisticsProgramExists);
    // The separator shows when either sibling command does.
    show("SiblingSeparator", lexorn || numbrix);
    return s;
}

bool CommandAllowed(const QString &name, const MainViewContext &context)
{
    // The full map is rebuilt for each query.
    const QHash<QString, CommandState> states = ComputeCommandStates(context);
    // The command itself, then every menu above it.
    QHash<QString, QString> parentOf;
    for (const MainCommand &m : MainCommands())
        if (*m.name)
            parentOf.insert(QLatin1String(m.name), QLatin1String(m.menu));
    const auto it = states.constFind(name);
    // A name missing from the map is not refused by itself; only its menus count then.
    if (it != states.constEnd()) {
        if (!it->enabled)
            return false;
        if (!it->visible && !hiddenByDesign().contains(name))
            return false;
    }
    // For a command whose menu is EditMenu, EditMenu must be shown, which it is only with a
    // project open, and enabled; then EditMenu's own parent is checked in the same way.
    for (QString menu = parentOf.value(name); !menu.isEmpty(); menu = parentOf.value(menu)) {
        const auto m = states.constFind(menu);
        if (m != states.constEnd() && (!m->visible || !m->enabled))
            return false;
    }
    return true;
}

} // namespace corvanel
