// The frequency chart and the correspondence analysis opened from the code frequency window on
// a copy of the sample project, driven as a user would: chart three codes, switch to lines and
// 3D, turn the chart with the mouse, exchange codes and groups, set options, save the chart file
// and open it again; run the correspondence analysis and compare it with R's ca on the same
// table, then use its maps.

#include "analysis/controls/ui/NumEdit.h"
#include "analysis/correspondence/ui/CorrespondenceCommands.h"
#include "analysis/correspondence/ui/MapView.h"
#include "analysis/correspondence/ui/PcoDlg.h"
#include "analysis/freqchart/ui/BarChartView.h"
#include "analysis/freqchart/ui/ChartOptionsDlg.h"
#include "analysis/freqchart/ui/FreqChartCommands.h"
#include "analysis/freqchart/ui/GraphDlg.h"
#include "analysis/frequency/CodeFrequency.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "analysis/frequency/ui/FrequencyCommands.h"
#include "platform/charts/BarChart.h"
#include "platform/charts/ChartFile.h"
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
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

using namespace corvanel;

namespace
{

// A number of a fixture: always with a decimal point, whatever the locale.
double number(const std::string &text)
{
    return QByteArray::fromStdString(text).toDouble();
}

using testutil::onNextDialog;

using testutil::choose;

// A drag with the left button, in steps, as the mouse would move.
void drag(QWidget *w, QPoint from, QPoint to)
{
    // The press, four intermediate moves and the release reach the widget like a real drag. Each
    // move covers a quarter of the way. For example, (100,100) to (200,60) moves through (125,90),
    // (150,80), (175,70) and (200,60).
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(w, from + (to - from) * i / 4);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

// Each test gets a temporary folder holding the program ini and a copy of the sample project. The
// globals are pointed at that folder, and the code frequency window is opened on the project.
// TearDown clears these globals again so the next test starts from nothing.
class ChartWindows : public ::testing::Test
{
  protected:
    // The ini and the project copy live here and go away with the fixture.
    QTemporaryDir dir;
    // The tests read its messages and errors and feed file dialogs through its fileAnswers list.
    testutil::PromptsScript prompts;
    std::unique_ptr<TMain> main;
    // This is taken in SetUp from the global CodeFreqDlg that the "Codestatistics1" command fills
    // in.
    TCodeFreqDlg *freq = nullptr;

    void SetUp() override
    {
        // Ini, program and project folders all point into the temporary folder, so the run touches
        // no other files.
        ProgramIniFile = dir.filePath("CORVANEL.INI");
        ProgramFolder = dir.path() + "/";
        ProjectFolder = dir.path() + "/";
        FirstActivation = true;
        CoderName = QStringLiteral("None");
        UserRights = AllRights;
        // Translations come from the resources. English is activated so the literal texts compared
        // below match.
        UiLanguage::setTranslationFolder(":/i18n");
        UiLanguage::activate(UiLanguage::English);
        // The ini is written before the main window is created and holds only a security section.
        ASSERT_TRUE(testutil::writeBytes(ProgramIniFile, "[SECURITY]\r\nHash iterations=1000\r\n"));
        const QString from = QStringLiteral(CORVANEL_SAMPLES "/Sample/");
        // All five sample files are copied. Any failed copy stops the test before a window opens.
        for (const char *f : {"SAMPLE.dbf", "SAMPLE.FPT", "SAMPLE.STR", "SAMPLE.VLB", "SAMPLE.lpj"})
            ASSERT_TRUE(QFile::copy(from + f, dir.filePath(f)));
        main = std::make_unique<TMain>();
        // The global Main points at this window while the test runs and is cleared in TearDown.
        Main = main.get();
        InstallFrequencyCommands(*main);
        InstallFreqChartCommands(*main);
        InstallCorrespondenceCommands(*main);
        // The form is parented to the main window, so Qt deletes it with the window. TearDown only
        // nulls the global.
        CaseDescForm = new TCaseDescForm(main.get());
        main->resize(1000, 700);
        main->show();
        main->FormActivate();
        QCoreApplication::processEvents();
        main->OpenTheFile(dir.filePath("SAMPLE.lpj"));
        ASSERT_TRUE(DM.Table1.isOpen());
        // This command opens the code frequency window. The events are then processed so it exists
        // before CodeFreqDlg is read.
        ASSERT_TRUE(main->ExecuteCommand("Codestatistics1"));
        QCoreApplication::processEvents();
        freq = CodeFreqDlg;
        ASSERT_NE(freq, nullptr);
    }
    void TearDown() override
    {
        // The frequency window is deleted first, while the main window still exists.
        if (CodeFreqDlg)
            delete CodeFreqDlg.data();
        if (main)
            main->close();
        // Destroying the main window, then clearing Main, CaseDescForm and the file names, leaves
        // no pointer to deleted objects for the next test.
        main.reset();
        Main = nullptr;
        CaseDescForm = nullptr;
        ProjectFileName.clear();
        ProgramIniFile.clear();
        QCoreApplication::processEvents();
    }

    // The variable is chosen and run first, and only then the display, since the display list acts
    // on a table that has been built.
    void tabulate(const QString &variable, const QString &display)
    {
        choose(freq->VarList, variable);
        QTest::mouseClick(freq->RunBtn, Qt::LeftButton);
        ASSERT_TRUE(freq->hasTable());
        choose(freq->DisplayList, display);
    }
    // The first click has no modifier and replaces any selection. Later clicks hold Ctrl and add
    // to it, so {1, 2, 3} selects exactly those three rows.
    void selectRows(std::initializer_list<int> rows)
    {
        QTableView *view = freq->CrossGrid;
        bool first = true;
        for (int row : rows) {
            const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              at);
            first = false;
        }
    }
};

TEST_F(ChartWindows, ChartsRowsAsBarsAndLinesIn2DAnd3DAndKeepsItsFile)
{
    tabulate(QStringLiteral("EDUCATION"), QStringLiteral("Column percent"));
    ASSERT_TRUE(freq->ChartBtn->isEnabled());
    // Nothing selected: the user is told.
    QTest::mouseClick(freq->ChartBtn, Qt::LeftButton);
    EXPECT_EQ(prompts->messages.value(0), QStringLiteral("Please select rows to chart"));

    const ResultTable &g = *freq->grid();
    // The grid needs at least four rows, because rows 1 to 3 are selected below.
    ASSERT_GE(g.rows(), 4);
    selectRows({1, 2, 3});
    const QString chartFile = dir.filePath(QStringLiteral("education.LXX"));
    bool checked = false;
    // The handler runs when the chart dialog opens, after the click on the Chart button further
    // down. The flag "checked" proves that it ran.
    onNextDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<TGraphDlg *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Chart"));
        const ChartData &c = dlg->chart();
        EXPECT_EQ(c.title, QStringList{QStringLiteral("Column percent of Code frequency by EDUCATION")});
        ASSERT_EQ(c.series.size(), 3u);
        double largest = 0;
        for (int s = 0; s < 3; ++s) {
            // Series s comes from grid row s + 1, the row under the header row. Its points come
            // from group columns 1 to GroupColumnCount, labelled by header row 0.
            EXPECT_EQ(c.series[std::size_t(s)].title, g.cell(s + 1, 0));
            ASSERT_EQ(int(c.series[std::size_t(s)].points.size()), GroupColumnCount);
            for (int p = 0; p < GroupColumnCount; ++p) {
                const ChartPoint &pt = c.series[std::size_t(s)].points[std::size_t(p)];
                EXPECT_EQ(pt.label, g.cell(0, p + 1));
                // The cell's "%" is chopped and the rest read with the default locale, as
                // ChartCellValue reads it.
                QString text = g.cell(s + 1, p + 1);
                EXPECT_TRUE(text.endsWith(QLatin1Char('%')));
                text.chop(1);
                bool ok = false;
                EXPECT_DOUBLE_EQ(pt.value, QLocale().toDouble(text, &ok)); // the table's own locale
                EXPECT_TRUE(ok) << text.toStdString();
                largest = std::max(largest, pt.value);
            }
        }
        EXPECT_GT(largest, 0);
        // This is the value axis rule from the unit tests: the maximum is 1.1 times the largest
        // charted value.
        EXPECT_NEAR(c.leftAxis.maximum, 1.1 * largest, 1e-9);
        EXPECT_TRUE(FormatAxisValue(10, c.leftAxis.valueFormat).endsWith(QLatin1Char('%')));
        EXPECT_FALSE(c.view3D.enabled);
        // The first bar of the first series stands in the picture with its colour.
        const QImage picture = dlg->BarChart->grab().toImage();
        // The layout is recomputed at the widget's size to find the rectangle of the first series'
        // first bar in the grabbed picture.
        const BarChartLayout l = LayoutBarChart(c, dlg->BarChart->size());
        const QRectF bar = l.barRect(0, 3, 0, c.series[0].points[0].value, c.view3D.barWidthPercent);
        // Bars 4 pixels high or less are not sampled. Masking with 0xFFFFFF compares only the red,
        // green and blue, not alpha.
        if (bar.height() > 4) {
            EXPECT_EQ(picture.pixel(bar.center().toPoint()) & 0xFFFFFF, SeriesColor(c, 0).rgb() & 0xFFFFFF);
        }
        testutil::grabIfAsked(*dlg, QStringLiteral("frequency-chart-bars"));
        // The bars in 3D, one series behind the other, and back to 2D.
        QTest::mouseClick(dlg->View3Dbtn, Qt::LeftButton);
        ASSERT_TRUE(dlg->chart().view3D.enabled);
        // The 3D picture must differ from the 2D one taken above.
        EXPECT_NE(dlg->BarChart->grab().toImage(), picture);
        testutil::grabIfAsked(*dlg, QStringLiteral("frequency-chart-bars-3d"));
        QTest::mouseClick(dlg->View3Dbtn, Qt::LeftButton);
        ASSERT_FALSE(dlg->chart().view3D.enabled);

        // Lines, then 3D.
        QTest::mouseClick(dlg->AsLineChart, Qt::LeftButton);
        EXPECT_EQ(dlg->chart().kind, ChartKind::Line);
        // Lines widen the bottom axis by min(1, 0.025 × (groups − 1)). For example, 5 groups start
        // the axis at −0.1.
        EXPECT_NEAR(dlg->chart().bottomAxis.minimum, -std::min(1.0, 0.025 * (GroupColumnCount - 1)), 1e-12);
        QTest::mouseClick(dlg->View3Dbtn, Qt::LeftButton);
        EXPECT_TRUE(dlg->chart().view3D.enabled);
        // Dragged a quarter of the width to the right and a fifth of the height up.
        const QSize size = dlg->BarChart->size();
        // The drag starts at the centre. Rotation grows by the horizontal share of the width ×
        // 100, and elevation by the upward share of the height × 100. For example, a width of 800
        // drags 200 pixels, giving 341 + 25 = 366. A height of 500 drags 100 pixels up, giving 344
        // + 20 = 364.
        const QPoint from(size.width() / 2, size.height() / 2);
        const QPoint to = from + QPoint(size.width() / 4, -size.height() / 5);
        drag(dlg->BarChart, from, to);
        EXPECT_EQ(dlg->chart().view3D.rotation,
                  341 + int(std::lround(double(to.x() - from.x()) / size.width() * 100)));
        EXPECT_EQ(dlg->chart().view3D.elevation,
                  344 + int(std::lround(double(from.y() - to.y()) / size.height() * 100)));
        testutil::grabIfAsked(*dlg, QStringLiteral("frequency-chart-lines-3d"));

        // Options: the left axis maximum typed, the legend moved to the right, then closed.
        onNextDialog([&](QDialog *o) {
            auto *options = qobject_cast<TChartOptions *>(o);
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->windowTitle(), QStringLiteral("Chart options"));
            EXPECT_TRUE(options->View3DPage->isEnabled());
            // Focus plus select all makes the typed "120" replace the field instead of adding to
            // it.
            options->MaxX->setFocus();
            options->MaxX->selectAll();
            QTest::keyClicks(options->MaxX, QStringLiteral("120"));
            QTest::mouseClick(options->LegendRight, Qt::LeftButton);
            // Choosing the right-hand legend sets the offset to 10, which the chart later keeps as
            // legendOffset.
            EXPECT_EQ(options->TopPos->value(), 10);
            testutil::grabIfAsked(*options, QStringLiteral("frequency-chart-options"));

            // The 3D page's perspective typed in: the chart takes it and its picture changes.
            const QImage before = dlg->BarChart->grab().toImage();
            options->Pages->setCurrentWidget(options->View3DPage);
            options->Perspective->setFocus();
            options->Perspective->selectAll();
            QTest::keyClicks(options->Perspective, QStringLiteral("80"));
            // The typed perspective reaches the chart while the options are still open, and the
            // chart's picture is redrawn.
            EXPECT_EQ(dlg->chart().view3D.perspective, 80);
            EXPECT_NE(dlg->BarChart->grab().toImage(), before);
            options->Orthogonal->setFocus();
            // Two presses of Space toggle the box on and off, leaving the chart orthogonal as
            // before.
            QTest::keyClick(options->Orthogonal, Qt::Key_Space);
            EXPECT_TRUE(dlg->chart().view3D.orthogonal);
            QTest::keyClick(options->Orthogonal, Qt::Key_Space);
            EXPECT_FALSE(dlg->chart().view3D.orthogonal);

            // The left title's "Font...": only its own button shows; the font dialog, modal over
            // the options, takes a larger size.
            options->Pages->setCurrentIndex(2);
            QTest::mouseClick(options->TitleLeft, Qt::LeftButton);
            EXPECT_TRUE(options->LeftFont->isVisible());
            EXPECT_FALSE(options->TopFont->isVisible());
            QFont chosen;
            // pickFont must be called before the Font button is clicked, since it answers the next
            // modal QFontDialog. It keeps the font as the dialog reports it, because the dialog
            // may adjust a requested size.
            auto pickFont = [&chosen](int pointSize) {
                testutil::onNextModal<QFontDialog>([&chosen, pointSize](QFontDialog *fonts) {
                    ASSERT_NE(fonts, nullptr);
                    EXPECT_TRUE(fonts->testOption(QFontDialog::DontUseNativeDialog));
                    QFont larger = fonts->currentFont();
                    larger.setPointSize(pointSize);
                    fonts->setCurrentFont(larger);
                    chosen = fonts->currentFont();
                    EXPECT_EQ(chosen.pointSize(), pointSize);
                    auto *buttons = fonts->findChild<QDialogButtonBox *>();
                    ASSERT_NE(buttons, nullptr);
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                });
            };
            pickFont(20);
            QTest::mouseClick(options->LeftFont, Qt::LeftButton);
            // The axis keeps the font as QFont::toString text, and AxisTitleFont turns that text
            // back into the same font.
            EXPECT_EQ(AxisTitleFont(dlg->chart().leftAxis).toString(), chosen.toString());
            EXPECT_EQ(dlg->chart().leftAxis.titleFont, chosen.toString());
            // The chart title's font, then the plot starts lower in the window's chart.
            const double plotTop = LayoutBarChart(dlg->chart(), dlg->BarChart->size()).plot.top();
            QTest::mouseClick(options->TitleTop, Qt::LeftButton);
            EXPECT_TRUE(options->TopFont->isVisible());
            pickFont(28);
            QTest::mouseClick(options->TopFont, Qt::LeftButton);
            EXPECT_EQ(ChartTitleFont(dlg->chart()).toString(), chosen.toString());
            EXPECT_GT(LayoutBarChart(dlg->chart(), dlg->BarChart->size()).plot.top(), plotTop + 10);
            testutil::grabIfAsked(*options, QStringLiteral("frequency-chart-options-titles"));
            QTest::mouseClick(options->CloseBtn, Qt::LeftButton);
        });
        QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
        // After the options close, the chart keeps the typed maximum, the legend place and offset,
        // and both fonts.
        EXPECT_EQ(dlg->chart().leftAxis.maximum, 120);
        EXPECT_EQ(dlg->chart().legendAlignment, LegendAlignment::Right);
        EXPECT_EQ(dlg->chart().legendOffset, 10);
        EXPECT_FALSE(dlg->chart().titleFont.isEmpty());
        EXPECT_FALSE(dlg->chart().leftAxis.titleFont.isEmpty());

