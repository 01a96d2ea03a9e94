/*
 * Supplies the Help-menu and update addresses. Each has a built-in default that a key of [WEB] in
 * the program settings file can replace. A helper hands a chosen address to the desktop.
 */
#include "workspace/program/WebLinks.h"

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"

#include <QDesktopServices>

namespace corvanel
{

WebLinks DefaultWebLinks()
{
    WebLinks links;
    links.homePage = QStringLiteral("https://www.hestermoor.com/");
    links.productPage = QStringLiteral("https://www.hestermoor.com/corvanel/");
    links.mail = QStringLiteral("support@hestermoor.com");
    links.updateFile = QStringLiteral("https://www.hestermoor.com/Updates/Corvanel11.inf");
    links.downloadPage = QStringLiteral("https://www.hestermoor.com/corvanel/download/");
    return links;
}

WebLinks ReadWebLinks()
{
    WebLinks links = DefaultWebLinks();
    // Without a settings file the built-in addresses are returned unchanged.
    if (ProgramIniFile.isEmpty())
        return links;
    const IniFile ini = ProgramSettingsIni();
    const QString web = QStringLiteral("WEB");
    // Each key's default is the built-in value, so an installation can override the addresses one
    // at a time.
    links.homePage = ini.readString(web, QStringLiteral("Home page"), links.homePage);
    links.productPage = ini.readString(web, QStringLiteral("Product page"), links.productPage);
    links.mail = ini.readString(web, QStringLiteral("Mail"), links.mail);
    links.updateFile = ini.readString(web, QStringLiteral("Update file"), links.updateFile);
    links.downloadPage = ini.readString(web, QStringLiteral("Download page"), links.downloadPage);
    return links;
}

bool OpenWebPage(const QUrl &url)
{
    // An invalid or empty address returns false without asking the desktop services.
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace corvanel
