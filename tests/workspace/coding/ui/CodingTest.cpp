// Coding the shown document through the main window, on a copy of the sample project.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/coding/CodingName.h"
#include "workspace/coding/MarginLayout.h"
#include "workspace/coding/ui/CodeMargin.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

// The character the test names put after the coder's number field; a comment, if any, follows it,
// as the rows of the first test show.
const QChar Mark166(0xA6);

// Each test runs on its own copy of the sample project. The program's folder globals point into
// the temporary folder, and a main window is shown with the project already open. TearDown puts
// back the globals that later tests read.
class Coding : public ::testing::Test
{
  protected:
    // Declared first so that it is destroyed last, after the window and the files it holds open.
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    QString lpj;

    void SetUp() override
    {
        const QString sample = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample");
        for (const QString &name : QDir(sample).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(sample + "/" + name, dir.filePath(name)));
            // The copies are made owner-writable so the project can be written even when the
            // sample's files are read-only.
            QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        }
        // Every folder the program reads or writes, its ini file included, points into the
        // temporary folder.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        TempFolder = dir.path() + "/";
        FirstActivation = false;
        CoderName = QStringLiteral("Ann");
        UserRights = AllRights;
        lpj = dir.filePath("SAMPLE.lpj");
        main = std::make_unique<TMain>();
        main->resize(1100, 720);
        main->show();
        open();
    }
    void TearDown() override
    {
        // The window is closed before it is destroyed, then the shared globals go back to no
        // project, no coder and full rights, so the next test starts from the same state.
        if (main)
            main->close();
        main.reset();
        ProjectFileName.clear();
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        // Lets events still queued by the closed window run before the next test builds its own.
        QCoreApplication::processEvents();
    }
    void open()
    {
        // The coder and rights are set after the open, so every test codes as Ann with every right
        // whatever the open left in them.
        main->OpenTheFile(lpj);
        CoderName = QStringLiteral("Ann");
        UserRights = AllRights;
        QCoreApplication::processEvents();
        // An empty project name here means the open failed, and the rest of the test would act on
        // no project.
        ASSERT_FALSE(ProjectFileName.isEmpty());
    }
    RichEditor &memo() { return *main->TheMemo; }
    // The position of a text of the document, reading over the marks.
    int find(const QString &text)
    {
        // The editor's plain text holds one object-replacement character per mark. A bare copy
        // without them is searched, and each bare index is mapped back through `at`. For example,
        // "A" + mark + "bc" gives bare "Abc" and at {0, 2, 3}, so find("b") returns 2. Only the
        // first occurrence is found, and the result is -1 when the text is absent.
        const QString all = memo().document()->toPlainText();
        QString bare;
        std::vector<int> at;
        for (int i = 0; i < all.size(); ++i)
            if (all[i] != QChar::ObjectReplacementCharacter) {
                bare += all[i];
                at.push_back(i);
            }
        const int i = bare.indexOf(text);
        return i < 0 ? -1 : at[size_t(i)];
    }
    // The selection over a text (marks inside it included).
    void selectSpan(const QString &from, const QString &to)
    {
        // b is the document position of the last character of `to`. If `to` is "Sec" and found at
        // 100, b is 102, so the selection runs from a up to and including 102, with any marks in
        // between.
        const int a = find(from), b = find(to) + int(to.size()) - 1;
        memo().setSelection(a, b + 1 - a);
    }
    void select(const QString &text) { selectSpan(text, text); }
    // Stands a small document in the shown case: three paragraphs, nothing coded.
    void plainDocument()
    {
        // The editor's content is replaced by three paragraphs. The case's stored field is not
        // touched until something posts.
        memo().loadRtf(
            RtfWriter::fromPlainText("Alpha beta gamma delta.\nSecond paragraph here.\nThird one."));
        // Brings the margin's marks in line with the new content, which has no codings.
        main->RefreshMarks(main.get(), true);
    }
    // Outer over "beta gamma delta", Inner over "gamma" (inside Outer), Other over "Second paragraph".
    QStringList threeCodings()
    {
        QStringList names;
        // Each coding is added with false as the second argument, and the name actually given is
        // read back through LastAddedBookmark. The three share draw 7 but differ in code, so their
        // names differ.
        for (auto [code, text] : {std::pair{"Outer", "beta gamma delta"}, std::pair{"Inner", "gamma"},
                                  std::pair{"Other", "Second paragraph"}}) {
            select(text);
            main->AddBookmark(NewCodingString(code, 46000, CoderName, 7), false);
            names << main->LastAddedBookmark();
        }
        return names;
    }
    QStringList codesIn(const QStringList &names)
    {
        // Only the codes are compared, sorted, so the checks ignore name details and the order of
        // bookmarks.
        QStringList codes;
        for (const QString &n : names)
            codes << CodingCode(n);
        codes.sort();
        return codes;
    }
    // The codings stored in the shown case's field.
    QStringList storedNames()
    {
        // This reads what has been posted to the case table, not the editor. The editor and table
        // can differ until a post.
        DbfTable &t = DM.Table1;
        const QByteArray bytes = t.blob(t.fieldIndex(main->Document().fieldName()));
        return BookmarkDoc(bytes).bookmarkNames();
    }
    // The absolute index is the form the code tree's drag data and its codeChosen signal carry.
    int codeIndex(const QString &name) { return main->Codes->absoluteIndex(main->Codes->findCode(name)); }
};

