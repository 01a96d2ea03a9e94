// The retrieval windows driven on a copy of the sample project: coding retrieval (search, go to
// a hit, group, report, save, code all with the skip rule, hits tied to their project), text
// retrieval (expression errors, history, sentences coded again) and section retrieval (sections
// coded one after the other in one document).

#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/CurrentProject.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/BothLanguages.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "support/WholeTexts.h"
#include "support/WidgetDriving.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/CodeTree.h"
#include "workspace/codebook/ui/EditCodeDlg.h"
#include "workspace/coding/MarginLayout.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"
#include "workspace/program/UiLanguage.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/CodeRetrieveDlg.h"
#include "workspace/retrieval/ui/ReportDlg.h"
#include "workspace/retrieval/ui/RetrievalCommands.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"
#include "workspace/retrieval/ui/SearchDlg.h"
#include "workspace/retrieval/ui/SegmentationDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

using testutil::onNextDialog;

void check(TCheckListEdit *list, const QStringList &names)
{
    const QStringList items = list->itemTexts();
    for (int i = 0; i < items.size(); ++i)
        list->setChecked(i, names.contains(items[i]));
}

// The codings of a code in one document variable of every case, read from the table.
int countCodings(const QString &code, const QString &field = QStringLiteral("INTERVIEW"))
{
    DbfTable &t = DM.Table1;
    const int f = t.fieldIndex(field);
    int n = 0;
    for (int rec = 1; rec <= t.recordCount(); ++rec) {
        const BookmarkDoc doc(t.memoAt(t.recordData(rec), rec, f));
        for (const QString &name : doc.bookmarkNames())
            n += name.startsWith(code + QLatin1Char(':')) ? 1 : 0;
    }
    return n;
}

class RetrievalWindows : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    QString lpj;

    void SetUp() override
    {
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        lpj = copySample(QStringLiteral("a"));
        main = std::make_unique<TMain>();
        Main = main.get();
        InstallRetrievalCommands(*main);
        CaseDescForm = new TCaseDescForm(main.get());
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
        QCoreApplication::processEvents();
    }

    QString copySample(const QString &folder)
    {
        QDir(dir.path()).mkpath(folder);
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            EXPECT_TRUE(QFile::copy(from + f, dir.filePath(folder + "/" + f)));
        return dir.filePath(folder + "/SAMPLE.lpj");
    }

    TCodeRetrieveDlg *codingWindow()
    {
        EXPECT_TRUE(main->ExecuteCommand("CodingRetrieval1"));
        QCoreApplication::processEvents();
        return CodeRetrieveDlg;
    }
};

// ---------------------------------------------------------------------------------------------
// Coding retrieval

