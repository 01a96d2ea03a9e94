/*
 * Runs a correspondence analysis on a code-by-group table and shows it on three tabs: a 2D map, a
 * 3D map and the text statistics. On the first show, Button1Click copies the table into a matrix,
 * runs the analysis and fills both maps from the code and group coordinates. Redraw2D records a
 * data range, and Rescale2D turns that range into the 2D view. Each map has its own series looks
 * (title, colour, visible, deleted), and drawing, editing, saving and the language refresh all
 * share them. Mouse input on both charts goes through eventFilter, which rotates or zooms the 3D
 * map and rubber-band zooms the 2D map, while a timer can wobble the 3D view.
 */
#include "analysis/correspondence/ui/PcoDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/correspondence/ui/MapView.h"
#include "analysis/freqchart/ui/ChartEditor.h"
#include "analysis/frequency/CodeFrequency.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "platform/charts/ChartData.h"
#include "store/base/Prompts.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/output/ui/OutputServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvanel
{

namespace
{

// These are the starting colours of the codes and groups series; the chart editor can replace them
// per map.
const QColor kCodeColour(Qt::red);
const QColor kGroupColour(0, 0, 200);

// Creates a tool button owned by parent, with an object name and text. The checkable ones act as
// mode toggles (rotate, zoom, animate, walls).
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setCheckable(checkable);
    return b;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Check boxes start checked, so both series show until the user clears one.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(true);
    return b;
}

// Reads the coordinate of an item on a 1-based axis, or 0 when the axis is below 1, the item is
// out of range or the row is too short. For example, the row {0.4, -0.2} gives 0.4 for axis 1,
// -0.2 for axis 2 and 0 for axis 3.
double coordinate(const Matrix &m, std::size_t item, int axis)
{
    return axis >= 1 && item < m.size() && std::size_t(axis) <= m[item].size()
               ? m[item][std::size_t(axis - 1)]
               : 0.0;
}

} // namespace

