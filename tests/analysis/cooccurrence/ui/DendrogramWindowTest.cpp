// The co-occurrence window on a copy of the sample project, opened through the main window's
// command and driven with the mouse and the keyboard: the co-occurrence of all codes, the
// dendrogram cut into 3 clusters and its colours, the statistics saved to .xlsx, the cases, the
// two-codes check, Esc, and the settings kept between openings.

#include "analysis/controls/ui/ImagePlus.h"
#include "analysis/cooccurrence/ui/CooccurrenceCommands.h"
#include "analysis/cooccurrence/ui/Dendrogram.h"
#include "platform/charts/Palette.h"
#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "store/DataModule.h"
#include "store/Globals.h"
#include "store/Users.h"
#include "store/ui/CaseDescForm.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/UiLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace corvanel;

namespace
{

// Runs an action on the co-occurrence window as soon as it shows, then closes it.
void whenWindowShows(const std::function<void(TDendrogram *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *w = qobject_cast<TDendrogram *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(w);
            w->close();
        }
    });
    timer->start();
}

void clickTab(TDendrogram *w, int page)
{
    QTabBar *bar = w->OvcNotebook1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCoreApplication::processEvents();
}

void typeInto(QSpinBox *box, int value)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Enter);
}

class CoocWindow : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;

    void SetUp() override
    {
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        TempFolder = dir.path() + "/tmp/";
        QDir().mkpath(TempFolder);
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        DefaultClusterCount = 0;
        ClusterCount = 0;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        QDir(dir.path()).mkpath("p");
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + f,
                                    dir.filePath(QString("p/") + f)));
        main = std::make_unique<TMain>();
        Main = main.get();
        CaseDescForm = new TCaseDescForm(main.get());
        InstallCooccurrenceCommands(*main);
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(dir.filePath("p/SAMPLE.lpj"));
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

    void open(const std::function<void(TDendrogram *)> &action)
    {
        bool ran = false;
        whenWindowShows([&](TDendrogram *w) {
            ran = true;
            action(w);
        });
        ASSERT_TRUE(main->ExecuteCommand("Bycode1"));
        EXPECT_TRUE(ran);
    }
};

} // namespace

TEST_F(CoocWindow, AllCodesDendrogramThreeClustersAndStatisticsSaved)
{
    const QString xlsx = dir.filePath("stats.xlsx");
    open([&](TDendrogram *w) {
        w->resize(900, 640);
        EXPECT_EQ(w->windowTitle(), "Codes co-occurrence analysis");
        EXPECT_EQ(w->OvcNotebook1->currentIndex(), 0);
        EXPECT_EQ(w->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
        EXPECT_EQ(w->CodeList1->checkedTexts().size(), 6) << "every code checked";
        EXPECT_FALSE(w->OvcNotebook1->isTabEnabled(TDendrogram::Map2DPage));
        testutil::grabIfAsked(*w, "cooccurrence-options");

        clickTab(w, TDendrogram::DendrogramPage);
        ASSERT_TRUE(w->SimilarityReady);
        const auto out = w->outcome();
        ASSERT_TRUE(out);
        EXPECT_GE(out->result.n, 2);
        EXPECT_EQ(int(out->tree.mergeFirst.size()), out->result.n - 1);
        for (const char *name : {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "CORVANEL.CL3"})
            EXPECT_TRUE(QFile::exists(TempFolder + name)) << name;

        typeInto(w->NbCluster3, 3);
        EXPECT_EQ(ClusterCount, 3);
        EXPECT_EQ(DefaultClusterCount, 3);
        // The labels take the colours of their clusters, numbered from the top down.
        const DendrogramLayout &l = w->treeLayout();
        ASSERT_EQ(int(l.labels.size()), out->result.n);
        const std::vector<int> membership = AssignClusters(out->tree, 3);
        std::vector<int> byLeaf;
        for (const int item : out->tree.leafOrder)
            byLeaf.push_back(membership[std::size_t(item - 1)]);
        EXPECT_EQ(byLeaf.front(), 1);
        const QImage shot = w->Wtree->viewport()->grab().toImage();
        for (std::size_t p = 0; p < l.labels.size(); ++p) {
            EXPECT_EQ(l.labels[p].colour, PaletteColor(byLeaf[p]));
            const QRect rect = l.labels[p].rect.intersected(shot.rect());
            bool found = false;
            for (int y = rect.top(); y <= rect.bottom() && !found; ++y)
                for (int x = rect.left(); x <= rect.right() && !found; ++x)
                    found = shot.pixelColor(x, y) == PaletteColor(byLeaf[p]);
            EXPECT_TRUE(found) << l.labels[p].text.toStdString();
        }
        // By similarity: the axis appears.
        w->Leaves->setCurrentIndex(1);
        EXPECT_TRUE(w->treeLayout().axis);
        testutil::grabIfAsked(*w, "cooccurrence-dendrogram");

        clickTab(w, TDendrogram::StatisticsPage);
        CoocStatistics &s = w->statistics();
        EXPECT_EQ(s.rows(), 3 * out->result.n + 14);
        EXPECT_EQ(s.cell(1, 0), "CLUSTER ANALYSIS");
        EXPECT_EQ(s.cell(2, 0), "   Cooccurrence : Within case");
        EXPECT_EQ(s.cell(3, 0), "   Jaccard's coefficient ");
        EXPECT_EQ(w->CGrid->model()->index(1, 0).data().toString(), "CLUSTER ANALYSIS");
        testutil::grabIfAsked(*w, "cooccurrence-statistics");
        prompts->fileAnswers.push_back(xlsx);
        QTest::mouseClick(w->BitBtn9, Qt::LeftButton);
    });
    QFile f(dir.filePath("stats.XLSX")); // the format's extension, in capitals
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the statistics were saved";
    EXPECT_EQ(f.read(2), QByteArray("PK"));
    f.close();
    // Read back by another program: openpyxl sees the heading and the first matrix.
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(ws.cell(2, 1).value)\n"
                                  "print(ws.cell(7, 2).value, ws.cell(7, 7).value)\n",
                                  f.fileName()});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 2) << py.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], "CLUSTER ANALYSIS");
    EXPECT_EQ(lines[1], "Family Work") << "the names heading the co-occurrence matrix";
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("\n").toStdString();
}

