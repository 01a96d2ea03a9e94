/*
 * Builds the main window and carries out its commands. The constructor builds the frame first,
 * then the menu actions from the MainCommands table, kept by object name in m_actions and m_menus
 * so later steps and the start window reach them through Command and Menu, then the code tree and
 * the coding parts. It then hooks the window into the data module and CurrentProject, and the
 * destructor undoes both. Settings are applied on the first activation and saved when the window
 * closes. Commands that change codes across the project walk every document with the progress bar,
 * finish through endWalk, then return to the record that was current.
 */
#include "workspace/main/ui/Main.h"

#include "platform/ini/IniFile.h"
#include "platform/richtext/RichEditor.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/project/CurrentProject.h"
#include "store/project/ProjectStaging.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/project/ui/ProjectProp.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "store/users/ui/UserLogDlg.h"
#include "workspace/cases/CaseList.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/cases/ui/NewDlg.h"
#include "workspace/cases/ui/NewFileForm.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/CodeBookPort.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/codebook/ui/EditCodeDlg.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/coding/CodeOperations.h"
#include "workspace/coding/ui/CodeMargin.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/coding/ui/WalkProgressBar.h"
#include "workspace/main/MainCommands.h"
#include "workspace/main/ui/Application.h"
#include "workspace/main/ui/IntroScreen.h"
#include "workspace/main/ui/SplitterWnd.h"
#include "workspace/output/ui/OutputServices.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/program/UiLanguage.h"
#include "workspace/program/WebLinks.h"
#include "workspace/program/ui/Intro.h"
#include "workspace/program/ui/SettingDlg.h"
#include "workspace/program/ui/UseHTMLHelp.h"
#include "workspace/program/ui/WebUpdateDlg.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvanel
{

// Set by the constructor and cleared by the destructor only while it still names that window;
// buildCodeTree and the destructor test it.
TMain *Main = nullptr;

namespace
{

// With a caption height of 23, the caption bar is 20 pixels high; buildFrame sets LeftPanel's bars
// to a thickness of 3.
constexpr int PaneMinSize = PaneCaptionHeight; // the caption bar and its share of the bars
// A closed pane of the left column keeps PaneMinSize; a pane between two others shows that less
// a whole bar, and its caption bar fills exactly what it shows.
constexpr int CaptionBarHeight = PaneMinSize - 3;

// Tool tips come up after 100 ms instead of the usual delay.
class HintTimingStyle : public QProxyStyle
{
  public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 100;
        // A tip that is showing stays up for 5000 ms; every other hint comes from the wrapped
        // style.
        if (hint == QStyle::SH_ToolTip_FallAsleepDelay)
            return 5000;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Draws a 16 by 16 pale yellow note with three ruled lines on a transparent pixmap. The hotspot at
// (2, 1) is the note's top-left corner.
QCursor noteCursor()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 160));
    p.drawRect(2, 1, 11, 13);
    p.drawLine(4, 5, 11, 5);
    p.drawLine(4, 8, 11, 8);
    p.drawLine(4, 11, 9, 11);
    return QCursor(pm, 2, 1);
}

// A default QCursor until FormCreate sets the closed hand, so HandGrabCursor gives the arrow
// before then.
QCursor g_grabCursor;

