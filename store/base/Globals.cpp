/*
 * Defines the program-wide values and sets them up at start-up: InitializeGlobals finds the
 * program folder, seeds and locates the settings file in the application-data folder, picks a
 * writable project folder and last opens this run's private temporary folder. That folder lives in
 * g_tempDir and is marked as in use through g_tempHold until CleanupGlobals drops the mark and
 * removes it. Companion lookups derive a sibling path by changing the extension.
 */
#include "store/base/Globals.h"

#include "platform/text/AtomicFile.h"

#include "store/base/FileHelpers.h"
#include "store/base/KilledRuns.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace corvanel
{

QString ProjectFileName;
QString UserRights = AllRights;
QString IndexFileName;
QString DictionaryHeader;
QString PrintTitle;
bool AbortRequested = false;
bool RecordWalkBusy = false;
bool ImportInProgress = false;
bool IndexRebuildNeeded = false;

QString ProgramFolder;
QString AppDataFolder;
QString ProgramIniFile;
QString ProjectFolder;
QString TempFolder;

namespace
{

// Owns this run's private temporary folder; destroying or replacing it deletes the folder with its
// contents.
std::unique_ptr<QTemporaryDir> g_tempDir;
FolderInUse g_tempHold; // tells other runs' start-up that this run still uses its folder

bool isWritableFolder(const QString &folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}

} // namespace

QString GetSpecialFolderPath(int folder)
{
    QStandardPaths::StandardLocation location;
    switch (folder) {
    case 0:
        location = QStandardPaths::DesktopLocation;
        break;
    case 5:
        location = QStandardPaths::DocumentsLocation;
        break;
    case 26:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case 28:
        location = QStandardPaths::GenericDataLocation;
        break;
    case 39:
        location = QStandardPaths::PicturesLocation;
        break;
    case 40:
        location = QStandardPaths::HomeLocation;
        break;
    default:
        // Unknown numbers give an empty path without asking QStandardPaths.
        return QString();
    }
    QString path = QStandardPaths::writableLocation(location);
    // Trailing slashes are trimmed but never below one character, so "/home/u/" gives "/home/u"
    // while the root "/" stays.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString GetAppDataPath()
{
    return GetSpecialFolderPath(26);
}

QString GetTempFolder()
{
    return WithTrailingSlash(QDir::tempPath());
}

void InitializeGlobals(const QString &programPath)
{
    const QFileInfo program(programPath);
    ProgramFolder = WithTrailingSlash(program.absolutePath());
    // For "/opt/app/corvanel" the settings name is "corvanel.INI".
    const QString iniName = program.completeBaseName() + QStringLiteral(".INI");

    const QString appData = GetAppDataPath();
    if (!appData.isEmpty()) {
        AppDataFolder = WithTrailingSlash(appData) + QStringLiteral("Hestermoor/");
        QDir().mkpath(AppDataFolder);
        // The program folder's copy seeds the settings only when none exists in any letter case,
        // so existing user settings are never overwritten.
        if (!FileExistsNoCase(AppDataFolder + iniName)) {
            const QString seed = FindFileNoCase(ProgramFolder + iniName);
            if (QFileInfo::exists(seed))
                CopyFileBlocks(seed, AppDataFolder + iniName); // a failed copy is ignored
        }
    } else {
        // With no application-data location the settings are read beside the program.
        AppDataFolder = ProgramFolder;
    }
    ProgramIniFile = FindFileNoCase(AppDataFolder + iniName);
    // What a killed program left of a settings write ("CORVANEL.INI.XXXXXX") goes; a write that
    // another running program is doing stays.
    RemoveStaleTemporaries(ProgramIniFile);

    // The program folder is often not writable on Linux; fall back to a folder the user owns.
    ProjectFolder = ProgramFolder + QStringLiteral("Data/");
    if (!isWritableFolder(ProjectFolder)) {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        ProjectFolder = WithTrailingSlash(isWritableFolder(docs) ? docs : QDir::homePath());
    }

    OpenPrivateTempFolder();
}

void OpenPrivateTempFolder()
{
    // What killed runs left there goes first (the folders of running ones are held).
    RemoveLeftoversOfKilledRuns(GetTempFolder());
    // The hold on an earlier folder is dropped before the replacement, whose assignment deletes
    // that earlier folder.
    g_tempHold.release();
    g_tempDir = std::make_unique<QTemporaryDir>(GetTempFolder() + QStringLiteral("corvanel-XXXXXX"));
    if (g_tempDir->isValid()) {
        // Owner read, write and execute only, that is mode 0700.
        QFile::setPermissions(g_tempDir->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        g_tempHold.hold(g_tempDir->path());
        TempFolder = WithTrailingSlash(g_tempDir->path());
    } else {
        // Without a private folder the run uses the shared system temporary folder.
        g_tempDir.reset();
        TempFolder = GetTempFolder();
    }
}

IniFile ProgramSettingsIni()
{
    return IniFile(ProgramIniFile, IniEncoding::Utf8);
}

void CleanupGlobals()
{
    g_tempHold.release();
    g_tempDir.reset(); // removes the folder and its files
}

QString CompanionFile(const QString &path, const QString &extension)
{
    // With no project open, ProjectCompanion gets an empty path back here instead of a name in the
    // current folder.
    if (path.isEmpty())
        return {};
    const QFileInfo fi(path);
    QString ext = extension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // For "/d/P.v2.dbf" and ".lpj" the base keeps every dot but the last, giving "/d/P.v2.lpj", or
    // an existing "/d/P.v2.LPJ".
    QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    return FindFileNoCase(base + QLatin1Char('.') + ext);
}

QString ProjectCompanion(const QString &extension)
{
    return CompanionFile(ProjectFileName, extension);
}

} // namespace corvanel
