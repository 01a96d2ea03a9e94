// The main window's layout by rights: command states, the command wrapper, the panes of the
// left column with their open/close and maximise buttons, and ResetView.

#include "workspace/main/ui/Main.h"

#include "platform/richtext/RichEditor.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "workspace/main/MainCommands.h"
#include "workspace/main/ui/SplitterWnd.h"
#include "workspace/program/SiblingPrograms.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace corvanel
{

namespace
{

// The button is parented to the caption label; buildPaneButtons then places it in the label's own
// layout.
QToolButton *paneButton(QLabel *caption, const char *name)
{
    auto *b = new QToolButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setFixedSize(18, 18);
    b->setIconSize(QSize(12, 12));
    b->setCursor(Qt::ArrowCursor);
    return b;
}

} // namespace

// Registers a member function as the handler for the named action. The action's trigger goes
// through ExecuteCommand, so rights are checked on every run. Without such an action nothing is
// registered. The action is enabled at once; ApplyCommandStates may disable it later.
void TMain::wire(const char *name, void (TMain::*slot)())
{
    const QString n = QLatin1String(name);
    QAction *action = Command(n);
    if (!action)
        return;
    m_handlers.insert(n, [this, slot] { (this->*slot)(); });
    connect(action, &QAction::triggered, this, [this, n] { ExecuteCommand(n); });
    action->setEnabled(true);
}

// Installs or replaces a handler. The trigger is connected only the first time a name is seen;
// otherwise each trigger would call ExecuteCommand twice. A null handler or an unknown action is
// ignored.
void TMain::SetCommandHandler(const QString &name, std::function<void()> handler)
{
    QAction *action = Command(name);
    if (!action || !handler)
        return;
    const bool known = m_handlers.contains(name);
    m_handlers.insert(name, std::move(handler));
    if (!known)
        connect(action, &QAction::triggered, this, [this, name] { ExecuteCommand(name); });
    // States are recomputed so that the command whose handler now exists can become enabled.
    ApplyCommandStates();
}

// Returns false for a name with no handler, and also for a command the current context forbids,
// which beeps. Otherwise it returns RunGuarded's result; the label passed is the name plus
// "Click", e.g. "Hidecode1Click".
bool TMain::ExecuteCommand(const QString &name)
{
    const auto handler = m_handlers.value(name);
    if (!handler)
        return false;
    if (!CommandAllowed(name, ViewContext())) {
        QApplication::beep();
        return false;
    }
    return RunGuarded(QStringLiteral("Main"), name + QStringLiteral("Click"), handler);
}

void TMain::AddViewContextProvider(std::function<void(MainViewContext &)> provider)
{
    m_contextProviders.push_back(std::move(provider));
}

// Builds a snapshot of everything the command states depend on. The providers run last, so they
// can add fields or overwrite the ones set here.
MainViewContext TMain::ViewContext() const
{
    MainViewContext c;
    // A project is open from the moment the open sequence names its case table.
    c.projectOpen = !ProjectFileName.isEmpty();
    c.rights = UserRights;
    c.recentProjects = !m_recent.paths().isEmpty();
    if (c.projectOpen) {
        c.hasRecords = DM.Table1.isOpen() && DM.Table1.recordCount() > 0;
        // If IsLogonRequired throws, the failure counts as no logon required.
        try {
            c.logonRequired = IsLogonRequired();
        } catch (...) {
            c.logonRequired = false;
        }
    }
    c.statisticsProgramExists = SiblingProgramExists(SiblingProgram::Statistics);
    if (const auto *editor = findChild<RichEditor *>(QStringLiteral("TheMemo"))) {
        c.hasSelection = editor->textCursor().hasSelection();
        c.canUndo = editor->document()->isUndoAvailable();
        c.canRedo = editor->document()->isRedoAvailable();
    }
    if (const QMimeData *mime = QApplication::clipboard()->mimeData())
        c.clipboardHasText = mime->hasText();
    if (Pane3) {
        // The flag is set if any item view in the codes pane has at least one top-level row.
        for (const auto *view : Pane3->findChildren<QAbstractItemView *>())
            if (view->model() && view->model()->rowCount() > 0)
                c.codeTreeHasItems = true;
    }
    for (const auto &provider : m_contextProviders)
        provider(c);
    return c;
}

void TMain::ApplyCommandStates()
{
    const QHash<QString, CommandState> states = ComputeCommandStates(ViewContext());
    // A command the table does not govern is available as soon as its handler is built.
    for (auto it = m_handlers.constBegin(); it != m_handlers.constEnd(); ++it)
        if (!states.contains(it.key()))
            if (QAction *action = Command(it.key()))
                action->setEnabled(true);
    // A command the table governs takes its visibility from the table. It is enabled only if the
    // table allows it and it is either a menu or has a handler.
    for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
        QAction *action = Command(it.key());
        if (!action)
            continue;
        action->setVisible(it->visible);
        // A command whose handler is not built yet stays disabled; menus and submenus have none.
        const bool isMenu = Menu(it.key()) != nullptr;
        action->setEnabled(it->enabled && (isMenu || m_handlers.contains(it.key())));
    }
    // Commands whose window is not plugged in stay disabled.
    updateCaseCommands();
}

