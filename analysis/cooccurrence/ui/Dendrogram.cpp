#include "analysis/cooccurrence/ui/Dendrogram.h"

#include "analysis/controls/ui/ImagePlus.h"
#include "analysis/cooccurrence/ui/CoocWalk.h"
#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/text/AppError.h"
#include "platform/text/Rounding.h"
#include "store/DataModule.h"
#include "store/Globals.h"
#include "store/Prompts.h"
#include "store/ui/FormState.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

int DefaultClusterCount = 0;
int ClusterCount = 0;

namespace
{

const char *const Section = "Dendrogram";

char systemDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

template <class T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Runs a handler; a failure is shown as the message of the error.
template <class F> void guarded(F f)
{
    try {
        f();
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

TDendrogram::TDendrogram(QWidget *parent) : QDialog(parent), m_statistics(std::make_unique<CoocStatistics>())
{
    setObjectName(QStringLiteral("Dendrogram"));
    setWindowTitle(tr("Codes co-occurrence analysis"));
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    OvcNotebook1 = named(new QTabWidget(this), "OvcNotebook1");
    layout->addWidget(OvcNotebook1, 1);
    auto *options = new QWidget;
    auto *tree = new QWidget;
    auto *stats = new QWidget;
    OvcNotebook1->addTab(options, tr("Options"));
    OvcNotebook1->addTab(tree, tr("Dendrogram"));
    // The scaling maps and the proximity page are not offered yet.
    for (const QString &caption : {tr("2D Map"), tr("3D Map"), tr("Proximity")}) {
        OvcNotebook1->addTab(new QWidget, caption);
        OvcNotebook1->setTabEnabled(OvcNotebook1->count() - 1, false);
    }
    OvcNotebook1->addTab(stats, tr("Statistics"));
    buildOptionsPage(options);
    buildDendrogramPage(tree);
    buildStatisticsPage(stats);

    auto *status = new QHBoxLayout;
    auto *gaugePanel = named(new QWidget(this), "GaugePanel");
    auto *gaugeLayout = new QHBoxLayout(gaugePanel);
    gaugeLayout->setContentsMargins(0, 0, 0, 0);
    Gauge1 = named(new QProgressBar(gaugePanel), "Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setMaximumWidth(180);
    gaugeLayout->addWidget(Gauge1);
    Gauge1->hide();
    InfoPanel = named(new QLabel(this), "InfoPanel");
    status->addWidget(gaugePanel);
    status->addWidget(InfoPanel, 1);
    layout->addLayout(status);

    readSettings();
    connect(OvcNotebook1, &QTabWidget::currentChanged, this,
            [this](int page) { OvcNotebook1PageChanged(page); });
}

TDendrogram::~TDendrogram()
{
    try {
        writeSettings();
    } catch (...) {
    }
}

void TDendrogram::buildOptionsPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    int r = 0;
    MemoList = named(new TCheckListEdit(page), "MemoList");
    grid->addWidget(new QLabel(tr("Search in:"), page), r, 0);
    grid->addWidget(MemoList, r++, 1, 1, 2);
    CodeList1 = named(new TCheckListEdit(page), "CodeList1");
    SpeedButton4 = named(new QToolButton(page), "SpeedButton4");
    SpeedButton4->setText(QStringLiteral("..."));
    grid->addWidget(new QLabel(tr("Codes:"), page), r, 0);
    grid->addWidget(CodeList1, r, 1);
    grid->addWidget(SpeedButton4, r++, 2);

    auto *clustering = named(new QGroupBox(tr("Clustering"), page), "ClusterGroup");
    auto *cl = new QHBoxLayout(clustering);
    ClusterWord = named(new QRadioButton(tr("Codes"), clustering), "ClusterWord");
    ClusterRecords = named(new QRadioButton(tr("Cases"), clustering), "ClusterRecords");
    ClusterWord->setChecked(true);
    cl->addWidget(ClusterWord);
    cl->addWidget(ClusterRecords);
    cl->addStretch(1);
    grid->addWidget(clustering, r++, 0, 1, 3);

    auto *codesPanel = named(new QWidget(page), "CodesPanel");
    auto *cp = new QGridLayout(codesPanel);
    cp->setContentsMargins(0, 0, 0, 0);
    cp->setColumnStretch(2, 1);
    OccIndicator = named(new QComboBox(codesPanel), "OccIndicator");
    OccIndicator->addItems(
        {tr("Within case"), tr("Window of n paragraphs"), tr("Segment overlap"), tr("Same segment")});
    WindowWord = named(new QSpinBox(codesPanel), "WindowWord");
    WindowWord->setRange(1, 50);
    WindowWord->setValue(5);
    auto *windowLabel = named(new QLabel(tr("Nb of paragraphs:"), codesPanel), "WindowLabel");
    Coefficient = named(new QComboBox(codesPanel), "Coefficient");
    Coefficient->addItems({tr("Jaccard's coefficient (occurrence)"),
                           tr("Sorensen's coefficient (occurrence)"), tr("Ochiai's coefficient (occurrence)"),
                           tr("Cosine theta (frequency)"), tr("Inclusion index (occurrence)")});
    cp->addWidget(new QLabel(tr("Occurrence:"), codesPanel), 0, 0);
    cp->addWidget(OccIndicator, 0, 1);
    cp->addWidget(windowLabel, 1, 0);
    cp->addWidget(WindowWord, 1, 1);
    cp->addWidget(new QLabel(tr("Index:"), codesPanel), 2, 0);
    cp->addWidget(Coefficient, 2, 1);
    grid->addWidget(codesPanel, r++, 0, 1, 3);

    auto *casesPanel = named(new QWidget(page), "CasesPanel");
    auto *kp = new QGridLayout(casesPanel);
    kp->setContentsMargins(0, 0, 0, 0);
    kp->setColumnStretch(2, 1);
    DList = named(new QComboBox(casesPanel), "DList");
    DList->addItems(
        {tr("Code occurrences"), tr("Code frequencies"), tr("Number of words"), tr("Percent of words")});
    DList->setCurrentIndex(1);
    kp->addWidget(new QLabel(tr("Data:"), casesPanel), 0, 0);
    kp->addWidget(DList, 0, 1);
    grid->addWidget(casesPanel, r++, 0, 1, 3);
    casesPanel->hide();
    grid->setRowStretch(r, 1);
    grid->setColumnStretch(1, 1);

    connect(ClusterWord, &QRadioButton::toggled, this, [this] { ClusterRecordsClick(); });
    connect(OccIndicator, &QComboBox::currentIndexChanged, this, [this] { OccIndicatorChange(); });
    connect(Coefficient, &QComboBox::currentIndexChanged, this, [this] { CoefficientChange(); });
    connect(DList, &QComboBox::currentIndexChanged, this, [this] { ResetAll(); });
    connect(WindowWord, &QSpinBox::valueChanged, this, [this] { ResetAll(); });
    connect(CodeList1, &TCheckListEdit::checksChanged, this, [this] { ResetAll(); });
    connect(MemoList, &TCheckListEdit::checksChanged, this, [this] { ResetAll(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        TSelectTreeForm picker(Main ? Main->Codes : nullptr, this);
        picker.setWindowFlag(Qt::WindowStaysOnTopHint);
        picker.LoadItems(CodeList1);
        if (picker.exec() == QDialog::Accepted)
            picker.SaveItems(CodeList1);
        ResetAll();
    });
}

void TDendrogram::buildDendrogramPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    NbCluster3 = named(new QSpinBox(page), "NbCluster3");
    NbCluster3->setRange(1, 100);
    NbCluster3->setValue(3);
    Leaves = named(new QComboBox(page), "Leaves");
    Leaves->addItems({tr("Agglomeration Order"), tr("Similarity Index")});
    FontSize = named(new QSpinBox(page), "FontSize");
    FontSize->setRange(4, 30);
    FontSize->setValue(9);
    FontSize->hide();
    GZoomIn = named(new QToolButton(page), "GZoomIn");
    GZoomIn->setText(QStringLiteral("+"));
    GZoomIn->setToolTip(tr("Zoom In"));
    GZoomOut = named(new QToolButton(page), "GZoomOut");
    GZoomOut->setText(QStringLiteral("-"));
    GZoomOut->setToolTip(tr("Zoom Out"));
    SpeedButton3 = named(new QPushButton(tr("Save cluster to disk"), page), "SpeedButton3");
    PrintDendo = named(new QPushButton(tr("Print"), page), "PrintDendo");
    OKBtn = named(new QPushButton(tr("Close"), page), "OKBtn");
    bar->addWidget(new QLabel(tr("No. clusters:"), page));
    bar->addWidget(NbCluster3);
    bar->addWidget(new QLabel(tr("Display:"), page));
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
    Wtree->OnResize = [this] {
        if (SimilarityReady && OvcNotebook1->currentIndex() == DendrogramPage)
            DisplayTree();
    };

    connect(NbCluster3, &QSpinBox::valueChanged, this, [this] { PaintDendrogram(true); });
    connect(Leaves, &QComboBox::currentIndexChanged, this, [this] { DisplayTree(); });
    connect(FontSize, &QSpinBox::valueChanged, this, [this] { DisplayTree(); });
    connect(GZoomIn, &QToolButton::clicked, this, [this] { FontSize->setValue(FontSize->value() + 1); });
    connect(GZoomOut, &QToolButton::clicked, this, [this] { FontSize->setValue(FontSize->value() - 1); });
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
    MatrixType = named(new QComboBox(page), "MatrixType");
    MatrixType->addItems({tr("Cooccurrence"), tr("Similarity"), tr("Both")});
    MatrixType->setCurrentIndex(2);
    auto *matrixLabel = named(new QLabel(tr("Matrix:"), page), "MatrixLabel");
    BitBtn9 = named(new QPushButton(tr("Save"), page), "BitBtn9");
    BitBtn5 = named(new QPushButton(tr("Print"), page), "BitBtn5");
    BitBtn8 = named(new QPushButton(tr("Close"), page), "BitBtn8");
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
    const QSignalBlocker b1(ClusterWord), b2(ClusterRecords), b3(OccIndicator), b4(Coefficient), b5(DList),
        b6(WindowWord), b7(Leaves), b8(FontSize);
    const QString s = QString::fromLatin1(Section);
    const bool codes = ini.readBool(s, QStringLiteral("CODES"), true);
    (codes ? ClusterWord : ClusterRecords)->setChecked(true);
    OccIndicator->setCurrentIndex(std::clamp(ini.readInteger(s, QStringLiteral("Occurrence"), 0), 0, 3));
    int coefficient = ini.readInteger(s, QStringLiteral("Coefficient"), 0);
    // A fourth entry (not available) or a value outside the list reads as the first.
    if (coefficient < 0 || coefficient > 4 || coefficient == 3)
        coefficient = 0;
    Coefficient->setCurrentIndex(coefficient);
    CoefficientInUse = coefficient + 1;
    DList->setCurrentIndex(std::clamp(ini.readInteger(s, QStringLiteral("Data type"), 1), 0, 3));
    WindowWord->setValue(ini.readInteger(s, QStringLiteral("NbPar"), 5));
    m_animation = ini.readBool(s, QStringLiteral("Animation"), false);
    m_iterations = ini.readInteger(s, QStringLiteral("Iterations"), 500);
    m_tolerance = ini.readInteger(s, QStringLiteral("Tolerance"), 6);
    m_classical = ini.readBool(s, QStringLiteral("Classical scaling"), true);
    Leaves->setCurrentIndex(std::clamp(ini.readInteger(s, QStringLiteral("Leaves"), 0), 0, 1));
    FontSize->setValue(ini.readInteger(s, QStringLiteral("Font Size"), 9));
    ClusterRecordsClick();
}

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
    ini.writeBool(s, QStringLiteral("Animation"), m_animation);
    ini.writeInteger(s, QStringLiteral("Iterations"), m_iterations);
    ini.writeInteger(s, QStringLiteral("Tolerance"), m_tolerance);
    ini.writeBool(s, QStringLiteral("Classical scaling"), m_classical);
    ini.writeInteger(s, QStringLiteral("Leaves"), Leaves->currentIndex());
    ini.writeInteger(s, QStringLiteral("Font Size"), FontSize->value());
}

void TDendrogram::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_firstActivation)
        FormActivate();
}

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

