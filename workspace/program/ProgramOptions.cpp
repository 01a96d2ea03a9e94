/*
 * Reads the [OPTIONS] keys of the program settings file into a ProgramOptions, with a default for
 * each missing key, and writes back only the window-layout keys and the language.
 * DefaultDataFolder gives the folders' default, and ReadProgramOptions takes the column height to
 * size the pane defaults.
 */
#include "workspace/program/ProgramOptions.h"

#include "platform/ini/IniFile.h"
#include "store/base/FileHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvanel
{

ProgramOptions ProgramSettings;

namespace
{
const QString Options = QStringLiteral("OPTIONS");
}

QString DefaultDataFolder(const QString &programFolder)
{
    // A program built from source or installed system-wide has no Data folder of its own that
    // the user may write: the user's documents folder, else the home folder, takes its place.
    const auto writable = [](const QString &folder) {
        // An empty name counts as not writable, so an empty documents location falls through to
        // the home folder.
        const QFileInfo fi(folder);
        return !folder.isEmpty() && fi.isDir() && fi.isWritable();
    };
    const QString data = WithTrailingSlash(programFolder) + QStringLiteral("Data");
    if (writable(data))
        return data;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is returned without the writability check.
    return writable(docs) ? docs : QDir::homePath();
}

int ReadLanguageOption(const IniFile &ini)
{
    return ini.readInteger(Options, QStringLiteral("Language"), ProgramOptions::EnglishLanguage);
}

ProgramOptions ReadProgramOptions(const IniFile &ini, int columnHeight, const QString &programFolder)
{
    ProgramOptions o;
    o.language = ReadLanguageOption(ini);
    o.codePanel = ini.readInteger(Options, QStringLiteral("Code Panel"), 100);
    o.leftPanel = ini.readInteger(Options, QStringLiteral("Left panel"), 200);
    // Example: a column height of 700 gives 233 for each missing pane, so the three defaults may
    // add up to less than the height.
    const int third = columnHeight / 3;
    for (int i = 0; i < 3; ++i)
        o.pane[i] = ini.readInteger(Options, QStringLiteral("Pane %1").arg(i + 1), third);
    // Computed once so both folder keys share the same default.
    const QString data = DefaultDataFolder(programFolder);
    o.projectFolder = ini.readString(Options, QStringLiteral("Project folder"), data);
    o.outputFolder = ini.readString(Options, QStringLiteral("Output folder"), data);
    o.precision = ini.readInteger(Options, QStringLiteral("Precision"), 1);
    o.dateBackup = ini.readBool(Options, QStringLiteral("Date Backup"), true);
    o.cycleColor = ini.readBool(Options, QStringLiteral("Cycle color"), false);
    o.displayStartup = ini.readBool(Options, QStringLiteral("Display Startup"), true);
    o.lexornProgram = ini.readString(Options, QStringLiteral("Lexorn program"), QString());
    o.numbrixProgram = ini.readString(Options, QStringLiteral("Numbrix program"), QString());
    return o;
}

bool WriteWindowOptions(IniFile &ini, const ProgramOptions &o)
{
    bool ok = ini.writeInteger(Options, QStringLiteral("Code Panel"), o.codePanel);
    // The write comes before "&& ok", so every key is still written after an earlier failure; ok
    // only records that one failed.
    ok = ini.writeInteger(Options, QStringLiteral("Left panel"), o.leftPanel) && ok;
    for (int i = 0; i < 3; ++i)
        ok = ini.writeInteger(Options, QStringLiteral("Pane %1").arg(i + 1), o.pane[i]) && ok;
    ok = ini.writeInteger(Options, QStringLiteral("Language"), o.language) && ok;
    return ok;
}

} // namespace corvanel