// Builds the 2D, 3D and statistics pages in that order, registers each visible text with texts,
// and only then wires the signals. At that point every widget pointer the lambdas capture is
// already set.
TPcoDLG::TPcoDLG(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PcoDLG"));
    texts = new LiveTexts(this);
    texts->add([=, this] { setWindowTitle(tr("Correspondence Analysis")); });
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    CopyMenu = new QMenu(this);
    CopyMenu->setObjectName(QStringLiteral("CopyMenu"));
    // Both copy entries go through copyMap, which acts on whichever map tab is current; the
    // metafile entry also passes an SVG rendering.
    texts
        ->action(
            CopyMenu, [] { return tr("Copy as bitmap"); }, this, [this] { copyMap(false); })
        ->setObjectName("Copyasbitmap1");
    texts
        ->action(
            CopyMenu, [] { return tr("Copy as Metafile"); }, this, [this] { copyMap(true); })
        ->setObjectName("CopyasMetafile1");

    // 2D page.
    Page2D = new QWidget;
    Page2D->setObjectName(QStringLiteral("Page2D"));
    Chart1 = new MapView(Page2D);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    // The dialog watches the chart's mouse events so that eventFilter can apply the 2D zoom mode.
    Chart1->installEventFilter(this);
    Codes2D = checkBox(Page2D, "Codes2D", tr("Codes"));
    texts->add([=, this] { Codes2D->setText(tr("Codes")); });
    Groups2D = checkBox(Page2D, "Groups2D", tr("Groups"));
    texts->add([=, this] { Groups2D->setText(tr("Groups")); });
    PlotLabel = new QLabel(Page2D);
    texts->add([=, this] { PlotLabel->setText(tr("Plot:")); });
    WhichAxis = new QComboBox(Page2D);
    WhichAxis->setObjectName(QStringLiteral("WhichAxis"));
    texts->add([=, this] {
        // The item order must match the pairs table in Redraw2D: index 0 is axes 1 and 2, index 1
        // is axes 1 and 3, index 2 is axes 2 and 3.
        SetChoiceTexts(WhichAxis, {tr("Axis 1 vs Axis 2"), tr("Axis 1 vs Axis 3"), tr("Axis 2 vs Axis 3")});
    });
    Zoom2DBtn = toolButton(Page2D, "Zoom2DBtn", tr("Zoom In"), true);
    texts->add([=, this] { Zoom2DBtn->setText(tr("Zoom In")); });
    Resize2D = pushButton(Page2D, "Resize2D", tr("Zoom Reset"));
    texts->add([=, this] { Resize2D->setText(tr("Zoom Reset")); });
    CopyChart = pushButton(Page2D, "CopyChart", tr("Copy to clipboard"));
    texts->add([=, this] { CopyChart->setText(tr("Copy to clipboard")); });
    SpeedButton2 = pushButton(Page2D, "SpeedButton2", tr("Save chart"));
    texts->add([=, this] { SpeedButton2->setText(tr("Save chart")); });
    BitBtn3 = pushButton(Page2D, "BitBtn3", tr("Print"));
    texts->add([=, this] { BitBtn3->setText(tr("Print")); });
    EditChartBtn = pushButton(Page2D, "EditChartBtn", tr("Edit chart"));
    texts->add([=, this] { EditChartBtn->setText(tr("Edit chart")); });
    OKBtn = pushButton(Page2D, "OKBtn", tr("Close"));
    texts->add([=, this] { OKBtn->setText(tr("Close")); });
    auto *tools2D = new QHBoxLayout;
    for (QWidget *w :
         std::initializer_list<QWidget *>{Codes2D, Groups2D, PlotLabel, WhichAxis, Zoom2DBtn, Resize2D})
        tools2D->addWidget(w);
    tools2D->addStretch(1);
    // What is done with the map goes below it, so that both rows fit a small screen in any language.
    auto *actions2D = new QHBoxLayout;
    actions2D->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{CopyChart, SpeedButton2, BitBtn3, EditChartBtn, OKBtn})
        actions2D->addWidget(w);
    auto *layout2D = new QVBoxLayout(Page2D);
    layout2D->addLayout(tools2D);
    layout2D->addWidget(Chart1, 1);
    layout2D->addLayout(actions2D);
    texts->tab(PageControl1, Page2D, [this] { return tr("2D Map"); });

    // 3D page.
    Page3D = new QWidget;
    Page3D->setObjectName(QStringLiteral("Page3D"));
    Chart2 = new MapView(Page3D);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->installEventFilter(this);
    // Setting threeD makes MapView draw the three axis lines from axisEnds instead of the 2D
    // diagonal.
    Chart2->input.threeD = true;
    Chart2->input.style.wallsVisible = true;
    // The open hand matches RotateBtn starting checked; the rotate toggle switches between this
    // cursor and the arrow.
    Chart2->setCursor(Qt::OpenHandCursor);
    Codes3D = checkBox(Page3D, "Codes3D", tr("Codes"));
    texts->add([=, this] { Codes3D->setText(tr("Codes")); });
    Groups3D = checkBox(Page3D, "Groups3D", tr("Groups"));
    texts->add([=, this] { Groups3D->setText(tr("Groups")); });
    RotateBtn = toolButton(Page3D, "RotateBtn", tr("Rotate"), true);
    texts->add([=, this] { RotateBtn->setText(tr("Rotate")); });
    // Rotate mode is on from the start, so dragging the 3D map turns it until zoom mode is chosen.
    RotateBtn->setChecked(true);
    AnimateBtn = toolButton(Page3D, "AnimateBtn", tr("Animated rotation"), true);
    texts->add([=, this] { AnimateBtn->setText(tr("Animated rotation")); });
    CheckBox1 = toolButton(Page3D, "CheckBox1", tr("Show walls"), true);
    texts->add([=, this] { CheckBox1->setText(tr("Show walls")); });
    // Walls start shown, which matches wallsVisible being set on Chart2 above.
    CheckBox1->setChecked(true);
    Zoom3DBtn = toolButton(Page3D, "Zoom3DBtn", tr("Zoom In"), true);
    texts->add([=, this] { Zoom3DBtn->setText(tr("Zoom In")); });
    BitBtn5 = pushButton(Page3D, "BitBtn5", tr("Zoom Reset"));
    texts->add([=, this] { BitBtn5->setText(tr("Zoom Reset")); });
    CopyChart2 = pushButton(Page3D, "CopyChart2", tr("Copy to clipboard"));
    texts->add([=, this] { CopyChart2->setText(tr("Copy to clipboard")); });
    SpeedButton1 = pushButton(Page3D, "SpeedButton1", tr("Save chart"));
    texts->add([=, this] { SpeedButton1->setText(tr("Save chart")); });
    BitBtn2 = pushButton(Page3D, "BitBtn2", tr("Print"));
    texts->add([=, this] { BitBtn2->setText(tr("Print")); });
    EditChartBtn2 = pushButton(Page3D, "EditChartBtn2", tr("Edit chart"));
    texts->add([=, this] { EditChartBtn2->setText(tr("Edit chart")); });
    BitBtn1 = pushButton(Page3D, "BitBtn1", tr("Close"));
    texts->add([=, this] { BitBtn1->setText(tr("Close")); });
    auto *tools3D = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{Codes3D, Groups3D, RotateBtn, AnimateBtn, CheckBox1,
                                                       Zoom3DBtn, BitBtn5})
        tools3D->addWidget(w);
    tools3D->addStretch(1);
    auto *actions3D = new QHBoxLayout;
    actions3D->addStretch(1);
    for (QWidget *w :
         std::initializer_list<QWidget *>{CopyChart2, SpeedButton1, BitBtn2, EditChartBtn2, BitBtn1})
        actions3D->addWidget(w);
    auto *layout3D = new QVBoxLayout(Page3D);
    layout3D->addLayout(tools3D);
    layout3D->addWidget(Chart2, 1);
    layout3D->addLayout(actions3D);
    texts->tab(PageControl1, Page3D, [this] { return tr("3D Map"); });
    Timer1 = new QTimer(this);
    // Each 100 ms tick moves the rotation and the elevation one step in Timer1Timer.
    Timer1->setInterval(100);

    // Statistics page.
    PageStats = new QWidget;
    PageStats->setObjectName(QStringLiteral("PageStats"));
    Memo1 = new QPlainTextEdit(PageStats);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Read-only, unwrapped and in a fixed-width font, so statistics lines laid out with spaces
    // keep their alignment.
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SaveStats = pushButton(PageStats, "SaveStats", tr("Save"));
    texts->add([=, this] { SaveStats->setText(tr("Save")); });
    PrintDendo = pushButton(PageStats, "PrintDendo", tr("Print"));
    texts->add([=, this] { PrintDendo->setText(tr("Print")); });
    BitBtn4 = pushButton(PageStats, "BitBtn4", tr("Close"));
    texts->add([=, this] { BitBtn4->setText(tr("Close")); });
    auto *toolsStats = new QHBoxLayout;
    toolsStats->addStretch(1);
    toolsStats->addWidget(SaveStats);
    toolsStats->addWidget(PrintDendo);
    toolsStats->addWidget(BitBtn4);
    auto *layoutStats = new QVBoxLayout(PageStats);
    layoutStats->addLayout(toolsStats);
    layoutStats->addWidget(Memo1, 1);
    texts->tab(PageControl1, PageStats, [this] { return tr("Statistics"); });

    // Keeps the default titles, so the language refresh can tell untouched series titles from ones
    // the user renamed.
    m_codesTitle = tr("Categories");
    m_groupsTitle = tr("Groups");
    // Each look array is indexed by CodeSeries and GroupSeries, one array per map.
    for (SeriesLook *look : {m_looks2D, m_looks3D}) {
        look[CodeSeries] = {m_codesTitle, kCodeColour};
        look[GroupSeries] = {m_groupsTitle, kGroupColour};
    }
    // The series' titles the user kept and the statistics take the words of the language.
    texts->later([this] {
        // Only titles still equal to the old default are replaced, so a codes series renamed in
        // the editor keeps its name.
        const QString codes = tr("Categories"), groups = tr("Groups");
        for (SeriesLook *look : {m_looks2D, m_looks3D}) {
            if (look[CodeSeries].title == m_codesTitle)
                look[CodeSeries].title = codes;
            if (look[GroupSeries].title == m_groupsTitle)
                look[GroupSeries].title = groups;
        }
        m_codesTitle = codes;
        m_groupsTitle = groups;
        // Statistics are rebuilt only after a run that produced axes, using the current labels.
        if (m_result.axisCount > 0) {
            m_result.statistics = CorrespondenceStatistics(m_result, m_codeLabels, m_groupLabels);
            Memo1->setPlainText(m_result.statistics.join(QLatin1Char('\n')));
        }
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(860, 620);

    // clicked fires only on user action, so setting the boxes from code does not trigger a redraw.
    for (QCheckBox *b : {Codes2D, Groups2D})
        connect(b, &QCheckBox::clicked, this, &TPcoDLG::Redraw2D);
    for (QCheckBox *b : {Codes3D, Groups3D})
        connect(b, &QCheckBox::clicked, this, &TPcoDLG::Redraw3D);
    // Redraw2D runs first because Rescale2D fits the view to the range that Redraw2D has just
    // recomputed for the new axis pair.
    connect(WhichAxis, &QComboBox::currentIndexChanged, this, [this] {
        Redraw2D();
        Rescale2D();
    });
    connect(Resize2D, &QPushButton::clicked, this, [this] {
        Rescale2D();
        Resize2D->parentWidget()->setFocus();
    });
    connect(RotateBtn, &QToolButton::toggled, this, [this](bool on) {
        // Rotate and 3D zoom are exclusive: turning rotate on clears zoom, and the zoom toggle
        // below clears rotate.
        if (on)
            Zoom3DBtn->setChecked(false);
        Chart2->setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
    });
    connect(AnimateBtn, &QToolButton::toggled, this, [this](bool on) {
        // Animation swings around the current angles. Both offsets restart at 0, and the first
        // rotation swing reverses at 13 steps; Timer1Timer raises the limit to 25 after that.
        if (on) {
            m_pressRotation = Chart2->input.rotation;
            m_pressElevation = Chart2->input.elevation;
            m_rotationLimit = 13;
            m_rotationOffset = m_elevationOffset = 0;
            Timer1->start();
        } else {
            Timer1->stop();
        }
    });
    connect(Timer1, &QTimer::timeout, this, &TPcoDLG::Timer1Timer);
    connect(CheckBox1, &QToolButton::toggled, this, [this](bool on) {
        Chart2->input.style.wallsVisible = on;
        // Without walls the background turns white; with them it returns to the default
        // MapChartStyle background.
        Chart2->input.style.background = on ? MapChartStyle{}.background : QColor(Qt::white);
        Chart2->update();
    });
    connect(Zoom3DBtn, &QToolButton::toggled, this, [this](bool on) {
        if (on) {
            Rescale2D();
            // Entering zoom mode turns rotation off, so clicks zoom instead of starting a drag.
            RotateBtn->setChecked(false);
        }
    });
    connect(BitBtn5, &QPushButton::clicked, this, [this] {
        // Zoom Reset restores the zoom of a fresh MapChartInput and leaves rotation and elevation
        // as they are.
        Chart2->input.zoom = MapChartInput{}.zoom;
        Chart2->update();
        BitBtn5->parentWidget()->setFocus();
    });
    for (QPushButton *b : {CopyChart, CopyChart2})
        connect(b, &QPushButton::clicked, this,
                [this, b] { CopyMenu->popup(b->mapToGlobal(QPoint(0, b->height()))); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { saveMap(Chart1); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { saveMap(Chart2); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { printMap(Chart1); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { printMap(Chart2); });
    connect(EditChartBtn, &QPushButton::clicked, this, &TPcoDLG::EditChartBtnClick);
    connect(EditChartBtn2, &QPushButton::clicked, this, &TPcoDLG::EditChartBtn2Click);
    // Saves a header row, then one row per group and one per code: the label followed by each
    // coordinate to six decimals, so 0.5 becomes 0.500000. Groups come before codes.
    connect(SaveStats, &QPushButton::clicked, this, [this] {
        if (!Main)
            return;
        ResultTable table(0, 4);
        const auto add = [&table](const QStringList &row) {
            // The table starts with no rows and grows by one row for each call.
            table.setSize(table.rows() + 1, 4);
            table.setRow(table.rows() - 1, row);
        };
        add({tr("Item"), tr("Axis 1"), tr("Axis 2"), tr("Axis 3")});
        const auto rows = [&](const QStringList &labels, const Matrix &m) {
            for (std::size_t i = 0; i < m.size(); ++i) {
                QStringList row{labels.value(int(i))};
                for (double v : m[i])
                    row.append(QString::number(v, 'f', 6));
                add(row);
            }
        };
        rows(m_groupLabels, m_result.groupCoordinates);
        rows(m_codeLabels, m_result.codeCoordinates);
        Main->SaveTableToDisk(true, windowTitle(), table);
    });
    // Prints the statistics text as a one-column grid, each line indented by five spaces.
    connect(PrintDendo, &QPushButton::clicked, this, [this] {
        if (!Main)
            return;
        const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
        ResultTable table(int(lines.size()), 1);
        for (int i = 0; i < int(lines.size()); ++i)
            table.setCell(i, 0, QStringLiteral("     ") + lines[i]);
        Main->PrintTheGrid(windowTitle(), table);
    });
    // All three Close buttons accept the dialog.
    for (QPushButton *b : {OKBtn, BitBtn1, BitBtn4})
        connect(b, &QPushButton::clicked, this, &QDialog::accept);
}

TPcoDLG::~TPcoDLG() = default;

// The analysis runs only on the first show. Later shows keep the result and whichever tab the user
// left open.
void TPcoDLG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_firstActivation) {
        m_firstActivation = false;
        PageControl1->setCurrentWidget(Page2D);
        Button1Click();
    }
}

// Runs the analysis from the code-by-group table and refreshes every page; returns false if it
// threw a CorrespondenceError. The result is cleared first, so after a failure the maps and
// statistics come out empty rather than showing the previous run.
bool TPcoDLG::Button1Click()
{
    Memo1->clear();
    m_result = CorrespondenceResult{};
    m_codeLabels = TableCodeNames;
    m_groupLabels = TableGroupValues;
    // Without a table both sizes are 0, so the analysis receives an empty matrix.
    const int rows = CodeByGroupTable ? CodeByGroupTable->RowCount() : 0;
    const int cols = CodeByGroupTable ? CodeByGroupTable->ColCount() : 0;
    Matrix table(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols), 0.0));
    // Get is 1-based, so cell (r+1, c+1) fills matrix entry [r][c]; the first row, second column
    // reads Get(1, 2).
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            table[std::size_t(r)][std::size_t(c)] = CodeByGroupTable->Get(r + 1, c + 1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        m_result = RunCorrespondence(table, m_codeLabels, m_groupLabels);
    } catch (const CorrespondenceError &e) {
        ok = false;
        // The wait cursor is lifted while the message boxes show and then set again, so the
        // restore at the end still balances it.
        QApplication::restoreOverrideCursor();
        // The message is compared with the translated too-many-iterations text, and only that case
        // gets the extra notice before the general error box.
        if (e.message() ==
            CorrespondenceError(QCoreApplication::translate("Correspondence", "too many iterations"))
                .message())
            Prompts::instance().messageBox(tr("pause in routine TQLI"));
        ShowErrorBox(e.message());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    Memo1->setPlainText(m_result.statistics.join(QLatin1Char('\n')));
    // The 3D tab, the Plot label and the axis pair chooser appear only when the result has exactly
    // three axes.
    const bool three = m_result.axisCount == 3;
    PageControl1->setTabVisible(PageControl1->indexOf(Page3D), three);
    PlotLabel->setVisible(three);
    WhichAxis->setVisible(three);
    // Signals are blocked so that resetting to the first pair does not redraw and rescale early;
    // the calls below do that once.
    WhichAxis->blockSignals(true);
    WhichAxis->setCurrentIndex(0);
    WhichAxis->blockSignals(false);
    // Both maps are rebuilt before Rescale2D, which fits the 2D view to the range Redraw2D just
    // stored.
    Redraw2D();
    Redraw3D();
    Rescale2D();
    // Scrolls the statistics back to their first line.
    QTextCursor start = Memo1->textCursor();
    start.movePosition(QTextCursor::Start);
    Memo1->setTextCursor(start);
    QApplication::restoreOverrideCursor();
    return ok;
}

// Rebuilds the 2D points for the chosen axis pair from the series that are both checked and shown.
// Their extent goes into m_range2D as xmin, xmax, ymin, ymax; since every entry starts at 0, the
// range always includes the origin.
void TPcoDLG::Redraw2D()
{
    static const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
    // A current index of -1, as in an empty combo, is clamped to the first pair.
    const int which = std::clamp(WhichAxis->currentIndex(), 0, 2);
    const int ax = pairs[which][0], ay = pairs[which][1];
    const int axes = m_result.axisCount;
    MapChartInput &in = Chart1->input;
    in.points.clear();
    in.threeD = false;
    in.style.pointStyle = MapPointStyle::Square;
    Chart1->axisCount = axes;
    for (double &r : m_range2D)
        r = 0;
    const auto add = [&](const Matrix &m, const QStringList &labels, int series) {
        if (!shows(Chart1, series))
            return;
        const QColor colour = m_looks2D[series].colour;
        for (std::size_t i = 0; i < m.size(); ++i) {
            const double x = coordinate(m, i, ax);
            // With one axis, y copies x, so every point lies on the diagonal MapView draws; a code
            // at 0.3 plots at (0.3, 0.3).
            double y = axes < 2 ? 0.0 : coordinate(m, i, ay);
            if (axes == 1)
                y = x;
            // Non-finite values are skipped, so they neither plot nor stretch the range.
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            m_range2D[0] = std::min(m_range2D[0], x);
            m_range2D[1] = std::max(m_range2D[1], x);
            m_range2D[2] = std::min(m_range2D[2], y);
            m_range2D[3] = std::max(m_range2D[3], y);
            in.points.push_back({x, y, 0, labels.value(int(i)), colour});
        }
    };
    // A series needs both its check box and a visible, undeleted look; shows() inside add covers
    // the look.
    if (Codes2D->isChecked())
        add(m_result.codeCoordinates, m_codeLabels, CodeSeries);
    if (Groups2D->isChecked())
        add(m_result.groupCoordinates, m_groupLabels, GroupSeries);
    Chart1->update();
}

// Fits the 2D view to m_range2D with a 10% margin on each side, or a margin of 1 when an extent is
// flat. For example, x from -0.5 to 1.5 (width 2) gets a 0.2 margin, giving a view from -0.7 to
// 1.7. With no points the range is all zero and the view runs from -1 to 1.
void TPcoDLG::Rescale2D()
{
    const double w = m_range2D[1] - m_range2D[0], h = m_range2D[3] - m_range2D[2];
    const double dx = w > 0 ? w * 0.1 : 1, dy = h > 0 ? h * 0.1 : 1;
    Chart1->input.view =
        QRectF(QPointF(m_range2D[0] - dx, m_range2D[2] - dy), QPointF(m_range2D[1] + dx, m_range2D[3] + dy));
    Chart1->update();
}

// Rebuilds the 3D points with each coordinate scaled by 100 and rounded, so 0.4567 becomes 46. It
// also records the min and max on each axis, both starting at 0, as the ends of the axis lines
// MapView draws.
void TPcoDLG::Redraw3D()
{
    MapChartInput &in = Chart2->input;
    in.points.clear();
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    const int axes = m_result.axisCount;
    const auto add = [&](const Matrix &m, const QStringList &labels, const QColor &colour, bool shown) {
        for (std::size_t i = 0; i < m.size(); ++i) {
            double v[3];
            for (int a = 0; a < 3; ++a)
                v[a] = std::round(coordinate(m, i, a + 1) * 100);
            // With fewer than two axes the second coordinate is forced to 0.
            if (axes < 2)
                v[1] = 0;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], v[a]);
                hi[a] = std::max(hi[a], v[a]);
            }
            // A hidden code is still added, with no label and a transparent colour, so it keeps
            // its place in the point list and the axis ends.
            in.points.push_back({v[0], v[1], v[2], shown ? labels.value(int(i)) : QString(),
                                 shown ? colour : QColor(Qt::transparent)});
        }
    };
    // Codes unchecked or hidden keep their place in the scaling without showing; the groups go.
    add(m_result.codeCoordinates, m_codeLabels, m_looks3D[CodeSeries].colour,
        Codes3D->isChecked() && shows(Chart2, CodeSeries));
    // Groups are added only when checked and shown, so hidden groups drop out of the axis ends as
    // well.
    if (Groups3D->isChecked() && shows(Chart2, GroupSeries))
        add(m_result.groupCoordinates, m_groupLabels, m_looks3D[GroupSeries].colour, true);
    for (int a = 0; a < 3; ++a) {
        Chart2->axisEnds[a][0] = lo[a];
        Chart2->axisEnds[a][1] = hi[a];
    }
    Chart2->axisCount = axes;
    Chart2->update();
}

