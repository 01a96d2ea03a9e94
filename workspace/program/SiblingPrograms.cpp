#include "workspace/program/SiblingPrograms.h"

#include "platform/ini/IniFile.h"
#include "store/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corvanel
{

namespace
{
const QString Options = QStringLiteral("OPTIONS");
}

QString SiblingProgramName(SiblingProgram program)
{
    return program == SiblingProgram::ContentAnalysis ? QStringLiteral("Lexorn") : QStringLiteral("Numbrix");
}

QString SiblingProgramKey(SiblingProgram program)
{
    return SiblingProgramName(program) + QStringLiteral(" program");
}

QString SiblingProgramPath(SiblingProgram program)
{
    const QString fallback =
        ProgramFolder + (program == SiblingProgram::ContentAnalysis ? QStringLiteral("Lexorn.exe")
                                                                    : QStringLiteral("Numbrixw.exe"));
    if (ProgramIniFile.isEmpty())
        return fallback;
    const QString path =
        ProgramSettingsIni().readString(Options, SiblingProgramKey(program), QString()).trimmed();
    return path.isEmpty() ? fallback : path;
}

bool SetSiblingProgramPath(SiblingProgram program, const QString &path)
{
    if (ProgramIniFile.isEmpty())
        return false;
    IniFile ini = ProgramSettingsIni();
    return ini.writeString(Options, SiblingProgramKey(program), path);
}

bool SiblingProgramExists(SiblingProgram program)
{
    const QFileInfo fi(SiblingProgramPath(program));
    return fi.isFile() && fi.isExecutable();
}

QString MissingSiblingMessage(SiblingProgram program)
{
    return QCoreApplication::translate(
               "SiblingPrograms", "The program %1 was not found at %2.\nSet its path with the key \"%3\" "
                                  "of the section [OPTIONS] in the program settings file %4.")
        .arg(SiblingProgramName(program), QDir::toNativeSeparators(SiblingProgramPath(program)),
             SiblingProgramKey(program), QDir::toNativeSeparators(ProgramIniFile));
}

} // namespace corvanel