TEST_F(RetrievalWindows, CodingRetrievalListsGoesToAHitGroupsAndReports)
{
    TCodeRetrieveDlg *dlg = codingWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
    EXPECT_FALSE(dlg->RunBtn->isEnabled());
    check(dlg->CodeList1, {"Work"});
    EXPECT_TRUE(dlg->RunBtn->isEnabled());
    dlg->isIf->setChecked(true);
    EXPECT_FALSE(dlg->RunBtn->isEnabled()); // the condition has no code yet
    EXPECT_TRUE(dlg->Criteria->isEnabled());
    EXPECT_FALSE(dlg->Criteria2->isEnabled()); // until the second condition is ticked
    dlg->Criteria->setCurrentIndex(int(SegmentRelation::FollowedBy));
    EXPECT_TRUE(dlg->Parameters->isVisibleTo(dlg));
    dlg->Criteria->setCurrentIndex(int(SegmentRelation::EqualTo));
    EXPECT_FALSE(dlg->Parameters->isVisibleTo(dlg));
    dlg->isIf->setChecked(false);
    EXPECT_FALSE(dlg->Criteria->isEnabled());
    check(dlg->VarList, {"AGE"});
    dlg->RunBtn->click();

    const int work = countCodings("Work");
    ASSERT_GT(work, 1);
    EXPECT_EQ(dlg->Hits->hitCount(), work);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Code retrieval - %1 Hits found in 20 cases").arg(work));
    EXPECT_TRUE(dlg->PageControl1->isTabEnabled(1));
    EXPECT_EQ(dlg->PageControl1->currentIndex(), 1);
    // The headers (one document variable: the added variable takes the place of "Variable").
    const QStringList headers = dlg->Hits->headers();
    EXPECT_EQ(headers.value(9), "Comment");
    EXPECT_EQ(headers.value(10), "AGE");
    EXPECT_EQ(dlg->keyColumn(), 11);
    EXPECT_TRUE(dlg->ListGrid->isColumnHidden(dlg->keyColumn()));

    // Going to a hit: the main window shows its case and variable, the coding selected.
    const std::vector<int> order = dlg->Hits->hitsInOrder();
    const int last = order.back();
    ASSERT_TRUE(dlg->ListGrid->selectHit(last));
    const QStringList row = dlg->Hits->hit(last);
    const int rec = row.value(dlg->keyColumn()).section('\t', 0, 0).toInt();
    EXPECT_EQ(DM.Table1.recNo(), rec);
    EXPECT_EQ(main->TextList->currentText(), "INTERVIEW");
    EXPECT_EQ(CleanHitText(main->TheMemo->selectedPlainText()), row.value(4));
    EXPECT_EQ(row.value(2), "Work");
    EXPECT_EQ(row.value(1), "Life domains");
    EXPECT_EQ(row.value(10), DM.Table1.text("AGE").trimmed());

    // Grouping by case: one group row per case, the case column hidden; "Coder" regroups.
    dlg->GroupBy->setCurrentIndex(3);
    EXPECT_EQ(dlg->Hits->groupColumn(), 3);
    QSet<QString> cases;
    for (int h = 0; h < dlg->Hits->hitCount(); ++h)
        cases.insert(dlg->Hits->hit(h).value(3));
    EXPECT_EQ(dlg->Hits->rowCount(), cases.size());
    EXPECT_TRUE(dlg->Hits->isGroupRow(dlg->Hits->index(0, 0)));
    EXPECT_TRUE(dlg->ListGrid->isColumnHidden(3));
    dlg->GroupBy->setCurrentIndex(4);
    EXPECT_EQ(dlg->Hits->groupColumn(), 5);
    EXPECT_FALSE(dlg->ListGrid->isColumnHidden(3));
    EXPECT_EQ(dlg->Hits->rowCount(), 1); // one coder
    dlg->GroupBy->setCurrentIndex(3);
    testutil::grabIfAsked(*dlg, "code-retrieval");

    // The report: every hit in the grid's order, the grouping back afterwards.
    QString report;
    onNextDialog([&report](QDialog *d) {
        if (auto *r = qobject_cast<TReportDlg *>(d)) {
            report = r->RtfMemo->toPlainText();
            testutil::grabIfAsked(*r, "code-retrieval-report");
        }
        d->accept();
    });
    dlg->ReportBtn->click();
    EXPECT_EQ(report.count("CASE: "), work);
    EXPECT_EQ(report.count("CODE: Work"), work);
    EXPECT_EQ(report.count("VARIABLE: "), 0);
    EXPECT_EQ(report.count("AGE: "), work);
    EXPECT_TRUE(report.contains(row.value(4)));
    EXPECT_EQ(dlg->Hits->groupColumn(), 3);
}

