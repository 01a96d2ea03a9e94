// The co-occurrence window on a copy of the sample project, opened through the main window's
// command and driven with the mouse and the keyboard: the co-occurrence of all codes, the
// dendrogram cut into 3 clusters and its colours, the statistics saved to .xlsx, the cases, the
// two-codes check, Esc, and the settings kept between openings.

#include "analysis/controls/ui/ImagePlus.h"
#include "analysis/controls/ui/Knob.h"
#include "analysis/controls/ui/NumEdit.h"
#include "analysis/cooccurrence/Proximity.h"
#include "analysis/cooccurrence/ui/CooccurrenceCommands.h"
#include "analysis/cooccurrence/ui/Dendrogram.h"
#include "analysis/maps/ChartOptions.h"
#include "analysis/maps/MapRun.h"
#include "analysis/maps/ui/MapView.h"
#include "analysis/maps/ui/OpChartDlg.h"
#include "platform/charts/Palette.h"
#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/Ink.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/UiLanguage.h"

#include "WindowLanguages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <set>

using namespace corvanel;

namespace
{

// Runs an action on the co-occurrence window as soon as it shows, then closes it.
void whenWindowShows(const std::function<void(TDendrogram *)> &action)
{
    // Polls every 10 ms for the active modal widget, because the window is shown from inside the
    // command call and code placed after that call would not run until the window is gone; the
    // timer has no parent and schedules its own deletion once it has found the window.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The timer is stopped before the action runs, since the action may open further modal
    // dialogs, and once they close the window is the active modal widget again and could run the
    // action a second time; closing the window afterwards lets the command that opened it return.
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

// Clicks the centre of the page's tab as a user would, so the window's own tab-change handling
// runs; processing events afterwards lets that handling finish before the caller checks results
// such as SimilarityReady.
void clickTab(TDendrogram *w, int page)
{
    QTabBar *bar = w->OvcNotebook1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCoreApplication::processEvents();
}

// Selecting all first makes the typed digits replace the value, so a box showing 5 given 3 ends at
// 3, not 53; Enter commits the value, and the callers check its effect through ClusterCount and
// DefaultClusterCount.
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
    // Every file the tests write lives under this directory and is removed with it: the settings
    // file, the temporary results, the copied project and the saved pictures and tables.
    QTemporaryDir dir;
    // Scripted answers for file dialogs plus a record of the messages and errors shown; each click
    // that asks for a file name takes the next entry the test pushed into fileAnswers.
    testutil::PromptsScript prompts;
    // Owns the main window; the global Main points at it while a test runs and is cleared in
    // TearDown.
    std::unique_ptr<TMain> main;

    // Points the program's global folders and settings file into the temporary directory and
    // resets the globals the tests read back, such as the two cluster counts, because globals keep
    // their values from one test to the next in the same process.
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
        // The settings file starts with only this section, so the keys the tests later read back
        // from it are written while the tests run.
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        QDir(dir.path()).mkpath("p");
        // Copies the five sample project files into p/ so the tests work on the copy; a sample
        // that cannot be copied stops SetUp.
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SAMPLES "/Sample/") + f,
                                    dir.filePath(QString("p/") + f)));
        // Main and CaseDescForm are globals; they are set before the project is opened and cleared
        // again in TearDown.
        main = std::make_unique<TMain>();
        Main = main.get();
        CaseDescForm = new TCaseDescForm(main.get());
        // Adds the co-occurrence commands to the main window, among them the one that open() runs
        // by name.
        InstallCooccurrenceCommands(*main);
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        // Lets the work queued by showing and activating the main window finish before the project
        // file is opened.
        QCoreApplication::processEvents();
        main->OpenTheFile(dir.filePath("p/SAMPLE.lpj"));
        // An open DM.Table1 shows that the project loaded; every test below depends on it.
        ASSERT_TRUE(DM.Table1.isOpen());
    }
    // Closes and destroys the main window, then clears the global pointers and file names that
    // SetUp and the opened project set; the last event pass runs the deletions queued with
    // deleteLater.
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

    // The action is armed before the command runs; the check on ran right after the call can only
    // pass if the window was shown, handled and closed inside that call, so a window that never
    // appears fails the test.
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
    // The path queued for the statistics save near the end of the action and opened again after
    // the window has closed.
    const QString xlsx = dir.filePath("stats.xlsx");
    open([&](TDendrogram *w) {
        w->resize(900, 640);
        EXPECT_EQ(w->windowTitle(), "Codes co-occurrence analysis");
        EXPECT_EQ(w->OvcNotebook1->currentIndex(), 0);
        // On opening only the INTERVIEW memo is checked, and all six codes of the sample are.
        EXPECT_EQ(w->MemoList->checkedTexts(), QStringList{"INTERVIEW"});
        EXPECT_EQ(w->CodeList1->checkedTexts().size(), 6) << "every code checked";
        EXPECT_TRUE(w->OvcNotebook1->isTabEnabled(TDendrogram::Map2DPage));
        testutil::grabIfAsked(*w, "cooccurrence-options");

        // Leaving the options page for the dendrogram computes the similarity; the outcome and the
        // four temporary files must all be there once the click has been handled.
        clickTab(w, TDendrogram::DendrogramPage);
        ASSERT_TRUE(w->SimilarityReady);
        const auto out = w->outcome();
        ASSERT_TRUE(out);
        EXPECT_GE(out->result.n, 2);
        // A binary tree over n items has n - 1 merges: with 6 codes, 5 entries in mergeFirst.
        EXPECT_EQ(int(out->tree.mergeFirst.size()), out->result.n - 1);
        for (const char *name : {"CROSS.DAT", "DATA.MAP", "DATA.CLU", "CORVANEL.CL3"})
            EXPECT_TRUE(QFile::exists(TempFolder + name)) << name;

        // Typing 3 sets both the current cluster count and the default one, which the next opening
        // of the window starts from.
        typeInto(w->NbCluster3, 3);
        EXPECT_EQ(ClusterCount, 3);
        EXPECT_EQ(DefaultClusterCount, 3);
        // The labels take the colours of their clusters, numbered from the top down.
        const DendrogramLayout &l = w->treeLayout();
        ASSERT_EQ(int(l.labels.size()), out->result.n);
        // AssignClusters returns one cluster number per item, indexed by item number minus one,
        // and leafOrder lists item numbers in drawn order, so byLeaf holds each label's cluster
        // from the top down: if leafOrder starts with 4, byLeaf[0] is membership[3].
        const std::vector<int> membership = AssignClusters(out->tree, 3);
        std::vector<int> byLeaf;
        for (const int item : out->tree.leafOrder)
            byLeaf.push_back(membership[std::size_t(item - 1)]);
        EXPECT_EQ(byLeaf.front(), 1);
        // Each label's rectangle on the grabbed viewport must hold at least one pixel of exactly
        // its cluster's palette colour, so the colour is checked both in the layout and on screen.
        const QImage shot = w->Wtree->viewport()->grab().toImage();
        for (std::size_t p = 0; p < l.labels.size(); ++p) {
            EXPECT_EQ(l.labels[p].colour, PaletteColor(byLeaf[p]));
            EXPECT_GT(testutil::inkCount(shot, l.labels[p].rect, PaletteColor(byLeaf[p])), 0)
                << l.labels[p].text.toStdString();
        }
        // By similarity: the axis appears.
        w->Leaves->setCurrentIndex(1);
        EXPECT_TRUE(w->treeLayout().axis);
        testutil::grabIfAsked(*w, "cooccurrence-dendrogram");
        // "Save cluster to disk" writes the name typed; a name without a kind offered takes the
        // chosen kind's extension in lower case.
        for (const char *typed : {"dendro1.png", "dendro2.jpg", "dendro3.BMP", "dendro4"}) {
            // Each click on SpeedButton3 takes the next queued name, so the four pictures are
            // saved in this order.
            prompts->fileAnswers.push_back(dir.filePath(typed));
            QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
        }
        // Each file is checked by its leading bytes, the PNG, JPEG and BMP signatures, so the
        // format follows the extension typed, the upper-case .BMP included.
        EXPECT_TRUE(testutil::readBytes(dir.filePath("dendro1.png")).startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_TRUE(testutil::readBytes(dir.filePath("dendro2.jpg")).startsWith("\xff\xd8\xff"));
        EXPECT_TRUE(testutil::readBytes(dir.filePath("dendro3.BMP")).startsWith("BM"));
        EXPECT_TRUE(testutil::readBytes(dir.filePath("dendro4.png")).startsWith("\x89PNG\r\n\x1a\n"));
        // The sorted listing shows that no other dendro file was written, such as dendro4 without
        // an extension.
        EXPECT_EQ(QDir(dir.path()).entryList({"dendro*"}, QDir::Files, QDir::Name).join(' ').toStdString(),
                  "dendro1.png dendro2.jpg dendro3.BMP dendro4.png");

        clickTab(w, TDendrogram::StatisticsPage);
        CoocStatistics &s = w->statistics();
        // Codes give 3n + 14 statistics rows; with 6 codes that is 32.
        EXPECT_EQ(s.rows(), 3 * out->result.n + 14);
        EXPECT_EQ(s.cell(1, 0), "CLUSTER ANALYSIS");
        EXPECT_EQ(s.cell(2, 0), "   Cooccurrence : Within case");
        EXPECT_EQ(s.cell(3, 0), "   Jaccard's coefficient ");
        EXPECT_EQ(w->CGrid->model()->index(1, 0).data().toString(), "CLUSTER ANALYSIS");
        // The headings follow the interface language.
        UiLanguage::activate(UiLanguage::French);
        QCoreApplication::processEvents();
        EXPECT_EQ(s.cell(1, 0), QString::fromUtf8("CLASSIFICATION HI\u00c9RARCHIQUE"));
        EXPECT_EQ(w->CGrid->model()->index(1, 0).data().toString(), s.cell(1, 0));
        UiLanguage::activate(UiLanguage::English);
        QCoreApplication::processEvents();
        EXPECT_EQ(s.cell(1, 0), "CLUSTER ANALYSIS");
        testutil::grabIfAsked(*w, "cooccurrence-statistics");
        // The name queued here is taken by the save behind BitBtn9 and checked once the window has
        // closed.
        prompts->fileAnswers.push_back(xlsx);
        QTest::mouseClick(w->BitBtn9, Qt::LeftButton);
    });
    QFile f(dir.filePath("stats.xlsx")); // the name typed
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the statistics were saved";
    // An .xlsx file is a ZIP archive, so its first two bytes are PK.
    EXPECT_EQ(f.read(2), QByteArray("PK"));
    f.close();
    // Read back by another program: openpyxl sees the heading and the first matrix.
    QProcess py;
    // openpyxl counts cells from 1, so cell(2, 1) is the statistics cell (1, 0) checked above; row
    // 7, columns 2 and 7, hold the first and last of the names heading the matrix, printed on one
    // line with a space between them.
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(ws.cell(2, 1).value)\n"
                                  "print(ws.cell(7, 2).value, ws.cell(7, 7).value)\n",
                                  f.fileName()});
    // Waits up to a minute; if fewer than two lines come back, for instance because Python or
    // openpyxl cannot load the file, the assertion shows the standard error instead.
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 2) << py.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], "CLUSTER ANALYSIS");
    EXPECT_EQ(lines[1], "Family Work") << "the names heading the co-occurrence matrix";
    // No error was reported at any point of the run, the saves included.
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("\n").toStdString();
}

