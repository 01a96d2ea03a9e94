/*
 * Runs the co-occurrence dialog. The Options page picks text fields, codes, the occurrence rule
 * and the index, and the other pages show results that are computed when a result page is first
 * visited. Opening a result page while results are stale runs compute(), which walks the coded
 * documents into a CoocRun and keeps the outcome (similarities, cluster tree, merge steps) in
 * m_outcome; LoadScalingData then turns the similarities into dissimilarities for multidimensional
 * scaling. The Dendrogram, Proximity and Statistics pages read m_outcome, while the 2D and 3D maps
 * run scaling on a worker thread that posts copies of its progress back to the GUI thread. The
 * ready flags record which results are current, and option changes clear them so that the next
 * visit recomputes. Settings are read from the program's ini file at construction and written back
 * on destruction, under one section.
 */
#include "analysis/cooccurrence/ui/Dendrogram.h"

#include "analysis/controls/ui/ImagePlus.h"
#include "analysis/controls/ui/Knob.h"
#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/controls/ui/NumEdit.h"
#include "analysis/cooccurrence/Proximity.h"
#include "analysis/cooccurrence/ui/CoocWalk.h"
#include "analysis/maps/ChartOptions.h"
#include "analysis/maps/MapRun.h"
#include "analysis/maps/ui/MapView.h"
#include "analysis/maps/ui/OpChartDlg.h"
#include "platform/charts/ChartData.h"
#include "platform/charts/Palette.h"
#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/text/AppError.h"
#include "platform/text/Rounding.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "store/schema/DataModule.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/output/ui/OutputServices.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <thread>

namespace corvanel
{

// These are file-scope cluster counts, so their values carry over to later instances of the
// dialog. DefaultClusterCount stays at zero until a computation supplies its suggested count, and
// after that it follows the last count the user chose.
int DefaultClusterCount = 0;
// The count in use now. The cluster spin boxes are set from it, and LoadScalingData and compute()
// reset it to DefaultClusterCount.
int ClusterCount = 0;

namespace
{

// The ini section shared by readSettings and writeSettings.
const char *const Section = "Dendrogram";

// Gives the number formatting helpers a single-char separator. A separator that is longer than one
// character or lies outside ASCII falls back to '.'; a locale with ',' gives ','.
char systemDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

// Sets the object name and returns the same pointer, so that creating and naming a widget fit in
// one expression. Several handlers later look widgets up by these names with findChild.
template <class T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Runs a handler; a failure is shown as the message of the error.
template <class F> void guarded(F f)
{
    // AppError carries its own message for the user, and other standard exceptions show their
    // what() text decoded from the local 8-bit encoding. Exceptions of any other type are not
    // caught here.
    try {
        f();
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

// The statistics model is created in the initializer list because buildStatisticsPage attaches
// CGrid to it.
TDendrogram::TDendrogram(QWidget *parent) : QDialog(parent), m_statistics(std::make_unique<CoocStatistics>())
{
    setObjectName(QStringLiteral("Dendrogram"));
    // Visible strings are set through lambdas registered with texts rather than once, so that
    // texts can run them again; each lambda captures this and the widgets it touches.
    texts = new LiveTexts(this);
    texts->add([=, this] { setWindowTitle(tr("Codes co-occurrence analysis")); });
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    OvcNotebook1 = named(new QTabWidget(this), "OvcNotebook1");
    layout->addWidget(OvcNotebook1, 1);
    auto *options = new QWidget;
    auto *tree = new QWidget;
    auto *map2D = new QWidget;
    auto *map3D = new QWidget;
    auto *proximity = new QWidget;
    auto *stats = new QWidget;
    texts->tab(OvcNotebook1, options, [this] { return tr("Options"); });
    texts->tab(OvcNotebook1, tree, [this] { return tr("Dendrogram"); });
    texts->tab(OvcNotebook1, map2D, [this] { return tr("2D Map"); });
    texts->tab(OvcNotebook1, map3D, [this] { return tr("3D Map"); });
    texts->tab(OvcNotebook1, proximity, [this] { return tr("Proximity"); });
    texts->tab(OvcNotebook1, stats, [this] { return tr("Statistics"); });
    // OvcNotebook1PageChanged treats every page from Dendrogram to Statistics as a result page by
    // a range test, so these tabs must keep this order after Options. The builders must all run
    // before readSettings and UpdateSeedControls, which touch widgets of several pages.
    buildOptionsPage(options);
    buildDendrogramPage(tree);
    buildMap2DPage(map2D);
    buildMap3DPage(map3D);
    buildProximityPage(proximity);
    buildStatisticsPage(stats);

    auto *status = new QHBoxLayout;
    auto *gaugePanel = named(new QWidget(this), "GaugePanel");
    auto *gaugeLayout = new QHBoxLayout(gaugePanel);
    gaugeLayout->setContentsMargins(0, 0, 0, 0);
    // The gauge is hidden except during compute(), where it shows first the percent of records
    // walked and then the clustering progress.
    Gauge1 = named(new QProgressBar(gaugePanel), "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setMaximumWidth(180);
    gaugeLayout->addWidget(Gauge1);
    Gauge1->hide();
    InfoPanel = named(new QLabel(this), "InfoPanel");
    status->addWidget(gaugePanel);
    status->addWidget(InfoPanel, 1);
    layout->addLayout(status);

    // The generator is seeded from the clock again before each scaling run in RunMds.
    m_random.SeedFromClock();
    // Settings are read with the widgets' signals blocked, so restoring them triggers no ResetAll
    // or page logic; the calls that follow do by hand what those signals would have done.
    readSettings();
    // The results shown again with the headings of the language.
    texts->later([this] {
        showProximityHeadings();
        MatrixTypeChange();
        DisplayTree(); // its title in the language
    });
    // Called directly because readSettings blocked ToleranceValue's signal; it fills the read-only
    // tolerance text for the restored exponent.
    ToleranceValueChange();
    // Enables or disables the seed widgets and the reshuffle buttons for the restored choice of
    // initial configuration. This needs Shuffle2 and Shuffle3, which the map pages create.
    UpdateSeedControls();
    connect(OvcNotebook1, &QTabWidget::currentChanged, this,
            [this](int page) { OvcNotebook1PageChanged(page); });
    // The chart options dialog applies the kept chart settings as it is made.
    OpChartDlg = new TOpChartDlg(Chart1, Chart2, this);
    // The 3D chart's background, taken after the kept settings are applied, is remembered so that
    // ViewWallsClick can restore it when the walls are shown again.
    m_keptChartColour = Chart2->style().background;
}

// Settings are saved when the dialog object is destroyed, not when it closes. Any exception is
// swallowed because a destructor must not throw.
TDendrogram::~TDendrogram()
{
    try {
        writeSettings();
    } catch (...) {
    }
}

// Lays out the Options page on a grid whose row counter r advances with each row. The codes panel
// and the cases panel each take their own row, and ClusterRecordsClick shows only one of them.
void TDendrogram::buildOptionsPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    int r = 0;
    MemoList = named(new TCheckListEdit(page), "MemoList");
    grid->addWidget(texts->label(page, [] { return tr("Search in:"); }), r, 0);
    grid->addWidget(MemoList, r++, 1, 1, 2);
    CodeList1 = named(new TCheckListEdit(page), "CodeList1");
    SpeedButton4 = named(new QToolButton(page), "SpeedButton4");
    SpeedButton4->setText(QStringLiteral("..."));
    grid->addWidget(texts->label(page, [] { return tr("Codes:"); }), r, 0);
    grid->addWidget(CodeList1, r, 1);
    grid->addWidget(SpeedButton4, r++, 2);

    auto *clustering = named(new QGroupBox(page), "ClusterGroup");
    texts->add([=, this] { clustering->setTitle(tr("Clustering")); });
    auto *cl = new QHBoxLayout(clustering);
    ClusterWord = named(new QRadioButton(clustering), "ClusterWord");
    texts->add([=, this] { ClusterWord->setText(tr("Codes")); });
    ClusterRecords = named(new QRadioButton(clustering), "ClusterRecords");
    texts->add([=, this] { ClusterRecords->setText(tr("Cases")); });
    // This is only a default: readSettings later checks whichever button the ini file names.
    ClusterWord->setChecked(true);
    cl->addWidget(ClusterWord);
    cl->addWidget(ClusterRecords);
    cl->addStretch(1);
    grid->addWidget(clustering, r++, 0, 1, 3);

    auto *codesPanel = named(new QWidget(page), "CodesPanel");
    auto *cp = new QGridLayout(codesPanel);
    cp->setContentsMargins(0, 0, 0, 0);
    cp->setColumnStretch(2, 1);
    // The entry order must match CoocIndicator. compute() casts the index straight to that enum,
    // and OccIndicatorChange compares the index with CoocIndicator::ParagraphWindow.
    OccIndicator = named(new QComboBox(codesPanel), "OccIndicator");
    texts->add([=, this] {
        SetChoiceTexts(OccIndicator, {tr("Within case"), tr("Window of n paragraphs"), tr("Segment overlap"),
                                      tr("Same segment")});
    });
    WindowWord = named(new QSpinBox(codesPanel), "WindowWord");
    // The paragraph window is limited to 1 to 50, and the spin box clamps any stored value into
    // that range.
    WindowWord->setRange(1, 50);
    WindowWord->setValue(5);
    auto *windowLabel = named(new QLabel(codesPanel), "WindowLabel");
    texts->add([=, this] { windowLabel->setText(tr("Nb of paragraphs:")); });
    // The entry index is the coefficient number. compute() passes CoefficientInUse - 1 to
    // CoefficientOfIndex, proximityHeaders picks the short name at the same index, and
    // CoefficientChange refuses index 3.
    Coefficient = named(new QComboBox(codesPanel), "Coefficient");
    texts->add([=, this] {
        SetChoiceTexts(Coefficient,
                       {tr("Jaccard's coefficient (occurrence)"), tr("Sorensen's coefficient (occurrence)"),
                        tr("Ochiai's coefficient (occurrence)"), tr("Cosine theta (frequency)"),
                        tr("Inclusion index (occurrence)")});
    });
    cp->addWidget(texts->label(codesPanel, [] { return tr("Occurrence:"); }), 0, 0);
    cp->addWidget(OccIndicator, 0, 1);
    cp->addWidget(windowLabel, 1, 0);
    cp->addWidget(WindowWord, 1, 1);
    cp->addWidget(texts->label(codesPanel, [] { return tr("Index:"); }), 2, 0);
    cp->addWidget(Coefficient, 2, 1);
    grid->addWidget(codesPanel, r++, 0, 1, 3);

    auto *casesPanel = named(new QWidget(page), "CasesPanel");
    auto *kp = new QGridLayout(casesPanel);
    kp->setContentsMargins(0, 0, 0, 0);
    kp->setColumnStretch(2, 1);
    DList = named(new QComboBox(casesPanel), "DList");
    texts->add([=, this] {
        SetChoiceTexts(DList, {tr("Code occurrences"), tr("Code frequencies"), tr("Number of words"),
                               tr("Percent of words")});
    });
    // Index 1 (code frequencies) is the default case profile; compute() casts the index to
    // ProfileData.
    DList->setCurrentIndex(1);
    kp->addWidget(texts->label(casesPanel, [] { return tr("Data:"); }), 0, 0);
    kp->addWidget(DList, 0, 1);
    grid->addWidget(casesPanel, r++, 0, 1, 3);
    // The cases panel starts hidden; ClusterRecordsClick shows it when Cases is chosen.
    casesPanel->hide();
    buildScalingOptions(page, grid, r++);
    grid->setRowStretch(r, 1);
    grid->setColumnStretch(1, 1);

    // Switching either radio button toggles ClusterWord, so a single connection sees every change
    // of clustering mode.
    connect(ClusterWord, &QRadioButton::toggled, this, [this] { ClusterRecordsClick(); });
    connect(OccIndicator, &QComboBox::currentIndexChanged, this, [this] { OccIndicatorChange(); });
    connect(Coefficient, &QComboBox::currentIndexChanged, this, [this] { CoefficientChange(); });
    // Any change to what is counted clears all the ready flags, so the next visit to a result page
    // recomputes from the start.
    connect(DList, &QComboBox::currentIndexChanged, this, [this] { ResetAll(); });
    connect(WindowWord, &QSpinBox::valueChanged, this, [this] { ResetAll(); });
    connect(CodeList1, &TCheckListEdit::checksChanged, this, [this] { ResetAll(); });
    connect(MemoList, &TCheckListEdit::checksChanged, this, [this] { ResetAll(); });
    // The picker edits CodeList1's checks and saves them only on Accept. ResetAll runs even after
    // a cancel, so the results are discarded either way. Without a main window the picker is given
    // no code tree.
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        TSelectTreeForm picker(Main ? Main->Codes : nullptr, this);
        picker.setWindowFlag(Qt::WindowStaysOnTopHint);
        picker.LoadItems(CodeList1);
        if (picker.exec() == QDialog::Accepted)
            picker.SaveItems(CodeList1);
        ResetAll();
    });
}

// Builds the dendrogram page. NbCluster3 sets the cluster count and Leaves chooses how the leaves
// are labelled. FontSize stays hidden and is moved only by the zoom buttons, so its range of 4 to
// 30 bounds the zoom: pressing + at 30 leaves it at 30.
void TDendrogram::buildDendrogramPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    NbCluster3 = named(new QSpinBox(page), "NbCluster3");
    NbCluster3->setRange(1, 100);
    NbCluster3->setValue(3);
    Leaves = named(new QComboBox(page), "Leaves");
    texts->add([=, this] { SetChoiceTexts(Leaves, {tr("Agglomeration Order"), tr("Similarity Index")}); });
    FontSize = named(new QSpinBox(page), "FontSize");
    FontSize->setRange(4, 30);
    FontSize->setValue(9);
    FontSize->hide();
    GZoomIn = named(new QToolButton(page), "GZoomIn");
    GZoomIn->setText(QStringLiteral("+"));
    texts->add([=, this] { GZoomIn->setToolTip(tr("Zoom In")); });
    GZoomOut = named(new QToolButton(page), "GZoomOut");
    GZoomOut->setText(QStringLiteral("-"));
    texts->add([=, this] { GZoomOut->setToolTip(tr("Zoom Out")); });
    SpeedButton3 = named(new QPushButton(page), "SpeedButton3");
    texts->add([=, this] { SpeedButton3->setText(tr("Save cluster to disk")); });
    PrintDendo = named(new QPushButton(page), "PrintDendo");
    texts->add([=, this] { PrintDendo->setText(tr("Print")); });
    OKBtn = named(new QPushButton(page), "OKBtn");
    texts->add([=, this] { OKBtn->setText(tr("Close")); });
    bar->addWidget(texts->label(page, [] { return tr("No. clusters:"); }));
    bar->addWidget(NbCluster3);
    bar->addWidget(texts->label(page, [] { return tr("Display:"); }));
    bar->addWidget(Leaves);
    bar->addWidget(GZoomIn);
    bar->addWidget(GZoomOut);
    bar->addStretch(1);
    bar->addWidget(SpeedButton3);
    bar->addWidget(PrintDendo);
    bar->addWidget(OKBtn);
    v->addLayout(bar);
    Wtree = named(new TImagePlus(page), "Wtree");
    Wtree->setScrollBarsWanted(true);
    v->addWidget(Wtree, 1);
    // A resize lays the tree out again for the new size, but only while results exist and the
    // Dendrogram page is showing, so resizes on other pages do no work.
    Wtree->OnResize = [this] {
        if (SimilarityReady && OvcNotebook1->currentIndex() == DendrogramPage)
            DisplayTree();
    };