// Gives a pane's widgets below its caption bar no room while the pane is closed (its size is at
// most PaneOpenThreshold): a closed pane shows its caption bar and nothing else, instead of the
// layout squeezing a slice of its list over the caption.
class ClosedPaneBody : public QObject
{
  public:
    // Parented to the pane, so it goes when the pane goes, and it filters only that pane's events.
    ClosedPaneBody(TPane *pane, QLabel *caption) : QObject(pane), m_pane(pane), m_caption(caption)
    {
        pane->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A layout request also arrives when a widget joins the pane's layout, so children added
        // later get the limit too.
        if (watched == m_pane && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            fit();
        // Events are watched, never consumed.
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit()
    {
        // A pane not yet placed in a splitter counts as open. Once it is in one, a size of 23 is
        // closed and 28 is open.
        const bool closed = m_pane->SplitterWnd() && m_pane->PaneSize() <= PaneOpenThreshold;
        const int most = closed ? 0 : QWIDGETSIZE_MAX;
        // Only direct children are limited, the caption excepted. A height is set only when it
        // differs, so a repeated pass leaves the widgets untouched.
        for (QWidget *w : m_pane->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != m_caption && w->maximumHeight() != most)
                w->setMaximumHeight(most);
    }

    TPane *m_pane;
    QLabel *m_caption;
};

void styleCaptionBar(QLabel *caption)
{
    // Without automatic fill, the label would not paint its Window role, so the dark background
    // would not show.
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(QPalette::Window);
    caption->setForegroundRole(QPalette::WindowText);
    QPalette pal = caption->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    pal.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(pal);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    // A fixed height keeps the pane's layout from stretching or squeezing the bar.
    caption->setFixedHeight(CaptionBarHeight);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The main window's side of the project's open and close sequences

class MainProjectView : public ProjectView
{
  public:
    // Passes each ProjectView callback on to the window or to the widgets it owns.
    explicit MainProjectView(TMain *main) : m_main(main) {}

    // Runs the logon dialog for the project's settings file. On cancel the result is false and
    // name and rights are left untouched.
    bool LogOn(QString &name, QString &rights) override
    {
        TUserLogDlg dialog(m_main);
        dialog.setProjectSettingsFile(ProjectSettingsFile());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.LogonName;
        rights = dialog.LogonRights;
        return true;
    }
    void AddToRecentFiles(const QString &path) override { m_main->AddToRecentFiles(path); }
    void SetLogoffVisible(bool visible) override
    {
        m_main->Command(QStringLiteral("SwitchCoder"))->setVisible(visible);
    }
    // The document editor's formats, its field and the active pane belong to the document pane
    // and the layout; they join here when those are built.
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    void ResetView() override { m_main->ResetView(m_main); }
    void SetActivePanel(int pane) override { m_main->SetActivePanel(pane); }
    void FillDocumentList(const QString &name) override { m_main->FillDocumentList(name); }
    void UnbindEditor() override { m_main->Document().unbind(); }
    void ClearEditor() override { m_main->ClearDocument(); }
    // Percentages of the column length become pixels; only the cases and variables panes are set.
    void ApplyPaneSizes(int casePercent, int variablePercent) override
    {
        const int column = m_main->LeftPanel->ColumnLength();
        m_main->Pane1->SetPaneSize(PanePixels(casePercent, column));
        m_main->Pane2->SetPaneSize(PanePixels(variablePercent, column));
    }
    void ReadCaseDescriptor() override
    {
        if (CaseDescForm)
            CaseDescForm->ReadCaseDescriptor();
    }
    void LoadRecordList(int recNo) override
    {
        m_main->syncCaseOptions(); // the list follows the project's descriptor and filter
        m_main->LoadRecordList(recNo);
    }
    void ReadRecord(bool resetNames) override { m_main->ReadRecord(resetNames); }
    void MoveToRecord(int recNo) override { m_main->MoveToRecord(recNo); }
    void LoadCode(const QString &fileName, bool merge) override { m_main->LoadCode(fileName, merge); }
    void RefreshMarks(bool rebuild) override { m_main->RefreshMarks(m_main, rebuild); }
    void ShowProjectCaption(const QString &path) override
    {
        // Without a path the base caption shows; otherwise the path, with the system's separators,
        // follows a fixed prefix.
        m_main->setWindowTitle(path.isEmpty()
                                   ? m_main->BaseCaption()
                                   : QStringLiteral("Corvanel - ") + QDir::toNativeSeparators(path));
    }
    void RelayoutPanes() override
    {
        // Enlarging and shrinking the variables pane makes the column lay its panes out anew.
        m_main->Pane2->SetPaneSize(m_main->Pane2->PaneSize() + 10);
        // The net change is zero: the pane ends at its old size.
        m_main->Pane2->SetPaneSize(m_main->Pane2->PaneSize() - 10);
    }
    void PaneSizes(int &casePercent, int &variablePercent) override
    {
        const int column = m_main->LeftPanel->ColumnLength();
        // The inverse of ApplyPaneSizes: pixel sizes become percentages of the same column length.
        casePercent = PanePercent(m_main->Pane1->PaneSize(), column);
        variablePercent = PanePercent(m_main->Pane2->PaneSize(), column);
    }

  private:
    TMain *m_main;
};

const QCursor &HandGrabCursor()
{
    return g_grabCursor;
}

MainKeyCommand ClassifyMainKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Control, Alt and Meta are kept and the rest, such as the keypad flag, is
    // dropped, so Control must be held alone. Ctrl+PageUp gives the previous case;
    // Ctrl+Shift+PageUp gives nothing.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return MainKeyCommand::None;
    if (key == Qt::Key_PageUp)
        return MainKeyCommand::PreviousCase;
    if (key == Qt::Key_PageDown)
        return MainKeyCommand::NextCase;
    return MainKeyCommand::None;
}

QString LanguageFailureMessage(int languageRead)
{
    // Shown when the translations themselves failed, so these two texts are never translated.
    if (languageRead == UiLanguage::French)
        return QStringLiteral("Probl\u00e8me d'initialisation du fichier de traduction");
    // Any language id other than French gets this text.
    return QStringLiteral("Problem initializing language file");
}

// ---------------------------------------------------------------------------------------------

TMain::TMain(QWidget *parent) : QMainWindow(parent)
{
    // Set before any building, since buildCodeTree publishes the codebook only while Main is this
    // window.
    Main = this;
    setObjectName(QStringLiteral("Main"));
    const QStringList args = QCoreApplication::arguments();
    // Only the first argument is taken, as a project path that CommandLineProject resolves later.
    if (args.size() > 1)
        m_commandLine = args.at(1);
    // The order matters. The panes exist before the code tree goes into Pane3, the commands exist
    // before anything wires or enables them, and the texts are set once every captioned widget is
    // built.
    buildFrame();
    buildCaseWidgets();
    buildCommands();
    buildPaneButtons(); // the menus' own enabling below refines the states set by the rights
    buildCodeTree();
    buildCoding();
    wireCaseCommands();
    connectCaseDialogs();
    retranslateUi();
    // Installed on the application, so key events reach eventFilter before the widget they are
    // sent to.
    qApp->installEventFilter(this); // key preview: the window sees every key first
    plugIntoDataModule();
    m_projectView = std::make_unique<MainProjectView>(this);
    CurrentProject::instance().setView(m_projectView.get());
    FormCreate();
}

TMain::~TMain()
{
    releaseCaseWidgets();
    // Only the view this window installed is removed; any other view is left in place.
    if (&CurrentProject::instance().view() == m_projectView.get())
        CurrentProject::instance().setView(nullptr);
    qApp->removeEventFilter(this);
    // Only while this is the main window are the hooks reset and the globals cleared.
    // ProjectCodeBook pointed at Codes, which goes with this window.
    if (Main == this)
        DM.Hooks = DataModuleHooks();
    if (Main == this) {
        Main = nullptr;
        ProjectCodeBook = nullptr;
    }
}

void TMain::plugIntoDataModule()
{
    // The data module calls back into this window through these hooks; the destructor replaces
    // them with empty ones.
    DM.Hooks.ReadRecord = [this](bool resetNames) { ReadRecord(resetNames); };
    // The address is given, so the data module reads the flag's current value each time.
    DM.Hooks.CaseListBusy = &CaseListBusy;
    DM.Hooks.SetGridLoading = [](bool loading) { GridLoading = loading; };
    DM.Hooks.ReopenDataFile = [this] { ReopenDataFile(); };
    DM.Hooks.SetBusyCursor = [](bool busy) {
        // Restoring only while an override exists makes an extra call with false do nothing.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
}

// Builds one left-column pane: a caption bar at layout index 0 and a stretch after it that keeps
// the caption at the top of an empty pane.
TPane *TMain::addPane(const char *name, QLabel *&caption, const char *captionName)
{
    auto *pane = new TPane(LeftPanel);
    pane->setObjectName(QLatin1String(name));
    pane->SetMinPaneSize(PaneMinSize);
    pane->setBackgroundRole(QPalette::Base); // the bars between the panes stand out
    auto *lay = new QVBoxLayout(pane);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    caption = new QLabel(pane);
    caption->setObjectName(QLatin1String(captionName));
    styleCaptionBar(caption);
    lay->addWidget(caption);
    lay->addStretch(1);
    new ClosedPaneBody(pane, caption);
    // Until this call, the pane's ClosedPaneBody treats the pane as open.
    pane->SetSplitterWnd(LeftPanel);
    return pane;
}

void TMain::buildFrame()
{
    // The window's two columns are LeftPanel with the three panes and RightPanel with the
    // document; neither can be dragged shut.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    LeftPanel = new TSplitterWnd(Splitter1);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->SetOrientation(TSplitterWnd::swHorizontal);
    LeftPanel->SetThickness(3);
    LeftPanel->setMinimumWidth(60);
    Pane1 = addPane("Pane1", CaptionCase, "CaptionCase");
    Pane2 = addPane("Pane2", CaptionVar, "CaptionVar");
    Pane3 = addPane("Pane3", CaptionCode, "CaptionCode");

    RightPanel = new QWidget(Splitter1);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto *right = new QVBoxLayout(RightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    CaptionDoc = new QLabel(RightPanel);
    CaptionDoc->setObjectName(QStringLiteral("CaptionDoc"));
    styleCaptionBar(CaptionDoc);
    right->addWidget(CaptionDoc);
    CodingBar = new QWidget(RightPanel);
    CodingBar->setObjectName(QStringLiteral("CodingBar"));
    CodingBar->setLayout(new QHBoxLayout);
    CodingBar->layout()->setContentsMargins(2, 2, 2, 2);
    CodingBar->hide(); // shown by the layout once the coding bar has its controls
    right->addWidget(CodingBar);

    // Splits the document from the code panel beside it.
    Splitter2 = new QSplitter(Qt::Horizontal, RightPanel);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    DocumentPanel = new QWidget(Splitter2);
    DocumentPanel->setObjectName(QStringLiteral("DocumentPanel"));
    DocumentPanel->setLayout(new QVBoxLayout);
    DocumentPanel->layout()->setContentsMargins(0, 0, 0, 0);
    DocumentPanel->setBackgroundRole(QPalette::Base);
    DocumentPanel->setAutoFillBackground(true);
    CodePanel = new QWidget(Splitter2);
    CodePanel->setObjectName(QStringLiteral("CodePanel"));
    CodePanel->setLayout(new QVBoxLayout);
    CodePanel->layout()->setContentsMargins(0, 0, 0, 0);
    CodePanel->setBackgroundRole(QPalette::Base);
    CodePanel->setAutoFillBackground(true);
    CodePanel->setMinimumWidth(10);
    // When the window is resized, the document panel takes the change and the code panel keeps its
    // width.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    right->addWidget(Splitter2, 1);

    // Likewise, the left column keeps its width and the right side takes the change.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(bar);
    StatusText = new QLabel(bar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setMinimumWidth(120);
    bar->addWidget(StatusText);
    ProgressBar1 = new QProgressBar(bar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMaximumWidth(250);
    ProgressBar1->setTextVisible(false);
    bar->addPermanentWidget(ProgressBar1);
    ProgressBar1->hide(); // shown by the walks over all cases

    // A starting size, used until the stored widths are applied on the first activation.
    resize(1024, 700);
}

void TMain::buildCommands()
{
    // Keyed by parent menu name, so the radio items of one menu form one exclusive group.
    QHash<QString, QActionGroup *> radioGroups;
    for (const MainCommand &c : MainCommands()) {
        const QString name = QLatin1String(c.name);
        // Each menu must come earlier in the table than the entries that name it as their menu.
        QMenu *parentMenu = m_menus.value(QLatin1String(c.menu));
        switch (c.kind) {
        case MainCommand::MenuBarMenu:
        case MainCommand::PopupMenu:
        case MainCommand::Submenu: {
            QMenu *menu = nullptr;
            // Menu-bar menus join the bar, popup menus stand alone as children of the window, and
            // submenus join the menu they name.
            if (c.kind == MainCommand::MenuBarMenu)
                menu = menuBar()->addMenu(QString());
            else if (c.kind == MainCommand::PopupMenu)
                menu = new QMenu(this);
            else
                menu = parentMenu->addMenu(QString());
            menu->setObjectName(name);
            // The menu's own action takes the same name, so Command also reaches a submenu, as it
            // does for Reopen1.
            menu->menuAction()->setObjectName(name);
            m_menus.insert(name, menu);
            m_actions.insert(name, menu->menuAction());
            break;
        }
        case MainCommand::Separator: {
            QAction *sep = parentMenu->addSeparator();
            // Only named separators can later be found by name and shown or hidden.
            if (!name.isEmpty()) {
                sep->setObjectName(name);
                m_actions.insert(name, sep);
            }
            sep->setVisible(c.visible);
            break;
        }
        case MainCommand::Item:
        case MainCommand::Check:
        case MainCommand::Radio: {
            auto *action = new QAction(this);
            action->setObjectName(name);
            // Check and radio items are checkable; radio items also join their menu's group.
            if (c.kind != MainCommand::Item)
                action->setCheckable(true);
            if (c.kind == MainCommand::Radio) {
                QActionGroup *&group = radioGroups[QLatin1String(c.menu)];
                if (!group)
                    group = new QActionGroup(this);
                action->setActionGroup(group);
            }
            action->setChecked(c.checked);
            action->setVisible(c.visible);
            // An empty shortcut text leaves the action without a key.
            if (*c.shortcut)
                action->setShortcut(QKeySequence(QLatin1String(c.shortcut)));
            action->setEnabled(false); // enabled once its handler is built
            parentMenu->addAction(action);
            m_actions.insert(name, action);
            break;
        }
        }
    }

    // Runs after the table is built, so setShortcuts replaces any key the table gave those
    // commands.
    applyStandardShortcuts();
    wire("Quit1", &TMain::Quit1Click);
    wire("PrinterSetup1", &TMain::PrinterSetup1Click);
    wire("Newproject1", &TMain::Newproject1Click);
    wire("Open1", &TMain::Open1Click);
    wire("SwitchCoder", &TMain::SwitchCoderClick);
    wire("ProjectProperties", &TMain::ProjectPropertiesClick);
    wire("Programsettings1", &TMain::Programsettings1Click);
    wire("About1", &TMain::About1Click);
    wire("Help2", &TMain::Help2Click);
    wire("HestermoorHomePage1", &TMain::HestermoorHomePage1Click);
    wire("CorvanelHomePage1", &TMain::CorvanelHomePage1Click);
    wire("EmailHestermoor1", &TMain::EmailHestermoor1Click);
    wire("WebUpdate2", &TMain::WebUpdate2Click);
    wire("Clearcodings1", &TMain::Clearcodings1Click);
    wire("Findlostcodings1", &TMain::Findlostcodings1Click);
    wire("Notes1", &TMain::Notes1Click);
    wire("BackupCmd", &TMain::BackupCmdClick);
    wire("RestoreCmd", &TMain::RestoreCmdClick);
    wire("ExportData", &TMain::ExportDataClick);
    Command(QStringLiteral("Leavemenu1"))->setEnabled(true); // closes the popup, nothing else
    Command(QStringLiteral("Reopen1"))->setEnabled(false);   // until the list has an entry
}

void TMain::applyStandardShortcuts()
{
    // The system's keys for the standard commands, shown in the menus. The editing and document
    // commands act on the document: their keys work while it has the focus, so that the lists and
    // the grid keep their own copy, paste and find keys. Redo takes Ctrl+Y wherever the system's
    // key is another.
    struct Standard {
        const char *name;
        QKeySequence::StandardKey key;
        bool document;
    } const standards[] = {
        {"Newproject1", QKeySequence::New, false},     {"Open1", QKeySequence::Open, false},
        {"Quit1", QKeySequence::Quit, false},          {"Undo1", QKeySequence::Undo, true},
        {"Redo1", QKeySequence::Redo, true},           {"Cut1", QKeySequence::Cut, true},
        {"Copy1", QKeySequence::Copy, true},           {"Paste1", QKeySequence::Paste, true},
        {"SelectAll1", QKeySequence::SelectAll, true}, {"Searchtext1", QKeySequence::Find, true},
        {"Replacetext1", QKeySequence::Replace, true}, {"PrintDoc1", QKeySequence::Print, true},
    };
    for (const Standard &s : standards) {
        QAction *action = Command(QLatin1String(s.name));
        if (!action)
            continue;
        // keyBindings can be empty where the platform has no key for a command; Replace then gets
        // Ctrl+H and Quit gets Ctrl+Q.
        QList<QKeySequence> keys = QKeySequence::keyBindings(s.key);
        if (s.key == QKeySequence::Redo && !keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
            keys.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
        if (s.key == QKeySequence::Replace && keys.isEmpty())
            keys.append(QKeySequence(Qt::CTRL | Qt::Key_H));
        if (s.key == QKeySequence::Quit && keys.isEmpty())
            keys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The keys also show in context menus.
        action->setShortcuts(keys);
        action->setShortcutVisibleInContextMenu(true);
        // If TheMemo does not exist yet at this point, the document commands keep window-wide
        // keys.
        if (s.document && TheMemo) {
            action->setShortcutContext(Qt::WidgetShortcut);
            // Once added to the editor, a widget-context key fires only while the editor has the
            // focus.
            TheMemo->addAction(action);
        }
    }
    // The editor answers the system's own undo and redo keys itself; the others (Ctrl+Y where the
    // system's redo key is another) reach Undo and Redo, which therefore follow the editor's undo
    // stack as it changes, not only when a menu drops down.
    if (TheMemo) {
        // Each editor signal enables its command only while a project is open and a handler is
        // registered under that command's name.
        const auto follow = [this](const char *name, bool available) {
            if (QAction *action = Command(QLatin1String(name)))
                action->setEnabled(available && !ProjectFileName.isEmpty() &&
                                   m_handlers.contains(QLatin1String(name)));
        };
        connect(TheMemo, &QTextEdit::undoAvailable, this,
                [follow](bool available) { follow("Undo1", available); });
        connect(TheMemo, &QTextEdit::redoAvailable, this,
                [follow](bool available) { follow("Redo1", available); });
    }
}

void TMain::buildLanguageMenu()
{
    // Rebuilt on every call. The old names leave m_actions before the group is deleted, and the
    // old actions, which the group owns, go with it.
    QMenu *menu = Menu(QStringLiteral("Language1"));
    menu->clear();
    if (m_languageGroup) {
        for (QAction *old : m_languageGroup->actions())
            m_actions.remove(old->objectName());
    }
    delete m_languageGroup;
    m_languageGroup = new QActionGroup(this);
    for (const UiLanguage::Entry &entry : UiLanguage::available()) {
        auto *action = new QAction(entry.name, m_languageGroup);
        action->setObjectName(QStringLiteral("Language%1").arg(entry.id));
        action->setCheckable(true);
        action->setData(entry.id);
        // Exactly the active language's entry is checked, and the group keeps the choice
        // exclusive.
        action->setChecked(entry.id == UiLanguage::active());
        connect(action, &QAction::triggered, this, &TMain::LanguageClick);
        menu->addAction(action);
        m_actions.insert(action->objectName(), action);
    }
}

void TMain::rebuildRecentMenu()
{
    QMenu *menu = Menu(QStringLiteral("Reopen1"));
    // Each name is removed before its action is deleted, so Command never returns a deleted
    // action.
    for (QAction *old : menu->actions()) {
        m_actions.remove(old->objectName());
        delete old;
    }
    const QStringList &paths = m_recent.paths();
    for (int i = 0; i < paths.size(); ++i) {
        auto *action = new QAction(paths.at(i), menu);
        // The names MRU1, MRU2 and so on follow the list order; the start window triggers the
        // entries by these names.
        action->setObjectName(QStringLiteral("MRU%1").arg(i + 1));
        // The path travels in the action's data, which MRUClick reads.
        action->setData(paths.at(i));
        connect(action, &QAction::triggered, this, &TMain::MRUClick);
        menu->addAction(action);
        m_actions.insert(action->objectName(), action);
    }
    // Reopen1 is the submenu's own action, so the whole submenu is disabled while the list is
    // empty.
    Command(QStringLiteral("Reopen1"))->setEnabled(!paths.isEmpty());
}

void TMain::retranslateUi()
{
    for (const MainCommand &c : MainCommands()) {
        // Entries without a name or a caption are skipped; captions are translated under
        // MainCommandContext.
        if (*c.name && *c.caption) {
            if (QAction *action = m_actions.value(QLatin1String(c.name)))
                action->setText(QCoreApplication::translate(MainCommandContext, c.caption));
        }
    }
    CaptionCase->setText(tr(" CASES:"));
    // With an open table, the caption shows the filter and the listed and total case counts
    // instead.
    if (!ProjectFileName.isEmpty() && DM.Table1.isOpen()) // the filter's count stays in the caption
        CaptionCase->setText(CasesCaption(CaseOptions.filter, ListedCaseCount, DM.Table1.recordCount()));
    CaptionVar->setText(tr(" VARIABLES"));
    CaptionCode->setText(tr(" CODES"));
    fitLeftColumnToCaptions();
    CaptionDoc->setText(tr("  DOCUMENT:"));
    // The coding bar lives as long as the window: it follows the language like the captions.
    if (auto *label = CodingBar ? CodingBar->findChild<QLabel *>(QStringLiteral("CodeLabel")) : nullptr)
        label->setText(tr("CODE:"));
    if (CodeBtn)
        CodeBtn->setText(tr("Code"));
    if (RemoveCodeBtn)
        RemoveCodeBtn->setText(tr("Remove..."));
    // The pane buttons are updated only once the RecImage tool button exists.
    if (findChild<QToolButton *>(QStringLiteral("RecImage")))
        updatePaneButtons();
}

QAction *TMain::Command(const QString &name) const
{
    // Null for a name that is not in the table or not built yet.
    return m_actions.value(name);
}

QMenu *TMain::Menu(const QString &name) const
{
    return m_menus.value(name);
}

void TMain::AddToRecentFiles(const QString &path)
{
    m_recent.add(path);
    rebuildRecentMenu();
}

// A relative name is resolved against the current folder; anything but an existing file gives an
// empty string.
QString TMain::CommandLineProject() const
{
    if (m_commandLine.isEmpty())
        return QString();
    const QFileInfo fi(QDir::current(), m_commandLine);
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

// ---------------------------------------------------------------------------------------------
// Window events

void TMain::FormCreate()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FormCreate"), [this] {
        Command(QStringLiteral("CodingSequences1"))->setVisible(true);
        std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));

        // The language is English until it is read. If reading the option throws, the failure
        // message is English; if activating throws, the message follows the language read.
        int language = UiLanguage::English;
        try {
            const IniFile ini = ProgramSettingsIni();
            language = ReadLanguageOption(ini);
            if (language != UiLanguage::English)
                UiLanguage::activate(language);
        } catch (...) {
            ShowErrorBox(LanguageFailureMessage(language));
        }
        // Built after activation, so the check mark sits on the language actually in use and the
        // texts are set again in it.
        buildLanguageMenu();
        retranslateUi();

        // The base caption is what the window title falls back to when no project is open.
        m_baseCaption = QStringLiteral("Corvanel ") + QStringLiteral("v1.1");
        setWindowTitle(m_baseCaption);

        // Installed only once, so a second FormCreate does not wrap the style twice; QApplication
        // takes ownership of the style.
        if (!dynamic_cast<HintTimingStyle *>(QApplication::style()))
            QApplication::setStyle(new HintTimingStyle);

        // The grab cursor is set here, and the drawn note cursor is handed to SetHandNoteCursor.
        g_grabCursor = QCursor(Qt::ClosedHandCursor);
        SetHandNoteCursor(noteCursor());
    });
}

void TMain::FormActivate()
{
    // On each activation, a maximised window placed below the top edge is moved up.
    if (isMaximized() && y() != 0)
        move(x(), 0);
    // Everything after this runs only on the first activation.
    if (!FirstActivation)
        return;
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FormActivate"),
               [this] { applyFirstActivationSettings(); });
}

void TMain::applyFirstActivationSettings()
{
    RefreshMemoryUsage();
    // Any pending layout is done first, so the splitters and the column report real sizes.
    if (layout())
        layout()->activate();

    const IniFile ini = ProgramSettingsIni();
    // Pane sizes are read against the column's current length.
    ProgramOptions options = ReadProgramOptions(ini, LeftPanel->ColumnLength(), ProgramFolder);

    const int total = Splitter2->width();
    // The stored code panel width is kept and the document gets the rest, at least 0. For example,
    // a 900-wide splitter and a 200 code panel give {700, 200}.
    Splitter2->setSizes({qMax(0, total - options.codePanel), options.codePanel});
    const int all = Splitter1->width();
    // Likewise, the left column gets its stored width and the right side gets the rest.
    Splitter1->setSizes({options.leftPanel, qMax(0, all - options.leftPanel)});
    Pane1->SetPaneSize(options.pane[0]);
    Pane2->SetPaneSize(options.pane[1]);
    Pane3->SetPaneSize(options.pane[2]);

    // A new project that a stopped run was moving into the folder of a recent project, of the
    // project named on the command line or of the project folder is settled first: the old
    // project or the new one is back whole before those files are looked for.
    QStringList known = RecentFiles::stored(ini);
    if (!m_commandLine.isEmpty())
        known << QFileInfo(QDir::current(), m_commandLine).absoluteFilePath();
    // The folder itself is given as a path inside it that ends in a dot.
    if (!options.projectFolder.isEmpty())
        known << QDir(options.projectFolder).filePath(QStringLiteral("."));
    // Recovery is done before the recent list is read, so the list's check for existing files sees
    // the settled projects.
    RecoverProjectStagings(known);

    // The list then holds only what the settings file stores, in its order, less any vanished
    // files.
    m_recent.clear();
    m_recent.read(ini);
    rebuildRecentMenu();

    // Resolved only after the recovery, so a project put back by it counts as existing.
    const QString project = CommandLineProject();

    // The default project folder is the program folder's "Data"; when that folder cannot be
    // used (the program folder of an installed program is read-only) the start-up choice of
    // the globals stays.
    const QFileInfo data(options.projectFolder);
    // The folder from the settings is replaced only when the file names none and the default
    // folder is not a writable directory.
    if (!ini.valueExists(QStringLiteral("OPTIONS"), QStringLiteral("Project folder")) &&
        !(data.isDir() && data.isWritable()))
        options.projectFolder = ProjectFolder;
    ProgramSettings = options;
    Precision = options.precision;
    // An existing settings window is loaded with the same options.
    if (SettingDlg)
        SettingDlg->LoadFrom(options);
    ApplyDialogFolders();

    // Cleared before anything that runs an event loop: opening a project, or the start window's
    // exec, can activate the window again, and FormActivate must not repeat this.
    FirstActivation = false;

    m_leftWidth = options.leftPanel;
    m_codeWidth = options.codePanel;
    ResetView(this);

    // A project named on the command line wins, and the start window is not offered then.
    if (!project.isEmpty()) {
        try {
            OpenTheFile(project);
        } catch (const AppError &e) {
            ShowErrorBox(e.message()); // the project stays closed; the window goes on
        }
    } else if (ProgramSettings.displayStartup && IntroScreen) {
        // Modal: this returns only when the start window closes.
        IntroScreen->exec();
    }
    QCoreApplication::processEvents();
}

void TMain::FormClose()
{
    // The project closes first, with its failures swallowed, and the window state is saved
    // afterwards.
    if (!ProjectFileName.isEmpty()) {
        try {
            CloseThefile();
        } catch (...) {
            // a failure while closing the project does not keep the window open
        }
    }
    IniFile ini = ProgramSettingsIni();
    // A fresh options object; only the window's fields are filled in before writing.
    ProgramOptions options;
    options.codePanel = CodePanelWidth();
    options.leftPanel = LeftPanelWidth();
    options.pane[0] = Pane1->PaneSize();
    options.pane[1] = Pane2->PaneSize();
    options.pane[2] = Pane3->PaneSize();
    options.language = UiLanguage::active();
    WriteWindowOptions(ini, options);
    // The recent list is saved along with the window options.
    m_recent.write(ini);
}

bool TMain::FormKeyDown(QKeyEvent *event)
{
    // Updated on every key press and release in the window, so it holds whether Control is down.
    CtrlKeyDown = event->modifiers().testFlag(Qt::ControlModifier);
    switch (ClassifyMainKey(event->key(), event->modifiers())) {
    case MainKeyCommand::PreviousCase:
        MoveToAdjacentCase(-1);
        // Returning true consumes the key, so the focused widget never sees it.
        return true;
    case MainKeyCommand::NextCase:
        MoveToAdjacentCase(1);
        return true;
    case MainKeyCommand::None:
        break;
    }
    // Every other key goes on to its widget.
    return false;
}

bool TMain::FormKeyUp(QKeyEvent *event)
{
    CtrlKeyDown = event->modifiers().testFlag(Qt::ControlModifier);
    // Key releases are never consumed.
    return false;
}

void TMain::MyExceptions(QObject *, const std::exception &error)
{
    // Only traced. Quit1Click installs this handler, which keeps exceptions during shutdown from
    // raising error boxes.
    DebugTrace(QStringLiteral("MAIN - Error no ") + QString::fromUtf8(error.what()));
}

void TMain::Quit1Click()
{
    try {
        // The project closes first, with any failure ignored. FormClose, reached through close(),
        // closes again only if a project is still named.
        CloseThefile();
    } catch (...) {
        // ignored: the program ends
    }
    // From here on, escaped exceptions go to MyExceptions instead of the error box.
    Application::SetExceptionHandler(
        [this](QObject *sender, const std::exception &error) { MyExceptions(sender, error); });
    close();
}

void TMain::MRUClick()
{
    // Only a call from an action does anything; the path is in the action's data.
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString path = action->data().toString();
    // The path moves to the top of the list before opening, whether the open then succeeds or not.
    AddToRecentFiles(path);
    try {
        OpenTheFile(path);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    }
    // When the entry was chosen in the start window, that window closes here as well.
    if (IntroScreen && IntroScreen->isVisible())
        IntroScreen->done(QDialog::Accepted);
    IniFile ini = ProgramSettingsIni();
    // The list is saved at once, not only when the window closes.
    m_recent.write(ini);
}

void TMain::PrinterSetup1Click()
{
    // Edits the printer that ProgramPrinter returns in place.
    QPageSetupDialog dialog(&ProgramPrinter(), this);
    dialog.exec();
}

void TMain::LanguageClick()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const int id = action->data().toInt();
    try {
        UiLanguage::activate(id);
    } catch (...) {
        // The message follows the language that was asked for.
        ShowErrorBox(LanguageFailureMessage(id));
    }
    // The marks are set from the language actually active, so a failed switch puts the mark back
    // on the old one.
    for (QAction *a : m_languageGroup->actions())
        a->setChecked(a->data().toInt() == UiLanguage::active());
}

bool TMain::event(QEvent *event)
{
    // Every activation runs FormActivate, whose first-time part guards itself.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first activation also runs when the window system never activates the window.
    if (FirstActivation)
        QMetaObject::invokeMethod(this, &TMain::FormActivate, Qt::QueuedConnection);
}

void TMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // The values in words of the language (True, False) shown again.
        if (DataGrid && DM.Table1.isOpen() && !ProjectFileName.isEmpty())
            RunQuietly([this] { DataGrid->showValues(DM.Table1, UserRights); });
    }
    QMainWindow::changeEvent(event);
}

