/*
 * Drives the codebook's widgets inside a real main window: drag and drop in the code tree, the
 * Codes menu, delete, import, find, the code dialog and the code picker. It ends with a session on
 * the sample project that is closed and reopened. The CodeWorkspace fixture points the program's
 * globals at a temporary folder holding SampleLpj, opens a TMain on it and lets events run.
 * PromptsScript supplies the answers to questions, file choices and input boxes in order, and
 * records what was asked. Modal dialogs are handled through onModal, which must be called before
 * the action that opens them.
 */
#include "workspace/codebook/ui/CodeTree.h"
#include "store/base/Globals.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/EditCodeDlg.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/main/ui/Main.h"
#include "workspace/main/ui/SplitterWnd.h"
#include "workspace/program/MainState.h"
#include "workspace/program/ProgramOptions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

// Flat indices are 0 Life domains, 1 Work, 2 Family, 3 Feelings, 4 Positive and 5 Negative; only
// Negative ends in T.
const QByteArray SampleLpj = "[DATA]\r\nSingle=0\r\n[OPTIONS]\r\nCase Panel=33\r\n\r\n[CODES]\r\n"
                             "Life domains\r\n"
                             "\\Work\tPaid work\t0-93012\t\t255\tF\r\n"
                             "\\Family\tPartners, children\t0-93044\t\t32768\tF\r\n"
                             "Feelings\r\n"
                             "\\Positive\tPositive feelings\t0-93201\t\t65280\tF\r\n"
                             "\\Negative\tNegative feelings\t0-93222\t\t8388736\tT\r\n";

// Runs `step` on the next modal dialog that opens (as soon as the event loop turns).
void onModal(std::function<void(QWidget *)> step)
{
    // A zero timer fires when the event loop next turns, which happens inside the dialog's own
    // loop once it runs modally. A failed ASSERT here returns only from the lambda.
    QTimer::singleShot(0, [step] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        step(modal);
    });
}

class CodeWorkspace : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;

    QString lpj() const { return dir.filePath("SAMPLE.lpj"); }

    void SetUp() override
    {
        // The globals are set before the window is built and LoadCode runs. LastHue 0 and
        // LastCodeColor 255 fix the colours that the colour-cycling test expects.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        ASSERT_TRUE(testutil::writeBytes(lpj(), SampleLpj));
        ProjectFileName = dir.filePath("SAMPLE.dbf");
        UserRights = AllRights;
        ProgramSettings = ProgramOptions();
        LastHue = 0;
        LastCodeColor = 255;
        main = std::make_unique<TMain>();
        main->resize(900, 600);
        main->show();
        main->LoadCode(ProjectFileName, false);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window is destroyed before the project name and rights are cleared, and pending
        // events are then run.
        main.reset();
        ProjectFileName.clear();
        UserRights.clear();
        QCoreApplication::processEvents();
    }

    CodeBook &book() const { return *main->Codes; }
    CodeTreeItem *item(int index) const { return book().itemAt(index); }
    QPoint posOf(const CodeTreeItem *i) const
    {
        // Centre of the item's row in viewport coordinates. It is only meaningful while the row is
        // visible, which is why the tests expand the tree first.
        return main->CodeList->visualRect(book().indexOf(i)).center();
    }
};

// ---- drag and drop ----