TEST_F(RetrievalWindows, CodingRetrievalSavesThroughTheOutputServicesAndDeletesRows)
{
    TCodeRetrieveDlg *dlg = codingWindow();
    check(dlg->CodeList1, {"Health"});
    dlg->RunBtn->click();
    const int n = dlg->Hits->hitCount();
    ASSERT_GT(n, 1);
    dlg->GroupBy->setCurrentIndex(2);
    const QString out = dir.filePath("hits.txt");
    prompts->fileAnswers.push_back(out);
    dlg->SaveBtn->click();
    QFile f(dir.filePath("hits.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), n + 1);
    EXPECT_TRUE(lines.first().contains("Category"));
    EXPECT_FALSE(lines.last().contains("Health:")); // the hidden key is not written
    EXPECT_EQ(dlg->Hits->groupColumn(), 2);         // grouped again afterwards

    // Deleting rows down to the last one disables the report, save and print.
    dlg->GroupBy->setCurrentIndex(0);
    for (int i = 0; i < n; ++i) {
        dlg->ListGrid->selectHit(0);
        EXPECT_TRUE(dlg->DelBtn->isEnabled());
        dlg->DelBtn->click();
    }
    EXPECT_EQ(dlg->Hits->hitCount(), 0);
    EXPECT_FALSE(dlg->ReportBtn->isEnabled());
    EXPECT_FALSE(dlg->SaveBtn->isEnabled());
    EXPECT_FALSE(dlg->PrintBtn->isEnabled());
}

TEST_F(RetrievalWindows, CodingAllHitsCodesOnlyTheHitsFoundAgainInTheirProject)
{
    TCodeRetrieveDlg *dlg = codingWindow();
    check(dlg->CodeList1, {"Work"});
    dlg->RunBtn->click();
    const int hits = dlg->Hits->hitCount();
    ASSERT_GT(hits, 2);
    const int leisure = countCodings("Leisure");

    // One hit's coding is removed in the document before the code-all step.
    const int gone = dlg->Hits->hitsInOrder()[1];
    ASSERT_TRUE(dlg->ListGrid->selectHit(gone));
    const QString name = dlg->Hits->hit(gone).value(dlg->keyColumn()).section('\t', 2);
    ASSERT_TRUE(main->TheMemo->deleteBookmark(name));
    main->TheMemo->setModified(true);
    main->PostDocument();

    // Choosing a category in the coding bar gives its first code.
    const int feelings = dlg->CodeList3->findText("Feelings");
    ASSERT_GE(feelings, 0);
    dlg->CodeList3->setCurrentIndex(feelings);
    emit dlg->CodeList3->activated(feelings);
    EXPECT_EQ(dlg->CodeList3->code(), "Positive");
    dlg->CodeList3->setCode("Leisure");
    EXPECT_TRUE(dlg->codeallbtn->isEnabled());
    prompts->yesNoAnswers.push_back(1);
    dlg->codeallbtn->click();
    EXPECT_EQ(prompts->questions.last(),
              QStringLiteral("Are you sure you want to code all %1 segments?").arg(hits));
    EXPECT_EQ(dlg->lastSkipped(), 1);
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_EQ(prompts->messages.last(),
              QStringLiteral("1 of %1 hits were not found again and were not coded.").arg(hits));
    EXPECT_FALSE(RecordWalkBusy);

    // Reopened, the project holds the new codings around the same text.
    main->OpenTheFile(lpj);
    EXPECT_EQ(countCodings("Leisure"), leisure + hits - 1);
    TCodeRetrieveDlg *again = codingWindow();
    check(again->CodeList1, {"Work"});
    again->isIf->setChecked(true);
    again->Criteria->setCurrentIndex(int(SegmentRelation::EqualTo));
    check(again->CodeList2, {"Leisure"});
    again->RunBtn->click();
    EXPECT_EQ(again->Hits->hitCount(), hits - 1);

    // Hits of another project are not acted on.
    const int before = countCodings("Family");
    main->OpenTheFile(copySample("b"));
    EXPECT_EQ(again->Hits->hitCount(), 0); // the hits went with their project
    again->CodeList3->setCode("Family");
    again->CodeBtn->setEnabled(true);
    again->CodeBtn->click();
    EXPECT_EQ(countCodings("Family"), before);
}

// ---------------------------------------------------------------------------------------------
// Text retrieval

TEST_F(RetrievalWindows, TextRetrievalTellsExpressionErrorsAndKeepsItsHistory)
{
    EXPECT_TRUE(main->ExecuteCommand("TextRetrieval1"));
    TSearchDlg *dlg = SearchDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->SearchUnit->count(), 4);
    EXPECT_EQ(dlg->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
    dlg->ExpressionStr->setEditText("(work OR factory");
    dlg->RunBtn->click();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_EQ(prompts->errors.first(), "Missing closing parenthesis");
    EXPECT_EQ(dlg->windowTitle(), "Text Retrieval - 0 hits found in 20 cases");
    EXPECT_FALSE(dlg->PageControl1->isTabEnabled(1));

    dlg->ExpressionStr->setEditText("(work OR factory) and not river");
    dlg->RunBtn->click();
    const int n = dlg->Hits->hitCount();
    ASSERT_GT(n, 0);
    EXPECT_EQ(dlg->Hits->headers().mid(1),
              (QStringList{"Case #", "Case", "Variable", "Paragraph", "Nb hits", "Text"}));
    for (int h = 0; h < n; ++h) {
        const QString text = dlg->Hits->hit(h).value(6).toLower();
        EXPECT_TRUE(text.contains("work") || text.contains("factory")) << text.toStdString();
        EXPECT_FALSE(text.contains("river")) << text.toStdString();
    }
    // Going to a paragraph hit selects the paragraph.
    const int last = dlg->Hits->hitsInOrder().back();
    ASSERT_TRUE(dlg->HitGrid->selectHit(last));
    EXPECT_EQ(DM.Table1.recNo(), dlg->Hits->hit(last).value(1).toInt());
    EXPECT_EQ(CleanHitText(main->TheMemo->selectedPlainText()), dlg->Hits->hit(last).value(6));
    testutil::grabIfAsked(*dlg, "text-retrieval");

    // Save through the output services.
    prompts->fileAnswers.push_back(dir.filePath("text.csv"));
    dlg->SaveBtn2->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("text.csv")));

    // The history goes to the project's "Search Items" when the project closes, and comes back.
    EXPECT_EQ(dlg->history(), QStringList{"(work OR factory) and not river"});
    main->CloseThefile();
    EXPECT_EQ(IniFile(lpj).readString("OPTIONS", "Last search", ""), "(work OR factory) and not river");
    EXPECT_TRUE(
        IniFile(lpj).readRawSection("OPTIONS").contains("Search Items=(work OR factory) and not river\t"));
    dlg->ExpressionStr->clear();
    main->OpenTheFile(lpj);
    EXPECT_EQ(dlg->history(), QStringList{"(work OR factory) and not river"});
    EXPECT_EQ(dlg->ExpressionStr->currentText(), "(work OR factory) and not river");
    EXPECT_FALSE(dlg->PageControl1->isTabEnabled(1)); // the hits of the last project are gone
}