void TMain::closeEvent(QCloseEvent *event)
{
    // FormClose runs only once, even if the window receives more than one close event.
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    // The close is always accepted.
    event->accept();
    // The program ends with its main window, also while other windows (help, notes) are open.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TMain::eventFilter(QObject *watched, QEvent *event)
{
    // The margin stands level with the editor's text whatever shows above the editor (the
    // document toolbars and the ruler).
    if (watched == TheMemo && TheMemo &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        alignMarginWithText();
    // Filtered on the application, so this sees keys for every widget first. Only widgets in this
    // window count, not dialogs or other top-level windows.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress)
            return FormKeyDown(key);
        // Releases are passed on to normal handling.
        FormKeyUp(key);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Services. Each body is written by the work that builds its subject; until then it does
// nothing.

// ReadRecord, MoveToRecord, GetDesc, LoadRecordList and MoveToAdjacentCase: MainCases.cpp.
// GetCodeInfo, CheckCodeListAccess, AddBookmark and RefreshMarks: MainCoding.cpp.
void TMain::SaveTableToDisk(bool enabled, const QString &title, const ResultTable &grid)
{
    // These output services hand their work to ProgramOutput unchanged.
    ProgramOutput().SaveTableToDisk(enabled, title, grid);
}

void TMain::PrintTheGrid(const QString &title, const ResultTable &grid)
{
    ProgramOutput().PrintTheGrid(title, grid);
}

void TMain::SaveChartToDisk(QWidget *chart, const ChartData &data)
{
    ProgramOutput().SaveChartToDisk(chart, data);
}

void TMain::SavePicture(const QImage &picture)
{
    ProgramOutput().SavePicture(picture);
}

void TMain::PrintGraphic(const QImage &picture)
{
    ProgramOutput().PrintGraphic(picture);
}

void TMain::PrintPreviewGraphic(const QImage &picture)
{
    ProgramOutput().PrintPreviewGraphic(picture);
}

// ---------------------------------------------------------------------------------------------
// The codebook and the code tree

void TMain::buildCodeTree()
{
    // The codebook is a child of the window, and it becomes the project's codebook only in the
    // main window.
    Codes = new CodeBook(this);
    Codes->setObjectName(QStringLiteral("Codes"));
    if (Main == this)
        ProjectCodeBook = Codes;
    CodeList = new TCodeTree(Pane3);
    CodeList->setCodeBook(Codes);
    auto *paneLayout = static_cast<QVBoxLayout *>(Pane3->layout());
    // The tree is inserted after the caption with stretch 1, and the pane's trailing stretch, now
    // at index 2, is set to 0.
    paneLayout->insertWidget(1, CodeList, 1);
    paneLayout->setStretch(2, 0); // the tree takes the whole pane
    // The find dialog is created once and reused.
    FindCode = new TFindCodeDlg(this);

    // Moving items in the tree saves the codes at once.
    connect(CodeList, &TCodeTree::itemsMoved, this, &TMain::SaveCode);
    connect(CodeList, &TCodeTree::deleteRequested, this, &TMain::DeleteCodeClick);
    connect(CodeList, &TCodeTree::findRequested, this, &TMain::CodeListFind);
    connect(FindCode, &TFindCodeDlg::find, this, &TMain::FindCodeFind);
    // The enabling is refreshed before the popup opens at the click position.
    connect(CodeList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        CodePopupPopup();
        Menu(QStringLiteral("CodePopup"))->exec(CodeList->viewport()->mapToGlobal(pos));
    });
    // The Codes menu refreshes its enabling each time it drops down.
    connect(Menu(QStringLiteral("CodeMenu")), &QMenu::aboutToShow, this, &TMain::CodeMenuClick);

    // Through the command wrapper, which checks the rights when the command runs.
    wire("AddCode", &TMain::AddCodeClick);
    wire("Addcode1", &TMain::AddCodeClick);
    wire("EditCode", &TMain::EditCodeClick);
    wire("Editcode1", &TMain::EditCodeClick);
    wire("DeleteCode", &TMain::DeleteCodeClick);
    wire("Deletecode1", &TMain::DeleteCodeClick);
    wire("MergeCode", &TMain::MergeCodeClick);
    wire("Mergecode1", &TMain::MergeCodeClick);
    wire("Codesystem1", &TMain::Codesystem1Click);
    // The tree's commands and the menu's reach the same handlers.
    for (const char *name : {"ExpandCodes1", "ExpandCodes2"}) {
        wire(name, &TMain::ExpandCodesClick);
    }
    for (const char *name : {"CollapseCodes1", "CollapseCodes2"}) {
        wire(name, &TMain::CollapseCodesClick);
    }
    // Dragdrop1 is enabled here directly. Its check state decides whether the tree allows
    // dragging, now and on every toggle.
    QAction *dragDrop = Command(QStringLiteral("Dragdrop1"));
    dragDrop->setEnabled(true);
    connect(dragDrop, &QAction::toggled, CodeList, &TCodeTree::setDragAllowed);
    CodeList->setDragAllowed(dragDrop->isChecked());
    // The commands start with the right enabling for the empty tree.
    CodeMenuClick();
}

bool TMain::codebookEditable() const
{
    // A project is open, and the coder may use the coding features (5) and change the codebook (6).
    return !ProjectFileName.isEmpty() && HasRight(PadRights(UserRights), 5) &&
           HasRight(PadRights(UserRights), 6);
}

void TMain::LoadCode(const QString &fileName, bool merge)
{
    if (!Codes->loadFile(fileName, merge)) {
        // No other project's codes stay on show; the unreadable file is never written over.
        if (!merge)
            Codes->clear();
        // The message names the file's .lpj companion, even for a data file.
        ShowErrorBox(tr("Cannot read the codes of %1").arg(CompanionFile(fileName, QStringLiteral("lpj"))));
    } else {
        // Uses native separators for the messages below.
        const QString lpj = QDir::toNativeSeparators(CompanionFile(fileName, QStringLiteral("lpj")));
        QStringList problems;
        // Refused names and a second code list are reported together in one box, separated by a
        // blank line.
        if (!Codes->refusedNames().isEmpty())
            problems << tr("These code names in %1 are not valid and were left out: %2")
                            .arg(lpj, CutForMessage(Codes->refusedNames().join(QStringLiteral(", "))));
        if (Codes->secondSection())
            problems << tr("%1 holds a second list of codes; only the first one is used, and the second "
                           "is removed when the codes are next saved.")
                            .arg(lpj);
        if (!problems.isEmpty())
            ShowErrorBox(problems.join(QStringLiteral("\n\n")));
        // An operation over all documents that the program was stopped in is finished now, so
        // that the codebook and the documents agree again.
        if (!merge && DM.Table1.isOpen() && !ProjectFileName.isEmpty() &&
            QFileInfo::exists(OperationJournalPath(ProjectFileName))) {
            // The port writes the codebook through SaveCode.
            CodebookPort port = MakeCodebookPort(*Codes, [this] { return SaveCode(); });
            bool finished = false;
            const QString report = FinishInterruptedOperation(DM.Table1, port, &finished);
            // A finished operation is reported normally; an unfinished one shows its report as an
            // error.
            if (finished)
                Prompts::instance().messageBox(report);
            else
                ShowErrorBox(report);
        }
    }
    // Both outcomes expand the tree and announce the change.
    CodeList->expandAll();
    emit Codes->codebookChanged();
}

bool TMain::SaveCode()
{
    // With no project, nothing is written and the save counts as done.
    if (ProjectFileName.isEmpty())
        return true;
    const bool saved = Codes->saveFile(ProjectFileName);
    if (!saved)
        ShowErrorBox(tr("Cannot write the codes to %1").arg(ProjectCompanion(QStringLiteral("lpj"))));
    // The change is announced even when the save failed.
    emit Codes->codebookChanged();
    return saved;
}

void TMain::ExpandCodesClick()
{
    CodeList->expandAll();
}

void TMain::CollapseCodesClick()
{
    CodeList->collapseAll();
}

// The enabling shared by the Codes menu and the tree's popup.
void TMain::CodeMenuClick()
{
    const bool editable = codebookEditable();
    CodeTreeItem *item = CodeList->selectedItem();
    // A category counts as hidden when any of its children is; for example, one checked child out
    // of three checks the category.
    if (item && item->IsCategory) {
        bool hidden = false;
        for (const auto &child : item->Children)
            hidden = hidden || child->Checked;
        item->Checked = hidden;
    }
    // Adding and importing need only the rights; editing and deleting also need a selection;
    // merging needs a selected code.
    for (const char *name : {"AddCode", "Addcode1", "Codesystem1"})
        Command(QLatin1String(name))->setEnabled(editable);
    for (const char *name : {"DeleteCode", "Deletecode1", "EditCode", "Editcode1"})
        Command(QLatin1String(name))->setEnabled(editable && item);
    for (const char *name : {"MergeCode", "Mergecode1"})
        Command(QLatin1String(name))->setEnabled(editable && item && item->IsCode());
    QAction *hide = Command(QStringLiteral("Hide1"));
    hide->setEnabled(editable && item);
    Command(QStringLiteral("Hidecodemarks1"))->setEnabled(editable);
    // Both commands show the selected item's hidden state, and are unchecked without a selection.
    for (const char *name : {"Hide1", "Hidecodemarks1"})
        Command(QLatin1String(name))->setChecked(item && item->Checked);
}

void TMain::CodePopupPopup()
{
    CodeMenuClick();
}

void TMain::AddCodeClick()
{
    // The check is repeated in the handler itself, whatever path reached it.
    if (!codebookEditable())
        return;
    LogUserAction(QStringLiteral("Add code"));
    TEditCodeDlg dialog(Codes, CodeList, false, this);
    dialog.Initialize();
    dialog.exec();
    // The codes are saved whether or not the dialog was accepted.
    SaveCode();
}

void TMain::EditCodeClick()
{
    if (!codebookEditable())
        return;
    CodeTreeItem *item = CodeList->selectedItem();
    if (!item)
        return;
    LogUserAction(QStringLiteral("Edit code"));
    // The document is posted before any walk, and the current record is noted so it can be shown
    // again afterwards.
    PostDocument();
    const int recNo = DM.Table1.isOpen() ? DM.Table1.recNo() : 0;
    if (item->IsCode()) {
        const QString oldName = item->Text;
        TEditCodeDlg dialog(Codes, CodeList, true, this);
        dialog.Initialize();
        if (dialog.exec() == QDialog::Accepted) {
            // The dialog renames the item in place, so its text is now the new name.
            const QString newName = item->Text;
            // An unchanged name needs no walk; saving keeps the dialog's other changes.
            if (newName == oldName) {
                SaveCode();
            } else {
                // The codebook takes the new name as far as the documents do: all of them, or
                // on a cancel both names when some documents already hold the new one.
                Codes->setText(item, oldName);
                // The coding bar holding the old name takes the new one with the codebook.
                QString bar = CodeList2->currentText();
                // Only the text after the last backslash is compared; for example, Feelings\Joy
                // becomes Joy.
                bar = bar.mid(bar.lastIndexOf(QLatin1Char('\\')) + 1);
                const bool barHeldIt = bar.compare(oldName, Qt::CaseInsensitive) == 0;
                CodebookPort codebook = MakeCodebookPort(*Codes, [this] { return SaveCode(); });
                try {
                    WalkResult r;
                    {
                        // Scoped so the progress bar is released before endWalk reports.
                        WalkProgressBar progress(ProgressBar1, statusBar());
                        r = RenameCodeEverywhere(DM.Table1, codebook, oldName, newName, progress.callback());
                    }
                    endWalk(r);
                    const CodeTreeItem *renamed = Codes->findCode(newName);
                    const CodeTreeItem *old = Codes->findCode(oldName);
                    // The bar takes the new name only if it held the old one, the new code exists,
                    // and the old name no longer names a separate code.
                    if (barHeldIt && renamed && renamed->IsCode() && (!old || old == renamed))
                        CodeList2->setEditText(renamed->Text);
                } catch (const AppError &e) {
                    SaveCode(); // the dialog's other changes
                    ShowErrorBox(e.message());
                }
            }
        }
    } else {
        QString name = item->Text;
        const QString caption = tr("Modify category ") + QLatin1Char('"') + item->Text + QLatin1Char('"');
        // Categories are renamed through a text prompt instead of the code dialog.
        if (Prompts::instance().inputText(caption, tr("Name"), name)) {
            const CodeTreeItem *other = Codes->findCategory(name);
            // Checked in this order: a name used by another category, an empty name, then an
            // invalid name. Keeping the old name skips the validity check.
            if (other && other != item) {
                ShowErrorBox(tr("Category already exists!"));
            } else if (name.trimmed().isEmpty()) {
                ShowErrorBox(QCoreApplication::translate("corvanel::TEditCodeDlg", "Category name required"));
            } else if (name != item->Text && !IsValidCodeName(name)) {
                ShowErrorBox(InvalidCodeNameMessage());
            } else {
                Codes->setText(item, name);
            }
        }
        // Saved in every case, including a cancelled prompt.
        SaveCode();
    }
    // The noted record is shown again and every mark is rebuilt.
    if (DM.Table1.isOpen())
        MoveToRecord(recNo);
    RefreshMarks(this, true);
}

void TMain::DeleteCodeClick()
{
    if (!codebookEditable())
        return;
    CodeTreeItem *item = CodeList->selectedItem();
    if (!item)
        return;
    // Upper case is used only in the question.
    const QString name = item->Text.toUpper();
    const int codes = CodeBook::codeCount(item);
    const QString object = item->IsCode() ? tr("the code %1 and all related codings").arg(name)
                                          : tr("the category %1 and its %2 code(s)").arg(name).arg(codes);
    // An empty category is deleted without asking.
    if ((item->IsCode() || codes > 0) && !ConfirmYesNo(tr("Are you sure you want to delete %1").arg(object)))
        return;
    LogUserAction(QStringLiteral("Delete code"));
    PostDocument();
    const int recNo = DM.Table1.isOpen() ? DM.Table1.recNo() : 0;
    // Taken before any change is made to the item.
    const bool isCode = item->IsCode();
    QStringList names;
    // A code contributes its own name, and a category the names of its children.
    if (isCode)
        names.append(item->Text);
    else
        for (const auto &child : item->Children)
            names.append(child->Text);
    bool deleted = true;
    if (!names.isEmpty()) {
        // The codes leave the codebook only when their codings have left every document.
        CodebookPort codebook = MakeCodebookPort(*Codes, [this] { return SaveCode(); });
        WalkResult r;
        {
            WalkProgressBar progress(ProgressBar1, statusBar());
            r = DeleteCodesEverywhere(DM.Table1, codebook, names, progress.callback());
        }
        // deleted follows endWalk's result; when it is false, nothing leaves the codebook.
        deleted = endWalk(r);
    }
    if (deleted) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!isCode)
            Codes->removeItem(item); // its codes are gone already
        SaveCode();
        QApplication::restoreOverrideCursor();
    }
    if (DM.Table1.isOpen())
        MoveToRecord(recNo);
    RefreshMarks(this, true);
}

