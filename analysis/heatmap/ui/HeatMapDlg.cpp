/*
 * Runs a heat map dialog with four tabs: a clustered heat grid with side dendrograms, a row (code)
 * dendrogram, a column (group) dendrogram, and similarity and clustering-step tables. setTable
 * copies the widget settings into a fresh HeatMapView and keeps the data. RunClusterClick clusters
 * that data and fills every page; after that, each change to cluster counts, sorting, colours or
 * scale limits updates m_view and redraws through refreshGrid, the trees and the legend. Paired
 * spin boxes on the heat map and dendrogram pages are kept equal with their signals blocked.
 * Selected cells are mapped back through the stored row and column orders to list hits, and widget
 * state is restored on first show and saved on every hide.
 */
#include "analysis/heatmap/ui/HeatMapDlg.h"

#include "analysis/controls/ui/ImagePlus.h"
#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/controls/ui/NumEdit.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "analysis/heatmap/HeatHits.h"
#include "analysis/heatmap/ui/HeatGridView.h"
#include "analysis/heatmap/ui/HeatmapScaleDlg.h"
#include "analysis/heatmap/ui/HitDlg.h"
#include "platform/table/DbfTable.h"
#include "store/base/ui/FormState.h"
#include "store/schema/DataModule.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

// The scale limits are namespace-level globals, so a later heat map dialog starts with the limits
// last accepted in ElPopupButton1Click.
double ScaleMinimum = 0;
double ScaleMaximum = 100;
// Guarded pointer to the most recently constructed dialog; it becomes null when that dialog is
// destroyed.
QPointer<THeatMapDlg> HeatMapDlg;