TEST_F(RetrievalWindows, TextRetrievalCodesEverySentenceFoundAgain)
{
    EXPECT_TRUE(main->ExecuteCommand("TextRetrieval1"));
    TSearchDlg *dlg = SearchDlg;
    dlg->SearchUnit->setCurrentIndex(2);
    // Several sentences of one paragraph: each coding moves the next sentence on.
    dlg->ExpressionStr->setEditText("the OR I");
    dlg->RunBtn->click();
    const int n = dlg->Hits->hitCount();
    ASSERT_GT(n, 10);
    EXPECT_EQ(dlg->Hits->headers().value(4), "Sentence");
    const int before = countCodings("Negative");
    dlg->CodeList2->setCode("Negative");
    ASSERT_TRUE(dlg->HitGrid->selectHit(dlg->Hits->hitsInOrder().front()));
    EXPECT_TRUE(dlg->CodeAllBtn->isEnabled());
    prompts->yesNoAnswers.push_back(1);
    dlg->CodeAllBtn->click();
    EXPECT_EQ(prompts->questions.last(), QStringLiteral("Are you sure you want to code all %1 hits?").arg(n));
    EXPECT_EQ(dlg->lastSkipped(), 0);
    EXPECT_EQ(countCodings("Negative"), before + n);
    EXPECT_FALSE(TextCodingAll);
    EXPECT_FALSE(RecordWalkBusy);
}

// ---------------------------------------------------------------------------------------------
// Section retrieval

TEST_F(RetrievalWindows, SectionRetrievalListsAndCodesSectionsOneAfterTheOther)
{
    SegmentationDlg = new TSegmentationDlg(main.get());
    TSegmentationDlg *dlg = SegmentationDlg;
    SectionRetrievalNeedsRefresh = true;
    dlg->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->RunBtn->isEnabled());
    dlg->StartText->setText("Interviewer:");
    EXPECT_TRUE(dlg->RunBtn->isEnabled());
    dlg->RunBtn->click();
    const int turns = dlg->Hits->hitCount();
    ASSERT_GT(turns, 0);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Section Retrieval - %1 hits found in 20 cases").arg(turns));
    const QStringList first = dlg->Hits->hit(dlg->Hits->hitsInOrder().front());
    EXPECT_TRUE(first.value(5).startsWith("Let us come back")) << first.value(5).toStdString();
    EXPECT_EQ(CleanHitText(main->TheMemo->selectedPlainText()), first.value(5));
    testutil::grabIfAsked(*dlg, "section-retrieval");

    // The delimiter choices: "with:" and "after" take both delimiters into the section; the
    // string delimiter's label chooses the string end.
    dlg->IncludeStart->menu()->actions().at(0)->trigger();
    dlg->IncludeEnd->menu()->actions().at(1)->trigger();
    dlg->Label3->click();
    EXPECT_EQ(dlg->IncludeStart->text(), "with:");
    EXPECT_EQ(dlg->IncludeEnd->text(), "after");
    EXPECT_TRUE(dlg->E_Str->isChecked());
    EXPECT_FALSE(dlg->RunBtn->isEnabled()); // no end delimiter yet
    dlg->EndText->setText(".");
    EXPECT_TRUE(dlg->RunBtn->isEnabled());
    EXPECT_TRUE(dlg->criteria().includeStart);
    EXPECT_TRUE(dlg->criteria().includeEnd);
    EXPECT_EQ(dlg->criteria().end, SectionEnd::String);
    dlg->RunBtn->click();
    ASSERT_GT(dlg->Hits->hitCount(), 0);
    const QString withBoth = dlg->Hits->hit(dlg->Hits->hitsInOrder().front()).value(5);
    EXPECT_TRUE(withBoth.startsWith("Interviewer: Let us come back")) << withBoth.toStdString();
    EXPECT_TRUE(withBoth.endsWith(".")) << withBoth.toStdString();
    dlg->IncludeStart->menu()->actions().at(1)->trigger();
    EXPECT_FALSE(dlg->criteria().includeStart);

    // Fixed-length sections after every "the": many per document, coded one after the other.
    dlg->StartText->setText("the");
    dlg->E_FL->setChecked(true);
    dlg->LenText->setValue(6);
    dlg->RunBtn->click();
    const int n = dlg->Hits->hitCount();
    ASSERT_GT(n, turns);
    const int before = countCodings("Positive");
    dlg->CodeList2->setCode("Positive");
    prompts->yesNoAnswers.push_back(1);
    dlg->codeallbtn->click();
    EXPECT_EQ(dlg->lastSkipped(), 0);
    EXPECT_EQ(countCodings("Positive"), before + n);
    // Every section still selects its own text.
    const int last = dlg->Hits->hitsInOrder().back();
    dlg->HitGrid->selectHit(0);
    ASSERT_TRUE(dlg->HitGrid->selectHit(last));
    EXPECT_EQ(CleanHitText(main->TheMemo->selectedPlainText()), dlg->Hits->hit(last).value(5));
    delete dlg;
}

} // namespace