// "Merge into..." and the tree popup's "Merge code...": the selected code's codings go to the
// code picked as the target, in every document, and the code leaves the codebook.
void TMain::MergeCodeClick()
{
    if (!codebookEditable())
        return;
    CodeTreeItem *item = CodeList->selectedItem();
    if (!item || !item->IsCode())
        return;
    const QString source = item->Text;
    QString target;
    {
        TSelectTreeForm picker(Codes, this);
        picker.setWindowFlag(Qt::WindowStaysOnTopHint);
        picker.ReadTree(Codes->absoluteIndex(item), true);
        if (picker.exec() != QDialog::Accepted) // the picker asked whether to merge
            return;
        const CodeTreeItem *picked = picker.selectedItem();
        // The target must be a code other than the source, with names compared without case.
        if (!picked || !picked->IsCode() || picked->Text.compare(source, Qt::CaseInsensitive) == 0)
            return;
        // Only the name is kept; the picker is gone before the walk starts.
        target = picked->Text;
    }
    PostDocument();
    const int recNo = DM.Table1.isOpen() ? DM.Table1.recNo() : 0;
    // A cancelled merge keeps both codes: some documents still hold the source's codings.
    CodebookPort codebook = MakeCodebookPort(*Codes, [this] { return SaveCode(); });
    WalkResult r;
    {
        WalkProgressBar progress(ProgressBar1, statusBar());
        r = MergeCodeEverywhere(DM.Table1, codebook, source, target, progress.callback());
    }
    // The walk's result does not stop the return to the record or the mark refresh.
    endWalk(r);
    if (DM.Table1.isOpen())
        MoveToRecord(recNo);
    RefreshMarks(this, true);
}

