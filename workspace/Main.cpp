/*
 * Builds and runs the program's main window. The constructor builds the widget frame and the menu
 * commands from the MainCommands() table, sets the caption texts, installs an application-wide key
 * filter, hands callbacks to the data module through DM.Hooks, and runs FormCreate. The first
 * activation reads the program ini file, sizes the splitters and panes, fills the recent-projects
 * menu and may open the project named on the command line. Closing writes the window sizes and
 * recent list back to the same file. The code operations walk DM.Table1 with progress shown in the
 * status bar and report through ReportWalkEnd.
 */
#include "workspace/Main.h"

#include "platform/ini/IniFile.h"
#include "store/DataModule.h"
#include "store/FileHelpers.h"
#include "store/Globals.h"
#include "store/Guard.h"
#include "store/Prompts.h"
#include "workspace/Application.h"
#include "workspace/CodesSectionPort.h"
#include "workspace/KeepNote.h"
#include "workspace/MainCommands.h"
#include "workspace/ProgramOptions.h"
#include "workspace/SplitterWnd.h"
#include "workspace/UiLanguage.h"
#include "workspace/WalkProgressBar.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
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
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvanel {

// Set in the constructor, and cleared in the destructor only while it still points at that window,
// so destroying another TMain leaves it alone.
TMain *Main = nullptr;

namespace {

// The fixed height styleCaptionBar gives every caption bar, on the left panes and above the
// document alike.
constexpr int CaptionBarHeight = 21;
constexpr int PaneMinSize = 23; // the caption bar and its frame

// Tool tips come up after 100 ms instead of the usual delay.
class HintTimingStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 100;
        // Once shown, a tool tip stays up for 5000 ms; every other hint goes to the wrapped style
        // unchanged.
        if (hint == QStyle::SH_ToolTip_FallAsleepDelay)
            return 5000;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Draws a 16x16 cursor: a pale yellow sheet with a black border and three ruled lines, the last
// one shorter. The hot spot (2,1) is the sheet's top-left corner.
QCursor noteCursor()
{
    QPixmap pm(16, 16);
    // The pixmap starts transparent, so only the drawn sheet shows and the cursor keeps the
    // background visible around it.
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

// Default-constructed, so they are plain arrow cursors until FormCreate assigns them.
// HandGrabCursor and HandNoteCursor return references to these globals, so a caller holding a
// reference sees the new value.
QCursor g_grabCursor;
QCursor g_noteCursor;

// autoFillBackground is needed for the label to paint its own Window role. Without it, the dark
// colour set in the palette would not show and the white text would sit on the parent's
// background.
void styleCaptionBar(QLabel *caption)
{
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
    caption->setFixedHeight(CaptionBarHeight);
}

} // namespace

const QCursor &HandGrabCursor()
{
    return g_grabCursor;
}

const QCursor &HandNoteCursor()
{
    return g_noteCursor;
}

MainKeyCommand ClassifyMainKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Only the four real modifier keys are compared, so flags such as KeypadModifier are dropped.
    // Ctrl+PgDn on the keypad gives NextCase, while Ctrl+Shift+PgDn leaves held as Ctrl|Shift and
    // returns None.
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
    return QStringLiteral("Problem initializing language file");
}

// ---------------------------------------------------------------------------------------------

TMain::TMain(QWidget *parent) : QMainWindow(parent)
{
    // Assigned first so that the hooks and FormCreate, which run later in this constructor, can
    // already reach the window through the global.
    Main = this;
    setObjectName(QStringLiteral("Main"));
    // Index 0 is the program itself, so only the first real argument is kept and any further ones
    // are ignored; SetCommandLineArgument can replace it later.
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1)
        m_commandLine = args.at(1);
    buildFrame();
    buildCommands();
    // Runs after both builds because it writes texts on the caption labels from buildFrame and on
    // the actions from buildCommands.
    retranslateUi();
    // The filter sees key events for every object in the application; eventFilter narrows them to
    // widgets inside this window.
    qApp->installEventFilter(this); // key preview: the window sees every key first
    plugIntoDataModule();
    // Runs last because it looks up commands such as "CodingSequences1" and replaces the style and
    // cursors.
    FormCreate();
}

