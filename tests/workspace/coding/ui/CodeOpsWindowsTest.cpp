// The windows of the segment commands and the project notes, and the main window's maintenance
// commands over a case table.

#include "workspace/coding/SegmentCommands.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/coding/ui/RichEditorSegments.h"
#include "workspace/coding/ui/SegmentDialogs.h"
#include "workspace/coding/ui/WalkProgressBar.h"
#include "workspace/main/ui/Main.h"

#include "platform/ini/IniFile.h"
#include "platform/richtext/RichEditor.h"
#include "store/base/Globals.h"
#include "store/schema/DataModule.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "workspace/coding/CodeOpsTestUtil.h"
#include "workspace/program/MainState.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvanel;
using namespace codeops;

TEST(TDelCodeDlg, DeleteIsEnabledOnlyWhileARowIsChecked)
{
    TDelCodeDlg dlg;
    // Rows come as "code (count)" strings, the form CodeCountRows produces; with false as the
    // second argument no row starts checked, so Delete starts disabled.
    dlg.setRows({"Anger (2)", "Anger (strong) (1)"}, false);
    EXPECT_FALSE(dlg.DeleteBtn->isEnabled());
    // Checking the second item alone enables Delete, and checkedRows returns the row text exactly
    // as given, count suffix included.
    dlg.SegmentList->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dlg.DeleteBtn->isEnabled());
    EXPECT_EQ(dlg.checkedRows(), QStringList{"Anger (strong) (1)"});
    // The select and deselect handlers are called as their menu clicks would call them; once every
    // row is unchecked, Delete turns off again.
    dlg.Deselectall1Click();
    EXPECT_FALSE(dlg.DeleteBtn->isEnabled());
    dlg.Selectall1Click();
    EXPECT_EQ(dlg.checkedRows().size(), 2);
    // setRows replaces the earlier rows; with true every new row comes checked, so Delete is
    // enabled without any click.
    dlg.setRows({"A (1)", "B (3)"}, true); // Ctrl held
    EXPECT_EQ(dlg.checkedRows(), (QStringList{"A (1)", "B (3)"}));
    EXPECT_TRUE(dlg.DeleteBtn->isEnabled());
    testutil::grabIfAsked(dlg, "delcodedlg");
}

TEST(TCommentDlg, TextComesBackWithCrLfLineBreaks)
{
    TCommentDlg dlg;
    // The dialog takes and gives comments with CRLF breaks while the memo holds LF: setCommentText
    // turns "\r\n" into "\n" and commentText turns it back, with ":", "&" and "%" passing both
    // ways unchanged.
    dlg.setCommentText("a: b\r\nc & 50%");
    EXPECT_EQ(dlg.Memo1->toPlainText(), "a: b\nc & 50%");
    EXPECT_EQ(dlg.commentText(), "a: b\r\nc & 50%");
    EXPECT_EQ(dlg.Memo1->palette().color(QPalette::Base), QColor(255, 255, 198));
    testutil::grabIfAsked(dlg, "commentdlg");
}

TEST(TResizeDlg, ButtonsMoveTheSelectionOfItsModel)
{
    // X covers "cd", with "ab" before and "ef" after, so the text reads "abcdef" and the selection
    // starts on positions 2..3.
    const QString x = "X:1&c%1" + Mark;
    BookmarkDoc doc("{\\rtf1\\ansi ab" + RtfWriter::bookmarkGroup(x, true) + "cd" +
                    RtfWriter::bookmarkGroup(x, false) + "ef\\par}");
    BookmarkDocSegments seg(doc);
    ASSERT_TRUE(doc.selectBookmark(x));
    // The dialog drives this SegmentResize model; the callback given to setModel runs once for
    // each button press.
    SegmentResize model(seg);
    int pressed = 0;
    TResizeDlg dlg;
    dlg.setModel(&model, [&] { ++pressed; });
    dlg.setCode("X");
    EXPECT_EQ(dlg.windowTitle(), "RESIZE: X");
    // End right moves the end onto "e", then start left moves the start onto "b", giving "bcde";
    // each click calls the callback once, hence pressed is 2.
    dlg.EndRightBtn->click();
    dlg.StartLeftBtn->click();
    EXPECT_EQ(doc.selectedText(), "bcde");
    EXPECT_EQ(pressed, 2);
    // Held down, the end-right button repeats: the first repeat after 500 ms, then one every 50
    // ms.
    EXPECT_TRUE(dlg.EndRightBtn->autoRepeat());
    EXPECT_EQ(dlg.EndRightBtn->autoRepeatDelay(), 500);
    EXPECT_EQ(dlg.EndRightBtn->autoRepeatInterval(), 50);
    testutil::grabIfAsked(dlg, "resizedlg");
}