void TDendrogram::ClusterRecordsClick()
{
    const bool codes = ClusterWord->isChecked();
    findChild<QWidget *>(QStringLiteral("CodesPanel"))->setVisible(codes);
    findChild<QWidget *>(QStringLiteral("CasesPanel"))->setVisible(!codes);
    MatrixType->setVisible(codes);
    findChild<QWidget *>(QStringLiteral("MatrixLabel"))->setVisible(codes);
    SimilarityReady = false;
}

void TDendrogram::OccIndicatorChange()
{
    const bool window = OccIndicator->currentIndex() == int(CoocIndicator::ParagraphWindow);
    WindowWord->setVisible(window);
    findChild<QWidget *>(QStringLiteral("WindowLabel"))->setVisible(window);
    SimilarityReady = false;
}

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
    SimilarityReady = false;
}

void TDendrogram::ResetAll()
{
    SimilarityReady = false;
}

int TDendrogram::checkedCodeCount() const
{
    return int(CodeList1->checkedTexts().size());
}

QString TDendrogram::occurrenceText() const
{
    QString text = OccIndicator->currentText();
    if (OccIndicator->currentIndex() == int(CoocIndicator::ParagraphWindow))
        text.replace(QRegularExpression(QStringLiteral("\\bn\\b")), QString::number(WindowWord->value()));
    return text;
}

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
    if (page >= DendrogramPage && page <= StatisticsPage && !SimilarityReady) {
        bool done = false;
        guarded([&] { done = compute(); });
        if (!done || !SimilarityReady)
            return;
    }
    if (page == DendrogramPage)
        PaintDendrogram(false);
    else if (page == StatisticsPage)
        MatrixTypeChange();
}