// As a new user: a code renamed in the code tree shows its new name in the margin and in the
// retrieval, in every case.
TEST_F(RetrievalWindows, ARenamedCodeShowsItsNewNameInTheMarginAndTheRetrieval)
{
    const int work = countCodings("Work");
    ASSERT_GT(work, 1);
    main->CodeList->selectItem(main->Codes->findCode("Work"));
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TEditCodeDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->CodeName->setText("Employment");
        dlg->OKBtn->click();
    });
    main->EditCodeClick();
    EXPECT_EQ(countCodings("Work"), 0);
    EXPECT_EQ(countCodings("Employment"), work);

    TCodeRetrieveDlg *dlg = codingWindow();
    ASSERT_NE(dlg, nullptr);
    check(dlg->CodeList1, {"Employment"});
    dlg->RunBtn->click();
    ASSERT_EQ(dlg->Hits->hitCount(), work);
    const int first = dlg->Hits->hitsInOrder().front();
    ASSERT_TRUE(dlg->ListGrid->selectHit(first)); // the main window shows the hit's case
    bool inMargin = false;
    for (const SegmentMark &m : main->SegmentMarks()) {
        EXPECT_NE(m.code, "Work");
        inMargin = inMargin || m.code == "Employment";
    }
    EXPECT_TRUE(inMargin);
}

// As a new user: the coding bar follows the codebook. A renamed code is renamed in the bar, a
// deleted one leaves it, another project starts with an empty bar; a typed name the codebook
// refuses or lacks codes nothing and says why.
TEST_F(RetrievalWindows, TheCodingBarFollowsTheCodebook)
{
    QComboBox *bar = main->CodeList2;
    RichEditor *memo = main->TheMemo;
    const auto typeInBar = [bar](const QString &text) {
        bar->lineEdit()->selectAll();
        QTest::keyClick(bar->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(bar->lineEdit(), text);
    };
    typeInBar("Work");
    main->CodeList->selectItem(main->Codes->findCode("Work"));
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TEditCodeDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->CodeName->setText("Employment");
        dlg->OKBtn->click();
    });
    main->EditCodeClick();
    EXPECT_EQ(bar->currentText(), "Employment");
    testutil::grabIfAsked(*main, "coding-bar-after-rename");

    // Coding from the bar gives the renamed code.
    memo->setSelection(0, 0);
    memo->setSelection(memo->document()->toPlainText().indexOf("I "), 1);
    const int before = int(memo->bookmarkNames().size());
    QTest::mouseClick(main->CodeBtn, Qt::LeftButton);
    ASSERT_EQ(int(memo->bookmarkNames().size()), before + 1);
    bool employment = false;
    for (const QString &n : memo->bookmarkNames())
        employment = employment || n.startsWith("Employment:");
    EXPECT_TRUE(employment);

    // Typed names the codebook refuses or does not hold: refused with a message, nothing coded.
    struct Typed {
        const char *text;
        const char *message;
    } typed[] = {
        {"Bad:Name&x", "Invalid"},
        {"Nonexistent", "The code \"Nonexistent\" is not in the codebook. Add it in the code tree first."}};
    for (const Typed &t : typed) {
        prompts->errors.clear();
        typeInBar(t.text);
        memo->setSelection(memo->document()->toPlainText().indexOf("a"), 1);
        ASSERT_TRUE(main->CodeBtn->isEnabled()) << t.text;
        QTest::mouseClick(main->CodeBtn, Qt::LeftButton);
        EXPECT_EQ(int(memo->bookmarkNames().size()), before + 1) << t.text;
        ASSERT_EQ(prompts->errors.size(), 1) << t.text;
        if (QString(t.message) == "Invalid")
            EXPECT_EQ(prompts->errors.first(), InvalidCodeNameMessage());
        else
            EXPECT_EQ(prompts->errors.first(), QString::fromUtf8(t.message));
    }

    // A deleted code leaves the bar.
    typeInBar("Health");
    main->CodeList->selectItem(main->Codes->findCode("Health"));
    prompts->yesNoAnswers.push_back(1);
    main->DeleteCodeClick();
    ASSERT_EQ(main->Codes->findCode("Health"), nullptr);
    // The bar no longer holds it: it holds the code the tree moved to, if any.
    const CodeTreeItem *current = main->CodeList->selectedItem();
    EXPECT_EQ(bar->currentText(), current && current->IsCode() ? current->Text : QString());
    EXPECT_NE(bar->currentText(), "Health");

    // Another project: the bar starts empty, even with a code both projects hold.
    typeInBar("Family");
    main->OpenTheFile(copySample("b"));
    ASSERT_TRUE(DM.Table1.isOpen());
    EXPECT_EQ(bar->currentText(), "");
    EXPECT_FALSE(main->CodeBtn->isEnabled());
}

