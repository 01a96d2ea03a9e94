#pragma once
// The web addresses of the Help menu and of the web update, kept in the program settings file
// (section [WEB]) so that an installation can point them elsewhere; a missing key gives the
// address built into the program.

#include <QString>
#include <QUrl>

namespace corvanel
{

struct WebLinks {
    QString homePage;     // "Home page": the maker's home page
    QString productPage;  // "Product page": the program's description page
    QString mail;         // "Mail": the address of "Email Hestermoor"
    QString updateFile;   // "Update file": the version file the web update reads
    QString downloadPage; // "Download page": where a new version is offered
};

// The addresses built into the program.
WebLinks DefaultWebLinks();
// The addresses of the program settings file (ProgramIniFile); defaults for missing keys.
WebLinks ReadWebLinks();

// Opens a web page or the mail program through the desktop; false when nothing could open it.
bool OpenWebPage(const QUrl &url);

} // namespace corvanel