TEST_F(CodeWorkspace, DragAndDropMovesACodeToAnotherCategoryAndSavesIt)
{
    // Work (index 1) is dragged onto the category Feelings (index 3). It must end as that
    // category's last child, and the rewritten file must list it after Negative.
    TCodeTree *tree = main->CodeList;
    tree->expandAll();
    CodeTreeItem *work = item(1);
    CodeTreeItem *feelings = item(3);
    ASSERT_EQ(work->Text, "Work");
    tree->selectItem(work);

    // Pressing on the code and moving the mouse starts the tree's drag, which records the
    // dragged item for the document (the offscreen platform ends the drag at once).
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, posOf(work));
    QTest::mouseMove(tree->viewport(), posOf(work) + QPoint(0, 1));
    QTest::mouseMove(tree->viewport(), posOf(work) + QPoint(2 * QApplication::startDragDistance(), 1));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, posOf(work));
    // The mouse drag only records the dragged index before it ends, so Work is still under Life
    // domains at this point.
    EXPECT_EQ(DraggedCodeIndex, 1);
    EXPECT_FALSE(CodeDragActive);
    EXPECT_EQ(work->Parent, item(0));

    // The drag's events, as the window system delivers them while the drag runs.
    CodeDragActive = true;
    // DragData(1) builds the payload that names Work by its flat index. CodeDragActive is set by
    // hand just above, so the tree takes these synthetic events as its own drag.
    std::unique_ptr<QMimeData> data(TCodeTree::DragData(1));
    const QPoint over = posOf(feelings);
    QDragEnterEvent enter(over, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Hovering over Positive is accepted because a code may go before another code; the drop
    // itself is made on the category.
    QDragMoveEvent onCode(posOf(item(4)), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &onCode);
    EXPECT_TRUE(onCode.isAccepted()) << "a code may go before another code";
    QDragMoveEvent move(over, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(over, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // DragData(3) names the category Feelings; over a code it is refused, matching canDrop's rule.
    std::unique_ptr<QMimeData> category(TCodeTree::DragData(3));
    QDragMoveEvent categoryOnCode(posOf(item(4)), Qt::MoveAction, category.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &categoryOnCode);
    EXPECT_FALSE(categoryOnCode.isAccepted()) << "a category never goes among codes";
    CodeDragActive = false;

    // The drop on the category made Work its last child, and the file was saved with Work written
    // after Negative.
    EXPECT_EQ(work->Parent, feelings);
    EXPECT_EQ(feelings->Children.back().get(), work);
    EXPECT_EQ(testutil::readBytes(lpj()),
              QByteArray("[DATA]\r\nSingle=0\r\n[OPTIONS]\r\nCase Panel=33\r\n\r\n[CODES]\r\nLife domains\r\n"
                         "\\Family\tPartners, children\t0-93044\t\t32768\tF\r\nFeelings\r\n"
                         "\\Positive\tPositive feelings\t0-93201\t\t65280\tF\r\n"
                         "\\Negative\tNegative feelings\t0-93222\t\t8388736\tT\r\n"
                         "\\Work\tPaid work\t0-93012\t\t255\tF\r\n"));
}

TEST_F(CodeWorkspace, DropWithoutCodebookRightsChangesNothing)
{
    TCodeTree *tree = main->CodeList;
    tree->expandAll();
    // With the flag at position 5 cleared, dropFromTree refuses the move, Work stays at index 1
    // and the file is not rewritten.
    UserRights[5] = '0';
    EXPECT_FALSE(tree->dropFromTree(1, posOf(item(3))));
    EXPECT_EQ(item(1)->Text, "Work");
    EXPECT_EQ(testutil::readBytes(lpj()), SampleLpj);
}

TEST_F(CodeWorkspace, DoubleClicksAndForeignDropsOnACodeAreAnnouncedForCoding)
{
    TCodeTree *tree = main->CodeList;
    tree->expandAll();
    QList<int> chosen;
    QObject::connect(tree, &TCodeTree::codeChosen, [&](int index) { chosen.append(index); });
    // Only the double-click on Family, a code, emits codeChosen; the one on the category Feelings
    // does not.
    for (int index : {2, 3}) { // a code, then a category
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, posOf(item(index)));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, posOf(item(index)));
    }
    // A double-click on a category can collapse it, so the tree is expanded again before the
    // positions below are used.
    tree->expandAll();
    EXPECT_EQ(chosen, QList<int>({2}));

    // A selection dragged from elsewhere: refused until a listener decides, then only on codes.
    QMimeData text;
    // A plain text payload comes from outside the tree. Without ForeignDropAccepted the tree
    // refuses it. With it, the tree accepts only over a code, reports the drop through
    // foreignDropped with that code's index, and leaves the codebook file alone.
    text.setText("some words");
    QDragEnterEvent refused(posOf(item(4)), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    tree->ForeignDropAccepted = [](const QMimeData *data, const CodeTreeItem *) { return data->hasText(); };
    QDragEnterEvent enter(posOf(item(4)), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent onCategory(posOf(item(3)), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &onCategory);
    EXPECT_FALSE(onCategory.isAccepted());
    QList<int> dropped;
    QObject::connect(tree, &TCodeTree::foreignDropped,
                     [&](int index, const QMimeData *) { dropped.append(index); });
    QDropEvent drop(posOf(item(4)), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(dropped, QList<int>({4}));
    EXPECT_EQ(testutil::readBytes(lpj()), SampleLpj);
}

// ---- the Codes menu ----

TEST_F(CodeWorkspace, CodesMenuFollowsTheSelectionAndTheRights)
{
    // The commands' states are computed when CodeMenuClick runs, so every check follows a fresh
    // call; with nothing selected, only adding is enabled.
    auto enabled = [&](const char *name) { return main->Command(name)->isEnabled(); };
    main->CodeList->selectItem(nullptr);
    main->CodeMenuClick();
    EXPECT_TRUE(enabled("AddCode"));
    EXPECT_FALSE(enabled("DeleteCode"));
    EXPECT_FALSE(enabled("EditCode"));
    EXPECT_FALSE(enabled("MergeCode"));

    main->CodeList->selectItem(item(3)); // a category with a hidden code
    main->CodeMenuClick();
    EXPECT_TRUE(enabled("DeleteCode"));
    EXPECT_TRUE(enabled("EditCode"));
    EXPECT_FALSE(enabled("MergeCode"));
    EXPECT_TRUE(main->Command("Hide1")->isChecked());

    // Positive carries flag F and leaves Hide1 unchecked, and Mergecode1 is enabled once a code is
    // selected.
    main->CodeList->selectItem(item(4));
    main->CodeMenuClick();
    EXPECT_TRUE(enabled("Mergecode1"));
    EXPECT_FALSE(main->Command("Hide1")->isChecked());

    // Without an open project, both adding codes and the import command are disabled.
    ProjectFileName.clear();
    main->CodeMenuClick();
    EXPECT_FALSE(enabled("AddCode"));
    EXPECT_FALSE(enabled("Codesystem1"));
}

// ---- delete ----

TEST_F(CodeWorkspace, DeleteAsksFirstAndRewritesTheFile)
{
    main->CodeList->selectItem(item(3)); // Feelings with two codes
    // Answer 0 means No, so nothing is deleted and the file is untouched. The question names the
    // category in upper case with its code count; the Yes that follows removes Feelings with both
    // codes, leaving 3 items.
    prompts->yesNoAnswers = {0};
    main->DeleteCodeClick();
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_EQ(prompts->questions.last(),
              "Are you sure you want to delete the category FEELINGS and its 2 code(s)");
    EXPECT_EQ(book().count(), 6);
    EXPECT_EQ(testutil::readBytes(lpj()), SampleLpj);

    prompts->yesNoAnswers = {1};
    main->DeleteCodeClick();
    EXPECT_EQ(book().count(), 3);

    // Deleting a code asks about its codings, then rewrites the file without it.
    main->CodeList->selectItem(item(1));
    prompts->yesNoAnswers = {1};
    main->DeleteCodeClick();
    EXPECT_EQ(prompts->questions.last(),
              "Are you sure you want to delete the code WORK and all related codings");
    EXPECT_EQ(testutil::readBytes(lpj()),
              QByteArray("[DATA]\r\nSingle=0\r\n[OPTIONS]\r\nCase Panel=33\r\n\r\n[CODES]\r\n"
                         "Life domains\r\n\\Family\tPartners, children\t0-93044\t\t32768\tF\r\n"));

    // An empty category goes without a question.
    CodeTreeItem *empty = book().addCategory("Empty");
    // An empty category is deleted without a question, which leaves only Life domains.
    main->CodeList->selectItem(empty);
    const qsizetype asked = prompts->questions.size();
    main->DeleteCodeClick();
    EXPECT_EQ(prompts->questions.size(), asked);
    EXPECT_EQ(book().topCount(), 1);
}

// ---- import ----

TEST_F(CodeWorkspace, ImportMergesAndReportsTheCounts)
{
    // The other codebook names feelings and POSITIVE in another case, so they match existing
    // items. Only Anger, Places and Home are new, giving 6 + 3 = 9 items and a report of 1
    // category and 2 codes.
    ASSERT_TRUE(testutil::writeBytes(dir.filePath("OTHER.lpj"),
                                     "[CODES]\r\nfeelings\r\n\\POSITIVE\t\t\t\t1\tF\r\n"
                                     "\\Anger\t\t\t\t2\tF\r\nPlaces\r\n\\Home\t\t\t\t3\tF\r\n"));
    // The file answer picks OTHER.dbf, and Yes to the first question means merge.
    prompts->fileAnswers = {dir.filePath("OTHER.dbf")};
    prompts->yesNoAnswers = {1};
    main->Codesystem1Click();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_EQ(prompts->messages.last(), "Merge resulted in 1 new categorie(s) and 2 new code(s).");
    EXPECT_EQ(book().count(), 9);
    EXPECT_TRUE(
        testutil::readBytes(lpj()).endsWith("\\Anger\t\t\t\t2\tF\r\nPlaces\r\n\\Home\t\t\t\t3\tF\r\n"));

    // Replacing asks twice; No to both leaves everything.
    prompts->fileAnswers = {dir.filePath("OTHER.dbf")};
    // The first No declines merging and leads to the override question, and the second No cancels,
    // so the file keeps its bytes.
    prompts->yesNoAnswers = {0, 0};
    const QByteArray before = testutil::readBytes(lpj());
    main->Codesystem1Click();
    EXPECT_EQ(prompts->questions.last(), "Are you sure you want to override the existing codes?");
    EXPECT_EQ(testutil::readBytes(lpj()), before);

    prompts->fileAnswers = {dir.filePath("OTHER.dbf")};
    // No then Yes replaces the codebook with the other file's 5 items, and no merge report is
    // added.
    prompts->yesNoAnswers = {0, 1};
    main->Codesystem1Click();
    EXPECT_EQ(book().count(), 5);
    EXPECT_EQ(prompts->messages.size(), 1);
}

TEST_F(CodeWorkspace, AnUnreadableSettingsFileIsReportedAndNeverWrittenOver)
{
    // With a directory at LOCKED.lpj, loading reports one read error and leaves an empty codebook.
    // A later save reports a write error and leaves the directory in place.
    const QString other = dir.filePath("LOCKED.lpj");
    ASSERT_TRUE(QDir().mkpath(other)); // exists, cannot be read as a file
    main->LoadCode(dir.filePath("LOCKED.dbf"), false);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.last().startsWith("Cannot read the codes of "))
        << prompts->errors.last().toStdString();
    EXPECT_TRUE(book().isEmpty());

    ProjectFileName = dir.filePath("LOCKED.dbf");
    book().addCategory("New");
    main->SaveCode();
    EXPECT_TRUE(prompts->errors.last().startsWith("Cannot write the codes to "))
        << prompts->errors.last().toStdString();
    EXPECT_TRUE(QFileInfo(other).isDir());
}

// ---- find ----

TEST_F(CodeWorkspace, CtrlFFindsTheNextItemAndWrapsRound)
{
    main->CodeList->selectItem(item(1));
    // Ctrl+F opens the find window with Tag set to the selected index, so the search starts after
    // Work. "ive" finds Positive, then Negative, and "life" wraps round to Life domains at 0; a
    // miss shows a message.
    QTest::keyClick(main->CodeList, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(main->FindCode->isVisible());
    EXPECT_EQ(main->FindCode->Tag, 1);
    main->FindCode->FindText->setText("ive");
    main->FindCodeFind();
    EXPECT_EQ(main->CodeList->selectedIndex(), 4);
    main->FindCodeFind();
    EXPECT_EQ(main->CodeList->selectedIndex(), 5);
    main->FindCode->FindText->setText("life");
    main->FindCodeFind();
    EXPECT_EQ(main->CodeList->selectedIndex(), 0);
    main->FindCode->FindText->setText("nothing");
    main->FindCodeFind();
    EXPECT_EQ(prompts->messages.last(), "String not found!");
    main->FindCode->close();
}

// ---- the code definition dialog ----

TEST_F(CodeWorkspace, AddingCodesFilesThemAndCyclesTheColours)
{
    // With cycleColor on, each successful Add stores the colour on offer, then offers the hue 110
    // degrees on, wrapping at 360. Starting from LastHue 0, Joy gets colour 255, and the offers
    // after each add run 110, 220, 330, 80 and 190. Failed adds do not advance the hue; the sixth
    // add, New under Extra, takes 190 and leaves LastHue at 300.
    ProgramSettings.cycleColor = true;
    main->CodeList->selectItem(item(4));
    QList<qint32> offered;
    onModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TEditCodeDlg *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->CategoryName->currentText(), "Feelings");
        EXPECT_TRUE(dlg->AddBtn->isVisibleTo(dlg));
        EXPECT_FALSE(dlg->OKBtn->isVisibleTo(dlg));
        const char *names[] = {" Joy ", "Fear", "Hope", "Pride", "Shame"};
        // "LIFE DOMAINS" files the codes under the existing Life domains, which then holds Work,
        // Family and five new codes.
        dlg->CategoryName->setEditText("LIFE DOMAINS"); // an existing category in other case
        for (const char *n : names) {
            dlg->CodeName->setText(n);
            dlg->AddBtn->click();
            offered.append(dlg->color());
        }
        // "fear" collides with Fear in another case. The blank name that follows is refused and
        // also clears the description that was typed.
        dlg->CodeName->setText("fear");
        dlg->AddBtn->click();
        EXPECT_EQ(prompts->errors.last(), "Code name already exists!");
        dlg->CodeName->setText("   ");
        dlg->CodeDescription->setPlainText("kept?");
        dlg->AddBtn->click();
        EXPECT_EQ(prompts->errors.last(), "Code name required");
        EXPECT_TRUE(dlg->CodeDescription->toPlainText().isEmpty());
        dlg->CodeName->setText("New");
        // A blank category is refused. The code then goes to a new category, Extra, and its
        // two-line description is saved with the separator byte.
        dlg->CategoryName->setEditText(" ");
        dlg->AddBtn->click();
        EXPECT_EQ(prompts->errors.last(), "Category name required");
        dlg->CategoryName->setEditText("Extra");
        dlg->CodeDescription->setPlainText("two\nlines");
        dlg->AddBtn->click();
        testutil::grabIfAsked(*dlg, "EditCodeDlg");
        dlg->CloseBtn->click();
    });
    main->AddCodeClick();

    EXPECT_EQ(offered, QList<qint32>({HueToColor(110), HueToColor(220), HueToColor(330), HueToColor(80),
                                      HueToColor(190)}));
    EXPECT_EQ(LastHue, 300);
    const CodeTreeItem *domains = item(0);
    ASSERT_EQ(domains->Children.size(), 7u);
    EXPECT_EQ(domains->Children[2]->Text, " Joy ");
    EXPECT_EQ(domains->Children[2]->Data, 255);
    EXPECT_EQ(book().categoryNames(), QStringList({"Life domains", "Feelings", "Extra"}));
    const QByteArray saved = testutil::readBytes(lpj());
    EXPECT_TRUE(saved.contains("\\ Joy \t\t0-")) << saved.constData();
    EXPECT_TRUE(saved.contains("Extra\r\n\\New\ttwo\x86lines\t0-")) << saved.constData();
    EXPECT_TRUE(saved.endsWith("\t\t" + QByteArray::number(HueToColor(190)) + "\tF\r\n"))
        << saved.constData();
}