// ---- names and rights

TEST_F(Coding, CodeInfoSplitsNamesAtTheFirstSeparators)
{
    // The date text expected for day field 45000, counted from the same base date the program
    // uses, in the locale's short format.
    const QString day = QLocale().toString(QDate(1899, 12, 30).addDays(45000), QLocale::ShortFormat);
    struct Row {
        QString name, code, date, coder, comment;
    };
    const QString enc = QString(EncodedLineBreak);
    // The split is always at the first separators, so a comment holding ':', '&' and '%' comes
    // back whole. An encoded line break is returned as CR LF. Without '&', or with a day that is
    // not a number, the date argument is left as passed. A name with no separators empties the
    // code, coder and comment.
    const std::vector<Row> rows = {
        {"Work:45000&Ann%123" + QString(Mark166), "Work", day, "Ann", ""},
        {"Work:45000&Ann%123" + QString(Mark166) + "a:b&c%d", "Work", day, "Ann", "a:b&c%d"},
        {"Work:45000&Ann%1" + QString(Mark166) + "line" + enc + "next", "Work", day, "Ann", "line\r\nnext"},
        {"Work:Ann%12" + QString(Mark166), "Work", "kept", "Ann", ""},      // no "&": date as passed
        {"Work:soon&Ann%12" + QString(Mark166), "Work", "kept", "Ann", ""}, // no day: date as passed
        {"NoSeparators", "", "kept", "", ""},
    };
    for (const Row &r : rows) {
        // The outputs start with sentinel values, so a field that GetCodeInfo leaves unwritten
        // shows up as "x" or "kept".
        QString code = "x", date = "kept", coder = "x", comment = "x";
        main->GetCodeInfo(r.name, code, date, coder, comment);
        EXPECT_EQ(code, r.code) << r.name.toStdString();
        EXPECT_EQ(date, r.date) << r.name.toStdString();
        EXPECT_EQ(coder, r.coder) << r.name.toStdString();
        EXPECT_EQ(comment, r.comment) << r.name.toStdString();
    }
}

TEST_F(Coding, NewNamesNeverRepeatInsideADocument)
{
    plainDocument();
    select("Alpha");
    const QString name = NewCodingString("Work", 46000, "Ann", 5);
    main->AddBookmark(name, false);
    select("Third");
    // Adding the very same name with true yields a fresh name. That name still parses to the same
    // code and coder and keeps the comment mark.
    main->AddBookmark(name, true); // the same draw again
    const QStringList names = memo().bookmarkNames();
    ASSERT_EQ(names.size(), 2);
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[0], name);
    const CodingNameParts p = ParseCodingString(names[1]);
    EXPECT_EQ(p.code, "Work");
    EXPECT_EQ(p.coder, "Ann");
    EXPECT_TRUE(p.hasCommentMark);
}

