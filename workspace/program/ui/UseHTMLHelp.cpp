/*
 * Finds the user-guide page for a help request and shows it in a single help window. The guide
 * pages are built-in Qt resources. Widgets map to a context number or keyword through the Windows
 * table or their "helpContext" property. RouteHelpCommand turns a command into a page or a close
 * request. TUseHTMLHelp watches every F1 press in the program; HelpHandler creates, reparents and
 * shows the one THelpWindow. That window swaps in the French page when French is active and one
 * exists, restores or centres itself on its first show, and scrolls to an anchor only after
 * layout.
 */
#include "workspace/program/ui/UseHTMLHelp.h"

#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/ui/FormState.h"
#include "workspace/program/UiLanguage.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

// The pages of the user guide are resources of the workspace library.
static void initHelpResources()
{
    // Registers the "help" resource with Qt's resource system. It runs before every use of a
    // ":/help" path below, so no lookup depends on an earlier registration.
    Q_INIT_RESOURCE(help);
}

namespace corvanel
{

// Set by InstallHelpHandler and reset to nullptr by RemoveHelpHandler.
TUseHTMLHelp *UseHTMLHelp = nullptr;

namespace
{

// Every page URL is this prefix followed by the page, or by "fr/" and the page; CurrentPage strips
// both again.
const QString Prefix = QStringLiteral("qrc:/help/");
// The French pages, beside the English ones; a page not written in French shows in English.
const QString FrenchFolder = QStringLiteral("fr/");

// A context number and its page. HelpPageForContext takes the first row with the number, so a
// later duplicate would never be used.
struct ContextPage {
    int context;
    const char *page;
};
// The context numbers of the windows and their pages.
constexpr ContextPage ContextPages[] = {
    {120, "main-window.html"},
    {210, "variable-definitions.html"},
    {700, "new-project.html"},
};

// A row with an empty part is the window's own help; a row with a part covers the widgets inside
// that named child. A nonzero context wins over the keyword in the F1 handler.
struct WindowHelp {
    const char *window; // objectName of the window
    int context;        // 0: the window has no context number
    const char *keyword;
    const char *part = ""; // objectName of a part of the window with a help of its own; '': the window
};
// Example: F1 in a widget inside "Pane1" of "Main" finds the part row, whose context is 0.
// HelpContextOf therefore returns 0, and HelpKeywordOf gives "cases". F1 elsewhere in "Main" finds
// the window row and context 120, which is "main-window.html".
constexpr WindowHelp Windows[] = {
    {"Main", 120, ""},
    {"Main", 0, "cases", "Pane1"},
    {"Main", 0, "cases#values", "Pane2"},
    {"Main", 0, "codebook", "Pane3"},
    {"Main", 0, "coding", "CodingBar"},
    {"Main", 0, "document", "RightPanel"},
    {"NewDlg", 700, ""},
    {"NewFileForm", 210, ""},
    {"ValueEditForm", 0, "variable-definitions#values"},
    {"IntroScreen", 0, "main-window#start"},
    {"Intro", 0, "main-window#about"},
    {"WebUpdateDlg", 0, "main-window#update"},
    {"Progress2", 0, "main-window#progress"},
    {"SettingDlg", 0, "settings"},
    {"ProjectProp", 0, "project-properties"},
    {"NewUserDlg", 0, "project-properties#user"},
    {"UserLogDlg", 0, "project-properties#log-on"},
    {"KeepNote", 0, "notes"},
    {"EditCodeDlg", 0, "codebook"},
    {"FindCode", 0, "codebook#find"},
    {"SelectTreeForm", 0, "codebook#selection"},
    {"VarPropertiesDlg", 0, "variable-definitions#editor"},
    {"SetNameDlg", 0, "variable-definitions#rename"},
    {"DelVarDlg", 0, "variable-definitions#delete"},
    {"NewRecordDlg", 0, "cases#add"},
    {"TextRowEditor", 0, "cases#add"},
    {"CaseDescForm", 0, "cases#descriptor"},
    {"CommentDlg", 0, "coding#comment"},
    {"ResizeDlg", 0, "coding#resize"},
    {"DelCodeDlg", 0, "coding#remove"},
    {"RecodeDlg", 0, "coding#recode"},
    {"FindDialog", 0, "document#find"},
    {"FindDialog2", 0, "document#find"},
    {"SpellCheckDlg", 0, "document#spelling"},
    {"SpellSettingDlg", 0, "document#spelling-setting"},
    {"ParagraphDlg", 0, "document#paragraph"},
    {"BorderDlg", 0, "document#borders"},
    {"TabStopsDlg", 0, "document#tabs"},
    {"BulletsDlg", 0, "document#bullets"},
    {"SimpleQuery", 0, "case-filter"},
    {"SearchDlg", 0, "retrieval#text"},
    {"SegmentationDlg", 0, "retrieval#section"},
    {"CodeRetrieveDlg", 0, "retrieval#coding"},
    {"ReportDlg", 0, "retrieval#report"},
    {"CodeFreqDlg", 0, "code-frequency"},
    {"CodeListDlg", 0, "code-frequency#code-list"},
    {"GraphDlg", 0, "frequency-chart"},
    {"ChartOptions", 0, "frequency-chart#options"},
    {"ChartEditor", 0, "frequency-chart#series"},
    {"PcoDLG", 0, "correspondence-analysis"},
    {"Dendrogram", 0, "cooccurrence"},
    {"OpChartDlg", 0, "cooccurrence#map-options"},
    {"HeatMapDlg", 0, "heatmap"},
    {"HeatmapScaleDlg", 0, "heatmap#limits"},
    {"HitDlg", 0, "heatmap#hits"},
    {"CoderStat", 0, "coder-agreement"},
    {"CodeSequenceForm", 0, "code-sequences"},
    {"ComputeVarDlg", 0, "computed-variables"},
    {"ImportExcelForm", 0, "import#workbook"},
    {"ImportAccessDlg", 0, "import#access"},
    {"CADialog", 0, "export"},
    {"MergeDlg", 0, "merge"},
    {"MergedHitDlg", 0, "merge#result"},
};

// The help of the nearest part of the window around the widget that has one, else the window's.
const WindowHelp *windowHelp(const QWidget *widget)
{
    // A null widget has no help, so HelpContextOf gives 0 and HelpKeywordOf ''.
    if (!widget)
        return nullptr;
    const QString name = widget->window()->objectName();
    // Walks up from the widget, excluding the window itself. The nearest named ancestor that
    // matches a part row of this window wins, so a part nested inside another part gets its own
    // help.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QString part = w->objectName();
        if (part.isEmpty())
            continue;
        for (const WindowHelp &h : Windows)
            if (*h.part && name == QLatin1String(h.window) && part == QLatin1String(h.part))
                return &h;
    }
    // The window's own row, the one with an empty part. A window missing from the table gives
    // nullptr.
    for (const WindowHelp &w : Windows) {
        if (!*w.part && name == QLatin1String(w.window))
            return &w;
    }
    return nullptr;
}

} // namespace

