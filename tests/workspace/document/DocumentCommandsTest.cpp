// The document pane's commands on a copy of the sample project, driven as a user would: the
// clipboard and undo commands against the mark guard, the document popup, find and replace moving
// on through the cases (read-only documents included), import, export read back by LibreOffice,
// and print read back by pdftotext.

#include "workspace/document/ui/DocumentCommands.h"
#include "CodingLister.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/spell/SpellChecker.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/LanguageCheck.h"
#include "support/PromptsScript.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/coding/MarginLayout.h"
#include "workspace/coding/ui/CodeMargin.h"
#include "workspace/document/DocumentSearch.h"
#include "workspace/document/ui/DocumentToolbars.h"
#include "workspace/document/ui/FindDialog.h"
#include "workspace/document/ui/FormatDialogs.h"
#include "workspace/document/ui/SpellDialogs.h"
#include "workspace/document/ui/SpellUnderline.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ui/OutputServices.h"
#include "workspace/program/MainState.h"
#include "workspace/program/UiLanguage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvanel;

// PrintTo sits in Qt's namespace so that googletest's argument-dependent lookup finds it for
// QString. Failed EXPECT_EQ checks on texts then print them as quoted readable strings instead of
// raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

// Runs act on the next modal window of type W once it shows.
template <typename W> void whenShown(std::function<void(W *)> act)
{
    // The timer has no parent and deletes itself once it has found its window. Polling every 20 ms
    // works because the modal window's own event loop keeps running timers while the command that
    // opened it is blocked in that loop.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The timer and act are captured by value because whenShown returns before the window appears,
    // so the std::function must outlive this call.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Only the active modal window is looked at, and only if it is a W. Message boxes and
        // other windows leave the timer polling.
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // The timer is stopped before act runs. act may click buttons that spin nested event
            // loops, and the timer must not fire into act a second time.
            timer->stop();
            // deleteLater defers the deletion to the event loop, so the lambda that is running now
            // is not destroyed under itself.
            timer->deleteLater();
            act(w);
        }
    });
    // If no W ever shows, the timer keeps polling for the rest of the process; act runs at most
    // once.
    timer->start();
}

bool haveProgram(const QString &name)
{
    // An empty path means the program is not on PATH. Tests that need soffice or pdftotext skip on
    // this.
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Returns a null array on any failure and a non-null array, possibly empty, on success, so callers
// test isNull rather than isEmpty.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A UTF-8 C locale makes the tools write UTF-8 whatever the user's locale is, so their output
    // can be read with QString::fromUtf8.
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("LANG", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // 300000 ms is five minutes. A timeout, a crash or a nonzero exit code all give the null
    // result.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    QByteArray out = p.readAllStandardOutput();
    // A run that succeeds but writes nothing may yield a null array, which is turned into "" so it
    // is not mistaken for a failure.
    return out.isNull() ? QByteArray("") : out;
}

// Lines with their blanks folded, empty lines left out: how two tools' texts are compared.
QStringList foldedLines(const QString &text)
{
    QStringList out;
    // Any run of CR and LF characters splits, so CRLF endings and blank lines both give pieces
    // that are dropped below when empty.
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        // simplified trims both ends and folds inner blanks to one space, e.g. "  a\t  b " becomes
        // "a b", so tools that lay out spaces differently compare equal.
        line = line.simplified();
        // A byte-order mark at the start of a line, as a converted text file may begin with, is
        // dropped before comparing.
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

// Each test gets a fresh copy of the sample project in its own temporary folder, with the main
// window open on the first interview and the document commands installed.
class DocumentCommandsUi : public ::testing::Test
{
  protected:
    // Holds the copied project and every file the tests write; it is removed with the fixture.
    QTemporaryDir dir;
    // Records the messages, questions and errors the program shows and hands out the queued
    // answers (yes/no, file names). Tests set its answer lists before a command and read its
    // records after.
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    // Set from InstallDocumentCommands; the replace test reads its ReplaceCount.
    DocumentCommands *commands = nullptr;
    // Index of the INTERVIEW field in DM.Table1, read once the project is open; -1 until then.
    int field = -1;

    void SetUp() override
    {
        const QString sample = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample");
        // Every file of the sample folder is copied and given owner read and write rights, so the
        // copies can be changed even when the sample files are read-only.
        for (const QString &name : QDir(sample).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(sample + "/" + name, dir.filePath(name)));
            QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        }
        // The program's ini, program, project and temporary folders all point into the temporary
        // folder, so nothing outside it is read or written.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        TempFolder = dir.path() + "/";
        FirstActivation = false;
        UserRights = AllRights;
        main = std::make_unique<TMain>();
        // The document commands are installed before the project opens, on the window that will
        // show it.
        commands = InstallDocumentCommands(*main);
        main->resize(1100, 720);
        main->show();
        // Opening sets ProjectFileName, which is checked below to tell a failed open.
        main->OpenTheFile(dir.filePath("SAMPLE.lpj"));
        // Coding names the tests build carry the coder name Ann, e.g. Post:46000&Ann%1.
        CoderName = QStringLiteral("Ann");
        UserRights = AllRights;
        QCoreApplication::processEvents();
        ASSERT_FALSE(ProjectFileName.isEmpty());
        field = DM.Table1.fieldIndex(QStringLiteral("INTERVIEW"));
        // Record numbers start at 1; the record shown is the one the text searches below expect.
        main->MoveToRecord(1); // Anna's interview
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Closing, destroying and resetting the globals gives the next test the same starting
        // state, whatever this test changed.
        if (main)
            main->close();
        main.reset();
        ProjectFileName.clear();
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }
    RichEditor &memo() { return *main->TheMemo; }
    // pos is a place in the case list's order, turned into a record number first. Several tests
    // tell the two apart, since the list order need not follow record numbers.
    void goToPosition(int pos)
    {
        main->MoveToRecord(DM.Table1.recordAtPosition(pos));
        QCoreApplication::processEvents();
    }
    // The shown text without coding marks. Editor positions count each mark as one position, so
    // offsets in this text and editor positions differ.
    QString shownText() { return DocumentWithoutMarks(*memo().document())->toPlainText(); }
    // The editor position of a text of the shown document.
    int find(const QString &text) { return memo().findText(text, 0, {true, false}).start; }
    // Every case's document as stored, read without widgets.
    std::vector<BookmarkDoc> storedDocuments()
    {
        // The shown document is posted first, so edits made in the editor are in the table before
        // it is read.
        main->PostDocument();
        std::vector<BookmarkDoc> docs;
        DbfTable &t = DM.Table1;
        // The current record is remembered and restored, and controls are disabled while the loop
        // moves through the records.
        const int here = t.recNo();
        t.disableControls();
        // Records run from 1, so docs[rec - 1] is record rec; the vector is in record order, not
        // list order.
        for (int rec = 1; rec <= t.recordCount(); ++rec) {
            t.go(rec);
            docs.emplace_back(t.blob(field));
        }
        t.go(here);
        t.enableControls();
        return docs;
    }
    bool enabled(const char *command)
    {
        // Command states are recomputed first, so the answer follows the current selection and
        // document.
        main->ApplyCommandStates();
        return main->Command(QLatin1String(command))->isEnabled();
    }
    TFindDialog *openDialog(const char *command, const QString &text)
    {
        // Searchtext1 opens the window named FindDialog2, the other commands the one named
        // FindDialog. Either must be shown and non-modal, so the test can go on clicking in it.
        EXPECT_TRUE(main->ExecuteCommand(QLatin1String(command)));
        auto *d = main->findChild<TFindDialog *>(
            QLatin1String(qstrcmp(command, "Searchtext1") == 0 ? "FindDialog2" : "FindDialog"));
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->isModal());
        // The old search text is cleared and the new one typed key by key, as a user would.
        d->FindEdit->clear();
        QTest::keyClicks(d->FindEdit, text);
        return d;
    }
};

// Cutting across coding marks must remove each coding the selection touches, and one undo must
// restore text and codings together.
TEST_F(DocumentCommandsUi, CutTakesTheTouchedCodingsAndOneUndoBringsThemBackRedoRedoes)
{
    const QStringList before = memo().bookmarkNames();
    const QString textBefore = shownText();
    ASSERT_GE(before.size(), 4);
    // With no selection the clipboard commands start disabled.
    EXPECT_FALSE(enabled("Cut1"));
    EXPECT_FALSE(enabled("Copy1"));
    // From inside the work coding to inside the family coding of the next paragraph.
    const int a = find(QStringLiteral("hard but")), b = find(QStringLiteral("keep me"));
    // The selection runs from inside one coding to inside another, so it holds one coding's end
    // mark and another's start mark.
    memo().setSelection(a, b - a);
    // The work coding ends and the family coding begins inside the selection.
    const QStringList touched = memo().bookmarksTouchedBy(a, b - a);
    ASSERT_EQ(touched.size(), 2);
    EXPECT_TRUE(touched[0].startsWith(QLatin1String("Work:")));
    EXPECT_TRUE(touched[1].startsWith(QLatin1String("Family:")));
    EXPECT_TRUE(enabled("Cut1"));
    EXPECT_TRUE(enabled("Copy1"));
    // ExecuteCommand reports whether the command ran; a false stops the test here.
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Cut1")));
    QCoreApplication::processEvents();
    // The remaining codings are the earlier list minus the touched ones, in their earlier order.
    QStringList expected = before;
    for (const QString &name : touched)
        expected.removeAll(name);
    EXPECT_EQ(memo().bookmarkNames(), expected);
    // The clipboard gets the plain text of the selection, without marks.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QLatin1String("hard but the team is good.")));
    EXPECT_FALSE(shownText().contains(QLatin1String("hard but")));

    EXPECT_TRUE(enabled("Undo1"));
    // A single undo must bring back both removed codings as well as the text.
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Undo1")));
    QCoreApplication::processEvents();
    EXPECT_EQ(memo().bookmarkNames(), before);
    EXPECT_EQ(shownText(), textBefore);

    EXPECT_TRUE(enabled("Redo1"));
    // Redo takes the same two codings away again.
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Redo1")));
    QCoreApplication::processEvents();
    EXPECT_EQ(memo().bookmarkNames().size(), before.size() - 2);
}

