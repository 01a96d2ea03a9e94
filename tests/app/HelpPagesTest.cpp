// The user guide as the program shows it: F1 pressed in every window a researcher opens shows
// the guide's page about that window (at the part about it when the page covers several
// windows), in French when the interface is French; and every page of the guide, in both
// languages, is whole: its links, anchors and pictures lead somewhere.

#include "analysis/agreement/ui/CoderStat.h"
#include "analysis/compute/ui/ComputeVarDlg.h"
#include "analysis/cooccurrence/ui/Dendrogram.h"
#include "analysis/correspondence/ui/PcoDlg.h"
#include "analysis/freqchart/ui/ChartEditor.h"
#include "analysis/freqchart/ui/ChartOptionsDlg.h"
#include "analysis/freqchart/ui/GraphDlg.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "analysis/frequency/ui/CodeListDlg.h"
#include "analysis/heatmap/ui/HeatMapDlg.h"
#include "analysis/heatmap/ui/HeatmapScaleDlg.h"
#include "analysis/heatmap/ui/HitDlg.h"
#include "analysis/maps/ui/MapView.h"
#include "analysis/maps/ui/OpChartDlg.h"
#include "analysis/sequences/ui/CodeSequenceForm.h"
#include "platform/richtext/RichEditor.h"
#include "store/base/Globals.h"
#include "store/base/ui/Progress2.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/project/ui/ProjectProp.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "store/users/ui/NewUserDlg.h"
#include "store/users/ui/UserLogDlg.h"
#include "support/GrabUtil.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/ImportAccessDlg.h"
#include "workspace/cases/ui/ImportExcelForm.h"
#include "workspace/cases/ui/NewDlg.h"
#include "workspace/cases/ui/NewFileForm.h"
#include "workspace/cases/ui/NewRecordDlg.h"
#include "workspace/cases/ui/SimpleQuery.h"
#include "workspace/cases/ui/VariablesGrid.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/codebook/ui/EditCodeDlg.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/coding/ui/SegmentDialogs.h"
#include "workspace/document/ui/FindDialog.h"
#include "workspace/document/ui/FormatDialogs.h"
#include "workspace/document/ui/SpellDialogs.h"
#include "workspace/handover/ui/CADialog.h"
#include "workspace/main/ui/IntroScreen.h"
#include "workspace/main/ui/Main.h"
#include "workspace/merge/ui/MergeDlg.h"
#include "workspace/merge/ui/MergedHitDlg.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/program/UiLanguage.h"
#include "workspace/program/ui/Intro.h"
#include "workspace/program/ui/SettingDlg.h"
#include "workspace/program/ui/UseHTMLHelp.h"
#include "workspace/program/ui/WebUpdateDlg.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/ReportDlg.h"
#include "workspace/retrieval/ui/SearchDlg.h"
#include "workspace/retrieval/ui/SegmentationDlg.h"
#include "workspace/variables/ui/DelVarDlg.h"
#include "workspace/variables/ui/SetNameDlg.h"
#include "workspace/variables/ui/VarPropertiesDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