bool TDendrogram::compute()
{
    AbortRequested = false;
    InfoPanel->setText(tr("Computing similarity matrix"));
    QCoreApplication::processEvents();
    CoocOptions o;
    o.codes = ClusterWord->isChecked();
    o.chosenCodes = CodeList1->checkedTexts();
    o.indicator = CoocIndicator(OccIndicator->currentIndex());
    o.windowParagraphs = WindowWord->value();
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
    if (!table.isOpen())
        return false;
    QList<int> fields;
    for (const QString &name : MemoList->checkedTexts())
        fields.append(table.fieldIndex(name));
    const int remembered = table.isEmpty() ? 0 : table.recNo();
    // While the walk pumps events only Esc acts: no page, option or close can run meanwhile.
    m_computing = true;
    OvcNotebook1->setEnabled(false);
    setFocus();
    RecordWalkBusy = true;
    Gauge1->setValue(0);
    Gauge1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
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
        hooks.caseLabel = [&](int rec) {
            table.go(rec);
            QString desc;
            if (Main)
                Main->GetDesc(desc);
            return desc;
        };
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
    m_outcome = std::make_shared<const CoocOutcome>(std::move(out));
    SimilarityReady = true;
    if (DefaultClusterCount <= 0)
        DefaultClusterCount = m_outcome->suggestedClusters;
    ClusterCount = DefaultClusterCount;
    return true;
}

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
    DisplayTree();
}