        // Saved as a chart file, exchanged, then opened again: the saved chart comes back.
        const ChartData saved = dlg->chart();
        prompts->fileAnswers = {chartFile};
        QTest::mouseClick(dlg->SpeedButton2, Qt::LeftButton);
        ASSERT_TRUE(QFile::exists(chartFile)) << prompts->errors.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(LoadChartFile(chartFile), saved);
        // Switch exchanges codes and groups, giving one series per group with 3 points each, and
        // EDUCATION as the legend heading.
        QTest::mouseClick(dlg->Switch, Qt::LeftButton);
        EXPECT_EQ(int(dlg->chart().series.size()), GroupColumnCount);
        EXPECT_EQ(dlg->chart().series[0].points.size(), 3u);
        EXPECT_EQ(dlg->chart().rightAxis.title, QStringLiteral("EDUCATION"));
        // SpeedButton4 opens the saved file. The chart returns to the saved, unexchanged state,
        // including its line kind and the line button.
        prompts->fileAnswers = {chartFile};
        QTest::mouseClick(dlg->SpeedButton4, Qt::LeftButton);
        EXPECT_EQ(dlg->chart(), saved);
        EXPECT_TRUE(dlg->AsLineChart->isChecked());
        checked = true;
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(freq->ChartBtn, Qt::LeftButton);
    EXPECT_TRUE(checked);