TEST_F(CodeWorkspace, ARefusedNameLeavesTheFileUnchanged)
{
    main->CodeList->selectItem(item(1));
    onModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TEditCodeDlg *>(w);
        ASSERT_NE(dlg, nullptr);
        // Backslash, leading bracket and tab are refused with the shared invalid-name message. The
        // colon, ampersand, percent and bar are filtered out while typing, so "a:b&c%d|e" becomes
        // "abcde".
        for (const char *bad : {"back\\slash", "[bracket", "tab\there"}) {
            dlg->CodeName->setText(bad);
            dlg->AddBtn->click();
            EXPECT_EQ(prompts->errors.last(), InvalidCodeNameMessage()) << bad;
        }
        // The separators of a coding's name cannot even be typed.
        dlg->CodeName->clear();
        QTest::keyClicks(dlg->CodeName, "a:b&c%d|e");
        EXPECT_EQ(dlg->CodeName->text(), "abcde");
        dlg->CodeName->setText("Fine");
        // A category name that starts with "[" is refused too, so nothing is added and the file
        // keeps its bytes.
        dlg->CategoryName->setEditText("[NEW");
        dlg->AddBtn->click();
        EXPECT_EQ(prompts->errors.last(), InvalidCodeNameMessage());
        dlg->CloseBtn->click();
    });
    main->AddCodeClick();
    EXPECT_EQ(book().count(), 6);
    EXPECT_EQ(testutil::readBytes(lpj()), SampleLpj);

    // Renaming a category to a refused name, or to another category's name.
    main->CodeList->selectItem(item(3));
    // Each EditCodeClick on the category uses one text answer: a refused name, another category's
    // name in another case, then a blank. Each is refused, and the category and file stay
    // unchanged.
    prompts->textAnswers = {QStringLiteral("Bad|name"), QStringLiteral("LIFE DOMAINS"), QString("   ")};
    main->EditCodeClick();
    EXPECT_EQ(prompts->errors.last(), InvalidCodeNameMessage());
    main->EditCodeClick();
    EXPECT_EQ(prompts->errors.last(), "Category already exists!");
    main->EditCodeClick();
    EXPECT_EQ(prompts->errors.last(), "Category name required");
    EXPECT_EQ(item(3)->Text, "Feelings");
    EXPECT_EQ(testutil::readBytes(lpj()), SampleLpj);
}