void TDendrogram::DisplayTree()
{
    if (!SimilarityReady || !m_outcome)
        return;
    try {
        const SimilarityResult &r = m_outcome->result;
        const ClusterTree &t = m_outcome->tree;
        DendrogramInput in;
        for (const int item : t.leafOrder)
            in.leaves.append(r.items.value(item - 1));
        for (const QString &line : m_outcome->steps) {
            const QStringList f = line.split(QLatin1Char('\t'));
            QString level = f.value(2);
            level.replace(QLatin1Char(systemDecimalPoint()), QLatin1Char('.'));
            in.merges.push_back({f.value(0), f.value(1), level.toDouble()});
        }
        const std::vector<int> membership = AssignClusters(t, ClusterCount);
        for (int i = 0; i < r.n; ++i)
            in.clusters.insert(r.items[i], membership[std::size_t(i)]);
        in.nbClusters = NbCluster3->value();
        in.fontSize = FontSize->value();
        in.bySimilarity = Leaves->currentIndex() == 1;
        in.title = (Leaves->currentText() + (r.cases ? QStringLiteral(": COSINE")
                                                     : QStringLiteral(": ") + Coefficient->currentText()))
                       .toUpper();
        const int bar = Wtree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Wtree);
        const int width = std::max(100, Wtree->width() - 2 * Wtree->frameWidth() - bar);
        m_layout = LayoutDendrogram(in, width, Wtree->height() - 2 * Wtree->frameWidth());
        Wtree->setPictureSource(
            m_layout.size, [this](QPainter &p, const QRect &band) { DrawDendrogram(p, m_layout, band); });
    } catch (...) {
        // A tree that cannot be drawn leaves the picture as it was.
    }
}

