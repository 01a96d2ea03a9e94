/*
 * Builds the frequency chart window around a BarChartView whose ChartData is the one state that
 * every button edits in place and then repaints. ChartBtnClick turns the selected rows of the code
 * frequency grid into a FrequencyChartInput, builds the chart and gives the dialog a heading
 * source. After a language switch, showHeadings rebuilds the headings from that source and
 * replaces only the titles the user has left unchanged. The style buttons, the exchange and the 3D
 * button all end in apply3D, which copies the 3D button's state into the data before redrawing.
 * While 3D is on, an event filter on the view turns mouse drags into rotation and elevation.
 */
#include "analysis/freqchart/ui/GraphDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/freqchart/FreqChart.h"
#include "analysis/freqchart/ui/BarChartView.h"
#include "analysis/freqchart/ui/ChartEditor.h"
#include "analysis/freqchart/ui/ChartOptionsDlg.h"
#include "analysis/frequency/CodeFrequency.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "platform/charts/BarChart.h"
#include "platform/charts/ChartFile.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/output/ui/OutputServices.h"
#include "workspace/program/ProgramOptions.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include <cmath>

namespace corvanel
{

namespace
{

// The folder the last chart was opened from, shared by every chart window for the rest of the run;
// it stays empty until a load succeeds.
QString &lastChartFolder()
{
    static QString folder;
    return folder;
}

} // namespace

TGraphDlg::TGraphDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GraphDlg"));
    texts = new LiveTexts(this);
    texts->add([=, this] { setWindowTitle(tr("Chart")); });
    BarChart = new BarChartView(this);
    // The dialog watches the view's mouse events so that dragging can turn the 3D view; see
    // eventFilter.
    BarChart->installEventFilter(this);

    AsBarChart = new QRadioButton(this);
    texts->add([=, this] { AsBarChart->setText(tr("Barchart")); });
    AsBarChart->setObjectName(QStringLiteral("AsBarChart"));
    AsBarChart->setChecked(true);
    AsLineChart = new QRadioButton(this);
    texts->add([=, this] { AsLineChart->setText(tr("Line chart")); });
    AsLineChart->setObjectName(QStringLiteral("AsLineChart"));
    // Both style buttons take part in the saved form state, which FormActivate restores and done
    // saves.
    MarkForState(AsLineChart);
    MarkForState(AsBarChart);
    View3Dbtn = new QToolButton(this);
    View3Dbtn->setObjectName(QStringLiteral("View3Dbtn"));
    texts->add([=, this] { View3Dbtn->setText(tr("3D View")); });
    View3Dbtn->setCheckable(true);
    Switch = new QPushButton(this);
    texts->add([=, this] { Switch->setText(tr("Exchange variables")); });
    Switch->setObjectName(QStringLiteral("Switch"));
    SpeedButton1 = new QPushButton(this);
    texts->add([=, this] { SpeedButton1->setText(tr("Edit chart")); });
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    CopyChart = new QPushButton(this);
    texts->add([=, this] { CopyChart->setText(tr("Copy to clipboard")); });
    CopyChart->setObjectName(QStringLiteral("CopyChart"));
    CopyMenu = new QMenu(this);
    CopyMenu->setObjectName(QStringLiteral("CopyMenu"));
    texts
        ->action(
            CopyMenu, [] { return tr("Copy as bitmap"); }, this, &TGraphDlg::CopyAsBitmap)
        ->setObjectName("Copyasbitmap1");
    texts
        ->action(
            CopyMenu, [] { return tr("Copy as Metafile"); }, this, &TGraphDlg::CopyAsMetafile)
        ->setObjectName("CopyasMetafile1");
    SpeedButton2 = new QPushButton(this);
    texts->add([=, this] { SpeedButton2->setText(tr("Save chart")); });
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton4 = new QPushButton(this);
    texts->add([=, this] { SpeedButton4->setText(tr("Open chart")); });
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    HelpBtn = new QPushButton(this);
    texts->add([=, this] { HelpBtn->setText(tr("Print chart")); });
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    OKBtn = new QPushButton(this);
    texts->add([=, this] { OKBtn->setText(tr("Close")); });
    OKBtn->setObjectName(QStringLiteral("OKBtn"));