namespace
{

template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Cluster counts start at 3 within 1 to 100; RunClusterClick later narrows the maximum to the
// number of rows or columns and sets the value to 1.
QSpinBox *clusterSpin(QWidget *parent, const char *name)
{
    auto *spin = named(new QSpinBox(parent), name);
    spin->setRange(1, 100);
    spin->setValue(3);
    return spin;
}

// The headers are hidden because fillSimilarities and ShowStat write their labels and headings
// into the table cells themselves.
QTableView *resultView(QWidget *parent, ResultTable *model, const char *name)
{
    auto *view = named(new QTableView(parent), name);
    view->setModel(model);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

QString fixed2(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// Paints a white background first, then runs whatever the owner assigned to OnPaint; with no
// callback the box stays white.
void HeatPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (OnPaint)
        OnPaint(p);
}

THeatMapDlg::THeatMapDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HeatMapDlg"));
    texts = new LiveTexts(this);
    // The title is translated from the caption kept by setCaption, falling back to Heatmap when no
    // caption was set.
    texts->add([this] { setWindowTitle(m_caption ? tr(m_caption) : tr("Heatmap")); });
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_word = new ResultTable(0, 0, this);
    m_group = new ResultTable(0, 0, this);
    m_stat = new ResultTable(0, 0, this);

    OvcNotebook1 = named(new QTabWidget(this), "OvcNotebook1");
    texts->tab(OvcNotebook1, buildHeatmapPage(), [this] { return tr("Heatmap"); });
    texts->tab(OvcNotebook1, buildTreePage(true), [this] { return tr("Code Dendrogram"); });
    texts->tab(OvcNotebook1, buildTreePage(false), [this] { return tr("Group Dendrogram"); });
    texts->tab(OvcNotebook1, buildStatisticsPage(), [this] { return tr("Clustering Statistics"); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(OvcNotebook1);
    resize(900, 650);
    // The clustering statistics shown again with the headings of the language, the trees with
    // their titles in it.
    texts->later([this] {
        // Skipped before clustering, when the statistics and trees have nothing to show.
        if (!m_clustered)
            return;
        ShowStat();
        RedrawTree();
        RedrawTreeGroup();
    });
    HeatMapDlg = this;
}

THeatMapDlg::~THeatMapDlg() = default;

// One fixed font both paints the legend and measures it in UpdateLegend, so the measured size fits
// what is drawn.
QFont THeatMapDlg::legendFont()
{
    return QFont(QStringLiteral("Arial"), 8);
}

void THeatMapDlg::setCaption(const char *source)
{
    // Only the untranslated source is kept, so the constructor's title lambda can translate it
    // again.
    m_caption = source;
    setWindowTitle(tr(source));
}

QWidget *THeatMapDlg::pageButtons(QPushButton *&save, QPushButton *&print)
{
    // Builds a column of Close, Save and Print ending in a stretch, which buildHeatmapPage relies
    // on when it inserts more buttons. Close is connected here; Save and Print are handed back for
    // the caller to connect.
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *close = new QPushButton(box);
    texts->add([=, this] { close->setText(tr("Close")); });
    close->setObjectName(QStringLiteral("SpeedButton1"));
    save = new QPushButton(box);
    texts->add([=, this] { save->setText(tr("Save")); });
    texts->add([=, this] { save->setToolTip(tr("Save to disk")); });
    print = new QPushButton(box);
    texts->add([=, this] { print->setText(tr("Print")); });
    texts->add([=, this] { print->setToolTip(tr("Print")); });
    v->addWidget(close);
    v->addWidget(save);
    v->addWidget(print);
    v->addStretch(1);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return box;
}

QWidget *THeatMapDlg::buildHeatmapPage()
{
    auto *page = new QWidget(this);
    HeatGrid = named(new THeatGridView(page), "HeatGrid");
    HeatGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    LeftTree = named(new HeatPaintBox(page), "LeftTree");
    LeftTree->setMinimumWidth(20);
    TopTree = named(new HeatPaintBox(page), "TopTree");
    TopTree->setMinimumHeight(20);
    // TopTree sits above a horizontal split of LeftTree and the grid, so each tree faces the
    // grid's columns or rows; paintSideTree lines them up with the scroll position.
    Splitter2 = named(new QSplitter(Qt::Horizontal, page), "Splitter2");
    Splitter2->addWidget(LeftTree);
    Splitter2->addWidget(HeatGrid);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({HeatMapView::LeftTreeWidth, 600});
    Splitter1 = named(new QSplitter(Qt::Vertical, page), "Splitter1");
    Splitter1->addWidget(TopTree);
    Splitter1->addWidget(Splitter2);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({HeatMapView::TopTreeHeight, 400});
    LeftTree->OnPaint = [this](QPainter &p) { paintSideTree(p, true); };
    TopTree->OnPaint = [this](QPainter &p) { paintSideTree(p, false); };

    auto *rows = new QGroupBox(page);
    texts->add([=, this] { rows->setTitle(tr("Rows")); });
    ClusterRow = named(new QCheckBox(rows), "ClusterRow");
    texts->add([=, this] { ClusterRow->setText(tr("Clustering of rows")); });
    ClusterRow->setChecked(true);
    NbWLabel = new QLabel(rows);
    texts->add([=, this] { NbWLabel->setText(tr("No. clusters:")); });
    NbW = clusterSpin(rows, "NbW");
    SortLabel = new QLabel(rows);
    texts->add([=, this] { SortLabel->setText(tr("Sort by:")); });
    SortOrder = named(new QComboBox(rows), "SortOrder");
    texts->add([=, this] {
        SetChoiceTexts(SortOrder, {tr("Code name"), tr("Frequency"), tr("Codebook order")});
    });
    SortLabel->hide();
    SortOrder->hide();
    auto *rl = new QGridLayout(rows);
    rl->addWidget(ClusterRow, 0, 0, 1, 2);
    rl->addWidget(NbWLabel, 1, 0);
    rl->addWidget(NbW, 1, 1);
    rl->addWidget(SortLabel, 2, 0);
    rl->addWidget(SortOrder, 2, 1);

    auto *cols = new QGroupBox(page);
    texts->add([=, this] { cols->setTitle(tr("Columns:")); });
    ClusterCol = named(new QCheckBox(cols), "ClusterCol");
    texts->add([=, this] { ClusterCol->setText(tr("Clustering of columns")); });
    ClusterCol->setChecked(true);
    NbGLabel = new QLabel(cols);
    texts->add([=, this] { NbGLabel->setText(tr("No. clusters:")); });
    NbG = clusterSpin(cols, "NbG");
    auto *cl = new QGridLayout(cols);
    cl->addWidget(ClusterCol, 0, 0, 1, 2);
    cl->addWidget(NbGLabel, 1, 0);
    cl->addWidget(NbG, 1, 1);

    auto *heat = new QGroupBox(page);
    texts->add([=, this] { heat->setTitle(tr("Heatmap")); });
    ColorScheme = named(new QComboBox(heat), "ColorScheme");
    texts->add([=, this] {
        SetChoiceTexts(ColorScheme, {tr("Monochrome #1"), tr("Monochome #2"), tr("Multicolor #1"),
                                     tr("Multicolor #2"), tr("Multicolor #3"), tr("Gray scale")});
    });
    ColorScheme->setCurrentIndex(0);
    MinVal = named(new QSlider(Qt::Horizontal, heat), "MinVal");
    MinVal->setRange(0, 99);
    MinVal->setValue(0);
    MaxVal = named(new QSlider(Qt::Horizontal, heat), "MaxVal");
    MaxVal->setRange(1, 100);
    MaxVal->setValue(100);
    Legend = named(new HeatPaintBox(heat), "Legend");
    // Draws eleven swatches for the values 0, 10, ..., 100 of the current scheme, labelled with
    // the texts UpdateLegend got from m_view.
    Legend->OnPaint = [this](QPainter &p) {
        std::array<QColor, 11> colours;
        for (int i = 0; i < 11; ++i)
            colours[std::size_t(i)] = HeatColor(m_view.scheme, i * 10);
        PaintHeatLegend(p, QPoint(2, 2), colours, m_legend.labels, legendFont());
    };
    Legend->setMinimumSize(11 * HeatLegendSwatch + 40, 70);
    ElPopupButton1 = named(new QPushButton(heat), "ElPopupButton1");
    texts->add([=, this] { ElPopupButton1->setText(tr("Set limits...")); });
    ElPopupButton1->setFlat(true);
    auto *hl = new QGridLayout(heat);
    hl->addWidget(texts->label(heat, [] { return tr("Colors: "); }), 0, 0);
    hl->addWidget(ColorScheme, 0, 1);
    hl->addWidget(texts->label(heat, [] { return tr("Minimum:"); }), 1, 0);
    hl->addWidget(MinVal, 1, 1);
    hl->addWidget(texts->label(heat, [] { return tr("Maximum:"); }), 2, 0);
    hl->addWidget(MaxVal, 2, 1);
    // The legend under the colours and the limits, so that the row of settings fits the width
    // of a small screen in every language.
    hl->addWidget(Legend, 3, 0, 1, 2);
    hl->addWidget(ElPopupButton1, 4, 1, Qt::AlignRight);

    // A hidden spin box that holds the grid font size: ResizeGrid writes it, and showEvent reads
    // it back after RestoreFormState.
    FixedFontSize = named(new QSpinBox(page), "FixedFontSize");
    FixedFontSize->setRange(1, 100);
    FixedFontSize->setValue(9);
    FixedFontSize->hide();
    ZoomIn = named(new QToolButton(page), "ZoomIn");
    ZoomIn->setText(QStringLiteral("+"));
    texts->add([=, this] { ZoomIn->setToolTip(tr("Zoom in")); });
    SpeedButton3 = named(new QToolButton(page), "SpeedButton3");
    SpeedButton3->setText(QStringLiteral("-"));
    texts->add([=, this] { SpeedButton3->setToolTip(tr("Zoom out")); });
    GoBtn = named(new QPushButton(page), "GoBtn");
    texts->add([=, this] { GoBtn->setText(tr("  &Go")); });
    texts->add([=, this] { GoBtn->setToolTip(tr("View hits for selected cells")); });

    StatusBar = new QWidget(page);
    Gauge1 = named(new QProgressBar(StatusBar), "Gauge1");
    Gauge1->setRange(0, 100);
    auto *sl = new QHBoxLayout(StatusBar);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(Gauge1, 1);
    CancelBtn = named(new QPushButton(StatusBar), "CancelBtn");
    texts->add([=, this] { CancelBtn->setText(tr("Cancel")); });
    sl->addWidget(CancelBtn);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { m_cancel = true; });
    StatusBar->hide();

    auto *controls = new QHBoxLayout;
    controls->addWidget(rows);
    controls->addWidget(cols);
    controls->addWidget(heat, 1);

    auto *left = new QVBoxLayout;
    left->addLayout(controls);
    left->addWidget(Splitter1, 1);
    left->addWidget(StatusBar);
    auto *h = new QHBoxLayout(page);
    h->addLayout(left, 1);
    // The zoom and the hits go under the page's buttons, leaving the row of settings the width
    // of a small screen.
    QWidget *buttons = pageButtons(SaveBtn, PrintBtn);
    auto *column = static_cast<QVBoxLayout *>(buttons->layout());
    // Insertions go before the last item, which pageButtons made the stretch, so the zoom and Go
    // buttons stay packed at the top.
    int at = column->count() - 1; // before the closing stretch
    column->insertSpacing(at++, 12);
    for (QWidget *w : std::initializer_list<QWidget *>{ZoomIn, SpeedButton3, GoBtn})
        column->insertWidget(at++, w);
    h->addWidget(buttons);

    connect(ColorScheme, &QComboBox::currentIndexChanged, this, &THeatMapDlg::MaxVal2Change);
    connect(MaxVal, &QSlider::valueChanged, this, &THeatMapDlg::MaxVal2Change);
    connect(MinVal, &QSlider::valueChanged, this, &THeatMapDlg::MinValChange);
    connect(ElPopupButton1, &QPushButton::clicked, this, &THeatMapDlg::ElPopupButton1Click);
    connect(NbW, &QSpinBox::valueChanged, this, &THeatMapDlg::WNbClusterChange);
    connect(NbG, &QSpinBox::valueChanged, this, &THeatMapDlg::GNbClusterChange);
    connect(ClusterRow, &QCheckBox::clicked, this, &THeatMapDlg::ClusterRowClick);
    connect(ClusterCol, &QCheckBox::clicked, this, &THeatMapDlg::ClusterColClick);
    connect(SortOrder, &QComboBox::currentIndexChanged, this, &THeatMapDlg::SortOrderChange);
    // Zooming in has no upper bound; zooming out stops at a font size of 4.
    connect(ZoomIn, &QToolButton::clicked, this, [this] {
        m_view.fontSize += 1;
        ResizeGrid();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        if (m_view.fontSize > 4) {
            m_view.fontSize -= 1;
            ResizeGrid();
        }
    });
    connect(GoBtn, &QPushButton::clicked, this, &THeatMapDlg::ShowHits);
    // The menu's single action lists hits for the current selection, the same as GoBtn.
    connect(HeatGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("HeatGridMenu"));
        QAction *hits = menu.addAction(tr("Show hits"));
        if (menu.exec(HeatGrid->viewport()->mapToGlobal(at)) == hits)
            ShowHits();
    });
    // The side trees are painted from the grid's scroll offsets and viewport position, so
    // scrolling or moving either splitter repaints them.
    const auto trees = [this] {
        LeftTree->update();
        TopTree->update();
    };
    connect(HeatGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, trees);
    connect(HeatGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, trees);
    connect(Splitter1, &QSplitter::splitterMoved, this, trees);
    connect(Splitter2, &QSplitter::splitterMoved, this, trees);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(false); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(true); });
    for (QWidget *w : {static_cast<QWidget *>(ClusterRow), static_cast<QWidget *>(ClusterCol),
                       static_cast<QWidget *>(ColorScheme), static_cast<QWidget *>(SortOrder),
                       static_cast<QWidget *>(FixedFontSize)})
        MarkForState(w);
    return page;
}

