/*
 * Holds the main window's whole menu structure as one constant table, built on the first call to
 * MainCommands and kept for the rest of the run. buildCommands lists the menu-bar menus in
 * menu-bar order, then the popup menus of the controls, and each menu is followed by its own rows.
 * A Submenu row always comes before the rows that name it as their menu, so a builder walking the
 * table front to back has every parent QMenu before it adds a child. Captions are only marked here
 * with QT_TRANSLATE_NOOP, which leaves the plain English string; the translation itself happens
 * later, in the context MainCommandContext, and the marker's context string must stay equal to it.
 */
#include "workspace/main/MainCommands.h"

#include <QtGlobal>

namespace corvanel
{

namespace
{

using K = MainCommand;

// Each row is aggregate-initialised in field order: kind, menu, name, caption, shortcut, visible,
// checked. A row that stops after the caption gets an empty shortcut, visible true and checked
// false. Nine rows pass visible false: SwitchCoder, Codername1, SelectAll1, MemoReadOnly,
// CodingSequences1, Hidepanel1, Hidecode1, Codeas1 and CodeasSeparator. Seven rows start checked:
// Bycode2, Draftmode1, Viewcodebar1, Viewcodepanel1, Dragdrop1, Viewcodebar2 and Bycode3. Notes1
// is the only row with a shortcut, F3. Separators carry an empty name, except SiblingSeparator and
// CodeasSeparator, which therefore get an objectName.
std::vector<MainCommand> buildCommands()
{
    // The menu field links a row to its parent only by string. Renaming a menu or submenu
    // therefore means renaming the menu field of every row under it, and renaming a command must
    // be matched in ComputeCommandStates, which keys its result by these object names. A command
    // offered in two places gets one row per place, each with its own name, such as Cut1 in
    // EditMenu and Cut2 in MemoPopup2. Radio rows form a group by following each other in one
    // menu: Bycode2/Bycoder1, Draftmode1/Pagemode1 and Bycode3/Bycoder2, with the first row of
    // each group starting checked. In Qt menu text a single & marks the mnemonic letter, and &&
    // shows a literal ampersand, as in "Drag && drop".
    return {
        // Project
        {K::MenuBarMenu, "", "ProjectMenu", QT_TRANSLATE_NOOP("corvanel::TMain", "&Project")},
        {K::Item, "ProjectMenu", "Newproject1", QT_TRANSLATE_NOOP("corvanel::TMain", "&New...")},
        {K::Item, "ProjectMenu", "Open1", QT_TRANSLATE_NOOP("corvanel::TMain", "&Open...")},
        {K::Submenu, "ProjectMenu", "Reopen1", QT_TRANSLATE_NOOP("corvanel::TMain", "&Reopen")},
        {K::Separator, "ProjectMenu", "", ""},
        {K::Item, "ProjectMenu", "ExportData", QT_TRANSLATE_NOOP("corvanel::TMain", "Export...")},
        {K::Submenu, "ProjectMenu", "Merge1", QT_TRANSLATE_NOOP("corvanel::TMain", "Maintenance")},
        {K::Submenu, "Merge1", "Backup1", QT_TRANSLATE_NOOP("corvanel::TMain", "Backup")},
        {K::Item, "Backup1", "BackupCmd", QT_TRANSLATE_NOOP("corvanel::TMain", "Create...")},
        {K::Item, "Backup1", "RestoreCmd", QT_TRANSLATE_NOOP("corvanel::TMain", "Restore...")},
        {K::Item, "Merge1", "Merge2", QT_TRANSLATE_NOOP("corvanel::TMain", "Merge...")},
        {K::Separator, "Merge1", "", ""},
        {K::Item, "Merge1", "Clearcodings1", QT_TRANSLATE_NOOP("corvanel::TMain", "Clear all codings...")},
        {K::Item, "Merge1", "Findlostcodings1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Retrieve misplaced codes...")},
        {K::Item, "ProjectMenu", "ProjectProperties", QT_TRANSLATE_NOOP("corvanel::TMain", "Properties...")},
        {K::Item, "ProjectMenu", "Notes1", QT_TRANSLATE_NOOP("corvanel::TMain", "Notes..."), "F3"},
        {K::Separator, "ProjectMenu", "", ""},
        {K::Item, "ProjectMenu", "PrinterSetup1", QT_TRANSLATE_NOOP("corvanel::TMain", "Printer Setup...")},
        {K::Item, "ProjectMenu", "Programsettings1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Program Setup...")},
        {K::Submenu, "ProjectMenu", "Language1", QT_TRANSLATE_NOOP("corvanel::TMain", "Language")},
        {K::Item, "ProjectMenu", "SwitchCoder", QT_TRANSLATE_NOOP("corvanel::TMain", "User Logoff..."), "",
         false},
        {K::Separator, "ProjectMenu", "", ""},
        {K::Item, "ProjectMenu", "Quit1", QT_TRANSLATE_NOOP("corvanel::TMain", "&Exit")},