TMain::~TMain()
{
    qApp->removeEventFilter(this);
    // The hooks are reset only when this window is the one the global names. Their lambdas capture
    // this, so the data module must not keep calling into a destroyed window.
    if (Main == this)
        DM.Hooks = DataModuleHooks();
    if (Main == this)
        Main = nullptr;
}

void TMain::plugIntoDataModule()
{
    DM.Hooks.ReadRecord = [this](bool resetNames) { ReadRecord(resetNames); };
    // The data module gets the flag's address, so it always sees the flag's current value rather
    // than a copy.
    DM.Hooks.CaseListBusy = &CaseListBusy;
    DM.Hooks.SetGridLoading = [](bool loading) { GridLoading = loading; };
    DM.Hooks.ReopenDataFile = [this] { ReopenDataFile(); };
    DM.Hooks.SetBusyCursor = [](bool busy) {
        // Qt stacks override cursors, so each true call pushes one more and needs a matching
        // false. A false call with no override set does nothing.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
}

TPane *TMain::addPane(const char *name, QLabel *&caption, const char *captionName)
{
    // Each pane's layout holds the caption at index 0 and a stretch after it. The stretch keeps
    // the caption at the top while the pane is empty and is pushed down when a list is inserted at
    // index 1.
    auto *pane = new TPane(LeftPanel);
    pane->setObjectName(QLatin1String(name));
    pane->SetMinPaneSize(PaneMinSize);
    pane->setBackgroundRole(QPalette::Base); // the bars between the panes stand out
    auto *lay = new QVBoxLayout(pane);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // Handed back through the reference so buildFrame can store the label in CaptionCase,
    // CaptionVar or CaptionCode.
    caption = new QLabel(pane);
    caption->setObjectName(QLatin1String(captionName));
    styleCaptionBar(caption);
    lay->addWidget(caption);
    lay->addStretch(1);
    pane->SetSplitterWnd(LeftPanel);
    return pane;
}

void TMain::buildFrame()
{
    // Splitter1 splits the left pane column from RightPanel. RightPanel stacks CaptionDoc,
    // CodingBar and Splitter2, and Splitter2 splits DocumentPanel from CodePanel.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither side can be dragged down to zero width, which also holds for Splitter2 below.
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
    // When the window is resized, the document takes the change and the code margin keeps its
    // width.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    right->addWidget(Splitter2, 1);

    // The left column keeps its width on resize and the right side absorbs the difference.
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

    // Only the starting size; the first activation then sets the splitter sizes from the ini file.
    resize(1024, 700);
}

void TMain::buildCommands()
{
    // Radio items are grouped by the menu they sit in, so the items of one menu are exclusive and
    // items in different menus are independent.
    QHash<QString, QActionGroup *> radioGroups;
    for (const MainCommand &c : MainCommands()) {
        const QString name = QLatin1String(c.name);
        // The table must list a menu before any entry naming it in c.menu, because the parent is
        // looked up in m_menus as each entry is reached. The value is null and unused for menu-bar
        // and popup menus.
        QMenu *parentMenu = m_menus.value(QLatin1String(c.menu));
        switch (c.kind) {
        case MainCommand::MenuBarMenu:
        case MainCommand::PopupMenu:
        case MainCommand::Submenu: {
            QMenu *menu = nullptr;
            if (c.kind == MainCommand::MenuBarMenu)
                menu = menuBar()->addMenu(QString());
            else if (c.kind == MainCommand::PopupMenu)
                menu = new QMenu(this);
            else
                menu = parentMenu->addMenu(QString());
            menu->setObjectName(name);
            // The menu's own action gets the same name, so Command can enable or hide a submenu as
            // a whole, as done for "Reopen1".
            menu->menuAction()->setObjectName(name);
            m_menus.insert(name, menu);
            m_actions.insert(name, menu->menuAction());
            break;
        }
        case MainCommand::Separator: {
            QAction *sep = parentMenu->addSeparator();
            // Only named separators are registered, so those alone can be found and shown or
            // hidden later.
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
            // An empty shortcut string in the table means no key sequence is set.
            if (*c.shortcut)
                action->setShortcut(QKeySequence(QLatin1String(c.shortcut)));
            action->setEnabled(false); // enabled once its handler is built
            parentMenu->addAction(action);
            m_actions.insert(name, action);
            break;
        }
        }
    }

    // Looks up the action by name, connects its triggered signal to the slot and enables it. Every
    // name passed here must exist in the table, because Command returns nullptr for an unknown
    // name.
    auto wire = [this](const char *name, void (TMain::*slot)()) {
        QAction *action = Command(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        action->setEnabled(true);
    };
    wire("Quit1", &TMain::Quit1Click);
    wire("PrinterSetup1", &TMain::PrinterSetup1Click);
    wire("Clearcodings1", &TMain::Clearcodings1Click);
    wire("Findlostcodings1", &TMain::Findlostcodings1Click);
    wire("Notes1", &TMain::Notes1Click);
    Command(QStringLiteral("Leavemenu1"))->setEnabled(true); // closes the popup, nothing else
    Command(QStringLiteral("Reopen1"))->setEnabled(false);   // until the list has an entry
}

// Can be called again; the old language actions are dropped from m_actions before their group is
// deleted. clear() only takes them off the menu, because the group owns them, and deleting the
// group frees them.
void TMain::buildLanguageMenu()
{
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
        // Each entry is named "Language<id>" and carries the id as its data, which LanguageClick
        // reads back; only the active language starts checked.
        action->setObjectName(QStringLiteral("Language%1").arg(entry.id));
        action->setCheckable(true);
        action->setData(entry.id);
        action->setChecked(entry.id == UiLanguage::active());
        connect(action, &QAction::triggered, this, &TMain::LanguageClick);
        menu->addAction(action);
        m_actions.insert(action->objectName(), action);
    }
}

void TMain::rebuildRecentMenu()
{
    QMenu *menu = Menu(QStringLiteral("Reopen1"));
    // Every old entry is deleted and its name removed, so the hash never keeps a pointer to a
    // freed action.
    for (QAction *old : menu->actions()) {
        m_actions.remove(old->objectName());
        delete old;
    }
    const QStringList &paths = m_recent.paths();
    for (int i = 0; i < paths.size(); ++i) {
        auto *action = new QAction(paths.at(i), menu);
        // Entries are numbered from 1 in list order. With two paths they become MRU1 and MRU2,
        // each carrying its path for MRUClick, and an empty list leaves "Reopen" disabled.
        action->setObjectName(QStringLiteral("MRU%1").arg(i + 1));
        action->setData(paths.at(i));
        connect(action, &QAction::triggered, this, &TMain::MRUClick);
        menu->addAction(action);
        m_actions.insert(action->objectName(), action);
    }
    Command(QStringLiteral("Reopen1"))->setEnabled(!paths.isEmpty());
}

void TMain::retranslateUi()
{
    for (const MainCommand &c : MainCommands()) {
        // Table entries without a name (unnamed separators) or without a caption are skipped.
        // Language entries keep the names they were built with, since they are not in the table.
        if (*c.name && *c.caption) {
            if (QAction *action = m_actions.value(QLatin1String(c.name)))
                action->setText(QCoreApplication::translate(MainCommandContext, c.caption));
        }
    }
    CaptionCase->setText(tr(" CASES:"));
    CaptionVar->setText(tr(" VARIABLES"));
    CaptionCode->setText(tr(" CODES"));
    CaptionDoc->setText(tr("  DOCUMENT:"));
}

QAction *TMain::Command(const QString &name) const
{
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

QString TMain::CommandLineProject() const
{
    if (m_commandLine.isEmpty())
        return QString();
    // A relative argument is resolved against the current folder and an absolute one is kept. A
    // folder or a missing file yields an empty string.
    const QFileInfo fi(QDir::current(), m_commandLine);
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

// ---------------------------------------------------------------------------------------------
// Window events

void TMain::FormCreate()
{
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FormCreate"), [this] {
        Command(QStringLiteral("CodingSequences1"))->setVisible(true);
        // Seeds std::rand with the millisecond clock so its sequence differs between runs.
        std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));

        // Starts as English so that a failure while opening the ini file reports in English. A
        // failure in activate reports in the language that was read.
        int language = UiLanguage::English;
        try {
            const IniFile ini(ProgramIniFile);
            language = ReadLanguageOption(ini);
            if (language != UiLanguage::English)
                UiLanguage::activate(language);
        } catch (...) {
            ShowErrorBox(LanguageFailureMessage(language));
        }
        buildLanguageMenu();
        retranslateUi();

        m_baseCaption = QStringLiteral("Corvanel ") + QStringLiteral("v1.1");
        setWindowTitle(m_baseCaption);

        // The style is replaced only when it is not already a HintTimingStyle, so running
        // FormCreate again does not wrap it a second time.
        if (!dynamic_cast<HintTimingStyle *>(QApplication::style()))
            QApplication::setStyle(new HintTimingStyle);

        // Assigned here rather than at static start-up, because building cursors and painting on a
        // pixmap need the application object to exist.
        g_grabCursor = QCursor(Qt::ClosedHandCursor);
        g_noteCursor = noteCursor();
    });
}