// After another project opens, no retrieval window shows the hits of the last one.
TEST_F(RetrievalWindows, AnotherProjectClearsTheHitsOfEveryRetrievalWindow)
{
    TCodeRetrieveDlg *coding = codingWindow();
    check(coding->CodeList1, {"Work"});
    coding->RunBtn->click();
    ASSERT_GT(coding->Hits->hitCount(), 0);

    EXPECT_TRUE(main->ExecuteCommand("TextRetrieval1"));
    TSearchDlg *text = SearchDlg;
    text->ExpressionStr->setEditText("work");
    text->RunBtn->click();
    ASSERT_GT(text->Hits->hitCount(), 0);

    SegmentationDlg = new TSegmentationDlg(main.get());
    TSegmentationDlg *sections = SegmentationDlg;
    SectionRetrievalNeedsRefresh = true;
    sections->show();
    QCoreApplication::processEvents();
    sections->StartText->setText("Interviewer:");
    sections->RunBtn->click();
    ASSERT_GT(sections->Hits->hitCount(), 0);

    main->OpenTheFile(copySample("b"));
    ASSERT_TRUE(DM.Table1.isOpen());
    struct Window {
        const char *name;
        QDialog *dialog;
        HitModel *hits;
        QTabWidget *pages;
        const char *caption;
    } windows[] = {{"coding", coding, coding->Hits, coding->PageControl1, "Code retrieval"},
                   {"text", text, text->Hits, text->PageControl1, "Text Retrieval"},
                   {"sections", sections, sections->Hits, sections->PageControl1, "Section Retrieval"}};
    for (const Window &w : windows) {
        EXPECT_EQ(w.hits->hitCount(), 0) << w.name;
        EXPECT_FALSE(w.pages->isTabEnabled(1)) << w.name;
        EXPECT_EQ(w.dialog->windowTitle(), w.caption) << w.name;
    }
    delete sections;
}

// The coding retrieval window left open while another project opens lists that project's codes
// only: a code the other project lacks is neither offered nor searched.
TEST_F(RetrievalWindows, CodingRetrievalListsTheCodesOfTheProjectOpenNow)
{
    TCodeRetrieveDlg *coding = codingWindow();
    ASSERT_TRUE(coding->isVisible());
    ASSERT_TRUE(coding->CodeList1->itemTexts().contains("Work"));
    const QString other = copySample("b");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        ASSERT_TRUE(bytes.contains("\\Work\t"));
        bytes.replace("\\Work\t", "\\Labour\t");
        ASSERT_TRUE(testutil::writeBytes(other, bytes));
    }
    main->OpenTheFile(other);
    ASSERT_TRUE(DM.Table1.isOpen());
    ASSERT_TRUE(main->Codes->findCode("Labour"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(coding->isVisible());
    for (TCheckListEdit *list : {coding->CodeList1, coding->CodeList2, coding->CodeList22}) {
        EXPECT_FALSE(list->itemTexts().contains("Work")) << list->objectName().toStdString();
        EXPECT_TRUE(list->itemTexts().contains("Labour")) << list->objectName().toStdString();
    }
    testutil::grabIfAsked(*coding, "coding-retrieval-other-project");
}

// Sections that start at the very end of a paragraph are listed empty; coding all hits skips
// them and says how many. (A sentence's full stop starts a section that runs to the end of its
// paragraph; the paragraph's last full stop starts an empty one.)
TEST_F(RetrievalWindows, EmptySectionsAreListedAndSkippedWhenCoding)
{
    SegmentationDlg = new TSegmentationDlg(main.get());
    TSegmentationDlg *dlg = SegmentationDlg;
    SectionRetrievalNeedsRefresh = true;
    dlg->show();
    QCoreApplication::processEvents();
    dlg->StartText->setText(".");
    dlg->RunBtn->click();
    int empty = 0;
    for (int h = 0; h < dlg->Hits->hitCount(); ++h)
        empty += dlg->Hits->hit(h).value(0).section('\t', 2, 2).toInt() == 0 ? 1 : 0;
    const int n = dlg->Hits->hitCount();
    ASSERT_GT(empty, 0);
    ASSERT_LT(empty, n);

    // One empty section, coded alone: refused with a message.
    int firstEmpty = -1;
    for (int h : dlg->Hits->hitsInOrder())
        if (firstEmpty < 0 && dlg->Hits->hit(h).value(0).section('\t', 2, 2).toInt() == 0)
            firstEmpty = h;
    const int before = countCodings("Positive");
    dlg->CodeList2->setCode("Positive");
    ASSERT_TRUE(dlg->HitGrid->selectHit(firstEmpty));
    prompts->messages.clear();
    dlg->CodeBtn->click();
    EXPECT_EQ(prompts->messages, QStringList{"This section is empty: there is no text to code."});
    EXPECT_EQ(countCodings("Positive"), before);

    prompts->messages.clear();
    prompts->yesNoAnswers.push_back(1);
    dlg->codeallbtn->click();
    EXPECT_EQ(dlg->lastEmpty(), empty);
    testutil::grabIfAsked(*dlg, "section-retrieval-empty-sections");
    EXPECT_EQ(dlg->lastSkipped(), 0);
    EXPECT_EQ(countCodings("Positive"), before + n - empty);
    EXPECT_TRUE(prompts->messages.contains(
        QStringLiteral("%1 empty section(s) were skipped: they hold no text to code.").arg(empty)))
        << prompts->messages.join("\n").toStdString();
    delete dlg;
}

// A retrieval saved as a workbook keeps its dates as dates, and as CSV keeps a Greek comment.
TEST_F(RetrievalWindows, CodingRetrievalSavedAsAWorkbookHasDateCells)
{
    TCodeRetrieveDlg *dlg = codingWindow();
    check(dlg->CodeList1, {"Work"});
    dlg->RunBtn->click();
    ASSERT_GT(dlg->Hits->hitCount(), 0);
    const QString shown = dlg->Hits->hit(dlg->Hits->hitsInOrder().front()).value(6);
    ASSERT_FALSE(shown.isEmpty());
    prompts->fileAnswers.push_back(dir.filePath("hits.xlsx"));
    dlg->SaveBtn->click();
    const QString script = QStringLiteral("import datetime, sys, openpyxl\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "v = ws.cell(row=2, column=6).value\n"
                                          "print(ws.cell(row=1, column=6).value, type(v).__name__, "
                                          "v.date().isoformat() if hasattr(v, 'date') else v)\n");
    QProcess python;
    // The system's Python holds the Debian packages when another one comes first on the path.
    QString program = QStringLiteral("python3");
    if (QProcess::execute(program, {"-c", "import openpyxl"}) != 0 && QFile::exists("/usr/bin/python3"))
        program = QStringLiteral("/usr/bin/python3");
    python.start(program, {"-c", script, dir.filePath("hits.xlsx")});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QByteArray errors = python.readAllStandardError();
    if (python.exitCode() != 0 && errors.contains("No module named 'openpyxl'"))
        GTEST_SKIP() << "openpyxl (python3-openpyxl) is not installed";
    ASSERT_EQ(python.exitCode(), 0) << errors.toStdString();
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(' ');
    ASSERT_EQ(out.size(), 3) << out.join(' ').toStdString();
    EXPECT_EQ(out[0], "Date");
    EXPECT_EQ(out[1], "datetime");
    EXPECT_EQ(QLocale().toString(QDate::fromString(out[2], Qt::ISODate), QLocale::ShortFormat), shown);
}

// Every text a window shows: caption, labels, buttons, group titles, tab texts, fixed choice
// lists, grid headers, menus and actions (text and tool tip).
static QStringList shownTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (auto *w : window->findChildren<QLabel *>())
        texts << w->text();
    for (auto *w : window->findChildren<QAbstractButton *>())
        texts << w->text() << w->toolTip();
    for (auto *w : window->findChildren<QGroupBox *>())
        texts << w->title();
    for (auto *w : window->findChildren<QTabWidget *>())
        for (int i = 0; i < w->count(); ++i)
            texts << w->tabText(i);
    for (auto *w : window->findChildren<QComboBox *>())
        if (!w->isEditable())
            for (int i = 0; i < w->count(); ++i)
                texts << w->itemText(i);
    for (auto *w : window->findChildren<QTreeView *>())
        if (w->model())
            for (int c = 0; c < w->model()->columnCount(); ++c)
                texts << w->model()->headerData(c, Qt::Horizontal).toString();
    for (auto *w : window->findChildren<QMenu *>())
        texts << w->title();
    for (auto *a : window->findChildren<QAction *>())
        texts << a->text() << a->toolTip();
    return texts;
}

