#include "analysis/freqchart/ui/GraphDlg.h"

#include "analysis/freqchart/FreqChart.h"
#include "analysis/freqchart/ui/BarChartView.h"
#include "analysis/freqchart/ui/ChartEditor.h"
#include "analysis/freqchart/ui/ChartOptionsDlg.h"
#include "analysis/frequency/CodeFrequency.h"
#include "analysis/frequency/ui/CodeFreqDlg.h"
#include "platform/charts/BarChart.h"
#include "platform/charts/ChartFile.h"
#include "store/Globals.h"
#include "store/Prompts.h"
#include "store/ui/FormState.h"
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

#include <cmath>

namespace corvanel
{

namespace
{

QString &lastChartFolder()
{
    static QString folder;
    return folder;
}

} // namespace

TGraphDlg::TGraphDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GraphDlg"));
    setWindowTitle(tr("Chart"));
    BarChart = new BarChartView(this);
    BarChart->installEventFilter(this);

    AsBarChart = new QRadioButton(tr("Barchart"), this);
    AsBarChart->setObjectName(QStringLiteral("AsBarChart"));
    AsBarChart->setChecked(true);
    AsLineChart = new QRadioButton(tr("Line chart"), this);
    AsLineChart->setObjectName(QStringLiteral("AsLineChart"));
    MarkForState(AsLineChart);
    MarkForState(AsBarChart);
    View3Dbtn = new QToolButton(this);
    View3Dbtn->setObjectName(QStringLiteral("View3Dbtn"));
    View3Dbtn->setText(tr("3D View"));
    View3Dbtn->setCheckable(true);
    Switch = new QPushButton(tr("Exchange variables"), this);
    Switch->setObjectName(QStringLiteral("Switch"));
    SpeedButton1 = new QPushButton(tr("Edit chart"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    CopyChart = new QPushButton(tr("Copy to clipboard"), this);
    CopyChart->setObjectName(QStringLiteral("CopyChart"));
    CopyMenu = new QMenu(this);
    CopyMenu->setObjectName(QStringLiteral("CopyMenu"));
    CopyMenu->addAction(tr("Copy as bitmap"), this, &TGraphDlg::CopyAsBitmap)->setObjectName("Copyasbitmap1");
    CopyMenu->addAction(tr("Copy as Metafile"), this, &TGraphDlg::CopyAsMetafile)
        ->setObjectName("CopyasMetafile1");
    SpeedButton2 = new QPushButton(tr("Save chart"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton4 = new QPushButton(tr("Open chart"), this);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    HelpBtn = new QPushButton(tr("Print chart"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    OKBtn = new QPushButton(tr("Close"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));

    auto *tools = new QHBoxLayout;
    tools->addWidget(AsBarChart);
    tools->addWidget(AsLineChart);
    tools->addWidget(View3Dbtn);
    tools->addWidget(Switch);
    tools->addStretch(1);
    tools->addWidget(SpeedButton1);
    tools->addWidget(CopyChart);
    tools->addWidget(SpeedButton2);
    tools->addWidget(SpeedButton4);
    tools->addWidget(HelpBtn);
    tools->addWidget(OKBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(BarChart, 1);
    resize(820, 560);

    connect(AsBarChart, &QRadioButton::clicked, this, &TGraphDlg::AsBarChartClick);
    connect(AsLineChart, &QRadioButton::clicked, this, &TGraphDlg::AsLineChartClick);
    connect(View3Dbtn, &QToolButton::clicked, this, &TGraphDlg::View3DbtnClick);
    connect(Switch, &QPushButton::clicked, this, &TGraphDlg::SwitchClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TGraphDlg::SpeedButton1Click);
    connect(CopyChart, &QPushButton::clicked, this,
            [this] { CopyMenu->popup(CopyChart->mapToGlobal(QPoint(0, CopyChart->height()))); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TGraphDlg::SpeedButton2Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TGraphDlg::SpeedButton4Click);
    connect(HelpBtn, &QPushButton::clicked, this, &TGraphDlg::HelpBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
}

TGraphDlg::~TGraphDlg() = default;

const ChartData &TGraphDlg::chart() const
{
    return BarChart->data();
}

void TGraphDlg::setChart(const ChartData &chart)
{
    BarChart->setData(chart);
    View3Dbtn->setChecked(chart.view3D.enabled);
}

void TGraphDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TGraphDlg::FormActivate()
{
    RestoreFormState(this);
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
    BarChart->data().view3D.enabled = View3Dbtn->isChecked();
    redraw();
}

void TGraphDlg::AsBarChartClick()
{
    AsBarChart->setChecked(true);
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
    ExchangeSeries(BarChart->data());
    apply3D();
}

void TGraphDlg::SpeedButton1Click()
{
    LogUserAction(QStringLiteral("Edit chart"));
    int result = 0;
    {
        TChartOptions options(this);
        options.SetChartConfig(&BarChart->data(), [this] { redraw(); });
        result = options.exec();
    }
    if (result == 2) {
        TChartEditor editor(BarChart->data(), this);
        if (editor.exec() == QDialog::Accepted)
            BarChart->data() = editor.result();
    }
    View3Dbtn->setChecked(BarChart->data().view3D.enabled);
    redraw();
}

void TGraphDlg::CopyAsBitmap()
{
    CopyPictureToClipboard(BarChart->picture());
}

void TGraphDlg::CopyAsMetafile()
{
    CopyPictureToClipboard(BarChart->picture(), BarChart->svg());
}

void TGraphDlg::SpeedButton2Click()
{
    if (Main)
        Main->SaveChartToDisk(BarChart, BarChart->data());
}

void TGraphDlg::SpeedButton4Click()
{
    QString folder = lastChartFolder();
    if (folder.isEmpty())
        folder = !ProgramSettings.outputFolder.isEmpty() ? ProgramSettings.outputFolder : ProjectFolder;
    const QString name = Prompts::instance().openFileName(tr("Open chart"), folder,
                                                          QStringLiteral("Corvanel chart (*.LXX *.lxx)"));
    if (name.isEmpty())
        return;
    try {
        ChartData chart = LoadChartFile(name);
        lastChartFolder() = QFileInfo(name).absolutePath();
        setChart(chart);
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
    if (watched == BarChart && BarChart->data().view3D.enabled) {
        ChartView3D &v = BarChart->data().view3D;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            m_dragging = true;
            m_pressAt = e->position().toPoint();
            m_pressRotation = v.rotation;
            m_pressElevation = v.elevation;
            return true;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                auto *e = static_cast<QMouseEvent *>(event);
                const QPoint at = e->position().toPoint();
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
    in.percentages = from.DisplayList->currentIndex() != int(DisplayMode::Count);
    in.count = from.CountList->currentText();
    in.variable = from.VarList->currentText();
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
    dlg.View3Dbtn->setChecked(false);
    dlg.exec();
}

} // namespace corvanel