void TMain::Codesystem1Click()
{
    if (!codebookEditable())
        return;
    const QString path = Prompts::instance().openFileName(
        tr("Open"), ProjectFolder, tr(" Corvanel project file (*.lpj *.ppj);;Numbrix data file (*.dbf)"));
    if (path.isEmpty())
        return;
    bool merge = false;
    // An empty codebook is replaced without a question.
    if (!Codes->isEmpty()) {
        merge =
            ConfirmYesNo(tr("Do you want to merge the codes in this project to the existing coding system?"));
        // Declining the merge asks a second time before the existing codes are overwritten.
        if (!merge && !ConfirmYesNo(tr("Are you sure you want to override the existing codes?")))
            return;
    }
    LogUserAction(QStringLiteral("Import codes"));
    // A throwaway codebook tests the file before LoadCode can clear the real one.
    CodeBook probe;
    if (!probe.loadFile(path, false)) { // an unreadable file changes nothing
        ShowErrorBox(tr("Cannot read the codes of %1").arg(CompanionFile(path, QStringLiteral("lpj"))));
        return;
    }
    LoadCode(path, merge);
    // The imported codes are written to the open project.
    SaveCode();
    if (merge)
        Prompts::instance().messageBox(tr("Merge resulted in %1 new categorie(s) and %2 new code(s).")
                                           .arg(NewCategoryCount)
                                           .arg(NewCodeCount));
}