QString HelpPageForContext(int context)
{
    // A linear search. For 0 or an unknown number the result is '', which RouteHelpCommand turns
    // into the contents page.
    for (const ContextPage &c : ContextPages) {
        if (c.context == context)
            return QLatin1String(c.page);
    }
    return QString();
}

QString HelpPageInLanguage(const QString &page, int language)
{
    initHelpResources();
    // Other languages, and pages already under "fr/", come back unchanged, so a second call never
    // adds the folder twice.
    if (language != UiLanguage::French || page.startsWith(FrenchFolder))
        return page;
    // The anchor is cut off only for the existence check. For "document.html#find",
    // ":/help/fr/document.html" is tested; if it exists, the result is "fr/document.html#find".
    const QString file = page.section(QLatin1Char('#'), 0, 0);
    return QFile::exists(QStringLiteral(":/help/") + FrenchFolder + file) ? FrenchFolder + page : page;
}

QString HelpPageForKeyword(const QString &keyword)
{
    initHelpResources();
    // A page's name, with the anchor of a part of the page after "#" when the keyword has one.
    static const QRegularExpression plain(QStringLiteral("^([a-z0-9-]+)(#[a-z0-9-]+)?$"));
    // The keyword is trimmed and lowercased before matching. Example: " Document#Find " becomes
    // "document#find": capture 1 is "document", capture 2 is "#find", and the result is
    // "document.html#find". Spaces, dots or slashes give no match, hence ''.
    const QRegularExpressionMatch match = plain.match(keyword.trimmed().toLower());
    if (!match.hasMatch())
        return QString();
    const QString page = match.captured(1) + QStringLiteral(".html");
    // Only the English page is checked here; HelpPageInLanguage picks the French one later.
    return QFile::exists(QStringLiteral(":/help/") + page) ? page + match.captured(2) : QString();
}