    // true means the count is taken from the spin box itself rather than from ClusterCount.
    connect(NbCluster3, &QSpinBox::valueChanged, this, [this] { PaintDendrogram(true); });
    connect(Leaves, &QComboBox::currentIndexChanged, this, [this] { DisplayTree(); });
    connect(FontSize, &QSpinBox::valueChanged, this, [this] { DisplayTree(); });
    connect(GZoomIn, &QToolButton::clicked, this, [this] { FontSize->setValue(FontSize->value() + 1); });
    connect(GZoomOut, &QToolButton::clicked, this, [this] { FontSize->setValue(FontSize->value() - 1); });
    // Does nothing without a main window or before results exist; any error is shown by guarded.
    connect(SpeedButton3, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (Main && SimilarityReady)
                Main->SavePicture(Wtree->pictureImage());
        });
    });
    connect(PrintDendo, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (Main && SimilarityReady)
                Main->PrintGraphic(Wtree->pictureImage());
        });
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { CloseDlg(); });
}

void TDendrogram::buildStatisticsPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    // The entry order is cast to MatrixChoice in MatrixTypeChange; index 2 (both matrices) is the
    // default.
    MatrixType = named(new QComboBox(page), "MatrixType");
    texts->add([=, this] { SetChoiceTexts(MatrixType, {tr("Cooccurrence"), tr("Similarity"), tr("Both")}); });
    MatrixType->setCurrentIndex(2);
    auto *matrixLabel = named(new QLabel(page), "MatrixLabel");
    texts->add([=, this] { matrixLabel->setText(tr("Matrix:")); });
    BitBtn9 = named(new QPushButton(page), "BitBtn9");
    texts->add([=, this] { BitBtn9->setText(tr("Save")); });
    BitBtn5 = named(new QPushButton(page), "BitBtn5");
    texts->add([=, this] { BitBtn5->setText(tr("Print")); });
    BitBtn8 = named(new QPushButton(page), "BitBtn8");
    texts->add([=, this] { BitBtn8->setText(tr("Close")); });
    bar->addWidget(matrixLabel);
    bar->addWidget(MatrixType);
    bar->addStretch(1);
    bar->addWidget(BitBtn9);
    bar->addWidget(BitBtn5);
    bar->addWidget(BitBtn8);
    v->addLayout(bar);
    CGrid = named(new QTableView(page), "CGrid");
    CGrid->setModel(m_statistics.get());
    CGrid->horizontalHeader()->hide();
    CGrid->verticalHeader()->hide();
    // Rows are six pixels taller than the font, because the header that would size them is hidden.
    CGrid->verticalHeader()->setDefaultSectionSize(CGrid->fontMetrics().height() + 6);
    CGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(CGrid, 1);
    connect(MatrixType, &QComboBox::currentIndexChanged, this, [this] { MatrixTypeChange(); });
    connect(BitBtn9, &QPushButton::clicked, this, [this] { guarded([this] { SaveStatistics(); }); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { guarded([this] { PrintStatistics(); }); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { CloseDlg(); });
}

void TDendrogram::readSettings()
{
    const IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    // Every widget that this method sets is blocked, so that CoefficientChange, ResetAll and the
    // other handlers do not run while values are restored. The blockers are released when the
    // method returns.
    const QSignalBlocker b1(ClusterWord), b2(ClusterRecords), b3(OccIndicator), b4(Coefficient), b5(DList),
        b6(WindowWord), b7(Leaves), b8(FontSize), b9(Animation), b10(MaxIterations), b11(ToleranceValue),
        b12(Classic), b13(RandomLocation);
    const QString s = QString::fromLatin1(Section);
    const bool codes = ini.readBool(s, QStringLiteral("CODES"), true);
    (codes ? ClusterWord : ClusterRecords)->setChecked(true);
    // Stored indices are clamped into each combo's range; an Occurrence value of 7 reads as 3
    // (Same segment).
    OccIndicator->setCurrentIndex(std::clamp(ini.readInteger(s, QStringLiteral("Occurrence"), 0), 0, 3));
    int coefficient = ini.readInteger(s, QStringLiteral("Coefficient"), 0);
    // A fourth entry (not available) or a value outside the list reads as the first.
    if (coefficient < 0 || coefficient > 4 || coefficient == 3)
        coefficient = 0;
    Coefficient->setCurrentIndex(coefficient);
    // CoefficientInUse is one-based, so the Jaccard entry at index 0 is 1.
    CoefficientInUse = coefficient + 1;
    DList->setCurrentIndex(std::clamp(ini.readInteger(s, QStringLiteral("Data type"), 1), 0, 3));
    // The spin boxes clamp values that are out of range, so NbPar 80 becomes 50 and a Tolerance of
    // 12 becomes 9.
    WindowWord->setValue(ini.readInteger(s, QStringLiteral("NbPar"), 5));
    Animation->setChecked(ini.readBool(s, QStringLiteral("Animation"), false));
    MaxIterations->setValue(ini.readInteger(s, QStringLiteral("Iterations"), 500));
    ToleranceValue->setValue(ini.readInteger(s, QStringLiteral("Tolerance"), 6));
    (ini.readBool(s, QStringLiteral("Classical scaling"), true) ? Classic : RandomLocation)->setChecked(true);
    Leaves->setCurrentIndex(std::clamp(ini.readInteger(s, QStringLiteral("Leaves"), 0), 0, 1));
    FontSize->setValue(ini.readInteger(s, QStringLiteral("Font Size"), 9));
    // Called by hand because the blocked radio buttons sent no signal. It shows the panel for the
    // restored clustering mode and clears the ready flags.
    ClusterRecordsClick();
}

// Writes nothing when no ini file path is set. The combo indices are stored as they stand;
// CoefficientChange turns a choice of 3 back into 0 before it can be saved.
void TDendrogram::writeSettings()
{
    if (ProgramIniFile.isEmpty())
        return;
    IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    const QString s = QString::fromLatin1(Section);
    ini.writeBool(s, QStringLiteral("CODES"), ClusterWord->isChecked());
    ini.writeInteger(s, QStringLiteral("Occurrence"), OccIndicator->currentIndex());
    ini.writeInteger(s, QStringLiteral("Coefficient"), Coefficient->currentIndex());
    ini.writeInteger(s, QStringLiteral("Data type"), DList->currentIndex());
    ini.writeInteger(s, QStringLiteral("NbPar"), WindowWord->value());
    ini.writeBool(s, QStringLiteral("Animation"), Animation->isChecked());
    ini.writeInteger(s, QStringLiteral("Iterations"), MaxIterations->value());
    ini.writeInteger(s, QStringLiteral("Tolerance"), ToleranceValue->value());
    ini.writeBool(s, QStringLiteral("Classical scaling"), Classic->isChecked());
    ini.writeInteger(s, QStringLiteral("Leaves"), Leaves->currentIndex());
    ini.writeInteger(s, QStringLiteral("Font Size"), FontSize->value());
}

// Only the first show runs FormActivate, which clears m_firstActivation, so hiding and showing the
// dialog again does not reload its lists.
void TDendrogram::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_firstActivation)
        FormActivate();
}