// Builds either dendrogram page with the same widgets; rows selects the code tree and fills the W
// members, otherwise the group tree and its G members.
QWidget *THeatMapDlg::buildTreePage(bool rows)
{
    auto *page = new QWidget(this);
    QSpinBox *nb = clusterSpin(page, rows ? "WNbCluster" : "GNbCluster");
    auto *leaves = named(new QComboBox(page), rows ? "WLeaves" : "GLeaves");
    texts->add([=, this] { SetChoiceTexts(leaves, {tr("Agglomeration Order"), tr("Similarity Index")}); });
    auto *zoomIn = named(new QToolButton(page), rows ? "WZoomIn" : "SpeedButton12");
    zoomIn->setText(QStringLiteral("+"));
    texts->add([=, this] { zoomIn->setToolTip(tr("Zoom in")); });
    auto *zoomOut = named(new QToolButton(page), rows ? "WZoomOut" : "SpeedButton13");
    zoomOut->setText(QStringLiteral("-"));
    texts->add([=, this] { zoomOut->setToolTip(tr("Zoom out")); });
    // A hidden spin box driven by the zoom buttons; its 4 to 30 range bounds the zoom, and each
    // change redraws the tree.
    auto *font = named(new QSpinBox(page), rows ? "WFontSize" : "GFontSize");
    font->setRange(4, 30);
    font->setValue(10);
    font->hide();
    auto *tree = named(new TImagePlus(page), rows ? "WTree" : "GTree");
    tree->setScrollBarsWanted(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(texts->label(page, [] { return tr("No. clusters:"); }));
    bar->addWidget(nb);
    bar->addWidget(texts->label(page, [] { return tr("Display:"); }));
    bar->addWidget(leaves);
    bar->addWidget(zoomIn);
    bar->addWidget(zoomOut);
    bar->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(bar);
    left->addWidget(tree, 1);
    auto *h = new QHBoxLayout(page);
    h->addLayout(left, 1);
    QPushButton *save = nullptr, *print = nullptr;
    h->addWidget(pageButtons(save, print));
    MarkForState(leaves);

    connect(zoomIn, &QToolButton::clicked, font, [font] { font->setValue(font->value() + 1); });
    connect(zoomOut, &QToolButton::clicked, font, [font] { font->setValue(font->value() - 1); });
    // Save and print need a laid-out picture; an empty picture size means nothing has been drawn
    // yet.
    connect(save, &QPushButton::clicked, this, [tree] {
        if (Main && !tree->pictureSize().isEmpty())
            Main->SavePicture(tree->pictureImage());
    });
    connect(print, &QPushButton::clicked, this, [tree] {
        if (Main && !tree->pictureSize().isEmpty())
            Main->PrintGraphic(tree->pictureImage());
    });
    if (rows) {
        WNbCluster = nb;
        WLeaves = leaves;
        WZoomIn = zoomIn;
        WZoomOut = zoomOut;
        WFontSize = font;
        WTree = tree;
        SpeedButton5 = save;
        SpeedButton4 = print;
        // This spin box and NbW both lead to WNbClusterChange, which keeps the two equal.
        connect(nb, &QSpinBox::valueChanged, this, &THeatMapDlg::WNbClusterChange);
        connect(leaves, &QComboBox::currentIndexChanged, this, &THeatMapDlg::RedrawTree);
        connect(font, &QSpinBox::valueChanged, this, &THeatMapDlg::RedrawTree);
        // A resized viewport gives a new width for the layout, so the tree is laid out again.
        tree->OnResize = [this] { RedrawTree(); };
    } else {
        GNbCluster = nb;
        GLeaves = leaves;
        SpeedButton12 = zoomIn;
        SpeedButton13 = zoomOut;
        GFontSize = font;
        GTree = tree;
        SpeedButton8 = save;
        SpeedButton7 = print;
        connect(nb, &QSpinBox::valueChanged, this, &THeatMapDlg::GNbClusterChange);
        connect(leaves, &QComboBox::currentIndexChanged, this, &THeatMapDlg::RedrawTreeGroup);
        connect(font, &QSpinBox::valueChanged, this, &THeatMapDlg::RedrawTreeGroup);
        tree->OnResize = [this] { RedrawTreeGroup(); };
    }
    return page;
}

QWidget *THeatMapDlg::buildStatisticsPage()
{
    auto *page = new QWidget(this);
    StatPages = named(new QTabWidget(page), "StatPages");
    WordGrid = resultView(page, m_word, "WordGrid");
    GroupGrid = resultView(page, m_group, "GroupGrid");
    StatGrid = resultView(page, m_stat, "StatGrid");
    texts->tab(StatPages, WordGrid, [this] { return tr("Code x Code"); });
    texts->tab(StatPages, GroupGrid, [this] { return tr("Group x Group"); });
    texts->tab(StatPages, StatGrid, [this] { return tr("Clustering"); });
    auto *h = new QHBoxLayout(page);
    h->addWidget(StatPages, 1);
    h->addWidget(pageButtons(SpeedButton11, SpeedButton10));
    // The page's buttons save or print whichever statistics table is current, chosen by tab index.
    connect(SpeedButton11, &QPushButton::clicked, this, [this] {
        if (!Main)
            return;
        const int at = StatPages->currentIndex();
        const QString title = at == CodeByCode     ? tr("Word by Word matrix")
                              : at == GroupByGroup ? tr("Group by Group matrix")
                                                   : tr("Clustering statistics");
        Main->SaveTableToDisk(true, title,
                              at == CodeByCode     ? *m_word
                              : at == GroupByGroup ? *m_group
                                                   : *m_stat);
    });
    connect(SpeedButton10, &QPushButton::clicked, this, [this] {
        if (!Main)
            return;
        const int at = StatPages->currentIndex();
        // The clustering table prints with an empty title.
        const QString title = at == CodeByCode     ? tr("Code x Code co-occurrences")
                              : at == GroupByGroup ? tr("Group x Group co-occurrences")
                                                   : QString();
        Main->PrintTheGrid(title, at == CodeByCode ? *m_word : at == GroupByGroup ? *m_group : *m_stat);
    });
    return page;
}

// Nothing is clustered until RunClusterClick. Until then m_clustered stays false, so the trees,
// side trees and saving do nothing.
void THeatMapDlg::setTable(const HeatMapData &data, TCodeFreqDlg *from)
{
    m_freq = from;
    m_clustered = false;
    m_view = HeatMapView();
    m_view.scheme = HeatScheme(std::max(0, ColorScheme->currentIndex()));
    m_view.clusterRows = ClusterRow->isChecked();
    m_view.clusterColumns = ClusterCol->isChecked();
    m_view.rowSort = HeatRowSort(std::max(0, SortOrder->currentIndex()));
    m_view.sliders.minimum = MinVal->value();
    m_view.sliders.maximum = MaxVal->value();
    // A font size of 4 or less in the hidden spin box falls back to 9.
    m_view.fontSize = FixedFontSize->value() > 4 ? FixedFontSize->value() : 9;
    m_pendingData = data;
}

void THeatMapDlg::progress(int percent)
{
    // Progress goes to the frequency dialog's status bar, which is shown only while percent is
    // non-zero; with no such dialog the value is dropped.
    if (!m_freq)
        return;
    m_freq->StatusBar->setVisible(percent != 0);
    m_freq->Gauge1->setValue(percent);
}

void THeatMapDlg::RunClusterClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clustering steps fill the upper half of the gauge: step 3 of 6 gives 50 + 25 = 75, and the
    // last step gives 0, which hides the bar. The callback never asks to stop.
    m_view.run(m_pendingData, [this](int step, int of) {
        progress(step >= of ? 0 : int(50 + step * 50.0 / std::max(1, of)));
        return true;
    });
    progress(0);
    // Clustering counts as done only when the row axis has one entry per data row.
    m_clustered = m_view.rowAxis().count() == m_view.data().rows;
    // Both side tree layouts are recomputed on their next paint.
    m_rowSideDirty = m_columnSideDirty = true;
    {
        // The display choices return to agglomeration order without triggering redraws; the trees
        // are redrawn below through the cluster count handlers.
        const QSignalBlocker b1(WLeaves), b2(GLeaves);
        WLeaves->setCurrentIndex(0);
        GLeaves->setCurrentIndex(0);
    }
    // A cluster count can be at most the number of rows or columns, and is at least 1 even for
    // empty data.
    for (QSpinBox *s : {NbW, WNbCluster})
        s->setMaximum(std::max(1, m_view.data().rows));
    for (QSpinBox *s : {NbG, GNbCluster})
        s->setMaximum(std::max(1, m_view.data().cols));
    {
        // The values are set with signals blocked, then each handler runs once, syncing the
        // dendrogram page spin boxes and redrawing.
        const QSignalBlocker b1(NbW), b2(WNbCluster), b3(NbG), b4(GNbCluster);
        NbW->setValue(1);
        NbG->setValue(1);
    }
    WNbClusterChange(1);
    GNbClusterChange(1);
    fillSimilarities();
    ShowStat();
    // These apply the checkboxes to m_view, set the widget visibility and refresh the grid with
    // the new clustering.
    ClusterRowClick();
    ClusterColClick();
    QApplication::restoreOverrideCursor();
}