TEST_F(CoocWindow, CasesTwoCodesCheckEscAndSettings)
{
    open([&](TDendrogram *w) {
        // One code checked: the message shows once and the options stay.
        for (int i = 1; i < w->CodeList1->count(); ++i)
            w->CodeList1->setChecked(i, false);
        clickTab(w, TDendrogram::StatisticsPage);
        EXPECT_EQ(w->OvcNotebook1->currentIndex(), 0);
        EXPECT_EQ(prompts->messages, QStringList{"Cannot compute similarity on less than two codes!"});
        // Cases only need one code; frequencies of the first code alone make constant profiles,
        // so take two.
        w->CodeList1->setChecked(1, true);
        QTest::mouseClick(w->ClusterRecords, Qt::LeftButton);
        EXPECT_FALSE(w->MatrixType->isVisibleTo(w));
        EXPECT_FALSE(w->OccIndicator->isVisibleTo(w));
        EXPECT_TRUE(w->DList->isVisibleTo(w));
        clickTab(w, TDendrogram::StatisticsPage);
        ASSERT_TRUE(w->SimilarityReady);
        EXPECT_TRUE(w->outcome()->result.cases);
        EXPECT_GE(w->outcome()->result.n, 2);
        EXPECT_EQ(w->statistics().rows(), 2 * w->outcome()->result.n + 11);
        EXPECT_TRUE(w->statistics().cell(5, 0).startsWith("Similarity matrix"));
        EXPECT_EQ(prompts->messages.size(), 1);

        // Esc asks the computation to stop and keeps the window open.
        AbortRequested = false;
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(AbortRequested);
        EXPECT_TRUE(w->isVisible());

        // "Cosine theta" is not offered.
        QTest::mouseClick(w->ClusterWord, Qt::LeftButton);
        w->Coefficient->setCurrentIndex(3);
        EXPECT_EQ(w->Coefficient->currentIndex(), 0);
        EXPECT_EQ(w->CoefficientInUse, 1);
        EXPECT_EQ(prompts->messages.last(), "Not available yet!");
        w->Coefficient->setCurrentIndex(2);
        w->DList->setCurrentIndex(3);
    });
    // The number of clusters last chosen is where the next opening starts.
    open([&](TDendrogram *w) {
        clickTab(w, TDendrogram::DendrogramPage);
        ASSERT_TRUE(w->SimilarityReady);
        typeInto(w->NbCluster3, 2);
    });
    EXPECT_EQ(DefaultClusterCount, 2);
    open([&](TDendrogram *w) {
        EXPECT_FALSE(w->SimilarityReady) << "results are computed again for a new window";
        clickTab(w, TDendrogram::DendrogramPage);
        EXPECT_EQ(w->NbCluster3->value(), 2);
        EXPECT_EQ(ClusterCount, 2);
    });
    IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    EXPECT_TRUE(ini.readBool("Dendrogram", "CODES", false));
    EXPECT_EQ(ini.readInteger("Dendrogram", "Coefficient", -1), 2);
    EXPECT_EQ(ini.readInteger("Dendrogram", "Data type", -1), 3);
    EXPECT_EQ(ini.readInteger("Dendrogram", "Font Size", -1), 9);

    // Saved coefficients: 2 is Ochiai's in force; 3 and anything outside the list read as Jaccard's.
    struct Case {
        int saved, shown, inForce;
    };
    for (const Case &c : {Case{2, 2, 3}, Case{3, 0, 1}, Case{9, 0, 1}, Case{-1, 0, 1}}) {
        ini.writeInteger("Dendrogram", "Coefficient", c.saved);
        open([&](TDendrogram *w) {
            EXPECT_EQ(w->Coefficient->currentIndex(), c.shown) << c.saved;
            EXPECT_EQ(w->CoefficientInUse, c.inForce) << c.saved;
        });
    }
}