TEST_F(CodeWorkspace, EditingRenamesMovesAndRecolorsACode)
{
    main->CodeList->selectItem(item(1)); // Work
    onModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TEditCodeDlg *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->CodeName->text(), "Work");
        EXPECT_EQ(dlg->CodeDescription->toPlainText(), "Paid work");
        EXPECT_EQ(dlg->color(), 255);
        // Renaming Work to WORK is refused, because the check ignores case and does not except the
        // code itself, and the dialog stays open. Job is then moved into feelings, which matches
        // Feelings, with HueToColor(240) = 255 * 65536 = 16711680. It is saved last in the file,
        // keeping its description and stamp.
        dlg->CodeName->setText("WORK"); // only the letter case: collides with its own name
        dlg->OKBtn->click();
        EXPECT_EQ(prompts->errors.last(), "Code name already exists!");
        EXPECT_TRUE(dlg->isVisible());
        dlg->CodeName->setText("");
        dlg->OKBtn->click();
        EXPECT_EQ(prompts->errors.last(), "Code name required");
        dlg->CodeName->setText("Job");
        dlg->CategoryName->setEditText("feelings");
        dlg->setColor(HueToColor(240));
        dlg->OKBtn->click();
    });
    main->EditCodeClick();
    const CodeTreeItem *job = main->CodeList->selectedItem();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->Text, "Job");
    EXPECT_EQ(job->Parent->Text, "Feelings");
    EXPECT_EQ(job->Data, 16711680);
    EXPECT_TRUE(testutil::readBytes(lpj()).endsWith("\\Job\tPaid work\t0-93012\t\t16711680\tF\r\n"));

    // A category is renamed through an input box; its letter case may change.
    main->CodeList->selectItem(item(0));
    prompts->textAnswers = {QStringLiteral("LIFE DOMAINS")};
    main->EditCodeClick();
    EXPECT_EQ(item(0)->Text, "LIFE DOMAINS");
    EXPECT_TRUE(testutil::readBytes(lpj()).contains("[CODES]\r\nLIFE DOMAINS\r\n"));
}