        // Cases
        {K::MenuBarMenu, "", "RecordMenu", QT_TRANSLATE_NOOP("corvanel::TMain", "&Cases")},
        {K::Item, "RecordMenu", "Add1", QT_TRANSLATE_NOOP("corvanel::TMain", "&Add...")},
        {K::Item, "RecordMenu", "Delete1", QT_TRANSLATE_NOOP("corvanel::TMain", "&Delete...")},
        {K::Separator, "RecordMenu", "", ""},
        {K::Item, "RecordMenu", "FilterCmd", QT_TRANSLATE_NOOP("corvanel::TMain", "&Filter...")},
        {K::Item, "RecordMenu", "CaseDescriptor",
         QT_TRANSLATE_NOOP("corvanel::TMain", "&Grouping/Descriptor...")},
        {K::Separator, "RecordMenu", "", ""},
        {K::Item, "RecordMenu", "Expandall1", QT_TRANSLATE_NOOP("corvanel::TMain", "&Expand All")},
        {K::Item, "RecordMenu", "Collapseall1", QT_TRANSLATE_NOOP("corvanel::TMain", "&Collapse All")},

        // Variables
        {K::MenuBarMenu, "", "VariableMenu", QT_TRANSLATE_NOOP("corvanel::TMain", "&Variables")},
        {K::Item, "VariableMenu", "Add2", QT_TRANSLATE_NOOP("corvanel::TMain", "Add...")},
        {K::Item, "VariableMenu", "Delete2", QT_TRANSLATE_NOOP("corvanel::TMain", "Delete...")},
        {K::Item, "VariableMenu", "Editlabels1", QT_TRANSLATE_NOOP("corvanel::TMain", "Properties...")},
        {K::Separator, "VariableMenu", "", ""},
        {K::Item, "VariableMenu", "Compute1", QT_TRANSLATE_NOOP("corvanel::TMain", "Compute...")},

        // Codes
        {K::MenuBarMenu, "", "CodeMenu", QT_TRANSLATE_NOOP("corvanel::TMain", "&Codes")},
        {K::Item, "CodeMenu", "AddCode", QT_TRANSLATE_NOOP("corvanel::TMain", "Add...")},
        {K::Item, "CodeMenu", "DeleteCode", QT_TRANSLATE_NOOP("corvanel::TMain", "Delete...")},
        {K::Item, "CodeMenu", "EditCode", QT_TRANSLATE_NOOP("corvanel::TMain", "Edit...")},
        {K::Item, "CodeMenu", "MergeCode", QT_TRANSLATE_NOOP("corvanel::TMain", "Merge into...")},
        {K::Separator, "CodeMenu", "", ""},
        {K::Item, "CodeMenu", "ExpandCodes1", QT_TRANSLATE_NOOP("corvanel::TMain", "Expand All")},
        {K::Item, "CodeMenu", "CollapseCodes1", QT_TRANSLATE_NOOP("corvanel::TMain", "Collapse All")},
        {K::Check, "CodeMenu", "Hide1", QT_TRANSLATE_NOOP("corvanel::TMain", "Hide code marks")},
        {K::Separator, "CodeMenu", "", ""},
        {K::Item, "CodeMenu", "Codesystem1", QT_TRANSLATE_NOOP("corvanel::TMain", "Import...")},
        {K::Item, "CodeMenu", "List1", QT_TRANSLATE_NOOP("corvanel::TMain", "List...")},
        {K::Item, "CodeMenu", "Codername1", QT_TRANSLATE_NOOP("corvanel::TMain", "Coder name..."), "", false},
        {K::Submenu, "CodeMenu", "Codemarkscolor1", QT_TRANSLATE_NOOP("corvanel::TMain", "Code marks color")},
        {K::Radio, "Codemarkscolor1", "Bycode2", QT_TRANSLATE_NOOP("corvanel::TMain", "By code"), "", true,
         true},
        {K::Radio, "Codemarkscolor1", "Bycoder1", QT_TRANSLATE_NOOP("corvanel::TMain", "By coder")},

