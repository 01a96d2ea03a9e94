// The agreement window on the sample project coded by two coders, driven as a user would.

#include "TwoCoderProject.h"
#include "WindowLanguages.h"

#include "platform/richtext/RichEditor.h"
#include "support/GrabUtil.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/output/ResultTable.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace corvanel;
using namespace agreementtest;

namespace
{

// The table's row of a code: its cells by column ({} when the code has no row).
QStringList rowOf(const ResultTable &t, const QString &code)
{
    for (int r = 1; r < t.rows(); ++r)
        if (t.cell(r, 0) == code) {
            QStringList cells;
            for (int c = 0; c < t.columns(); ++c)
                cells << t.cell(r, c);
            return cells;
        }
    return {};
}

void choose(QComboBox *box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

} // namespace

TEST_F(TwoCoderProject, AgreementOfTwoCodersOnTheSample)
{
    // What the two coders did, read from the stored interviews.
    std::map<QString, int> none; // None's codings per code in the interviews Eve coded too
    int casesWithHealth = 0;
    for (int rec = 1; rec <= EveCases; ++rec) {
        if (storedCodes(DM.Table1, rec, "Eve").empty())
            continue; // an interview that only None coded counts for nothing
        const auto counts = storedCodes(DM.Table1, rec, "None");
        for (const auto &[code, n] : counts)
            none[code] += n;
        casesWithHealth += counts.count("Health") ? 1 : 0;
    }
    ASSERT_GT(none["Work"], 0);
    ASSERT_GT(none["Health"], 0);

    bool ran = false;
    onNextDialog([&](QDialog *dialog) {
        auto *w = qobject_cast<TCoderStat *>(dialog);
        ASSERT_NE(w, nullptr);
        ran = true;
        EXPECT_EQ(w->windowTitle(), "Inter-coders agreement");
        EXPECT_EQ(w->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
        EXPECT_EQ(w->CodersList->checkedTexts(), (QStringList{"None", "Eve"}));
        EXPECT_TRUE(w->RunBtn->isEnabled());
        EXPECT_FALSE(w->SaveBtn->isEnabled());

        // Segments must overlap: Eve's copies agree, the Health codings she left out do not.
        choose(w->AgreeType, 3);
        EXPECT_TRUE(w->Overlap->isVisible());
        EXPECT_EQ(w->Overlap->value(), 90);
        QTest::mouseClick(w->RunBtn, Qt::LeftButton);
        const ResultTable &t = *w->CrossTable;
        EXPECT_TRUE(t.isColumnHidden(1));
        EXPECT_EQ(rowOf(t, "Work"),
                  (QStringList{"Work", "0", QString::number(2 * none["Work"]), "0", "100.0%", "1.000"}));
        const QStringList health = rowOf(t, "Health");
        ASSERT_EQ(health.size(), 6);
        EXPECT_EQ(health[2], "0");
        EXPECT_EQ(health[3], QString::number(none["Health"]));
        EXPECT_EQ(health[4], "0.0%");
        EXPECT_EQ(t.cell(t.rows() - 1, 0), "TOTAL");
        EXPECT_TRUE(w->SaveBtn->isEnabled());
        testutil::grabIfAsked(*w, "agreement-table");

        // Scott's pi of a perfect code cannot be computed: its cell stays empty.
        choose(w->StatList, 1);
        EXPECT_EQ(t.cell(0, 5), "SCOTT'S PI");
        EXPECT_EQ(rowOf(t, "Work").value(5), QString());

        // The segment list: every coding of the shared interviews; a row shows its coding.
        w->PageControl1->setCurrentIndex(1);
        EXPECT_TRUE(w->ListGrid->isVisible());
        EXPECT_FALSE(w->ListGrid2->isVisible());
        int shared = 0;
        for (const auto &[code, n] : none)
            shared += code == "Health" ? n : 2 * n;
        EXPECT_EQ(w->Segments->hitCount(), shared);
        const int last = w->Segments->hitsInOrder().back();
        const QStringList row = w->Segments->hit(last);
        ASSERT_TRUE(w->ListGrid->selectHit(last));
        QCoreApplication::processEvents();
        EXPECT_EQ(DM.Table1.recNo(), row[9].section('\t', 0, 0).toInt());
        EXPECT_GT(Main->TheMemo->selectionLength(), 0);
        testutil::grabIfAsked(*w, "agreement-segments");

        // Presence in case, recomputed without a new search: Health disagrees once per case.
        w->PageControl1->setCurrentIndex(0);
        choose(w->AgreeType, 0);
        choose(w->StatList, 0);
        EXPECT_FALSE(w->Overlap->isVisible());
        EXPECT_FALSE(t.isColumnHidden(1));
        const QStringList presence = rowOf(t, "Health");
        ASSERT_EQ(presence.size(), 6);
        EXPECT_EQ(presence[3], QString::number(casesWithHealth));
        w->PageControl1->setCurrentIndex(1);
        EXPECT_TRUE(w->ListGrid2->isVisible());
        int records = 0;
        for (int rec = 1; rec <= EveCases; ++rec)
            if (!storedCodes(DM.Table1, rec, "Eve").empty())
                records += int(storedCodes(DM.Table1, rec).size());
        EXPECT_EQ(w->Cases->hitCount(), records);
        testutil::grabIfAsked(*w, "agreement-cases");
        w->reject();
    });
    EXPECT_TRUE(main->ExecuteCommand("CodingAgreement1"));
    EXPECT_TRUE(ran);
}

TEST_F(TwoCoderProject, AgreementNeedsTheRightToSeeOtherCoders)
{
    UserRights = AllRights;
    UserRights[7] = QLatin1Char('0');
    main->ApplyCommandStates();
    EXPECT_FALSE(main->ExecuteCommand("CodingAgreement1"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TwoCoderProject, ElevenCodersAreRefused)
{
    bool ran = false;
    onNextDialog([&](QDialog *dialog) {
        auto *w = qobject_cast<TCoderStat *>(dialog);
        ASSERT_NE(w, nullptr);
        ran = true;
        for (int i = 0; i < 9; ++i)
            w->CodersList->addCheckItem(QStringLiteral("extra%1").arg(i), true);
        QTest::mouseClick(w->RunBtn, Qt::LeftButton);
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages[0].startsWith("Cannot analyze more than 10 coders at a time. \n"));
        EXPECT_EQ(w->data(), nullptr);
        w->reject();
    });
    EXPECT_TRUE(main->ExecuteCommand("CodingAgreement1"));
    EXPECT_TRUE(ran);
}

// With its results showing, for each way of agreeing, the window follows a switch to French at
// run time and shows every text whole at its size, which fits 1024 x 768, in both languages.
TEST_F(TwoCoderProject, AgreementWindowWholeInBothLanguages)
{
    for (const int criterion : {0, 3}) {
        SCOPED_TRACE(criterion);
        bool ran = false;
        onNextDialog([&](QDialog *dialog) {
            auto *w = qobject_cast<TCoderStat *>(dialog);
            ASSERT_NE(w, nullptr);
            choose(w->AgreeType, criterion);
            QTest::mouseClick(w->RunBtn, Qt::LeftButton);
            ASSERT_GT(w->CrossTable->rows(), 2);
            QStringList data{"INTERVIEW", "Eve", "%"};
            for (int r = 1; r < w->CrossTable->rows() - 1; ++r)
                data << w->CrossTable->cell(r, 0);
            analysistest::WindowCheck check;
            check.data = data;
            check.showPage = [w](int page) {
                if (page >= w->PageControl1->count())
                    return false;
                w->PageControl1->setCurrentIndex(page);
                return true;
            };
            analysistest::expectWholeInBothLanguages(w, QStringLiteral("agreement-%1").arg(criterion), check);
            EXPECT_EQ(w->AgreeType->currentIndex(), criterion);
            ran = true;
            w->reject();
        });
        EXPECT_TRUE(main->ExecuteCommand("CodingAgreement1"));
        EXPECT_TRUE(ran);
    }
}

// In French the coder who stands for no coder is shown by its French name in the list of coders
// and the results, while the search still finds the codings stored under "None".
TEST_F(TwoCoderProject, TheNoCoderEntryIsShownInTheInterfaceLanguage)
{
    UiLanguage::activate(UiLanguage::French);
    const QString none = NoCoderName();
    ASSERT_NE(none, QStringLiteral("None"));
    bool ran = false;
    onNextDialog([&](QDialog *dialog) {
        auto *w = qobject_cast<TCoderStat *>(dialog);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->CodersList->itemTexts(), (QStringList{none, "Eve"}));
        choose(w->AgreeType, 3);
        QTest::mouseClick(w->RunBtn, Qt::LeftButton);
        ASSERT_NE(w->data(), nullptr);
        EXPECT_EQ(w->data()->coders(), (QStringList{"None", "Eve"})); // the stored name
        EXPECT_EQ(rowOf(*w->CrossTable, "Work").value(4), "100.0%");
        bool shown = false;
        for (int hit = 0; hit < w->Segments->hitCount(); ++hit)
            shown = shown || w->Segments->hit(hit).value(5) == none;
        EXPECT_TRUE(shown);
        choose(w->AgreeType, 0);
        EXPECT_TRUE(w->Cases->headers().contains(none));
        EXPECT_FALSE(w->Cases->headers().contains("None"));
        w->reject();
        ran = true;
    });
    EXPECT_TRUE(main->ExecuteCommand("CodingAgreement1"));
    EXPECT_TRUE(ran);
    UiLanguage::activate(UiLanguage::English);
    // The project's coder list still names "None".
    const CoderList coders = ReadCoderList(lpj, ReadSecuritySettings().scrambleKey);
    ASSERT_EQ(coders.entries.size(), 2u);
    EXPECT_EQ(coders.entries[0].name, "None");
}
