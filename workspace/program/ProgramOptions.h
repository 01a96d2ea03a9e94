#pragma once
// The keys of the program settings file that the main window reads and writes: section
// [OPTIONS] (window sizes, language, folders and the settings window's choices).
// Read with the defaults of a missing key; written back at the close of the main window.

#include <QString>

namespace corvanel
{

class IniFile;

struct ProgramOptions {
    static constexpr int EnglishLanguage = 9;
    static constexpr int FrenchLanguage = 12;

    int language = EnglishLanguage; // "Language"
    int codePanel = 100;            // "Code Panel": width of the code margin
    int leftPanel = 200;            // "Left panel": width of the left column
    int pane[3] = {0, 0, 0};        // "Pane 1".."Pane 3": heights of the three panes
    QString projectFolder;          // "Project folder"
    QString outputFolder;           // "Output folder"
    int precision = 1;              // "Precision"
    bool dateBackup = true;         // "Date Backup"
    bool cycleColor = false;        // "Cycle color"
    bool displayStartup = true;     // "Display Startup"
    QString lexornProgram;          // "Lexorn program": the content-analysis program (empty: default)
    QString numbrixProgram;         // "Numbrix program": the statistics program (empty: default)
};

// The values the settings window holds for the whole run (folders, precision, check boxes);
// filled at the first activation of the main window.
extern ProgramOptions ProgramSettings;

// The default of "Project folder" and "Output folder": the program folder followed by "Data"
// when that folder exists and may be written, else the user's documents folder (the home
// folder when there is none).
QString DefaultDataFolder(const QString &programFolder);

// "Language" alone (read when the main window is created); 9 when missing or not a number.
int ReadLanguageOption(const IniFile &ini);

// Every key of the table; a missing key gives its default. Missing pane heights are a third
// of the column height (integer division); missing folders DefaultDataFolder(programFolder).
ProgramOptions ReadProgramOptions(const IniFile &ini, int columnHeight, const QString &programFolder);

// What the close of the main window writes: "Code Panel", "Left panel", "Pane 1".."Pane 3"
// and "Language". False when the file cannot be written.
bool WriteWindowOptions(IniFile &ini, const ProgramOptions &options);

} // namespace corvanel