// Advances the wobble one step, unless a drag is in progress or the 3D tab is not showing. Each
// offset moves by its direction and reverses at its limit. Each time an offset returns to 0, a
// random direction is picked. The rotation offset first climbs to 13, turns back, and later swings
// within ±25 unless a pick at zero sends it back early.
void TPcoDLG::Timer1Timer()
{
    if (m_dragging || PageControl1->currentWidget() != Page3D)
        return;
    // After the first reversal the limit becomes 25 for every later swing.
    if (std::abs(m_rotationOffset) >= m_rotationLimit) {
        m_rotationDirection = -m_rotationDirection;
        m_rotationLimit = 25;
    }
    m_rotationOffset += m_rotationDirection;
    if (m_rotationOffset == 0)
        m_rotationDirection = QRandomGenerator::global()->bounded(2) ? 1 : -1;
    if (std::abs(m_elevationOffset) >= 25)
        m_elevationDirection = -m_elevationDirection;
    m_elevationOffset += m_elevationDirection;
    if (m_elevationOffset == 0)
        m_elevationDirection = QRandomGenerator::global()->bounded(2) ? 1 : -1;
    // Angles are the base saved at animation start or drag end plus the offsets, so the view
    // swings around that base.
    Chart2->input.rotation = m_pressRotation + m_rotationOffset;
    Chart2->input.elevation = m_pressElevation + m_elevationOffset;
    Chart2->update();
}