// Fills MemoList with the names of the Blob fields, checking only the one currently chosen in the
// main window's text list. Fills CodeList1 with every code of the code tree, all checked. Signals
// are blocked during the fill so ResetAll does not run once per item. The Options page is then
// shown, and OccIndicatorChange sets the window spin box's visibility and clears the ready flags.
void TDendrogram::FormActivate()
{
    guarded([this] {
        m_firstActivation = false;
        RestoreFormState(this);
        {
            const QSignalBlocker b1(MemoList), b2(CodeList1);
            MemoList->clearItems();
            for (const QString &name : TableFieldNames({int(FieldType::Blob)}))
                MemoList->addCheckItem(name, Main && Main->TextList && name == Main->TextList->currentText());
            CodeList1->clearItems();
            if (Main && Main->Codes)
                for (CodeTreeItem *item : Main->Codes->items())
                    if (item->IsCode())
                        CodeList1->addCheckItem(item->Text, true);
        }
        OvcNotebook1->setCurrentIndex(OptionsPage);
        OccIndicatorChange();
    });
}

// Returns six headings for CoocGrid: the item kind, three count columns, the similarity and an
// untitled bar column. For cases the similarity heading is always "SIMILARITY"; for codes it is
// the short name at Coefficient's index, so index 2 gives "Ochiai".
QStringList TDendrogram::proximityHeaders(bool cases) const
{
    // The similarity column is headed by the short name of the coefficient.
    const QStringList indexes{tr("Jaccard"), tr("Sorensen"), tr("Ochiai"), tr("Cosine"), tr("Inclusion")};
    const QString index = cases ? tr("SIMILARITY") : indexes.value(Coefficient->currentIndex());
    return {
        cases ? tr("CASE") : tr("CODE"), tr("CO-OCCURS"), tr("DO NOT"), tr("IS ABSENT"), index, QString()};
}

// The label follows the radio buttons. The grid's headings follow the kind of results computed
// when results are ready, and follow the radio buttons otherwise.
void TDendrogram::showProximityHeadings()
{
    const bool codes = ClusterWord->isChecked();
    TheWordLabel->setText(codes ? tr("Code:") : tr("Case:"));
    const bool cases = SimilarityReady && m_outcome ? m_outcome->result.cases : !codes;
    CoocGrid->setHorizontalHeaderLabels(proximityHeaders(cases));
}

// Shows the panel for the chosen mode, hides the matrix choice and its label for cases, refreshes
// the proximity headings and then marks every result stale.
void TDendrogram::ClusterRecordsClick()
{
    const bool codes = ClusterWord->isChecked();
    findChild<QWidget *>(QStringLiteral("CodesPanel"))->setVisible(codes);
    findChild<QWidget *>(QStringLiteral("CasesPanel"))->setVisible(!codes);
    MatrixType->setVisible(codes);
    findChild<QWidget *>(QStringLiteral("MatrixLabel"))->setVisible(codes);
    showProximityHeadings();
    clearReady();
}

// The paragraph count matters only for the paragraph-window rule, so the spin box and its label
// are shown only for that rule.
void TDendrogram::OccIndicatorChange()
{
    const bool window = OccIndicator->currentIndex() == int(CoocIndicator::ParagraphWindow);
    WindowWord->setVisible(window);
    findChild<QWidget *>(QStringLiteral("WindowLabel"))->setVisible(window);
    clearReady();
}

// Index 3 is refused with a message, and the combo is set back to 0 with its signal blocked so
// this handler does not run again for it. Otherwise CoefficientInUse takes the one-based choice:
// Ochiai at index 2 gives 3.
void TDendrogram::CoefficientChange()
{
    if (Coefficient->currentIndex() == 3) {
        Prompts::instance().messageBox(tr("Not available yet!"));
        const QSignalBlocker block(Coefficient);
        Coefficient->setCurrentIndex(0);
        CoefficientInUse = 1;
    } else {
        CoefficientInUse = Coefficient->currentIndex() + 1;
    }
    clearReady();
}

// Only the flags are cleared. m_outcome, the dissimilarities and the maps stay in memory until the
// next compute or LoadScalingData replaces them.
void TDendrogram::clearReady()
{
    SimilarityReady = false;
    ScalingDataReady = false;
    Map2DReady = false;
    Map3DReady = false;
}

// Besides marking every result stale, this clears the seed history selection and re-applies the
// seed controls' enabled state.
void TDendrogram::ResetAll()
{
    clearReady();
    UpdateSeedControls();
}

int TDendrogram::checkedCodeCount() const
{
    return int(CodeList1->checkedTexts().size());
}

// Replaces the standalone word "n" in the translated label with the paragraph count, so "Window of
// n paragraphs" with 5 becomes "Window of 5 paragraphs". A translation without a standalone n is
// left as it is.
QString TDendrogram::occurrenceText() const
{
    QString text = OccIndicator->currentText();
    if (OccIndicator->currentIndex() == int(CoocIndicator::ParagraphWindow))
        text.replace(QRegularExpression(QStringLiteral("\\bn\\b")), QString::number(WindowWord->value()));
    return text;
}

// Runs on every tab change. m_changingPage stops the call that switching back to Options causes,
// and m_computing ignores tab changes while compute() pumps events. A result page opened while
// results are stale runs compute() and LoadScalingData first; when compute fails or stops, the
// user stays on the chosen page and nothing is redrawn.
void TDendrogram::OvcNotebook1PageChanged(int page)
{
    if (m_changingPage || m_computing)
        return;
    // Fewer than two checked codes: said once, and back to the options.
    if (page != OptionsPage && ClusterWord->isChecked() && checkedCodeCount() < 2) {
        Prompts::instance().messageBox(tr("Cannot compute similarity on less than two codes!"));
        m_changingPage = true;
        OvcNotebook1->setCurrentIndex(OptionsPage);
        m_changingPage = false;
        return;
    }
    InfoPanel->clear();
    // The range test covers all result pages. The Options page only clears the status text.
    if (page >= DendrogramPage && page <= StatisticsPage && !SimilarityReady) {
        bool done = false;
        guarded([&] { done = compute(); });
        // compute() returns false after a message or a stop, and done stays false when it threw,
        // because guarded catches the exception and shows it.
        if (!done || !SimilarityReady)
            return;
        // Scaling inputs are rebuilt after every new similarity result, which also discards the
        // earlier maps.
        LoadScalingData();
    }
    switch (page) {
    case DendrogramPage:
        PaintDendrogram(false);
        break;
    case Map2DPage:
    case Map3DPage: {
        const bool flat = page == Map2DPage;
        // Each map keeps the status text of its last run, so changing tabs shows the matching one.
        InfoPanel->setText(flat ? m_status2D : m_status3D);
        {
            // The page's spin box is set with its signal blocked, so showing the page does not
            // reassign membership or redraw.
            QSpinBox *spin = flat ? NbCluster1 : NbCluster2;
            const QSignalBlocker block(spin);
            spin->setValue(std::max(1, ClusterCount));
        }
        // Scaling runs only when this map is not ready. The flag is then set, so that later visits
        // show the map that exists.
        if (!(flat ? Map2DReady : Map3DReady))
            RunMds(flat ? 2 : 3);
        (flat ? Map2DReady : Map3DReady) = true;
        break;
    }
    case ProximityPage:
        TheWordListChange();
        break;
    case StatisticsPage:
        MatrixTypeChange();
        break;
    default:
        break;
    }
}

