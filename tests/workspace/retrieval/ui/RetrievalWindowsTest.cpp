// The retrieval windows driven on a copy of the sample project: coding retrieval (search, go to
// a hit, group, report, save, code all with the skip rule, hits tied to their project), text
// retrieval (expression errors, history, sentences coded again) and section retrieval (sections
// coded one after the other in one document).

#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/CurrentProject.h"
#include "store/DataModule.h"
#include "store/Globals.h"
#include "store/Users.h"
#include "store/ui/CaseDescForm.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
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

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

// Runs an action on the next modal dialog as soon as it shows.
void onNextDialog(const std::function<void(QDialog *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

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
    QFile f(dir.filePath("hits.TXT"));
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
    again->CodeList3->setCode("Family");
    again->ListGrid->selectHit(0);
    again->CodeBtn->setEnabled(true);
    again->CodeBtn->click();
    EXPECT_TRUE(prompts->messages.last().contains("another project"));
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
    EXPECT_TRUE(QFile::exists(dir.filePath("text.CSV")));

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