void TMain::CodeListFind()
{
    // The find dialog's left edge at the document's left edge, its top at the code tree's top.
    FindCode->move(DocumentPanel->mapToGlobal(QPoint(0, 0)).x(), CodeList->mapToGlobal(QPoint(0, 0)).y());
    // Tag holds the index the search continues from, starting at the selection.
    FindCode->Tag = CodeList->selectedIndex();
    FindCode->show();
    // Raised and activated so it takes the keys at once.
    FindCode->raise();
    FindCode->activateWindow();
}

void TMain::FindCodeFind()
{
    // A negative index means no match, and the selection stays.
    const int found = Codes->findNext(FindCode->findText(), FindCode->Tag);
    if (found < 0) {
        Prompts::instance().messageBox(tr("String not found!"));
        return;
    }
    CodeList->selectItem(Codes->itemAt(found));
    // The next search continues from this match.
    FindCode->Tag = found;
}

// ---------------------------------------------------------------------------------------------
// Project lifecycle. The order of the steps is CurrentProject's; a failed open leaves no
// project and is thrown to the command that asked for it.

void TMain::OpenTheFile(const QString &path)
{
    CurrentProject::instance().Open(path);
}

void TMain::CloseThefile()
{
    CurrentProject::instance().Close();
}

void TMain::ReopenDataFile()
{
    CurrentProject::instance().Reopen();
}