void THeatMapDlg::fillSimilarities()
{
    // Builds an (n+1) by (n+1) table with the labels in row 0 and column 0 and the row-by-row
    // similarity matrix after them: for n = 3, cell (2, 3) holds similarity[1 * 3 + 2].
    const auto fill = [](ResultTable &t, const HeatAxis &axis) {
        const int n = axis.count();
        t.setSize(0, 0);
        t.setSize(n + 1, n + 1);
        for (int i = 0; i < n; ++i) {
            t.setCell(0, i + 1, axis.labels.value(i));
            t.setCell(i + 1, 0, axis.labels.value(i));
            for (int j = 0; j < n; ++j)
                t.setCell(i + 1, j + 1,
                          fixed2(axis.similarity[std::size_t(i) * std::size_t(n) + std::size_t(j)]));
        }
        t.setFixedRows(1);
        t.setFixedColumns(1);
    };
    fill(*m_word, m_view.rowAxis());
    fill(*m_group, m_view.columnAxis());
    // The code matrix is fitted to its contents only up to 60 table columns, that is 59 codes; the
    // group matrix always is.
    if (m_word->columns() <= 60)
        WordGrid->resizeColumnsToContents();
    GroupGrid->resizeColumnsToContents();
}

void THeatMapDlg::ShowStat()
{
    const std::vector<HeatStepRow> rows = HeatClusteringSteps(m_view.rowAxis());
    const std::vector<HeatStepRow> cols = HeatClusteringSteps(m_view.columnAxis());
    const int nr = int(rows.size()), nc = int(cols.size());
    m_stat->setSize(0, 0);
    // Rows go to a title at row 1, headings at 3 and steps from 4; columns go to a title at nr +
    // 5, headings at nr + 7 and steps from nr + 8. For nr = 4 and nc = 2 that gives title 9,
    // headings 11 and steps 12 and 13, in nr + nc + 8 = 14 rows.
    m_stat->setSize(nr + nc + 8, 4);
    const QStringList headers{tr("Node"), tr("Group 1"), tr("Group 2"), tr("Similarity")};
    const auto block = [&](int titleRow, const QString &title, const std::vector<HeatStepRow> &steps) {
        m_stat->setCell(titleRow, 0, title);
        m_stat->setRow(titleRow + 2, headers);
        for (std::size_t j = 0; j < steps.size(); ++j)
            m_stat->setRow(titleRow + 3 + int(j),
                           {QString::number(steps[j].node), steps[j].first, steps[j].second, steps[j].level});
    };
    block(1, tr("Clustering progress of rows"), rows);
    block(nr + 5, tr("Clustering progress of columns"), cols);
    // Old spans are cleared first because the second title row moves with nr; each title then
    // spans all four columns.
    StatGrid->clearSpans();
    StatGrid->setSpan(1, 0, 1, 4);
    StatGrid->setSpan(nr + 5, 0, 1, 4);
    StatGrid->resizeColumnsToContents();
    StatGrid->setColumnWidth(0, 60);
}

