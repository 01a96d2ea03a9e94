#pragma once
// The main window: the pane column on the left (cases, variables, codes), the document pane
// on the right with the slots of the coding bar and the code margin, the status bar, every
// menu and popup command, the program settings it owns ([OPTIONS] window keys and [MRU]) and
// the service methods the other windows call.
//
// Commands are QActions named after their components (findChild<QAction *>("Quit1")); a
// command whose handler is not built yet is disabled. A later piece of work connects its
// handler to Command("Name") and enables it.
//
// Pane contents: each pane holds its caption bar in a QVBoxLayout; a list goes below it with
// PaneN->layout()->insertWidget(1, widget, 1).

#include "store/schema/CaseListRules.h"
#include "workspace/coding/CodeOperations.h"
#include "workspace/main/CommandStates.h"
#include "workspace/main/PaneRules.h"
#include "workspace/main/RecentFiles.h"
#include "workspace/program/MainState.h"

#include <QHash>
#include <QMainWindow>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QComboBox;
class QModelIndex;
class QTableView;
class QTreeView;
class QCursor;
class QDropEvent;
class QImage;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QProgressBar;
class QSplitter;
class QTableWidget;

namespace corvanel
{

class CodeBook;
class TCodeTree;
class TFindCodeDlg;
class TPane;
class TSplitterWnd;
class ResultTable;
struct ChartData;
class MainProjectView;
class CaseGridModel;
class CaseTreeModel;
class DocumentBinding;
class RichEditor;
class TPane;
class TSplitterWnd;
class VariablesGrid;
class TCodeMargin;
struct SegmentMark;
struct MainCodingState;

// The windows of other parts that the case and variable commands show. A command whose window
// is not plugged in stays disabled.
struct CaseDialogHooks {
    // The case descriptor, shown modally; true for OK. It updates the template and the
    // grouping of the options it is given.
    std::function<bool(CaseListOptions &options)> CaseDescriptor;
    // The case filter, shown modally: QDialog::Accepted applies the filter it leaves in
    // filter, FilterIgnoreResult drops the filter, anything else changes nothing.
    std::function<int(QString &filter)> Filter;
    // The variable properties of a variable, shown modally; true when the case list is
    // affected (CaseListAffected).
    std::function<bool(const QString &name)> VariableProperties;
    // The computed-variables window, shown modally.
    std::function<void()> ComputeVariables;
    // The variable-definition window in its add-variables mode.
    std::function<void()> AddVariables;
    // The delete-variables window given every field name; true for OK, with the names to
    // delete in toDelete and the number of names left in its source list in left.
    std::function<bool(const QStringList &fields, QStringList &toDelete, int &left)> DeleteVariables;
};
// The filter window's result that drops the filter (its "Ignore" button).
inline constexpr int FilterIgnoreResult = 5;

// What the main window's key preview does with a key.
enum class MainKeyCommand { None, PreviousCase, NextCase };
// Ctrl+PgUp / Ctrl+PgDn with exactly Ctrl held (no Shift, no Alt) step through the cases.
MainKeyCommand ClassifyMainKey(int key, Qt::KeyboardModifiers modifiers);

// The message shown when the interface language cannot be set up: in French when the
// language read from the settings was 12.
QString LanguageFailureMessage(int languageRead);

// The cursor the main window loads at its creation: a grabbing hand while the case table is
// busy.
const QCursor &HandGrabCursor();

class TMain : public QMainWindow
{
    Q_OBJECT
  public:
    // Plugs the window into the data module (DM.Hooks) and runs FormCreate.
    explicit TMain(QWidget *parent = nullptr);
    ~TMain() override;

    // ---- components ----
    TSplitterWnd *LeftPanel = nullptr;
    TPane *Pane1 = nullptr; // cases
    TPane *Pane2 = nullptr; // variables
    TPane *Pane3 = nullptr; // codes
    QLabel *CaptionCase = nullptr;
    QLabel *CaptionVar = nullptr;
    QLabel *CaptionCode = nullptr;
    QSplitter *Splitter1 = nullptr; // between the left column and the document pane
    QWidget *RightPanel = nullptr;
    QLabel *CaptionDoc = nullptr;
    QWidget *CodingBar = nullptr;     // slot of the coding bar
    QSplitter *Splitter2 = nullptr;   // between the document and the code margin
    QWidget *DocumentPanel = nullptr; // slot of the document editor
    QWidget *CodePanel = nullptr;     // slot of the code margin
    QLabel *StatusText = nullptr;     // record position
    QProgressBar *ProgressBar1 = nullptr;
    CodeBook *Codes = nullptr;         // the open project's codebook
    TCodeTree *CodeList = nullptr;     // the code tree of the codes pane, over Codes
    TFindCodeDlg *FindCode = nullptr;  // Ctrl+F in the code tree
    QTreeView *RecordList = nullptr;   // the case list as a tree
    QTableView *DBGrid1 = nullptr;     // the case list as a grid
    VariablesGrid *DataGrid = nullptr; // the variables grid
    QComboBox *TextList = nullptr;     // the document chooser
    RichEditor *TheMemo = nullptr;     // the document editor