int TMain::LeftPanelWidth() const
{
    // A hidden panel reports m_leftWidth, which ResetView records just before hiding it.
    return LeftPanel->isHidden() ? m_leftWidth : LeftPanel->width();
}

int TMain::CodePanelWidth() const
{
    // Same rule as LeftPanelWidth, using m_codeWidth, which ResetView records before hiding the
    // code margin.
    return CodePanel->isHidden() ? m_codeWidth : CodePanel->width();
}

void TMain::SetActivePanel(int panel)
{
    ActivePanel = panel;
    // Every caption gets the same colour: the active one is not told apart by its look.
}

// Gives the pane arithmetic a view of the three panes through lambdas. A pane outside the splitter
// counts as absent with size 0, and writes to it are dropped. Any id other than the cases or
// variables pane maps to Pane3.
PaneColumn TMain::LeftColumn() const
{
    PaneColumn column;
    auto pane = [this](PaneId id) -> TPane * {
        return id == CasesPane ? Pane1 : id == VariablesPane ? Pane2 : Pane3;
    };
    column.present = [pane](PaneId id) { return pane(id)->SplitterWnd() != nullptr; };
    column.size = [pane](PaneId id) { return pane(id)->SplitterWnd() ? pane(id)->PaneSize() : 0; };
    column.setSize = [pane](PaneId id, int v) {
        if (pane(id)->SplitterWnd())
            pane(id)->SetPaneSize(v);
    };
    column.height = LeftPanel->height();
    return column;
}

void TMain::showPane(TPane *pane, bool shown)
{
    // Joining the splitter appends the pane at the end, so the order of panes follows the order of
    // these calls.
    if (shown) {
        pane->SetSplitterWnd(LeftPanel);
        pane->show();
    } else {
        pane->SetSplitterWnd(nullptr);
        pane->hide();
    }
}

void TMain::buildPaneButtons()
{
    struct Spec {
        QLabel *caption;
        const char *openName;
        const char *maxName;
        void (TMain::*open)();
        void (TMain::*max)();
    } specs[] = {{CaptionCase, "RecImage", "MaxRec", &TMain::RecImageClick, &TMain::MaxRecClick},
                 {CaptionVar, "VarImage", "MaxVar", &TMain::VarImageClick, &TMain::MaxVarClick},
                 {CaptionCode, "Code2", "MaxCode", &TMain::Code2Click, &TMain::MaxCodeClick}};
    for (const Spec &s : specs) {
        // Each caption gets a row layout whose stretch pushes the maximise button, then the open
        // button, to the right edge.
        auto *row = new QHBoxLayout(s.caption);
        row->setContentsMargins(0, 0, 2, 0);
        row->setSpacing(0);
        row->addStretch(1);
        QToolButton *max = paneButton(s.caption, s.maxName);
        QToolButton *open = paneButton(s.caption, s.openName);
        row->addWidget(max);
        row->addWidget(open);
        connect(open, &QToolButton::clicked, this, s.open);
        connect(max, &QToolButton::clicked, this, s.max);
    }
    connect(LeftPanel, &TSplitterWnd::PaneResize, this, &TMain::LeftPanelPaneResize);
    wire("Hidecode1", &TMain::Hidecode1Click);
    wire("Hidepanel1", &TMain::Hidepanel1Click);
    // Menus recompute their items when they drop down, after posting an unsaved document edit.
    for (QMenu *menu : findChildren<QMenu *>()) {
        if (menu->objectName() == QLatin1String("Language1"))
            continue;
        connect(menu, &QMenu::aboutToShow, this, [this] {
            SaveModifications();
            ApplyCommandStates();
        });
    }
    updatePaneButtons();
}