int HelpContextOf(const QWidget *widget)
{
    // The walk also checks the top-level window's own property, then stops, so an owner window's
    // property never applies. A missing, zero, negative or non-numeric property is skipped.
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant own = w->property("helpContext");
        if (own.isValid() && own.toInt() > 0)
            return own.toInt();
    }
    // Falls back to the Windows table; part rows carry context 0, which leaves the choice to
    // HelpKeywordOf.
    const WindowHelp *help = windowHelp(widget);
    return help ? help->context : 0;
}

QString HelpKeywordOf(const QWidget *widget)
{
    const WindowHelp *help = windowHelp(widget);
    return help ? QLatin1String(help->keyword) : QString();
}

HelpRequest RouteHelpCommand(int command, const QVariant &data)
{
    HelpRequest request;
    // HelpContextPopup is treated like HelpContext. HelpContents, unknown commands and failed
    // lookups all end at the contents page.
    switch (command) {
    case HelpContext:
    case HelpContextPopup:
        request.page = HelpPageForContext(data.toInt());
        break;
    case HelpQuit:
        // Returns at once, so a close request carries an empty page.
        request.close = true;
        return request;
    case HelpKey:
        request.page = HelpPageForKeyword(data.toString());
        break;
    default:
        break;
    }
    if (request.page.isEmpty())
        request.page = QLatin1String(HelpContentsPage);
    return request;
}

// ---------------------------------------------------------------------------------------------

THelpWindow::THelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    initHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing deletes the window. The QPointer in TUseHTMLHelp then becomes null, so the next
    // request builds a new window, which places itself afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    auto button = [this, bar](QToolButton *&b, const char *name) {
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        bar->addWidget(b);
    };
    button(ContentsBtn, "ContentsBtn");
    button(BackBtn, "BackBtn");
    button(ForwardBtn, "ForwardBtn");
    bar->addStretch(1);
    layout->addLayout(bar);
    HelpBrowser = new QTextBrowser(this);
    HelpBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    HelpBrowser->setOpenExternalLinks(true); // web and mail links go to the desktop
    layout->addWidget(HelpBrowser, 1);
    connect(ContentsBtn, &QToolButton::clicked, this, [this] { ShowPage(QLatin1String(HelpContentsPage)); });
    connect(BackBtn, &QToolButton::clicked, HelpBrowser, &QTextBrowser::backward);
    connect(ForwardBtn, &QToolButton::clicked, HelpBrowser, &QTextBrowser::forward);
    // The history buttons follow the browser's history. They start disabled because a new browser
    // has none.
    connect(HelpBrowser, &QTextBrowser::backwardAvailable, BackBtn, &QToolButton::setEnabled);
    connect(HelpBrowser, &QTextBrowser::forwardAvailable, ForwardBtn, &QToolButton::setEnabled);
    // The title follows each loaded page's title; retranslateUi sets only the plain title.
    connect(HelpBrowser, &QTextBrowser::sourceChanged, this, [this] {
        setWindowTitle(tr("Corvanel Help") + QStringLiteral(" - ") + HelpBrowser->documentTitle());
    });
    BackBtn->setEnabled(false);
    ForwardBtn->setEnabled(false);
    retranslateUi();
    resize(720, 560);
}

void THelpWindow::retranslateUi()
{
    setWindowTitle(tr("Corvanel Help"));
    ContentsBtn->setText(tr("Contents"));
    BackBtn->setText(tr("Back"));
    ForwardBtn->setText(tr("Forward"));
}

void THelpWindow::changeEvent(QEvent *event)
{
    // On a language change the current page is reloaded, so HelpPageInLanguage re-resolves it to
    // the French or English file. CurrentPage drops the anchor.
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // The page shown, in the new language.
        if (!HelpBrowser->source().isEmpty())
            ShowPage(CurrentPage());
    }
    QWidget::changeEvent(event);
}