// Builds CoocOptions from the Options page, walks the chosen text fields of the coded records into
// a CoocRun, and then lets the run finish the similarity and clustering with hooks for case labels
// and progress. The walk and the case labels move the table, so afterwards the remembered record
// is restored and the main window reads it again. Returns true only for CoocStatus::Done, after
// storing the outcome and setting SimilarityReady.
bool TDendrogram::compute()
{
    // Esc sets AbortRequested. It is cleared here so that a stop left over from an earlier run
    // does not end this one at once.
    AbortRequested = false;
    InfoPanel->setText(tr("Computing similarity matrix"));
    // Events are processed once so the status text appears before the long walk begins.
    QCoreApplication::processEvents();
    CoocOptions o;
    o.codes = ClusterWord->isChecked();
    o.chosenCodes = CodeList1->checkedTexts();
    o.indicator = CoocIndicator(OccIndicator->currentIndex());
    o.windowParagraphs = WindowWord->value();
    // CoefficientInUse is one-based, and CoefficientOfIndex takes the zero-based combo index.
    o.coefficient = CoefficientOfIndex(CoefficientInUse - 1);
    o.data = ProfileData(DList->currentIndex());
    if (o.codes && o.chosenCodes.size() < 2) {
        Prompts::instance().messageBox(
            tr("Cannot compute similarity matrix! At least 2 codes must me selected."));
        AbortRequested = true;
        InfoPanel->clear();
        return false;
    }
    DbfTable &table = DM.Table1;
    // A closed table ends the computation with no message and the flags unchanged.
    if (!table.isOpen())
        return false;
    QList<int> fields;
    for (const QString &name : MemoList->checkedTexts())
        fields.append(table.fieldIndex(name));
    // 0 marks an empty table, for which cleanup restores nothing. cleanup also skips the move when
    // the table is still on the remembered record.
    const int remembered = table.isEmpty() ? 0 : table.recNo();
    // While the walk pumps events only Esc acts: no page, option or close can run meanwhile.
    m_computing = true;
    OvcNotebook1->setEnabled(false);
    setFocus();
    RecordWalkBusy = true;
    Gauge1->setValue(0);
    Gauge1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the setup above. It runs once on each exit path after this point: on a stopped walk,
    // on an exception (before rethrowing), and after a finished run. Failures while returning to
    // the record are swallowed so that the rest of the restoring still runs.
    auto cleanup = [&] {
        if (remembered > 0 && table.isOpen() && table.recNo() != remembered) {
            try {
                table.go(remembered);
            } catch (...) {
            }
        }
        RecordWalkBusy = false;
        m_computing = false;
        OvcNotebook1->setEnabled(true);
        if (Main)
            Main->ReadRecord(false);
        Gauge1->hide();
        InfoPanel->clear();
        QApplication::restoreOverrideCursor();
    };
    CoocOutcome out;
    try {
        CoocRun run(o);
        // Word counts are asked of the walk only when cases are clustered on one of the two
        // word-based data choices.
        const bool wantWords =
            !o.codes && (o.data == ProfileData::Words || o.data == ProfileData::PercentOfWords);
        const bool completed = WalkCoocDocuments(
            fields, wantWords, [&](const CoocInputDocument &d) { run.addDocument(d); },
            [this](int rec, int count) { Gauge1->setValue(count > 0 ? int(Round(rec * 100.0 / count)) : 0); },
            [] { return AbortRequested; });
        if (!completed) {
            cleanup();
            InfoPanel->setText(tr("Stopped"));
            return false;
        }
        CoocRun::Hooks hooks;
        // A case is labelled by moving the table to its record and asking the main window for its
        // description. This is one reason cleanup puts the record back afterwards.
        hooks.caseLabel = [&](int rec) {
            table.go(rec);
            QString desc;
            if (Main)
                Main->GetDesc(desc);
            return desc;
        };
        // Progress during clustering. The gauge hides at 0, and events are pumped so that an Esc
        // press can reach keyPressEvent and set AbortRequested.
        hooks.progress = [this](int percent) {
            Gauge1->setVisible(percent > 0);
            Gauge1->setValue(percent);
            QCoreApplication::processEvents();
        };
        hooks.stop = [] { return AbortRequested; };
        hooks.folder = TempFolder;
        hooks.decimalPoint = systemDecimalPoint();
        InfoPanel->setText(tr("Computing cluster analysis"));
        out = run.finish(hooks);
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
    // Each failure shows its own message, and the first three also set AbortRequested. A stop only
    // writes "Stopped" to the status bar.
    switch (out.status) {
    case CoocStatus::TooFewCodes:
        Prompts::instance().messageBox(
            tr("Cannot compute similarity matrix! At least 2 codes must me selected."));
        AbortRequested = true;
        return false;
    case CoocStatus::NoCodeFound:
        Prompts::instance().messageBox(tr("No code found!"));
        AbortRequested = true;
        return false;
    case CoocStatus::NotEnoughCases:
        Prompts::instance().messageBox(tr("Not enough cases with codes for co-occurrences analysis!"));
        AbortRequested = true;
        return false;
    case CoocStatus::Stopped:
        InfoPanel->setText(tr("Stopped"));
        return false;
    case CoocStatus::Done:
        break;
    }
    // The outcome is held by a shared pointer to const because MatrixTypeChange hands the same
    // outcome to the statistics model.
    m_outcome = std::make_shared<const CoocOutcome>(std::move(out));
    SimilarityReady = true;
    // The suggested count is adopted only while no count has been chosen; after that each new
    // result starts from the last count used.
    if (DefaultClusterCount <= 0)
        DefaultClusterCount = m_outcome->suggestedClusters;
    ClusterCount = DefaultClusterCount;
    return true;
}

// With fromSpinEdit the spin box's value becomes the count. Otherwise the spin box is set silently
// from ClusterCount (at least 1, clamped to its maximum), and the count is read back, so a
// ClusterCount of 12 with only 8 items becomes 8. In both cases the count becomes the default, and
// the map membership is reassigned before the tree is drawn.
void TDendrogram::PaintDendrogram(bool fromSpinEdit)
{
    if (fromSpinEdit) {
        ClusterCount = NbCluster3->value();
    } else {
        const QSignalBlocker block(NbCluster3);
        NbCluster3->setValue(std::max(1, ClusterCount));
        ClusterCount = NbCluster3->value();
    }
    DefaultClusterCount = ClusterCount;
    if (m_outcome)
        m_membership = AssignClusters(m_outcome->tree, ClusterCount);
    DisplayTree();
}

// Builds the dendrogram input from the outcome: the leaves in the tree's leaf order, the merges
// parsed from the step lines, and each item's cluster. It then lays the input out for the widget's
// visible size and gives Wtree a painter for that layout. Without ready results it returns at
// once.
void TDendrogram::DisplayTree()
{
    if (!SimilarityReady || !m_outcome)
        return;
    try {
        const SimilarityResult &r = m_outcome->result;
        const ClusterTree &t = m_outcome->tree;
        DendrogramInput in;
        // leafOrder holds one-based item numbers, so item 1 is r.items[0]; a number outside the
        // list gives an empty name.
        for (const int item : t.leafOrder)
            in.leaves.append(r.items.value(item - 1));
        for (const QString &line : m_outcome->steps) {
            const QStringList f = line.split(QLatin1Char('\t'));
            QString level = f.value(2);
            level.replace(QLatin1Char(systemDecimalPoint()), QLatin1Char('.'));
            in.merges.push_back({f.value(0), f.value(1), level.toDouble()});
        }
        // membership has one entry per item, in the same order as r.items.
        const std::vector<int> membership = AssignClusters(t, ClusterCount);
        for (int i = 0; i < r.n; ++i)
            in.clusters.insert(r.items[i], membership[std::size_t(i)]);
        in.nbClusters = NbCluster3->value();
        in.fontSize = FontSize->value();
        in.bySimilarity = Leaves->currentIndex() == 1;
        // The title joins the Leaves choice with the index name in capitals, giving "AGGLOMERATION
        // ORDER: " followed by the coefficient's name; for cases the index part is always ":
        // COSINE".
        in.title = (Leaves->currentText() + (r.cases ? QStringLiteral(": COSINE")
                                                     : QStringLiteral(": ") + Coefficient->currentText()))
                       .toUpper();
        const int bar = Wtree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Wtree);
        // The vertical scroll bar's width is kept free, and the layout is never narrower than 100
        // pixels.
        const int width = std::max(100, Wtree->width() - 2 * Wtree->frameWidth() - bar);
        m_layout = LayoutDendrogram(in, width, Wtree->height() - 2 * Wtree->frameWidth());
        // The painter is given the band being drawn and reads m_layout, a member that stays valid
        // after this call returns.
        Wtree->setPictureSource(
            m_layout.size, [this](QPainter &p, const QRect &band) { DrawDendrogram(p, m_layout, band); });
    } catch (...) {
        // A tree that cannot be drawn leaves the picture as it was.
    }
}

// Refills the statistics model for the chosen matrix, with the occurrence text, the coefficient
// name and the system decimal point, and then sizes CGrid's columns. It does nothing until results
// exist.
void TDendrogram::MatrixTypeChange()
{
    if (!SimilarityReady || !m_outcome)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_statistics->setResult(m_outcome, MatrixChoice(MatrixType->currentIndex()), occurrenceText(),
                            Coefficient->currentText(), QLatin1Char(systemDecimalPoint()));
    // Columns fitted to the names (the cells are made only when seen).
    const QFontMetrics fm(CGrid->font());
    // Data columns are wide enough for "0.000", for the longest item name up to 240 pixels, and
    // for "Group 1", plus 12 pixels of padding.
    int nameWidth = fm.horizontalAdvance(QStringLiteral("0.000"));
    for (const QString &name : m_outcome->result.items)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(name));
    nameWidth = std::min(nameWidth, 240);
    CGrid->horizontalHeader()->setDefaultSectionSize(
        std::max(nameWidth, fm.horizontalAdvance(tr("Group 1"))) + 12);
    // Column 0 holds the names and the titles of the sections (bold).
    QFont boldFont = CGrid->font();
    boldFont.setBold(true);
    const QFontMetrics bfm(boldFont);
    int first = std::max(nameWidth, bfm.horizontalAdvance(QStringLiteral("Clustering progress")));
    // The bold section titles in the first six rows are measured, as well as the title of the
    // similarity section below.
    for (int r = 0; r <= 5; ++r)
        first = std::max(first, bfm.horizontalAdvance(m_statistics->cell(r, 0)));
    // The similarity section's title is at row 5 when the similarity matrix is shown alone, which
    // is always so for cases. Otherwise it follows the co-occurrence matrix, so 10 codes put it at
    // row 5 + 10 + 3 = 18.
    const int similarityTitleRow =
        m_outcome->result.cases || MatrixType->currentIndex() == int(MatrixChoice::Similarity)
            ? 5
            : 5 + m_outcome->result.n + 3;
    first = std::max(first, bfm.horizontalAdvance(m_statistics->cell(similarityTitleRow, 0)));
    // The first column is capped at 420 pixels plus padding, so long titles do not push the matrix
    // out of view.
    CGrid->horizontalHeader()->resizeSection(0, std::min(first, 420) + 12);
    QApplication::restoreOverrideCursor();
}

void TDendrogram::SaveStatistics()
{
    if (!Main || !SimilarityReady)
        return;
    // Every model cell, including the ones never shown, is copied into a ResultTable for the main
    // window to save.
    ResultTable table(m_statistics->rows(), m_statistics->columns());
    for (int r = 0; r < m_statistics->rows(); ++r)
        for (int c = 0; c < m_statistics->columns(); ++c)
            table.setCell(r, c, m_statistics->cell(r, c));
    Main->SaveTableToDisk(true, tr("Cluster Analysis Statistics"), table);
}

void TDendrogram::PrintStatistics()
{
    if (!Main || !SimilarityReady)
        return;
    // The same copy as SaveStatistics, sent to the main window's grid printer.
    ResultTable table(m_statistics->rows(), m_statistics->columns());
    for (int r = 0; r < m_statistics->rows(); ++r)
        for (int c = 0; c < m_statistics->columns(); ++c)
            table.setCell(r, c, m_statistics->cell(r, c));
    Main->PrintTheGrid(tr("Cluster Analysis Statistics"), table);
}

// close() goes through closeEvent, which can still refuse while a computation or scaling runs.
void TDendrogram::CloseDlg()
{
    RecordWalkBusy = false;
    close();
}