void THeatMapDlg::refreshGrid()
{
    // The display-to-data orders are kept so that ShowHits can map selected cells back to table
    // rows and groups.
    m_rowOrder = m_view.rowOrder();
    m_columnOrder = m_view.columnOrder();
    HeatGridInput in = m_view.gridInput(scale());
    HeatGrid->setInput(in);
    LeftTree->update();
    TopTree->update();
}

void THeatMapDlg::UpdateLegend()
{
    // The legend is built for the current scale limits.
    m_legend = m_view.legend(scale());
    // Room for the longest label, which a wider scale makes longer.
    Legend->setMinimumSize(
        HeatLegendSize(m_legend.labels, legendFont()).expandedTo(QSize(11 * HeatLegendSwatch + 40, 66)) +
        QSize(4, 4));
    Legend->update();
}

void THeatMapDlg::ResizeGrid()
{
    HeatGrid->applyLayout(m_view.fontSize);
    {
        // The hidden font spin box follows the view's size without emitting signals, for showEvent
        // to read back.
        const QSignalBlocker block(FixedFontSize);
        FixedFontSize->setValue(m_view.fontSize);
    }
    DrawLeftTree();
    DrawTopTree();
}

void THeatMapDlg::paintSideTree(QPainter &p, bool rows)
{
    // Nothing is drawn before clustering, for fewer than two items, or before the grid has a row
    // height.
    if (!m_clustered || !HeatGrid->model())
        return;
    const HeatGridLayout &grid = HeatGrid->gridLayout();
    const int items = rows ? m_view.data().rows : m_view.data().cols;
    if (items < 2 || grid.rowHeight <= 0)
        return;
    DendrogramLayout &layout = rows ? m_rowSideTree : m_columnSideTree;
    bool &dirty = rows ? m_rowSideDirty : m_columnSideDirty;
    // The layout is cached and recomputed only after a cluster count change or a new clustering
    // marks it dirty.
    if (dirty) {
        layout =
            LayoutDendrogram(m_view.dendrogramInput(rows, rows ? m_view.rowClusters : m_view.columnClusters,
                                                    m_view.fontSize, false, true),
                             400, 0);
        dirty = false;
    }
    QWidget *box = rows ? static_cast<QWidget *>(LeftTree) : static_cast<QWidget *>(TopTree);
    // origin is the grid viewport's top left in the box's coordinates. The clip limits the tree to
    // the part facing visible cells, and the band is moved back by the pixel scroll value so that
    // leaf i lines up with row or column i. With a row height of 12 and 30 rows scrolled by 60 px,
    // the band is 360 px high and starts 60 px above origin.
    const QPoint origin = box->mapFromGlobal(HeatGrid->viewport()->mapToGlobal(QPoint(0, 0)));
    const QSize seen = HeatGrid->viewport()->size();
    if (rows) {
        p.setClipRect(QRect(0, origin.y(), box->width(), seen.height()));
        PaintHeatSideTree(p, layout, items, false,
                          QRect(0, origin.y() - HeatGrid->verticalScrollBar()->value(), box->width(),
                                items * grid.rowHeight));
    } else {
        p.setClipRect(QRect(origin.x(), 0, seen.width(), box->height()));
        PaintHeatSideTree(p, layout, items, true,
                          QRect(origin.x() - HeatGrid->horizontalScrollBar()->value(), 0,
                                items * grid.columnWidth, box->height()));
    }
}

