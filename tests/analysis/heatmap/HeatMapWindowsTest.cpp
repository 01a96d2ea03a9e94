// The heat map on a copy of the sample project, driven as a user would: the code frequency
// window tabulates codes by EDUCATION, its heat-map button opens the heat map, the user changes
// the colour scheme, the sliders and the scale limits, selects a block of cells, lists the
// codings behind them and goes to one in the main window.

#include "analysis/controls/ui/NumEdit.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "analysis/frequency/ui/FrequencyCommands.h"
#include "analysis/heatmap/ui/HeatGridView.h"
#include "analysis/heatmap/ui/HeatMapDlg.h"
#include "analysis/heatmap/ui/HeatmapCommands.h"
#include "analysis/heatmap/ui/HeatmapScaleDlg.h"
#include "analysis/heatmap/ui/HitDlg.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/project/ui/CaseDescForm.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "support/GrabUtil.h"
#include "support/PromptsScript.h"
#include "support/TestUtil.h"
#include "support/WidgetDriving.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/program/UiLanguage.h"

#include "WindowLanguages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace corvanel;

namespace
{

// Runs action on the modal dialog of that name once it shows.
void onDialog(const QString &name, const std::function<void(QDialog *)> &action)
{
    // A modal dialog's exec blocks the test at the click that opens it. This timer therefore polls
    // every 10 ms from inside that nested event loop and runs the action on the dialog while it is
    // open.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        // qobject_cast gives null when there is no modal widget or it is not a dialog, and those
        // ticks do nothing.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == name && dialog->isVisible()) {
            // The timer stops before the action runs. The action may open further modal dialogs
            // whose nested loops would otherwise fire this timer again.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

using testutil::choose;

// Replaces an edit's text with real key events: select all, one Backspace, then the text key by
// key. Handlers that react to typing run just as they would for a user.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// One expected coding: record number, education group, code and bookmark.
struct RefHit {
    int recNo = 0;
    QString education, code, bookmark;
};

// Reads sample_hits.csv into expected hits. A missing file gives an empty list, which the test
// then rejects.
std::vector<RefHit> referenceHits()
{
    std::vector<RefHit> out;
    QFile f(QStringLiteral(CORVANEL_FIXTURES "/heatmap/sample_hits.csv"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Skips the header line.
    f.readLine();
    while (!f.atEnd()) {
        const QStringList p =
            QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).split(QLatin1Char(','));
        // Field 1 is not used. Everything from field 4 on is joined back with commas as the
        // bookmark, so a bookmark containing commas survives. Lines with fewer than five fields
        // are skipped.
        if (p.size() >= 5)
            out.push_back({p[0].toInt(), p[2], p[3], p.mid(4).join(QLatin1Char(','))});
    }
    return out;
}

// The colour the screen shows at the centre of a grid cell.
QColor cellOnScreen(THeatGridView *grid, int row, int column)
{
    // visualRect is in logical pixels while the grabbed image is in device pixels, so the centre
    // is scaled by devicePixelRatio. The cell must be scrolled into view first, or the point falls
    // outside the shot.
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    const QImage shot = grid->viewport()->grab().toImage();
    return shot.pixelColor(r.center() * shot.devicePixelRatio());
}

// Each test runs on its own copy of the sample project inside a temporary folder. Files it saves
// and settings it changes land there.
class HeatMapWindows : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;

    void SetUp() override
    {
        // The program, ini and project folders all point at the temporary folder.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        // The heat map keeps its scale limits in these globals, so they are reset to 0..100 before
        // every test.
        ScaleMinimum = 0;
        ScaleMaximum = 100;
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        // A failed copy of any of the five sample files stops the test.
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
        main = std::make_unique<TMain>();
        // The globals Main and CaseDescForm point at this fixture's objects until TearDown clears
        // them.
        Main = main.get();
        InstallFrequencyCommands(*main);
        InstallHeatmapCommands(*main);
        CaseDescForm = new TCaseDescForm(main.get());
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(dir.filePath("SAMPLE.lpj"));
        ASSERT_TRUE(DM.Table1.isOpen());
    }
    void TearDown() override
    {
        // TearDown clears the frequency window's hand-over to the heat map and deletes that window
        // while the main window still exists. It then closes and frees the main window, clears the
        // globals and processes events, so pending deletions finish before the next test.
        SetFreqHandOver(FreqHandOver::HeatMap, nullptr);
        if (CodeFreqDlg)
            delete CodeFreqDlg.data();
        if (main)
            main->close();
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        QCoreApplication::processEvents();
    }

    // The code frequency window with codes tabulated by EDUCATION.
    TCodeFreqDlg *tabulate()
    {
        // The command opens the code frequency window and sets the global CodeFreqDlg; if the
        // window did not appear, null is returned.
        EXPECT_TRUE(main->ExecuteCommand("Codestatistics1"));
        QCoreApplication::processEvents();
        TCodeFreqDlg *dlg = CodeFreqDlg;
        if (!dlg)
            return nullptr;
        // Tabulating by EDUCATION must give a table and enable the heat-map button.
        choose(dlg->VarList, QStringLiteral("EDUCATION"));
        QTest::mouseClick(dlg->RunBtn, Qt::LeftButton);
        EXPECT_TRUE(dlg->hasTable());
        EXPECT_TRUE(dlg->HeatBtn->isEnabled());
        return dlg;
    }
};

} // namespace

TEST_F(HeatMapWindows, FromTheFrequencyTableToAHitInTheMainWindow)
{
    TCodeFreqDlg *freq = tabulate();
    ASSERT_NE(freq, nullptr);
    const std::vector<RefHit> refs = referenceHits();
    ASSERT_FALSE(refs.empty());
    bool ran = false;
    // The handler is set up before the click on HeatBtn at the end of the test. All the checks
    // below run while the modal heat map is open.
    onDialog(QStringLiteral("HeatMapDlg"), [&](QDialog *d) {
        auto *dlg = static_cast<THeatMapDlg *>(d);
        ran = true;
        // "Code frequency" is shown as column percentages.
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Heatmap: % of codes"));
        EXPECT_EQ(freq->DisplayList->currentText(), QStringLiteral("Column percent"));
        const HeatMapData &data = dlg->view().data();
        const FrequencyTable &t = freq->table();
        ASSERT_EQ(data.rows, int(t.codes.size()));
        ASSERT_EQ(data.cols, int(t.groups.size()));
        // The scale runs to the largest shown percentage, raised to a whole number above 5.
        double largest = 0;
        // Each shown value is the cell's share of its column sum: counts of 3 and 1 give 75 and
        // 25. The largest shown value is kept for the scale check.
        for (int c = 0; c < data.cols; ++c) {
            double sum = 0;
            for (int r = 0; r < data.rows; ++r)
                sum += t.cells[std::size_t(r)][std::size_t(c)];
            for (int r = 0; r < data.rows; ++r) {
                const double pct = t.cells[std::size_t(r)][std::size_t(c)] / sum * 100;
                EXPECT_NEAR(data.shown[std::size_t(r) * std::size_t(data.cols) + std::size_t(c)], pct, 0.051);
                largest =
                    std::max(largest, data.shown[std::size_t(r) * std::size_t(data.cols) + std::size_t(c)]);
            }
        }
        // A largest value above 5 is raised to the next whole number (40.3 gives 41); otherwise
        // the maximum is that value itself.
        EXPECT_EQ(ScaleMaximum, largest > 5 ? std::ceil(largest) : largest);
        EXPECT_EQ(ScaleMinimum, 0);

        // The grid shows the codes in leaf order, each cell in the colour of its percentage.
        THeatGridView *grid = dlg->HeatGrid;
        ASSERT_EQ(grid->model()->rowCount(), data.rows);
        ASSERT_EQ(grid->model()->columnCount(), data.cols);
        // rowOrder maps each display row to a data row, here in the row tree's leaf order.
        EXPECT_EQ(dlg->rowOrder(), HeatLeafOrder(dlg->view().rowAxis()));
        for (int i = 0; i < data.rows; ++i)
            EXPECT_EQ(grid->model()->headerData(i, Qt::Vertical).toString(),
                      data.codeNames[dlg->rowOrder()[std::size_t(i)]]);
        // Maps a display cell back to its data cell through both orders. It places that cell's
        // percentage on the legend and colours the position with the current scheme.
        const auto expectedColour = [&](int row, int column) {
            const int r = dlg->rowOrder()[std::size_t(row)], c = dlg->columnOrder()[std::size_t(column)];
            return HeatColor(
                dlg->view().scheme,
                dlg->legend().position(data.shown[std::size_t(r) * std::size_t(data.cols) + std::size_t(c)]));
        };
        // Checks the top-left cell, one cell inside the grid and one in the last row, each
        // scrolled into view before its pixel is read.
        for (const auto &[row, column] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{data.rows - 1, 1}}) {
            grid->scrollTo(grid->model()->index(row, column));
            EXPECT_EQ(cellOnScreen(grid, row, column), expectedColour(row, column)) << row << "," << column;
        }
        testutil::grabIfAsked(*dlg, QStringLiteral("heatmap"));

        // Another scheme repaints the grid and the legend.
        choose(dlg->ColorScheme, QStringLiteral("Multicolor #2"));
        EXPECT_EQ(dlg->view().scheme, HeatScheme::Multicolor2);
        grid->scrollTo(grid->model()->index(0, 0));
        EXPECT_EQ(cellOnScreen(grid, 0, 0), expectedColour(0, 0));
        // The view's own cellColour takes data indices, so it gets the orders' first entries; it
        // must match what the screen shows.
        EXPECT_EQ(cellOnScreen(grid, 0, 0),
                  dlg->view().cellColour(dlg->scale(), dlg->rowOrder()[0], dlg->columnOrder()[0]));

        // Sliders: the maximum at its lowest pulls the minimum to 0; the minimum at its highest
        // pushes the maximum to 100.
        dlg->MaxVal->setFocus();
        QTest::keyClick(dlg->MaxVal, Qt::Key_Home);
        EXPECT_EQ(dlg->MaxVal->value(), 1);
        EXPECT_EQ(dlg->MinVal->value(), 0);
        dlg->MinVal->setFocus();
        QTest::keyClick(dlg->MinVal, Qt::Key_End);
        EXPECT_EQ(dlg->MinVal->value(), 99);
        EXPECT_EQ(dlg->MaxVal->value(), 100);
        // Returning the minimum to 0 with the maximum at 100 brings the legend's first label back
        // to 0.0%.
        QTest::keyClick(dlg->MinVal, Qt::Key_Home);
        EXPECT_EQ(dlg->MinVal->value(), 0);
        EXPECT_EQ(dlg->legend().labels[0], QStringLiteral("0.0%"));

        // Scale limits: 20 to 10 is refused and the dialog stays; 10 to 40 is taken.
        bool limits = false;
        onDialog(QStringLiteral("HeatmapScaleDlg"), [&](QDialog *s) {
            auto *scaleDlg = static_cast<THeatmapScaleDlg *>(s);
            limits = true;
            // The scale dialog opens on the current limits with two decimals.
            EXPECT_EQ(scaleDlg->FromXEdit->text(), QStringLiteral("0.00"));
            EXPECT_EQ(scaleDlg->ToXEdit->text(), QString::number(ScaleMaximum, 'f', 2));
            typeInto(scaleDlg->FromXEdit, QStringLiteral("20"));
            typeInto(scaleDlg->ToXEdit, QStringLiteral("10"));
            QTest::mouseClick(scaleDlg->OkBtn, Qt::LeftButton);
            // prompts records message boxes instead of showing them. One message means the first
            // OK was refused exactly once.
            ASSERT_EQ(prompts->messages.size(), 1);
            EXPECT_EQ(prompts->messages.constLast(),
                      QStringLiteral("The minimum value must be lower than the maximum value"));
            // The dialog stays open after the refusal, so the second pair of values goes into the
            // same dialog.
            EXPECT_TRUE(scaleDlg->isVisible());
            testutil::grabIfAsked(*scaleDlg, QStringLiteral("heatmap-scale-limits"));
            typeInto(scaleDlg->FromXEdit, QStringLiteral("10"));
            typeInto(scaleDlg->ToXEdit, QStringLiteral("40"));
            QTest::mouseClick(scaleDlg->OkBtn, Qt::LeftButton);
        });
        // This button opens the scale dialog, and the handler above runs inside it.
        QTest::mouseClick(dlg->ElPopupButton1, Qt::LeftButton);
        EXPECT_TRUE(limits);
        // Accepting 10 to 40 updates the globals and the legend. The expected cell colour, now
        // computed through the new legend, must still match the screen.
        EXPECT_EQ(ScaleMinimum, 10);
        EXPECT_EQ(ScaleMaximum, 40);
        EXPECT_EQ(dlg->legend().labels[0], QStringLiteral("10.0%"));
        EXPECT_EQ(dlg->legend().labels[10], QStringLiteral("40.0%"));
        EXPECT_EQ(cellOnScreen(grid, 0, 0), expectedColour(0, 0));

        // The picture shows what the screen shows.
        const QImage picture = dlg->picture();
        ASSERT_FALSE(picture.isNull());
        if (!qEnvironmentVariable("CORVANEL_GRAB_DIR").isEmpty())
            picture.save(qEnvironmentVariable("CORVANEL_GRAB_DIR") + QStringLiteral("/heatmap-picture.png"));
        // The picture's grid is laid out again from the same input. In the picture it sits right
        // of the left tree and below the top tree, so cell centres are offset by those sizes.
        const HeatGridLayout pictureGrid = LayoutHeatGrid(dlg->view().gridInput(dlg->scale()));
        for (const auto &[row, column] : {std::pair{0, 0}, std::pair{data.rows - 1, data.cols - 1}}) {
            grid->scrollTo(grid->model()->index(row, column));
            const QPoint at = pictureGrid.cellRect(row, column).center() +
                              QPoint(HeatMapView::LeftTreeWidth, HeatMapView::TopTreeHeight);
            EXPECT_EQ(picture.pixelColor(at), cellOnScreen(grid, row, column)) << row << "," << column;
        }

        // A block of two codes by two groups, chosen with the mouse.
        QTableView *view = grid;
        const auto centre = [view](int r, int c) {
            return view->visualRect(view->model()->index(r, c)).center();
        };
        grid->scrollTo(grid->model()->index(0, 0));
        // A click followed by a shift-click selects the block of display rows 0..1 and columns
        // 0..1.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(1, 1));
        ASSERT_EQ(grid->selectedCells().size(), 4);
        // The block's two codes and two groups are found through the display orders. A reference
        // hit is expected when its code and education are both among them.
        QStringList codes, groups;
        for (int i = 0; i < 2; ++i) {
            codes.append(data.codeNames[dlg->rowOrder()[std::size_t(i)]]);
            groups.append(t.groups[std::size_t(dlg->columnOrder()[std::size_t(i)])].raw);
        }
        QList<std::pair<int, QString>> expected;
        for (const RefHit &h : refs)
            if (codes.contains(h.code) && groups.contains(h.education))
                expected.append({h.recNo, h.bookmark});
        ASSERT_FALSE(expected.isEmpty());

        bool listed = false;
        // The handler runs inside the hit list, which opens modally from GoBtn below.
        onDialog(QStringLiteral("HitDlg"), [&](QDialog *h) {
            auto *hitDlg = static_cast<THitDlg *>(h);
            listed = true;
            ResultTable &table = hitDlg->table();
            EXPECT_EQ(table.cell(0, THitDlg::GroupColumn), QStringLiteral("EDUCATION"));
            EXPECT_EQ(table.cell(0, THitDlg::DocumentColumn), QStringLiteral("DOCUMENT"));
            // Row 0 of the table holds the headers, hence one more row than there are expected
            // hits.
            ASSERT_EQ(table.rows(), int(expected.size()) + 1);
            // The hits come in the case table's order; as a set they are the reference's.
            QList<std::pair<int, QString>> listed;
            for (int r = 1; r < table.rows(); ++r) {
                // The hidden key holds three tab-separated fields: the record number, the text
                // field INTERVIEW and the bookmark. The code column must equal the bookmark up to
                // its first colon.
                const QStringList key = table.cell(r, THitDlg::KeyColumn).split(QLatin1Char('\t'));
                ASSERT_EQ(key.size(), 3);
                EXPECT_EQ(key[1], QStringLiteral("INTERVIEW"));
                listed.append({key[0].toInt(), key[2]});
                EXPECT_EQ(table.cell(r, THitDlg::CodeColumn), key[2].section(QLatin1Char(':'), 0, 0));
                EXPECT_TRUE(codes.contains(table.cell(r, THitDlg::CodeColumn)));
                EXPECT_FALSE(table.cell(r, THitDlg::CaseColumn).isEmpty());
            }
            // The listed hits are compared as a set, since their order follows the case table.
            QList<std::pair<int, QString>> sortedListed = listed, sortedExpected = expected;
            std::sort(sortedListed.begin(), sortedListed.end());
            std::sort(sortedExpected.begin(), sortedExpected.end());
            EXPECT_EQ(sortedListed, sortedExpected);
            EXPECT_TRUE(hitDlg->HitGrid->isColumnHidden(THitDlg::KeyColumn));
            // The first hit is shown in the main window.
            EXPECT_EQ(DM.Table1.recNo(), listed.constFirst().first);
            EXPECT_EQ(Main->TextList->currentText(), QStringLiteral("INTERVIEW"));
            EXPECT_GT(Main->TheMemo->selectionLength(), 0);
            // A click on the last hit goes to it.
            const int last = table.rows() - 1;
            // Clicking the last hit's code cell moves to that hit. The selected text in the main
            // window, once cleaned of codes, must equal the hit's text column.
            hitDlg->HitGrid->scrollTo(hitDlg->HitGrid->model()->index(last, THitDlg::CodeColumn));
            QTest::mouseClick(
                hitDlg->HitGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                hitDlg->HitGrid->visualRect(hitDlg->HitGrid->model()->index(last, THitDlg::CodeColumn))
                    .center());
            EXPECT_EQ(DM.Table1.recNo(), listed.constLast().first);
            EXPECT_EQ(CleanCodedText(Main->TheMemo->selectedPlainText()),
                      table.cell(last, THitDlg::TextColumn));
            EXPECT_GT(Main->TheMemo->selectionLength(), 0);
            // Multilines wraps the text.
            QTest::mouseClick(hitDlg->isMultiLines, Qt::LeftButton);
            EXPECT_TRUE(hitDlg->HitGrid->wordWrap());
            for (int r = 0; r < table.rows(); ++r) {
                EXPECT_GE(hitDlg->HitGrid->rowHeight(r), 15);
                EXPECT_LE(hitDlg->HitGrid->rowHeight(r), 150);
            }
            testutil::grabIfAsked(*hitDlg, QStringLiteral("heatmap-hits"));
            // Saved, the list holds the columns the user sees: no record keys.
            prompts->fileAnswers.push_back(dir.filePath(QStringLiteral("hits.tab")));
            QTest::mouseClick(hitDlg->SaveBtn, Qt::LeftButton);
            QString saved = QString::fromUtf8(testutil::readBytes(dir.filePath(QStringLiteral("hits.tab"))));
            if (saved.startsWith(QChar(0xFEFF))) // the byte order mark of a UTF-8 file
                saved.remove(0, 1);
            // The saved file begins with the visible headers, separated by tabs and ending in
            // CRLF. Neither the RECNO header nor any record key appears in it.
            EXPECT_TRUE(saved.startsWith(QStringLiteral("CASE\tDOCUMENT\tEDUCATION\tCODE\tTEXT\r\n")))
                << saved.left(80).toStdString();
            EXPECT_FALSE(saved.contains(QStringLiteral("RECNO")));
            EXPECT_FALSE(saved.contains(table.cell(1, THitDlg::KeyColumn))) << saved.left(200).toStdString();
            QTest::mouseClick(hitDlg->CloseBtn, Qt::LeftButton);
        });
        // GoBtn opens the hit list for the selected cells.
        QTest::mouseClick(dlg->GoBtn, Qt::LeftButton);
        EXPECT_TRUE(listed);

        // Rows unclustered and sorted by frequency: the largest row sum first; clustered again:
        // the leaf order is back.
        QTest::mouseClick(dlg->ClusterRow, Qt::LeftButton);
        EXPECT_FALSE(dlg->ClusterRow->isChecked());
        EXPECT_TRUE(dlg->SortOrder->isVisible());
        EXPECT_FALSE(dlg->LeftTree->isVisible());
        choose(dlg->SortOrder, QStringLiteral("Frequency"));
        const auto rowSum = [&](int r) {
            double s = 0;
            for (int c = 0; c < data.cols; ++c)
                s += data.shown[std::size_t(r) * std::size_t(data.cols) + std::size_t(c)];
            return s;
        };
        // Row sums must not increase down the display order.
        for (int i = 1; i < data.rows; ++i)
            EXPECT_GE(rowSum(dlg->rowOrder()[std::size_t(i - 1)]), rowSum(dlg->rowOrder()[std::size_t(i)]));
        QTest::mouseClick(dlg->ClusterRow, Qt::LeftButton);
        EXPECT_EQ(dlg->rowOrder(), HeatLeafOrder(dlg->view().rowAxis()));

        // Columns unclustered go back to the frequency table's order, without their tree and
        // pages; clustered again, to the leaf order.
        QTest::mouseClick(dlg->ClusterCol, Qt::LeftButton);
        EXPECT_EQ(dlg->columnOrder(), t.shownOrder);
        EXPECT_FALSE(dlg->TopTree->isVisible());
        EXPECT_FALSE(dlg->OvcNotebook1->isTabVisible(THeatMapDlg::GroupDendrogramPage));
        EXPECT_FALSE(dlg->StatPages->isTabVisible(THeatMapDlg::GroupByGroup));
        QTest::mouseClick(dlg->ClusterCol, Qt::LeftButton);
        EXPECT_EQ(dlg->columnOrder(), HeatLeafOrder(dlg->view().columnAxis()));
        EXPECT_TRUE(dlg->TopTree->isVisible());

        // Cluster cuts: the two spin edits of an axis hold the same value; borders follow.
        dlg->NbW->setFocus();
        QTest::keyClick(dlg->NbW, Qt::Key_Up);
        EXPECT_EQ(dlg->NbW->value(), 2);
        EXPECT_EQ(dlg->WNbCluster->value(), 2);
        const HeatGridModel *model = grid->heatModel();
        int borders = 0;
        for (int r = 0; r < data.rows; ++r)
            borders += model->rowBorder(r);
        EXPECT_EQ(borders, 1);
        QCoreApplication::processEvents();
        testutil::grabIfAsked(*dlg, QStringLiteral("heatmap-multicolor"));

        // The other pages.
        dlg->OvcNotebook1->tabBar()->setFocus();
        // A click in the tab bar brings up the code dendrogram page.
        QTest::mouseClick(dlg->OvcNotebook1->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          dlg->OvcNotebook1->tabBar()->tabRect(THeatMapDlg::CodeDendrogramPage).center());
        EXPECT_EQ(dlg->OvcNotebook1->currentIndex(), THeatMapDlg::CodeDendrogramPage);
        QCoreApplication::processEvents();
        testutil::grabIfAsked(*dlg, QStringLiteral("heatmap-code-dendrogram"));
        QTest::mouseClick(dlg->OvcNotebook1->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          dlg->OvcNotebook1->tabBar()->tabRect(THeatMapDlg::StatisticsPage).center());
        // The word table compares each code with every code, so its diagonal is 1.00; there is one
        // extra header row.
        const ResultTable &word = dlg->wordTable();
        ASSERT_EQ(word.rows(), data.rows + 1);
        for (int i = 0; i < data.rows; ++i)
            EXPECT_EQ(word.cell(i + 1, i + 1), QStringLiteral("1.00"));
        EXPECT_EQ(dlg->statTable().cell(1, 0), QStringLiteral("Clustering progress of rows"));
        // The statistics table holds one row per merge on each axis, n - 1 for rows and for
        // columns, plus eight more.
        EXPECT_EQ(dlg->statTable().rows(), (data.rows - 1) + (data.cols - 1) + 8);
        QTest::mouseClick(dlg->StatPages->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          dlg->StatPages->tabBar()->tabRect(THeatMapDlg::Clustering).center());
        testutil::grabIfAsked(*dlg, QStringLiteral("heatmap-statistics"));
        // reject ends the dialog's exec, and after that the global HeatMapDlg must be null.
        dlg->reject();
    });
    QTest::mouseClick(freq->HeatBtn, Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(HeatMapDlg);
}

// The heat map's pictures and its hit list are saved under the name the user typed: a typed
// extension of a kind offered chooses the kind, any other name gets the chosen kind's extension
// added in lower case.
TEST_F(HeatMapWindows, SavedPicturesAndHitsKeepTheNameTyped)
{
    TCodeFreqDlg *freq = tabulate();
    ASSERT_NE(freq, nullptr);
    // Each check tests the leading signature bytes of one file format.
    const auto isPng = [](const QByteArray &b) { return b.startsWith("\x89PNG\r\n\x1a\n"); };
    const auto isJpeg = [](const QByteArray &b) { return b.startsWith("\xff\xd8\xff"); };
    const auto isBmp = [](const QByteArray &b) { return b.startsWith("BM"); };
    // The .txt hit list must start with the UTF-8 byte order mark and CASE followed by a space,
    // with no tab anywhere, unlike the .tab file of the previous test.
    const auto isText = [](const QByteArray &b) {
        return b.startsWith("\xEF\xBB\xBF"
                            "CASE ") &&
               !b.contains('\t');
    };
    // typed is the name given at the prompt, written is the name expected on disk, holds checks
    // the format, and button shows the right page and returns its save button.
    struct Save {
        const char *typed;
        const char *written;
        std::function<bool(const QByteArray &)> holds;
        std::function<QPushButton *(THeatMapDlg *)> button;
    };
    // Events are processed after the page switch, so the save button acts on the page now showing.
    const auto page = [](THeatMapDlg *d, int index) {
        d->OvcNotebook1->setCurrentIndex(index);
        QCoreApplication::processEvents();
    };
    const auto heatMap = [page](THeatMapDlg *d) {
        page(d, THeatMapDlg::HeatmapPage);
        return d->SaveBtn;
    };
    const auto codeTree = [page](THeatMapDlg *d) {
        page(d, THeatMapDlg::CodeDendrogramPage);
        return d->SpeedButton5;
    };
    // Offered extensions are kept in any case and choose the format: png, JPEG, bmp, jpg, Bmp. An
    // svg name, or a name with no extension, gets .png added.
    const std::vector<Save> saves = {
        {"heat1.png", "heat1.png", isPng, heatMap},    {"heat2.svg", "heat2.svg.png", isPng, heatMap},
        {"heat3.JPEG", "heat3.JPEG", isJpeg, heatMap}, {"heat4.bmp", "heat4.bmp", isBmp, heatMap},
        {"heat5", "heat5.png", isPng, heatMap},        {"tree1.jpg", "tree1.jpg", isJpeg, codeTree},
        {"tree2.Bmp", "tree2.Bmp", isBmp, codeTree},
    };
    bool ran = false;
    onDialog(QStringLiteral("HeatMapDlg"), [&](QDialog *d) {
        auto *dlg = static_cast<THeatMapDlg *>(d);
        ran = true;
        // Each click raises a save prompt, which takes the next queued name in order.
        for (const Save &s : saves) {
            prompts->fileAnswers.push_back(dir.filePath(QLatin1String(s.typed)));
            QTest::mouseClick(s.button(dlg), Qt::LeftButton);
        }
        // The hits of the first cell, saved as "hits.txt".
        page(dlg, THeatMapDlg::HeatmapPage);
        QTableView *view = dlg->HeatGrid;
        view->scrollTo(view->model()->index(0, 0));
        // One click selects the first cell, whose hits GoBtn then lists.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(0, 0)).center());
        onDialog(QStringLiteral("HitDlg"), [&](QDialog *h) {
            auto *hitDlg = static_cast<THitDlg *>(h);
            prompts->fileAnswers.push_back(dir.filePath(QStringLiteral("hits.txt")));
            QTest::mouseClick(hitDlg->SaveBtn, Qt::LeftButton);
            QTest::mouseClick(hitDlg->CloseBtn, Qt::LeftButton);
        });
        QTest::mouseClick(dlg->GoBtn, Qt::LeftButton);
        dlg->reject();
    });
    QTest::mouseClick(freq->HeatBtn, Qt::LeftButton);
    ASSERT_TRUE(ran);
    // On failure the first eight bytes of the file are printed as hex.
    for (const Save &s : saves) {
        const QByteArray bytes = testutil::readBytes(dir.filePath(QLatin1String(s.written)));
        EXPECT_TRUE(s.holds(bytes)) << s.typed << " -> " << s.written << ": "
                                    << bytes.left(8).toHex().toStdString();
    }
    EXPECT_TRUE(isText(testutil::readBytes(dir.filePath(QStringLiteral("hits.txt")))));
    // The listing, sorted by name, also shows that no other file with these prefixes was written,
    // such as a bare heat2.svg.
    const QStringList written =
        QDir(dir.path()).entryList({"heat*", "tree*", "hits*"}, QDir::Files, QDir::Name);
    EXPECT_EQ(written.join(' ').toStdString(),
              "heat1.png heat2.svg.png heat3.JPEG heat4.bmp heat5.png hits.txt tree1.jpg tree2.Bmp");
}

// The heat map on every page, its scale limits and the hits of a cell, each with its result
// showing, follow a switch to French at run time and show every text whole at a size that fits
// 1024 x 768, in both languages.
TEST_F(HeatMapWindows, WindowsWholeInBothLanguages)
{
    TCodeFreqDlg *freq = tabulate();
    ASSERT_NE(freq, nullptr);
    // The project's own texts are passed to the language checks: the field names, the frequency
    // grid's header row and its first column.
    QStringList data{QStringLiteral("EDUCATION"), QStringLiteral("INTERVIEW")};
    for (int c = 0; c < freq->grid()->columns(); ++c)
        data << freq->grid()->cell(0, c);
    for (int r = 1; r < freq->grid()->rows(); ++r)
        data << freq->grid()->cell(r, 0);
    struct Row {
        const char *name;
        std::function<void(THeatMapDlg *)> check;
    };
    // Page p counts through the notebook pages and then the statistics tabs. From the notebook's
    // last page on, the notebook stays there and StatPages shows p - (count - 1). For example,
    // with 3 notebook pages and 2 statistics tabs, p = 2 gives tab 0, p = 3 gives tab 1 and p = 4
    // returns false.
    const auto pages = [](THeatMapDlg *dlg) {
        return [dlg](int page) {
            const int stats = dlg->StatPages->count();
            if (page >= dlg->OvcNotebook1->count() - 1 + stats)
                return false;
            dlg->OvcNotebook1->setCurrentIndex(std::min(page, dlg->OvcNotebook1->count() - 1));
            if (page >= dlg->OvcNotebook1->count() - 1)
                dlg->StatPages->setCurrentIndex(page - (dlg->OvcNotebook1->count() - 1));
            return true;
        };
    };
    const std::vector<Row> windows{
        {"heatmap",
         [&](THeatMapDlg *dlg) {
             // The titles drawn above the two trees.
             const auto drawn = [dlg] {
                 // These titles are drawn rather than held by widgets, so they are handed to the
                 // check separately.
                 return QMap<QString, QString>{{"rows tree:title", dlg->rowTreeLayout().title},
                                               {"groups tree:title", dlg->columnTreeLayout().title}};
             };
             analysistest::WindowCheck check{data, pages(dlg), drawn};
             analysistest::expectWholeInBothLanguages(dlg, "heatmap", check);
             EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Heatmap: % of codes"));
             EXPECT_EQ(dlg->statTable().cell(1, 0), QStringLiteral("Clustering progress of rows"));
         }},
        {"heatmap-scale",
         [&](THeatMapDlg *dlg) {
             bool shown = false;
             onDialog(QStringLiteral("HeatmapScaleDlg"), [&](QDialog *s) {
                 // The scale dialog is checked in both languages and then cancelled, leaving the
                 // limits as they were.
                 analysistest::expectWholeInBothLanguages(s, "heatmap-scale", {data, {}, {}});
                 shown = true;
                 QTest::mouseClick(static_cast<THeatmapScaleDlg *>(s)->CancelBtn, Qt::LeftButton);
             });
             QTest::mouseClick(dlg->ElPopupButton1, Qt::LeftButton);
             EXPECT_TRUE(shown);
         }},
        {"heatmap-hits",
         [&](THeatMapDlg *dlg) {
             QTableView *view = dlg->HeatGrid;
             view->scrollTo(view->model()->index(0, 0));
             QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                               view->visualRect(view->model()->index(0, 0)).center());
             bool shown = false;
             onDialog(QStringLiteral("HitDlg"), [&](QDialog *h) {
                 auto *hits = static_cast<THitDlg *>(h);
                 EXPECT_GT(hits->table().rows(), 1);
                 // The hit list's own cells are added, since they come from the project and not
                 // from the translations.
                 QStringList found = data; // the hits: cases, codes and their texts
                 for (int r = 1; r < hits->table().rows(); ++r)
                     for (int c = 0; c < hits->table().columns(); ++c)
                         found << hits->table().cell(r, c);
                 analysistest::expectWholeInBothLanguages(hits, "heatmap-hits", {found, {}, {}});
                 EXPECT_EQ(hits->table().cell(0, THitDlg::DocumentColumn), QStringLiteral("DOCUMENT"));
                 shown = true;
                 QTest::mouseClick(hits->CloseBtn, Qt::LeftButton);
             });
             QTest::mouseClick(dlg->GoBtn, Qt::LeftButton);
             EXPECT_TRUE(shown);
         }},
    };
    // Each row opens a fresh heat map from the frequency window, runs its check inside it and then
    // closes it.
    for (const Row &row : windows) {
        SCOPED_TRACE(row.name);
        bool ran = false;
        onDialog(QStringLiteral("HeatMapDlg"), [&](QDialog *d) {
            row.check(static_cast<THeatMapDlg *>(d));
            ran = true;
            d->close();
        });
        QTest::mouseClick(freq->HeatBtn, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }
}
