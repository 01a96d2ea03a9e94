// The windows of merging on a copy of the sample project: the merge window, opened by its
// command, and the window of merged codings with a row on each page. Switched to French at run
// time no text stays in English, switched back every text is English again, and at the size each
// gets on a 1024 x 768 screen every text is whole in both languages.

#include "workspace/SampleWindowsFixture.h"

#include "workspace/merge/ProjectMerge.h"
#include "workspace/merge/ui/MergeCommands.h"
#include "workspace/merge/ui/MergeDlg.h"
#include "workspace/merge/ui/MergedHitDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace corvanel;

namespace
{

class MergeWindowsLanguage : public corvanel::testing::SampleWindowsFixture
{
  protected:
    void installCommands(TMain &m) override { InstallMergeCommands(m); }
};

} // namespace

TEST_F(MergeWindowsLanguage, EveryWindowIsWholeAndTranslatedInBothLanguages)
{
    // Another copy of the sample to merge.
    QDir(dir.path()).mkpath("b");
    for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"}) {
        const QString to = dir.filePath(QStringLiteral("b/") + QLatin1String(f));
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("a/") + QLatin1String(f)), to));
    }
    const QString second = dir.filePath("b/SAMPLE.lpj");
    // The variables page as it opens, then the page of what the merge would bring.
    const auto toResults = [](QDialog *d) {
        auto *w = qobject_cast<TMergeDlg *>(d);
        ASSERT_NE(w, nullptr);
        for (QListWidget *list : {w->DocVar, w->MatchVar}) {
            const auto found = list->findItems(list == w->DocVar ? "INTERVIEW" : "NAME", Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            found[0]->setCheckState(Qt::Checked);
        }
        ASSERT_TRUE(w->NextBtn->isEnabled());
        QTest::mouseClick(w->NextBtn, Qt::LeftButton);
        ASSERT_EQ(w->Pages->currentIndex(), 1);
    };
    QStringList faults;
    for (const bool results : {false, true}) {
        prompts->fileAnswers = {second};
        faults = faultsOfCommandWindow(
            results ? QStringLiteral("merge-results-page") : QStringLiteral("merge"),
            QStringLiteral("Merge2"), results ? std::function<void(QDialog *)>(toResults) : nullptr);
        EXPECT_TRUE(faults.isEmpty()) << "merge, page " << results << ":\n"
                                      << faults.join(u'\n').toStdString();
    }

    MergeTextPool texts; // the rows' names and texts, kept longer than the rows
    const auto row = [&texts](const QString &name, int start) {
        MergeRow r;
        r.RecNo = 1;
        r.Start = start;
        r.Length = 5;
        texts.keep(r, name, QStringLiteral("text"));
        return r;
    };
    ProjectMerge merge(lpj);
    merge.RowVariables = {"INTERVIEW"};
    merge.CaseDescriptions = {"Case one"};
    merge.FoundRows.push_back(row(QStringLiteral("Work:45000&Eve%1"), 10));
    merge.NotFoundRows.push_back(row(QStringLiteral("Work:45000&Eve%2"), 20));
    merge.NotSureRows.push_back(row(QStringLiteral("Work:45000&Eve%3"), 30));
    auto *hits = new TMergedHitDlg(main.get());
    hits->setAttribute(Qt::WA_DeleteOnClose);
    hits->SetRows(merge);
    hits->show();
    QCoreApplication::processEvents();
    faults = faultsOf(QStringLiteral("merge-results"), hits, {"Case one", "Eve", "text"});
    EXPECT_TRUE(faults.isEmpty()) << "merged codings:\n" << faults.join(u'\n').toStdString();
    hits->close();
}