// At its default size, which fits a 1024 x 768 screen, the coding retrieval shows every button
// and label whole, on both pages and in both languages.
TEST_F(RetrievalWindows, CodingRetrievalTextsAreWholeAtItsDefaultSize)
{
    TCodeRetrieveDlg *coding = codingWindow();
    ASSERT_NE(coding, nullptr);
    EXPECT_EQ(coding->size(), QSize(900, 520));
    check(coding->CodeList1, {"Work"});
    coding->RunBtn->click();
    ASSERT_GT(coding->Hits->hitCount(), 0);
    for (const auto language : {UiLanguage::English, UiLanguage::French}) {
        UiLanguage::activate(language);
        QCoreApplication::processEvents();
        for (const int page : {0, 1}) {
            coding->PageControl1->setCurrentIndex(page);
            QCoreApplication::processEvents();
            const QStringList cut = testutil::cutTexts(coding);
            EXPECT_TRUE(cut.isEmpty())
                << language << " page " << page << ": " << cut.join("; ").toStdString();
        }
        testutil::grabIfAsked(*coding, language == UiLanguage::French ? "retrieval-coding-hits-fr"
                                                                      : "retrieval-coding-hits-en");
    }
    UiLanguage::activate(UiLanguage::English);
}

// Switching the interface language with the retrieval windows open (and holding hits) gives
// every caption, label, button, choice and column header the new language, and back.
TEST_F(RetrievalWindows, RetrievalWindowsFollowTheLanguageSwitch)
{
    TCodeRetrieveDlg *coding = codingWindow();
    check(coding->CodeList1, {"Work"});
    coding->RunBtn->click();
    ASSERT_GT(coding->Hits->hitCount(), 0);
    EXPECT_TRUE(main->ExecuteCommand("TextRetrieval1"));
    TSearchDlg *text = SearchDlg;
    text->ExpressionStr->setEditText("work");
    text->RunBtn->click();
    ASSERT_GT(text->Hits->hitCount(), 0);
    auto sections = std::make_unique<TSegmentationDlg>(main.get());
    sections->show();
    auto report = std::make_unique<TReportDlg>(main.get());
    report->show();
    QCoreApplication::processEvents();

    struct Case {
        const char *name;
        QWidget *window;
        QStringList english;
        QStringList french;
    } cases[] = {
        {"text",
         text,
         {"Search in:", "Search unit:", " Search Hits", "Paragraphs", "Whole words", "Code all",
          "Code all hits", "Delete hit from the list", "Paragraph", "Case #"},
         {"Rechercher dans :", " Résultats", "Paragraphe", "Cas n°", "Tout coder"}},
        {"sections",
         sections.get(),
         {"Section Retrieval", "Section starts", "after:", "and ends", "before", "Case sensitive",
          "Multilines cells", "Nb Words"},
         {"Recherche de sections", "La section commence", "après :", "Nb mots"}},
        {"coding",
         coding,
         {"Codes:", "Parameter:", "is not", "Group by:", "<none>", "Coder", "Category",
          "Create coded segments report"},
         {"Paramètre :", "n'est pas", "Regrouper par :", "Codeur", "Catégorie"}},
        {"report",
         report.get(),
         {"Report", "&File", "&New", "Bold", "Centred"},
         {"Rapport", "&Fichier", "&Nouveau", "Gras"}},
    };
    const QString textCaption = text->windowTitle();
    EXPECT_TRUE(textCaption.contains(" hits found in ")) << textCaption.toStdString();
    for (const Case &c : cases)
        for (const QString &t : c.english)
            EXPECT_TRUE(shownTexts(c.window).contains(t)) << c.name << ": " << t.toStdString();

    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    for (const Case &c : cases) {
        const QStringList shown = shownTexts(c.window);
        for (const QString &t : c.french)
            EXPECT_TRUE(shown.contains(t)) << c.name << ": " << t.toStdString();
        for (const QString &t : c.english)
            EXPECT_FALSE(shown.contains(t)) << c.name << " still shows " << t.toStdString();
    }
    // A caption that tells the hits keeps its numbers in the new language.
    EXPECT_TRUE(text->windowTitle().contains(" résultats trouvés dans "))
        << text->windowTitle().toStdString();
    EXPECT_EQ(text->windowTitle().count(QRegularExpression("\\d+")),
              textCaption.count(QRegularExpression("\\d+")));
    testutil::grabIfAsked(*text, "retrieval-text-fr");
    testutil::grabIfAsked(*coding, "retrieval-coding-fr");

    UiLanguage::activate(UiLanguage::English);
    QCoreApplication::processEvents();
    EXPECT_EQ(text->windowTitle(), textCaption);
    for (const Case &c : cases)
        for (const QString &t : c.english)
            EXPECT_TRUE(shownTexts(c.window).contains(t)) << c.name << " back: " << t.toStdString();
}