// Each test in the HelpPages fixture first builds the whole program in a temporary folder: the
// program's global folders, language and ini file are set, the sample project is copied, TMain and
// the windows kept for the whole run are made, the project is opened, and the help handler is
// installed last. TearDown undoes this: it closes the help window before removing the handler,
// then destroys the main window and clears the globals that pointed into it. windowCases pairs
// each window's object name with its page and a factory, and the tests press F1 through pressF1
// and compare the help browser's source with "qrc:/help/", the language folder and the page.
// Anchors are checked in the page's own text, read by pageText (an empty string when the resource
// cannot be opened, which then fails the anchor check rather than the read) and searched by
// hasAnchor. The last test, which needs no fixture, uses the same two helpers to follow every link
// and picture of every page.
QString pageText(const QString &resource)
{
    QFile f(resource);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Whether a page of the guide has the named anchor.
bool hasAnchor(const QString &html, const QString &anchor)
{
    // The anchor is escaped so that its characters match only themselves: a dot in an anchor
    // matches only a dot, not any character.
    const QString name = QRegularExpression::escape(anchor);
    // Two forms count as a part of a page: an <a> tag with a name or id attribute, or a heading h1
    // to h6 with an id. The value must be in double quotes, and the tag name must be followed by a
    // space.
    return QRegularExpression(QStringLiteral("<a [^>]*(name|id)=\"%1\"").arg(name)).match(html).hasMatch() ||
           QRegularExpression(QStringLiteral("<h[1-6] [^>]*id=\"%1\"").arg(name)).match(html).hasMatch();
}

// The program as its start-up assembles it, on a copy of the sample project.
class HelpPages : public ::testing::Test
{
  protected:
    // The ini file, the copied project and the tmp folder all live here, and are removed when the
    // fixture is destroyed, which happens after TearDown.
    QTemporaryDir dir;
    // Owns the main window, and the global Main points at the same object. TearDown resets this
    // owner before clearing Main.
    std::unique_ptr<TMain> main;

    void SetUp() override
    {
        // The ini file and the program and project folders all point into the temporary folder, so
        // each test works on its own copy.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        // The tmp folder is made before TempFolder names it, and it ends in a slash like the other
        // folders.
        QDir(dir.path()).mkpath("tmp");
        TempFolder = dir.filePath("tmp") + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        // Each test starts in English, whatever language the previous test left active.
        UiLanguage::activate(UiLanguage::English);
        // The ini file, with its security section and CRLF line endings, is written before the
        // main window is made.
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        // These are the five files of the sample project. Each copy is made owner-writable, so the
        // project can be written even when the sample files are read-only.
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"}) {
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
            QFile(dir.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        // The main window is published in the global Main before the kept windows are made with it
        // as their parent.
        main = std::make_unique<TMain>();
        Main = main.get();
        // These windows are kept for the whole run and are reached through globals. Their parent
        // is the main window, so they are destroyed with it.
        CaseDescForm = new TCaseDescForm(main.get());
        SimpleQuery = new TSimpleQuery(main.get());
        SearchDlg = new TSearchDlg(main.get());
        SegmentationDlg = new TSegmentationDlg(main.get());
        CodeRetrieveDlg = new TCodeRetrieveDlg(main.get());
        main->resize(1024, 768);
        main->show();
        // The window is shown and activated, and pending events are run, before the project opens,
        // as at start-up.
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(dir.filePath("SAMPLE.lpj"));
        // A fatal failure in SetUp stops gtest from running the test body.
        ASSERT_TRUE(DM.Table1.isOpen());
        // The help handler is installed last, once the project is open; F1 reaches the guide only
        // through it.
        InstallHelpHandler();
    }

    void TearDown() override
    {
        // The help window is closed, and its deferred deletion is run, while the handler is still
        // installed; only then is the handler removed.
        ApplicationHelpCommand(HelpQuit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RemoveHelpHandler();
        // The interface language is put back to English for whatever runs next.
        UiLanguage::activate(UiLanguage::English);
        if (main)
            main->close();
        // Destroying the main window also destroys the kept windows it parents. Their globals are
        // nulled here so that no later test sees them.
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        SimpleQuery = nullptr;
        SearchDlg = nullptr;
        SegmentationDlg = nullptr;
        CodeRetrieveDlg = nullptr;
        // The project and folder names are cleared as well, so the next SetUp starts from none.
        ProjectFileName.clear();
        ProgramIniFile.clear();
        TempFolder.clear();
        QCoreApplication::processEvents();
    }

    // Presses F1 in a control of the window, as the user does, and gives the address the help
    // window then shows ('' when none is shown).
    static QString pressF1(QWidget *window)
    {
        // The target defaults to the window itself. For TMain the list of inner controls is left
        // empty, so F1 goes to the whole window.
        QWidget *target = window;
        // The panes of the main window have pages of their own: F1 on the window itself there.
        const QList<QWidget *> inner =
            qobject_cast<TMain *>(window) ? QList<QWidget *>() : window->findChildren<QWidget *>();
        // The first visible control that takes focus, in the order findChildren gives, receives
        // the key.
        for (QWidget *w : inner) {
            if (w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
                target = w;
                break;
            }
        }
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F1);
        // The result is empty when no help window exists or when it is hidden.
        const THelpWindow *help = UseHTMLHelp->HelpWindow();
        return help && help->isVisible() ? help->HelpBrowser->source().toString() : QString();
    }
};

// The names of the open project's variables, in their order.
QStringList variableNames()
{
    // Null entries in VarList are skipped, so the list can be shorter than VarList.
    QStringList names;
    for (const VariableRef &v : VarList)
        if (v)
            names << v->Name;
    return names;
}

// One row of the window table. The page is relative to the language folder, and an optional part
// follows '#'.
struct WindowCase {
    const char *window;                     // the window's object name
    const char *page;                       // its part of the guide
    std::function<QWidget *(TMain &)> open; // opens it over the main window
};

// Every window a researcher opens. The main window and the windows the program keeps for the
// whole run are shown; the others are made the way their commands make them.
std::vector<WindowCase> windowCases()
{
    // Each factory lambda is wrapped as a std::function of the same signature, to fill the open
    // field.
    auto make = [](auto factory) { return std::function<QWidget *(TMain &)>(factory); };
    // The object name in each row must equal the objectName of the window the factory returns,
    // which the test asserts.
    return {
        {"Main", "main-window.html", make([](TMain &m) -> QWidget * { return &m; })},
        {"IntroScreen", "main-window.html#start",
         make([](TMain &m) -> QWidget * { return new TIntroScreen(&m); })},
        {"Intro", "main-window.html#about", make([](TMain &m) -> QWidget * { return new TIntro(&m); })},
        {"WebUpdateDlg", "main-window.html#update",
         make([](TMain &m) -> QWidget * { return new TWebUpdateDlg(&m); })},
        {"Progress2", "main-window.html#progress",
         make([](TMain &m) -> QWidget * { return new TProgress2(&m); })},
        {"KeepNote", "notes.html", make([](TMain &m) -> QWidget * {
             // The window is opened through the menu action, as the user does, and the global
             // KeepNote then points to it.
             m.Command("Notes1")->trigger(); // Project > Notes...
             // Text is typed only when the memo is empty. The note window is kept between the
             // English and French passes, so the French pass finds the text already there and does
             // not add it twice.
             if (KeepNote && KeepNote->Memo1->document()->isEmpty())
                 QTest::keyClicks(KeepNote->Memo1,
                                  QStringLiteral("Interviews of the East: ask again about work."));
             return KeepNote;
         })},
        {"NewDlg", "new-project.html", make([](TMain &m) -> QWidget * { return new TNewDlg(&m); })},
        {"NewFileForm", "variable-definitions.html",
         make([](TMain &m) -> QWidget * { return new TNewFileForm(&m); })},
        {"ValueEditForm", "variable-definitions.html#values",
         make([](TMain &m) -> QWidget * { return new TValueEditForm(&m); })},
        {"VarPropertiesDlg", "variable-definitions.html#editor", make([](TMain &m) -> QWidget * {
             // The labels for EDUCATION are loaded, so the window shows a variable's content when
             // F1 is pressed.
             auto *d = new TVarPropertiesDlg(&m);
             d->LoadLabels(QStringLiteral("EDUCATION"));
             return d;
         })},
        {"SetNameDlg", "variable-definitions.html#rename",
         make([](TMain &m) -> QWidget * { return new TSetNameDlg(&m); })},
        {"DelVarDlg", "variable-definitions.html#delete", make([](TMain &m) -> QWidget * {
             auto *d = new TDelVarDlg(&m);
             // The list of variables to delete is filled with the open project's names, in their
             // order.
             d->SrcList->addItems(variableNames());
             return d;
         })},
        {"SettingDlg", "settings.html", make([](TMain &m) -> QWidget * {
             auto *d = new TSettingDlg(&m);
             // The window is filled from the current program settings.
             d->LoadFrom(ProgramSettings);
             return d;
         })},
        {"ProjectProp", "project-properties.html", make([](TMain &m) -> QWidget * {
             auto *d = new TProjectProp(&m);
             d->LoadProperties();
             d->PageControl1->setCurrentIndex(1); // the users
             return d;
         })},
        {"NewUserDlg", "project-properties.html#user",
         make([](TMain &m) -> QWidget * { return new TNewUserDlg(&m); })},
        {"UserLogDlg", "project-properties.html#log-on",
         make([](TMain &m) -> QWidget * { return new TUserLogDlg(&m); })},
        {"EditCodeDlg", "codebook.html", make([](TMain &m) -> QWidget * {
             // Initialize is called after construction, with the main window's codes and code
             // list.
             auto *d = new TEditCodeDlg(m.Codes, m.CodeList, false, &m);
             d->Initialize();
             return d;
         })},
        {"FindCode", "codebook.html#find", make([](TMain &m) -> QWidget * { return new TFindCodeDlg(&m); })},
        {"SelectTreeForm", "codebook.html#selection", make([](TMain &m) -> QWidget * {
             auto *d = new TSelectTreeForm(m.Codes, &m);
             // Asked for the codes of a list that holds two of them.
             const QStringList names = m.Codes->codeNames();
             // This list parallels names: true only for Work and Negative. For names {Family,
             // Work, Negative}, checked is {false, true, true}.
             QList<bool> checked;
             for (const QString &name : names)
                 checked << (name == QLatin1String("Work") || name == QLatin1String("Negative"));
             d->LoadItems(names, checked, QRect());
             return d;
         })},
        {"NewRecordDlg", "cases.html#add",
         make([](TMain &m) -> QWidget * { return new TNewRecordDlg(variableNames(), &m); })},
        {"CaseDescForm", "cases.html#descriptor", make([](TMain &) -> QWidget * { return CaseDescForm; })},
        {"CommentDlg", "coding.html#comment", make([](TMain &m) -> QWidget * {
             auto *d = new TCommentDlg(&m);
             // A comment text is set so the window shows content.
             d->setCommentText(QStringLiteral("Said twice, once in anger."));
             return d;
         })},
        {"ResizeDlg", "coding.html#resize", make([](TMain &m) -> QWidget * {
             auto *d = new TResizeDlg(&m);
             d->setCode(QStringLiteral("Work"));
             return d;
         })},
        {"DelCodeDlg", "coding.html#remove", make([](TMain &m) -> QWidget * {
             auto *d = new TDelCodeDlg(&m);
             d->setRows({QStringLiteral("Work"), QStringLiteral("Family"), QStringLiteral("Negative")}, true);
             return d;
         })},
        {"RecodeDlg", "coding.html#recode", make([](TMain &m) -> QWidget * {
             auto *d = new TRecodeDlg(&m);
             // All code names are offered, with Work as the current one.
             d->setCodes(m.Codes->codeNames(), QStringLiteral("Work"));
             return d;
         })},
        {"FindDialog2", "document.html#find",
         make([](TMain &m) -> QWidget * { return new TFindDialog(false, &m); })},
        {"FindDialog", "document.html#find",
         make([](TMain &m) -> QWidget * { return new TFindDialog(true, &m); })},
        {"SpellCheckDlg", "document.html#spelling", make([](TMain &m) -> QWidget * {
             auto *d = new TSpellCheckDlg(m.TheMemo, &m);
             // The window as it shows a word of the sample the dictionary lacks.
             if (UiLanguage::active() == UiLanguage::French) {
                 ReloadSpellChecker();
                 m.TheMemo->moveCursor(QTextCursor::Start);
                 d->next();
             }
             return d;
         })},
        {"SpellSettingDlg", "document.html#spelling-setting",
         make([](TMain &m) -> QWidget * { return new TSpellSettingDlg(&m); })},
        {"ParagraphDlg", "document.html#paragraph",
         make([](TMain &m) -> QWidget * { return new TParagraphDlg(m.TheMemo->textCursor(), &m); })},
        {"BorderDlg", "document.html#borders",
         make([](TMain &m) -> QWidget * { return new TBorderDlg(m.TheMemo->textCursor(), &m); })},
        {"TabStopsDlg", "document.html#tabs",
         make([](TMain &m) -> QWidget * { return new TTabStopsDlg(m.TheMemo->textCursor(), &m); })},
        {"BulletsDlg", "document.html#bullets",
         make([](TMain &m) -> QWidget * { return new TBulletsDlg(m.TheMemo->textCursor(), &m); })},
        {"SimpleQuery", "case-filter.html", make([](TMain &) -> QWidget * { return SimpleQuery; })},
        {"SearchDlg", "retrieval.html#text", make([](TMain &) -> QWidget * { return SearchDlg; })},
        {"SegmentationDlg", "retrieval.html#section",
         make([](TMain &) -> QWidget * { return SegmentationDlg; })},
        {"CodeRetrieveDlg", "retrieval.html#coding",
         make([](TMain &) -> QWidget * { return CodeRetrieveDlg; })},
        {"ReportDlg", "retrieval.html#report",
         make([](TMain &m) -> QWidget * { return new TReportDlg(&m); })},
        {"CodeFreqDlg", "code-frequency.html",
         make([](TMain &m) -> QWidget * { return new TCodeFreqDlg(&m); })},
        {"CodeListDlg", "code-frequency.html#code-list",
         make([](TMain &m) -> QWidget * { return new TCodeListDlg(&m); })},
        {"GraphDlg", "frequency-chart.html", make([](TMain &m) -> QWidget * { return new TGraphDlg(&m); })},
        {"ChartOptions", "frequency-chart.html#options",
         make([](TMain &m) -> QWidget * { return new TChartOptions(&m); })},
        {"ChartEditor", "frequency-chart.html#series",
         make([](TMain &m) -> QWidget * { return new TChartEditor(ChartData(), &m); })},
        {"PcoDLG", "correspondence-analysis.html",
         make([](TMain &m) -> QWidget * { return new TPcoDLG(&m); })},
        {"Dendrogram", "cooccurrence.html", make([](TMain &m) -> QWidget * { return new TDendrogram(&m); })},
        {"OpChartDlg", "cooccurrence.html#map-options", make([](TMain &m) -> QWidget * {
             // Both map views are first made over the main window and then moved under the dialog.
             // They are therefore destroyed with the dialog when the test deletes it, and hidden
             // so that only the dialog shows.
             auto *flat = new TMapView(false, &m);
             auto *deep = new TMapView(true, &m);
             auto *dialog = new TOpChartDlg(flat, deep, &m);
             flat->setParent(dialog);
             deep->setParent(dialog);
             flat->hide();
             deep->hide();
             return dialog;
         })},
        {"HeatMapDlg", "heatmap.html", make([](TMain &m) -> QWidget * { return new THeatMapDlg(&m); })},
        {"HeatmapScaleDlg", "heatmap.html#limits",
         make([](TMain &m) -> QWidget * { return new THeatmapScaleDlg(&m); })},
        {"HitDlg", "heatmap.html#hits", make([](TMain &m) -> QWidget * { return new THitDlg(&m); })},
        {"CoderStat", "coder-agreement.html", make([](TMain &m) -> QWidget * { return new TCoderStat(&m); })},
        {"CodeSequenceForm", "code-sequences.html",
         make([](TMain &m) -> QWidget * { return new TCodeSequenceForm(&m); })},
        {"ComputeVarDlg", "computed-variables.html",
         make([](TMain &m) -> QWidget * { return new TComputeVarDlg(&m); })},
        {"ImportExcelForm", "import.html#workbook",
         make([](TMain &m) -> QWidget * { return new TImportExcelForm(&m); })},
        {"ImportAccessDlg", "import.html#access",
         make([](TMain &m) -> QWidget * { return new TImportAccessDlg(&m); })},
        {"CADialog", "export.html", make([](TMain &m) -> QWidget * { return new TCADialog(&m); })},
        {"MergeDlg", "merge.html", make([](TMain &m) -> QWidget * { return new TMergeDlg(&m); })},
        {"MergedHitDlg", "merge.html#result",
         make([](TMain &m) -> QWidget * { return new TMergedHitDlg(&m); })},
    };
}

} // namespace

// F1 in each window shows its page, at its part of the page, in the interface language.
TEST_F(HelpPages, F1InEveryWindowShowsItsPageInTheInterfaceLanguage)
{
    // The folder is prefixed to the page in the qrc address. The suffix names the screenshot and
    // tags failure messages.
    struct Language {
        int language;
        const char *folder;
        const char *suffix;
    };
    for (const Language &l :
         {Language{UiLanguage::English, "", "en"}, Language{UiLanguage::French, "fr/", "fr"}}) {
        // Events are run after the switch, so windows already shown take up the new language
        // before the cases start.
        UiLanguage::activate(l.language);
        QCoreApplication::processEvents();
        for (const WindowCase &c : windowCases()) {
            // windowCases is called anew in each pass, so each factory runs once per language.
            QWidget *window = c.open(*main);
            ASSERT_NE(window, nullptr) << c.window;
            // A mismatch here means the row and its window do not belong together, so the case
            // stops before F1.
            ASSERT_EQ(window->objectName(), QLatin1String(c.window));
            // Windows made by a factory are deleted after use. The main window, the kept windows
            // and KeepNote, which the menu command made and a global keeps, are only hidden.
            const bool own = window != main.get() && window != CaseDescForm && window != SimpleQuery &&
                             window != SearchDlg && window != SegmentationDlg && window != CodeRetrieveDlg &&
                             window != KeepNote;
            window->show();
            window->activateWindow();
            QCoreApplication::processEvents();
            // When a screenshot is asked for, it is named by window and language, for example
            // help-NewDlg-fr.
            testutil::grabIfAsked(*window, QStringLiteral("help-%1-%2").arg(c.window, l.suffix));

            const QString shown = pressF1(window);
            // For example, FindCode in French expects "qrc:/help/fr/codebook.html#find".
            const QString expected = QStringLiteral("qrc:/help/") + l.folder + c.page;
            EXPECT_EQ(shown.toStdString(), expected.toStdString()) << c.window << " (" << l.suffix << ")";
            // The part the address names is on the page shown.
            const QString anchor = QUrl(expected).fragment();
            if (!anchor.isEmpty()) {
                const QString html = pageText(QStringLiteral(":/help/") + l.folder +
                                              QString::fromLatin1(c.page).section(QLatin1Char('#'), 0, 0));
                EXPECT_TRUE(hasAnchor(html, anchor))
                    << c.window << " #" << anchor.toStdString() << " " << l.suffix;
            }
            // Beyond the address, the browser must show some text, not a blank page.
            const THelpWindow *help = UseHTMLHelp->HelpWindow();
            ASSERT_NE(help, nullptr);
            EXPECT_FALSE(help->HelpBrowser->toPlainText().trimmed().isEmpty()) << c.window;
            // The fixture owns the main window, so it is neither hidden nor deleted.
            if (window == main.get())
                continue;
            window->hide();
            if (own)
                delete window;
            // Events are run after each window is hidden or deleted, before the next case opens.
            QCoreApplication::processEvents();
        }
    }
}

// F1 in each pane of the main window shows the guide's page about that pane, in the interface
// language, not the page about the whole window.
TEST_F(HelpPages, F1InEachPaneOfTheMainWindowShowsThePageAboutThePane)
{
    struct Pane {
        const char *name;
        QWidget *control; // where the focus is
        const char *page;
    };
    // The cases pane is whichever of RecordList and DBGrid1 is visible.
    QWidget *cases = main->RecordList->isVisible() ? static_cast<QWidget *>(main->RecordList) : main->DBGrid1;
    // The expected pages are relative to the language folder, as in the window table.
    const Pane panes[] = {
        {"CASES", cases, "cases.html"},
        {"VARIABLES", main->DataGrid, "cases.html#values"},
        {"CODES", main->CodeList, "codebook.html"},
        {"DOCUMENT", main->TheMemo, "document.html"},
    };
    // Each pair gives the language and its qrc folder, "" or "fr/".
    for (const auto &[language, folder] :
         {std::pair{UiLanguage::English, ""}, std::pair{UiLanguage::French, "fr/"}}) {
        UiLanguage::activate(language);
        QCoreApplication::processEvents();
        for (const Pane &p : panes) {
            // Focus and key presses need a visible control, so a hidden pane stops that case.
            ASSERT_TRUE(p.control->isVisible()) << p.name;
            p.control->setFocus();
            QTest::keyClick(p.control, Qt::Key_F1);
            const THelpWindow *help = UseHTMLHelp->HelpWindow();
            ASSERT_NE(help, nullptr) << p.name;
            // For example, the VARIABLES pane in French expects "qrc:/help/fr/cases.html#values".
            EXPECT_EQ(help->HelpBrowser->source().toString().toStdString(),
                      (QStringLiteral("qrc:/help/") + folder + p.page).toStdString())
                << p.name;
            const QString anchor = QUrl(QString::fromLatin1(p.page)).fragment();
            if (!anchor.isEmpty()) {
                const QString html = pageText(QStringLiteral(":/help/") + folder +
                                              QString::fromLatin1(p.page).section(QLatin1Char('#'), 0, 0));
                EXPECT_TRUE(hasAnchor(html, anchor)) << p.name << " #" << anchor.toStdString();
            }
        }
    }
}

// F1 in a window whose part of the guide lies down its page shows that part at the top of the
// help window, not the top of the page: the code list's part of the code frequency page.
TEST_F(HelpPages, F1ShowsThePartOfThePageAtTheTop)
{
    for (const int language : {UiLanguage::English, UiLanguage::French}) {
        UiLanguage::activate(language);
        // Closing the help window and running its deferred deletion means the next F1 builds it
        // anew, which is the case where scrolling to the part must still work.
        ApplicationHelpCommand(HelpQuit); // the help window opens anew, as at the first F1
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        auto *list = new TCodeListDlg(main.get());
        list->show();
        QCoreApplication::processEvents();
        // endsWith accepts the address in both language folders.
        EXPECT_TRUE(pressF1(list).endsWith(QStringLiteral("code-frequency.html#code-list")));
        QCoreApplication::processEvents();
        THelpWindow *help = UseHTMLHelp->HelpWindow();
        ASSERT_NE(help, nullptr);
        const QTextBrowser *browser = help->HelpBrowser;
        // The part's heading stands at the top of the view (or as near as the end of the page
        // lets it).
        const QString heading = language == UiLanguage::French ? QStringLiteral("La liste des codes")
                                                               : QStringLiteral("The code list");
        const QTextCursor at = browser->document()->find(heading);
        ASSERT_FALSE(at.isNull());
        // cursorRect is measured in the browser's viewport, so 0 means the heading's line is at
        // the top of the view.
        const int top = browser->cursorRect(at).top();
        const QScrollBar *bar = browser->verticalScrollBar();
        // The heading passes when it lies within three text lines of the top; with 16-pixel lines,
        // that is a top from 0 to 47. It also passes when the view is scrolled to its end, where a
        // part near the bottom of the page cannot rise further.
        EXPECT_TRUE(top >= 0 && (top < 3 * browser->fontMetrics().height() || bar->value() == bar->maximum()))
            << "the heading at " << top << " px, scrolled " << bar->value() << " of " << bar->maximum();
        // The name is completed with the language's number, not with en or fr.
        testutil::grabIfAsked(*help, QStringLiteral("help-code-list-%1").arg(language));
        // The dialog is deleted in each pass, so the second language starts with none open.
        delete list;
    }
}

// The editor of a document row of the add-case window opens from the grid (F2); F1 there shows
// the part of the guide about adding cases.
TEST_F(HelpPages, F1InTheTextEditorOfANewCaseShowsTheAddCasePart)
{
    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    // Document and memo rows come from the open project's variables.
    TNewRecordDlg dialog(variableNames(), main.get());
    dialog.show();
    // The document row is the first row whose value column mentions F2. textRow stays -1 when no
    // row does.
    int textRow = -1;
    for (int row = 0; row < dialog.NewGrid->rowCount(); ++row) {
        const QTableWidgetItem *value = dialog.NewGrid->item(row, 1);
        if (value && value->text().contains(QStringLiteral("F2"))) {
            textRow = row;
            break;
        }
    }
    ASSERT_GE(textRow, 0) << "the sample project has a document variable";
    // The value cell of that row is made current and the grid takes focus, so F2 acts on that row.
    dialog.NewGrid->setCurrentCell(textRow, 1);
    dialog.NewGrid->setFocus();
    QString shown;
    // F2 opens a modal editor whose event loop blocks keyClick until the editor closes. The zero
    // timer runs inside that loop, presses F1 in the editor and closes it, so keyClick returns.
    // When the active modal widget is not TextRowEditor, nothing is pressed, shown stays empty,
    // and the expectation fails.
    QTimer::singleShot(0, [&] {
        QWidget *editor = QApplication::activeModalWidget();
        if (!editor || editor->objectName() != QLatin1String("TextRowEditor"))
            return;
        testutil::grabIfAsked(*editor, QStringLiteral("help-TextRowEditor-fr"));
        shown = pressF1(editor);
        editor->close();
    });
    QTest::keyClick(dialog.NewGrid, Qt::Key_F2);
    EXPECT_EQ(shown.toStdString(), "qrc:/help/fr/cases.html#add");
}

// Every page of the guide has its French page and the other way round; each page has a title and
// at least one picture, and its links, anchors and pictures all lead to something that exists;
// the French pages show the windows in French.
TEST(HelpGuide, EveryPageIsInBothLanguagesAndNothingItLinksToIsMissing)
{
    // HelpPageForKeyword is expected to map the keyword "index" to "index.html".
    EXPECT_EQ(HelpPageForKeyword("index"), "index.html"); // the guide's resources are in
    QStringList english, french;
    // Each path is cut after ":/help/": ":/help/fr/notes.html" gives "fr/notes.html".
    for (QDirIterator it(":/help", {"*.html"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString page = it.next().mid(QStringLiteral(":/help/").size());
        (page.startsWith("fr/") ? french : english) << page;
    }
    english.sort();
    french.sort();
    ASSERT_GE(english.size(), 26);
    // Removing "fr/" (three characters) makes both sorted lists hold bare names. A page that lacks
    // its counterpart, in either language, then shows as a difference between the joined lists.
    for (QString &page : french)
        page = page.mid(3);
    EXPECT_EQ(english.join(" ").toStdString(), french.join(" ").toStdString());

    // The expressions are static, so each is built once.
    static const QRegularExpression title("<title>([^<]+)</title>");
    static const QRegularExpression link("href=\"([^\"]*)\"");
    static const QRegularExpression picture("<img [^>]*src=\"([^\"]*)\"");
    QStringList broken;
    for (const QString &folder : {QString(), QStringLiteral("fr/")}) {
        // Each English name is checked in both folders. A page only in French was already caught
        // by the comparison of the lists.
        for (const QString &name : english) {
            const QString page = folder + name;
            const QString html = pageText(":/help/" + page);
            ASSERT_FALSE(html.isEmpty()) << page.toStdString();
            EXPECT_TRUE(title.match(html).hasMatch()) << page.toStdString();
            // The index page alone may have no picture.
            if (name != QLatin1String("index.html")) {
                EXPECT_TRUE(picture.match(html).hasMatch()) << page.toStdString() << " has no picture";
            }
            // Relative links resolve against the page's address: "codebook.html#find" on
            // "qrc:/help/fr/notes.html" gives "qrc:/help/fr/codebook.html#find".
            const QUrl base(QStringLiteral("qrc:/help/") + page);
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // External links are not followed. The "http" prefix covers https too.
                if (target.startsWith("http") || target.startsWith("mailto:"))
                    continue;
                const QUrl to = base.resolved(QUrl(target));
                // The resolved path becomes a resource path, for example
                // ":/help/fr/codebook.html".
                const QString file = ":" + to.path();
                if (!QFile::exists(file))
                    broken << page + " -> " + target;
                else if (to.hasFragment() && !hasAnchor(pageText(file), to.fragment()))
                    broken << page + " -> " + target + " (no such part)";
                else if (folder.isEmpty() == to.path().startsWith("/help/fr/") && file.endsWith(".html"))
                    broken << page + " -> " + target + " (a page in the other language)";
            }
            for (auto it = picture.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // Pictures resolve against the page like links. A French page's picture must lie
                // under /help/fr/.
                const QString file = base.resolved(QUrl(target)).path();
                if (!QFile::exists(":" + file))
                    broken << page + " -> " + target;
                else if (!folder.isEmpty() && !file.startsWith("/help/fr/"))
                    broken << page + " -> " + target + " (a picture of the English interface)";
            }
        }
    }
    // All broken links and pictures are collected and reported at once, one per line.
    EXPECT_TRUE(broken.isEmpty()) << broken.join("\n").toStdString();
}
