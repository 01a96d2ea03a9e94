// The agreement window on the sample project coded by two coders, driven as a user would.

#include "TwoCoderProject.h"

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