TEST_F(DocumentCommandsUi, CopyAndPasteCarryTextButNoCoding)
{
    const QStringList before = memo().bookmarkNames();
    const int a = find(QStringLiteral("The work is hard"));
    // Starting one position before the text takes in the coding's start mark.
    memo().setSelection(a - 1, 40); // the work coding with both its marks
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Copy1")));
    // A zero-length selection places the cursor for the paste.
    memo().setSelection(find(QStringLiteral("I started")), 0);
    EXPECT_TRUE(enabled("Paste1"));
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Paste1")));
    QCoreApplication::processEvents();
    // The pasted text brings no coding with it: the names are unchanged and not doubled.
    EXPECT_EQ(memo().bookmarkNames(), before);
    EXPECT_EQ(shownText().count(QLatin1String("The work is hard")), 2);
}

TEST_F(DocumentCommandsUi, RightClickShowsTheDocumentPopup)
{
    memo().setSelection(find(QStringLiteral("factory")), 7);
    // The event carries the click both in viewport coordinates and in global ones, from the centre
    // of the selection's cursor.
    const QPoint at = memo().cursorRect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo().viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo().viewport(), &event);
    // MemoPopup2 is the document's popup menu, looked up by name on the main window.
    QMenu *popup = main->Menu(QStringLiteral("MemoPopup2"));
    ASSERT_NE(popup, nullptr);
    // QTRY_VERIFY keeps processing events until the popup shows or a timeout passes.
    QTRY_VERIFY(popup->isVisible());
    QStringList shown;
    // Only visible, non-separator items count as offered; their object names are compared.
    for (QAction *a : popup->actions())
        if (a->isVisible() && !a->isSeparator())
            shown.append(a->objectName());
    for (const char *name : {"Cut2", "Copy2", "Paste2", "Font2", "ImportDoc2", "ExportDoc2", "PrintDoc2"}) {
        EXPECT_TRUE(shown.contains(QLatin1String(name))) << name;
    }
    // With a selection, cut, copy and border must be enabled in the popup too.
    EXPECT_TRUE(main->Command(QStringLiteral("Cut2"))->isEnabled());
    EXPECT_TRUE(main->Command(QStringLiteral("Copy2"))->isEnabled());
    EXPECT_TRUE(main->Command(QStringLiteral("Border2"))->isEnabled());
    // The popup is closed so no open menu carries over into teardown.
    popup->close();
}

TEST_F(DocumentCommandsUi, FindMovesOnThroughTheCasesInTheirOrderThenSaysNotFound)
{
    // The cases whose document holds the word, in the order of the case list.
    std::vector<int> expected;
    {
        const std::vector<BookmarkDoc> docs = storedDocuments();
        for (int pos = 0; pos < DM.Table1.positionCount(); ++pos) {
            const int rec = DM.Table1.recordAtPosition(pos);
            if (docs[size_t(rec - 1)].find(QStringLiteral("hospital"), 0).found())
                expected.push_back(rec);
        }
    }
    // The sample project has exactly three interviews with the word.
    ASSERT_EQ(expected.size(), 3u);
    goToPosition(0);
    // The documents are read-only: finding still moves through them.
    FindVariable(QStringLiteral("INTERVIEW"))->ReadOnly = true;
    main->LoadMemo();
    // Replace is off for a read-only document, yet the find below must still move on through the
    // cases.
    EXPECT_FALSE(enabled("Replacetext1"));
    TFindDialog *d = openDialog("Searchtext1", QStringLiteral("hospital"));
    std::vector<int> visited;
    // Each click finds the next occurrence, in this case or a later one, selects it and shows no
    // message.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(d->FindBtn, Qt::LeftButton);
        visited.push_back(DM.Table1.recNo());
        EXPECT_EQ(memo().selectedPlainText(), QStringLiteral("hospital"));
        EXPECT_TRUE(prompts->messages.isEmpty());
    }
    EXPECT_EQ(visited, expected);
    testutil::grabIfAsked(*main, QStringLiteral("document-find"));
    testutil::grabIfAsked(*d, QStringLiteral("document-find-dialog"));
    // A fourth click finds nothing more: one message, and the last case found stays shown.
    QTest::mouseClick(d->FindBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("Search string not found!")});
    EXPECT_EQ(DM.Table1.recNo(), expected.back());

    // Up from the last one goes back to the one before, through the cases between.
    d->UpBtn->click();
    // characterCount counts the closing paragraph separator, so characterCount() - 1 is the last
    // place a cursor can stand; the search up starts from the end of the shown document.
    memo().setSelection(memo().document()->characterCount() - 1, 0);
    QTest::mouseClick(d->FindBtn, Qt::LeftButton);
    EXPECT_EQ(DM.Table1.recNo(), expected[1]);
}

TEST_F(DocumentCommandsUi, ReplaceAllInEveryInterviewAsksFirstCountsAndKeepsEveryCoding)
{
    const std::vector<BookmarkDoc> before = storedDocuments();
    // Occurrences and the number of cases holding at least one are counted from the stored
    // documents with the same search options the dialog will use.
    int occurrences = 0, cases = 0;
    for (const BookmarkDoc &doc : before) {
        int n = 0;
        for (FindMatch m = doc.find(QStringLiteral("garden"), 0, {false, true}); m.found();
             m = doc.find(QStringLiteral("garden"), m.start + m.length, {false, true}))
            ++n;
        occurrences += n;
        cases += n > 0 ? 1 : 0;
    }
    ASSERT_GT(occurrences, 0);
    // From the first case of the list, every later case lies ahead of the replace.
    goToPosition(0); // the first case of the list: every interview lies ahead
    TFindDialog *d = openDialog("Replacetext1", QStringLiteral("garden"));
    QTest::keyClicks(d->ReplaceEdit, QStringLiteral("allotment"));
    // Whole word is switched on, matching the \b bounds of the expected-text regex below.
    d->WholeWord->click();
    // Answered No: nothing changes.
    prompts->yesNoAnswers = {0};
    QTest::mouseClick(d->ReplaceAllBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->questions.size(), 1);
    EXPECT_TRUE(prompts->messages.isEmpty());
    prompts->yesNoAnswers = {1};
    // Answer 1 is Yes; the message gives both counts, e.g. "5 replacements in 3 cases".
    QTest::mouseClick(d->ReplaceAllBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->messages,
              QStringList{QString::number(occurrences) + QStringLiteral(" replacements in ") +
                          QString::number(cases) + QStringLiteral(" cases")});
    const std::vector<BookmarkDoc> after = storedDocuments();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // Replacing text must leave each case's coding names as they were.
        EXPECT_EQ(after[i].bookmarkNames(), before[i].bookmarkNames()) << "case " << i + 1;
        QString expected = before[i].plainText();
        // The expected text is the stored text with every whole-word "garden" replaced,
        // case-insensitively.
        expected.replace(
            QRegularExpression(QStringLiteral("\\bgarden\\b"), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("allotment"));
        EXPECT_EQ(after[i].plainText(), expected) << "case " << i + 1;
    }
}

