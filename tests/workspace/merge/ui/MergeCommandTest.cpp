// The merge command driven as a user would: a copy of the sample project coded again by a second
// coder ("Eve") is merged back into the sample; the match result, the "MERGE RESULTS" message and
// the result window.

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/SmallDisk.h"
#include "support/TestUtil.h"
#include "support/WidgetDriving.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/coding/CodingName.h"
#include "workspace/coding/ui/SegmentDialogs.h"
#include "workspace/main/ui/Main.h"
#include "workspace/merge/ui/MergeCommands.h"
#include "workspace/merge/ui/MergeDlg.h"
#include "workspace/merge/ui/MergedHitDlg.h"
#include "workspace/program/UiLanguage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace corvanel;

namespace
{

void checkItem(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->setFocus();
    list->setCurrentItem(found[0]);
    QTest::keyClick(list->viewport(), Qt::Key_Space);
    if (found[0]->checkState() != Qt::Checked) // the style toggles on Select instead
        QTest::keyClick(list->viewport(), Qt::Key_Select);
    ASSERT_EQ(found[0]->checkState(), Qt::Checked);
}

// On the merge window: cases matched by NAME and INTERVIEW, then "Import coding" checked.
void matchAndImportCoding(TMergeDlg *w)
{
    checkItem(w->DocVar, "INTERVIEW");
    checkItem(w->MatchVar, "NAME");
    QTest::mouseClick(w->NextBtn, Qt::LeftButton);
    QTest::mouseClick(w->ImportCoding, Qt::LeftButton, {}, QPoint(8, w->ImportCoding->height() / 2));
}

constexpr int EveCases = 5;
// A passage of the first interview as the sample has it and as Eve's copy has it.
const QString Ours =
    "The pay is not much, but it is regular, and in North that already counts for something.";
const QString Theirs = "The pay is not much, but it is regular, and in North that still counts for a lot.";

class MergeCommand : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    QString lpj, secondLpj;
    int eveCodings = 0;