// Returns the map on the current tab, or null on the statistics tab.
MapView *TPcoDLG::shownMap() const
{
    if (PageControl1->currentWidget() == Page2D)
        return Chart1;
    if (PageControl1->currentWidget() == Page3D)
        return Chart2;
    return nullptr;
}

// Copies the current tab's map as an image. With svg set, an SVG rendering of the same paintOn
// output goes along with it; otherwise an empty byte array does. Nothing happens on the statistics
// tab.
void TPcoDLG::copyMap(bool svg)
{
    MapView *map = shownMap();
    if (!map)
        return;
    CopyPictureToClipboard(map->picture(),
                           svg ? RenderSvg(map->size(), [map](QPainter &p) { map->paintOn(p, map->size()); })
                               : QByteArray());
}

void TPcoDLG::printMap(MapView *map)
{
    if (Main)
        Main->PrintPreviewGraphic(map->picture());
}

// Builds chart data for saving. The title is the style's title when it is shown and non-empty,
// otherwise the window title. There is one series per undeleted series, holding each item's label
// and its first-axis coordinate.
void TPcoDLG::saveMap(MapView *map)
{
    if (!Main)
        return;
    ChartData data;
    const MapChartStyle &style = map->input.style;
    data.title = QStringList{style.showTitle && !style.title.isEmpty() ? style.title : windowTitle()};
    data.rightAxis.title = tr("Categories");
    for (int series : liveSeries(map)) {
        ChartSeries s = chartSeries(seriesLook(map, series));
        const Matrix &m = series == CodeSeries ? m_result.codeCoordinates : m_result.groupCoordinates;
        const QStringList &labels = series == CodeSeries ? m_codeLabels : m_groupLabels;
        for (std::size_t i = 0; i < m.size(); ++i)
            s.points.push_back({labels.value(int(i)), coordinate(m, i, 1)});
        data.series.push_back(s);
    }
    Main->SaveChartToDisk(map, data);
}