void TMain::FormActivate()
{
    // Every window activation lands here; after the first one has applied the settings, the flag
    // makes each later call return at once.
    if (!FirstActivation)
        return;
    RunGuarded(QStringLiteral("Main"), QStringLiteral("FormActivate"), [this] {
        applyFirstActivationSettings();
    });
}

void TMain::applyFirstActivationSettings()
{
    RefreshMemoryUsage();
    // Forces the pending layout so the splitters report their real widths before the sizes below
    // are computed from them.
    if (layout())
        layout()->activate();

    const IniFile ini(ProgramIniFile);
    ProgramOptions options = ReadProgramOptions(ini, LeftPanel->ColumnLength(), ProgramFolder);

    const int total = Splitter2->width();
    // The code margin gets its stored width and the document the rest, never below zero. With
    // Splitter2 800 wide and codePanel 120 this gives {680, 120}; with codePanel 900 it gives {0,
    // 900}.
    Splitter2->setSizes({qMax(0, total - options.codePanel), options.codePanel});
    const int all = Splitter1->width();
    // The stored left-column width goes first and the document side takes what is left.
    Splitter1->setSizes({options.leftPanel, qMax(0, all - options.leftPanel)});
    Pane1->SetPaneSize(options.pane[0]);
    Pane2->SetPaneSize(options.pane[1]);
    Pane3->SetPaneSize(options.pane[2]);

    m_recent.clear();
    // The list is cleared first, so it comes wholly from the ini file.
    m_recent.read(ini);
    rebuildRecentMenu();

    const QString project = CommandLineProject();

    // The default project folder is the program folder's "Data"; when that folder cannot be
    // used (the program folder of an installed program is read-only) the start-up choice of
    // the globals stays.
    const QFileInfo data(options.projectFolder);
    // A "Project folder" key present in the file is kept as read. Without it, the Data folder is
    // used only when it exists and is writable; otherwise the global's value stays.
    if (!ini.valueExists(QStringLiteral("OPTIONS"), QStringLiteral("Project folder")) &&
        !(data.isDir() && data.isWritable()))
        options.projectFolder = ProjectFolder;
    ProgramSettings = options;
    Precision = options.precision;
    // Stored with a trailing slash so that other code can append file names to it directly.
    ProjectFolder = WithTrailingSlash(options.projectFolder);
    // The file dialogs take their initial folders here once the settings window exists.

    FirstActivation = false;

    ResetView(this);

    if (!project.isEmpty()) {
        OpenTheFile(project);
    } else if (ProgramSettings.displayStartup) {
        // The start window is shown here (modally) once it exists.
    }
    // Lets pending paint and layout events run before returning to the event loop.
    QCoreApplication::processEvents();
}

