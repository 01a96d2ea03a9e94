/*
 * Finds where the two sibling programs live and builds the message shown when one is missing.
 * SiblingProgramName gives the name that SiblingProgramKey turns into the [OPTIONS] key.
 * SiblingProgramPath reads that key and SetSiblingProgramPath writes it. An absent or blank value
 * falls back to DefaultSiblingProgramPath. The path is read from the settings file on each call,
 * so a value just written is used at once by SiblingProgramExists and MissingSiblingMessage.
 */
#include "workspace/program/SiblingPrograms.h"

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "workspace/program/ProgramOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corvanel
{

namespace
{
const QString OptionsSection = QStringLiteral("OPTIONS");
}

QString SiblingProgramName(SiblingProgram program)
{
    // Any value other than ContentAnalysis gives the statistics program's name, and the key and
    // message both follow from this one choice.
    return program == SiblingProgram::ContentAnalysis ? QStringLiteral("Lexorn") : QStringLiteral("Numbrix");
}

QString SiblingProgramKey(SiblingProgram program)
{
    return SiblingProgramName(program) + QStringLiteral(" program");
}

QString DefaultSiblingProgramPath(SiblingProgram program)
{
    // The file name is appended to ProgramFolder as it stands; no separator is added here.
    return ProgramFolder + (program == SiblingProgram::ContentAnalysis ? QStringLiteral("Lexorn.exe")
                                                                       : QStringLiteral("Numbrixw.exe"));
}

QString SiblingProgramPath(SiblingProgram program)
{
    const QString fallback = DefaultSiblingProgramPath(program);
    // With no settings file named, the default path is the only answer.
    if (ProgramIniFile.isEmpty())
        return fallback;
    const QString path =
        ProgramSettingsIni().readString(OptionsSection, SiblingProgramKey(program), QString()).trimmed();
    // A value made only of spaces trims to empty and so also gives the default path.
    return path.isEmpty() ? fallback : path;
}

bool SetSiblingProgramPath(SiblingProgram program, const QString &path)
{
    if (ProgramIniFile.isEmpty())
        return false;
    IniFile ini = ProgramSettingsIni();
    // The settings file is written first, and ProgramSettings changes only after that write
    // succeeded, so a failed write leaves ProgramSettings as it was.
    if (!ini.writeString(OptionsSection, SiblingProgramKey(program), path))
        return false;
    (program == SiblingProgram::ContentAnalysis ? ProgramSettings.lexornProgram
                                                : ProgramSettings.numbrixProgram) = path;
    return true;
}

bool SiblingProgramExists(SiblingProgram program)
{
    const QFileInfo fi(SiblingProgramPath(program));
    // isFile also rejects a folder standing at that path.
    return fi.isFile() && fi.isExecutable();
}

QString MissingSiblingMessage(SiblingProgram program)
{
    // The menu command of the settings window, as the menu shows it.
    const QString command =
        QCoreApplication::translate("corvanel::TMain", "&Project").remove(QLatin1Char('&')) +
        QStringLiteral(" > ") + QCoreApplication::translate("corvanel::TMain", "Program Setup...");
    // The arguments fill %1 to %5 in number order, so %5 takes the menu command although it
    // appears earlier in the text than %3. The path shown is the one SiblingProgramPath resolves,
    // default included.
    return QCoreApplication::translate("SiblingPrograms",
                                       "The program %1 was not found at %2.\nSet its path in the program "
                                       "settings window (%5), or with the key \"%3\" of the section "
                                       "[OPTIONS] in the program settings file %4.")
        .arg(SiblingProgramName(program), QDir::toNativeSeparators(SiblingProgramPath(program)),
             SiblingProgramKey(program), QDir::toNativeSeparators(ProgramIniFile), command);
}

} // namespace corvanel
