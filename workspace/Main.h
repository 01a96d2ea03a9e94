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

#include "workspace/CodeOperations.h"
#include "workspace/MainState.h"
#include "workspace/RecentFiles.h"

#include <QHash>
#include <QMainWindow>

#include <exception>

class QActionGroup;
class QCursor;
class QImage;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QSplitter;
class QTableWidget;

namespace corvanel {

class TPane;
class TSplitterWnd;

// What the main window's key preview does with a key.
enum class MainKeyCommand { None, PreviousCase, NextCase };
// Ctrl+PgUp / Ctrl+PgDn with exactly Ctrl held (no Shift, no Alt) step through the cases.
MainKeyCommand ClassifyMainKey(int key, Qt::KeyboardModifiers modifiers);

// The message shown when the interface language cannot be set up: in French when the
// language read from the settings was 12.
QString LanguageFailureMessage(int languageRead);

// The cursors the main window loads at its creation: a grabbing hand while the case table
// is busy, and a note over the comment marks of the code margin.
const QCursor &HandGrabCursor();
const QCursor &HandNoteCursor();

// The printer the program prints on; "Printer Setup..." sets it up.
QPrinter &ProgramPrinter();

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
    void ReadRecord(bool resetNames);  // filled in with the current case and variables grid
    void MoveToRecord(int recNo);      // filled in with the current case and variables grid
    void GetDesc(QString &desc);       // filled in with the current case and variables grid
    // Case list:
    void LoadRecordList(int recNo);    // filled in with the case list
    void MoveToAdjacentCase(int step); // filled in with the case list (Ctrl+PgUp / Ctrl+PgDn)
    // Coded segments and the code margin:
    void GetCodeInfo(const QString &name, QString &code, QString &date, QString &coder,
                     QString &comment);                 // filled in with the coded segments
    void CheckCodeListAccess(QStringList &list);        // filled in with the coded segments
    void AddBookmark(const QString &name, bool batch);  // filled in with the coded segments
    void RefreshMarks(QObject *sender, bool rebuild);   // filled in with the code margin
    // Layout by rights:
    void ResetView(QObject *sender = nullptr);          // filled in with the layout by rights
    // Codebook:
    void LoadCode(const QString &fileName, bool merge); // filled in with the codebook
    void SaveCode();                                    // filled in with the codebook
    // Project lifecycle:
    void OpenTheFile(const QString &path);              // filled in with the project lifecycle
    void CloseThefile();                                // filled in with the project lifecycle
    void ReopenDataFile();                              // filled in with the project lifecycle
    // Output services:
    void SaveTableToDisk(bool enabled, const QString &title, QTableWidget *grid); // output services
    void PrintTheGrid(const QString &title, QTableWidget *grid);                 // output services
    void SaveChartToDisk(QWidget *chart);                                         // output services
    void SavePicture(const QImage &picture);                                      // output services
    void PrintGraphic(const QImage &picture);                                     // output services
    // Gives unused heap memory back to the system.
    void RefreshMemoryUsage();
    // Code operations across the project: walks over every case with the status bar's progress
    // and Cancel; the shown document is posted before and shown again after. The caller reports
    // nothing: a failure or a cancel is told here.
    WalkResult FastChangeCodes(const QString &oldCode, const QString &newCode);
    WalkResult ChangeCoders(const QStringList &changes);

public slots:
    void Quit1Click();
    void MRUClick();
    void PrinterSetup1Click();
    void LanguageClick();
    void Clearcodings1Click();
    void Findlostcodings1Click();
    void Notes1Click();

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
    void rebuildRecentMenu();
    void retranslateUi();
    void applyFirstActivationSettings();
    TPane *addPane(const char *name, QLabel *&caption, const char *captionName);

    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QActionGroup *m_languageGroup = nullptr;
    RecentFiles m_recent;
    QString m_commandLine;
    QString m_baseCaption;
    bool m_closing = false;
};

extern TMain *Main;

} // namespace corvanel