TEST(TRecodeDlg, TheSegmentsCodeIsPreselected)
{
    TRecodeDlg dlg;
    dlg.setCodes({"Anger", "Anger (strong)", "Joy"}, "Anger (strong)");
    EXPECT_EQ(dlg.chosenCode(), "Anger (strong)");
    // When the segment's code is not among those listed, as "Lost" here, the choice falls on
    // "Joy", the one code listed.
    dlg.setCodes({"Joy"}, "Lost");
    EXPECT_EQ(dlg.chosenCode(), "Joy");
}

// ---- project notes

class KeepNoteTest : public ::testing::Test
{
  protected:
    // Each test has its own temporary folder with paths for the case table, its project file and
    // its note file, all sharing the base name CASES; the project file starts with a 400 by 300
    // note size.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        table = dir.filePath("CASES.dbf");
        lpj = dir.filePath("CASES.lpj");
        note = dir.filePath("CASES.NOTE");
        ASSERT_TRUE(testutil::writeBytes(lpj, "[OPTIONS]\r\nNote Width=400\r\nNote Height=300\r\n"));
    }
    QTemporaryDir dir;
    QString table, lpj, note;
    // prompts holds the scripted answers the program's questions receive and records the
    // questions, messages and errors they raise.
    testutil::PromptsScript prompts;
};

TEST_F(KeepNoteTest, HidingWritesTheNoteAndThePlacementEvenWithoutAChange)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Premi\\'e8re note\\par}";
    ASSERT_TRUE(testutil::writeBytes(note, rtf));
    TKeepNote w;
    w.setProject(table);
    w.show();
    // The window takes its size from Note Width and Note Height in the project's OPTIONS section.
    EXPECT_EQ(w.size(), QSize(400, 300));
    EXPECT_EQ(w.Memo1->toPlainText().trimmed(), QString::fromUtf8("Première note"));
    // FormActivate sets the title from the table's base name, CASES.
    w.FormActivate();
    EXPECT_EQ(w.windowTitle(), "Notes on project CASES");
    testutil::grabIfAsked(w, "keepnote");
    // The note file is removed before hiding, so its presence afterwards shows that hide wrote it
    // although the text was not changed.
    QFile::remove(note);
    w.hide();
    ASSERT_TRUE(QFile::exists(note));
    // "è" is written as a Unicode escape with its cp1252 byte as the fallback.
    EXPECT_TRUE(testutil::readBytes(note).contains("\\'e8re note"));
    // Hiding also stores the placement: width, top and left all end up in the project's OPTIONS
    // section.
    const IniFile ini(lpj);
    EXPECT_EQ(ini.readInteger("OPTIONS", "Note Width", 0), 400);
    EXPECT_TRUE(ini.valueExists("OPTIONS", "Note Top"));
    EXPECT_TRUE(ini.valueExists("OPTIONS", "Note Left"));

    // Shown again, it reads the file anew.
    ASSERT_TRUE(testutil::writeBytes(note, "{\\rtf1\\ansi autre\\par}"));
    w.show();
    EXPECT_EQ(w.Memo1->toPlainText().trimmed(), "autre");
    w.hide();
}

TEST_F(KeepNoteTest, ANoteThatCannotBeReadIsNeverWrittenOver)
{
    // A folder where the note should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("CASES.NOTE"));
    // ProjectNoteFile remembers that its load failed, and save then refuses, so the folder stays
    // where it is.
    ProjectNoteFile f;
    EXPECT_FALSE(f.load(note));
    EXPECT_TRUE(f.loadFailed());
    EXPECT_FALSE(f.save("{\\rtf1 x}"));
    EXPECT_TRUE(QFileInfo(note).isDir());

    // The window reports exactly one error for the unreadable note and makes the memo read-only;
    // hiding then leaves the folder untouched.
    TKeepNote w;
    w.setProject(table);
    w.show();
    EXPECT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(w.Memo1->isReadOnly());
    w.hide();
    EXPECT_TRUE(QFileInfo(note).isDir());
}