// Chart2 uses the 3D looks; any other map uses the 2D ones.
TPcoDLG::SeriesLook *TPcoDLG::looks(const MapView *map)
{
    return map == Chart2 ? m_looks3D : m_looks2D;
}

const TPcoDLG::SeriesLook &TPcoDLG::seriesLook(const MapView *map, int series) const
{
    // Any series other than GroupSeries reads slot 0.
    return (map == Chart2 ? m_looks3D : m_looks2D)[series == GroupSeries ? 1 : 0];
}

// A series is drawn only when it is visible and not deleted; nothing in this dialog clears deleted
// once editMap sets it.
bool TPcoDLG::shows(const MapView *map, int series) const
{
    const SeriesLook &look = seriesLook(map, series);
    return look.visible && !look.deleted;
}

// Lists the undeleted series, codes first; this order is the row order handed to the editor.
std::vector<int> TPcoDLG::liveSeries(const MapView *map) const
{
    std::vector<int> live;
    for (int series : {int(CodeSeries), int(GroupSeries)})
        if (!seriesLook(map, series).deleted)
            live.push_back(series);
    return live;
}

ChartSeries TPcoDLG::chartSeries(const SeriesLook &look)
{
    ChartSeries s;
    s.title = look.title;
    s.color = look.colour;
    s.visible = look.visible;
    return s;
}