    auto *tools = new QHBoxLayout;
    tools->addWidget(AsBarChart);
    tools->addWidget(AsLineChart);
    tools->addWidget(View3Dbtn);
    tools->addWidget(Switch);
    tools->addWidget(SpeedButton1);
    tools->addStretch(1);
    // What is done with the chart goes below it, so that both rows fit a small screen in any
    // language.
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(CopyChart);
    actions->addWidget(SpeedButton2);
    actions->addWidget(SpeedButton4);
    actions->addWidget(HelpBtn);
    actions->addWidget(OKBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(BarChart, 1);
    layout->addLayout(actions);
    resize(820, 560);

    connect(AsBarChart, &QRadioButton::clicked, this, &TGraphDlg::AsBarChartClick);
    connect(AsLineChart, &QRadioButton::clicked, this, &TGraphDlg::AsLineChartClick);
    connect(View3Dbtn, &QToolButton::clicked, this, &TGraphDlg::View3DbtnClick);
    connect(Switch, &QPushButton::clicked, this, &TGraphDlg::SwitchClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TGraphDlg::SpeedButton1Click);
    // The copy button only opens its menu just below itself; the two menu actions do the copying.
    connect(CopyChart, &QPushButton::clicked, this,
            [this] { CopyMenu->popup(CopyChart->mapToGlobal(QPoint(0, CopyChart->height()))); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TGraphDlg::SpeedButton2Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TGraphDlg::SpeedButton4Click);
    connect(HelpBtn, &QPushButton::clicked, this, &TGraphDlg::HelpBtnClick);
    // Close ends with result 1 through done, which saves the form state first.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    // Until followHeadings has given a source, showHeadings returns at once, so this does nothing
    // for a chart without one.
    texts->later([this] { showHeadings(); });
}

TGraphDlg::~TGraphDlg() = default;

const ChartData &TGraphDlg::chart() const
{
    return BarChart->data();
}

// Replaces the whole chart and brings the 3D button in line with it, so the next apply3D keeps the
// chart's 3D setting instead of overwriting it.
void TGraphDlg::setChart(const ChartData &chart)
{
    BarChart->setData(chart);
    View3Dbtn->setChecked(chart.view3D.enabled);
}

// Records the source's current output as the headings now shown; showHeadings compares against it
// to find titles the user has edited, so the chart's titles must come from the same source, as
// they do in ChartBtnClick.
void TGraphDlg::followHeadings(std::function<ChartData()> headings)
{
    m_headings = std::move(headings);
    m_shownHeadings = m_headings();
}

void TGraphDlg::showHeadings()
{
    if (!m_headings)
        return;
    // Headings the user has not changed take the words of the language.
    const ChartData fresh = m_headings();
    ChartData &now = BarChart->data();
    // Example: the shown title was "Percent" and the chart still says "Percent", so it takes the
    // new language's text; a title the user typed stays as it is.
    if (now.title == m_shownHeadings.title)
        now.title = fresh.title;
    for (auto [axis, was, next] :
         {std::tuple{&now.leftAxis, &m_shownHeadings.leftAxis, &fresh.leftAxis},
          std::tuple{&now.bottomAxis, &m_shownHeadings.bottomAxis, &fresh.bottomAxis},
          std::tuple{&now.rightAxis, &m_shownHeadings.rightAxis, &fresh.rightAxis}})
        if (axis->title == was->title)
            axis->title = next->title;
    // The new words become the baseline, so the next switch compares against what is now on
    // screen.
    m_shownHeadings = fresh;
    BarChart->update();
}

void TGraphDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show restores the saved state, so showing the dialog again does not undo the
    // user's changes.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TGraphDlg::FormActivate()
{
    RestoreFormState(this);
    // Restoring only checks the button; a restored line style is applied to the chart data here by
    // running its click handler.
    if (AsLineChart->isChecked())
        AsLineChartClick();
}

void TGraphDlg::done(int result)
{
    SaveFormState(this);
    QDialog::done(result);
}

void TGraphDlg::redraw()
{
    BarChart->update();
}

void TGraphDlg::apply3D()
{
    // Every path that changes the chart ends here, so the data's 3D flag always follows the button
    // before the repaint.
    BarChart->data().view3D.enabled = View3Dbtn->isChecked();
    redraw();
}

void TGraphDlg::AsBarChartClick()
{
    AsBarChart->setChecked(true);
    // The qualifier is needed because the member radio button AsBarChart hides the free function
    // of the same name.
    corvanel::AsBarChart(BarChart->data());
    apply3D();
}

void TGraphDlg::AsLineChartClick()
{
    AsLineChart->setChecked(true);
    corvanel::AsLineChart(BarChart->data());
    apply3D();
}

void TGraphDlg::View3DbtnClick()
{
    LogUserAction(QStringLiteral("View 3D"));
    apply3D();
}

void TGraphDlg::SwitchClick()
{
    LogUserAction(QStringLiteral("Flip axis"));
    // ExchangeSeries rewrites the data in place; apply3D then keeps the 3D flag from the button
    // and repaints.
    ExchangeSeries(BarChart->data());
    apply3D();
}

void TGraphDlg::SpeedButton1Click()
{
    LogUserAction(QStringLiteral("Edit chart"));
    // The options dialog sits in its own scope, so it is gone before the editor opens. It edits
    // the live data through the pointer and redraws through the callback, so its changes stay even
    // though only its result is read; 2 means "Advance chart editing".
    int result = 0;
    {
        TChartOptions options(this);
        options.SetChartConfig(&BarChart->data(), [this] { redraw(); });
        result = options.exec();
    }
    if (result == 2) {
        TChartEditor editor(BarChart->data(), this);
        // The editor works from a copy of the data; only an accepted edit replaces the chart, so a
        // cancel leaves it as the options dialog left it.
        if (editor.exec() == QDialog::Accepted)
            BarChart->data() = editor.result();
    }
    // The options or the editor may have changed the 3D flag, so the button is set from the data
    // here, not the data from the button.
    View3Dbtn->setChecked(BarChart->data().view3D.enabled);
    redraw();
}

void TGraphDlg::CopyAsBitmap()
{
    CopyPictureToClipboard(BarChart->picture());
}

void TGraphDlg::CopyAsMetafile()
{
    // The metafile copy hands over the SVG together with the picture.
    CopyPictureToClipboard(BarChart->picture(), BarChart->svg());
}

void TGraphDlg::SpeedButton2Click()
{
    // Saving goes through the main window; without one the button does nothing.
    if (Main)
        Main->SaveChartToDisk(BarChart, BarChart->data());
}

void TGraphDlg::SpeedButton4Click()
{
    // Start folder: the last folder a chart was opened from, else the output folder when one is
    // set, else the project folder.
    QString folder = lastChartFolder();
    if (folder.isEmpty())
        folder = !ProgramSettings.outputFolder.isEmpty() ? ProgramSettings.outputFolder : ProjectFolder;
    const QString name = Prompts::instance().openFileName(tr("Open chart"), folder,
                                                          QStringLiteral("Corvanel chart (*.LXX *.lxx)"));
    if (name.isEmpty())
        return;
    try {
        ChartData chart = LoadChartFile(name);
        // The folder is remembered only after the file has loaded, so a failed load keeps the
        // earlier start folder.
        lastChartFolder() = QFileInfo(name).absolutePath();
        setChart(chart);
        // The style buttons are set directly rather than through their click handlers, which would
        // rewrite the loaded chart.
        if (chart.kind == ChartKind::Line)
            AsLineChart->setChecked(true);
        else
            AsBarChart->setChecked(true);
        redraw();
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    }
}

void TGraphDlg::HelpBtnClick()
{
    LogUserAction(QStringLiteral("Print barchart"));
    if (!Main)
        return;
    // Printed at twice the window's size, so that text and lines stay fine on paper.
    const QSize size = BarChart->size() * 2;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.scale(2, 2);
        DrawBarChart(p, BarChart->data(), BarChart->size());
    }
    Main->PrintPreviewGraphic(picture);
}

bool TGraphDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The view's mouse events are taken over only while 3D is on; in 2D they all go to the default
    // handling.
    if (watched == BarChart && BarChart->data().view3D.enabled) {
        ChartView3D &v = BarChart->data().view3D;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            m_dragging = true;
            m_pressAt = e->position().toPoint();
            // The angles and point at the press are kept so that each move is measured from the
            // press, not added to the last move.
            m_pressRotation = v.rotation;
            m_pressElevation = v.elevation;
            return true;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                auto *e = static_cast<QMouseEvent *>(event);
                const QPoint at = e->position().toPoint();
                // Example: dragging right across the whole width of the view adds 100 to the
                // rotation and half the width adds 50; an upward drag raises the elevation because
                // y is taken press minus now. max(1, …) keeps a zero-sized view from dividing by
                // zero.
                v.rotation =
                    m_pressRotation +
                    int(std::lround(double(at.x() - m_pressAt.x()) / std::max(1, BarChart->width()) * 100));
                v.elevation =
                    m_pressElevation +
                    int(std::lround(double(m_pressAt.y() - at.y()) / std::max(1, BarChart->height()) * 100));
                redraw();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChartBtnClick(TCodeFreqDlg &from)
{
    // The returned row numbers are grid rows less one, since grid row 0 holds the group headers
    // and column 0 the codes.
    const QList<int> rows = from.selectedCodeRows();
    if (rows.isEmpty()) {
        Prompts::instance().messageBox(TGraphDlg::tr("Please select rows to chart"));
        return;
    }
    TGraphDlg dlg(&from);
    LogUserAction(QStringLiteral("Chart freq"));
    const ResultTable &grid = *from.grid();
    FrequencyChartInput in;
    in.display = from.DisplayList->currentText();
    // Percentages unless the display list stands on its count entry.
    in.percentages = from.DisplayList->currentIndex() != int(DisplayMode::Count);
    in.count = from.CountList->currentText();
    in.variable = from.VarList->currentText();
    // Group columns 1 through GroupColumnCount, cut off at the grid's width; the same bound is
    // used for the headers and for each row's cells so that they line up.
    for (int c = 1; c <= GroupColumnCount && c < grid.columns(); ++c)
        in.headers.append(grid.cell(0, c));
    for (int r : rows) {
        in.codes.append(grid.cell(r + 1, 0));
        QStringList cells;
        for (int c = 1; c <= GroupColumnCount && c < grid.columns(); ++c)
            cells.append(grid.cell(r + 1, c));
        in.cells.push_back(cells);
    }
    dlg.setChart(BuildFrequencyChart(in));
    // The display and count named again in the language, by their places in the lists.
    const int display = from.DisplayList->currentIndex(), count = from.CountList->currentIndex();
    dlg.followHeadings([in, display, count]() mutable {
        in.display = DisplayModeNames(CountMode(count)).value(display);
        in.count = CountModeNames().value(count);
        return BuildFrequencyChart(in);
    });
    // The button starts unchecked; the data's own 3D flag follows it only at the next apply3D.
    dlg.View3Dbtn->setChecked(false);
    dlg.exec();
}

} // namespace corvanel