// Codings equal to, inside, around and across the search text in the shown document and in the
// next case: Replace All keeps every one, on the letters it keeps (read from the stored RTF by the
// test's own lister), and every other case keeps its codings.
TEST_F(DocumentCommandsUi, ReplaceAllKeepsTheCodingsOverTheSearchTextHereAndInTheFollowingCases)
{
    using corvanel::testing::Span;
    // Letters by index: "my " is 0 to 2, the first "garden" 3 to 8, " path" 9 to 13, "," 14, " "
    // 15, the second "garden" 16 to 21.
    const QString text = QStringLiteral("my garden path, garden");
    // Each span is name, first letter and number of letters: Equal 3,6 is the first "garden";
    // Inside 5,3 is "rde"; Around 0,14 is "my garden path"; Starts 6,8 is "den path"; Ends 0,6 is
    // "my gar"; Both 3,19 runs from the first "garden" to the end.
    const std::vector<Span> spans{{"Equal:1&Ann%1\xa6", 3, 6},   {"Inside:2&Ann%1\xa6", 5, 3},
                                  {"Around:3&Ann%1\xa6", 0, 14}, {"Starts:4&Ann%1\xa6", 6, 8},
                                  {"Ends:5&Ann%1\xa6", 0, 6},    {"Both:6&Ann%1\xa6", 3, 19}};
    // The letters each coding must hold after "garden" becomes "big garden". A coding inside a
    // match grows to the whole replacement ("rde" gives "big garden"). One that starts inside a
    // match keeps only what follows it ("den path" gives " path"). One that ends inside a match
    // keeps only what precedes it ("my gar" gives "my ").
    const std::vector<QString> after{"big garden", "big garden", "my big garden path",
                                     " path",      "my ",        "big garden path, big garden"};
    DbfTable &t = DM.Table1;
    // The first two cases of the list both get the coded text: the shown one and the next one the
    // replace moves on to.
    const int shown = t.recordAtPosition(0), next = t.recordAtPosition(1);
    // The documents are written into the table directly, in the RTF that documentWith builds with
    // the codings' marks.
    t.disableControls();
    for (int rec : {shown, next}) {
        t.go(rec);
        t.edit();
        t.setBlob(field, corvanel::testing::documentWith(text, spans));
        t.post();
    }
    t.enableControls();
    // Moving away and back makes the editor show the first case as it is now stored.
    goToPosition(1);
    goToPosition(0);
    ASSERT_EQ(shownText(), text);
    const std::vector<BookmarkDoc> before = storedDocuments();
    TFindDialog *d = openDialog("Replacetext1", QStringLiteral("garden"));
    // The replacement holds the search text, so the replace must not match its own output again.
    QTest::keyClicks(d->ReplaceEdit, QStringLiteral("big garden"));
    prompts->yesNoAnswers = {1};
    QTest::mouseClick(d->ReplaceAllBtn, Qt::LeftButton);
    // The single message is the count; there is no error.
    ASSERT_EQ(prompts->messages.size(), 1);
    const std::vector<BookmarkDoc> stored = storedDocuments();
    // No case gains or loses a coding.
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].bookmarkNames(), before[i].bookmarkNames()) << "case " << i + 1;
    for (int rec : {shown, next}) {
        SCOPED_TRACE(rec);
        // The test's own RTF reader gives each coding's letters independently of the program's
        // reader.
        const std::map<QString, QString> codings =
            corvanel::testing::listCodings(stored[size_t(rec - 1)].bytes());
        // All six codings must still be there; on failure the stored RTF is printed.
        ASSERT_EQ(codings.size(), spans.size()) << stored[size_t(rec - 1)].bytes().toStdString();
        for (size_t i = 0; i < spans.size(); ++i)
            EXPECT_EQ(codings.at(QString::fromLatin1(spans[i].name)), after[i]) << spans[i].name;
    }
    // The editor shows what is stored.
    EXPECT_EQ(corvanel::testing::listCodings(memo().saveRtf()),
              corvanel::testing::listCodings(stored[size_t(shown - 1)].bytes()));
}

// Replace All over the cases killed once its plan is written: when the project opens again, the
// replacements are carried out in every planned case, and the user is told.
TEST_F(DocumentCommandsUi, AReplaceAllKilledAfterItsPlanIsFinishedWhenTheProjectOpensAgain)
{
    const std::vector<BookmarkDoc> before = storedDocuments();
    goToPosition(0);
    DbfTable &t = DM.Table1;
    const int first = t.recNo();
    // The replace runs in a forked child so that it can be killed mid-run while this process,
    // holding the same project files, goes on.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The hook kills the child with SIGKILL the first time it is called, so no cleanup code in
        // the child runs.
        SetReplaceStepHook([] { ::kill(::getpid(), SIGKILL); });
        // The replace covers the cases other than first, as the expected texts below leave that
        // case unchanged.
        ReplaceInOtherCases(t, field, first, QStringLiteral("garden"), QStringLiteral("allotment"),
                            {false, true});
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child must have died by the signal, not exited.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // The journal is left behind by the killed replace.
    ASSERT_TRUE(QFileInfo::exists(ReplaceJournalPath(t.fileName())));
    // No stored document was changed yet when the child died; storedDocuments reads every case
    // again on each call.
    EXPECT_EQ(storedDocuments().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(storedDocuments()[i].bytes(), before[i].bytes()) << "case " << i + 1;

    // Reopening the project must find the journal, carry out the planned replacements and remove
    // the journal.
    main->OpenTheFile(dir.filePath("SAMPLE.lpj"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(ReplaceJournalPath(DM.Table1.fileName())));
    const std::vector<BookmarkDoc> after = storedDocuments();
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        QString expected = before[i].plainText();
        // The case the replace started from is left out of the plan, so its text stays as it was.
        if (int(i) + 1 != first)
            expected.replace(
                QRegularExpression(QStringLiteral("\\bgarden\\b"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("allotment"));
        // Only cases whose text actually changes count toward the number the message reports.
        changed += expected != before[i].plainText() ? 1 : 0;
        EXPECT_EQ(after[i].plainText(), expected) << "case " << i + 1;
        EXPECT_EQ(after[i].bookmarkNames(), before[i].bookmarkNames()) << "case " << i + 1;
    }
    ASSERT_GT(changed, 0);
    // The user is told once how many documents were completed.
    EXPECT_EQ(prompts->messages,
              QStringList{QStringLiteral("A Replace All that was interrupted has been finished: %1 documents "
                                         "completed.")
                              .arg(changed)});
}

TEST_F(DocumentCommandsUi, ReplaceChangesOnlyAMatchingSelectionThenFindsTheNext)
{
    TFindDialog *d = openDialog("Replacetext1", QStringLiteral("winter"));
    QTest::keyClicks(d->ReplaceEdit, QStringLiteral("summer"));
    // The selection is not the search text, so the first Replace click changes nothing and only
    // selects the next match.
    memo().setSelection(find(QStringLiteral("factory")), 7); // not the search text
    QTest::mouseClick(d->ReplaceBtn, Qt::LeftButton);
    EXPECT_TRUE(shownText().contains(QLatin1String("factory")));
    EXPECT_EQ(memo().selectedPlainText(), QStringLiteral("winter"));
    // The second click finds the selected "winter", replaces it and counts one replacement.
    QTest::mouseClick(d->ReplaceBtn, Qt::LeftButton);
    EXPECT_TRUE(shownText().contains(QLatin1String("Last summer")));
    EXPECT_EQ(commands->ReplaceCount, 1);
    // Undo takes the replacement back.
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Undo1")));
    EXPECT_TRUE(shownText().contains(QLatin1String("Last winter")));
}

TEST_F(DocumentCommandsUi, ImportAskedNoKeepsTheDocumentYesReplacesItAndUndoRestoresIt)
{
    const QString text = shownText();
    const QStringList codings = memo().bookmarkNames();
    const QString file = dir.filePath("new.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The second line holds a non-ASCII letter written as UTF-8, so the import's decoding is
        // checked too.
        f.write("Imported first line\nCaf\xc3\xa9 second line\n");
    }
    // Answer No: the question is asked once, no file is asked for, and the document stays.
    prompts->yesNoAnswers = {0};
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("ImportDoc1")));
    EXPECT_EQ(prompts->questions.size(), 1);
    EXPECT_TRUE(prompts->questions.front().startsWith(
        QLatin1String("Do you want to replace the existing document in ")));
    EXPECT_EQ(shownText(), text);

    prompts->yesNoAnswers = {1};
    // Answer Yes, then the file chooser gets the new file.
    prompts->fileAnswers = {file};
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("ImportDoc1")));
    QCoreApplication::processEvents();
    // foldedLines lets trailing paragraph ends or blanks added by the import differ.
    EXPECT_EQ(foldedLines(shownText()), (QStringList{QStringLiteral("Imported first line"),
                                                     QString::fromUtf8("Caf\xc3\xa9 second line")}));
    // An imported file brings no codings; the old ones go with the replaced document.
    EXPECT_TRUE(memo().bookmarkNames().isEmpty());
    // A single undo restores the old text and every coding.
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Undo1")));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownText(), text);
    EXPECT_EQ(memo().bookmarkNames(), codings);
}

TEST_F(DocumentCommandsUi, ExportedRtfReadByLibreOfficeHoldsTheSameText)
{
    if (!haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // Record 3 holds accented letters, which the export has to carry through to LibreOffice.
    main->MoveToRecord(3); // a French interview: accents
    const QString rtf = dir.filePath("out/doc.rtf"), txt = dir.filePath("out/ours.txt");
    QDir().mkpath(dir.filePath("out"));
    // The two file names are taken in order: the first export writes the RTF, the second the plain
    // text.
    prompts->fileAnswers = {rtf, txt};
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("ExportDoc1")));
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("ExportDoc2")));
    // Reading the exported RTF back gives the same coding names as the editor.
    EXPECT_EQ(BookmarkDoc([&] {
                  QFile f(rtf);
                  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                  return f.readAll();
              }())
                  .bookmarkNames(),
              memo().bookmarkNames());
    // A profile of its own keeps this conversion from being taken over by another running
    // LibreOffice.
    const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
    // LibreOffice names its output after the input, so doc.rtf becomes lo/doc.txt.
    ASSERT_FALSE(
        run(QStringLiteral("soffice"), {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                        "txt:Text (encoded):UTF8", "--outdir", dir.filePath("lo"), rtf})
            .isNull());
    QFile lo(dir.filePath("lo/doc.txt")), ours(txt);
    ASSERT_TRUE(lo.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    // Three texts must agree line for line: LibreOffice's reading of the RTF, the shown text and
    // the plain text export.
    const QStringList theirs = foldedLines(QString::fromUtf8(lo.readAll()));
    EXPECT_EQ(theirs, foldedLines(shownText()));
    EXPECT_EQ(theirs, foldedLines(QString::fromUtf8(ours.readAll())));
    // An accented letter survives the round trip.
    EXPECT_TRUE(theirs.join(u' ').contains(QString::fromUtf8("\xc3\xa9")));
}