void TDendrogram::keyPressEvent(QKeyEvent *event)
{
    // Sets both stop flags: AbortRequested for the walk and the clustering, and m_abortScaling,
    // which the scaling worker reads through its hooks. Accepting the event and returning keeps
    // QDialog's own Esc handling, which would reject the dialog, from running.
    if (event->key() == Qt::Key_Escape) {
        // Esc stops a computation; it does not close the window.
        AbortRequested = true;
        m_abortScaling = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A close is refused while scaling runs or compute() is busy. Otherwise the animation timer stops,
// the scaling data and both maps are freed with their flags cleared, and the window state is saved
// before the dialog closes.
void TDendrogram::closeEvent(QCloseEvent *event)
{
    if (ScalingRunning) {
        // A map is being computed: the window stays.
        QApplication::beep();
        event->ignore();
        return;
    }
    if (m_computing) {
        // Closing waits for the computation: Esc stops it first.
        AbortRequested = true;
        QApplication::beep();
        event->ignore();
        return;
    }
    RecordWalkBusy = false;
    Timer1->stop();
    m_dissimilarities.reset();
    m_map2D.reset();
    m_map3D.reset();
    ScalingDataReady = false;
    Map2DReady = false;
    Map3DReady = false;
    SaveFormState(this);
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Scaling options

void TDendrogram::buildScalingOptions(QWidget *page, QGridLayout *grid, int row)
{
    // Adds the scaling settings to the Options page grid at the given row: animation, tolerance
    // exponent, iteration cap, and the initial configuration with its seed.
    auto *box = named(new QGroupBox(page), "ScalingGroup");
    texts->add([=, this] { box->setTitle(tr("Multidimensional scaling options")); });
    auto *g = new QGridLayout(box);
    Animation = named(new QCheckBox(box), "Animation");
    texts->add([=, this] { Animation->setText(tr("Real time animation")); });
    ToleranceValue = named(new QSpinBox(box), "ToleranceValue");
    // The tolerance is set as an exponent from 2 to 9. ToleranceV shows it formatted by
    // FormatTolerance, and RunMds also uses it as the number of decimals in the status text.
    ToleranceValue->setRange(2, 9);
    ToleranceValue->setValue(6);
    ToleranceV = named(new QLineEdit(box), "ToleranceV");
    ToleranceV->setReadOnly(true);
    MaxIterations = named(new QSpinBox(box), "MaxIterations");
    // 0 to 10000 iterations, in steps of 50.
    MaxIterations->setRange(0, 10000);
    MaxIterations->setSingleStep(50);
    MaxIterations->setValue(500);
    Classic = named(new QRadioButton(box), "Classic");
    texts->add([=, this] { Classic->setText(tr("Classical scaling")); });
    RandomLocation = named(new QRadioButton(box), "RandomLocation");
    texts->add([=, this] { RandomLocation->setText(tr("Randomized location")); });
    RandomLocation->setChecked(true);
    RandomSeed = named(new TNumEdit(box), "RandomSeed");
    // The seed field accepts only positive integers.
    RandomSeed->Rules().integerOnly = true;
    RandomSeed->Rules().positiveOnly = true;
    auto *seedLabel = named(new QLabel(box), "SeedLabel");
    texts->add([=, this] { seedLabel->setText(tr("Seed:")); });
    SeedHistory = named(new QListWidget(box), "SeedHistory");
    // Past seed lines are kept sorted, and AddSeedHistory skips lines already present.
    SeedHistory->setSortingEnabled(true);
    SeedHistory->setMaximumHeight(80);
    OptRSQ = named(new QCheckBox(box), "OptRSQ");
    texts->add([=, this] { OptRSQ->setText(tr("RSQ optimization")); });
    NewAlgorithm = named(new QCheckBox(box), "NewAlgorithm");
    texts->add([=, this] { NewAlgorithm->setText(tr("Isotonic regression")); });
    // Both boxes stay hidden. RunMds still reads NewAlgorithm and chooses non-metric scaling when
    // it is checked.
    OptRSQ->hide();
    NewAlgorithm->hide();
    g->addWidget(Animation, 0, 0, 1, 2);
    g->addWidget(texts->label(box, [] { return tr("Tolerance:"); }), 1, 0);
    g->addWidget(ToleranceValue, 1, 1);
    g->addWidget(ToleranceV, 1, 2);
    g->addWidget(texts->label(box, [] { return tr("Maximum Iterations:"); }), 2, 0);
    g->addWidget(MaxIterations, 2, 1);
    g->addWidget(texts->label(box, [] { return tr("Initial configuration:"); }), 0, 3);
    g->addWidget(Classic, 1, 3);
    g->addWidget(RandomLocation, 2, 3);
    g->addWidget(seedLabel, 3, 3);
    g->addWidget(RandomSeed, 3, 4);
    g->addWidget(SeedHistory, 4, 3, 1, 2);
    g->setColumnStretch(4, 1);
    grid->addWidget(box, row, 0, 1, 3);

    connect(ToleranceValue, &QSpinBox::valueChanged, this, [this] { ToleranceValueChange(); });
    // Uses clicked, not toggled, so only user clicks mark the maps stale; the values that
    // readSettings restores do not.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{Classic, RandomLocation, Animation})
        connect(b, &QAbstractButton::clicked, this, [this] { ResetMDSAnalysis(); });
    connect(SeedHistory, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A past run's seed goes back into "Seed:".
        const QString text = item->text();
        // The seed is the text after the last "Seed: ", so an entry ending in "Seed: 12345" puts
        // 12345 in the field. An entry without that marker changes nothing.
        const int at = int(text.lastIndexOf(QStringLiteral("Seed: ")));
        if (at >= 0)
            RandomSeed->setText(text.mid(at + 6).trimmed());
    });
}

// A new tolerance changes only the maps, so the similarity results stay ready.
void TDendrogram::ToleranceValueChange()
{
    ToleranceV->setText(
        QString::fromStdString(FormatTolerance(ToleranceValue->value(), systemDecimalPoint())));
    Map2DReady = false;
    Map3DReady = false;
}

// A change of animation or initial configuration makes both maps stale, but the similarity results
// remain.
void TDendrogram::ResetMDSAnalysis()
{
    Map2DReady = false;
    Map3DReady = false;
    UpdateSeedControls();
}

// The seed widgets and the reshuffle buttons matter only for a randomized start. The history
// selection is cleared so that a past seed does not look chosen.
void TDendrogram::UpdateSeedControls()
{
    SeedHistory->setCurrentRow(-1);
    SeedHistory->clearSelection();
    const bool random = RandomLocation->isChecked();
    RandomSeed->setEnabled(random);
    findChild<QWidget *>(QStringLiteral("SeedLabel"))->setEnabled(random);
    SeedHistory->setEnabled(random);
    Shuffle2->setVisible(random);
    Shuffle3->setVisible(random);
}

// Empty lines, lines from classical-scaling runs and exact duplicates are not added.
void TDendrogram::AddSeedHistory(const QString &line)
{
    if (line.isEmpty() || Classic->isChecked())
        return;
    if (!SeedHistory->findItems(line, Qt::MatchExactly).isEmpty())
        return;
    SeedHistory->addItem(line);
}

// ---------------------------------------------------------------------------------------------
// Map pages

namespace
{

// Makes a text-only tool button, which is checkable when asked.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, bool checkable = false)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// Builds the 2D map page: a toolbar with the cluster count, a rotation knob and the chart tools
// above the chart, and the copy, save, print and close actions below it.
void TDendrogram::buildMap2DPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    NbCluster1 = named(new QSpinBox(page), "NbCluster1");
    NbCluster1->setRange(1, 100);
    auto *clusters = named(new QLabel(page), "NbClusterLabel1");
    texts->add([=, this] { clusters->setText(tr("No. clusters:")); });
    Wheel1 = named(new TKnob(page), "Wheel1");
    // The knob's positions run from 0 to 359 and it starts at 180; DisplayMDS rotates every point
    // by its position.
    Wheel1->SetMax(359);
    Wheel1->SetPosition(180);
    Wheel1->setFixedSize(40, 40);
    auto *wheelLabel = named(new QLabel(page), "Wheel1Label");
    Wheel1->SetPositionLabel(wheelLabel);
    SpeedButton2 = toolButton(page, "SpeedButton2", tr("Chart options"));
    texts->add([=, this] { SpeedButton2->setText(tr("Chart options")); });
    Zoom2DBtn = toolButton(page, "Zoom2DBtn", tr("Zoom In"), true);
    texts->add([=, this] { Zoom2DBtn->setText(tr("Zoom In")); });
    ZoomOut2 = toolButton(page, "ZoomOut2", tr("Zoom Reset"));
    texts->add([=, this] { ZoomOut2->setText(tr("Zoom Reset")); });
    Shuffle2 = toolButton(page, "Shuffle2", tr("New random location"));
    texts->add([=, this] { Shuffle2->setText(tr("New random location")); });
    CopyChart2 = toolButton(page, "CopyChart2", tr("Copy to clipboard"));
    texts->add([=, this] { CopyChart2->setText(tr("Copy to clipboard")); });
    SaveChart2 = named(new QPushButton(page), "SaveChart2");
    texts->add([=, this] { SaveChart2->setText(tr("Save")); });
    BitBtn3 = named(new QPushButton(page), "BitBtn3");
    texts->add([=, this] { BitBtn3->setText(tr("Print")); });
    BitBtn1 = named(new QPushButton(page), "BitBtn1");
    texts->add([=, this] { BitBtn1->setText(tr("Close")); });
    bar->addWidget(clusters);
    bar->addWidget(NbCluster1);
    bar->addWidget(Wheel1);
    bar->addWidget(wheelLabel);
    bar->addWidget(SpeedButton2);
    bar->addWidget(Zoom2DBtn);
    bar->addWidget(ZoomOut2);
    bar->addWidget(Shuffle2);
    bar->addStretch(1);
    // What is done with the map goes below it, so that both rows fit a small screen in any language.
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(CopyChart2);
    actions->addWidget(SaveChart2);
    actions->addWidget(BitBtn3);
    actions->addWidget(BitBtn1);
    v->addLayout(bar);
    Chart1 = named(new TMapView(false, page), "Chart1");
    Chart1->setStyle(DefaultChartStyle(QStringLiteral("Chart1")));
    v->addWidget(Chart1, 1);
    v->addLayout(actions);

    connect(NbCluster1, &QSpinBox::valueChanged, this, [this](int value) { NbClusterChange(value); });
    // Turning the knob redraws the maps, each at its own knob's position.
    Wheel1->OnChange = [this] { DisplayMDS(); };
    // The zoom toggle switches band zooming on the 2D chart and turns MapRotateMode off.
    connect(Zoom2DBtn, &QToolButton::toggled, this, [this](bool down) {
        MapRotateMode = false;
        Chart1->setZoomAllowed(down);
    });
    connect(ZoomOut2, &QToolButton::clicked, this, [this] { ZoomMap2DToExtent(); });
    Chart1->OnZoom = [this] {
        // A band drawn to the upper left returns to the whole map.
        if (Chart1->input().view.isEmpty())
            ZoomMap2DToExtent();
    };
    // A new random start: the flag is cleared so that RunMds runs again, and set afterwards so
    // that page visits keep the new map.
    connect(Shuffle2, &QToolButton::clicked, this, [this] {
        Map2DReady = false;
        RunMds(2);
        Map2DReady = true;
    });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { OpChartDlg->Edit(QStringLiteral("Chart1")); });
    // Copying goes through a menu that offers a bitmap or a vector picture; both paint the map on
    // white.
    auto *copyMenu = new QMenu(CopyChart2);
    texts
        ->action(
            copyMenu, [] { return tr("Copy as bitmap"); }, this, [this] { copyChart(2, false); })
        ->setObjectName(QStringLiteral("CopyBitmap2"));
    texts
        ->action(
            copyMenu, [] { return tr("Copy as Metafile"); }, this, [this] { copyChart(2, true); })
        ->setObjectName(QStringLiteral("CopyMetafile2"));
    CopyChart2->setMenu(copyMenu);
    CopyChart2->setPopupMode(QToolButton::InstantPopup);
    // The chart's title lines, split at newlines, go with the saved chart.
    connect(SaveChart2, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (Main && Map2DReady) {
                ChartData data;
                data.title = Chart1->style().title.split(QLatin1Char('\n'));
                Main->SaveChartToDisk(Chart1, data);
            }
        });
    });
    // Prints a copy of the chart rendered on white, without changing the chart on screen.
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (Main && Map2DReady)
                Main->PrintPreviewGraphic(mapPicture(2));
        });
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { CloseDlg(); });
}