    // A command or menu action by its name; nullptr when there is none.
    QAction *Command(const QString &name) const;
    // A menu, submenu or popup menu by its name; nullptr when there is none.
    QMenu *Menu(const QString &name) const;

    // ---- recent projects ----
    const RecentFiles &RecentList() const { return m_recent; }
    // Adds the path to the recent list, enables "Reopen" and rebuilds its entries.
    void AddToRecentFiles(const QString &path);

    // ---- window events ----
    void FormCreate();
    // Every activation; the first one reads the program settings and may open a project.
    void FormActivate();
    // Closes the project and writes [OPTIONS] and [MRU].
    void FormClose();
    // The key preview; true when the key was consumed.
    bool FormKeyDown(QKeyEvent *event);
    bool FormKeyUp(QKeyEvent *event);
    // Exceptions after Exit: handed to the trace hook only.
    void MyExceptions(QObject *sender, const std::exception &error);

    // The first command-line argument (defaults to the program's own arguments).
    void SetCommandLineArgument(const QString &argument) { m_commandLine = argument; }
    // The project file the first activation opens, expanded against the current folder; ''
    // when there is no argument or its file does not exist.
    QString CommandLineProject() const;
    // The window caption without a project: "Corvanel v1.1".
    QString BaseCaption() const { return m_baseCaption; }

    // ---- services other windows call ----
    // Current case and variables grid:
    void ReadRecord(bool resetNames); // filled in with the current case and variables grid
    void MoveToRecord(int recNo);     // filled in with the current case and variables grid
    void GetDesc(QString &desc);      // filled in with the current case and variables grid
    // Case list:
    void LoadRecordList(int recNo);    // filled in with the case list
    void MoveToAdjacentCase(int step); // filled in with the case list (Ctrl+PgUp / Ctrl+PgDn)
    // Coded segments and the code margin:
    void GetCodeInfo(const QString &name, QString &code, QString &date, QString &coder,
                     QString &comment);                // filled in with the coded segments
    void CheckCodeListAccess(QStringList &list);       // filled in with the coded segments
    void AddBookmark(const QString &name, bool batch); // filled in with the coded segments
    void RefreshMarks(QObject *sender, bool rebuild);  // filled in with the code margin
    // Gives a coding of the editor a new name over the same text and posts the case.
    void RenameBookmark(RichEditor *editor, const QString &oldName, const QString &newName);
    // Deletes the selection of the shown document (to the clipboard when cut) with the codings
    // that begin or end inside it, and posts the case when any went.
    void DeleteCodingsInSelection(bool cut);
    // The name the last AddBookmark gave (another random part when the name was taken).
    QString LastAddedBookmark() const;
    // The shown document's visible codings (BookmarkNames) and their laid-out marks.
    QStringList BookmarkNames() const;
    const std::vector<SegmentMark> &SegmentMarks() const;
    // The coding bar's controls and the margin's picture.
    QComboBox *CodeList2 = nullptr;
    QPushButton *CodeBtn = nullptr;
    QPushButton *RemoveCodeBtn = nullptr;
    TCodeMargin *Image1 = nullptr;
    // Coding paths of the document pane (the commands call them too).
    void CodeListDblClick();
    void TheMemoDropCode(int codeIndex);
    void CodeListDropSelection(int codeIndex);
    // A press on the margin: selects the coding; a second press or the right button opens the
    // coding popup (returned menu not shown when showPopup is false, for tests).
    void Image1MouseDown(int index, bool overComment, Qt::MouseButton button, const QPoint &globalPos);
    std::function<void(QMenu *menu, const QPoint &globalPos)> ShowCodingPopup;
    // Layout by rights:
    void ResetView(QObject *sender = nullptr); // filled in with the layout by rights
    // Codebook:
    void LoadCode(const QString &fileName, bool merge); // filled in with the codebook
    bool SaveCode();                                    // filled in with the codebook
    // Project lifecycle:
    void OpenTheFile(const QString &path); // filled in with the project lifecycle
    void CloseThefile();                   // filled in with the project lifecycle
    void ReopenDataFile();                 // filled in with the project lifecycle
    // Backup and restore: the open project packed into a zip archive, and an archive unpacked
    // into a folder (reopening the project when it was the open one). The merge window asks
    // for a backup through BackupCmdClick and reads BackupMade.
    void BackupCmdClick();
    void RestoreCmdClick();
    // Project > Export...: the case table (through the case filter) as delimited text, a new
    // project, an .xlsx workbook or an xBase table, chosen by the name's extension.
    void ExportDataClick();
    bool BackupMade = false; // cleared when a backup starts, set when its archive was written
    // When path names a case table (".dbf"): writes the default project settings file beside
    // it unless one exists, and makes path that file.
    void CreateLPJIfNotExists(QString &path);
    // Code operations across the project:
    // Output services:
    void SaveTableToDisk(bool enabled, const QString &title, const ResultTable &grid); // output services
    void PrintTheGrid(const QString &title, const ResultTable &grid);                  // output services
    // The chart file is written from data, the pictures are taken of the chart widget.
    void SaveChartToDisk(QWidget *chart, const ChartData &data); // output services
    void SavePicture(const QImage &picture);                     // output services
    void PrintGraphic(const QImage &picture);                    // output services
    void PrintPreviewGraphic(const QImage &picture);             // output services
    // Gives unused heap memory back to the system.
    void RefreshMemoryUsage();
    // Code operations across the project: walks over every case with the status bar's progress
    // and Cancel; the shown document is posted before and shown again after. The caller reports
    // nothing: a failure or a cancel is told here.
    // Codings of a code (or of the codes of a "|name|name|" pattern) renamed, or removed when
    // newCode is empty, in every document.
    WalkResult FastChangeCodes(const QString &oldCode, const QString &newCode);
    WalkResult ChangeCoders(const QStringList &changes);