// Both draw functions only schedule a repaint; paintSideTree does the drawing.
void THeatMapDlg::DrawLeftTree()
{
    LeftTree->update();
}

void THeatMapDlg::DrawTopTree()
{
    TopTree->update();
}

void THeatMapDlg::RedrawTree()
{
    if (!m_clustered)
        return;
    // Uses the dendrogram page's own cluster count, font size and display choice; choice index 1
    // selects the similarity index.
    DendrogramInput in =
        m_view.dendrogramInput(true, WNbCluster->value(), WFontSize->value(), WLeaves->currentIndex() == 1);
    in.title = WLeaves->currentText().toUpper();
    // The tree is laid out for the viewport width, at least 100 px; the picture source then draws
    // whichever band the viewer asks for.
    const int width = std::max(100, WTree->viewport()->width());
    m_rowTree = LayoutDendrogram(in, width, WTree->viewport()->height());
    WTree->setPictureSource(m_rowTree.size,
                            [this](QPainter &p, const QRect &band) { DrawDendrogram(p, m_rowTree, band); });
}

void THeatMapDlg::RedrawTreeGroup()
{
    if (!m_clustered)
        return;
    DendrogramInput in =
        m_view.dendrogramInput(false, GNbCluster->value(), GFontSize->value(), GLeaves->currentIndex() == 1);
    in.title = GLeaves->currentText().toUpper();
    const int width = std::max(100, GTree->viewport()->width());
    m_columnTree = LayoutDendrogram(in, width, GTree->viewport()->height());
    GTree->setPictureSource(
        m_columnTree.size, [this](QPainter &p, const QRect &band) { DrawDendrogram(p, m_columnTree, band); });
}