// A picker opened without a codebook offers the main window's, and nothing once the main window
// is gone.
TEST_F(CodeWorkspace, APickerWithoutACodebookOffersTheMainWindowsCodes)
{
    // A picker given no codebook lists the main window's codes; once main is destroyed, a new
    // picker lists none.
    ASSERT_GT(book().count(), 0);
    {
        TSelectTreeForm picker;
        picker.LoadItems(QStringList{}, QList<bool>{}, QRect(50, 50, 180, 20));
        EXPECT_EQ(picker.Items->count(), book().count());
        EXPECT_EQ(picker.Items->codeNames(), book().codeNames());
    }
    main.reset();
    TSelectTreeForm picker;
    picker.LoadItems(QStringList{}, QList<bool>{}, QRect(50, 50, 180, 20));
    EXPECT_EQ(picker.Items->count(), 0);
}

// ---- the code picker ----

class CodePicker : public ::testing::Test
{
  protected:
    testutil::PromptsScript prompts;
    CodeBook book;

    void SetUp() override
    {
        // Each picker test starts from a fresh book: 0 Domains, 1 Work, 2 Family, 3 Feelings, 4
        // Positive, 5 Negative.
        book.loadSection({"Domains", "\\Work\t\t\t\t1\tF", "\\Family\t\t\t\t1\tF", "Feelings",
                          "\\Positive\t\t\t\t1\tF", "\\Negative\t\t\t\t1\tF"},
                         false);
    }
};