TEST_F(Coding, CodersWithoutTheRightSeeOnlyTheirOwnCodings)
{
    // The cases are: the coder's name in another letter case, the name only inside the comment,
    // another coder, a name with no coder field, and the coder in lower case with a comment.
    const QStringList all = {"A:1&ANN%2" + QString(Mark166),           // own, other letter case
                             "A:1&Bob%2" + QString(Mark166) + "&Ann%", // Ann only inside the comment
                             "A:1&Bob%2" + QString(Mark166),
                             "Ann%2" + QString(Mark166), // no coder field
                             "A:1&ann%3" + QString(Mark166) + "x"};
    CoderName = "Ann";
    // A rights string without the right to see other coders' codings. Only names whose coder field
    // matches Ann, ignoring case, are kept.
    UserRights = "11111110111111111111";
    QStringList list = all;
    main->CheckCodeListAccess(list);
    EXPECT_EQ(list, (QStringList{all[0], all[4]}));
    // With full rights the list comes back unchanged, order included.
    UserRights = AllRights;
    list = all;
    main->CheckCodeListAccess(list);
    EXPECT_EQ(list, all);
}

// ---- the four ways to code, each posted to the case table

TEST_F(Coding, EveryWayToCodeAddsOnePostedCoding)
{
    plainDocument();
    struct Path {
        const char *what;
        QString text; // selected before coding ('' keeps the cursor in "Third one.")
        QString expectedText;
        std::function<void()> code;
    };
    // Each path runs on the same document, in order. The expected codes are matched by position to
    // the code list below.
    const std::vector<Path> paths = {
        {"coding-bar button", "Alpha", "Alpha",
         [&] {
             // Typing a path into the coding bar is what enables the button; the click then codes
             // the selection.
             main->CodeList2->setEditText("Life domains\\Work");
             ASSERT_TRUE(main->CodeBtn->isEnabled());
             QTest::mouseClick(main->CodeBtn, Qt::LeftButton);
         }},
        {"double click in the code tree", "beta", "beta",
         [&] {
             // A single click on the code fills the bar, and a double click at the same point
             // codes the selection.
             main->CodeList->expandAll();
             main->CodeList->setCurrentIndex(main->Codes->indexOf(main->Codes->findCode("Family")));
             const QRect r = main->CodeList->visualRect(main->CodeList->currentIndex());
             QTest::mouseClick(main->CodeList->viewport(), Qt::LeftButton, {}, r.center());
             EXPECT_EQ(main->CodeList2->currentText(), "Family"); // a code picked in the tree fills the bar
             QTest::mouseDClick(main->CodeList->viewport(), Qt::LeftButton, {}, r.center());
         }},
        {"a code dropped on the document (empty selection: its paragraph)", "", "Third one.",
         [&] {
             // The drag data is built by hand, as a tree drag would carry it: the tree's mime type
             // holding the code's absolute index, with the drag flag raised. The drop must clear
             // the flag. The events do not own the data, so it is deleted here.
             auto *data = new QMimeData;
             data->setData(TCodeTree::MimeType, QByteArray::number(codeIndex("Health")));
             CodeDragActive = true;
             const QPoint at = memo().cursorRect().center();
             QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
             QApplication::sendEvent(memo().viewport(), &enter);
             ASSERT_TRUE(enter.isAccepted());
             QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
             QApplication::sendEvent(memo().viewport(), &drop);
             EXPECT_FALSE(CodeDragActive);
             delete data;
         }},
    };
    const QStringList codes = {"Work", "Family", "Health"};
    for (size_t i = 0; i < paths.size(); ++i) {
        const Path &p = paths[i];
        // An empty text places the cursor inside "Third one." with no selection; that coding is
        // expected to cover the whole paragraph.
        if (p.text.isEmpty())
            memo().setSelection(find("hird"), 0);
        else
            select(p.text);
        const QStringList before = memo().bookmarkNames();
        p.code();
        QCoreApplication::processEvents();
        // The names present before are removed one each, so exactly one added name must remain
        // even when names are alike.
        QStringList added = memo().bookmarkNames();
        for (const QString &n : before)
            added.removeOne(n);
        ASSERT_EQ(added.size(), 1) << p.what;
        const CodingNameParts parts = ParseCodingString(added[0]);
        EXPECT_EQ(parts.code, codes[int(i)]) << p.what;
        EXPECT_EQ(parts.coder, "Ann") << p.what;
        // The day field must be today's day count from the base date.
        EXPECT_EQ(parts.day.toInt(), QDate(1899, 12, 30).daysTo(QDate::currentDate())) << p.what;
        const auto r = memo().bookmark(added[0]);
        ASSERT_TRUE(r);
        // The coding's inner range may hold mark characters. They are stripped before comparing
        // with the coded text.
        QString inner = memo().document()->toPlainText().mid(r->innerStart(), r->innerLength());
        inner.remove(QChar::ObjectReplacementCharacter);
        EXPECT_EQ(inner, p.expectedText) << p.what;
        EXPECT_TRUE(storedNames().contains(added[0])) << p.what << ": not posted";
        // the margin shows it
        bool shown = false;
        for (const SegmentMark &m : main->SegmentMarks())
            shown = shown || m.name == added[0];
        EXPECT_TRUE(shown) << p.what;
    }
}