void TMain::fitLeftColumnToCaptions()
{
    int needed = 0;
    for (QLabel *caption : {CaptionCase, CaptionVar, CaptionCode}) {
        // The text runs from the label's left edge to its first button.
        int buttons = 0;
        for (const QToolButton *b : caption->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            buttons += b->width();
        const QMargins m = caption->layout() ? caption->layout()->contentsMargins() : QMargins();
        needed = std::max(needed, caption->fontMetrics().horizontalAdvance(caption->text()) +
                                      2 * caption->margin() + buttons + m.right() + 4);
    }
    // Example: text 90 px, no label margin, two 18 px buttons and a right margin of 2 give
    // 90+36+2+4 = 132. In a 1000 px window min(132, 400) = 132 and max(60, 132) = 132. The floor
    // of 60 wins even when 2/5 of the width is smaller.
    const int least = std::max(60, std::min(needed, width() * 2 / 5));
    // The minimum is written only when it changes.
    if (LeftPanel->minimumWidth() != least)
        LeftPanel->setMinimumWidth(least);
}

void TMain::updatePaneButtons()
{
    QStyle *st = style();
    struct Spec {
        const char *openName;
        const char *maxName;
        TPane *pane;
        PaneId id;
    } specs[] = {{"RecImage", "MaxRec", Pane1, CasesPane},
                 {"VarImage", "MaxVar", Pane2, VariablesPane},
                 {"Code2", "MaxCode", Pane3, CodesPane}};
    for (const Spec &s : specs) {
        auto *open = findChild<QToolButton *>(QLatin1String(s.openName));
        auto *max = findChild<QToolButton *>(QLatin1String(s.maxName));
        // A pane at or below PaneOpenThreshold counts as small and shows the down arrow. A pane
        // outside the splitter never counts as small.
        const bool small = s.pane->SplitterWnd() && s.pane->PaneSize() < PaneOpenThreshold + 1;
        open->setIcon(st->standardIcon(small ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
        open->setProperty("down", small);
        open->setToolTip(s.id == CodesPane ? tr("Open/close window") : tr("Open/close section"));
        max->setToolTip(tr("Maximize/restore window"));
        // The maximise button shows the restore icon and property while PaneIsAlone holds for this
        // pane.
        const bool alone = PaneIsAlone(s.id, PaneOpen);
        max->setIcon(
            st->standardIcon(alone ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
        max->setProperty("restore", alone);
    }
}

void TMain::LeftPanelPaneResize()
{
    // Open flags are read back from the sizes after a drag. A size strictly above the threshold
    // means open, which matches the "small" test in updatePaneButtons. Panes outside the splitter
    // keep their flags.
    RunQuietly([this] {
        const PaneColumn column = LeftColumn();
        if (Pane1->SplitterWnd())
            PaneOpen.cases = column.size(CasesPane) > PaneOpenThreshold;
        if (Pane2->SplitterWnd())
            PaneOpen.variables = column.size(VariablesPane) > PaneOpenThreshold;
        if (Pane3->SplitterWnd())
            PaneOpen.codes = column.size(CodesPane) > PaneOpenThreshold;
        updatePaneButtons();
    });
}

void TMain::ResetView(QObject *)
{
    // Closed panes' sizes are remembered before anything moves. Command states are computed next,
    // because the menu items' visibility and check marks steer the coding bar and margin below.
    RunQuietly([this] {
        IndexRebuildNeeded = true;
        LeftPanel->SetThickness(3);
        const MainViewContext c = ViewContext();
        const PaneColumn column = LeftColumn();
        RememberClosedPaneSizes(column, PaneOpen, PaneSizes);
        ApplyCommandStates();

        // Variables pane: shown with right 14.
        if (!c.right(14)) {
            PaneOpen.variables = false;
            if (Pane2->SplitterWnd())
                showPane(Pane2, false);
        } else if (!Pane2->SplitterWnd()) {
            // The codes pane leaves and rejoins around the variables pane, because joining
            // appends; this keeps variables above codes.
            const bool codesIn = Pane3->SplitterWnd() != nullptr;
            if (codesIn)
                showPane(Pane3, false);
            showPane(Pane2, true);
            // A pane that returns gets a third of the column's height.
            Pane2->SetPaneSize(LeftPanel->height() / 3);
            if (codesIn)
                showPane(Pane3, true);
        }
        // Coding bar and code margin follow their offered menu items.
        QAction *bar = Command(QStringLiteral("Viewcodebar1"));
        QAction *margin = Command(QStringLiteral("Viewcodepanel1"));
        if (c.projectOpen && CodingBar->layout()->count() > 0)
            CodingBar->setVisible(bar->isVisible() && bar->isChecked());
        else
            CodingBar->setVisible(false);
        const bool marginShown = c.projectOpen && margin->isVisible() && margin->isChecked();
        // The margin's width is recorded before hiding, so that reopening gives it the same width.
        if (!marginShown && !CodePanel->isHidden())
            m_codeWidth = CodePanel->width();
        if (marginShown && CodePanel->isHidden()) {
            CodePanel->show();
            const int all = Splitter2->width();
            // The rest of the splitter goes to the other side, never below 0.
            Splitter2->setSizes({qMax(0, all - m_codeWidth), m_codeWidth});
        } else if (!marginShown) {
            CodePanel->hide();
        }
        // Document read-only unless right 4 allows editing.
        if (auto *editor = findChild<RichEditor *>(QStringLiteral("TheMemo")))
            editor->setReadOnly(!c.right(4) || c.variableReadOnly);
        // Codes pane: shown with right 5; the codebook is loaded when it comes back.
        if (!c.right(5)) {
            if (Pane3->SplitterWnd())
                showPane(Pane3, false);
        } else if (!Pane3->SplitterWnd()) {
            showPane(Pane3, true);
            Pane3->SetPaneSize(LeftPanel->height() / 3);
            if (c.projectOpen)
                LoadCode(ProjectFileName, false);
        }

        if (c.projectOpen) {
            // A fresh LeftColumn is used because panes may have joined or left above.
            ApplyPaneFlags(LeftColumn(), PaneOpen, PaneSizes);
            if (LeftPanel->isHidden() || RightPanel->isHidden()) {
                LeftPanel->show();
                RightPanel->show();
                const int all = Splitter1->width();
                // Reopening restores the left width recorded when the panels were hidden.
                Splitter1->setSizes({m_leftWidth, qMax(0, all - m_leftWidth)});
            }
        } else {
            if (!LeftPanel->isHidden())
                m_leftWidth = LeftPanel->width();
            RightPanel->hide();
            LeftPanel->hide();
        }
    });
    // Done outside the quiet block: buttons and open flags follow the sizes that ApplyPaneFlags
    // just set.
    updatePaneButtons();
    LeftPanelPaneResize();
}

void TMain::RecImageClick()
{
    // The toggle only changes the flags and sizes; ResetView then shows or hides the panes to
    // match.
    ToggleCasesPane(LeftColumn(), PaneOpen, PaneSizes);
    ResetView();
}

void TMain::VarImageClick()
{
    ToggleVariablesPane(LeftColumn(), PaneOpen, PaneSizes);
    ResetView();
}

void TMain::Code2Click()
{
    ToggleCodesPane(PaneOpen);
    ResetView();
}

void TMain::MaxRecClick()
{
    // MaximizePane works on the open flags; ResetView then applies them.
    MaximizePane(CasesPane, PaneOpen);
    ResetView();
}

void TMain::MaxVarClick()
{
    MaximizePane(VariablesPane, PaneOpen);
    ResetView();
}

void TMain::MaxCodeClick()
{
    MaximizePane(CodesPane, PaneOpen);
    ResetView();
}

void TMain::Hidecode1Click()
{
    // Only the flag changes; ResetView decides the layout.
    PaneOpen.codes = false;
    ResetView();
}

void TMain::Hidepanel1Click()
{
    PaneOpen.variables = false;
    ResetView();
}

void TMain::SaveModifications()
{
    // Posts an unsaved edit of the shown document before a menu command runs.
    RunQuietly([this] {
        if (PostPendingDocument)
            PostPendingDocument();
    });
}

} // namespace corvanel