TEST_F(KeepNoteTest, AnotherProjectsNoteNeverReceivesTheShownOne)
{
    TKeepNote w;
    w.setProject(table);
    w.show();
    w.Memo1->setPlainText("note of CASES");
    const QString other = dir.filePath("OTHER.dbf");
    // Switching project while shown hides the window, and that hide saves the text into
    // CASES.NOTE, never into the new project's note.
    w.setProject(other); // a project opened while the window was shown
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(testutil::readBytes(note).contains("note of CASES"));
    EXPECT_FALSE(QFile::exists(dir.filePath("OTHER.NOTE")));
    // The new project has no note yet, so the memo shows empty; hiding then writes OTHER.NOTE
    // without the earlier text.
    w.show();
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    w.hide();
    EXPECT_FALSE(testutil::readBytes(dir.filePath("OTHER.NOTE")).contains("note of CASES"));
}

TEST_F(KeepNoteTest, MissingKeysKeepTheSizeAndSaveAsLeavesTheNoteFileToo)
{
    // With no Note Width or Note Height key the window keeps the size it had, 520 by 330, and
    // hiding writes that width back.
    ASSERT_TRUE(testutil::writeBytes(lpj, "[OPTIONS]\r\nOther=1\r\n"));
    TKeepNote w;
    w.resize(520, 330);
    w.setProject(table);
    w.show();
    EXPECT_EQ(w.size(), QSize(520, 330));
    w.Memo1->setPlainText("copie");
    const QString copy = dir.filePath("copy.rtf");
    // The scripted file answer makes save-as write copy.rtf; hiding afterwards still writes the
    // project's own note as well.
    prompts->fileAnswers = {copy};
    w.SaveAs1Click();
    EXPECT_TRUE(testutil::readBytes(copy).contains("copie"));
    w.hide();
    EXPECT_TRUE(testutil::readBytes(note).contains("copie"));
    EXPECT_EQ(IniFile(lpj).readInteger("OPTIONS", "Note Width", 0), 520);
}

TEST_F(KeepNoteTest, APlacementOutsideTheScreenIsBroughtOntoIt)
{
    // The keys give sizes or positions far outside any screen, or zero and negative sizes; show
    // must bring the window onto the available area with a positive size.
    const struct {
        const char *keys;
    } cases[] = {
        {"Note Width=99999999\r\nNote Height=99999999\r\nNote Top=0\r\nNote Left=0"},
        {"Note Width=400\r\nNote Height=300\r\nNote Top=-2000000000\r\nNote Left=2000000000"},
        {"Note Width=-5\r\nNote Height=0\r\nNote Top=99999999\r\nNote Left=-99999999"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(testutil::writeBytes(lpj, QByteArray("[OPTIONS]\r\n") + c.keys + "\r\n"));
        TKeepNote w;
        w.setProject(table);
        w.show();
        const QRect area = w.screen()->availableGeometry();
        // On the screen and no larger than it (the platform's frame aside).
        EXPECT_TRUE(area.contains(w.geometry().topLeft())) << c.keys;
        EXPECT_LE(w.width(), area.width()) << c.keys;
        EXPECT_LE(w.height(), area.height()) << c.keys;
        EXPECT_GT(w.width(), 0);
        EXPECT_GT(w.height(), 0);
        w.hide();
    }
}

TEST_F(KeepNoteTest, ReplaceChangesOnlyASelectionThatIsTheTextSought)
{
    TKeepNote w;
    w.setProject(table);
    w.show();
    w.Memo1->setPlainText("un chat, un chien, un chat");
    // Replace asks for the text sought and its replacement; while the selection is not the text
    // sought it only selects the next match, "chat" at position 3.
    w.Memo1->setSelection(0, 2); // "un": not the text sought
    prompts->textAnswers = {"chat", "rat"};
    w.Replace1Click();
    EXPECT_EQ(w.Memo1->toPlainText(), "un chat, un chien, un chat");
    EXPECT_EQ(w.Memo1->selectedPlainText(), "chat"); // the next one found
    // Now the selection is "chat", so it becomes "rat" and the next "chat" is selected; after the
    // shorter word it starts at 21.
    prompts->textAnswers = {"chat", "rat"};
    w.Replace1Click();
    EXPECT_EQ(w.Memo1->toPlainText(), "un rat, un chien, un chat");
    EXPECT_EQ(w.Memo1->selectionStart(), 21);
    // A read-only memo takes no replacement at all, even with a matching selection.
    w.Memo1->setReadOnly(true);
    prompts->textAnswers = {"chat", "rat"};
    w.Replace1Click();
    EXPECT_EQ(w.Memo1->toPlainText(), "un rat, un chien, un chat");
    w.Memo1->setReadOnly(false);
    w.hide();
}

TEST(TResizeDlgPlace, TopIsTheSegmentsPlaceLessOneAndAThirdWindowHeights)
{
    // The window height counts 1.3 times: 60 gives 78 and 100 gives 130, so 10 - 130 = -120, and a
    // negative top is returned as it is.
    EXPECT_EQ(ResizeDlgTop(100, 50, 60), 72); // 150 - 78
    EXPECT_EQ(ResizeDlgTop(100, 0, 55), 28);  // 100 - 71.5 = 28.5, halves to even
    EXPECT_EQ(ResizeDlgTop(0, 10, 100), -120);
}

TEST_F(KeepNoteTest, NewAsksFirstAndMissingNoteGivesAnEmptyOne)
{
    TKeepNote w;
    w.setProject(table);
    w.show();
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    w.Memo1->setPlainText("text");
    // Answer 0 to the question keeps the text and answer 1 clears it; the question asked is
    // checked by its wording.
    prompts->yesNoAnswers = {0};
    w.New1Click();
    EXPECT_EQ(w.Memo1->toPlainText(), "text");
    prompts->yesNoAnswers = {1};
    w.New1Click();
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
    EXPECT_EQ(prompts->questions.last(), "Are you sure you want to clear this text?");
    w.hide();
}

// ---- the main window's maintenance commands

class MaintenanceTest : public ::testing::Test
{
  protected:
    // Each test gets a program ini file in its folder, all rights, and three cases whose first
    // document holds a coding of A and one of Lost; the codebook lists A under Themes but not
    // Lost.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        UserRights = AllRights;
        const QString path = createTable(dir.path());
        for (int i = 0; i < 3; ++i) {
            DbfTable t;
            t.setFileName(path);
            t.open();
            appendCase(t, QString("c%1").arg(i), documentWith({"A:1&x%1" + Mark, "Lost:1&x%2" + Mark}));
            t.close();
        }
        ProjectFileName = path;
        OpenCaseTableFile(path);
        ASSERT_TRUE(testutil::writeBytes(CompanionFile(path, "lpj"),
                                         "[CODES]\r\nThemes\r\n\\A\t\t0-1\t\t255\tF\r\n"));
        main = std::make_unique<TMain>();
        main->LoadCode(path, false); // as opening the project does
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the window goes before the shared table is
        // closed and the project name cleared.
        main.reset();
        DM.Table1.close();
        ProjectFileName.clear();
    }
    // codings counts the coding names in field 1 of every record, so the setup gives 3 cases times
    // 2 = 6.
    int codings()
    {
        int n = 0;
        for (int rec = 1; rec <= DM.Table1.recordCount(); ++rec)
            n += int(namesOf(DM.Table1.memoAt(DM.Table1.recordData(rec), rec, 1)).size());
        return n;
    }
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
};