void TDendrogram::MatrixTypeChange()
{
    if (!SimilarityReady || !m_outcome)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_statistics->setResult(m_outcome, MatrixChoice(MatrixType->currentIndex()), occurrenceText(),
                            Coefficient->currentText(), QLatin1Char(systemDecimalPoint()));
    // Columns fitted to the names (the cells are made only when seen).
    const QFontMetrics fm(CGrid->font());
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
    for (int r = 0; r <= 5; ++r)
        first = std::max(first, bfm.horizontalAdvance(m_statistics->cell(r, 0)));
    const int similarityTitleRow =
        m_outcome->result.cases || MatrixType->currentIndex() == int(MatrixChoice::Similarity)
            ? 5
            : 5 + m_outcome->result.n + 3;
    first = std::max(first, bfm.horizontalAdvance(m_statistics->cell(similarityTitleRow, 0)));
    CGrid->horizontalHeader()->resizeSection(0, std::min(first, 420) + 12);
    QApplication::restoreOverrideCursor();
}

void TDendrogram::SaveStatistics()
{
    if (!Main || !SimilarityReady)
        return;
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
    ResultTable table(m_statistics->rows(), m_statistics->columns());
    for (int r = 0; r < m_statistics->rows(); ++r)
        for (int c = 0; c < m_statistics->columns(); ++c)
            table.setCell(r, c, m_statistics->cell(r, c));
    Main->PrintTheGrid(tr("Cluster Analysis Statistics"), table);
}

void TDendrogram::CloseDlg()
{
    RecordWalkBusy = false;
    close();
}

void TDendrogram::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc stops a computation; it does not close the window.
        AbortRequested = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDendrogram::closeEvent(QCloseEvent *event)
{
    if (m_computing) {
        // Closing waits for the computation: Esc stops it first.
        AbortRequested = true;
        QApplication::beep();
        event->ignore();
        return;
    }
    RecordWalkBusy = false;
    SaveFormState(this);
    QDialog::closeEvent(event);
}

} // namespace corvanel