// Builds the 3D map page like the 2D page, with walls, axis flipping, drag rotation and animated
// rotation added. It also creates Timer1, which drives the animation.
void TDendrogram::buildMap3DPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    auto *bar2 = new QHBoxLayout;
    NbCluster2 = named(new QSpinBox(page), "NbCluster2");
    NbCluster2->setRange(1, 100);
    auto *clusters = named(new QLabel(page), "NbClusterLabel2");
    texts->add([=, this] { clusters->setText(tr("No. clusters:")); });
    Wheel2 = named(new TKnob(page), "Wheel2");
    Wheel2->SetMax(359);
    Wheel2->SetPosition(180);
    Wheel2->setFixedSize(40, 40);
    auto *wheelLabel = named(new QLabel(page), "Wheel2Label");
    Wheel2->SetPositionLabel(wheelLabel);
    ViewWalls = toolButton(page, "ViewWalls", tr("Show walls"), true);
    texts->add([=, this] { ViewWalls->setText(tr("Show walls")); });
    // Walls are shown by default, and m_keptChartColour holds the background that goes with them.
    ViewWalls->setChecked(true);
    FlipAxes = toolButton(page, "FlipAxes", tr("Flip axes"));
    texts->add([=, this] { FlipAxes->setText(tr("Flip axes")); });
    RotateBtn = toolButton(page, "RotateBtn", tr("Rotate"), true);
    texts->add([=, this] { RotateBtn->setText(tr("Rotate")); });
    AnimateBtn = toolButton(page, "AnimateBtn", tr("Animated rotation"), true);
    texts->add([=, this] { AnimateBtn->setText(tr("Animated rotation")); });
    SpeedButton1 = toolButton(page, "SpeedButton1", tr("Chart options"));
    texts->add([=, this] { SpeedButton1->setText(tr("Chart options")); });
    Zoom3DBtn = toolButton(page, "Zoom3DBtn", tr("Zoom In"), true);
    texts->add([=, this] { Zoom3DBtn->setText(tr("Zoom In")); });
    ZoomOut3 = toolButton(page, "ZoomOut3", tr("Zoom Reset"));
    texts->add([=, this] { ZoomOut3->setText(tr("Zoom Reset")); });
    Shuffle3 = toolButton(page, "Shuffle3", tr("New random location"));
    texts->add([=, this] { Shuffle3->setText(tr("New random location")); });
    CopyChart = toolButton(page, "CopyChart", tr("Copy to clipboard"));
    texts->add([=, this] { CopyChart->setText(tr("Copy to clipboard")); });
    SaveChart3 = named(new QPushButton(page), "SaveChart3");
    texts->add([=, this] { SaveChart3->setText(tr("Save")); });
    BitBtn2 = named(new QPushButton(page), "BitBtn2");
    texts->add([=, this] { BitBtn2->setText(tr("Print")); });
    BitBtn4 = named(new QPushButton(page), "BitBtn4");
    texts->add([=, this] { BitBtn4->setText(tr("Close")); });
    bar->addWidget(clusters);
    bar->addWidget(NbCluster2);
    bar->addWidget(Wheel2);
    bar->addWidget(wheelLabel);
    bar->addWidget(ViewWalls);
    bar->addWidget(FlipAxes);
    bar->addWidget(RotateBtn);
    bar->addWidget(AnimateBtn);
    bar->addStretch(1);
    bar2->addWidget(SpeedButton1);
    bar2->addWidget(Zoom3DBtn);
    bar2->addWidget(ZoomOut3);
    bar2->addWidget(Shuffle3);
    bar2->addStretch(1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(CopyChart);
    actions->addWidget(SaveChart3);
    actions->addWidget(BitBtn2);
    actions->addWidget(BitBtn4);
    v->addLayout(bar);
    v->addLayout(bar2);
    Chart2 = named(new TMapView(true, page), "Chart2");
    Chart2->setStyle(DefaultChartStyle(QStringLiteral("Chart2")));
    v->addWidget(Chart2, 1);
    v->addLayout(actions);
    // The 3D chart starts in rotate mode, so dragging turns the view until Zoom is chosen.
    RotateBtn->setChecked(true);
    MapRotateMode = true;
    Chart2->setRotateMode(true);
    Timer1 = named(new QTimer(this), "Timer1");
    // The animation advances one step every 100 ms while AnimateBtn is down.
    Timer1->setInterval(100);

    connect(NbCluster2, &QSpinBox::valueChanged, this, [this](int value) { NbClusterChange(value); });
    // The 3D knob redraws only when the 3D map is ready.
    Wheel2->OnChange = [this] {
        if (Map3DReady)
            DisplayMDS();
    };
    connect(ViewWalls, &QToolButton::clicked, this, [this] { ViewWallsClick(); });
    connect(FlipAxes, &QToolButton::clicked, this, [this] { FlipAxesClick(); });
    // Rotate and Zoom exclude each other. Turning Rotate on clears Zoom, and turning Zoom on or
    // off clears Rotate; the blockers keep each change from running the other button's handler.
    connect(RotateBtn, &QToolButton::toggled, this, [this](bool down) {
        MapRotateMode = down;
        if (down) {
            const QSignalBlocker block(Zoom3DBtn);
            Zoom3DBtn->setChecked(false);
        }
        Chart2->setRotateMode(down);
    });
    connect(Zoom3DBtn, &QToolButton::toggled, this, [this](bool down) {
        MapRotateMode = false;
        {
            const QSignalBlocker block(RotateBtn);
            RotateBtn->setChecked(false);
        }
        Chart2->setRotateMode(false);
        Chart2->setZoomAllowed(down);
    });
    connect(ZoomOut3, &QToolButton::clicked, this, [this] {
        // Back to the chart's first view, the zooming state kept.
        Chart2->setRotation(336, 343);
        Chart2->setZoomPercent(73);
        Chart2->setZoomAllowed(Zoom3DBtn->isChecked());
        // The animation continues from the reset angles, so its next tick does not jump back to
        // the old view.
        m_animation.rebase(Chart2->rotation(), Chart2->elevation());
    });
    // After a drag the animation continues from the dragged view.
    Chart2->OnDragEnd = [this] { m_animation.rebase(Chart2->rotation(), Chart2->elevation()); };
    connect(AnimateBtn, &QToolButton::toggled, this, [this](bool down) {
        if (down) {
            // The animation starts from the chart's current angles, and each timer tick then moves
            // it on.
            m_animation.start(Chart2->rotation(), Chart2->elevation());
            Timer1->start();
        } else {
            Timer1->stop();
        }
    });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Shuffle3, &QToolButton::clicked, this, [this] {
        Map3DReady = false;
        RunMds(3);
        Map3DReady = true;
    });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { OpChartDlg->Edit(QStringLiteral("Chart2")); });
    auto *copyMenu = new QMenu(CopyChart);
    texts
        ->action(
            copyMenu, [] { return tr("Copy as bitmap"); }, this, [this] { copyChart(3, false); })
        ->setObjectName(QStringLiteral("CopyBitmap3"));
    texts
        ->action(
            copyMenu, [] { return tr("Copy as metafile"); }, this, [this] { copyChart(3, true); })
        ->setObjectName(QStringLiteral("CopyMetafile3"));
    CopyChart->setMenu(copyMenu);
    CopyChart->setPopupMode(QToolButton::InstantPopup);
    connect(SaveChart3, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (Main && Map3DReady) {
                ChartData data;
                data.title = Chart2->style().title.split(QLatin1Char('\n'));
                Main->SaveChartToDisk(Chart2, data);
            }
        });
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (Main && Map3DReady)
                Main->PrintPreviewGraphic(mapPicture(3));
        });
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { CloseDlg(); });
}

// Turns the similarity matrix into a symmetric, one-based dissimilarity matrix, and drops any
// earlier maps and their status texts. It fits the cluster spin boxes to the item count, assigns
// the membership and fills the list of items for the proximity page. Requires m_outcome.
void TDendrogram::LoadScalingData()
{
    SeedHistory->clear();
    UpdateSeedControls();
    const SimilarityResult &r = m_outcome->result;
    const int n = r.n;
    m_dissimilarities = std::make_unique<T2dMatrix>(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // Dissimilarity is |1 - s|, so a similarity of 0.3 gives 0.7; the absolute value keeps
            // it non-negative if s exceeds 1. Only pairs above the diagonal are computed, and each
            // is mirrored.
            const double v = std::abs(1.0 - double(r.sim(i, j)));
            m_dissimilarities->SetItem(i + 1, j + 1, v);
            m_dissimilarities->SetItem(j + 1, i + 1, v);
        }
    m_map2D.reset();
    m_map3D.reset();
    m_status2D.clear();
    m_status3D.clear();
    ClusterCount = DefaultClusterCount;
    // No page can ask for more clusters than there are items, and at least 1 is always allowed.
    for (QSpinBox *spin : {NbCluster1, NbCluster2, NbCluster3}) {
        const QSignalBlocker block(spin);
        spin->setMaximum(std::max(1, n));
    }
    {
        const QSignalBlocker block(NbCluster1);
        NbCluster1->setValue(std::max(1, ClusterCount));
    }
    m_membership = AssignClusters(m_outcome->tree, std::max(1, ClusterCount));
    {
        const QSignalBlocker block(TheWordList);
        TheWordList->clear();
        // A sorted copy, ignoring case, so the items stay in result order in r.items. No item is
        // chosen, so TheWordListChange picks the first one.
        QStringList names = r.items;
        names.sort(Qt::CaseInsensitive);
        TheWordList->addItems(names);
        TheWordList->setCurrentIndex(-1);
    }
    ScalingDataReady = true;
}