TEST_F(MaintenanceTest, TheCommandsCheckTheirRightsWhenTheyRun)
{
    // With that right off, neither command asks anything or changes a coding, although answers are
    // scripted.
    UserRights = "11111011111111111111"; // character 6 (modify the codebook) off
    prompts->yesNoAnswers = {1};
    prompts->textAnswers = {"yes"};
    main->Clearcodings1Click();
    main->Findlostcodings1Click();
    UserRights = AllRights;
    EXPECT_TRUE(prompts->questions.isEmpty());
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_EQ(codings(), 6);
}

TEST_F(MaintenanceTest, ClearAllCodingsNeedsYesTypedInAnyCase)
{
    main->Command("Clearcodings1")->trigger();
    EXPECT_EQ(codings(), 6); // No to the question: nothing asked further
    EXPECT_TRUE(prompts->messages.isEmpty());

    prompts->yesNoAnswers = {1};
    // The typed confirmation must be the word yes itself; "yes please" aborts with a message and
    // changes nothing.
    prompts->textAnswers = {"yes please"};
    main->Command("Clearcodings1")->trigger();
    EXPECT_EQ(prompts->messages, QStringList{"Aborted!"});
    EXPECT_EQ(codings(), 6);

    prompts->yesNoAnswers = {1};
    prompts->textAnswers = {"yes"};
    main->Command("Clearcodings1")->trigger();
    EXPECT_EQ(codings(), 0);
    // After clearing, the table is back on its first record and the progress bar is hidden again.
    EXPECT_EQ(DM.Table1.recNo(), 1);
    EXPECT_FALSE(main->ProgressBar1->isVisible());
}