void TMain::CreateLPJIfNotExists(QString &path)
{
    corvanel::CreateLPJIfNotExists(path);
}

void TMain::Open1Click()
{
    // Uses the folder of the last file chosen, or else the project folder.
    const QString folder = m_openFolder.isEmpty() ? ProjectFolder : m_openFolder;
    // Both letter cases: projects made on other systems keep upper-case extensions.
    const QString filter = tr(" Corvanel project file") + QStringLiteral(" (*.lpj *.ppj *.LPJ *.PPJ);;") +
                           tr("Numbrix data file") + QStringLiteral(" (*.dbf *.DBF)");
    const QString file = Prompts::instance().openFileName(tr("Open"), folder, filter);
    if (file.isEmpty())
        return;
    // The folder is remembered even if the open then fails.
    m_openFolder = QFileInfo(file).absolutePath();
    try {
        OpenTheFile(file);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    }
}

void TMain::SwitchCoderClick()
{
    if (ProjectFileName.isEmpty())
        return;
    // A new logon against the same project settings file.
    TUserLogDlg dialog(this);
    dialog.setProjectSettingsFile(ProjectSettingsFile());
    if (dialog.exec() == QDialog::Accepted) {
        // Another coder logs on: the project stays open, and the view and the record are refreshed
        // for the new rights.
        CurrentProject::instance().setCoder(dialog.LogonName, dialog.LogonRights);
        ResetView(this);
        ReadRecord(false);
        return;
    }
    // Nobody is logged on: the project closes.
    try {
        // Cancelling the logon closes the project; its errors are shown, and the view is reset
        // regardless.
        CloseThefile();
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    }
    ResetView(this);
}