// The document's selection dragged onto a code with the mouse, through the platform's own drag
// (a text edit starts its drags from its viewport). The platform must carry drags: CTest runs
// this case on the minimal platform, the offscreen one has none.
TEST_F(Coding, RealDragOfTheSelectionOntoACodeCodesIt)
{
    plainDocument();
    // The platform's drag needs the window really exposed before a drag can start.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    select("paragraph");
    main->CodeList->expandAll();
    const QRect r = main->CodeList->visualRect(main->Codes->indexOf(main->Codes->findCode("Leisure")));
    ASSERT_TRUE(r.isValid());
    const QStringList before = memo().bookmarkNames();
    QWidget *tree = main->CodeList->viewport();
    // QDrag::exec runs its own event loop until the drop, so the mouse steps are queued to run
    // inside it. They press beside the code, move onto it in steps and release over it, which
    // drops there.
    QTimer::singleShot(0, [&] {
        QTest::mousePress(tree, Qt::LeftButton, {}, r.center() - QPoint(6, 0));
        QTest::mouseMove(tree, r.center() - QPoint(3, 0));
        QTest::mouseMove(tree, r.center());
        QTest::mouseRelease(tree, Qt::LeftButton, {}, r.center());
    });
    auto *drag = new QDrag(memo().viewport());
    auto *data = new QMimeData;
    data->setText(memo().textCursor().selectedText());
    drag->setMimeData(data);
    // The drop must report a copy. A move would delete the selected text from the document, which
    // the last check rules out.
    EXPECT_EQ(drag->exec(Qt::CopyAction | Qt::MoveAction), Qt::CopyAction); // never a move
    QCoreApplication::processEvents();
    QStringList added = memo().bookmarkNames();
    for (const QString &n : before)
        added.removeOne(n);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(ParseCodingString(added[0]).code, "Leisure");
    const auto range = memo().bookmark(added[0]);
    ASSERT_TRUE(range);
    QString inner = memo().document()->toPlainText().mid(range->innerStart(), range->innerLength());
    inner.remove(QChar::ObjectReplacementCharacter);
    EXPECT_EQ(inner, "paragraph");
    EXPECT_TRUE(storedNames().contains(added[0]));
    EXPECT_NE(find("paragraph"), -1); // the text stays in the document
}

TEST_F(Coding, CodingWithoutTheRightsDoesNothing)
{
    plainDocument();
    // With coding off, the three routes are tried in turn: a tree pick, the tree's chosen signal
    // emitted directly, and a drop of the selection on a code. None of them may add a coding.
    UserRights = "11110111111111111111"; // no coding features
    select("beta");
    main->CodeList->setCurrentIndex(main->Codes->indexOf(main->Codes->findCode("Family")));
    emit main->CodeList->codeChosen(codeIndex("Family"));
    main->CodeListDropSelection(codeIndex("Family"));
    EXPECT_TRUE(memo().bookmarkNames().isEmpty());
}