    // The line choice is kept for the next chart.
    bool again = false;
    // A second chart opens as lines with 3D off, so the line choice carries over while 3D does
    // not.
    onNextDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<TGraphDlg *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->AsLineChart->isChecked());
        EXPECT_EQ(dlg->chart().kind, ChartKind::Line);
        EXPECT_FALSE(dlg->chart().view3D.enabled);
        again = true;
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(freq->ChartBtn, Qt::LeftButton);
    EXPECT_TRUE(again);
}

// R's ca on the sample's code frequency by EDUCATION (tools/refgen/correspondence_refs.R).
struct SampleReference {
    // The eigenvalues per axis, and each code's coordinates per axis keyed by code name.
    std::vector<double> eigenvalues;
    std::map<QString, std::vector<double>> codes;
};

// Only "eig,<values…>" lines and "row,<name>,<coordinates…>" lines are read, and other lines are
// skipped. A missing file gives an empty reference, which the test's size check catches.
SampleReference readSampleReference()
{
    SampleReference ref;
    std::ifstream in(std::string(CORVANEL_FIXTURES) + "/correspondence/ca_sample_education.csv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ','))
            f.push_back(field);
        if (f.size() > 1 && f[0] == "eig")
            for (std::size_t k = 1; k < f.size(); ++k)
                ref.eigenvalues.push_back(number(f[k]));
        if (f.size() > 2 && f[0] == "row")
            for (std::size_t k = 2; k < f.size(); ++k)
                ref.codes[QString::fromStdString(f[1])].push_back(number(f[k]));
    }
    return ref;
}

