#pragma once
// The current project: the one place that opens, closes and reopens a project, sets the
// project globals (ProjectFileName, CoderName, UserRights, FilterExpression, the case
// descriptor, LastHue) and tells the windows what changed.
//
// The sequences run in a fixed order; the steps that belong to the main window (log-on
// window, pane sizes, case list, current case, codebook, code margin, caption) are asked of a
// ProjectView, which the main window implements. Windows that live beside the main window
// listen to the signals:
//   projectOpened    after a project opened (the search window takes its past search
//                    expressions from options(), the analyses mark themselves for refresh)
//   projectClosing   first step of the close (the filter window saves its rows, the search
//                    window puts its expressions into options(), the notes window hides)
//   projectClosed    after the close, and after a failed open
//   rightsChanged    CoderName or UserRights changed
//   filterChanged    FilterExpression changed
//   variablesChanged the case table was reopened with other fields
//   currentCaseChanged, codebookChanged, codingsChanged(record, field): sent by the windows
//                    that change those, through the notify functions.
//   documentsRewritten  a walk over the cases (merge, code operations, replace, compute,
//                    import of codings) wrote documents of the table: the document on show is
//                    read again before it can be edited or saved.
//   variableRenamed(old, new)  a variable took another name: whatever holds the old name in
//                    memory (the filter window's rows) takes the new one.
//
// A failure in any step of the open leaves no project open: the table is closed, VarList is
// empty, ProjectFileName is '', the view shows no project; the open then throws ProjectError
// with a message that names the project and the cause.