void TMain::FormClose()
{
    // Any error while closing the project is swallowed, so the window options and recent list are
    // still written.
    if (!ProjectFileName.isEmpty()) {
        try {
            CloseThefile();
        } catch (...) {
            // a failure while closing the project does not keep the window open
        }
    }
    IniFile ini(ProgramIniFile);
    ProgramOptions options;
    // These widths are what applyFirstActivationSettings feeds back at the next start: codePanel
    // into Splitter2's second size and leftPanel into Splitter1's first.
    options.codePanel = CodePanel->width();
    options.leftPanel = LeftPanel->width();
    options.pane[0] = Pane1->PaneSize();
    options.pane[1] = Pane2->PaneSize();
    options.pane[2] = Pane3->PaneSize();
    options.language = UiLanguage::active();
    WriteWindowOptions(ini, options);
    m_recent.write(ini);
}

bool TMain::FormKeyDown(QKeyEvent *event)
{
    // Updated on both press and release, so other code can read the Ctrl state as of the last key
    // event in this window.
    CtrlKeyDown = event->modifiers().testFlag(Qt::ControlModifier);
    switch (ClassifyMainKey(event->key(), event->modifiers())) {
    case MainKeyCommand::PreviousCase:
        // Returning true consumes the key, so the focused widget never receives Ctrl+PgUp or
        // Ctrl+PgDn.
        MoveToAdjacentCase(-1);
        return true;
    case MainKeyCommand::NextCase:
        MoveToAdjacentCase(1);
        return true;
    case MainKeyCommand::None:
        break;
    }
    return false;
}