        // Document
        {K::MenuBarMenu, "", "EditMenu", QT_TRANSLATE_NOOP("corvanel::TMain", "&Document")},
        {K::Item, "EditMenu", "Undo1", QT_TRANSLATE_NOOP("corvanel::TMain", "Undo")},
        {K::Item, "EditMenu", "Redo1", QT_TRANSLATE_NOOP("corvanel::TMain", "Redo")},
        {K::Separator, "EditMenu", "", ""},
        {K::Item, "EditMenu", "Cut1", QT_TRANSLATE_NOOP("corvanel::TMain", "Cut")},
        {K::Item, "EditMenu", "Copy1", QT_TRANSLATE_NOOP("corvanel::TMain", "Copy")},
        {K::Item, "EditMenu", "Paste1", QT_TRANSLATE_NOOP("corvanel::TMain", "Paste")},
        {K::Item, "EditMenu", "SelectAll1", QT_TRANSLATE_NOOP("corvanel::TMain", "Select All"), "", false},
        {K::Separator, "EditMenu", "", ""},
        {K::Item, "EditMenu", "Searchtext1", QT_TRANSLATE_NOOP("corvanel::TMain", "Find...")},
        {K::Item, "EditMenu", "Replacetext1", QT_TRANSLATE_NOOP("corvanel::TMain", "Replace...")},
        {K::Separator, "EditMenu", "", ""},
        {K::Submenu, "EditMenu", "DocumentFile1", QT_TRANSLATE_NOOP("corvanel::TMain", "Document File")},
        {K::Item, "DocumentFile1", "ImportDoc1", QT_TRANSLATE_NOOP("corvanel::TMain", "Import...")},
        {K::Item, "DocumentFile1", "ExportDoc1", QT_TRANSLATE_NOOP("corvanel::TMain", "Export...")},
        {K::Item, "DocumentFile1", "PrintDoc1", QT_TRANSLATE_NOOP("corvanel::TMain", "Print...")},
        {K::Submenu, "EditMenu", "Format1", QT_TRANSLATE_NOOP("corvanel::TMain", "Format")},
        {K::Item, "Format1", "Font1", QT_TRANSLATE_NOOP("corvanel::TMain", "Font...")},
        {K::Item, "Format1", "Page1", QT_TRANSLATE_NOOP("corvanel::TMain", "Page...")},
        {K::Item, "Format1", "Paragraph1", QT_TRANSLATE_NOOP("corvanel::TMain", "Paragraph...")},
        {K::Item, "Format1", "Border1", QT_TRANSLATE_NOOP("corvanel::TMain", "Border...")},
        {K::Item, "Format1", "Tabstops1", QT_TRANSLATE_NOOP("corvanel::TMain", "Tab stops...")},
        {K::Item, "Format1", "Bullets1", QT_TRANSLATE_NOOP("corvanel::TMain", "Bullets...")},
        {K::Separator, "EditMenu", "", ""},
        {K::Item, "EditMenu", "SpellCheckDocument1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Spell Check Document...")},
        {K::Item, "EditMenu", "SpellCheckSetting1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Spell Check Setting...")},
        {K::Separator, "EditMenu", "", ""},
        {K::Submenu, "EditMenu", "TextView1", QT_TRANSLATE_NOOP("corvanel::TMain", "Text View")},
        {K::Radio, "TextView1", "Draftmode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Draft mode"), "", true,
         true},
        {K::Radio, "TextView1", "Pagemode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Page mode")},
        {K::Check, "EditMenu", "Viewcodebar1", QT_TRANSLATE_NOOP("corvanel::TMain", "View Coding Bar"), "",
         true, true},
        {K::Check, "EditMenu", "Viewcodepanel1", QT_TRANSLATE_NOOP("corvanel::TMain", "View Code Panel"), "",
         true, true},
        {K::Check, "EditMenu", "MemoReadOnly", QT_TRANSLATE_NOOP("corvanel::TMain", "Read Only"), "", false},

        // Analyze
        {K::MenuBarMenu, "", "AnalyzeMenu", QT_TRANSLATE_NOOP("corvanel::TMain", "&Analyze")},
        {K::Item, "AnalyzeMenu", "TextRetrieval1", QT_TRANSLATE_NOOP("corvanel::TMain", "Text Retrieval...")},
        {K::Item, "AnalyzeMenu", "SectionRetrieval1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Section Retrieval...")},
        {K::Item, "AnalyzeMenu", "CodingRetrieval1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Coding Retrieval...")},
        {K::Separator, "AnalyzeMenu", "", ""},
        {K::Item, "AnalyzeMenu", "Bycode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Coding Co-occurrences...")},
        {K::Item, "AnalyzeMenu", "CodingSequences1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Coding Sequences..."), "", false},
        {K::Item, "AnalyzeMenu", "Codestatistics1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Coding by Variables...")},
        {K::Item, "AnalyzeMenu", "CodingAgreement1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Coding Agreement...")},
        {K::Separator, "AnalyzeMenu", "SiblingSeparator", ""},
        {K::Item, "AnalyzeMenu", "RunLexorn", QT_TRANSLATE_NOOP("corvanel::TMain", "&Content Analysis...")},
        {K::Item, "AnalyzeMenu", "RunNumbrix",
         QT_TRANSLATE_NOOP("corvanel::TMain", "&Statistical Analysis...")},

        // Help
        {K::MenuBarMenu, "", "HelpMenu", QT_TRANSLATE_NOOP("corvanel::TMain", "&Help")},
        {K::Item, "HelpMenu", "Help2", QT_TRANSLATE_NOOP("corvanel::TMain", "Contents")},
        {K::Separator, "HelpMenu", "", ""},
        {K::Item, "HelpMenu", "HestermoorHomePage1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Hestermoor Home Page")},
        {K::Item, "HelpMenu", "CorvanelHomePage1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Corvanel Home Page")},
        {K::Item, "HelpMenu", "EmailHestermoor1", QT_TRANSLATE_NOOP("corvanel::TMain", "Email Hestermoor")},
        {K::Separator, "HelpMenu", "", ""},
        {K::Item, "HelpMenu", "WebUpdate2", QT_TRANSLATE_NOOP("corvanel::TMain", "Web Update...")},
        {K::Separator, "HelpMenu", "", ""},
        {K::Item, "HelpMenu", "About1", QT_TRANSLATE_NOOP("corvanel::TMain", "&About...")},

        // Popup of the case list and of the cases caption
        {K::PopupMenu, "", "RecordPopupMenu", ""},
        {K::Item, "RecordPopupMenu", "Addcase1", QT_TRANSLATE_NOOP("corvanel::TMain", "Add case...")},
        {K::Item, "RecordPopupMenu", "Deleterecord1", QT_TRANSLATE_NOOP("corvanel::TMain", "Delete case")},
        {K::Separator, "RecordPopupMenu", "", ""},
        {K::Item, "RecordPopupMenu", "Filtercases1", QT_TRANSLATE_NOOP("corvanel::TMain", "Filter cases...")},
        {K::Item, "RecordPopupMenu", "Casedescriptor1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Case descriptor...")},
        {K::Separator, "RecordPopupMenu", "", ""},
        {K::Item, "RecordPopupMenu", "Expandall2", QT_TRANSLATE_NOOP("corvanel::TMain", "Expand all")},
        {K::Item, "RecordPopupMenu", "Collapseall2", QT_TRANSLATE_NOOP("corvanel::TMain", "Collapse all")},

        // Popup of the variables grid
        {K::PopupMenu, "", "VarPopup", ""},
        {K::Item, "VarPopup", "Addvariables1", QT_TRANSLATE_NOOP("corvanel::TMain", "Add variables...")},
        {K::Item, "VarPopup", "Deletevariables1",
         QT_TRANSLATE_NOOP("corvanel::TMain", "Delete variables...")},
        {K::Item, "VarPopup", "Editproperties1", QT_TRANSLATE_NOOP("corvanel::TMain", "Edit properties...")},
        {K::Item, "VarPopup", "Hidepanel1", QT_TRANSLATE_NOOP("corvanel::TMain", "Hide variable panel"), "",
         false},

        // Popup of the code tree
        {K::PopupMenu, "", "CodePopup", ""},
        {K::Item, "CodePopup", "Addcode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Add code...")},
        {K::Item, "CodePopup", "Editcode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Edit code...")},
        {K::Item, "CodePopup", "Deletecode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Delete code...")},
        {K::Item, "CodePopup", "Mergecode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Merge code...")},
        {K::Separator, "CodePopup", "", ""},
        {K::Check, "CodePopup", "Dragdrop1", QT_TRANSLATE_NOOP("corvanel::TMain", "Drag && drop"), "", true,
         true},
        {K::Check, "CodePopup", "Hidecodemarks1", QT_TRANSLATE_NOOP("corvanel::TMain", "Hide code marks")},
        {K::Item, "CodePopup", "Hidecode1", QT_TRANSLATE_NOOP("corvanel::TMain", "Hide code panel"), "",
         false},
        {K::Separator, "CodePopup", "", ""},
        {K::Item, "CodePopup", "ExpandCodes2", QT_TRANSLATE_NOOP("corvanel::TMain", "Expand all")},
        {K::Item, "CodePopup", "CollapseCodes2", QT_TRANSLATE_NOOP("corvanel::TMain", "Collapse all")},
        {K::Item, "CodePopup", "List2", QT_TRANSLATE_NOOP("corvanel::TMain", "List...")},

        // Popup of the document editor
        {K::PopupMenu, "", "MemoPopup2", ""},
        {K::Item, "MemoPopup2", "Codeas1", QT_TRANSLATE_NOOP("corvanel::TMain", "Code as "), "", false},
        {K::Separator, "MemoPopup2", "CodeasSeparator", "", "", false},
        {K::Item, "MemoPopup2", "Cut2", QT_TRANSLATE_NOOP("corvanel::TMain", "Cut")},
        {K::Item, "MemoPopup2", "Copy2", QT_TRANSLATE_NOOP("corvanel::TMain", "Copy")},
        {K::Item, "MemoPopup2", "Paste2", QT_TRANSLATE_NOOP("corvanel::TMain", "Paste")},
        {K::Separator, "MemoPopup2", "", ""},
        {K::Item, "MemoPopup2", "Font2", QT_TRANSLATE_NOOP("corvanel::TMain", "Font...")},
        {K::Item, "MemoPopup2", "Paragraph2", QT_TRANSLATE_NOOP("corvanel::TMain", "Paragraph...")},
        {K::Item, "MemoPopup2", "Border2", QT_TRANSLATE_NOOP("corvanel::TMain", "Border...")},
        {K::Item, "MemoPopup2", "Tabstops2", QT_TRANSLATE_NOOP("corvanel::TMain", "Tab stops...")},
        {K::Item, "MemoPopup2", "Bullets2", QT_TRANSLATE_NOOP("corvanel::TMain", "Bullets...")},
        {K::Item, "MemoPopup2", "Page2", QT_TRANSLATE_NOOP("corvanel::TMain", "Page...")},
        {K::Separator, "MemoPopup2", "", ""},
        {K::Item, "MemoPopup2", "ImportDoc2", QT_TRANSLATE_NOOP("corvanel::TMain", "Import...")},
        {K::Item, "MemoPopup2", "ExportDoc2", QT_TRANSLATE_NOOP("corvanel::TMain", "Export...")},
        {K::Item, "MemoPopup2", "PrintDoc2", QT_TRANSLATE_NOOP("corvanel::TMain", "Print...")},

        // Popup of the coding bar
        {K::PopupMenu, "", "Codebarpopup", ""},
        {K::Check, "Codebarpopup", "Viewcodebar2", QT_TRANSLATE_NOOP("corvanel::TMain", "View code bar"), "",
         true, true},

        // Popup of the code margin
        {K::PopupMenu, "", "PopupCoding", ""},
        {K::Item, "PopupCoding", "Deletebookmark1", QT_TRANSLATE_NOOP("corvanel::TMain", "Remove coding")},
        {K::Item, "PopupCoding", "EdMemo", QT_TRANSLATE_NOOP("corvanel::TMain", "Comment...")},
        {K::Item, "PopupCoding", "Resize1", QT_TRANSLATE_NOOP("corvanel::TMain", "Resize...")},
        {K::Item, "PopupCoding", "Recodeto1", QT_TRANSLATE_NOOP("corvanel::TMain", "Recode to...")},
        {K::Submenu, "PopupCoding", "Color1", QT_TRANSLATE_NOOP("corvanel::TMain", "Color")},
        {K::Radio, "Color1", "Bycode3", QT_TRANSLATE_NOOP("corvanel::TMain", "By code"), "", true, true},
        {K::Radio, "Color1", "Bycoder2", QT_TRANSLATE_NOOP("corvanel::TMain", "By coder")},
        {K::Separator, "PopupCoding", "", ""},
        {K::Item, "PopupCoding", "Leavemenu1", QT_TRANSLATE_NOOP("corvanel::TMain", "Leave menu")},
    };
}

} // namespace

// Hands every caller a reference to one shared table instead of a copy. The main window walks it
// front to back, so the row order is the order in which entries appear in each menu, and also the
// order of the menu-bar menus.
const std::vector<MainCommand> &MainCommands()
{
    // A function-local static is built once, on the first call, and since C++11 that
    // initialisation is thread-safe. Because the vector is const, the table cannot change at run
    // time, so any change to the menus is an edit of buildCommands.
    static const std::vector<MainCommand> commands = buildCommands();
    // The reference stays valid until the program ends. So does every const char* in the rows,
    // since each one points to a string literal.
    return commands;
}

} // namespace corvanel