// In French the counts are labelled as counts on the value axis, the percentages as percentages.
TEST_F(ChartWindows, InFrenchTheValueAxisFollowsTheDisplayNotTheLanguage)
{
    // Display 0 is the count and display 2 a percentage. Only the count should lack "%" on the
    // value axis.
    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    const QStringList displays = DisplayModeNames(CountMode::Frequency);
    // The display names are in French, so the axis format cannot be matched on the English word
    // "Count".
    ASSERT_NE(displays[0], QStringLiteral("Count")); // the display names are French
    for (int display : {0, 2}) {
        tabulate(QStringLiteral("EDUCATION"), displays[display]);
        selectRows({1, 2});
        bool seen = false;
        onNextDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TGraphDlg *>(d);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            const QString label = FormatAxisValue(10, dlg->chart().leftAxis.valueFormat);
            EXPECT_EQ(label.endsWith(QLatin1Char('%')), display != 0) << label.toStdString();
            testutil::grabIfAsked(*dlg, QStringLiteral("frequency-chart-french-%1").arg(display));
            // Rejecting closes the chart without OK, so the next display starts from the frequency
            // window.
            dlg->reject();
        });
        QTest::mouseClick(freq->ChartBtn, Qt::LeftButton);
        EXPECT_TRUE(seen) << display;
    }
    UiLanguage::activate(UiLanguage::English);
}