// Locks the tab bar and the map controls while scaling runs and unlocks them afterwards; the knobs
// are hidden rather than disabled. In both directions rotate mode is switched off, so after a run
// Rotate must be pressed again.
void TDendrogram::SetMapControlsEnabled(bool on)
{
    OvcNotebook1->tabBar()->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{
             Zoom2DBtn, ZoomOut2, Shuffle2, Zoom3DBtn, ZoomOut3, Shuffle3, NbCluster1, NbCluster2, CopyChart2,
             SaveChart2, BitBtn3, BitBtn1, CopyChart, SaveChart3, BitBtn2, BitBtn4, RotateBtn, FlipAxes})
        w->setEnabled(on);
    Wheel1->setVisible(on);
    Wheel2->setVisible(on);
    for (const char *name : {"NbClusterLabel1", "NbClusterLabel2"})
        findChild<QWidget *>(QString::fromLatin1(name))->setEnabled(on);
    {
        const QSignalBlocker block(RotateBtn);
        RotateBtn->setChecked(false);
    }
    Chart2->setRotateMode(false);
    MapRotateMode = false;
}

// Runs scaling of the dissimilarities into a map of the given dimensions on a worker thread, while
// a local event loop keeps the window drawing and able to take Esc. The map matrix is allocated
// before the run so that progress copies can be drawn into it. On success it is replaced by the
// final configuration, and the stress, seed and status are kept. It returns at once without
// scaling data or while another run is busy.
void TDendrogram::RunMds(int dimensions)
{
    if (!ScalingDataReady || !m_dissimilarities || ScalingRunning)
        return;
    AbortRequested = false;
    // hooks.abort points at this flag, which Esc sets and the worker reads.
    m_abortScaling = false;
    SetMapControlsEnabled(false);
    ScalingRunning = true;
    // The clock seed is used unless a seed is typed in, which MapRunOptions carries as seedGiven
    // and seed.
    m_random.SeedFromClock();
    setFocus();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int n = m_dissimilarities->Rows();
    std::unique_ptr<T2dMatrix> &map = dimensions == 2 ? m_map2D : m_map3D;
    map = std::make_unique<T2dMatrix>(n, dimensions);
    (dimensions == 2 ? Map2DReady : Map3DReady) = true;

    MapRunOptions o;
    o.dimensions = dimensions;
    o.classical = Classic->isChecked();
    const QString seedText = RandomSeed->text().trimmed();
    // A lone "-" counts as no seed. A typed value is rounded and cast to 32 bits, so 12345 gives
    // 12345.
    if (!seedText.isEmpty() && seedText != QLatin1String("-")) {
        o.seedGiven = true;
        o.seed = std::uint32_t(static_cast<std::int64_t>(Round(RandomSeed->Value())));
    }
    o.maxIterations = MaxIterations->value();
    o.toleranceExponent = ToleranceValue->value();
    o.mode = NewAlgorithm->isChecked() ? ScalingMode::NonMetric : ScalingMode::Metric;
    o.decimalPoint = systemDecimalPoint();
    const bool animate = Animation->isChecked();
    const int decimals = o.toleranceExponent;
    const char point = o.decimalPoint;

    // The worker sends copies of the configuration; the window shows them as they come.
    MdsHooks hooks;
    hooks.abort = &m_abortScaling;
    // Runs on the worker thread. It only copies and formats, then queues a lambda to the GUI
    // thread, which alone touches the widgets and the map matrix.
    hooks.progress = [this, animate, dimensions, decimals, point](int iteration, double stress,
                                                                  const T2dMatrix &x) {
        // Without animation the map is redrawn at iteration 0 and every 25th, and the status is
        // updated every 5th. Iteration 10 updates only the status, and iteration 50 updates both.
        const bool redraw = animate || iteration == 0 || iteration % 25 == 0;
        const bool status = iteration > 0 && (animate || iteration % 5 == 0);
        if (!redraw && !status)
            return;
        std::vector<double> cells;
        if (redraw) {
            cells.reserve(std::size_t(x.Rows()) * x.Cols());
            for (int i = 1; i <= x.Rows(); ++i)
                for (int k = 1; k <= x.Cols(); ++k)
                    cells.push_back(x.GetItem(i, k));
        }
        const QString text =
            status ? QString::fromStdString(IterationStatusText(stress, decimals, iteration, point))
                   : QString();
        QMetaObject::invokeMethod(
            this,
            [this, dimensions, cells = std::move(cells), text] {
                T2dMatrix *m = (dimensions == 2 ? m_map2D : m_map3D).get();
                // The copy is drawn only if the map still exists with the same shape: 12 rows by 2
                // columns need 24 cells.
                if (!cells.empty() && m && std::size_t(m->Rows()) * m->Cols() == cells.size()) {
                    std::size_t c = 0;
                    for (int i = 1; i <= m->Rows(); ++i)
                        for (int k = 1; k <= m->Cols(); ++k)
                            m->SetItem(i, k, cells[c++]);
                    DisplayMDS();
                }
                if (!text.isEmpty())
                    InfoPanel->setText(text);
            },
            Qt::QueuedConnection);
    };
    MapRunResult result;
    std::exception_ptr error;
    // loop.exec() processes events (progress, Esc) until the worker queues quit. An exception from
    // the run is carried out in error and handled after join.
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result = RunScalingMap(*m_dissimilarities, o, m_random, hooks);
        } catch (...) {
            error = std::current_exception();
        }
        // Queued, so the quit waits in the event queue even if the worker finishes before
        // loop.exec() starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    if (!error) {
        map = std::make_unique<T2dMatrix>(std::move(result.configuration));
        m_lastStress = result.stress;
        m_lastSeed = result.seed;
        const QString status = QString::fromStdString(result.status);
        (dimensions == 2 ? m_status2D : m_status3D) = status;
        DisplayMDS();
        InfoPanel->setText(status);
        // The run's seed line goes into the history so that the run can be repeated later.
        AddSeedHistory(QString::fromStdString(result.seedLine));
    }
    // Controls and the cursor are restored before any error is shown, so the message box does not
    // appear over a locked window.
    SetMapControlsEnabled(true);
    QApplication::restoreOverrideCursor();
    ScalingRunning = false;
    // Standard exceptions are shown with their text; exceptions of other types are dropped.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            ShowErrorBox(QString::fromLocal8Bit(e.what()));
        } catch (...) {
        }
    }
}

// Rebuilds the chart points from whichever maps exist. Each point is rotated by its page's knob
// position and coloured by its cluster; an item without a membership entry gets palette colour 1.
// m_displaying stops nested calls, and nothing is drawn before an outcome exists.
void TDendrogram::DisplayMDS()
{
    if (m_displaying || !m_outcome)
        return;
    m_displaying = true;
    const QStringList &names = m_outcome->result.items;
    auto colour = [this](int i) {
        return PaletteColor(i < int(m_membership.size()) ? m_membership[std::size_t(i)] : 1);
    };
    if (m_map2D) {
        std::vector<MapChartPoint> points;
        const double t = Wheel1->Position();
        for (int i = 0; i < m_map2D->Rows(); ++i) {
            double x = m_map2D->GetItem(i + 1, 1), y = m_map2D->GetItem(i + 1, 2);
            RotateMapPoint(t, x, y);
            points.push_back({x, y, 0, names.value(i), colour(i)});
        }
        Chart1->setPoints(std::move(points));
    }
    if (m_map3D) {
        std::vector<MapChartPoint> points;
        const double t = Wheel2->Position();
        for (int i = 0; i < m_map3D->Rows(); ++i) {
            double x = m_map3D->GetItem(i + 1, 1), y = m_map3D->GetItem(i + 1, 2);
            const double z = m_map3D->GetItem(i + 1, 3);
            RotateMapPoint(t, x, y);
            // The 3D coordinates are scaled by 100, and x and z are rounded to whole numbers while
            // y is only scaled.
            points.push_back(
                {double(Round(100 * x)), 100 * y, double(Round(100 * z)), names.value(i), colour(i)});
        }
        Chart2->setPoints(std::move(points));
    }
    // The 2D view is fitted again to the map after every redraw while the 2D map is ready.
    if (Map2DReady)
        ZoomMap2DToExtent();
    m_displaying = false;
}

// Sets a square view centred on the origin with a 10% margin past the farthest point: a farthest
// point at (3, 4) has radius 5, giving -5.5 to 5.5 on both axes. A map with every point at the
// origin leaves the view unchanged.
void TDendrogram::ZoomMap2DToExtent()
{
    if (!m_map2D)
        return;
    double r = 0;
    for (int i = 1; i <= m_map2D->Rows(); ++i)
        r = std::max(r, std::hypot(m_map2D->GetItem(i, 1), m_map2D->GetItem(i, 2)));
    if (r > 0)
        Chart1->setView(QRectF(QPointF(-1.1 * r, -1.1 * r), QPointF(1.1 * r, 1.1 * r)));
}

// The new count becomes the default as well as the current count. Membership is reassigned and
// both maps are recoloured; the dendrogram picks the count up the next time it is painted.
void TDendrogram::NbClusterChange(int value)
{
    if (!SimilarityReady || !m_outcome)
        return;
    ClusterCount = DefaultClusterCount = value;
    m_membership = AssignClusters(m_outcome->tree, value);
    DisplayMDS();
}

// Writes the knob's rotation into x and y, then cycles the axes so that y becomes x, z becomes y
// and the rotated x becomes z. The knob is then set to 181 and the map redrawn.
void TDendrogram::FlipAxesClick()
{
    if (!m_map3D)
        return;
    const double t = Wheel2->Position();
    for (int i = 1; i <= m_map3D->Rows(); ++i) {
        double x = m_map3D->GetItem(i, 1), y = m_map3D->GetItem(i, 2);
        const double z = m_map3D->GetItem(i, 3);
        RotateMapPoint(t, x, y);
        m_map3D->SetItem(i, 1, y);
        m_map3D->SetItem(i, 2, z);
        m_map3D->SetItem(i, 3, x);
    }
    Wheel2->SetPosition(181);
    DisplayMDS();
}

// Hiding the walls keeps the current background and paints white. Showing them again restores the
// kept background.
void TDendrogram::ViewWallsClick()
{
    MapChartStyle s = Chart2->style();
    const bool down = ViewWalls->isChecked();
    s.wallsVisible = down;
    if (down) {
        s.background = m_keptChartColour;
    } else {
        m_keptChartColour = s.background;
        s.background = Qt::white;
    }
    Chart2->setStyle(s);
}

// The animation advances only while the 3D page is showing and no drag is in progress. Each tick
// is given a fair random choice to use.
void TDendrogram::Timer1Timer()
{
    if (Chart2->dragging() || OvcNotebook1->currentIndex() != Map3DPage)
        return;
    m_animation.tick([] { return QRandomGenerator::global()->bounded(2) == 0; });
    Chart2->setRotation(m_animation.rotation(), m_animation.elevation());
}