bool TMain::FormKeyUp(QKeyEvent *event)
{
    CtrlKeyDown = event->modifiers().testFlag(Qt::ControlModifier);
    return false;
}

void TMain::MyExceptions(QObject *, const std::exception &error)
{
    // The exception text is taken as UTF-8 and prefixed before it goes to the trace.
    DebugTrace(QStringLiteral("MAIN - Error no ") + QString::fromUtf8(error.what()));
}

void TMain::Quit1Click()
{
    try {
        // The project is closed here first. FormClose, reached through close() and closeEvent,
        // closes it again only if ProjectFileName is still set.
        CloseThefile();
    } catch (...) {
        // ignored: the program ends
    }
    // From here on, exceptions during teardown only go to the trace instead of the usual handling.
    Application::SetExceptionHandler(
        [this](QObject *sender, const std::exception &error) { MyExceptions(sender, error); });
    close();
}

void TMain::MRUClick()
{
    // sender() is null or not an action when the slot is called directly, and then nothing
    // happens.
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // The path is copied out before AddToRecentFiles rebuilds the menu, which replaces every entry
    // including this one.
    const QString path = action->data().toString();
    AddToRecentFiles(path);
    OpenTheFile(path);
    // The start window is closed here when it is visible, once it exists.
    IniFile ini(ProgramIniFile);
    // The recent list is written at once rather than only when the window closes.
    m_recent.write(ini);
}

QPrinter &ProgramPrinter()
{
    // A function-local static created on first use and shared by every caller, so the page setup
    // chosen stays for the whole run.
    static QPrinter printer;
    return printer;
}

void TMain::PrinterSetup1Click()
{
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
        // If activation fails, the active language stays as it was.
        UiLanguage::activate(id);
    } catch (...) {
        ShowErrorBox(LanguageFailureMessage(id));
    }
    // The group has already checked the clicked entry; this loop moves the check back to whatever
    // language is really active, so a failed switch shows the old one.
    for (QAction *a : m_languageGroup->actions())
        a->setChecked(a->data().toInt() == UiLanguage::active());
}