void THeatMapDlg::WNbClusterChange(int value)
{
    {
        // Both row cluster spin boxes are set with signals blocked so that neither calls this
        // handler again; the value read back is the one the spin box clamped to its range.
        const QSignalBlocker b1(NbW), b2(WNbCluster);
        NbW->setValue(value);
        WNbCluster->setValue(value);
    }
    m_view.rowClusters = WNbCluster->value();
    m_rowSideDirty = true;
    RedrawTree();
    refreshGrid();
}

// Column counterpart of WNbClusterChange, for NbG and GNbCluster.
void THeatMapDlg::GNbClusterChange(int value)
{
    {
        const QSignalBlocker b1(NbG), b2(GNbCluster);
        NbG->setValue(value);
        GNbCluster->setValue(value);
    }
    m_view.columnClusters = GNbCluster->value();
    m_columnSideDirty = true;
    RedrawTreeGroup();
    refreshGrid();
}

void THeatMapDlg::MaxVal2Change()
{
    // This handler is also connected to the colour scheme, so it rereads the scheme. setMaximum
    // may move the minimum; MinVal is set back from it with its signal blocked so that
    // MinValChange does not run.
    m_view.scheme = HeatScheme(std::max(0, ColorScheme->currentIndex()));
    m_view.sliders.minimum = MinVal->value();
    m_view.sliders.setMaximum(MaxVal->value());
    {
        const QSignalBlocker block(MinVal);
        MinVal->setValue(m_view.sliders.minimum);
    }
    UpdateLegend();
    refreshGrid();
}

void THeatMapDlg::MinValChange()
{
    // Mirror of MaxVal2Change: setMinimum may move the maximum, and MaxVal is set back to it
    // silently.
    m_view.sliders.maximum = MaxVal->value();
    m_view.sliders.setMinimum(MinVal->value());
    {
        const QSignalBlocker block(MaxVal);
        MaxVal->setValue(m_view.sliders.maximum);
    }
    UpdateLegend();
    refreshGrid();
}

void THeatMapDlg::ClusterRowClick()
{
    const bool clustered = ClusterRow->isChecked();
    m_view.clusterRows = clustered;
    // The sort choice applies only to unclustered rows, so it swaps visibility with the row tree
    // and the cluster count.
    SortLabel->setVisible(!clustered);
    SortOrder->setVisible(!clustered);
    LeftTree->setVisible(clustered);
    NbWLabel->setVisible(clustered);
    NbW->setVisible(clustered);
    // An empty choice is replaced by the first, so rowSort gets a valid value.
    if (!clustered && SortOrder->currentIndex() < 0)
        SortOrder->setCurrentIndex(0);
    m_view.rowSort = HeatRowSort(std::max(0, SortOrder->currentIndex()));
    refreshGrid();
}

void THeatMapDlg::SortOrderChange()
{
    // While rows are clustered, their order comes from the clustering, so the sort choice is
    // ignored.
    if (ClusterRow->isChecked())
        return;
    m_view.rowSort = HeatRowSort(std::max(0, SortOrder->currentIndex()));
    refreshGrid();
}

void THeatMapDlg::ClusterColClick()
{
    const bool clustered = ClusterCol->isChecked();
    m_view.clusterColumns = clustered;
    TopTree->setVisible(clustered);
    // Without column clustering, the group dendrogram tab and the Group x Group table are hidden.
    OvcNotebook1->setTabVisible(GroupDendrogramPage, clustered);
    StatPages->setTabVisible(GroupByGroup, clustered);
    NbGLabel->setVisible(clustered);
    NbG->setVisible(clustered);
    refreshGrid();
}