void TPcoDLG::EditChartBtnClick()
{
    LogUserAction(QStringLiteral("Edit PCO"));
    editMap(Chart1);
}

void TPcoDLG::EditChartBtn2Click()
{
    editMap(Chart2);
}

// Opens the chart editor on the map's title and undeleted series, then writes the result back.
// Series whose rows were not kept are marked deleted, and each kept row updates its series' title,
// visibility and, when valid, colour. For example, if both series are live and the editor keeps
// only row 1, which becomes GroupSeries and codes are deleted.
void TPcoDLG::editMap(MapView *map)
{
    SeriesLook *look = looks(map);
    MapChartStyle &style = map->input.style;
    ChartData chart;
    if (style.showTitle && !style.title.isEmpty())
        chart.title = style.title.split(QLatin1Char('\n'));
    // The editor's rows are the series not deleted yet.
    const std::vector<int> live = liveSeries(map);
    for (int series : live)
        chart.series.push_back(chartSeries(look[series]));
    TChartEditor editor(chart, this);
    editor.followTitle([] { return tr("Edit chart"); });
    if (editor.exec() != QDialog::Accepted)
        return;
    const ChartData edited = editor.result();
    std::vector<int> which; // the series of each row the editor kept
    for (int row : editor.keptSeries())
        which.push_back(live[std::size_t(row)]);
    for (int series : {int(CodeSeries), int(GroupSeries)})
        if (std::find(which.begin(), which.end(), series) == which.end())
            look[series].deleted = true;
    // Rows are paired with series by position, and the loop stops at the shorter of the two lists.
    for (std::size_t row = 0; row < which.size() && row < edited.series.size(); ++row) {
        const ChartSeries &s = edited.series[row];
        SeriesLook &l = look[which[row]];
        l.title = s.title;
        // An invalid colour from the editor leaves the current colour unchanged.
        if (s.color.isValid())
            l.colour = s.color;
        l.visible = s.visible;
    }
    style.title = edited.title.join(QLatin1Char('\n'));
    // The title shows only when it is non-empty, so clearing it in the editor hides it.
    style.showTitle = !style.title.isEmpty();
    if (map == Chart1)
        Redraw2D();
    else
        Redraw3D();
}

