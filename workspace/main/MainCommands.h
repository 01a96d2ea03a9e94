#pragma once
// The menus and popup menus of the main window, in their order, as one table. The main window
// builds a QAction per entry (objectName = the entry's name, text = its caption translated in
// the context "corvanel::TMain"); a menu or submenu is a QMenu of that name whose menu action
// carries the same name.

#include <vector>

namespace corvanel
{

struct MainCommand {
    enum Kind {
        MenuBarMenu, // a menu of the menu bar
        PopupMenu,   // a popup menu of a control (not in the menu bar)
        Submenu,     // a submenu of `menu`
        Item,        // a command
        Check,       // a command with a check mark
        Radio,       // one of the radio items that follow each other in `menu`
        Separator
    };
    Kind kind;
    const char *menu;    // name of the menu holding the entry; "" for menu-bar menus and popups
    const char *name;    // objectName; "" for separators
    const char *caption; // English source text
    const char *shortcut = "";
    bool visible = true;
    bool checked = false;
};

// Every entry, menus before their items.
const std::vector<MainCommand> &MainCommands();

// Context of the captions for the translators.
inline constexpr const char *MainCommandContext = "corvanel::TMain";

} // namespace corvanel