    // ---- layout by rights ----
    PaneFlags PaneOpen;   // the open flags of the cases, variables and codes panes
    PaneMemory PaneSizes; // the sizes the panes remember
    int ActivePanel = 0;  // 1 cases, 2 variables, 3 codes, 4 document
    // What the command states depend on, read from the open project and the windows.
    MainViewContext ViewContext() const;
    // Parts of the window that know more of the context (the case list's mode, the code tree)
    // add it here.
    void AddViewContextProvider(std::function<void(MainViewContext &)> provider);
    // Shows and enables every command as the project state and the rights say (a command
    // without a handler stays disabled).
    void ApplyCommandStates();
    // Runs a command's handler when its state allows it now; false when it was refused or
    // failed. Menus, shortcuts and buttons all go through here.
    bool ExecuteCommand(const QString &name);
    // Plugs in the handler of a command from outside the main window (the analysis windows,
    // which sit above the workspace, register their menu commands here at start-up). The
    // command then runs through ExecuteCommand like every other: rights and state first.
    void SetCommandHandler(const QString &name, std::function<void()> handler);
    void SetActivePanel(int panel);
    // Posts an unsaved edit of the shown document (set by the document binding).
    std::function<void()> PostPendingDocument;
    // The column as the pane rules see it.
    PaneColumn LeftColumn() const;
    // Widths of the left column and of the code margin, also while they are hidden (without a
    // project) or not offered.
    int LeftPanelWidth() const;
    int CodePanelWidth() const;
    // ---- case list, current case and variables grid ----
    // The case-list choices the list is built from: description template, grouping, tree or
    // grid, filter (read from the project settings when a project opens).
    CaseListOptions CaseOptions;
    // The windows of other parts the case and variable commands show.
    void SetCaseDialogs(CaseDialogHooks hooks);
    const CaseDialogHooks &CaseDialogs() const { return m_caseDialogs; }
    // Plugs in only the computed-variables window (the other hooks stay).
    void SetComputeVariablesHook(std::function<void()> hook);
    // Refills the document chooser with the document and memo variables and shows varName (or
    // the first one).
    void FillDocumentList(const QString &varName);
    // Binds the document editor to the chooser's variable, posting a changed document first.
    void LoadMemo(bool fromChooser = false);
    // The read-only flag of the variable the chooser names (False when there is none).
    bool IsDocumentReadOnly() const;
    // Posts the document editor's text when it was changed; failures are shown.
    void PostDocument();
    DocumentBinding &Document() { return *m_document; }
    // Empties the document pane (no project, or a case without documents).
    void ClearDocument();
    // The case list's choices from the project's descriptor and filter.
    void syncCaseOptions();
    CaseTreeModel &CaseTree() { return *m_caseTree; }
    CaseGridModel &CaseGrid() { return *m_caseGrid; }
    // The case tree's focus event and the grid's keys.
    void RecordListItemFocused(const QModelIndex &index);
    bool DBGrid1KeyDown(QKeyEvent *event);
    // Deletes the current case after the rights check and the question: the Cases menu's
    // (fromMenu) or the popup's, which Ctrl+Delete in the grid asks too.
    void DeleteCurrentCase(bool fromMenu);