TEST_F(ChartWindows, CorrespondenceAnalysisAgreesWithRAndDrawsItsMaps)
{
    tabulate(QStringLiteral("EDUCATION"), QStringLiteral("Count"));
    ASSERT_TRUE(freq->PCOBtn->isEnabled());
    const SampleReference ref = readSampleReference();
    // The reference has two axes, matching the two expected from this table.
    ASSERT_EQ(ref.eigenvalues.size(), 2u);
    bool checked = false;
    onNextDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<TPcoDLG *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("CORRESPONDENCE ANALYSIS: Code frequency"));
        const CorrespondenceResult &r = dlg->result();
        EXPECT_EQ(r.axisCount, 2);
        ASSERT_EQ(r.eigenvalues.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(r.eigenvalues[k], ref.eigenvalues[k], 1e-12);
        // Code coordinates by name, one sign per axis.
        for (int a = 0; a < 2; ++a) {
            double dot = 0;
            for (int c = 0; c < int(TableCodeNames.size()); ++c)
                dot += r.codeCoordinates[std::size_t(c)][std::size_t(a)] *
                       ref.codes.at(TableCodeNames[c])[std::size_t(a)];
            for (int c = 0; c < int(TableCodeNames.size()); ++c)
                EXPECT_NEAR(r.codeCoordinates[std::size_t(c)][std::size_t(a)],
                            (dot < 0 ? -1 : 1) * ref.codes.at(TableCodeNames[c])[std::size_t(a)], 1e-9);
        }
        // Two axes: no 3D page and no choice of axes; the statistics page shows the tables.
        EXPECT_FALSE(dlg->PageControl1->isTabVisible(dlg->PageControl1->indexOf(dlg->Page3D)));
        EXPECT_FALSE(dlg->WhichAxis->isVisible());
        const QString stats = dlg->Memo1->toPlainText();
        EXPECT_TRUE(stats.contains(QStringLiteral("EIGENVALUES")));
        // The first eigenvalue must appear formatted as "%12.3f" in the statistics text.
        EXPECT_TRUE(stats.contains(QString::asprintf("%12.3f", ref.eigenvalues[0])));
        EXPECT_TRUE(stats.contains(QStringLiteral("WORDS/CATEGORIES COORDINATES")));

        // The 2D map holds every code and group; unchecking "Codes" leaves the groups.
        const int codes = int(TableCodeNames.size()), groups = int(TableGroupValues.size());
        EXPECT_EQ(int(dlg->Chart1->input.points.size()), codes + groups);
        const QRectF view = dlg->Chart1->input.view;
        EXPECT_TRUE(view.contains(QPointF(0, 0)));
        testutil::grabIfAsked(*dlg, QStringLiteral("correspondence-map"));
        // Unchecking Codes drops the code points. Checking it again restores all points.
        QTest::mouseClick(dlg->Codes2D, Qt::LeftButton);
        EXPECT_EQ(int(dlg->Chart1->input.points.size()), groups);
        QTest::mouseClick(dlg->Codes2D, Qt::LeftButton);
        EXPECT_EQ(int(dlg->Chart1->input.points.size()), codes + groups);
        // Zoom In: a dragged rectangle becomes the view; Zoom Reset brings the whole map back.
        QTest::mouseClick(dlg->Zoom2DBtn, Qt::LeftButton);
        const QSize size = dlg->Chart1->size();
        drag(dlg->Chart1, QPoint(size.width() / 4, size.height() / 4),
             QPoint(size.width() / 2, size.height() / 2));
        EXPECT_LT(dlg->Chart1->input.view.width(), view.width() / 2);
        // Resize2D restores the very same view rectangle, not a recomputed one.
        QTest::mouseClick(dlg->Resize2D, Qt::LeftButton);
        EXPECT_EQ(dlg->Chart1->input.view, view);
        dlg->PageControl1->setCurrentWidget(dlg->PageStats);
        testutil::grabIfAsked(*dlg, QStringLiteral("correspondence-statistics"));
        checked = true;
        QTest::mouseClick(dlg->BitBtn4, Qt::LeftButton);
    });
    QTest::mouseClick(freq->PCOBtn, Qt::LeftButton);
    EXPECT_TRUE(checked);
}