#include "platform/text/AppError.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace corvanel
{

class IniFile;

// The hue of the last colour chosen for a new code (0..359); kept per project.
extern int LastHue;

class ProjectError : public AppError
{
  public:
    using AppError::AppError;
};

// Section [OPTIONS] of a project settings file, as far as the open and close sequences read
// and write it.
struct ProjectOptions {
    int casePanel = 33;     // "Case Panel": percent of the left column for the cases pane
    int variablePanel = 33; // "Variable Panel": the same for the variables pane
    QString description = QStringLiteral("CASE #{CASENUM}"); // "Description"
    QString group;           // "Group": main variable, tab, secondary variable
    bool caseTree = false;   // "Case tree"
    QStringList searchItems; // "Search Items": past search expressions (at most 20)
    QString lastSearch;      // "Last search"
    int lastRecord = 0;      // "Last record"
    int lastHue = 0;         // "Last hue"
};

inline constexpr int SearchItemsMax = 20;

// Reads the keys; a missing key or a value that is not a number gives the default.
ProjectOptions ReadProjectOptions(const IniFile &ini);
// Writes "Version", "Case Panel", "Variable Panel", "Description", "Group", "Case Tree",
// "Search Items" (each item followed by a tab), "Last search", "Last record", "Last hue".
// False when a key could not be written (the others are written all the same);
// error (when given) then tells why the first one failed.
bool WriteProjectOptions(IniFile &ini, const ProjectOptions &options, const QString &version,
                         QString *error = nullptr);

// Pane size in pixels from a percentage of the column height, and back (rounded half to even).
int PanePixels(int percent, int columnHeight);
int PanePercent(int pixels, int columnHeight);

// The default project settings file: "[DATA]", "Single=0", an empty line, "[OPTIONS]",
// "Description=Case #{CASENUM}", "Case Panel=33", "Variable Panel=33", each ended by CR LF.
QByteArray DefaultProjectSettings();
// When the upper-cased path contains ".DBF": writes the default file as path-with-".lpj"
// unless a file of that name exists (in any letter case), and replaces path by that name.
// Other paths stay as they are. Throws ProjectError when the file cannot be written.
void CreateLPJIfNotExists(QString &path);

// The case table of a project file name (".lpj", ".ppj" or ".dbf", any letter case): the
// existing data file with the extension ".dbf" in any letter case; path-with-".dbf" when none
// exists.
QString ProjectDataFile(const QString &path);
// The project settings file of the open project: ProjectFileName with ".lpj".
QString ProjectSettingsFile();

// The question after the coder list changed: "2 coder(s) removed and 1 coder(s) renamed",
// CR LF, "Do you want to revise existing coding?"; '' when the list is empty.
QString ReviseCoderQuestion(const QStringList &coderChanges);

// What the open and close sequences ask of the main window. Every step does nothing by
// default.
class ProjectView
{
  public:
    virtual ~ProjectView() = default;
    // The log-on window; true with the coder's name and rights after OK.
    virtual bool LogOn(QString &name, QString &rights) { return false; }
    virtual void AddToRecentFiles(const QString &path) {}
    virtual void SetLogoffVisible(bool visible) {}
    // The document editor loads and saves RTF and holds no change.
    virtual void PrepareEditor() {}
    virtual void SetActivePanel(int pane) {}
    virtual void ProcessEvents() {}
    // The layout by rights (with or without a project).
    virtual void ResetView() {}
    virtual void ApplyPaneSizes(int casePercent, int variablePercent) {}
    // The case descriptor window fills its lists from the open table.
    virtual void ReadCaseDescriptor() {}
    virtual void LoadRecordList(int recNo) {}
    virtual void ReadRecord(bool resetNames) {}
    virtual void FillDocumentList(const QString &name) {}
    virtual void MoveToRecord(int recNo) {}
    virtual void LoadCode(const QString &fileName, bool merge) {}
    virtual void RefreshMarks(bool rebuild) {}
    // The caption with the project file; '' for no project.
    virtual void ShowProjectCaption(const QString &path) {}
    virtual void RelayoutPanes() {}
    // At close: the panes' sizes in percent of the column.
    virtual void PaneSizes(int &casePercent, int &variablePercent) {}
    virtual void UnbindEditor() {}
    virtual void ClearEditor() {}
};

class CurrentProject : public QObject
{
    Q_OBJECT
  public:
    static CurrentProject &instance();

    // The main window; nullptr gives a view that does nothing.
    void setView(ProjectView *view);
    ProjectView &view() const;
    // A main window shows the project.
    bool hasView() const { return m_view != nullptr; }

    bool isOpen() const { return !ProjectFileNameValue().isEmpty(); }

    // Opens a project by any of its file names, closing the open one first. False when the
    // log-on was cancelled (no project is open then). Throws ProjectError after a failure,
    // with no project open.
    bool Open(const QString &path);
    // Closes the open project (saves the filter, writes [OPTIONS], empties VarList, closes the
    // table); with none open, only clears the editor. Failures are thrown after the project
    // is closed.
    void Close();
    // Opens the case table again after its structure changed: VarList, value labels, case
    // descriptor, case list at its first case, variable names, documents. A table that cannot
    // be opened closes the project (ProjectError).
    void Reopen();

    // The options read at open; the windows that own a key update it before the close writes
    // it (projectClosing).
    ProjectOptions &options() { return m_options; }
    // The project asked for log-on when it opened (or after its properties changed).
    bool logonRequired() const { return m_logonRequired; }
    void setLogonRequired(bool required) { m_logonRequired = required; }

    // Sets the current coder (CoderName, UserRights padded to 20) and tells the windows.
    void setCoder(const QString &name, const QString &rights);
    // Sets FilterExpression and tells the windows.
    void setFilterExpression(const QString &expression);

    void notifyCurrentCaseChanged() { emit currentCaseChanged(); }
    void notifyVariablesChanged() { emit variablesChanged(); }
    void notifyCodebookChanged() { emit codebookChanged(); }
    void notifyCodingsChanged(int record, const QString &field) { emit codingsChanged(record, field); }
    void notifyDocumentsRewritten() { emit documentsRewritten(); }
    void notifyVariableRenamed(const QString &oldName, const QString &newName)
    {
        emit variableRenamed(oldName, newName);
    }

  signals:
    void projectOpened();
    void projectClosing();
    void projectClosed();
    void currentCaseChanged();
    void variablesChanged();
    void codebookChanged();
    void codingsChanged(int record, const QString &field);
    void documentsRewritten();
    void variableRenamed(const QString &oldName, const QString &newName);
    void rightsChanged();
    void filterChanged();

  private:
    struct ProjectCancelled {
    };
    CurrentProject() = default;
    static QString ProjectFileNameValue();
    void openSteps(QString path);
    // Closes whatever a failed open or reopen left open; never throws.
    [[noreturn]] void failOpen(const QString &shown);
    void abandon();

    ProjectView *m_view = nullptr;
    ProjectOptions m_options;
    bool m_logonRequired = false;
    bool m_controlsDisabled = false;
};

} // namespace corvanel
