#pragma once
// Help: the user guide is a set of HTML pages built into the program (resources under
// ":/help"), shown in a help window inside the program. The application's help handler takes
// the help commands of the windows (F1, Help > "Contents") and maps each to a page:
//
//   context (1) and context pop-up (8)  the page of the context number
//   quit (2)                            close the help window
//   key (257)                           the page of the keyword, else the contents page
//   any other (contents 3 among them)   the contents page
//
// Windows carry help context numbers (the main window 120) or keywords, and so do parts of a
// window (the panes of the main window); a widget may carry its own in the dynamic property
// "helpContext". F1 in any window asks for the help of the focused widget.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace corvanel
{

enum HelpCommand { HelpContext = 1, HelpQuit = 2, HelpContents = 3, HelpContextPopup = 8, HelpKey = 257 };

// The contents page of the user guide.
inline constexpr const char *HelpContentsPage = "index.html";

// The page of a context number; '' when no page has that number.
QString HelpPageForContext(int context);
// The page a keyword names (a page's name without ".html", optionally followed by "#" and the
// anchor of a part of the page, e.g. "document#find"); '' when none.
QString HelpPageForKeyword(const QString &keyword);
// The page in an interface language (UiLanguage numbers): the French page ("fr/page.html")
// when there is one, else the page itself.
QString HelpPageInLanguage(const QString &page, int language);
// The help context of a widget: the "helpContext" property of the widget or its nearest parent
// that has one, else the context number of the part of its window it is in (the panes of the
// main window have pages of their own) or of its window; 0 when none.
int HelpContextOf(const QWidget *widget);
// The keyword of the part of a window, or of a window, without a context number (its page);
// '' when none.
QString HelpKeywordOf(const QWidget *widget);

// What a help command asks for: a page to show, or the help window closed.
struct HelpRequest {
    bool close = false;
    QString page; // a page of the guide, e.g. "main-window.html"
};
HelpRequest RouteHelpCommand(int command, const QVariant &data);

// The help window: a browser over the pages of the guide.
class THelpWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit THelpWindow(QWidget *parent = nullptr);

    QTextBrowser *HelpBrowser = nullptr;
    QToolButton *ContentsBtn = nullptr;
    QToolButton *BackBtn = nullptr;
    QToolButton *ForwardBtn = nullptr;

    // Shows a page of the guide ("main-window.html", or with an anchor "page.html#part").
    void ShowPage(const QString &page);
    // The page shown, without the resource prefix ("main-window.html").
    QString CurrentPage() const;

  protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void retranslateUi();
    bool m_placed = false;
    QString m_anchor; // the part of the page shown, brought to the top once the window is laid out
};

// The application's help handler. It also sees every F1 key press of the program.
class TUseHTMLHelp : public QObject
{
    Q_OBJECT
  public:
    TUseHTMLHelp();
    ~TUseHTMLHelp() override;

    // Handles a help command: callHelp is set false (nothing else handles it) and the result
    // is true (handled).
    bool HelpHandler(int command, const QVariant &data, bool &callHelp);
    // The help window, once a page was shown; nullptr after it was closed.
    THelpWindow *HelpWindow() const { return m_window; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QPointer<THelpWindow> m_window;
};

// The handler of the running program: created and installed by InstallHelpHandler (at start-up,
// once the application object exists), removed and freed by RemoveHelpHandler.
extern TUseHTMLHelp *UseHTMLHelp;
void InstallHelpHandler();
void RemoveHelpHandler();
// Sends a help command to the installed handler (installing it when missing).
void ApplicationHelpCommand(int command, const QVariant &data = QVariant());

} // namespace corvanel