TEST_F(ChartWindows, CorrespondenceMapIn3DTurnsByHandAndByItself)
{
    // Code frequency by case gives no map; by AGE the table has enough groups for three axes.
    tabulate(QStringLiteral("AGE"), QStringLiteral("Count"));
    ASSERT_GE(TableCodeNames.size(), 4);
    ASSERT_GE(TableGroupValues.size(), 4);
    bool checked = false;
    onNextDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<TPcoDLG *>(d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->axisCount(), 3);
        EXPECT_TRUE(dlg->PageControl1->isTabVisible(dlg->PageControl1->indexOf(dlg->Page3D)));
        EXPECT_TRUE(dlg->WhichAxis->isVisible());
        // Axis 2 vs Axis 3 puts each code at its second and third coordinates.
        choose(dlg->WhichAxis, QStringLiteral("Axis 2 vs Axis 3"));
        const MapChartPoint &first = dlg->Chart1->input.points.at(0);
        EXPECT_DOUBLE_EQ(first.x, dlg->result().codeCoordinates[0][1]);
        EXPECT_DOUBLE_EQ(first.y, dlg->result().codeCoordinates[0][2]);

        dlg->PageControl1->setCurrentWidget(dlg->Page3D);
        MapView *map = dlg->Chart2;
        // The drag moves left a fifth of the width and down a tenth of the height. For example, a
        // width of 600 drags −120, giving rotation −20, and a height of 400 drags 40 down, giving
        // elevation −10.
        const double rotation = map->input.rotation, elevation = map->input.elevation;
        const QSize size = map->size();
        const QPoint from(size.width() / 2, size.height() / 2),
            to = from + QPoint(-size.width() / 5, size.height() / 10);
        drag(map, from, to);
        EXPECT_EQ(map->input.rotation, rotation + std::round(double(to.x() - from.x()) / size.width() * 100));
        EXPECT_EQ(map->input.elevation,
                  elevation + std::round(double(from.y() - to.y()) / size.height() * 100));
        // Codes unchecked: their labels go, the scaling stays.
        const auto before = map->input.points.size();
        QTest::mouseClick(dlg->Codes3D, Qt::LeftButton);
        EXPECT_EQ(map->input.points.size(), before);
        EXPECT_TRUE(map->input.points.front().label.isEmpty());
        QTest::mouseClick(dlg->Codes3D, Qt::LeftButton);
        testutil::grabIfAsked(*dlg, QStringLiteral("correspondence-3d"));
        // Animated: each tick moves rotation and elevation one step from where they were.
        QTest::mouseClick(dlg->AnimateBtn, Qt::LeftButton);
        // The timer slot is called directly five times instead of waiting for ticks. Each call
        // moves rotation and elevation by one, so both change by 5 in all.
        const double r0 = map->input.rotation, e0 = map->input.elevation;
        for (int i = 0; i < 5; ++i)
            dlg->Timer1Timer();
        EXPECT_EQ(std::abs(map->input.rotation - r0), 5);
        EXPECT_EQ(std::abs(map->input.elevation - e0), 5);
        // The second click stops the animation, leaving the timer inactive.
        QTest::mouseClick(dlg->AnimateBtn, Qt::LeftButton);
        EXPECT_FALSE(dlg->Timer1->isActive());
        checked = true;
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(freq->PCOBtn, Qt::LeftButton);
    EXPECT_TRUE(checked);
}

} // namespace