TEST_F(MaintenanceTest, RetrieveMisplacedCodesTwiceAddsNothingTheSecondTime)
{
    // The walk starts from record 3 yet covers every case and returns to record 1; Lost is the one
    // code the codebook lacks, so one code is retrieved.
    DM.Table1.go(3);
    main->Command("Findlostcodings1")->trigger();
    EXPECT_EQ(prompts->messages.last(), "1 codes have been retrieved");
    EXPECT_EQ(DM.Table1.recNo(), 1);
    const QStringList lines = IniFile(CompanionFile(ProjectFileName, "lpj")).readRawSection("CODES");
    EXPECT_EQ(lines.at(2), "Recovered");
    EXPECT_TRUE(lines.at(3).startsWith("\\Lost\tRecovered code\t"));
    // Lost is listed now, so the second run finds nothing.
    main->Command("Findlostcodings1")->trigger();
    EXPECT_EQ(prompts->messages.last(), "No lost code had been found!");
}

TEST_F(MaintenanceTest, RenameThroughTheMainWindowReachesEveryCase)
{
    // The rename reaches all three cases' documents and leaves CaseListBusy cleared once done.
    const WalkResult r = main->FastChangeCodes("A", "B");
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.documentsChanged, 3);
    for (int rec = 1; rec <= 3; ++rec)
        EXPECT_TRUE(namesOf(DM.Table1.memoAt(DM.Table1.recordData(rec), rec, 1)).contains("B:1&x%1" + Mark));
    EXPECT_FALSE(CaseListBusy);
}

// The commands on the main window's editor: positions and marks are the editor's own.
TEST(RichEditorSegments, ResizeAndRecodeOnTheShownDocument)
{
    // x carries a comment with ":", "&" and "%" after its mark, and X's end mark stands beside Y's
    // start mark, as in the document model test.
    const QString x = "X:1&c%1" + Mark + "k: a&b 5%", y = "Y:1&c%2" + Mark;
    RichEditor editor;
    editor.loadRtf("{\\rtf1\\ansi a" + RtfWriter::bookmarkGroup(x, true) + "bc" +
                   RtfWriter::bookmarkGroup(x, false) + RtfWriter::bookmarkGroup(y, true) + "de" +
                   RtfWriter::bookmarkGroup(y, false) + "f\\par}");
    // RichEditorSegments lets the same SegmentResize and commands work on the editor's own
    // positions and marks.
    RichEditorSegments seg(editor);
    ASSERT_TRUE(editor.selectBookmark(x));
    const int s = editor.selectionStart(), l = editor.selectionLength();
    SegmentResize resize(seg);
    // One press carries the end over both marks onto "d".
    resize.endRight();
    EXPECT_EQ(editor.selectedPlainText(), "bcd");
    ASSERT_TRUE(ApplySegmentResize(seg, x, s, l, resize.start(), resize.length()));
    EXPECT_EQ(editor.selectedPlainText(), "bcd");
    QString recoded;
    // Recoding keeps the comment and the range; the saved RTF, read back by BookmarkDoc, shows Z
    // over "bcd" and Y still over "de".
    ASSERT_TRUE(RecodeCoding(seg, x, "Z", &recoded));
    EXPECT_EQ(recoded, "Z:1&c%1" + Mark + "k: a&b 5%");
    const BookmarkDoc saved(editor.saveRtf());
    EXPECT_EQ(saved.bookmarkText(recoded), "bcd");
    EXPECT_EQ(saved.bookmarkText(y), "de");
}

TEST(WalkProgressBar, OnlyCancelAndEscReachTheWindowWhileAWalkRuns)
{
    // While a WalkProgressBar exists, clicks elsewhere in the window are blocked and a cancel
    // button named WalkCancelBtn is shown.
    QMainWindow window;
    auto *bar = new QProgressBar(&window);
    window.statusBar()->addPermanentWidget(bar);
    QPushButton other(&window);
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    window.show();
    {
        WalkProgressBar progress(bar, window.statusBar());
        const WalkProgress step = progress.callback();
        // The callback takes the steps done and the total and returns true to go on; after Cancel
        // it returns false.
        EXPECT_TRUE(step(0, 10));
        EXPECT_TRUE(bar->isVisible());
        QTest::mouseClick(&other, Qt::LeftButton);
        EXPECT_EQ(otherClicks, 0);
        auto *cancel = window.findChild<QPushButton *>("WalkCancelBtn");
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(step(1, 10));
    }
    // Destroying the WalkProgressBar hides the bar, removes the cancel button and lets clicks
    // reach the window again.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(window.findChild<QPushButton *>("WalkCancelBtn"), nullptr);
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1);
    {
        WalkProgressBar progress(bar, window.statusBar());
        // Esc on the window cancels as well: the first call after it already returns false.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(progress.callback()(0, 1));
    }
}