TEST_F(CoocWindow, CasesTwoCodesCheckEscAndSettings)
{
    open([&](TDendrogram *w) {
        // One code checked: the message shows once and the options stay.
        for (int i = 1; i < w->CodeList1->count(); ++i)
            w->CodeList1->setChecked(i, false);
        // With only the first code checked, leaving the options page is refused: the notebook
        // stays on page 0 and exactly one message is shown.
        clickTab(w, TDendrogram::StatisticsPage);
        EXPECT_EQ(w->OvcNotebook1->currentIndex(), 0);
        EXPECT_EQ(prompts->messages, QStringList{"Cannot compute similarity on less than two codes!"});
        // Cases only need one code; frequencies of the first code alone make constant profiles,
        // so take two.
        w->CodeList1->setChecked(1, true);
        // Clustering cases hides the matrix type and the occurrence indicator and shows the data
        // list in their place.
        QTest::mouseClick(w->ClusterRecords, Qt::LeftButton);
        EXPECT_FALSE(w->MatrixType->isVisibleTo(w));
        EXPECT_FALSE(w->OccIndicator->isVisibleTo(w));
        EXPECT_TRUE(w->DList->isVisibleTo(w));
        clickTab(w, TDendrogram::StatisticsPage);
        ASSERT_TRUE(w->SimilarityReady);
        EXPECT_TRUE(w->outcome()->result.cases);
        EXPECT_GE(w->outcome()->result.n, 2);
        // Cases give 2n + 11 statistics rows, against 3n + 14 for codes, and row 5 starts the
        // similarity matrix.
        EXPECT_EQ(w->statistics().rows(), 2 * w->outcome()->result.n + 11);
        EXPECT_TRUE(w->statistics().cell(5, 0).startsWith("Similarity matrix"));
        // Still a single message: the refusal was not repeated once two codes were checked.
        EXPECT_EQ(prompts->messages.size(), 1);

        // Esc asks the computation to stop and keeps the window open.
        AbortRequested = false;
        // AbortRequested was cleared just above, so a true value here can only come from this key
        // press.
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(AbortRequested);
        EXPECT_TRUE(w->isVisible());

        // "Cosine theta" is not offered.
        QTest::mouseClick(w->ClusterWord, Qt::LeftButton);
        // Index 3 is refused: the box returns to 0 with a message, and coefficient 1 stays in
        // force.
        w->Coefficient->setCurrentIndex(3);
        EXPECT_EQ(w->Coefficient->currentIndex(), 0);
        EXPECT_EQ(w->CoefficientInUse, 1);
        EXPECT_EQ(prompts->messages.last(), "Not available yet!");
        // Coefficient 2 and data type 3 are picked here so that they can be found in the settings
        // file after the window has closed.
        w->Coefficient->setCurrentIndex(2);
        w->DList->setCurrentIndex(3);
    });
    // The number of clusters last chosen is where the next opening starts.
    open([&](TDendrogram *w) {
        // A second window computes again and picks 2 clusters, which then becomes the default.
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
    // The window saved its choices: codes rather than cases, since ClusterWord was the last mode
    // clicked, coefficient 2 and data type 3; the font size, which no step changed, reads 9.
    IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    EXPECT_TRUE(ini.readBool("Dendrogram", "CODES", false));
    EXPECT_EQ(ini.readInteger("Dendrogram", "Coefficient", -1), 2);
    EXPECT_EQ(ini.readInteger("Dendrogram", "Data type", -1), 3);
    EXPECT_EQ(ini.readInteger("Dendrogram", "Font Size", -1), 9);

    // Saved coefficients: 2 is Ochiai's in force; 3 and anything outside the list read as Jaccard's.
    struct Case {
        // For each saved value, the index the box shows and the coefficient in force; in every
        // case here the value in force is one above the index shown.
        int saved, shown, inForce;
    };
    // Each case writes the value into the settings and opens a fresh window; 3, the index the box
    // refuses, and 9 and -1, outside the list, all fall back to index 0 with 1 in force.
    for (const Case &c : {Case{2, 2, 3}, Case{3, 0, 1}, Case{9, 0, 1}, Case{-1, 0, 1}}) {
        ini.writeInteger("Dendrogram", "Coefficient", c.saved);
        open([&](TDendrogram *w) {
            EXPECT_EQ(w->Coefficient->currentIndex(), c.shown) << c.saved;
            EXPECT_EQ(w->CoefficientInUse, c.inForce) << c.saved;
        });
    }
}

namespace
{

// Runs an action on the chart options dialog as soon as it shows (it is modal over the window).
void whenOptionsShow(const std::function<void(TOpChartDlg *)> &action)
{
    // Polls in the same way as whenWindowShows, but waits for the chart options dialog; after the
    // action it clicks BitBtn1 to close the dialog, so the click that opened it can return before
    // the test checks the chart.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *d = qobject_cast<TOpChartDlg *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(d);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        }
    });
    timer->start();
}

// Presses at from, moves through the midpoint to to with the left button marked as held in both
// move events, and releases at to; the moves are built as events so that they can carry the held
// button.
void drag(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    const QPoint mid = (from + to) / 2;
    QMouseEvent move1(QEvent::MouseMove, mid, w->mapToGlobal(mid), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &move1);
    QMouseEvent move2(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &move2);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// The pixels of a picture in a small square around a point that have the colour.
int ColourNear(const QImage &image, QPointF at, const QColor &colour)
{
    // Counts exact colour matches in the 5 x 5 square centred on the point truncated to whole
    // pixels, skipping pixels outside the picture: at (0.7, 10.2) columns -2 to 2 are scanned,
    // only columns 0 to 2 count, so at most 15 pixels match.
    int count = 0;
    for (int y = int(at.y()) - 2; y <= int(at.y()) + 2; ++y)
        for (int x = int(at.x()) - 2; x <= int(at.x()) + 2; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

} // namespace

TEST_F(CoocWindow, MapsRotateZoomAnimateAndKeepTheirOptions)
{
    open([&](TDendrogram *w) {
        w->resize(1000, 700);
        // A randomized start from a chosen seed, so the map can be computed again here.
        QTest::mouseClick(w->RandomLocation, Qt::LeftButton);
        EXPECT_TRUE(w->RandomSeed->isEnabled());
        w->RandomSeed->setFocus();
        QTest::keyClicks(w->RandomSeed, "12345");
        testutil::grabIfAsked(*w, "cooccurrence-options");

        // Entering the page runs the scaling; ScalingRunning being false and the tab bar being
        // enabled show that the run has ended.
        clickTab(w, TDendrogram::Map2DPage);
        ASSERT_TRUE(w->Map2DReady);
        ASSERT_TRUE(w->Map2D() && w->Dissimilarities());
        EXPECT_FALSE(w->ScalingRunning);
        EXPECT_TRUE(w->OvcNotebook1->tabBar()->isEnabled()) << "the controls come back after the run";
        const int n = w->outcome()->result.n;
        ASSERT_EQ(w->Map2D()->Rows(), n);
        // The same run by the engine alone lands on the same map.
        MapRunOptions o;
        o.seedGiven = true;
        o.seed = 12345;
        o.decimalPoint = QLocale().decimalPoint().at(0).toLatin1(); // the window writes the user's
        MapRandom rng;
        const MapRunResult expected = RunScalingMap(*w->Dissimilarities(), o, rng);
        for (int i = 1; i <= n; ++i)
            for (int k = 1; k <= 2; ++k)
                EXPECT_EQ(w->Map2D()->GetItem(i, k), expected.configuration.GetItem(i, k));
        EXPECT_TRUE(w->InfoPanel->text().startsWith("Stress = ")) << w->InfoPanel->text().toStdString();
        // One run so far gives one seed line, holding the same text the engine returned.
        ASSERT_EQ(w->SeedHistory->count(), 1);
        EXPECT_EQ(w->SeedHistory->item(0)->text(), QString::fromStdString(expected.seedLine));

        // Each item is a point of its cluster's colour, where the chart puts it.
        typeInto(w->NbCluster1, 3);
        EXPECT_EQ(ClusterCount, 3);
        const std::vector<int> membership = AssignClusters(w->outcome()->tree, 3);
        QImage shot = w->Chart1->grab().toImage();
        // LayoutMap2D gives the value-to-pixel transform for the chart's input and size, so each
        // point's pixel can be looked up on the grab.
        MapTransform2D t = LayoutMap2D(w->Chart1->input(), w->Chart1->size());
        ASSERT_EQ(int(w->Chart1->input().points.size()), n);
        for (int i = 0; i < n; ++i) {
            const MapChartPoint &pt = w->Chart1->input().points[std::size_t(i)];
            EXPECT_EQ(pt.label, w->outcome()->result.items[i]);
            EXPECT_EQ(pt.colour, PaletteColor(membership[std::size_t(i)]));
            // Items and chart points share one order: point i carries item i's name and the colour
            // of membership[i].
            EXPECT_GT(ColourNear(shot, t.toPixel(pt.x, pt.y), pt.colour), 0) << pt.label.toStdString();
        }
        // Saved as a picture through the output services: the chart as the screen shows it.
        prompts->fileAnswers.push_back(dir.filePath("map.png"));
        QTest::mouseClick(w->SaveChart2, Qt::LeftButton);
        // The saved picture has the chart's size on screen and shows each point at the same pixel,
        // so one transform serves both pictures.
        const QImage saved(dir.filePath("map.png"));
        ASSERT_EQ(saved.size(), w->Chart1->size());
        for (const MapChartPoint &pt : w->Chart1->input().points)
            EXPECT_GT(ColourNear(saved, t.toPixel(pt.x, pt.y), pt.colour), 0) << pt.label.toStdString();
        // Copied to the clipboard on white, as a bitmap or as a vector picture.
        w->CopyChart2->menu()->findChild<QAction *>("CopyBitmap2")->trigger();
        const QImage copied = QApplication::clipboard()->image();
        ASSERT_EQ(copied.size(), w->Chart1->size());
        // The corner pixel of the copied bitmap is white.
        EXPECT_EQ(copied.pixelColor(2, 2), QColor(Qt::white));
        w->CopyChart2->menu()->findChild<QAction *>("CopyMetafile2")->trigger();
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->data("image/svg+xml").contains("<svg"));
        // The view is the largest radius with a tenth around it.
        const QRectF view = w->Chart1->input().view;
        // The view is centred on the origin: its left edge is minus its right edge.
        EXPECT_NEAR(view.left(), -view.right(), 1e-12);
        testutil::grabIfAsked(*w, "cooccurrence-map2d");

        // The knob, turned with the mouse to the right-hand horizontal (287 degrees), turns the
        // points and keeps the scale.
        QTest::mouseClick(w->Wheel1, Qt::LeftButton, {},
                          QPoint(w->Wheel1->width() - 2, w->Wheel1->height() / 2));
        EXPECT_EQ(w->Wheel1->Position(), 287);
        for (int i = 0; i < n; ++i) {
            double x = w->Map2D()->GetItem(i + 1, 1), y = w->Map2D()->GetItem(i + 1, 2);
            RotateMapPoint(287, x, y);
            EXPECT_NEAR(w->Chart1->input().points[std::size_t(i)].x, x, 1e-12);
            EXPECT_NEAR(w->Chart1->input().points[std::size_t(i)].y, y, 1e-12);
        }
        EXPECT_EQ(w->Chart1->input().view, view);

        // A rubber band to the lower right zooms into it; "Zoom Reset" returns.
        QTest::mouseClick(w->Zoom2DBtn, Qt::LeftButton);
        // The transform is taken again before the drag, since the drag points are placed from the
        // chart's current layout.
        ASSERT_TRUE(w->Chart1->zoomAllowed());
        t = LayoutMap2D(w->Chart1->input(), w->Chart1->size());
        // a lies 40 and 30 pixels in from the plot's upper-left corner and b at its centre, so the
        // drag runs down and to the right; a's value gives the new left edge and the view's bottom
        // edge, and b's value gives the right edge.
        const QPoint a(t.plot.left() + 40, t.plot.top() + 30), b(t.plot.center().toPoint());
        drag(w->Chart1, a, b);
        const QRectF zoomed = w->Chart1->input().view;
        EXPECT_NEAR(zoomed.left(), t.toValue(a).x(), 1e-9);
        EXPECT_NEAR(zoomed.bottom(), t.toValue(a).y(), 1e-9);
        EXPECT_NEAR(zoomed.right(), t.toValue(b).x(), 1e-9);
        QTest::mouseClick(w->ZoomOut2, Qt::LeftButton);
        // ZoomOut2 restores the view recorded before the knob was turned.
        EXPECT_EQ(w->Chart1->input().view, view);

        // The 3D map: dragged while "Rotate" is down, animated, axes flipped.
        clickTab(w, TDendrogram::Map3DPage);
        // Entering the 3D page computes a second map, with three columns, and adds a second seed
        // line.
        ASSERT_TRUE(w->Map3DReady && w->Map3D());
        EXPECT_EQ(w->Map3D()->Cols(), 3);
        EXPECT_EQ(w->SeedHistory->count(), 2);
        ASSERT_EQ(int(w->Chart2->input().points.size()), n);
        const MapChartPoint &p0 = w->Chart2->input().points[0];
        {
            // The first 3D point is the map's item 1 with x and y turned by 180 and scaled by 100;
            // x and z are rounded to whole numbers, while y is not.
            double x = w->Map3D()->GetItem(1, 1), y = w->Map3D()->GetItem(1, 2);
            RotateMapPoint(180, x, y);
            EXPECT_EQ(p0.x, std::round(100 * x));
            EXPECT_NEAR(p0.y, 100 * y, 1e-9);
            EXPECT_EQ(p0.z, std::round(100 * w->Map3D()->GetItem(1, 3)));
        }
        // Rotate is clicked only when it is not already down, since a click on a pressed button
        // would release it.
        if (!w->RotateBtn->isChecked())
            QTest::mouseClick(w->RotateBtn, Qt::LeftButton);
        ASSERT_TRUE(w->MapRotateMode);
        const int r0 = w->Chart2->rotation(), e0 = w->Chart2->elevation();
        const QSize cs = w->Chart2->size();
        // Dragging a quarter of the width to the right and a quarter of the height up adds 25 to
        // both the rotation and the elevation.
        drag(w->Chart2, QPoint(cs.width() / 4, cs.height() / 2), QPoint(cs.width() / 2, cs.height() / 4));
        EXPECT_EQ(w->Chart2->rotation(), r0 + 25);
        EXPECT_EQ(w->Chart2->elevation(), e0 + 25);
        testutil::grabIfAsked(*w, "cooccurrence-map3d");

        QTest::mouseClick(w->AnimateBtn, Qt::LeftButton);
        // Waits at most 100 times 20 ms, two seconds, for the animation to take its first step.
        for (int i = 0; i < 100 && w->animation().rotationStep() == 0; ++i)
            QTest::qWait(20);
        EXPECT_NE(w->animation().rotationStep(), 0);
        EXPECT_EQ(w->Chart2->rotation(), w->animation().rotation());
        // After one step the rotation is the dragged value plus the step, so the animation starts
        // from the view the drag left; the second click on AnimateBtn stops it.
        EXPECT_EQ(w->animation().rotation() - w->animation().rotationStep(), r0 + 25)
            << "turns about the dragged view";
        QTest::mouseClick(w->AnimateBtn, Qt::LeftButton);

        // Keeps the 3D coordinates, three per item in row order, to compare with after the flip.
        std::vector<double> before;
        for (int i = 1; i <= n; ++i)
            for (int k = 1; k <= 3; ++k)
                before.push_back(w->Map3D()->GetItem(i, k));
        // Flipping sets Wheel2 to 181 and rewrites each item: with the old x and y turned by 180,
        // the new first column is that y, the second the old z, and the third that x.
        QTest::mouseClick(w->FlipAxes, Qt::LeftButton);
        EXPECT_EQ(w->Wheel2->Position(), 181);
        for (int i = 0; i < n; ++i) {
            double x = before[std::size_t(3 * i)], y = before[std::size_t(3 * i + 1)];
            RotateMapPoint(180, x, y);
            EXPECT_NEAR(w->Map3D()->GetItem(i + 1, 1), y, 1e-12);
            EXPECT_NEAR(w->Map3D()->GetItem(i + 1, 2), before[std::size_t(3 * i + 2)], 1e-12);
            EXPECT_NEAR(w->Map3D()->GetItem(i + 1, 3), x, 1e-12);
        }
        // Walls off: the chart turns white; on again: its colour comes back.
        const QColor colour = w->Chart2->style().background;
        QTest::mouseClick(w->ViewWalls, Qt::LeftButton);
        EXPECT_FALSE(w->Chart2->style().wallsVisible);
        EXPECT_EQ(w->Chart2->style().background, QColor(Qt::white));
        QTest::mouseClick(w->ViewWalls, Qt::LeftButton);
        EXPECT_EQ(w->Chart2->style().background, colour);

        // Chart options: circles of size 8, bold labels, a title; applied at once.
        clickTab(w, TDendrogram::Map2DPage);
        // Armed before the click on SpeedButton2 that opens the dialog for Chart1.
        whenOptionsShow([&](TOpChartDlg *d) {
            EXPECT_EQ(d->windowTitle(), "Chart Options");
            EXPECT_EQ(d->ChartSection, "Chart1");
            // Chart1's style starts as Down Triangle; picking Circle changes the chart while the
            // dialog is still open.
            EXPECT_EQ(d->PointStyle->currentText(), "Down Triangle");
            d->PointStyle->setCurrentIndex(d->PointStyle->findText("Circle"));
            EXPECT_EQ(w->Chart1->style().pointStyle, MapPointStyle::Circle) << "applied at once";
            d->PointerSize->setFocus();
            d->PointerSize->selectAll();
            QTest::keyClicks(d->PointerSize, "8");
            // Replaces the font picker so that no font dialog opens: it hands back bold DejaVu
            // Sans 10 and true, as if the choice had been accepted.
            d->pickFont = [](QFont &f, QColor &) {
                f = QFont("DejaVu Sans", 10);
                f.setBold(true);
                return true;
            };
            // The marks font button lies on page 1 and the title check box on page 3; the event
            // pass lays out page 3 before the click on it.
            d->PageControl1->setCurrentIndex(1);
            QTest::mouseClick(d->ChangeMarksFont, Qt::LeftButton);
            d->PageControl1->setCurrentIndex(3);
            QCoreApplication::processEvents();
            // On the box itself (a check box takes clicks on its box and text only).
            QTest::mouseClick(d->ShowTitle, Qt::LeftButton, {}, QPoint(6, d->ShowTitle->height() / 2));
            EXPECT_TRUE(d->ShowTitle->isChecked());
            testutil::grabIfAsked(*d, "chart-options");
        });
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // After the dialog has closed, point size 8, the bold marks font and the title are all in
        // Chart1's style.
        EXPECT_EQ(w->Chart1->style().pointSize, 8);
        EXPECT_TRUE(w->Chart1->style().labelFont.bold());
        EXPECT_TRUE(w->Chart1->style().showTitle);
        // The 3D chart: size 10 gives a depth of 6.
        clickTab(w, TDendrogram::Map3DPage);
        // The same dialog, opened from the 3D page, edits the Chart2 section.
        whenOptionsShow([&](TOpChartDlg *d) {
            EXPECT_EQ(d->ChartSection, "Chart2");
            d->PointerSize->setValue(10);
        });
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(w->Chart2->style().pointSize, 10);
        EXPECT_EQ(w->Chart2->style().depth, 6);

        // The proximity of the first item, as the engine gives it.
        clickTab(w, TDendrogram::ProximityPage);
        // The word list holds every item with the first one chosen; the expected rows come from
        // ProximityRows for that item, using the locale's decimal point.
        ASSERT_EQ(w->TheWordList->count(), n);
        const QString chosen = w->TheWordList->currentText();
        EXPECT_EQ(w->TheWordList->currentIndex(), 0);
        const auto rows = ProximityRows(w->outcome()->result, int(w->outcome()->result.items.indexOf(chosen)),
                                        QLocale().decimalPoint().at(0));
        // CoocMemo holds a heading line, the chosen name after a space, followed by one line per
        // proximity row.
        ASSERT_EQ(w->CoocMemo->count(), int(rows.size()) + 1);
        EXPECT_EQ(w->CoocMemo->item(0)->text(), " " + chosen);
        EXPECT_EQ(w->CoocGrid->horizontalHeaderItem(4)->text(), "Jaccard");
        for (int i = 0; i < int(rows.size()); ++i) {
            EXPECT_EQ(w->CoocGrid->item(i, 0)->text(), rows[std::size_t(i)].name);
            EXPECT_EQ(w->CoocGrid->item(i, 4)->text(), rows[std::size_t(i)].similarityText);
        }
        testutil::grabIfAsked(*w, "cooccurrence-proximity");
        // Each name of the graph starts at its value on the scale above (both read from the
        // pictures on screen).
        {
            QCoreApplication::processEvents();
            // Ticks are read from the row three pixels above the scale's bottom: a dark pixel
            // starts a new tick only when the previous dark pixel is not its left neighbour, and
            // each tick's x is mapped to global coordinates so it can be compared with positions
            // in the list.
            const QImage scale = w->CoocScale->grab().toImage();
            std::vector<int> ticks; // global x of the ticks 1.0, 0.9, ..., 0.0
            const int y = scale.height() - 3;
            int last = -2; // the tick's x in the scale, so that a tick two pixels wide counts once
            for (int x = 0; x < scale.width(); ++x)
                if (qGray(scale.pixel(x, y)) < 128) {
                    if (x > last + 1)
                        ticks.push_back(w->CoocScale->mapToGlobal(QPoint(x, 0)).x());
                    last = x;
                }
            // Eleven ticks, one for each tenth from 1.0 down to 0.0.
            ASSERT_EQ(ticks.size(), 11u);
            const QImage list = w->CoocMemo->viewport()->grab().toImage();
            for (int i = 0; i < int(rows.size()); ++i) {
                const QRect r = w->CoocMemo->visualItemRect(w->CoocMemo->item(i + 1));
                if (r.bottom() >= list.height())
                    break;
                // The first dark pixel from the left inside the line, leaving out its top and
                // bottom rows, marks where the name starts.
                int ink = -1;
                for (int x = std::max(0, r.left()); x < list.width() && ink < 0; ++x)
                    for (int yy = r.top() + 1; yy < r.bottom() && ink < 0; ++yy)
                        if (qGray(list.pixel(x, yy)) < 128)
                            ink = w->CoocMemo->viewport()->mapToGlobal(QPoint(x, 0)).x();
                ASSERT_GE(ink, 0) << i;
                const double v = rows[std::size_t(i)].similarity;
                // k picks the tenth that holds v, and at interpolates between its two ticks: v =
                // 0.37 gives 6.3, so k = 6, tick 6 is 0.4 and tick 7 is 0.3, and at lies 0.3 of
                // the way from tick 6 to tick 7; the clamp keeps k + 1 within the 11 ticks when v
                // = 0.
                const int k = std::clamp(int((1 - v) / 0.1), 0, 9);
                const double at =
                    ticks[std::size_t(k)] +
                    (ticks[std::size_t(k + 1)] - ticks[std::size_t(k)]) * ((1 - 0.1 * k) - v) / 0.1;
                // The name must start within 4 pixels of its value on the scale.
                EXPECT_NEAR(ink, at, 4) << rows[std::size_t(i)].name.toStdString() << " at " << v;
            }
        }
        // A double click on a name in the graph makes it the chosen item.
        ASSERT_GE(w->CoocMemo->count(), 2);
        const QString other = w->CoocMemo->item(1)->text().trimmed();
        const QRect cell = w->CoocMemo->visualItemRect(w->CoocMemo->item(1));
        // A single click selects the line, then the double click makes that name the chosen item,
        // which moves it into the heading line.
        QTest::mouseClick(w->CoocMemo->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w->CoocMemo->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(w->TheWordList->currentText(), other);
        EXPECT_EQ(w->CoocMemo->item(0)->text(), " " + other);
        // The table tab offers save and print; the table is saved as text.
        EXPECT_FALSE(w->SaveBtn->isVisibleTo(w));
        // SaveBtn shows only while Notebook2 is on page 1, the table.
        w->Notebook2->setCurrentIndex(1);
        EXPECT_TRUE(w->SaveBtn->isVisibleTo(w));
        testutil::grabIfAsked(*w, "cooccurrence-proximity-table");
        prompts->fileAnswers.push_back(dir.filePath("prox.csv"));
        QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    });
    QFile csv(dir.filePath("prox.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "the proximity table was saved";
    const QString text = QString::fromUtf8(csv.readAll());
    // The saved text contains the CO-OCCURS heading.
    EXPECT_TRUE(text.contains("CO-OCCURS")) << text.toStdString();
    csv.close();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("\n").toStdString();

    // Kept in the settings: the next window's charts start with them.
    IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    // The window wrote its chart options: circle and size 8 for Chart1, the marks font entry with
    // the ending expected here, and size 10 for Chart2; Classical scaling is false because the
    // random start was picked.
    EXPECT_EQ(ini.readInteger("Chart1", "Point style", -1), int(MapPointStyle::Circle));
    EXPECT_EQ(ini.readInteger("Chart1", "Point size", -1), 8);
    EXPECT_TRUE(ini.readString("Chart1", "Marks font", "").endsWith("\tynnn"));
    EXPECT_EQ(ini.readInteger("Chart2", "Point size", -1), 10);
    EXPECT_FALSE(ini.readBool("Dendrogram", "Classical scaling", true));
    // A fourth opening starts from those settings, the random start included.
    open([&](TDendrogram *w) {
        EXPECT_EQ(w->Chart1->style().pointStyle, MapPointStyle::Circle);
        EXPECT_EQ(w->Chart1->style().pointSize, 8);
        EXPECT_TRUE(w->Chart1->style().labelFont.bold());
        EXPECT_EQ(w->Chart2->style().pointSize, 10);
        EXPECT_TRUE(w->RandomLocation->isChecked());
        // A classical start: no seed line, no shuffle button.
        QTest::mouseClick(w->Classic, Qt::LeftButton);
        EXPECT_FALSE(w->RandomSeed->isEnabled());
        EXPECT_FALSE(w->Shuffle2->isVisibleTo(w));
        clickTab(w, TDendrogram::Map2DPage);
        ASSERT_TRUE(w->Map2D());
        EXPECT_EQ(w->SeedHistory->count(), 0);
        EXPECT_TRUE(w->InfoPanel->text().contains("R\u00b2 = ")) << w->InfoPanel->text().toStdString();
    });
}

// Its results computed, the co-occurrence window on every page follows a switch to French at run
// time and shows every text whole at a size that fits 1024 x 768, in both languages.
TEST_F(CoocWindow, WindowWholeInBothLanguages)
{
    open([&](TDendrogram *w) {
        clickTab(w, TDendrogram::DendrogramPage);
        ASSERT_TRUE(w->SimilarityReady);
        // The memo, code and word names come from the project and the colour names from colour
        // values; all of them go to the check as data.
        QStringList data = w->MemoList->itemTexts() + w->CodeList1->itemTexts();
        for (int i = 0; i < w->TheWordList->count(); ++i)
            data << w->TheWordList->itemText(i);
        for (const QAction *colour : w->findChildren<QAction *>())
            if (QColor::isValidColorName(colour->text()))
                data << colour->text(); // the colours offered are named by their value
        analysistest::WindowCheck check;
        check.data = data;
        // The title drawn above the tree.
        check.drawn = [w] { return QMap<QString, QString>{{"tree:title", w->treeLayout().title}}; };
        // Moves on to the next enabled tab when the requested one is disabled, and reports false
        // once no page remains, so the check can walk through every page the window can show.
        check.showPage = [w](int page) {
            while (page < w->OvcNotebook1->count() && !w->OvcNotebook1->isTabEnabled(page))
                ++page;
            if (page >= w->OvcNotebook1->count())
                return false;
            clickTab(w, page);
            return true;
        };
        // The title is checked afterwards to show that the window is back in English once the
        // check returns.
        analysistest::expectWholeInBothLanguages(w, "cooccurrence", check);
        EXPECT_EQ(w->windowTitle(), "Codes co-occurrence analysis");
        w->close();
    });
}