void THelpWindow::showEvent(QShowEvent *event)
{
    // Placement happens once per window object, and each new window after a close places itself
    // again.
    if (!m_placed) {
        m_placed = true;
        // Where the user left it, else centred over the window it helps with; whole on a screen.
        bool kept = false;
        // kept is true only when a program settings file is named and it has a section under this
        // window's objectName, "HelpWindow".
        RunQuietly(
            [&] { kept = !ProgramIniFile.isEmpty() && ProgramSettingsIni().sectionExists(objectName()); });
        if (kept)
            RunQuietly([this] { RestoreFormState(this); });
        else
            CentreWindow(this, parentWidget() ? parentWidget() : QApplication::activeWindow());
    }
    QWidget::showEvent(event);
    // The part of the page asked for at the top, once the page is laid out at the window's size:
    // found before, it would stand where the page's pictures and the window's width moved it from.
    if (!m_anchor.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The anchor is copied and cleared before scrolling, so a later show does not
                // scroll again.
                const QString anchor = m_anchor;
                m_anchor.clear();
                HelpBrowser->scrollToAnchor(anchor);
            },
            Qt::QueuedConnection);
}

void THelpWindow::closeEvent(QCloseEvent *event)
{
    // Saves the window's state; showEvent reads it back when the next window opens.
    RunQuietly([this] { SaveFormState(this); });
    QWidget::closeEvent(event);
}

void THelpWindow::ShowPage(const QString &page)
{
    const QUrl url(Prefix + HelpPageInLanguage(page, UiLanguage::active()));
    // A hidden window keeps the fragment for showEvent. A visible one gets an empty m_anchor
    // because setSource itself scrolls to the fragment.
    m_anchor = isVisible() ? QString() : url.fragment(); // a shown window scrolls at once
    HelpBrowser->setSource(url);
}

QString THelpWindow::CurrentPage() const
{
    // The fragment is dropped, and sources outside the help prefix come back whole.
    QString source = HelpBrowser->source().toString(QUrl::RemoveFragment);
    if (!source.startsWith(Prefix))
        return source;
    source = source.mid(Prefix.size());
    return source.startsWith(FrenchFolder) ? source.mid(FrenchFolder.size()) : source;
}

// ---------------------------------------------------------------------------------------------

TUseHTMLHelp::TUseHTMLHelp()
{
    setObjectName(QStringLiteral("UseHTMLHelp"));
    // An application-wide filter, so every widget's key presses pass through eventFilter first.
    qApp->installEventFilter(this);
}

TUseHTMLHelp::~TUseHTMLHelp()
{
    // The application object may already be gone when the handler is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    delete m_window;
}

bool TUseHTMLHelp::HelpHandler(int command, const QVariant &data, bool &callHelp)
{
    callHelp = false;
    const HelpRequest request = RouteHelpCommand(command, data);
    if (request.close) {
        if (m_window)
            m_window->close();
        return true;
    }
    // Over a modal window the help window belongs to it, so that it can be used meanwhile.
    QWidget *owner = QApplication::activeModalWidget();
    // The help window can itself be the modal widget; it is never made its own parent.
    if (owner == m_window)
        owner = nullptr;
    if (!m_window) {
        m_window = new THelpWindow(owner);
    } else if (m_window->parentWidget() != owner) {
        // Qt::Window keeps it a separate top-level window under the modal owner. setParent hides
        // the widget, so the show() below is needed.
        m_window->setParent(owner, Qt::Window);
    }
    // The page is set before show(), so a hidden or new window defers the anchor scroll to
    // showEvent.
    m_window->ShowPage(request.page);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

bool TUseHTMLHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        // F1 inside the help window is left to normal handling.
        if (widget->window() != m_window) {
            bool callHelp = true;
            // The order is context number, then keyword, then the contents page.
            if (const int context = HelpContextOf(widget))
                HelpHandler(HelpContext, context, callHelp);
            else if (const QString keyword = HelpKeywordOf(widget); !keyword.isEmpty())
                HelpHandler(HelpKey, keyword, callHelp);
            else
                HelpHandler(HelpContents, QVariant(), callHelp);
            // The F1 press is consumed, so the focused widget never receives it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void InstallHelpHandler()
{
    // Calling it again keeps the existing handler.
    if (!UseHTMLHelp)
        UseHTMLHelp = new TUseHTMLHelp;
}

void RemoveHelpHandler()
{
    try {
        delete UseHTMLHelp;
    } catch (...) {
        // ignored: the program is ending
    }
    // Reset after the delete, so a later InstallHelpHandler or ApplicationHelpCommand creates a
    // fresh handler.
    UseHTMLHelp = nullptr;
}

void ApplicationHelpCommand(int command, const QVariant &data)
{
    InstallHelpHandler();
    bool callHelp = true;
    UseHTMLHelp->HelpHandler(command, data, callHelp);
}

} // namespace corvanel