// In French the chart's title and legend heading and the correspondence window's caption are
// French, like the texts of the frequency window they come from.
TEST_F(ChartWindows, ChartAndCorrespondenceTitlesFollowTheInterfaceLanguage)
{
    UiLanguage::activate(UiLanguage::French);
    QCoreApplication::processEvents();
    // The names are looked up in the "CodeFrequency" context. The assert proves French is really
    // active, so the checks below test French texts.
    const QString columnPercent = QCoreApplication::translate("CodeFrequency", "Column percent");
    const QString count = QCoreApplication::translate("CodeFrequency", "Count");
    ASSERT_NE(columnPercent, QStringLiteral("Column percent"));
    tabulate(QStringLiteral("EDUCATION"), columnPercent);
    selectRows({1, 2});
    bool charted = false;
    onNextDialog([&](QDialog *d) {
        auto *dlg = qobject_cast<TGraphDlg *>(d);
        ASSERT_NE(dlg, nullptr);
        const ChartData &c = dlg->chart();
        // The French title follows "<display> de <count> par <variable>", with the count text
        // taken from the window's own list.
        EXPECT_EQ(c.title, QStringList{columnPercent + QStringLiteral(" de ") +
                                       freq->CountList->currentText() + QStringLiteral(" par EDUCATION")});
        EXPECT_EQ(c.rightAxis.title, QString::fromUtf8("Cat\u00e9gories"));
        charted = true;
        d->reject();
    });
    QTest::mouseClick(freq->ChartBtn, Qt::LeftButton);
    EXPECT_TRUE(charted);

    // The correspondence window is opened from the Count display, as in the English correspondence
    // test.
    choose(freq->DisplayList, count);
    bool mapped = false;
    onNextDialog([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(),
                  QString::fromUtf8("ANALYSE DES CORRESPONDANCES : ") + freq->CountList->currentText());
        mapped = true;
        d->reject();
    });
    QTest::mouseClick(freq->PCOBtn, Qt::LeftButton);
    EXPECT_TRUE(mapped);
    // English is restored so the fixture's later tests compare English texts.
    UiLanguage::activate(UiLanguage::English);
    QCoreApplication::processEvents();
}