// Renders the chart's current view at the widget's size on a white background, for printing and
// copying.
QImage TDendrogram::mapPicture(int dimensions) const
{
    TMapView *chart = dimensions == 2 ? Chart1 : Chart2;
    MapChartInput in = chart->input();
    in.style.background = Qt::white;
    return RenderMapChart(in, chart->size());
}

// A bitmap copy puts only the picture on the clipboard. A vector copy puts the same bitmap with an
// SVG drawing of the same chart input.
void TDendrogram::copyChart(int dimensions, bool vector)
{
    const QImage picture = mapPicture(dimensions);
    if (!vector) {
        CopyPictureToClipboard(picture);
        return;
    }
    TMapView *chart = dimensions == 2 ? Chart1 : Chart2;
    MapChartInput in = chart->input();
    in.style.background = Qt::white;
    const QSize size = chart->size();
    CopyPictureToClipboard(picture, RenderSvg(size, [&in, size](QPainter &p) { DrawMapChart(p, in, size); }));
}

// ---------------------------------------------------------------------------------------------
// Proximity page

namespace
{

// The scale above the proximity graph: ticks from 1.0 on the left to 0.0 on the right.
class ProximityScale : public QWidget
{
  public:
    // Draws the scale from the list's font and the scale spin box, so it must be repainted
    // whenever either of them or the list's scroll position changes.
    ProximityScale(QListWidget *list, QSpinBox *scale, QWidget *parent)
        : QWidget(parent), m_list(list), m_scale(scale)
    {
        setMinimumHeight(34);
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().windowText().color());
        p.drawLine(0, height() - 1, width(), height() - 1);
        // A tick stands where a name of its value starts in the list below: after as many blanks,
        // measured as the list lays them out (a blank is a fraction of a pixel wide, and a whole
        // row of them adds up), from where the list's item texts begin.
        const QFontMetrics fm(m_list->font());
        const QFontMetricsF exact(m_list->font());
        const int textMargin =
            m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
        // With no items the left edge follows the horizontal scroll offset, so the ticks move with
        // the list.
        const int itemLeft = m_list->count() > 0 ? m_list->visualItemRect(m_list->item(0)).left()
                                                 : -m_list->horizontalScrollBar()->value();
        const double left = m_list->viewport()->mapTo(this->window(), QPoint(itemLeft + textMargin, 0)).x() -
                            mapTo(this->window(), QPoint(0, 0)).x();
        p.setFont(m_list->font());
        for (int i = 0; i <= 10; ++i) {
            // ProximityBlanks gives the number of leading blanks for a value at the current scale.
            // The tick is placed at the exact width of that many blanks in the list's font.
            const int blanks = ProximityBlanks(1 - 0.1 * i, m_scale->value());
            const int x = int(std::lround(left + exact.horizontalAdvance(QString(blanks, QLatin1Char(' ')))));
            p.drawLine(x, fm.height() + 2, x, height());
            const QString label = QString::number(1 - 0.1 * i, 'f', 1);
            const int w = fm.horizontalAdvance(label);
            p.drawText(QRect(x - w / 2, 2, w, fm.height()), Qt::AlignCenter, label);
        }
    }

  private:
    QListWidget *m_list;
    QSpinBox *m_scale;
};

} // namespace

// Builds the proximity page: the choice of item, a Graph tab with a scale above a list of padded
// text lines, and a Table tab with the counts. Save and Print are shown only with the Table tab.
void TDendrogram::buildProximityPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    TheWordLabel = named(new QLabel(page), "TheWordLabel");
    TheWordList = named(new QComboBox(page), "TheWordList");
    TheWordList->setMinimumWidth(220);
    SaveBtn = named(new QPushButton(page), "SaveBtn");
    texts->add([=, this] { SaveBtn->setText(tr("Save proximity table")); });
    PrintBtn = named(new QPushButton(page), "PrintBtn");
    texts->add([=, this] { PrintBtn->setText(tr("Print proximity table")); });
    BitBtn11 = named(new QPushButton(page), "BitBtn11");
    texts->add([=, this] { BitBtn11->setText(tr("Close")); });
    bar->addWidget(TheWordLabel);
    bar->addWidget(TheWordList);
    bar->addStretch(1);
    bar->addWidget(SaveBtn);
    bar->addWidget(PrintBtn);
    bar->addWidget(BitBtn11);
    v->addLayout(bar);
    Notebook2 = named(new QTabWidget(page), "Notebook2");
    auto *graph = new QWidget;
    auto *gv = new QVBoxLayout(graph);
    ScaleMult = named(new QSpinBox(graph), "ScaleMult");
    ScaleMult->setRange(60, 300);
    ScaleMult->setSingleStep(5);
    ScaleMult->setValue(120);
    CoocMemo = named(new QListWidget(graph), "CoocMemo");
    // A fixed bold 13-pixel font, which ProximityScale also measures with, so the ticks line up
    // with the text lines.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    arial.setBold(true);
    CoocMemo->setFont(arial);
    CoocScale = named(new ProximityScale(CoocMemo, ScaleMult, graph), "CoocScale");
    auto *scaleRow = new QHBoxLayout;
    scaleRow->addWidget(CoocScale, 1);
    scaleRow->addWidget(ScaleMult);
    gv->addLayout(scaleRow);
    gv->addWidget(CoocMemo, 1);
    CoocGrid = named(new QTableWidget(graph), "CoocGrid");
    CoocGrid->setColumnCount(6);
    CoocGrid->setHorizontalHeaderLabels(proximityHeaders(false));
    CoocGrid->verticalHeader()->hide();
    CoocGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    texts->tab(Notebook2, graph, [this] { return tr("Graph"); });
    texts->tab(Notebook2, CoocGrid, [this] { return tr("Table"); });
    v->addWidget(Notebook2, 1);
    SaveBtn->hide();
    PrintBtn->hide();

    connect(TheWordList, &QComboBox::currentIndexChanged, this, [this] { TheWordListChange(); });
    connect(ScaleMult, &QSpinBox::valueChanged, this, [this] { TheWordListChange(); });
    // Save and Print apply only to the table (tab 1). The scale is repainted because the list's
    // layout may have changed.
    connect(Notebook2, &QTabWidget::currentChanged, this, [this](int tab) {
        SaveBtn->setVisible(tab == 1);
        PrintBtn->setVisible(tab == 1);
        CoocScale->update();
    });
    // Scrolling the list sideways moves the scale's ticks with it.
    connect(CoocMemo->horizontalScrollBar(), &QScrollBar::valueChanged, CoocScale,
            qOverload<>(&QWidget::update));
    // Graph lines are padded with leading blanks, so the text is trimmed before the matching item
    // is looked up. Double-clicking a line makes that item the chosen one.
    connect(CoocMemo, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const int at = TheWordList->findText(item->text().trimmed());
        if (at >= 0)
            TheWordList->setCurrentIndex(at);
    });
    // Only the name column reacts to a double-click, and it chooses that item.
    connect(CoocGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != 0 || !CoocGrid->item(row, 0))
            return;
        const int at = TheWordList->findText(CoocGrid->item(row, 0)->text());
        if (at >= 0)
            TheWordList->setCurrentIndex(at);
    });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { guarded([this] { SaveProximity(); }); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { guarded([this] { PrintProximity(); }); });
    connect(BitBtn11, &QPushButton::clicked, this, [this] { CloseDlg(); });
}

// Fills the table and the graph with each item's proximity to the chosen item, using ProximityRows
// with the system decimal point. Without results it returns at once; with no choice made, the
// first item is selected silently.
void TDendrogram::TheWordListChange()
{
    if (!SimilarityReady || !m_outcome)
        return;
    if (TheWordList->currentIndex() < 0 && TheWordList->count() > 0) {
        const QSignalBlocker block(TheWordList);
        TheWordList->setCurrentIndex(0);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SimilarityResult &r = m_outcome->result;
    const QString chosen = TheWordList->currentText();
    // The chosen name is looked up in r.items, which keeps result order, because the combo lists
    // the names sorted. An unknown name gives -1.
    const int q = int(r.items.indexOf(chosen));
    const std::vector<ProximityRow> rows = ProximityRows(r, q, QLatin1Char(systemDecimalPoint()));
    CoocGrid->clearContents();
    CoocGrid->setHorizontalHeaderLabels(proximityHeaders(r.cases));
    // The grid keeps at least one row, even when there are no rows to show.
    CoocGrid->setRowCount(std::max(1, int(rows.size())));
    for (int i = 0; i < int(rows.size()); ++i) {
        const ProximityRow &row = rows[std::size_t(i)];
        const QString cells[6] = {row.name,     row.cooccurs,       row.doNot,
                                  row.isAbsent, row.similarityText, row.bar};
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c < 5)
                item->setTextAlignment(Qt::AlignCenter);
            CoocGrid->setItem(i, c, item);
        }
    }
    // The three count columns are hidden when cases are shown.
    for (int c = 1; c <= 3; ++c)
        CoocGrid->setColumnHidden(c, r.cases);
    QFont bullets(QStringLiteral("MS Sans Serif"));
    bullets.setBold(true);
    for (int i = 0; i < CoocGrid->rowCount(); ++i)
        if (QTableWidgetItem *item = CoocGrid->item(i, 5))
            item->setFont(bullets);
    CoocGrid->resizeColumnsToContents();
    for (int c = 0; c < 6; ++c)
        CoocGrid->setColumnWidth(c, CoocGrid->columnWidth(c) + 3 + (c == 4 ? 15 : 0));
    CoocMemo->clear();
    CoocMemo->addItems(ProximityGraphLines(chosen, rows, ScaleMult->value()));
    CoocScale->update();
    QApplication::restoreOverrideCursor();
}

// Returns a table with the grid's headings in row 0 and its cells below; cells the grid leaves
// empty stay empty.
std::unique_ptr<ResultTable> TDendrogram::proximityTable() const
{
    auto result = std::make_unique<ResultTable>(CoocGrid->rowCount() + 1, 6);
    ResultTable &table = *result;
    for (int c = 0; c < 6; ++c) {
        const QTableWidgetItem *h = CoocGrid->horizontalHeaderItem(c);
        table.setCell(0, c, h ? h->text() : QString());
        for (int r = 0; r < CoocGrid->rowCount(); ++r)
            if (const QTableWidgetItem *item = CoocGrid->item(r, c))
                table.setCell(r + 1, c, item->text());
    }
    return result;
}

void TDendrogram::SaveProximity()
{
    if (!Main || !SimilarityReady)
        return;
    // The title names the chosen item. Nothing is saved without a main window or before results
    // exist.
    Main->SaveTableToDisk(true, tr("Co-occurrences with ") + TheWordList->currentText(), *proximityTable());
}

void TDendrogram::PrintProximity()
{
    if (!Main || !SimilarityReady)
        return;
    Main->PrintTheGrid(tr("Co-occurrences with ") + TheWordList->currentText() + QStringLiteral("\n"),
                       *proximityTable());
}

} // namespace corvanel