TEST_F(CodePicker, CheckModeReadsAndWritesTheCallersList)
{
    // The list holds codes and a category by name, all checked except Negative. LoadItems(&list)
    // takes the list's width as PickerWidth and leaves both target modes off.
    TCheckListEdit list;
    for (const char *n : {"Work", "Family", "Positive", "Negative", "Feelings"})
        list.addCheckItem(n, QByteArray(n) != "Negative");
    list.resize(200, 24);

    TSelectTreeForm picker(&book);
    picker.LoadItems(&list);
    EXPECT_FALSE(PickMergeMode || PickRecodeMode);
    EXPECT_EQ(PickerWidth, 200);
    const CodeTreeItem *domains = picker.Items->itemAt(0);
    const CodeTreeItem *feelings = picker.Items->itemAt(3);
    // Domains is picked because both its codes are checked, and Feelings is not because Negative
    // is unchecked. The model shows Picked as Qt::Checked.
    EXPECT_TRUE(domains->Picked);
    EXPECT_FALSE(feelings->Picked);
    EXPECT_EQ(picker.Items->data(picker.Items->indexOf(domains), Qt::CheckStateRole).toInt(), Qt::Checked);

    // Ticking the category in the tree ticks its codes; OK writes them and the category back.
    picker.Items->setData(picker.Items->indexOf(feelings), Qt::Checked, Qt::CheckStateRole);
    // Unticks Work at index 1 through the model. SaveItems then writes Work false and every other
    // entry, Feelings included, true back to the list.
    picker.Items->setData(picker.Items->indexOf(picker.Items->itemAt(1)), Qt::Unchecked, Qt::CheckStateRole);
    const QList<bool> before = list.checkStates();
    picker.SaveItems(&list);
    EXPECT_EQ(list.checkStates(), QList<bool>({false, true, true, true, true}));
    EXPECT_EQ(list.checkedTexts(), QStringList({"Family", "Positive", "Negative", "Feelings"}));
    EXPECT_NE(before, list.checkStates());
}