void THeatMapDlg::ElPopupButton1Click()
{
    // Both edits receive the limits as numbers and as text with two decimals; cancelling leaves
    // the global limits unchanged.
    THeatmapScaleDlg dlg(this);
    dlg.FromXEdit->SetValue(ScaleMinimum);
    dlg.ToXEdit->SetValue(ScaleMaximum);
    dlg.FromXEdit->setText(fixed2(ScaleMinimum));
    dlg.ToXEdit->setText(fixed2(ScaleMaximum));
    if (dlg.exec() != QDialog::Accepted)
        return;
    ScaleMinimum = dlg.FromXEdit->Value();
    ScaleMaximum = dlg.ToXEdit->Value();
    UpdateLegend();
    refreshGrid();
}

QImage THeatMapDlg::picture() const
{
    return m_view.picture(scale());
}

void THeatMapDlg::SaveBtnClick(bool print)
{
    // Nothing is saved or printed before clustering.
    if (!Main || !m_clustered)
        return;
    const QImage image = picture();
    if (print)
        Main->PrintGraphic(image);
    else
        Main->SavePicture(image);
}

void THeatMapDlg::ShowHits()
{
    // Needs the frequency dialog with its table, the hit dialog and an open Table1; otherwise, or
    // with nothing selected, it returns without effect.
    if (!m_freq || !m_freq->hasTable() || !HitDlg || !DM.Table1.isOpen())
        return;
    const QList<QPoint> cells = HeatGrid->selectedCells();
    if (cells.isEmpty())
        return;
    HeatHitRequest request;
    // Each selected cell adds its data row and group through the orders kept by refreshGrid, and
    // positions beyond those orders are skipped. Sorting and removing duplicates then leaves one
    // entry each, so a 2 by 3 block gives 2 rows and 3 groups.
    for (const QPoint &c : cells) {
        if (std::size_t(c.y()) < m_rowOrder.size())
            request.rows.push_back(m_rowOrder[std::size_t(c.y())]);
        if (std::size_t(c.x()) < m_columnOrder.size())
            request.groups.push_back(m_columnOrder[std::size_t(c.x())]);
    }
    // Table rows of the heat map are the frequency table's rows; groups are its columns.
    const auto unique = [](std::vector<int> &v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(request.rows);
    unique(request.groups);
    QStringList fieldNames;
    // Only checked field names that exist in Table1 are searched.
    for (const QString &name : m_freq->MemoList->checkedTexts()) {
        const int f = DM.Table1.fieldIndex(name);
        if (f >= 0) {
            request.fields.append(f);
            fieldNames.append(name);
        }
    }
    const FrequencyTable &table = m_freq->table();
    CodingWalkOptions walk;
    // Progress goes to this dialog's gauge as a percentage: record 50 of 200 shows 25.
    walk.progress = [this](int rec, int count) {
        Gauge1->setValue(count > 0 ? qRound(rec * 100.0 / count) : 0);
    };
    StatusBar->show();
    Gauge1->setValue(0);
    std::vector<HeatHit> hits;
    HitDlg->HitsLoading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool complete = false;
    // On an exception, the cursor, the loading flags and the status bar are put back before the
    // exception is passed on.
    try {
        complete = ListHeatHits(DM.Table1, table, request, walk, hits);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        HitDlg->HitsLoading = false;
        m_listing = false;
        StatusBar->hide();
        throw;
    }
    QApplication::restoreOverrideCursor();
    Gauge1->setValue(0);
    HitDlg->HitsLoading = false;
    m_listing = false;
    if (!complete) {
        // Stopped: the hit list keeps its previous hits.
        StatusBar->hide();
        return;
    }
    // The hit dialog runs modally; afterwards the main window, the frequency dialog and this
    // dialog are raised in that order, so this dialog ends on top.
    HitDlg->Fill(hits, table, m_freq->VarList->currentText());
    if (Main)
        Main->raise();
    HitDlg->exec();
    if (m_freq)
        m_freq->raise();
    raise();
    StatusBar->hide();
}

void THeatMapDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring form state and applying it happen only on the first show; later shows keep the
    // current state.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    RestoreFormState(this);
    // The restored widget values are copied into m_view before the visibility, legend, grid sizes
    // and trees are built from them.
    if (FixedFontSize->value() > 4)
        m_view.fontSize = FixedFontSize->value();
    m_view.scheme = HeatScheme(std::max(0, ColorScheme->currentIndex()));
    ClusterRowClick();
    ClusterColClick();
    UpdateLegend();
    ResizeGrid();
    RedrawTree();
    RedrawTreeGroup();
}

void THeatMapDlg::keyPressEvent(QKeyEvent *event)
{
    // While m_listing is set, Escape only sets m_cancel instead of reaching QDialog, which would
    // close the dialog.
    if (event->key() == Qt::Key_Escape && m_listing) {
        m_cancel = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void THeatMapDlg::hideEvent(QHideEvent *event)
{
    // State is saved on every hide but read back only on the first show.
    SaveFormState(this);
    QDialog::hideEvent(event);
}

} // namespace corvanel