void TMain::ProjectPropertiesClick()
{
    // Only an administrator of an open project, whatever way the command was reached.
    if (ProjectFileName.isEmpty() || !HasRight(PadRights(UserRights), RightAdmin))
        return;
    // Whether the coder could see the variables before the dialog changed anything.
    const bool sawVariables = HasRight(PadRights(UserRights), RightViewVariables);
    try {
        // Owned by the unique_ptr, so the dialog goes even when a step throws.
        auto dialog = std::make_unique<TProjectProp>(this);
        dialog->LoadProperties();
        if (dialog->exec() == QDialog::Accepted) {
            QString name = CoderName;
            QString rights = UserRights;
            // SelectAdministrator may change the coder's name and rights from the dialog's rows.
            SelectAdministrator(dialog->model().rows(), name, rights);
            CurrentProject::instance().setCoder(name, rights);
            // Unless the variables have just become visible, the view is refreshed in place; if
            // they have, the project opens again.
            if (sawVariables || !HasRight(PadRights(UserRights), RightViewVariables)) {
                const QString question = ReviseCoderQuestion(dialog->CoderChangeList());
                // Coder changes are applied across the documents only when there is a question and
                // the user agrees.
                if (!question.isEmpty() && ConfirmYesNo(question))
                    ChangeCoders(dialog->CoderChangeList());
                ResetView(this);
                RefreshMarks(this, true);
            } else {
                OpenTheFile(ProjectSettingsFile()); // the variables' values become visible
            }
        }
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    }
    bool required = false;
    // required stays false if the check does not complete.
    RunQuietly([&required] { required = IsLogonRequired(); });
    CurrentProject::instance().setLogonRequired(required);
    Command(QStringLiteral("SwitchCoder"))->setVisible(required && !ProjectFileName.isEmpty());
    RefreshMarks(this, true);
    // Shrinking the codes pane by one and growing it back makes it lay out again.
    if (Pane3->isVisible()) {
        Pane3->SetPaneSize(Pane3->PaneSize() - 1);
        Pane3->SetPaneSize(Pane3->PaneSize() + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Code operations across the project

WalkResult TMain::FastChangeCodes(const QString &oldCode, const QString &newCode)
{
    // The progress bar lives until the function returns, so endWalk runs while the bar still
    // shows.
    WalkProgressBar progress(ProgressBar1, statusBar());
    const WalkResult r = corvanel::FastChangeCodes(DM.Table1, oldCode, newCode, progress.callback());
    endWalk(r);
    return r;
}

WalkResult TMain::ChangeCoders(const QStringList &changes)
{
    WalkProgressBar progress(ProgressBar1, statusBar());
    const WalkResult r = corvanel::ChangeCoders(DM.Table1, changes, progress.callback());
    endWalk(r);
    // The current record is moved to again, so it shows the changed coders.
    if (DM.Table1.isOpen() && DM.Table1.recNo() > 0)
        MoveToRecord(DM.Table1.recNo());
    return r;
}

void TMain::Clearcodings1Click()
{
    // Characters 5 to 8 of the rights: coding, codebook, assign or remove, others' codings.
    if (!DM.Table1.isOpen() || UserRights.mid(4, 4) != QLatin1String("1111"))
        return;
    if (!ConfirmYesNo(tr("Are you sure you want to remove all codings?")))
        return;
    QString typed;
    // The answer is compared in upper case, so yes also passes; a cancel aborts.
    if (!Prompts::instance().inputText(tr("Confirmation"), tr("Type YES to confirm removal of all codings"),
                                       typed) ||
        typed.toUpper() != QLatin1String("YES")) {
        Prompts::instance().messageBox(tr("Aborted!"));
        return;
    }
    WalkResult r;
    {
        WalkProgressBar progress(ProgressBar1, statusBar());
        r = ClearAllCodings(DM.Table1, progress.callback());
    }
    endWalk(r);
    // After the walk, the first case is shown.
    DM.Table1.first();
    MoveToRecord(DM.Table1.recNo());
    RefreshMarks(this, true);
}

void TMain::Findlostcodings1Click()
{
    // Character 6 of the rights: modify the codebook.
    if (!DM.Table1.isOpen() || ProjectFileName.isEmpty() || UserRights.mid(5, 1) != QLatin1String("1"))
        return;
    CodebookPort codebook = MakeCodebookPort(*Codes, [this] { return SaveCode(); });
    QStringList lost;
    WalkResult r;
    {
        WalkProgressBar progress(ProgressBar1, statusBar());
        r = RecoverLostCodes(DM.Table1, codebook, lost, progress.callback());
    }
    // The result is reported only when the walk completed.
    if (endWalk(r)) {
        if (lost.isEmpty()) {
            Prompts::instance().messageBox(tr("No lost code had been found!"));
        } else {
            if (const CodeTreeItem *code = Codes->findCode(lost.first()))
                CodeList->expand(Codes->indexOf(code->Parent));
            Prompts::instance().messageBox(QString::number(lost.size()) + tr(" codes have been retrieved"));
        }
    }
    // The first case is shown whatever the walk's outcome.
    DM.Table1.first();
    MoveToRecord(DM.Table1.recNo());
}

void TMain::Notes1Click()
{
    if (ProjectFileName.isEmpty())
        return;
    // The notes window is created only while KeepNote is null.
    if (!KeepNote)
        new TKeepNote(this);
    KeepNote->setProject(ProjectFileName);
    // Shown as a separate window, not inside the main window.
    KeepNote->setWindowFlag(Qt::Window);
    KeepNote->show();
    KeepNote->raise();
    KeepNote->activateWindow();
}

void TMain::RefreshMemoryUsage()
{
#if defined(__GLIBC__)
    // Gives freed heap memory back to the system where glibc is used; elsewhere this does nothing.
    malloc_trim(0);
#endif
}

void TMain::Newproject1Click()
{
    TNewDlg dialog(this);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------------
// Program settings, about, help and the web

void TMain::Programsettings1Click()
{
    if (!SettingDlg)
        SettingDlg = new TSettingDlg(this);
    // The settings window starts from the current settings each time.
    SettingDlg->LoadFrom(ProgramSettings);
    const bool ok = SettingDlg->exec() == QDialog::Accepted;
    // After Cancel the window shows what it showed before, but for "Display startup dialog",
    // which keeps its change for this run.
    SettingDlg->StoreTo(ProgramSettings);
    if (!ok)
        return;
    // Only after OK does the precision change and the settings file get written.
    Precision = ProgramSettings.precision;
    IniFile ini = ProgramSettingsIni();
    // A failed write is reported with the settings file's name, and the new settings stay in
    // force.
    if (!WriteSettingOptions(ini, ProgramSettings))
        ShowErrorBox(tr("The program settings could not be saved to %1").arg(ProgramIniFile));
}

void TMain::About1Click()
{
    TIntro about(this);
    // The intro window is reused in about mode.
    about.SetAboutMode();
    about.exec();
}

void TMain::Help2Click()
{
    ApplicationHelpCommand(HelpContents);
}

void TMain::HestermoorHomePage1Click()
{
    // The links are looked up on each use.
    OpenWebPage(QUrl(ReadWebLinks().homePage));
}

void TMain::CorvanelHomePage1Click()
{
    OpenWebPage(QUrl(ReadWebLinks().productPage));
}

void TMain::EmailHestermoor1Click()
{
    // The mail address opens through a mailto link.
    OpenWebPage(QUrl(QStringLiteral("mailto:") + ReadWebLinks().mail));
}

void TMain::WebUpdate2Click()
{
    TWebUpdateDlg dialog(this);
    dialog.exec();
}

} // namespace corvanel