TEST_F(CodePicker, AClickInTheDropDownListTicksAnItemAndKeepsTheListOpen)
{
    TCheckListEdit list;
    list.addCheckItem("Work", false);
    list.addCheckItem("Family", true);
    list.resize(200, 24);
    list.show();
    list.showPopup();
    QAbstractItemView *view = list.view();
    ASSERT_TRUE(view->isVisible());
    // Clicking an item in the popup toggles its check without closing the popup. The line edit
    // lists the checked texts in list order, separated by ", ".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_TRUE(list.isChecked(0));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(list.lineEdit()->text(), "Work, Family");
    list.hidePopup();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(CodePicker, ShortensItselfNearTheBottomOfTheScreen)
{
    TSelectTreeForm picker(&book);
    const QRect screen = picker.screen()->geometry();
    // The picker opens below the anchor rect, so its top is at rect top + 20, which is screen
    // bottom - 180. Its 300 px height is cut to end 21 px above the screen bottom, which gives 160
    // px, while the width stays 180.
    picker.LoadItems({"Work"}, {true}, QRect(50, screen.bottom() - 200, 180, 20));
    picker.resize(180, 300);
    picker.show();
    EXPECT_EQ(picker.geometry().top(), screen.bottom() - 180);
    EXPECT_EQ(picker.geometry().bottom(), screen.bottom() - 21);
    EXPECT_EQ(picker.width(), 180);
    picker.close();
}

TEST_F(CodePicker, TargetModeConfirmsOnlyAnotherCode)
{
    TSelectTreeForm picker(&book);
    // ReadTree(source, true) opens merge mode, with the source's name in upper case in the title.
    // OK stays disabled until another code is current, not the source and not a category.
    picker.ReadTree(1, true); // merge Work
    EXPECT_EQ(picker.windowTitle(), "Merge WORK into...");
    EXPECT_TRUE(PickMergeMode);
    EXPECT_FALSE(PickRecodeMode);
    EXPECT_FALSE(picker.OkBtn->isEnabled());
    auto select = [&](int index) {
        picker.CodeList->setCurrentIndex(picker.Items->indexOf(picker.Items->itemAt(index)));
        return picker.OkBtn->isEnabled();
    };
    EXPECT_FALSE(select(1)); // the source
    EXPECT_FALSE(select(3)); // a category
    EXPECT_TRUE(select(4));
    testutil::grabIfAsked(picker, "SelectTreeForm");

    // A double-click asks before confirming, and No leaves the dialog rejected. OK with Yes
    // accepts it and exposes the chosen index.
    prompts->yesNoAnswers = {0};
    picker.CodeListDblClick();
    EXPECT_EQ(prompts->questions.last(), "Are you sure you want to merge WORK into POSITIVE");
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    prompts->yesNoAnswers = {1};
    picker.OkBtnClick();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.selectedIndex(), 4);

    // With false, the same source opens recode mode instead.
    picker.ReadTree(4, false);
    EXPECT_EQ(picker.windowTitle(), "Change from POSITIVE to...");
    EXPECT_TRUE(PickRecodeMode);

    // A book whose only code is the source offers no valid target, so OK stays off for both of its
    // items.
    CodeBook single;
    single.loadSection({"Only", "\\One\t\t\t\t1\tF"}, false);
    TSelectTreeForm lone(&single);
    lone.ReadTree(1, false);
    lone.CodeList->setCurrentIndex(lone.Items->index(0, 0));
    EXPECT_FALSE(lone.OkBtn->isEnabled());
    lone.CodeList->setCurrentIndex(lone.Items->indexOf(lone.Items->itemAt(1)));
    EXPECT_FALSE(lone.OkBtn->isEnabled());
}

} // namespace