// The chart, its options and the correspondence analysis, each with its result showing, follow a
// switch to French at run time and show every text whole at a size that fits 1024 x 768, in both
// languages; the chart's headings and the correspondence caption change with them.
TEST_F(ChartWindows, WindowsWholeInBothLanguages)
{
    // The two variable names, the grid's header row and its first column are collected as data
    // texts for every window check below.
    tabulate(QStringLiteral("EDUCATION"), QStringLiteral("Count"));
    QStringList data{QStringLiteral("EDUCATION"), QStringLiteral("INTERVIEW")};
    for (int c = 0; c < freq->grid()->columns(); ++c)
        data << freq->grid()->cell(0, c);
    for (int r = 1; r < freq->grid()->rows(); ++r)
        data << freq->grid()->cell(r, 0);
    // pagesOf returns a stepper for one tab widget. Given a page index, it shows the first visible
    // tab at or after that index and returns true, or returns false once past the last tab. For
    // example, with tab 1 hidden, page 1 shows tab 2, and page 3 gives false.
    const auto pagesOf = [](QTabWidget *tabs) {
        return [tabs](int page) {
            while (page < tabs->count() && !tabs->isTabVisible(page))
                ++page;
            if (page >= tabs->count())
                return false;
            tabs->setCurrentIndex(page);
            return true;
        };
    };
    // Each window is named for the trace, opened by its button and checked by its own function
    // while the dialog is up.
    struct Row {
        const char *name;
        QPushButton *button;
        std::function<void(QDialog *)> check;
    };
    const std::vector<Row> windows{
        {"frequency-chart", freq->ChartBtn,
         [&](QDialog *d) {
             auto *dlg = qobject_cast<TGraphDlg *>(d);
             ASSERT_NE(dlg, nullptr);
             // The chart's title and legend heading are drawn, not widgets, so they are handed to
             // the check as named texts to compare.
             analysistest::WindowCheck check{data, {}, [dlg] {
                                                 QMap<QString, QString> drawn;
                                                 drawn.insert("chart:title", dlg->chart().title.join(' '));
                                                 drawn.insert("chart:right", dlg->chart().rightAxis.title);
                                                 return drawn;
                                             }};
             analysistest::expectWholeInBothLanguages(dlg, "frequency-chart", check);
             bool options = false;
             onNextDialog([&](QDialog *o) {
                 auto *w = qobject_cast<TChartOptions *>(o);
                 ASSERT_NE(w, nullptr);
                 // The options dialog is checked from inside the chart, stepping through its pages
                 // with pagesOf.
                 analysistest::expectWholeInBothLanguages(w, "chart-options", {data, pagesOf(w->Pages), {}});
                 options = true;
                 QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
             });
             QTest::mouseClick(dlg->SpeedButton1, Qt::LeftButton);
             EXPECT_TRUE(options);
         }},
        {"correspondence", freq->PCOBtn,
         [&](QDialog *d) {
             auto *dlg = qobject_cast<TPcoDLG *>(d);
             ASSERT_NE(dlg, nullptr);
             // The statistics' headings: the tables' titles and column headings.
             const auto headings = [dlg] {
                 QMap<QString, QString> drawn;
                 const QStringList lines = dlg->Memo1->toPlainText().split('\n');
                 for (int i = 0; i < lines.size(); ++i)
                     if (i + 1 < lines.size() && lines[i + 1].trimmed().startsWith('-'))
                         drawn.insert(QStringLiteral("statistics:%1").arg(i), lines[i]);
                     else if (!lines[i].isEmpty() && lines[i] == lines[i].toUpper() &&
                              lines[i].at(0).isLetter())
                         drawn.insert(QStringLiteral("statistics:%1").arg(i), lines[i]);
                 return drawn;
             };
             // At least five headings must be found before the language check runs.
             ASSERT_GE(headings().size(), 5);
             analysistest::expectWholeInBothLanguages(dlg, "correspondence",
                                                      {data, pagesOf(dlg->PageControl1), headings});
             // After the check, the caption reads the English text again.
             EXPECT_EQ(dlg->windowTitle(), QStringLiteral("CORRESPONDENCE ANALYSIS: Code frequency"));
         }},
    };
    // Rows 1 to 3 are selected again before each window, and "ran" proves that its check ran
    // before the dialog was rejected.
    for (const Row &row : windows) {
        SCOPED_TRACE(row.name);
        selectRows({1, 2, 3});
        bool ran = false;
        onNextDialog([&](QDialog *d) {
            row.check(d);
            ran = true;
            d->reject();
        });
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }
}