TEST_F(Coding, TheCodingBarAndTheReadOnlyToggle)
{
    plainDocument();
    ASSERT_TRUE(main->CodingBar->isVisible());
    // The bar's two commands stay in step: each shows the same visible state as the other's check
    // mark.
    main->Command("Viewcodebar1")->trigger();
    EXPECT_FALSE(main->CodingBar->isVisible());
    EXPECT_FALSE(main->Command("Viewcodebar2")->isChecked());
    main->Command("Viewcodebar2")->trigger();
    EXPECT_TRUE(main->CodingBar->isVisible());
    EXPECT_TRUE(main->Command("Viewcodebar1")->isChecked());

    // the button needs a selection and a code in the bar
    main->CodeList2->setEditText("");
    select("Alpha");
    EXPECT_FALSE(main->CodeBtn->isEnabled());
    main->CodeList2->setEditText("Life domains\\Work");
    EXPECT_TRUE(main->CodeBtn->isEnabled());
    memo().setSelection(find("Alpha"), 0);
    EXPECT_FALSE(main->CodeBtn->isEnabled());

    // a read-only document can still be coded, and stays read-only
    main->Command("MemoReadOnly")->trigger();
    EXPECT_TRUE(memo().isReadOnly());
    select("Alpha");
    // The coding is posted even though the editor is read-only, as the stored codes show.
    QTest::mouseClick(main->CodeBtn, Qt::LeftButton);
    EXPECT_TRUE(memo().isReadOnly());
    EXPECT_EQ(codesIn(storedNames()), (QStringList{"Work"}));
    // but no key deletes its text or codings
    select("Alpha");
    // Delete on a read-only editor must leave the coding, like the text, in place.
    QTest::keyClick(&memo(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(codesIn(memo().bookmarkNames()), (QStringList{"Work"}));
    main->Command("MemoReadOnly")->trigger();
    EXPECT_FALSE(memo().isReadOnly());
}

// ---- codings removed with deleted text

TEST_F(Coding, EveryDeletingPathRemovesExactlyTheCutCodings)
{
    struct Path {
        const char *what;
        std::function<void()> run;
    };
    // Seven ways to delete or replace text, each tried from a fresh document on each selection: 3
    // × 7 = 21 runs.
    const std::vector<Path> paths = {
        {"Delete key", [&] { QTest::keyClick(&memo(), Qt::Key_Delete); }},
        {"Backspace key", [&] { QTest::keyClick(&memo(), Qt::Key_Backspace); }},
        {"a letter typed over", [&] { QTest::keyClick(&memo(), Qt::Key_X); }},
        {"cut", [&] { memo().cut(); }},
        {"paste over",
         [&] {
             QApplication::clipboard()->setText("pasted");
             QTest::keyClick(&memo(), Qt::Key_V, Qt::ControlModifier);
         }},
        {"replace", [&] { memo().replaceSelection("new"); }},
        {"the document's delete command", [&] { main->DeleteCodingsInSelection(false); }},
    };
    struct Sel {
        const char *what;
        QString from, to; // the selection from the start of `from` to the end of `to`
        QStringList gone;
    };
    // The rule being checked: a coding goes when the removed text holds its start or its end, and
    // stays when the removal lies wholly inside it. "amm" sits inside both Inner and Outer. "ta g"
    // holds Inner's start but lies inside Outer. "lta." to "Sec" holds Outer's end and Other's
    // start.
    const std::vector<Sel> selections = {
        {"strictly inside one coding", "amm", "amm", {}},
        {"over the start of the inner coding", "ta g", "ta g", {"Inner"}},
        {"over the end of the outer and the start of the other", "lta.", "Sec", {"Other", "Outer"}},
    };
    for (const Sel &s : selections)
        for (const Path &p : paths) {
            plainDocument();
            const QStringList names = threeCodings();
            // Posted first, so the stored codings start with all three and any change to them
            // comes from the deletion.
            main->PostDocument();
            selectSpan(s.from, s.to);
            // The selection is at least as long as the text, and longer when marks lie inside it.
            ASSERT_GE(memo().selectionLength(), int(s.from.size()));
            memo().setFocus();
            p.run();
            QCoreApplication::processEvents();
            QStringList expected = codesIn(names);
            for (const QString &g : s.gone)
                expected.removeOne(g);
            EXPECT_EQ(codesIn(memo().bookmarkNames()), expected) << s.what << " / " << p.what;
            EXPECT_EQ(codesIn(storedNames()), expected) << s.what << " / " << p.what << ": stored";
            QStringList shown;
            for (const SegmentMark &m : main->SegmentMarks())
                shown << m.name;
            EXPECT_EQ(codesIn(shown), expected) << s.what << " / " << p.what << ": margin";
            // one undo step brings the text and the codings back, and the table follows
            memo().undo();
            QCoreApplication::processEvents();
            EXPECT_EQ(codesIn(memo().bookmarkNames()), codesIn(names))
                << s.what << " / " << p.what << ": undo";
            EXPECT_EQ(codesIn(storedNames()), codesIn(names)) << s.what << " / " << p.what << ": undo stored";
        }
}

TEST_F(Coding, HiddenCodesLeaveTheMarginAndAreNotDeletedWithText)
{
    plainDocument();
    threeCodings();
    // Unchecking Work changes nothing the three codings use; hiding acts here through the code
    // named Inner.
    main->Codes->setChecked(main->Codes->findCode("Work"), false);
    CodeTreeItem *item = main->Codes->findCategory("Life domains");
    ASSERT_TRUE(item);
    // name codes the test's codings do not use: hide Inner through a code of that name
    CodeTreeItem fields;
    fields.Text = "Inner";
    main->Codes->addCode(item, fields);
    main->CodeList->setCurrentIndex(main->Codes->indexOf(main->Codes->findCode("Inner")));
    // Hide1 acts on the tree's current code, which is set just above.
    main->ExecuteCommand("Hide1");
    QStringList shown;
    for (const SegmentMark &m : main->SegmentMarks())
        shown << m.code;
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Other", "Outer"}));
    selectSpan("ta g", "ta g");
    // The deletion holds the hidden Inner coding's start, yet the coding stays because it is
    // hidden.
    QTest::keyClick(&memo(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(codesIn(memo().bookmarkNames()), (QStringList{"Inner", "Other", "Outer"}));
}

// ---- the margin's popup and colours

TEST_F(Coding, PressSelectsASecondPressOpensThePopupWhoseCommandsChangeTheCoding)
{
    plainDocument();
    threeCodings();
    QMenu *shown = nullptr;
    // The popup is caught instead of shown, so the test can go on without a menu's event loop.
    main->ShowCodingPopup = [&](QMenu *menu, const QPoint &) { shown = menu; };
    int inner = -1; // "Other", alone on its lines
    for (size_t i = 0; i < main->SegmentMarks().size(); ++i)
        if (main->SegmentMarks()[i].code == "Other")
            inner = int(i);
    ASSERT_GE(inner, 0);
    const SegmentMark m = main->SegmentMarks()[size_t(inner)];
    memo().setSelection(0, 0);
    // The bracket's top is in document coordinates, so the margin's scroll offset is taken away to
    // get a point in the widget.
    const QPoint onBracket(m.x + 4, m.top + 1 - main->Image1->scrollOffset());
    // The first press on a bracket selects that coding's text and opens no popup; the second press
    // opens it.
    QTest::mouseClick(main->Image1, Qt::LeftButton, {}, onBracket);
    EXPECT_EQ(memo().selectedPlainText(), "Second paragraph");
    EXPECT_EQ(shown, nullptr);
    QTest::mouseClick(main->Image1, Qt::LeftButton, {}, onBracket);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->objectName(), "PopupCoding");
    // The popup's delete command removes the clicked coding from the editor, the table and the
    // margin.
    main->Command("Deletebookmark1")->trigger();
    EXPECT_EQ(codesIn(memo().bookmarkNames()), (QStringList{"Inner", "Outer"}));
    EXPECT_EQ(codesIn(storedNames()), (QStringList{"Inner", "Outer"}));
    EXPECT_EQ(main->SegmentMarks().size(), 2u);
    // by coder: fewer than two coders in the list, every bracket red
    main->Command("Bycoder1")->trigger();
    EXPECT_TRUE(main->Command("Bycoder2")->isChecked());
    // Only Ann codes in the project's coder list here, so every bracket gets the value 255.
    for (const SegmentMark &s : main->SegmentMarks())
        EXPECT_EQ(s.colour, 255);
    main->Command("Bycode3")->trigger();
    EXPECT_TRUE(main->Command("Bycode2")->isChecked());
}

// "By coder" takes each coder's colour from the project's coder list; a coder the list lacks is
// red.
TEST_F(Coding, ByCoderColoursComeFromTheProjectsCoderList)
{
    CoderList list;
    // The coder list is written to the project file before the codings are added. Cy is left out
    // of it.
    list.entries = {{"Ann", "", PadRights("1"), "65280"}, {"Bob", "", PadRights("1"), "16711680"}};
    WriteCoderList(lpj, list, ReadSecuritySettings());
    plainDocument();
    for (auto [coder, text] :
         {std::pair{"Ann", "Alpha"}, std::pair{"Bob", "Second"}, std::pair{"Cy", "Third"}}) {
        select(text);
        main->AddBookmark(NewCodingString("Work", 46000, coder, 7), false);
    }
    main->Command("Bycoder1")->trigger();
    QMap<QString, qint32> colours;
    // Keys are taken by coder, so each coder's colour can be compared once.
    for (const SegmentMark &m : main->SegmentMarks())
        colours.insert(ColourKey(m.name, true), m.colour);
    EXPECT_EQ(colours, (QMap<QString, qint32>{{"Ann", 65280}, {"Bob", 16711680}, {"Cy", 255}}));
    main->Command("Bycode3")->trigger();
    // Back to colouring by code, every bracket takes the Work code's colour, whoever coded it.
    const qint32 work = main->Codes->findCode("Work")->Data;
    for (const SegmentMark &m : main->SegmentMarks())
        EXPECT_EQ(m.colour, work);
}

TEST_F(Coding, TheMarginScrollsWithTheEditorAndHides)
{
    // the sample's own long interview
    memo().setVerticalScrollOffset(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(main->SegmentMarks().empty());
    // The margin's offset must follow the editor's scroll exactly and be past zero, which needs
    // the sample's long text.
    memo().setVerticalScrollOffset(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->Image1->scrollOffset(), memo().verticalScrollOffset());
    EXPECT_GT(main->Image1->scrollOffset(), 0);
    // The same command both hides and shows the code panel.
    main->Command("Viewcodepanel1")->trigger();
    EXPECT_FALSE(main->CodePanel->isVisible());
    main->Command("Viewcodepanel1")->trigger();
    EXPECT_TRUE(main->CodePanel->isVisible());
}

// ---- kept: close and reopen, and LibreOffice reads the codings

TEST_F(Coding, ACodingSurvivesCloseAndReopen)
{
    // The record is kept so the same case can be shown again after the reopen.
    const int rec = DM.Table1.recNo();
    // Twenty characters from position 10 are selected through find, so the selection falls on
    // their first occurrence.
    select(memo().document()->toPlainText().mid(10, 20));
    main->CodeList2->setEditText("Feelings\\Positive");
    QTest::mouseClick(main->CodeBtn, Qt::LeftButton);
    const QString name = main->LastAddedBookmark();
    ASSERT_TRUE(memo().bookmarkNames().contains(name));
    // Closing clears the project name, which shows the close went all the way.
    main->CloseThefile();
    EXPECT_TRUE(ProjectFileName.isEmpty());
    open();
    main->MoveToRecord(rec);
    QCoreApplication::processEvents();
    EXPECT_TRUE(memo().bookmarkNames().contains(name));
}

QByteArray RunProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // The program gets up to 300000 ms. A timeout or a nonzero exit returns a null array.
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return {};
    // The appended space keeps a successful run with no output non-null, since the caller tests
    // only isNull.
    return p.readAllStandardOutput() + " ";
}

TEST_F(Coding, LibreOfficeReadsEveryCodingAsABookmark)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    plainDocument();
    QStringList names = threeCodings();
    memo().setSelection(find("Third"), 5);
    // The fourth coding's comment holds every separator and a line break, so the check below
    // covers names that are hard to carry.
    main->AddBookmark(WithComment(NewCodingString("Work", 46000, "Ann", 9), "a:b&c%d\r\nnext"), false);
    names << main->LastAddedBookmark();
    main->PostDocument();
    QFile rtf(dir.filePath("coded.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    // What is checked is the stored field as posted, not the editor's content.
    rtf.write(DM.Table1.blob(DM.Table1.fieldIndex(main->Document().fieldName())));
    rtf.close();
    if (qEnvironmentVariableIsSet("CORVANEL_KEEP_RTF"))
        QFile::copy(rtf.fileName(), qEnvironmentVariable("CORVANEL_KEEP_RTF"));
    // LibreOffice runs with its own profile in the temporary folder, so the user's profile is
    // neither used nor changed.
    const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
    ASSERT_FALSE(RunProgram("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                        "fodt", "--outdir", dir.filePath("lo"), rtf.fileName()})
                     .isNull());
    QFile fodt(dir.filePath("lo/coded.fodt"));
    ASSERT_TRUE(fodt.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&fodt);
    QStringList starts, ends;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Names are read only from bookmark starts and ends in the flat XML the conversion writes.
        const QString n = xml.attributes().value("text:name").toString();
        if (xml.qualifiedName() == QLatin1String("text:bookmark-start"))
            starts << n;
        else if (xml.qualifiedName() == QLatin1String("text:bookmark-end"))
            ends << n;
    }
    // Every coding is a bookmark of LibreOffice's document, each start with its end.
    EXPECT_EQ(starts.size(), names.size());
    EXPECT_EQ(ends.size(), names.size());
    starts.sort();
    ends.sort();
    EXPECT_EQ(starts, ends);
    // Codings that overlap no other keep their names exactly (":", "&", "%", character 166 and
    // an encoded line break in the comment included). LibreOffice 7.4's RTF import names nested
    // bookmarks after the inner one (it does so with plain names too), so the pair "Outer" /
    // "Inner" is only counted above.
    for (const QString &n : {names[2], names[3]})
        EXPECT_TRUE(starts.contains(n)) << n.toStdString();
}

// ---- the sample project as a new user meets it

TEST_F(Coding, ThreeCodingsOneInsideAnotherInTheMargin)
{
    // a case of the sample whose interview nobody has coded yet
    for (int rec = 1; rec <= DM.Table1.recordCount() && !memo().bookmarkNames().isEmpty(); ++rec) {
        main->MoveToRecord(rec);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(memo().bookmarkNames().isEmpty());
    // the first long paragraph and the one after it
    QTextBlock first = memo().document()->begin();
    // The first block of 200 characters or more; block length counts its separator.
    while (first.isValid() && first.length() < 200)
        first = first.next();
    ASSERT_TRUE(first.isValid());
    const QTextBlock second = first.next();
    ASSERT_GT(second.length(), 40);
    // The bar is set before the selection, so the button is enabled once both are in place.
    auto code = [&](const QString &bar, int start, int length) {
        main->CodeList2->setEditText(bar);
        memo().setSelection(start, length);
        QTest::mouseClick(main->CodeBtn, Qt::LeftButton);
    };
    // One is taken off the length so the block's separator stays out of the coding.
    code("Life domains\\Work", first.position(), first.length() - 1); // the first paragraph
    code("Feelings\\Negative", first.position() + 120, 60);           // inside it
    code("Life domains\\Family", second.position() + 2, 40);
    QCoreApplication::processEvents();
    ASSERT_EQ(main->SegmentMarks().size(), 3u);
    std::vector<int> xs;
    QStringList codes;
    for (const SegmentMark &m : main->SegmentMarks()) {
        xs.push_back(m.x);
        codes << m.code;
    }
    EXPECT_EQ(codes, (QStringList{"Work", "Negative", "Family"}));
    // The nested coding gets the next column beside the one it sits in; a coding below both reuses
    // the first column.
    EXPECT_EQ(xs, (std::vector<int>{5, 15, 5})); // "Negative" beside "Work"; "Family" below both
    EXPECT_EQ(codesIn(storedNames()), (QStringList{"Family", "Negative", "Work"}));
    const QString day = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(main->Image1->hintOf(0), "Category: Life domains\nCode: Work\nDate: " + day + "\nCoder: Ann");
    // The splitter is set and the selection cleared only so an asked-for screenshot shows the
    // margin plainly.
    main->Splitter2->setSizes({760, 200});
    memo().setSelection(0, 0);
    QCoreApplication::processEvents();
    testutil::grabIfAsked(*main, "coding-margin");
    // text deleted over the start of "Negative": only that one goes
    const auto negative = memo().bookmark(main->SegmentMarks()[1].name);
    ASSERT_TRUE(negative);
    // The six characters run from three before Negative's start into it, and lie wholly inside
    // Work.
    memo().setSelection(negative->start - 3, 6);
    QTest::keyClick(&memo(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(codesIn(memo().bookmarkNames()), (QStringList{"Family", "Work"}));
    EXPECT_EQ(codesIn(storedNames()), (QStringList{"Family", "Work"}));
    testutil::grabIfAsked(*main, "coding-margin-after-delete");
}

} // namespace