// Saving the document as a file on a full disk: the error is shown and the file that was there
// stays whole.
TEST_F(DocumentCommandsUi, ExportOnAFullDiskTellsAndLeavesTheOldFileWhole)
{
    testutil::SmallDisk disk;
    CORVANEL_NEED_SMALL_DISK(disk);
    main->MoveToRecord(3);
    const QString rtf = disk.filePath(QStringLiteral("doc.rtf"));
    // The file already there before the disk is filled.
    ASSERT_TRUE(testutil::writeBytes(rtf, "{\\rtf1 an earlier export}"));
    disk.fill();
    prompts->fileAnswers = {rtf};
    // The result is not checked, since the command is expected to fail; the error message and the
    // old file are checked instead.
    main->ExecuteCommand(QStringLiteral("ExportDoc1"));
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains(QStringLiteral("Cannot write the file")))
        << prompts->errors.first().toStdString();
    // The earlier export must be left byte for byte.
    EXPECT_EQ(testutil::readBytes(rtf), QByteArray("{\\rtf1 an earlier export}"));
}

TEST_F(DocumentCommandsUi, PrintedDocumentReadByPdftotext)
{
    if (!haveProgram(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = dir.filePath("doc.pdf");
    // The print hook is swapped for one that, instead of asking the user, points the printer at a
    // PDF file and accepts.
    DocumentDialogs saved = DocumentCommandDialogs();
    DocumentCommandDialogs().print = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    const bool ran = main->ExecuteCommand(QStringLiteral("PrintDoc1"));
    // The hooks are restored before any ASSERT, because a failing ASSERT returns at once and would
    // leave the test's hook in place.
    DocumentCommandDialogs() = saved;
    // The shared printer keeps its output file name, so it is cleared and later prints do not go
    // to this PDF.
    ProgramPrinter().setOutputFileName(QString());
    ASSERT_TRUE(ran);
    // -layout keeps the page layout and - sends the text to standard output.
    const QByteArray text = run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    ASSERT_FALSE(text.isNull());
    // simplified folds the printed line breaks, so each shown line can be looked for as a run of
    // words.
    const QString printed = QString::fromUtf8(text).simplified();
    // Only the first three lines are checked, which fit on the first page.
    for (const QString &line : foldedLines(shownText()).mid(0, 3)) {
        EXPECT_TRUE(printed.contains(line)) << line.toStdString();
    }
}

TEST_F(DocumentCommandsUi, PageModeLaysTheTextOutAtThePageWidthDraftModeAtTheWindow)
{
    // Page mode wraps at a fixed pixel width, and draft mode at the widget width; the two commands
    // are checked as exclusive.
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Pagemode1")));
    EXPECT_EQ(memo().lineWrapMode(), QTextEdit::FixedPixelWidth);
    EXPECT_TRUE(main->Command(QStringLiteral("Pagemode1"))->isChecked());
    EXPECT_FALSE(main->Command(QStringLiteral("Draftmode1"))->isChecked());
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Draftmode1")));
    EXPECT_EQ(memo().lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_TRUE(main->Command(QStringLiteral("Draftmode1"))->isChecked());
}

TEST_F(DocumentCommandsUi, FontAppliesToTheSelectionAndKeepsItsCodings)
{
    const QStringList codings = memo().bookmarkNames();
    // The font dialog hook is swapped for one that returns bold 17 pt as if the user chose it.
    DocumentDialogs saved = DocumentCommandDialogs();
    DocumentCommandDialogs().chooseFont = [](QFont &font) {
        font.setBold(true);
        font.setPointSize(17);
        return true;
    };
    const int a = find(QStringLiteral("The work"));
    // Starting one position early takes in the coding's start mark, so the font change goes over a
    // mark.
    memo().setSelection(a - 1, 30);
    const bool ran = main->ExecuteCommand(QStringLiteral("Font1"));
    // Restored before the ASSERT for the same reason as with the print hook.
    DocumentCommandDialogs() = saved;
    ASSERT_TRUE(ran);
    QTextCursor c(memo().document());
    // a + 5 lies inside the selection; the format read is that of the letter before the cursor.
    c.setPosition(a + 5);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().fontPointSize(), 17);
    EXPECT_EQ(memo().bookmarkNames(), codings);
    // The codings must survive saving as well, not only the editor's own state.
    const BookmarkDoc saved2(memo().saveRtf());
    EXPECT_EQ(saved2.bookmarkNames(), codings);
}

TEST_F(DocumentCommandsUi, SpellCheckOffersHunspellsSuggestionsAndChangesOnlyWhatTheUserChooses)
{
    if (!SpellChecker::languages(QStringLiteral("/usr/share/hunspell")).contains(QStringLiteral("en_US")))
        GTEST_SKIP() << "the en_US hunspell dictionary is not installed";
    ReloadSpellChecker();
    // Three misspelled words over two lines, the first two inside the coding added below.
    memo().loadRtf(RtfWriter::fromPlainText("I recieve teh mail every Monday.\nSecond line with wordz."));
    memo().setSelection(0, 18); // "I recieve teh mail" coded
    memo().addBookmark(QStringLiteral("Post:46000&Ann%1\u00a6"));
    memo().setSelection(0, 0);
    // A checker of its own gives the suggestions the dialog's list is compared with.
    SpellChecker judge;
    ASSERT_TRUE(judge.load(QStringLiteral("/usr/share/hunspell"), QStringLiteral("en_US")));
    QStringList asked;
    // Three prompts are answered in turn: Change takes the first suggestion for "recieve", Ignore
    // passes over "teh", Add puts "wordz" in the dictionary.
    whenShown<TSpellCheckDlg>([&](TSpellCheckDlg *d) {
        asked.append(d->MissEdit->text());
        EXPECT_EQ(d->Suggestions->count(), judge.suggest(QStringLiteral("recieve")).size());
        EXPECT_EQ(d->Suggestions->item(0)->text(), QStringLiteral("receive"));
        testutil::grabIfAsked(*d, QStringLiteral("spell-check"));
        QTest::mouseClick(d->ChangeBtn, Qt::LeftButton);
        asked.append(d->MissEdit->text());
        QTest::mouseClick(d->IgnoreBtn, Qt::LeftButton);
        asked.append(d->MissEdit->text());
        QTest::mouseClick(d->AddBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("SpellCheckDocument1")));
    // Each misspelling is asked about once, in document order.
    EXPECT_EQ(asked, (QStringList{"recieve", "teh", "wordz"}));
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("The spelling check is complete.")});
    EXPECT_EQ(foldedLines(shownText()),
              (QStringList{"I receive teh mail every Monday.", "Second line with wordz."}));
    // Changing a word inside the coding keeps the coding.
    EXPECT_EQ(memo().bookmarkNames().size(), 1);
    // The added word is accepted by the program's checker afterward.
    EXPECT_TRUE(ProgramSpellChecker().check(QStringLiteral("wordz")));
    // A single undo takes the change back.
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Undo1")));
    EXPECT_EQ(foldedLines(shownText()).front(), QStringLiteral("I recieve teh mail every Monday."));
}

TEST_F(DocumentCommandsUi, ParagraphAndTabStopsReachTheSavedDocumentAndKeepTheCodings)
{
    const QStringList codings = memo().bookmarkNames();
    // The first two paragraphs.
    const int a = find(QStringLiteral("I started")), b = find(QStringLiteral("My two children"));
    // b + 3 reaches into the second paragraph, so both paragraphs are selected.
    memo().setSelection(a, b + 3 - a);
    whenShown<TParagraphDlg>([](TParagraphDlg *d) {
        // One step down from the first alignment gives Centered.
        QTest::keyClick(d->Alignment, Qt::Key_Down); // Centered
        // Four steps up give 1 cm, so each step is 0.25 cm.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(d->LeftIndent, Qt::Key_Up); // 1 cm
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Paragraph1")));
    whenShown<TTabStopsDlg>([](TTabStopsDlg *d) {
        // Ten steps of 0.25 cm give 2.5 cm.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(d->Position, Qt::Key_Up); // 2.5 cm
        QTest::mouseClick(d->SetBtn, Qt::LeftButton);
        EXPECT_EQ(d->positions(), QList<double>{2.5});
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Tabstops1")));
    // Paragraph formats must not move or drop the codings.
    EXPECT_EQ(memo().bookmarkNames(), codings);

    // The saved RTF is loaded into a fresh document, so the checks read what was written, not the
    // editor's state.
    RichDocument saved;
    saved.loadRtf(memo().saveRtf());
    EXPECT_EQ(saved.bookmarkNames(), codings);
    const QTextDocument *doc = saved.textDocument();
    for (const int pos : {a, b}) {
        const QTextBlock block = doc->findBlock(pos);
        EXPECT_TRUE(block.blockFormat().alignment() & Qt::AlignHCenter) << pos;
        // At 96 px per inch, 1 cm is 96 / 2.54, about 37.8 px; 0.6 px of tolerance allows for
        // rounding through RTF units.
        EXPECT_NEAR(block.blockFormat().leftMargin(), 96.0 / 2.54, 0.6) << pos;
        ASSERT_EQ(block.blockFormat().tabPositions().size(), 1) << pos;
        // 2.5 cm is about 94.5 px.
        EXPECT_NEAR(block.blockFormat().tabPositions().front().position, 2.5 * 96.0 / 2.54, 0.6) << pos;
    }
    // The third paragraph is as it was.
    const QTextBlock third = doc->findBlock(find(QStringLiteral("Last winter")));
    // The format reached only the selected paragraphs.
    EXPECT_FALSE(third.blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(third.blockFormat().tabPositions().isEmpty());
    // One undo per command: two undos take all of it back.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Undo1")));
    // After two undos the first paragraph has neither its tab stop nor its centring.
    const QTextBlock first = memo().document()->findBlock(a);
    EXPECT_TRUE(first.blockFormat().tabPositions().isEmpty());
    EXPECT_FALSE(first.blockFormat().alignment() & Qt::AlignHCenter);
}

// The check covers the whole document whatever the cursor's place, and "Ignore All" passes over
// every occurrence of the word and takes its underline away.
TEST_F(DocumentCommandsUi, SpellCheckCoversTheWholeDocumentAndIgnoreAllClearsTheWordsMarks)
{
    if (!SpellChecker::languages(QStringLiteral("/usr/share/hunspell")).contains(QStringLiteral("en_US")))
        GTEST_SKIP() << "the en_US hunspell dictionary is not installed";
    ReloadSpellChecker();
    auto *underline = memo().viewport()->findChild<SpellUnderline *>(QStringLiteral("SpellUnderline"));
    ASSERT_NE(underline, nullptr);
    memo().loadRtf(RtfWriter::fromPlainText("Teh first line.\nSecond speling line.\nA last speling here."));
    QCoreApplication::processEvents();
    // The underlined words are read from the text with positions as the underline reports them.
    const auto underlined = [&] {
        QStringList words;
        for (const auto &[start, length] : underline->missesInView())
            words.append(memo().positionText().mid(start, length));
        return words;
    };
    // Every misspelling, both occurrences of "speling" included, is underlined before the check.
    ASSERT_EQ(underlined(), (QStringList{"Teh", "speling", "speling"}));
    // The cursor stands after the first misspelling.
    memo().setFocus();
    // The cursor stands after "Teh", yet the check still starts by asking about it.
    memo().setSelection(find(QStringLiteral("Second")), 0);
    QStringList asked;
    // "Teh" is ignored once; Ignore All on the first "speling" covers the second, so only two
    // prompts come.
    whenShown<TSpellCheckDlg>([&](TSpellCheckDlg *d) {
        asked.append(d->MissEdit->text());
        QTest::mouseClick(d->IgnoreBtn, Qt::LeftButton);
        asked.append(d->MissEdit->text());
        QTest::mouseClick(d->IgnoreAllBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("SpellCheckDocument1")));
    EXPECT_EQ(asked, (QStringList{"Teh", "speling"}));
    EXPECT_EQ(prompts->messages, QStringList{QStringLiteral("The spelling check is complete.")});
    QCoreApplication::processEvents();
    // Ignoring once leaves "Teh" underlined; Ignore All takes away every underline of "speling".
    EXPECT_EQ(underlined(), QStringList{"Teh"});
    testutil::grabIfAsked(*main, QStringLiteral("spell-ignore-all"));
}

// The standard commands carry the system's keys, which the menus show; Ctrl+Y redoes in the
// document as Ctrl+Shift+Z does.
TEST_F(DocumentCommandsUi, StandardCommandsHaveTheirKeysAndCtrlYRedoes)
{
    // Each command paired with the standard key whose platform bindings it must carry.
    const struct {
        const char *name;
        QKeySequence::StandardKey key;
    } standards[] = {{"Undo1", QKeySequence::Undo},   {"Redo1", QKeySequence::Redo},
                     {"Cut1", QKeySequence::Cut},     {"Copy1", QKeySequence::Copy},
                     {"Paste1", QKeySequence::Paste}, {"Searchtext1", QKeySequence::Find},
                     {"Open1", QKeySequence::Open},   {"Newproject1", QKeySequence::New}};
    for (const auto &s : standards) {
        const QAction *a = main->Command(QLatin1String(s.name));
        ASSERT_NE(a, nullptr) << s.name;
        EXPECT_FALSE(a->shortcut().isEmpty()) << s.name;
        // keyBindings gives every key the platform binds to a standard key, and the action must
        // hold each one, not only its first.
        for (const QKeySequence &key : QKeySequence::keyBindings(s.key))
            EXPECT_TRUE(a->shortcuts().contains(key)) << s.name << " " << key.toString().toStdString();
    }
    // Ctrl+Y redoes in addition to the platform's redo keys.
    EXPECT_TRUE(main->Command("Redo1")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));

    // The editor gets focus and the window is activated, so the keys below reach the editor.
    memo().setFocus();
    main->activateWindow();
    QCoreApplication::processEvents();
    memo().setSelection(0, 0);
    const QString before = shownText();
    // Typing at the start of the document gives an edit to undo and redo.
    QTest::keyClicks(&memo(), "Zq");
    ASSERT_EQ(shownText(), "Zq" + before);
    QTest::keyClick(&memo(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(shownText(), before);
    // Ctrl+Y redoes what Ctrl+Z undid.
    QTest::keyClick(&memo(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shownText(), "Zq" + before);
    QTest::keyClick(&memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shownText(), before);
    // Ctrl+Shift+Z also redoes.
    QTest::keyClick(&memo(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shownText(), "Zq" + before);
}

TEST_F(DocumentCommandsUi, LiveSpellingChecksOnlyTheParagraphsInView)
{
    if (!SpellChecker::languages(QStringLiteral("/usr/share/hunspell")).contains(QStringLiteral("en_US")))
        GTEST_SKIP() << "the en_US hunspell dictionary is not installed";
    ReloadSpellChecker();
    auto *underline = memo().viewport()->findChild<SpellUnderline *>(QStringLiteral("SpellUnderline"));
    ASSERT_NE(underline, nullptr);
    // 400 correct lines put the last paragraph far out of view at the start.
    QString text = QStringLiteral("Teh first paragraph.\n");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("A correct line of words.\n");
    text += QStringLiteral("The last wrod.");
    memo().loadRtf(RtfWriter::fromPlainText(text));
    QCoreApplication::processEvents(); // the page is laid out
    underline->forget();
    // The words are read through editor positions, where the underline's ranges apply.
    const auto wordsInView = [&] {
        QStringList words;
        for (const auto &[start, length] : underline->missesInView()) {
            QTextCursor c(memo().document());
            c.setPosition(start);
            c.setPosition(start + length, QTextCursor::KeepAnchor);
            words.append(c.selectedText());
        }
        return words;
    };
    EXPECT_EQ(wordsInView(), QStringList{QStringLiteral("Teh")});
    // Fewer than 100 of the 402 paragraphs are checked while only the start is in view.
    EXPECT_LT(underline->checkedParagraphs(), 100);
    testutil::grabIfAsked(*main, QStringLiteral("document-live-spelling"));
    // Scrolling to the end brings the last paragraph into view.
    memo().verticalScrollBar()->setValue(memo().verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(wordsInView(), QStringList{QStringLiteral("wrod")});
    // Both views together still check fewer than 200 paragraphs.
    EXPECT_LT(underline->checkedParagraphs(), 200);
    // Looked at again without a change: nothing is checked twice.
    const int checked = underline->checkedParagraphs();
    wordsInView();
    EXPECT_EQ(underline->checkedParagraphs(), checked);
}

} // namespace

// ---- the ruler and the editing toolbars

namespace
{

QWidget *bar(TMain &main, const char *name)
{
    // Searches the document panel's children by object name; null when there is none.
    return main.DocumentPanel->findChild<QWidget *>(QLatin1String(name));
}

// Clicks a toolbar button as a user would.
void clickButton(QWidget *toolbar, const char *action)
{
    // The action is found by name and its button through the toolbar that owns it. An ASSERT here
    // only returns from this helper, and the calling test goes on.
    QAction *a = toolbar->findChild<QAction *>(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    auto *row = qobject_cast<QToolBar *>(a->parent());
    ASSERT_NE(row, nullptr) << action;
    QWidget *button = row->widgetForAction(a);
    ASSERT_NE(button, nullptr) << action;
    // The button must be visible and enabled, as only then could a user click it.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << action;
    QTest::mouseClick(button, Qt::LeftButton);
    // Events are processed so the command's effects are in place before the caller checks them.
    QCoreApplication::processEvents();
}

} // namespace

// With the document toolbars and the ruler over the editor, every bracket of the margin starts
// level with the first line of its passage's paragraph, before and after a scroll and when the
// toolbars go.
TEST_F(DocumentCommandsUi, TheMarginIsLevelWithTheTextUnderTheToolbars)
{
    // At 1024 x 768 the toolbars and ruler take room above the editor.
    main->resize(1024, 768);
    QCoreApplication::processEvents();
    // More than 30 px between the panel's top and the editor's means the bars are above the text.
    ASSERT_GT(memo().mapTo(main->DocumentPanel, QPoint(0, 0)).y(), 30); // toolbars above the text
    ASSERT_TRUE(main->Image1->isVisible());
    // For each mark with a coding, the pixel gap between the top of its bracket in the margin and
    // the top of the first line of the paragraph where the coding starts, both in screen
    // coordinates.
    const auto offsets = [this] {
        std::vector<int> out;
        for (const SegmentMark &m : main->SegmentMarks()) {
            const std::optional<BookmarkRange> r = memo().bookmark(m.name);
            if (!r)
                continue;
            QTextCursor c(memo().document());
            c.setPosition(memo().document()->findBlock(r->start).position());
            const int text = memo().viewport()->mapToGlobal(memo().cursorRect(c).topLeft()).y();
            // The mark's top is in the margin's content coordinates, so the margin's scroll offset
            // is taken off before mapping.
            const int bracket =
                main->Image1->mapToGlobal(QPoint(0, m.top - main->Image1->scrollOffset())).y();
            out.push_back(bracket - text);
        }
        return out;
    };
    // Pass 0 is as opened, pass 1 is scrolled halfway with the marks refreshed, pass 2 has every
    // direct child of the panel but the editor hidden.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) {
            memo().verticalScrollBar()->setValue(memo().verticalScrollBar()->maximum() / 2);
            main->RefreshMarks(main.get(), false);
        }
        if (pass == 2)
            for (QWidget *w :
                 main->DocumentPanel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (w != &memo())
                    w->hide();
        QCoreApplication::processEvents();
        const std::vector<int> found = offsets();
        ASSERT_FALSE(found.empty());
        // Each bracket must be within 2 px of its text.
        for (int d : found)
            EXPECT_LE(std::abs(d), 2) << "pass " << pass << ": bracket " << d << " px from its text";
        testutil::grabIfAsked(*main, QStringLiteral("margin-under-toolbars-%1").arg(pass));
    }
}

TEST_F(DocumentCommandsUi, ToolbarsFollowTheKindOfDocumentAndItsReadOnlyState)
{
    QWidget *rich = bar(*main, "RichToolbar");
    QWidget *plain = bar(*main, "PlainToolbar");
    auto *ruler = main->DocumentPanel->findChild<TDocumentRuler *>(QStringLiteral("Ruler"));
    ASSERT_TRUE(rich && plain && ruler);
    // The interview is rich text: its bar and the ruler, above the editor.
    EXPECT_TRUE(rich->isVisible());
    EXPECT_TRUE(ruler->isVisible());
    EXPECT_FALSE(plain->isVisible());
    // QRect::bottom is top + height - 1, so the check means the ruler ends at or above the
    // editor's top.
    EXPECT_LT(ruler->geometry().bottom(), memo().geometry().top() + 1);
    testutil::grabIfAsked(*main, QStringLiteral("document-toolbars"));

    // The notes are plain text: the plain bar only. The user picks them in the document chooser.
    main->TextList->setFocus();
    const int notes = main->TextList->findText(QStringLiteral("NOTES"));
    ASSERT_GE(notes, 0);
    while (main->TextList->currentIndex() != notes)
        QTest::keyClick(main->TextList, notes > main->TextList->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rich->isVisible());
    EXPECT_FALSE(ruler->isVisible());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(plain->isEnabled());

    // "Read Only" turns both bars off.
    main->Command(QStringLiteral("MemoReadOnly"))->trigger();
    for (QToolBar *row : main->DocumentPanel->findChildren<QToolBar *>())
        EXPECT_FALSE(row->isEnabled()) << row->objectName().toStdString();
}

TEST_F(DocumentCommandsUi, ToolbarCommandsGoThroughTheMarkGuardAndFollowTheState)
{
    QWidget *rich = bar(*main, "RichToolbar");
    ASSERT_NE(rich, nullptr);
    const QStringList before = memo().bookmarkNames();
    const QString textBefore = shownText();
    // The toolbar's cut action is a separate one from the Cut1 command, found by its own name.
    QAction *cut = rich->findChild<QAction *>(QStringLiteral("Cut1Button"));
    ASSERT_NE(cut, nullptr);
    memo().setSelection(find(QStringLiteral("I started")), 0);
    QCoreApplication::processEvents();
    // With only a cursor, the button's action is disabled.
    EXPECT_FALSE(cut->isEnabled()) << "nothing selected";

    const int a = find(QStringLiteral("hard but")), b = find(QStringLiteral("keep me"));
    memo().setSelection(a, b - a);
    const QStringList touched = memo().bookmarksTouchedBy(a, b - a);
    ASSERT_EQ(touched.size(), 2);
    QCoreApplication::processEvents();
    // The toolbar's cut goes through the same coding handling as the menu's: the touched codings
    // go.
    clickButton(rich, "Cut1Button");
    QStringList expected = before;
    for (const QString &name : touched)
        expected.removeAll(name);
    EXPECT_EQ(memo().bookmarkNames(), expected);
    EXPECT_FALSE(shownText().contains(QLatin1String("hard but")));
    // The toolbar's undo restores text and codings in one step.
    clickButton(rich, "Undo1Button");
    EXPECT_EQ(memo().bookmarkNames(), before);
    EXPECT_EQ(shownText(), textBefore);

    // Styles and alignment change formats only; the codings stay and one undo takes each back.
    const int w = find(QStringLiteral("The work is hard"));
    memo().setSelection(w, 8);
    QCoreApplication::processEvents();
    struct Case {
        const char *button;
        std::function<bool(const QTextCharFormat &)> on;
    } cases[] = {{"BoldButton", [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; }},
                 {"ItalicButton", [](const QTextCharFormat &f) { return f.fontItalic(); }},
                 {"UnderlineButton", [](const QTextCharFormat &f) { return f.fontUnderline(); }},
                 {"StrikeButton", [](const QTextCharFormat &f) { return f.fontStrikeOut(); }},
                 {"SuperscriptButton", [](const QTextCharFormat &f) {
                      return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
                  }}};
    // A cursor's charFormat is that of the character before it, so pos + 1 reads the format at
    // pos.
    const auto formatAt = [&](int pos) {
        QTextCursor c(memo().document());
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Each style must be off before its button is clicked, or the check would prove nothing.
        ASSERT_FALSE(c.on(formatAt(w)));
        clickButton(rich, c.button);
        EXPECT_TRUE(c.on(formatAt(w)));
        EXPECT_TRUE(rich->findChild<QAction *>(QLatin1String(c.button))->isChecked());
        // w + 9 is past the space after the selection, which must keep its format.
        EXPECT_FALSE(c.on(formatAt(w + 9))) << "only the selection";
        EXPECT_EQ(memo().bookmarkNames(), before);
        // Ctrl+Z takes each style back in one step.
        QTest::keyClick(&memo(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(c.on(formatAt(w)));
        // The same selection is set again for the next button.
        memo().setSelection(w, 8);
        QCoreApplication::processEvents();
    }
    clickButton(rich, "AlignCenterButton");
    // Alignment is checked on its horizontal bits only.
    EXPECT_EQ(memo().textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(memo().bookmarkNames(), before);
    EXPECT_EQ(shownText(), textBefore);

    // The size typed in the size box, saved with the document.
    memo().setSelection(w, 8);
    auto *size = rich->findChild<QComboBox *>(QStringLiteral("FontSize"));
    ASSERT_NE(size, nullptr);
    // The size box's text is replaced with "19" and confirmed with Return.
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("19"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(formatAt(w).fontPointSize(), 19);
    // RTF's \fs counts half points, so 19 pt is written as \fs38.
    EXPECT_TRUE(memo().saveRtf().contains("\\fs38"));
}

TEST_F(DocumentCommandsUi, RulerClickSetsATabStopThatIsSavedAndAClickOnItClearsIt)
{
    auto *ruler = main->DocumentPanel->findChild<TDocumentRuler *>(QStringLiteral("Ruler"));
    ASSERT_NE(ruler, nullptr);
    const QStringList before = memo().bookmarkNames();
    memo().setSelection(find(QStringLiteral("I started")), 0);
    // 2 cm at 96 px per inch is about 75.6 px.
    const double twoCm = 2 * 96 / 2.54;
    // A little off the quarter centimetre: the stop falls on it.
    const QPoint at(qRound(ruler->xOf(twoCm + 2)), ruler->height() / 2);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, at);
    const QList<QTextOption::Tab> tabs = memo().textCursor().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_NEAR(tabs[0].position, twoCm, 0.01);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    // 1440 twips per inch over 2.54 cm per inch gives about 567 twips per cm, so 2 cm rounds to
    // 1134.
    EXPECT_TRUE(memo().saveRtf().contains("\\tx1134")) << "2 cm in twips";
    EXPECT_EQ(memo().bookmarkNames(), before);
    testutil::grabIfAsked(*ruler, QStringLiteral("document-ruler"));

    // A click on the existing stop takes it away.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(qRound(ruler->xOf(twoCm)), ruler->height() / 2));
    EXPECT_TRUE(memo().textCursor().blockFormat().tabPositions().isEmpty());

    // Read-only: a click changes nothing.
    memo().setReadOnly(true);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, at);
    EXPECT_TRUE(memo().textCursor().blockFormat().tabPositions().isEmpty());
}

TEST_F(DocumentCommandsUi, BulletsMakeAListThatLibreOfficeReadsAndThatSurvivesSaveAndReload)
{
    const QStringList codings = memo().bookmarkNames();
    const QString textBefore = shownText();
    // The second to the fourth paragraph, with codings inside and across them.
    const int a = find(QStringLiteral("My two children")), b = find(QStringLiteral("On Sundays"));
    // b + 3 reaches into "On Sundays", so the second to the fourth paragraph are selected.
    memo().setSelection(a, b - a + 3);
    QCoreApplication::processEvents();
    // The format items of the menu and of the popup are on for an editable rich-text document.
    for (const char *item : {"Font1", "Paragraph1", "Border1", "Tabstops1", "Bullets1", "Page1", "Font2",
                             "Paragraph2", "Border2", "Tabstops2", "Bullets2", "Page2"})
        EXPECT_TRUE(enabled(item)) << item;
    // The user picks "Numbers" in the window the toolbar button opens, then does it again with a bullet.
    const struct {
        int row;
        QTextListFormat::Style style;
        QByteArray word;
    } cases[] = {{4, QTextListFormat::ListDecimal, "\\pndec"}, {1, QTextListFormat::ListDisc, "\\pnlvlblt"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.style));
        whenShown<TBulletsDlg>([&](TBulletsDlg *d) {
            d->StyleList->setCurrentRow(c.row);
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        });
        // The bullets window is opened from the toolbar button; the hook set above answers it.
        clickButton(bar(*main, "RichToolbar"), "Bullets1Button");
        const QTextBlock first = memo().document()->findBlock(a);
        ASSERT_NE(first.textList(), nullptr);
        EXPECT_EQ(first.textList()->format().style(), c.style);
        // One list of three items, from the first selected paragraph to the last, and the
        // paragraph before stays outside it.
        EXPECT_EQ(first.textList()->count(), 3);
        EXPECT_EQ(memo().document()->findBlock(b).textList(), first.textList());
        EXPECT_EQ(first.previous().textList(), nullptr);
        EXPECT_EQ(memo().bookmarkNames(), codings);
        EXPECT_EQ(shownText(), textBefore);
        // The saved RTF holds the list in the matching RTF words.
        EXPECT_TRUE(memo().saveRtf().contains(c.word));
    }
    testutil::grabIfAsked(*main, QStringLiteral("document-bullets"));

    // LibreOffice reads the saved document with the three paragraphs as items of one bulleted list.
    if (haveProgram("soffice")) {
        QFile rtf(dir.filePath("bullets.rtf"));
        ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
        rtf.write(memo().saveRtf());
        rtf.close();
        const QString out = dir.filePath("out");
        // A profile of its own, so that another LibreOffice running at the same time (the suite's
        // second pass) does not take the conversion over.
        const QString profile = QUrl::fromLocalFile(dir.filePath("bullets-profile")).toString();
        run("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                        "txt:Text (encoded):UTF8", "--outdir", out, rtf.fileName()});
        QFile txt(out + "/bullets.txt");
        ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << "LibreOffice wrote no text";
        const QStringList lines = foldedLines(QString::fromUtf8(txt.readAll()));
        int items = 0;
        for (const QString &line : lines) {
            // U+2022 is the bullet character LibreOffice puts at the start of list items in its
            // text output.
            const bool item = line.startsWith(QChar(0x2022));
            if (line.contains(QLatin1String("My two children")) ||
                line.contains(QLatin1String("Last winter")) || line.contains(QLatin1String("On Sundays"))) {
                EXPECT_TRUE(item) << line.toStdString();
                // Adding the bool counts the lines that are items.
                items += item;
            } else {
                EXPECT_FALSE(item) << line.toStdString();
            }
        }
        EXPECT_EQ(items, 3);
    }

    // Saved with the case and shown again: the same list, the same codings.
    main->PostDocument();
    goToPosition(2);
    main->MoveToRecord(1);
    QCoreApplication::processEvents();
    const QTextBlock again = memo().document()->findBlock(find(QStringLiteral("My two children")));
    ASSERT_NE(again.textList(), nullptr);
    // The list style is the bullet, the last one applied.
    EXPECT_EQ(again.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(again.textList()->count(), 3);
    EXPECT_EQ(memo().bookmarkNames(), codings);

    // "None" takes them out of the list again, in one undo step.
    memo().setSelection(find(QStringLiteral("My two children")), 0);
    whenShown<TBulletsDlg>([](TBulletsDlg *d) {
        d->StyleList->setCurrentRow(0);
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Bullets1")));
    EXPECT_EQ(memo().document()->findBlock(find(QStringLiteral("My two children"))).textList(), nullptr);
    // The other two paragraphs stay one list of two.
    EXPECT_EQ(memo().document()->findBlock(find(QStringLiteral("Last winter"))).textList()->count(), 2);
    EXPECT_EQ(shownText(), textBefore);
    // One Ctrl+Z puts the paragraph back, making three items again.
    QTest::keyClick(&memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo().document()->findBlock(find(QStringLiteral("My two children"))).textList()->count(), 3);
}

namespace
{

// The borders of each LibreOffice paragraph whose text holds a given text, from a flat document
// (.fodt): the fo:border attributes of the paragraph's automatic style.
QStringList libreOfficeBorders(const QByteArray &fodt, const QString &text)
{
    // Reads the flat document in one pass: border attributes are kept per style name, and each
    // outermost paragraph's style and text are collected until it closes.
    QXmlStreamReader xml(fodt);
    // Only border attributes other than "none" are kept, as "name=value" strings.
    QHash<QString, QStringList> borders; // style name -> its fo:border... attributes
    QString style, paragraphStyle, paragraphText;
    // depth counts nested text:p elements; only the outermost paragraph's style is used, while the
    // text of nested ones is added to it.
    int depth = 0;
    QStringList found;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.qualifiedName();
            if (name == u"style:style") {
                // The style name is remembered for the paragraph-properties element that follows
                // inside it.
                style = xml.attributes().value(QLatin1String("style:name")).toString();
            } else if (name == u"style:paragraph-properties") {
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.qualifiedName().startsWith(u"fo:border") && a.value() != u"none")
                        borders[style].append(a.qualifiedName().toString() + u'=' + a.value().toString());
            } else if (name == u"text:p") {
                if (depth++ == 0) {
                    paragraphStyle = xml.attributes().value(QLatin1String("text:style-name")).toString();
                    paragraphText.clear();
                }
            }
        } else if (xml.isCharacters() && depth > 0) {
            // Character data is gathered only inside a paragraph.
            paragraphText += xml.text();
        } else if (xml.isEndElement() && xml.qualifiedName() == u"text:p" && --depth == 0 &&
                   paragraphText.contains(text)) {
            // When an outermost paragraph holding the text closes, its style's borders are added;
            // a style that has none adds nothing.
            found += borders.value(paragraphStyle);
        }
    }
    return found;
}

} // namespace

// The border window, opened from Format > Border... over two paragraphs that hold codings: "Box",
// a red double line 1.5 pt wide 3 pt from the text. The text and every coding keep their places;
// one undo takes the borders off and a redo brings them back; the saved case shows them again;
// LibreOffice reads them as double red borders (RTF that LibreOffice writes with borders is read
// by the scanner's tests).
TEST_F(DocumentCommandsUi, BorderWindowBoxesTheParagraphsAndKeepsTheirCodings)
{
    const QStringList codings = memo().bookmarkNames();
    // Each coding as "name start end", so any shift of a mark shows up as a changed string.
    const auto places = [&] {
        QStringList out;
        for (const QString &name : memo().bookmarkNames()) {
            const auto r = memo().bookmark(name);
            out.append(QStringLiteral("%1 %2 %3").arg(name).arg(r->start).arg(r->end));
        }
        return out;
    };
    const QStringList placesBefore = places();
    const QString textBefore = shownText();
    const int a = find(QStringLiteral("My two children")), b = find(QStringLiteral("Last winter"));
    ASSERT_GE(a, 0);
    ASSERT_GT(b, a);
    // b + 3 reaches into the "Last winter" paragraph, so two paragraphs are selected.
    memo().setSelection(a, b - a + 3);
    QCoreApplication::processEvents();
    // The menu item must be enabled before the menu is opened, so states are applied first.
    main->ApplyCommandStates();
    QMenu *format = main->Menu(QStringLiteral("Format1"));
    QAction *border = main->Command(QStringLiteral("Border1"));
    ASSERT_TRUE(format && border);
    ASSERT_TRUE(border->isEnabled());
    ASSERT_TRUE(format->actions().contains(border));
    bool shown = false;
    // Box sets all four sides; the other keys move from the window's first values to double, 1.5
    // pt, red and 3 pt.
    whenShown<TBorderDlg>([&](TBorderDlg *d) {
        shown = true;
        EXPECT_FALSE(d->TopCheck->isChecked());
        QTest::mouseClick(d->BoxBtn, Qt::LeftButton);
        QTest::keyClick(d->Style, Qt::Key_Down); // Double
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(d->Width, Qt::Key_Up); // 0.5 pt to 1.5 pt
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(d->Color, Qt::Key_Down); // Red
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(d->Space, Qt::Key_Up); // 1 pt to 3 pt
        testutil::grabIfAsked(*d, QStringLiteral("document-border-window"));
        QTest::mouseClick(d->OKBtn, Qt::LeftButton);
    });
    // The border window is opened from the Format menu with a mouse click on its item, as a user
    // would.
    format->popup(memo().mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY(format->isVisible());
    QTest::mouseClick(format, Qt::LeftButton, {}, format->actionGeometry(border).center());
    // The window's own event loop runs the hook; QTRY_VERIFY waits until it has.
    QTRY_VERIFY(shown);
    QCoreApplication::processEvents();

    // Width and spacing are in twentieths of a point: 1.5 pt is 30 and 3 pt is 60; red is RGB 192,
    // 0, 0.
    const ParagraphBorder red{RtfBorder::Double, 30, 60, QColor(0xc0, 0, 0)};
    // boxed holds when every side of the paragraph's border equals the red double one.
    const auto boxed = [&](RichEditor &e, int pos) {
        const ParagraphBorders got = BordersOf(e.document()->findBlock(pos).blockFormat());
        return std::all_of(got.sides.begin(), got.sides.end(),
                           [&](const ParagraphBorder &s) { return s == red; });
    };
    EXPECT_TRUE(boxed(memo(), a));
    EXPECT_TRUE(boxed(memo(), b));
    // The paragraphs before and after the selection get no border.
    EXPECT_FALSE(BordersOf(memo().document()->findBlock(a).previous().blockFormat()).any());
    EXPECT_FALSE(
        BordersOf(memo().document()->findBlock(find(QStringLiteral("On Sundays"))).blockFormat()).any());
    EXPECT_EQ(shownText(), textBefore);
    // The codings keep their exact places, not only their names.
    EXPECT_EQ(places(), placesBefore);
    const QByteArray saved = memo().saveRtf();
    // One full box run per paragraph, two in all, in the RTF words for box, double line, width and
    // colour.
    EXPECT_EQ(saved.count("\\box\\brdrdb\\brdrw30\\brdrcf"), 2) << saved.toStdString();
    EXPECT_EQ(saved.count("\\brsp60"), 2);
    testutil::grabIfAsked(*main, QStringLiteral("document-borders"));

    // One undo step takes the borders off both paragraphs; redo brings them back.
    QTest::keyClick(&memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(BordersOf(memo().document()->findBlock(a).blockFormat()).any());
    EXPECT_FALSE(BordersOf(memo().document()->findBlock(b).blockFormat()).any());
    EXPECT_EQ(places(), placesBefore);
    ASSERT_TRUE(main->ExecuteCommand(QStringLiteral("Redo1")));
    EXPECT_TRUE(boxed(memo(), a));
    EXPECT_TRUE(boxed(memo(), b));

    // LibreOffice reads them as double red borders.
    if (haveProgram("soffice")) {
        const QString rtf = dir.filePath("borders.rtf"), out = dir.filePath("lo");
        ASSERT_TRUE(testutil::writeBytes(rtf, saved));
        const QString profile = QUrl::fromLocalFile(dir.filePath("borders-profile")).toString();
        // The saved RTF is converted to a flat OpenDocument file, read by libreOfficeBorders.
        run("soffice",
            {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "fodt", "--outdir", out, rtf});
        const QByteArray fodt = testutil::readBytes(out + "/borders.fodt");
        ASSERT_FALSE(fodt.isEmpty()) << "LibreOffice wrote no document";
        for (const char *text : {"My two children", "Last winter"}) {
            const QStringList theirs = libreOfficeBorders(fodt, QLatin1String(text));
            ASSERT_FALSE(theirs.isEmpty()) << text;
            for (const QString &side : theirs)
                EXPECT_TRUE(side.contains(QLatin1String("double")) && side.contains(QLatin1String("#c00000")))
                    << text << ": " << side.toStdString();
        }
        // The unselected paragraph must have no border in LibreOffice's reading either.
        EXPECT_TRUE(libreOfficeBorders(fodt, QStringLiteral("On Sundays")).isEmpty());
    }

    // Saved with the case and shown again: the same borders, the same codings in their places.
    main->PostDocument();
    goToPosition(2);
    main->MoveToRecord(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxed(memo(), a));
    EXPECT_TRUE(boxed(memo(), b));
    EXPECT_EQ(places(), placesBefore);
    EXPECT_EQ(shownText(), textBefore);
}

// The bars over the document take the new language with the rest of the main window, and back.
TEST_F(DocumentCommandsUi, ToolbarsFollowTheLanguageSwitch)
{
    // Translations are loaded from the program's resources.
    UiLanguage::setTranslationFolder(QStringLiteral(":/i18n"));
    QWidget *rich = bar(*main, "RichToolbar");
    QWidget *plain = bar(*main, "PlainToolbar");
    ASSERT_TRUE(rich && plain);
    // Texts keyed by each widget's place in the window; the plain bar's are merged with the rich
    // bar's.
    QMap<QString, QString> english = testutil::shownTextsByPlace(rich);
    english.insert(testutil::shownTextsByPlace(plain));
    // The place path checks that the map holds the rich bar's Undo button under its full path; on
    // failure every key is printed.
    ASSERT_EQ(
        english.value(QStringLiteral(
            "Main/Splitter1/RightPanel/Splitter2/DocumentPanel/RichToolbar/RichCommandRow/Undo1Button:text")),
        QStringLiteral("Undo"))
        << english.keys().join(u' ').toStdString();

    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    QMap<QString, QString> french = testutil::shownTextsByPlace(rich);
    french.insert(testutil::shownTextsByPlace(plain));
    // Switching back must give exactly the English texts again.
    UiLanguage::activate(UiLanguage::English);
    QCoreApplication::processEvents();
    QMap<QString, QString> back = testutil::shownTextsByPlace(rich);
    back.insert(testutil::shownTextsByPlace(plain));

    // textsLeftOver lists the places whose text stayed English in French, leaving out texts the
    // French translation file gives unchanged.
    const QStringList left = testutil::textsLeftOver(
        english, french, testutil::textsAlikeInBothLanguages(CORVANEL_TS_DIR "/corvanel_fr.ts"));
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    // In French the bold button shows "G".
    EXPECT_EQ(
        french.value(QStringLiteral(
            "Main/Splitter1/RightPanel/Splitter2/DocumentPanel/RichToolbar/RichFormatRow/BoldButton:text")),
        QStringLiteral("G"));
    EXPECT_EQ(back, english);
}

// The spelling dictionary is a setting of its own: the language of the interface does not choose
// it, and a chosen one stays whatever the interface language.
TEST_F(DocumentCommandsUi, SpellingDictionaryDoesNotFollowTheInterfaceLanguage)
{
    const QStringList offered = SpellChecker::languages(QStringLiteral("/usr/share/hunspell"));
    if (!offered.contains(QStringLiteral("en_US")) || !offered.contains(QStringLiteral("fr")))
        GTEST_SKIP() << "the en_US and fr hunspell dictionaries are not both installed";
    UiLanguage::setTranslationFolder(QStringLiteral(":/i18n"));
    // An empty saved language gives en_US whatever the interface language, and a saved one is kept
    // under either interface language.
    struct Case {
        int interface;
        const char *saved, *expected;
    } cases[] = {{UiLanguage::English, "", "en_US"},
                 {UiLanguage::French, "", "en_US"},
                 {UiLanguage::English, "fr", "fr"},
                 {UiLanguage::French, "en_US", "en_US"}};
    for (const Case &c : cases) {
        // The ini file is rewritten from scratch for each case, with only the spelling section.
        QFile ini(ProgramIniFile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[SPELLING]\r\nFolder=/usr/share/hunspell\r\nLanguage=") + c.saved + "\r\n");
        ini.close();
        // The interface language is switched before the checker is reloaded, so a checker that
        // followed the interface would show it.
        UiLanguage::activate(c.interface);
        QCoreApplication::processEvents();
        ReloadSpellChecker();
        EXPECT_EQ(ProgramSpellChecker().language().toStdString(), c.expected)
            << c.interface << " / " << c.saved;
    }
    // English and its checker are restored so later tests do not start in French.
    UiLanguage::activate(UiLanguage::English);
    QCoreApplication::processEvents();
    ReloadSpellChecker();
}