bool TMain::event(QEvent *event)
{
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
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

void TMain::closeEvent(QCloseEvent *event)
{
    // m_closing makes FormClose run only once even if several close events arrive; every close
    // event is accepted.
    if (!m_closing) {
        m_closing = true;
        FormClose();
    }
    event->accept();
}

bool TMain::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys for widgets whose top-level window is this one are previewed. The note window,
    // made a separate Window in Notes1Click, is its own top level, so its keys pass through.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyPress)
            return FormKeyDown(key);
        // Key releases only update the Ctrl state and are never consumed.
        FormKeyUp(key);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Services. Each body is written by the work that builds its subject; until then it does
// nothing.

void TMain::ReadRecord(bool) {}                  // filled in with the current case and variables grid
void TMain::MoveToRecord(int) {}                 // filled in with the current case and variables grid
void TMain::GetDesc(QString &) {}                // filled in with the current case and variables grid
void TMain::LoadRecordList(int) {}               // filled in with the case list
void TMain::MoveToAdjacentCase(int) {}           // filled in with the case list
void TMain::GetCodeInfo(const QString &, QString &, QString &, QString &, QString &) {} // coded segments
void TMain::CheckCodeListAccess(QStringList &) {} // filled in with the coded segments
void TMain::AddBookmark(const QString &, bool) {} // filled in with the coded segments
void TMain::RefreshMarks(QObject *, bool) {}     // filled in with the code margin
void TMain::ResetView(QObject *) {}              // filled in with the layout by rights
void TMain::LoadCode(const QString &, bool) {}   // filled in with the codebook
void TMain::SaveCode() {}                        // filled in with the codebook
void TMain::OpenTheFile(const QString &) {}      // filled in with the project lifecycle
void TMain::CloseThefile() {}                    // filled in with the project lifecycle
void TMain::ReopenDataFile() {}                  // filled in with the project lifecycle
void TMain::SaveTableToDisk(bool, const QString &, QTableWidget *) {} // filled in with the output services
void TMain::PrintTheGrid(const QString &, QTableWidget *) {}          // filled in with the output services
void TMain::SaveChartToDisk(QWidget *) {}                             // filled in with the output services
void TMain::SavePicture(const QImage &) {}                            // filled in with the output services
void TMain::PrintGraphic(const QImage &) {}                           // filled in with the output services

// ---------------------------------------------------------------------------------------------
// Code operations across the project

WalkResult TMain::FastChangeCodes(const QString &oldCode, const QString &newCode)
{
    // The progress object lives only for this call, and the walk gets its callback for progress
    // and Cancel.
    WalkProgressBar progress(ProgressBar1, statusBar());
    const WalkResult r = corvanel::FastChangeCodes(DM.Table1, oldCode, newCode, progress.callback());
    ReportWalkEnd(r);
    return r;
}

WalkResult TMain::ChangeCoders(const QStringList &changes)
{
    WalkProgressBar progress(ProgressBar1, statusBar());
    const WalkResult r = corvanel::ChangeCoders(DM.Table1, changes, progress.callback());
    ReportWalkEnd(r);
    // After the walk, the current record is shown again when the table is open and positioned on a
    // record.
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
    // Cancelling the prompt or typing anything else aborts. Case is ignored, so "yes" is accepted.
    if (!Prompts::instance().inputText(tr("Confirmation"), tr("Type YES to confirm removal of all codings"), typed) ||
        typed.toUpper() != QLatin1String("YES")) {
        Prompts::instance().messageBox(tr("Aborted!"));
        return;
    }
    {
        // The block ends the progress object before the table is moved back to its first record.
        WalkProgressBar progress(ProgressBar1, statusBar());
        ReportWalkEnd(ClearAllCodings(DM.Table1, progress.callback()));
    }
    DM.Table1.first();
    MoveToRecord(DM.Table1.recNo());
    RefreshMarks(this, true);
}

void TMain::Findlostcodings1Click()
{
    // Character 6 of the rights: modify the codebook.
    if (!DM.Table1.isOpen() || ProjectFileName.isEmpty() || UserRights.mid(5, 1) != QLatin1String("1"))
        return;
    // The codebook as stored; wired to the code tree once it keeps the codebook.
    CodebookPort codebook = CodesSectionPort(CompanionFile(ProjectFileName, QStringLiteral("lpj")));
    // The old save is captured by value and called first, then the code tree is reloaded from the
    // project. Calling codebook.save inside the new lambda would call the lambda itself.
    codebook.save = [save = codebook.save, this] {
        save();
        LoadCode(ProjectFileName, false);
    };
    QStringList lost;
    WalkResult r;
    {
        WalkProgressBar progress(ProgressBar1, statusBar());
        r = RecoverLostCodes(DM.Table1, codebook, lost, progress.callback());
    }
    // The outcome is reported only when ReportWalkEnd returns true; a count of 3 shows "3 codes
    // have been retrieved".
    if (ReportWalkEnd(r)) {
        if (lost.isEmpty())
            Prompts::instance().messageBox(tr("No lost code had been found!"));
        else
            Prompts::instance().messageBox(QString::number(lost.size()) + tr(" codes have been retrieved"));
    }
    // The table returns to its first record whatever the walk's result.
    DM.Table1.first();
    MoveToRecord(DM.Table1.recNo());
}

void TMain::Notes1Click()
{
    if (ProjectFileName.isEmpty())
        return;
    // The new object is not assigned here, so this relies on TKeepNote's constructor setting the
    // KeepNote global that the next lines use.
    if (!KeepNote)
        new TKeepNote(this);
    KeepNote->setProject(ProjectFileName);
    // Shown as its own top-level window while the main window stays its parent, so its lifetime
    // ends with the main window.
    KeepNote->setWindowFlag(Qt::Window);
    KeepNote->show();
    KeepNote->raise();
    KeepNote->activateWindow();
}

void TMain::RefreshMemoryUsage()
{
#if defined(__GLIBC__)
    // Asks glibc to hand freed heap memory back to the system; on other C libraries the method
    // does nothing.
    malloc_trim(0);
#endif
}

} // namespace corvanel