// Handles mouse events on the charts for the active mode: a drag rotates the 3D map, clicks zoom
// it, and a dragged rectangle zooms the 2D map. Handled events return true, so the chart never
// receives them.
bool TPcoDLG::eventFilter(QObject *watched, QEvent *event)
{
    // Until these three buttons exist, events pass straight to the base filter.
    if (!RotateBtn || !Zoom3DBtn || !Zoom2DBtn) // still being built
        return QDialog::eventFilter(watched, event);
    if (watched == Chart2 && RotateBtn->isChecked()) {
        MapChartInput &in = Chart2->input;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragging = true;
            m_pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_pressRotation = in.rotation;
            m_pressElevation = in.elevation;
            Chart2->setCursor(Qt::ClosedHandCursor);
            return true;
        case QEvent::MouseMove:
            if (m_dragging) {
                const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
                // A drag across the full width turns the view by 100, so 150 px right on a 600 px
                // chart adds 25. Moving up raises the elevation, and max(1, ...) keeps a collapsed
                // widget from dividing by zero.
                in.rotation = m_pressRotation +
                              std::round(double(at.x() - m_pressAt.x()) / std::max(1, Chart2->width()) * 100);
                in.elevation = m_pressElevation + std::round(double(m_pressAt.y() - at.y()) /
                                                             std::max(1, Chart2->height()) * 100);
                Chart2->update();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                // The angles at the end of a drag become the new base, with offsets reset, so a
                // running animation continues from there.
                m_rotationOffset = m_elevationOffset = 0;
                m_pressRotation = in.rotation;
                m_pressElevation = in.elevation;
                Chart2->setCursor(Qt::OpenHandCursor);
                return true;
            }
            break;
        default:
            break;
        }
    } else if (watched == Chart2 && Zoom3DBtn->isChecked() && event->type() == QEvent::MouseButtonPress) {
        // A left click zooms by 1.25 and a right click by 0.8, rounded and held within 5..400;
        // from 100 that gives 125 or 80.
        const bool out = static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
        Chart2->input.zoom = std::clamp(int(std::lround(Chart2->input.zoom * (out ? 0.8 : 1.25))), 5, 400);
        Chart2->update();
        return true;
    } else if (watched == Chart1 && Zoom2DBtn->isChecked()) {
        // Zoom In: the rectangle dragged becomes the view.
        if (event->type() == QEvent::MouseButtonPress) {
            m_zoomFrom = static_cast<QMouseEvent *>(event)->position().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint to = static_cast<QMouseEvent *>(event)->position().toPoint();
            // A move of 4 px or less counts as a click and leaves the view unchanged.
            if ((to - m_zoomFrom).manhattanLength() > 4) {
                const MapTransform2D t = LayoutMap2D(Chart1->input, Chart1->size());
                // Both corners become data values, and min/max order them, so the rectangle is
                // valid whichever way it was dragged.
                const QPointF a = t.toValue(m_zoomFrom), b = t.toValue(to);
                Chart1->input.view = QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                            QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
                Chart1->update();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPcoDLG::followTitle(std::function<QString()> title)
{
    // Each title callback is registered with texts like the other texts, so the window title
    // follows it.
    texts->add([this, title] { setWindowTitle(title()); });
}

// Opens the dialog modally over the code frequency window, titled with the count mode chosen
// there. The index is captured once, so the title keeps that mode even if the list changes later.
void PCOBtnClick(TCodeFreqDlg &from)
{
    LogUserAction(QStringLiteral("Chart PCO"));
    TPcoDLG dlg(&from);
    const int count = from.CountList->currentIndex();
    dlg.followTitle(
        [count] { return TPcoDLG::tr("CORRESPONDENCE ANALYSIS: ") + CountModeNames().value(count); });
    dlg.exec();
}

} // namespace corvanel