namespace
{

// A session on the sample project: a category and a coloured code added, the code moved into
// another category, the project closed and opened again.
TEST(SampleProject, CodebookChangesSurviveReopening)
{
    // Works on copies of the sample project's files; the globals are set by hand because this test
    // has no fixture.
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    const QString sample = QStringLiteral(CORVANEL_FIXTURES "/../../samples/Sample/");
    for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
        ASSERT_TRUE(QFile::copy(sample + f, dir.filePath(f))) << f;
    ProgramIniFile = dir.filePath("CORVANEL.INI");
    ProgramFolder = dir.path() + "/";
    ProjectFileName = dir.filePath("SAMPLE.dbf");
    UserRights = AllRights;
    LastCodeColor = 255;
    {
        TMain main;
        main.resize(900, 620);
        main.show();
        main.LoadCode(ProjectFileName, false);
        main.CodeList->selectItem(nullptr);
        // Adds Neighbourhood under a new category, Places, with a chosen colour and a two-line
        // description, then closes the dialog.
        onModal([&](QWidget *w) {
            auto *dlg = qobject_cast<TEditCodeDlg *>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->CategoryName->setEditText("Places");
            dlg->CodeName->setText("Neighbourhood");
            dlg->setColor(0x808000); // teal
            dlg->CodeDescription->setPlainText("Streets, shops\nand neighbours");
            dlg->AddBtn->click();
            dlg->CloseBtn->click();
        });
        main.AddCodeClick();
        CodeBook &book = *main.Codes;
        CodeTreeItem *code = book.findCode("neighbourhood");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->Parent->Text, "Places");
        // Moved before "Work" in "Life domains".
        main.CodeList->expandAll();
        // dropFromTree drops Neighbourhood onto Work, a code, so it goes before Work and becomes
        // the first child of Life domains. CodeDragActive marks the move as the tree's own drag.
        CodeDragActive = true;
        const QModelIndex work = book.indexOf(book.findCode("Work"));
        EXPECT_TRUE(
            main.CodeList->dropFromTree(book.absoluteIndex(code), main.CodeList->visualRect(work).center()));
        CodeDragActive = false;
        main.SaveCode();
        main.CodeList->selectItem(code);
        main.Pane1->SetPaneSize(130);
        main.Pane2->SetPaneSize(80);
        QCoreApplication::processEvents();
        testutil::grabIfAsked(main, "codebook");
        main.close();
    }
    {
        // Closing the window closed the project.
        EXPECT_TRUE(ProjectFileName.isEmpty());
        // After reopening, the code sits first in Life domains with its colour, and its line break
        // reads back as CR LF. The emptied category Places still exists, and the file keeps its
        // leading sections.
        TMain reopened;
        reopened.LoadCode(dir.filePath("SAMPLE.dbf"), false);
        const CodeTreeItem *code = reopened.Codes->findCode("Neighbourhood");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->Parent->Text, "Life domains");
        EXPECT_EQ(code->Parent->Children.front().get(), code);
        EXPECT_EQ(code->Data, 0x808000);
        EXPECT_EQ(code->Description, "Streets, shops\r\nand neighbours");
        EXPECT_NE(reopened.Codes->findCategory("Places"), nullptr);
        EXPECT_TRUE(testutil::readBytes(dir.filePath("SAMPLE.lpj"))
                        .startsWith("[DATA]\r\nSingle=0\r\n[OPTIONS]\r\n"));
    }
    // Clears the globals that this session set, since no TearDown runs for this test.
    ProjectFileName.clear();
    UserRights.clear();
}

} // namespace