  public slots:
    void RecImageClick();
    void VarImageClick();
    void Code2Click();
    void MaxRecClick();
    void MaxVarClick();
    void MaxCodeClick();
    void Hidecode1Click();
    void Hidepanel1Click();
    void LeftPanelPaneResize();
    void SaveModifications();
    void Quit1Click();
    void Newproject1Click();
    void MRUClick();
    void Open1Click();
    void SwitchCoderClick();
    void ProjectPropertiesClick();
    void PrinterSetup1Click();
    void LanguageClick();
    // Codebook commands:
    void AddCodeClick();
    void EditCodeClick();
    void DeleteCodeClick();
    void MergeCodeClick();
    void Codesystem1Click();
    void ExpandCodesClick();
    void CollapseCodesClick();
    void CodeMenuClick();
    void CodePopupPopup();
    void CodeListFind();
    void FindCodeFind();
    void Add1Click();
    void Delete1Click();
    void Deleterecord1Click();
    void Add2Click();
    void Delete2Click();
    void Editlabels1Click();
    void Compute1Click();
    void Expandall1Click();
    void Collapseall1Click();
    void CaseDescriptorClick();
    void FilterCmdClick();
    void Programsettings1Click();
    void About1Click();
    void Help2Click();
    void HestermoorHomePage1Click();
    void CorvanelHomePage1Click();
    void EmailHestermoor1Click();
    void WebUpdate2Click();
    void Clearcodings1Click();
    void Findlostcodings1Click();
    void Notes1Click();
    // Coded segments and the code margin:
    void CodeBtnClick();
    void Viewcodebar1Click();
    void MemoReadOnlyClick();
    void Bycode2Click();
    void Bycoder1Click();
    void Viewcodepanel1Click();
    void Hide1Click();
    void Deletebookmark1Click();
    void EdMemoClick();
    void Resize1Click();
    void Recodeto1Click();
    // Analyze menu: the retrieval windows.

  signals:
    // The document pane shows another variable or case (after LoadMemo).
    void documentShown();

  protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void plugIntoDataModule();
    void buildFrame();
    void buildCommands();
    void buildLanguageMenu();
    void applyStandardShortcuts();
    void rebuildRecentMenu();
    void retranslateUi();
    void applyFirstActivationSettings();
    TPane *addPane(const char *name, QLabel *&caption, const char *captionName);
    void buildCodeTree();
    bool codebookEditable() const;
    void wire(const char *name, void (TMain::*slot)());
    // After a walk over every case: tells how it ended and shows the current document again, as
    // the walk may have changed it. True when the walk completed.
    bool endWalk(const WalkResult &r);
    // The document editor read-only as the rights and the shown variable say.
    void applyDocumentReadOnly();
    // Plugs the descriptor, filter and variable-definition windows into the case commands.
    void connectCaseDialogs();
    void buildCoding(); // the coding bar, the margin and the coding paths
    void updateCodeBtn();
    void postCodingChange();
    void layoutMargin(bool rebuild);
    // The code margin's top level with the top of the editor's text area.
    void alignMarginWithText();

    void buildPaneButtons();
    void updatePaneButtons();
    // The left column is at least as wide as its captions need beside their buttons (never more
    // than two fifths of the window), so a caption such as the filtered cases' count stays whole.
    void fitLeftColumnToCaptions();
    void showPane(TPane *pane, bool shown);
    void buildCaseWidgets();
    void releaseCaseWidgets(); // the window is going: its lists and grid call it no more
    void wireCaseCommands();
    void updateCaseCommands();
    void showCaseListMode(bool tree);
    void captionCaseResize();
    void syncGridRow(int recNo);
    bool caseRights(const char *rights) const;

    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QActionGroup *m_languageGroup = nullptr;
    RecentFiles m_recent;
    QString m_commandLine;
    QString m_baseCaption;
    bool m_closing = false;
    QHash<QString, std::function<void()>> m_handlers;
    int m_leftWidth = 200;
    int m_codeWidth = 100;
    std::vector<std::function<void(MainViewContext &)>> m_contextProviders;
    // The main window's side of the project's open and close sequences.
    std::unique_ptr<MainProjectView> m_projectView;
    QString m_openFolder; // the open dialog's folder once a project was chosen there
    CaseDialogHooks m_caseDialogs;
    CaseTreeModel *m_caseTree = nullptr;
    CaseGridModel *m_caseGrid = nullptr;
    std::unique_ptr<DocumentBinding> m_document;
    QString m_descTemplate;   // DescriptionTemplate: what GetDesc expands
    QStringList m_descFields; // DescriptionFields
    bool m_syncingGrid = false;
    bool m_treeMode = false;
    bool m_caseWidgetsReleased = false;
    std::unique_ptr<MainCodingState, void (*)(MainCodingState *)> m_coding{nullptr, nullptr};
};

extern TMain *Main;

} // namespace corvanel