    void SetUp() override
    {
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        QDir(dir.path()).mkpath("tmp");
        TempFolder = dir.filePath("tmp") + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        QDir(dir.path()).mkpath("second");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"}) {
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(QString("second/") + f)));
            for (const QString &p : {dir.filePath(f), dir.filePath(QString("second/") + f)})
                QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        lpj = dir.filePath("SAMPLE.lpj");
        secondLpj = dir.filePath("second/SAMPLE.lpj");
        codeAsSecondCoder(dir.filePath("second/SAMPLE.dbf"));

        main = std::make_unique<TMain>();
        Main = main.get();
        CaseDescForm = new TCaseDescForm(main.get());
        InstallMergeCommands(*main);
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(lpj);
        ASSERT_TRUE(DM.Table1.isOpen());
    }

    void TearDown() override
    {
        if (main)
            main->close();
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        TempFolder.clear();
        UserRights = AllRights;
        QCoreApplication::processEvents();
    }

    // Merges Eve's codings (matched by NAME and INTERVIEW) through the merge window; the result
    // window is handed to onResult, which closes it.
    void mergeEvesCodings(const std::function<void(TMergedHitDlg *)> &onResult)
    {
        prompts->fileAnswers = {secondLpj};
        testutil::onNextModal<TMergeDlg>([&](TMergeDlg *w) {
            matchAndImportCoding(w);
            testutil::onNextModal<TMergedHitDlg>(onResult);
            QTest::mouseClick(w->MergeBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(main->ExecuteCommand("Merge2"));
    }

    // The user types at the start of the document on show and goes to the next case.
    void typeAndGoToTheNextCase(const char *typed)
    {
        main->TheMemo->setFocus();
        main->TheMemo->setSelection(0, 0);
        QTest::keyClicks(main->TheMemo, typed);
        QTest::keyClick(main->TheMemo, Qt::Key_PageDown, Qt::ControlModifier);
    }

    // The codings of the open sample project, every case together.
    static int sampleCodings()
    {
        DbfTable &t = DM.Table1;
        const int f = t.fieldIndex("INTERVIEW");
        int n = 0;
        for (int rec = 1; rec <= t.recordCount(); ++rec)
            n += int(BookmarkDoc(t.memoAt(t.recordData(rec), rec, f)).bookmarkNames().size());
        return n;
    }

    // Eve codes the first interviews again: the same passages as None.
    void codeAsSecondCoder(const QString &path)
    {
        DbfTable t;
        t.setFileName(path);
        t.open();
        const int field = t.fieldIndex("INTERVIEW");
        for (int rec = 1; rec <= EveCases; ++rec) {
            t.go(rec);
            BookmarkDoc doc(t.blob(field));
            int n = 0;
            const QStringList names = doc.bookmarkNames();
            for (const QString &name : names) {
                const CodingNameParts parts = ParseCodingString(name);
                if (!parts.hasColon)
                    continue;
                const BookmarkRange r = *doc.bookmark(name);
                const QString eve =
                    NewCodingString(parts.code, 46001, QStringLiteral("Eve"), 100 * rec + n++);
                doc.addBookmark(eve, r.innerStart(), r.innerLength());
                ++eveCodings;
            }
            QByteArray bytes = doc.bytes();
            if (rec == 1) {
                // Eve's copy of the first interview says something else in one of her passages.
                ASSERT_GT(bytes.count("already counts for something"), 0);
                bytes.replace("already counts for something", "still counts for a lot");
            }
            t.edit();
            t.setBlob(field, bytes);
            t.post();
        }
        t.close();
    }
};

} // namespace

TEST_F(MergeCommand, TheSecondCodersCodingsComeBackOnTheSameText)
{
    ASSERT_GT(eveCodings, 5);
    DM.Table1.go(3);
    main->ReadRecord(false);
    const int current = DM.Table1.recNo();
    int shown = current; // the case a row of the result window showed last
    prompts->fileAnswers = {secondLpj};
    bool sawResult = false;
    testutil::onNextModal<TMergeDlg>([&](TMergeDlg *w) {
        EXPECT_EQ(w->windowTitle(), "Merge Projects");
        EXPECT_FALSE(w->NextBtn->isEnabled());
        EXPECT_FALSE(w->MergeBtn->isVisible());
        checkItem(w->DocVar, "INTERVIEW");
        checkItem(w->MatchVar, "NAME");
        ASSERT_TRUE(w->NextBtn->isEnabled());
        testutil::grabIfAsked(*w, "merge-variables");
        QTest::mouseClick(w->NextBtn, Qt::LeftButton);
        EXPECT_EQ(w->Pages->currentIndex(), 1);
        EXPECT_EQ(w->CodingResult->text(),
                  QString("%1 new codings (%2 existing codings)").arg(eveCodings).arg(sampleCodings()));
        EXPECT_EQ(w->CaseResult->text(), "0 new case (20 existing cases)");
        EXPECT_FALSE(w->MergeBtn->isEnabled());
        EXPECT_FALSE(w->ImportCases->isEnabled());
        QTest::mouseClick(w->ImportCoding, Qt::LeftButton, {}, QPoint(8, w->ImportCoding->height() / 2));
        ASSERT_TRUE(w->MergeBtn->isEnabled());
        testutil::grabIfAsked(*w, "merge-match");
        testutil::onNextModal<TMergedHitDlg>([&](TMergedHitDlg *hits) {
            sawResult = true;
            EXPECT_EQ(hits->windowTitle(), "Merge result");
            EXPECT_TRUE(hits->PageControl->isTabEnabled(0));
            EXPECT_TRUE(hits->PageControl->isTabEnabled(1));
            // Far occurrences met before a near one are listed as not sure, each with its code.
            int notSure = 0;
            for (int r = 1; r < hits->NotSureGrid->model()->rowCount(); ++r)
                notSure += TMergedHitDlg::CellText(hits->NotSureGrid, r, 9).isEmpty() ? 0 : 1;
            EXPECT_EQ(hits->PageControl->isTabEnabled(2), notSure > 0);
            EXPECT_EQ(hits->PageControl->tabText(2), QString("Not sure (%1)").arg(notSure));
            testutil::grabIfAsked(*hits, "merge-result");

            // The passage Eve rewrote: its row shows the place it had in her copy; the user
            // selects the passage here and assigns the coding to it.
            hits->PageControl->setCurrentIndex(1);
            QTableView *n = hits->NotFoundGrid;
            ASSERT_EQ(n->model()->rowCount(), 2);
            const auto cell = [n](int row, int column) {
                return n->model()->index(row, column).data().toString();
            };
            const QString lost = cell(1, 9);
            EXPECT_TRUE(lost.contains("&Eve%"));
            EXPECT_EQ(cell(1, 4), Theirs);
            EXPECT_EQ(cell(0, 4), "Text");
            QTest::mouseClick(n->viewport(), Qt::LeftButton, {},
                              n->visualRect(n->model()->index(1, 1)).center());
            shown = cell(1, 8).section('\t', 0, 0).toInt();
            EXPECT_EQ(DM.Table1.recNo(), shown);
            testutil::grabIfAsked(*hits, "merge-not-found");
            const int at = int(main->TheMemo->toPlainText().indexOf(Ours));
            ASSERT_GE(at, 0);

            // "Resize text selection" opens the resize window beside the button; its buttons move
            // the boundaries of the editor's selection ("pay is" in the passage).
            main->TheMemo->setSelection(at + 4, 6);
            const auto selected = [this] { return main->TheMemo->textCursor().selectedText(); };
            ASSERT_EQ(selected(), "pay is");
            bool resized = false;
            testutil::onNextModal<TResizeDlg>([&](TResizeDlg *r) {
                resized = true;
                EXPECT_EQ(r->windowTitle(), "Resize");
                const QRect button(hits->ResizeBtn->mapToGlobal(QPoint(0, 0)), hits->ResizeBtn->size());
                EXPECT_EQ(r->pos(), QPoint(button.right() + 1, button.top()));
                testutil::grabWindowsIfAsked({hits, r}, "merge-resize");
                const struct {
                    QToolButton *button;
                    const char *text;
                } presses[] = {{r->EndRightBtn, "pay is "},  {r->StartRightBtn, "ay is "},
                               {r->StartLeftBtn, "pay is "}, {r->StartLeftBtn, " pay is "},
                               {r->EndLeftBtn, " pay is"},   {r->EndLeftBtn, " pay i"}};
                for (const auto &press : presses) {
                    QTest::mouseClick(press.button, Qt::LeftButton);
                    EXPECT_EQ(selected(), press.text);
                }
                EXPECT_EQ(main->TheMemo->selectionStart(), at + 3);
                EXPECT_EQ(main->TheMemo->selectionLength(), 6);
                QTest::keyClick(r, Qt::Key_Escape);
            });
            QTest::mouseClick(hits->ResizeBtn, Qt::LeftButton);
            EXPECT_TRUE(resized);
            EXPECT_EQ(selected(), " pay i");
            EXPECT_TRUE(hits->isVisible());
            main->TheMemo->setSelection(at, int(Ours.size()));
            QTest::mouseClick(hits->AssignBtn, Qt::LeftButton);
            EXPECT_TRUE(main->TheMemo->bookmark(lost).has_value());
            EXPECT_FALSE(hits->PageControl->isTabEnabled(1));
            EXPECT_EQ(hits->PageControl->currentIndex(), 0);
            QTest::mouseClick(hits->CloseBtn, Qt::LeftButton);
        });
        QTest::mouseClick(w->MergeBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("Merge2"));
    EXPECT_TRUE(sawResult);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_EQ(prompts->messages[0],
              QString("MERGE RESULTS\r\n\r\n  %1 new coded segment(s)\r\n  1 unmatched coded segment(s)\r\n")
                  .arg(eveCodings - 1));
    ASSERT_NE(shown, current);
    EXPECT_EQ(DM.Table1.recNo(), shown); // the case on show when the window closed

    // Every coding of Eve is in the sample now, around the same text as in her copy.
    DbfTable theirs;
    theirs.setFileName(dir.filePath("second/SAMPLE.dbf"));
    theirs.openReadOnly();
    const int f = DM.Table1.fieldIndex("INTERVIEW");
    int found = 0;
    for (int rec = 1; rec <= EveCases; ++rec) {
        const BookmarkDoc mine(DM.Table1.memoAt(DM.Table1.recordData(rec), rec, f));
        const BookmarkDoc hers(theirs.memoAt(theirs.recordData(rec), rec, f));
        for (const QString &name : hers.bookmarkNames()) {
            if (!name.contains("&Eve%"))
                continue;
            ASSERT_TRUE(mine.hasBookmark(name)) << name.toStdString();
            ++found;
            if (hers.bookmarkText(name) == Theirs) // placed by hand on this project's text
                EXPECT_EQ(mine.bookmarkText(name), Ours);
            else
                EXPECT_EQ(mine.bookmarkText(name), hers.bookmarkText(name)) << name.toStdString();
        }
    }
    EXPECT_EQ(found, eveCodings);
}

// The case on show while the merge ran shows the merged document afterwards: typing in it and
// moving to the next case keeps the codings the merge brought.
TEST_F(MergeCommand, TheShownCaseShowsTheMergedDocumentAndAnEditKeepsItsCodings)
{
    main->MoveToRecord(2);
    main->ReadRecord(false);
    ASSERT_EQ(main->Document().shownRecord(), 2);
    const auto eveIn = [](const QStringList &names) {
        int n = 0;
        for (const QString &name : names)
            n += name.contains("&Eve%") ? 1 : 0;
        return n;
    };
    ASSERT_EQ(eveIn(main->TheMemo->bookmarkNames()), 0);
    mergeEvesCodings([](TMergedHitDlg *hits) { QTest::mouseClick(hits->CloseBtn, Qt::LeftButton); });
    ASSERT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    ASSERT_EQ(DM.Table1.recNo(), 2);
    const int f = DM.Table1.fieldIndex("INTERVIEW");
    const int merged = eveIn(BookmarkDoc(DM.Table1.memoAt(DM.Table1.recordData(2), 2, f)).bookmarkNames());
    ASSERT_GT(merged, 0);
    // The editor shows the merged document.
    EXPECT_EQ(eveIn(main->TheMemo->bookmarkNames()), merged);

    typeAndGoToTheNextCase("Zyxw ");
    ASSERT_NE(DM.Table1.recNo(), 2); // the next case of the list
    const BookmarkDoc saved(DM.Table1.memoAt(DM.Table1.recordData(2), 2, f));
    EXPECT_TRUE(saved.plainText().contains("Zyxw ")) << saved.plainText().left(40).toStdString();
    EXPECT_EQ(eveIn(saved.bookmarkNames()), merged);
}

// A row of the result window shows another case than the one open before the merge: after the
// window closes that case stays on show, and what the user types goes into it, not into the case
// open before.
TEST_F(MergeCommand, AfterTheResultWindowTheCaseLastShownStaysAndTakesTheTyping)
{
    main->MoveToRecord(4);
    main->ReadRecord(false);
    ASSERT_EQ(main->Document().shownRecord(), 4);
    int rowCase = 0;
    mergeEvesCodings([&](TMergedHitDlg *hits) {
        QTableView *found = hits->FoundGrid;
        hits->PageControl->setCurrentIndex(0);
        // The first row of the added codings that lies in another case than 4.
        for (int row = 1; row < found->model()->rowCount() && rowCase == 0; ++row) {
            const int rec = TMergedHitDlg::CellText(found, row, 8).section('\t', 0, 0).toInt();
            if (rec == 4 || rec == 0)
                continue;
            found->scrollTo(found->model()->index(row, 1));
            QTest::mouseClick(found->viewport(), Qt::LeftButton, {},
                              found->visualRect(found->model()->index(row, 1)).center());
            rowCase = rec;
        }
        EXPECT_EQ(DM.Table1.recNo(), rowCase);
        QTest::mouseClick(hits->CloseBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    ASSERT_GT(rowCase, 0);
    EXPECT_EQ(DM.Table1.recNo(), rowCase);
    EXPECT_EQ(main->Document().shownRecord(), rowCase);

    typeAndGoToTheNextCase("Zyxw ");
    const int f = DM.Table1.fieldIndex("INTERVIEW");
    const auto text = [f](int rec) {
        return BookmarkDoc(DM.Table1.memoAt(DM.Table1.recordData(rec), rec, f)).plainText();
    };
    EXPECT_TRUE(text(rowCase).startsWith("Zyxw ")) << text(rowCase).left(40).toStdString();
    EXPECT_FALSE(text(4).contains("Zyxw")) << text(4).left(40).toStdString();
}

TEST_F(MergeCommand, ItselfAndACancelChangeNothing)
{
    const QByteArray before = testutil::readBytes(dir.filePath("SAMPLE.FPT"));
    prompts->fileAnswers = {lpj};
    EXPECT_TRUE(main->ExecuteCommand("Merge2"));
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_EQ(prompts->messages[0], "Cannot merge a file to itself!");

    prompts->fileAnswers = {secondLpj};
    testutil::onNextModal<TMergeDlg>([&](TMergeDlg *w) {
        matchAndImportCoding(w);
        EXPECT_TRUE(w->MergeBtn->isEnabled());
        QTest::mouseClick(w->CancelBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("Merge2"));
    EXPECT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(DM.Table1.isOpen());
    EXPECT_FALSE(DM.Table2.isOpen());
    EXPECT_TRUE(testutil::readBytes(dir.filePath("SAMPLE.FPT")) == before);
}

TEST_F(MergeCommand, AFailureMidwayPutsTheProjectBackAndSaysSo)
{
    const QStringList files = {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.lpj", "SAMPLE.STR", "SAMPLE.VLB"};
    std::map<QString, QByteArray> before;
    for (const QString &f : files)
        before[f] = testutil::readBytes(dir.filePath(f));
    int cases = 0;
    SetMergeStepHook([&cases](const char *step) {
        if (QByteArray(step) == "case" && ++cases == 3)
            throw AppError("The disk is full");
    });
    prompts->fileAnswers = {secondLpj};
    testutil::onNextModal<TMergeDlg>([&](TMergeDlg *w) {
        matchAndImportCoding(w);
        QTest::mouseClick(w->MergeBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(main->ExecuteCommand("Merge2"));
    SetMergeStepHook({});
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors[0].startsWith("The projects could not be merged"));
    EXPECT_TRUE(prompts->errors[0].endsWith("The disk is full"));
    EXPECT_TRUE(prompts->messages.isEmpty()); // no "MERGE RESULTS"
    EXPECT_TRUE(DM.Table1.isOpen());
    for (const QString &f : files)
        EXPECT_TRUE(testutil::readBytes(dir.filePath(f)) == before[f]) << f.toStdString();
    // The project works on: its codings are those it had.
    const BookmarkDoc doc(DM.Table1.memoAt(DM.Table1.recordData(1), 1, DM.Table1.fieldIndex("INTERVIEW")));
    for (const QString &name : doc.bookmarkNames())
        EXPECT_FALSE(name.contains("&Eve%"));
}

// The project on a disk that fills up before the merge (no room for its snapshot) or while it
// runs (the codebook, a case): the message says what happened, and the project's files are as
// they were, byte for byte, with nothing left beside them.
TEST_F(MergeCommand, AFullDiskLeavesTheProjectAsItWasAndSaysSo)
{
    testutil::SmallDisk disk(1024);
    CORVANEL_NEED_SMALL_DISK(disk);
    struct Fill {
        const char *at; // the step the disk fills at ("" before the merge)
        int call;
        const char *message; // the start of the error shown
    };
    const std::vector<Fill> fills = {
        {"", 1, "The projects were not merged; the open project is unchanged."},
        {"codebook", 1, "The projects could not be merged; the open project is as it was before the merge."},
        {"case", 3, "The projects could not be merged; the open project is as it was before the merge."},
    };
    const QStringList files = {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.lpj", "SAMPLE.STR", "SAMPLE.VLB"};
    int round = 0;
    for (const Fill &f : fills) {
        SCOPED_TRACE(std::string("full at ") + f.at);
        const QString folder = disk.filePath(QString("p%1").arg(round++));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : files)
            ASSERT_TRUE(QFile::copy(dir.filePath(name), folder + "/" + name));
        main->OpenTheFile(folder + "/SAMPLE.lpj");
        ASSERT_TRUE(DM.Table1.isOpen());
        std::map<QString, QByteArray> before;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            before[name] = testutil::readBytes(folder + "/" + name);
        int calls = 0;
        SetMergeStepHook([&](const char *step) {
            if (QByteArray(step) == f.at && ++calls == f.call)
                disk.fill();
        });
        prompts->errors.clear();
        prompts->messages.clear();
        prompts->fileAnswers = {secondLpj};
        testutil::onNextModal<TMergeDlg>([&](TMergeDlg *w) {
            matchAndImportCoding(w);
            if (QByteArray(f.at).isEmpty())
                disk.fill();
            QTest::mouseClick(w->MergeBtn, Qt::LeftButton);
            if (w->isVisible()) // refused before anything was written: the window stays
                QTest::mouseClick(w->CancelBtn, Qt::LeftButton);
        });
        EXPECT_TRUE(main->ExecuteCommand("Merge2"));
        SetMergeStepHook({});
        ASSERT_EQ(prompts->errors.size(), 1);
        EXPECT_TRUE(prompts->errors[0].startsWith(f.message)) << prompts->errors[0].toStdString();
        EXPECT_TRUE(prompts->messages.isEmpty()); // no "MERGE RESULTS"
        EXPECT_TRUE(DM.Table1.isOpen());
        std::map<QString, QByteArray> after;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            after[name] = testutil::readBytes(folder + "/" + name);
        EXPECT_TRUE(after == before);
        for (const auto &[name, bytes] : before)
            EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name.toStdString();
        EXPECT_TRUE(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        disk.release();
    }
    main->OpenTheFile(lpj);
}

// A result of many codings: the grid lists every row from the merge's rows, gives heights only
// to the rows that come into view (as the user scrolls), and follows "Multiline cells".
TEST(MergedHitGrid, ManyRowsAreListedAndSizedAsTheyComeIntoView)
{
    ProjectMerge merge(QStringLiteral("unused.lpj"));
    merge.RowVariables = {"INTERVIEW"};
    merge.CaseDescriptions = {"Case one", "Case two"};
    MergeHooks hooks;
    hooks.CodeInfo = [](const QString &name, QString &code, QString &date, QString &coder, QString &) {
        code = name.section(':', 0, 0);
        date = name.section(':', 1).section('&', 0, 0);
        coder = name.section('&', 1).section('%', 0, 0);
    };
    hooks.CategoryOfCode = [](const QString &code) { return code == "Code1" ? QString("Group") : QString(); };
    merge.SetRowHooks(hooks);
    const QString longText =
        QString("a passage long enough to wrap over several lines of the text column ").repeated(4);
    constexpr int Rows = 20000;
    MergeTextPool texts; // the rows' names and texts
    for (int i = 0; i < Rows; ++i) {
        MergeRow row;
        row.RecNo = 1 + i % 2;
        row.Start = 10 * i;
        row.Length = 5;
        row.Case = i % 2;
        texts.keep(row, QString("Code%1:45000&Eve%%2").arg(i % 7).arg(i),
                   i % 3 ? QString("short") : longText);
        merge.FoundRows.push_back(row);
    }
    TMergedHitDlg hits;
    hits.SetRows(merge);
    hits.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hits));
    QTableView *grid = hits.FoundGrid;
    ASSERT_EQ(grid->model()->rowCount(), Rows + 1);
    EXPECT_EQ(TMergedHitDlg::CellText(grid, 0, 2), "Case");
    for (int row : {1, 2, Rows / 2, Rows}) {
        const QStringList cells = merge.RowCells(merge.FoundRows[std::size_t(row - 1)]);
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(grid->model()->index(row, c).data().toString(), cells[c]) << row << " " << c;
    }
    EXPECT_EQ(TMergedHitDlg::CellText(grid, Rows, 2), "Case two");
    EXPECT_EQ(TMergedHitDlg::CellText(grid, Rows, 8), QString("2\t%1\t5\tINTERVIEW").arg(10 * (Rows - 1)));
    EXPECT_EQ(TMergedHitDlg::CellText(grid, 2, 0), "Group");
    EXPECT_EQ(TMergedHitDlg::CellText(grid, 2, 1), "Code1");
    EXPECT_EQ(TMergedHitDlg::CellText(grid, 2, 5), "Eve");

    const int line = grid->verticalHeader()->defaultSectionSize();
    const auto tallRowsInView = [grid, line] {
        int tall = 0;
        for (int r = std::max(1, grid->rowAt(0)); r >= 0 && r <= grid->rowAt(grid->viewport()->height() - 1);
             ++r)
            tall += grid->rowHeight(r) > line ? 1 : 0;
        return tall;
    };
    // Multiline: the long texts in view stand taller, up to 200 pixels; rows far away are untouched.
    EXPECT_GT(tallRowsInView(), 0);
    EXPECT_LE(grid->rowHeight(3), 200);
    EXPECT_EQ(grid->rowHeight(Rows / 2), line);
    // Scrolling by keys to the end sizes the rows that come into view there.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), Rows);
    EXPECT_GT(tallRowsInView(), 0);
    EXPECT_EQ(grid->rowHeight(Rows / 2), line);
    // One line per row when "Multiline cells" is off.
    QTest::mouseClick(hits.FoundMultiline, Qt::LeftButton, {}, QPoint(8, hits.FoundMultiline->height() / 2));
    EXPECT_FALSE(hits.FoundMultiline->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(tallRowsInView(), 0);
}