// Each retrieval window holding hits, and the report, at the size it gets on a 1024 x 768
// screen: every text takes the French of the translations, comes back in English, and is whole in
// both languages on every page.
TEST_F(RetrievalWindows, EveryRetrievalWindowIsWholeAndTranslatedInBothLanguages)
{
    TCodeRetrieveDlg *coding = codingWindow();
    check(coding->CodeList1, {"Work"});
    coding->RunBtn->click();
    ASSERT_GT(coding->Hits->hitCount(), 0);
    EXPECT_TRUE(main->ExecuteCommand("TextRetrieval1"));
    TSearchDlg *text = SearchDlg;
    text->ExpressionStr->setEditText("work");
    text->RunBtn->click();
    ASSERT_GT(text->Hits->hitCount(), 0);
    auto sections = std::make_unique<TSegmentationDlg>(main.get());
    sections->show();
    auto report = std::make_unique<TReportDlg>(main.get());
    report->show();
    QCoreApplication::processEvents();

    QStringList data = DM.Table1.fieldNames();
    data << main->Codes->codeNames() << main->Codes->categoryNames();
    const auto switchTo = [](bool french) {
        UiLanguage::activate(french ? UiLanguage::French : UiLanguage::English);
    };
    struct Case {
        const char *name;
        QWidget *window;
    } cases[] = {{"coding", coding}, {"text", text}, {"sections", sections.get()}, {"report", report.get()}};
    for (const Case &c : cases) {
        const QStringList faults =
            testutil::bothLanguagesFaults(c.window, switchTo, CORVANEL_TS_DIR "/corvanel_fr.ts", data);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(u'\n').toStdString();
        switchTo(true);
        testutil::settle();
        testutil::grabIfAsked(*c.window, QStringLiteral("retrieval-%1-1024-fr").arg(QLatin1String(c.name)));
        switchTo(false);
    }
    UiLanguage::activate(UiLanguage::English);
}
