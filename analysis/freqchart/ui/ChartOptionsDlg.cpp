/*
 * Edits a chart it does not own. SetChartConfig takes the ChartData and a callback and copies the
 * chart into the controls; after that, each edit runs ApplyChartConfig, which writes every control
 * back into that chart and calls the callback. The four title memos share one place, and showTitle
 * shows one of them with its font button; a font choice goes straight into the chart. Loading is
 * guarded by m_suspended, and the form state is saved at every close and restored at every show.
 */
#include "analysis/freqchart/ui/ChartOptionsDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/controls/ui/NumEdit.h"
#include "platform/charts/BarChart.h"
#include "store/base/ui/FormState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// A percent spin box ending at 100; Perspective starts at 0, and the other 3D values start at 1.
QSpinBox *percentBox(QWidget *parent, const char *name, int from)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(from, 100);
    return box;
}

// A title's lines joined by CR, as the chart keeps them; shown with CR LF line breaks.
QString memoText(const QString &title)
{
    // CR LF becomes a single CR first so that it does not turn into two line breaks: "A\r\nB"
    // gives "A\rB", then "A\nB".
    QString t = title;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString titleText(const QPlainTextEdit *memo)
{
    // The inverse of memoText: each memo line break becomes a CR, so "A" and "B" on two lines give
    // "A\rB".
    return memo->toPlainText().split(QLatin1Char('\n')).join(QLatin1Char('\r'));
}

} // namespace

TChartOptions::TChartOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChartOptions"));
    texts = new LiveTexts(this);
    texts->add([=, this] { setWindowTitle(tr("Chart options")); });
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // Left axis.
    auto *axisPage = new QWidget;
    auto *axisForm = new QFormLayout(axisPage);
    MinX = new TNumEdit(axisPage);
    MinX->setObjectName(QStringLiteral("MinX"));
    MaxX = new TNumEdit(axisPage);
    MaxX->setObjectName(QStringLiteral("MaxX"));
    GapX = new TNumEdit(axisPage);
    GapX->setObjectName(QStringLiteral("GapX"));
    // The increment field takes only positive values.
    GapX->Rules().positiveOnly = true;
    VertGrid = new QCheckBox(axisPage);
    texts->add([=, this] { VertGrid->setText(tr("Grid")); });
    VertGrid->setObjectName(QStringLiteral("VertGrid"));
    GridStyleX = new QComboBox(axisPage);
    GridStyleX->setObjectName(QStringLiteral("GridStyleX"));
    // The order of the entries is the gridStyle number stored in the chart, 0 to 4.
    texts->add([=, this] {
        SetChoiceTexts(GridStyleX, {tr("Solid line"), tr("Dashed line"), tr("Dotted line "), tr("Dash dot"),
                                    tr("Dash dash dot")});
    });
    axisForm->addRow(texts->label(nullptr, [] { return tr("Minimum"); }), MinX);
    axisForm->addRow(texts->label(nullptr, [] { return tr("Maximum"); }), MaxX);
    axisForm->addRow(texts->label(nullptr, [] { return tr("Increment"); }), GapX);
    axisForm->addRow(VertGrid, GridStyleX);
    texts->tab(Pages, axisPage, [this] { return tr("Left Axis"); });

    // Legend.
    auto *legendPage = new QWidget;
    auto *legendLayout = new QVBoxLayout(legendPage);
    LegendTop = new QRadioButton(legendPage);
    texts->add([=, this] { LegendTop->setText(tr("Top")); });
    LegendTop->setObjectName(QStringLiteral("LegendTop"));
    LegendBottom = new QRadioButton(legendPage);
    texts->add([=, this] { LegendBottom->setText(tr("Bottom")); });
    LegendBottom->setObjectName(QStringLiteral("LegendBottom"));
    LegendLeft = new QRadioButton(legendPage);
    texts->add([=, this] { LegendLeft->setText(tr("Left")); });
    LegendLeft->setObjectName(QStringLiteral("LegendLeft"));
    LegendRight = new QRadioButton(legendPage);
    texts->add([=, this] { LegendRight->setText(tr("Right")); });
    LegendRight->setObjectName(QStringLiteral("LegendRight"));
    TopPosLabel = new QLabel(legendPage);
    texts->add([=, this] { TopPosLabel->setText(tr("From Left:")); });
    TopPosLabel->setObjectName(QStringLiteral("TopPosLabel"));
    TopPos = new QSpinBox(legendPage);
    TopPos->setObjectName(QStringLiteral("TopPos"));
    // The legend offset may be negative, within -1000..1000.
    TopPos->setRange(-1000, 1000);
    for (QRadioButton *b : {LegendTop, LegendBottom, LegendLeft, LegendRight})
        legendLayout->addWidget(b);
    auto *offset = new QHBoxLayout;
    offset->addWidget(TopPosLabel);
    offset->addWidget(TopPos);
    legendLayout->addLayout(offset);
    legendLayout->addStretch(1);
    texts->tab(Pages, legendPage, [this] { return tr("Legend"); });

    // Titles.
    auto *titlePage = new QWidget;
    auto *titleLayout = new QVBoxLayout(titlePage);
    auto *titleButtons = new QHBoxLayout;
    TitleTop = new QPushButton(titlePage);
    texts->add([=, this] { TitleTop->setText(tr("&Top")); });
    TitleTop->setObjectName(QStringLiteral("TitleTop"));
    TitleBottom = new QPushButton(titlePage);
    texts->add([=, this] { TitleBottom->setText(tr("&Bottom")); });
    TitleBottom->setObjectName(QStringLiteral("TitleBottom"));
    TitleLeft = new QPushButton(titlePage);
    texts->add([=, this] { TitleLeft->setText(tr("&Left")); });
    TitleLeft->setObjectName(QStringLiteral("TitleLeft"));
    TitleRight = new QPushButton(titlePage);
    texts->add([=, this] { TitleRight->setText(tr("&Right")); });
    TitleRight->setObjectName(QStringLiteral("TitleRight"));
    for (QPushButton *b : {TitleTop, TitleBottom, TitleLeft, TitleRight})
        titleButtons->addWidget(b);
    titleLayout->addLayout(titleButtons);
    TopTitle = new QPlainTextEdit(titlePage);
    TopTitle->setObjectName(QStringLiteral("TopTitle"));
    BottomTitle = new QPlainTextEdit(titlePage);
    BottomTitle->setObjectName(QStringLiteral("BottomTitle"));
    LeftTitle = new QPlainTextEdit(titlePage);
    LeftTitle->setObjectName(QStringLiteral("LeftTitle"));
    RightTitle = new QPlainTextEdit(titlePage);
    RightTitle->setObjectName(QStringLiteral("RightTitle"));
    for (QPlainTextEdit *m : {TopTitle, BottomTitle, LeftTitle, RightTitle})
        titleLayout->addWidget(m);
    auto *fontButtons = new QHBoxLayout;
    const char *const fontNames[] = {"TopFont", "BottomFont", "LeftFont", "RightFont"};
    // Pointers to the four fields let the loop create each button into its own field. Index i is
    // also chooseFont's and showTitle's title number: 0 top, 1 bottom, 2 left, 3 right.
    QPushButton **fonts[] = {&TopFont, &BottomFont, &LeftFont, &RightFont};
    for (int i = 0; i < 4; ++i) {
        *fonts[i] = new QPushButton(titlePage);
        // The lambda captures the button itself, since the local array is gone once the
        // constructor returns.
        texts->add([button = *fonts[i]] { button->setText(tr("Font...")); });
        (*fonts[i])->setObjectName(QLatin1String(fontNames[i]));
        fontButtons->addWidget(*fonts[i]);
        connect(*fonts[i], &QPushButton::clicked, this, [this, i] { chooseFont(i); });
    }
    fontButtons->addStretch(1);
    titleLayout->addLayout(fontButtons);
    texts->tab(Pages, titlePage, [this] { return tr("Titles"); });

    // 3D view.
    View3DPage = new QWidget;
    auto *viewForm = new QFormLayout(View3DPage);
    Zoom = percentBox(View3DPage, "Zoom", 1);
    Perspective = percentBox(View3DPage, "Perspective", 0);
    Depth = percentBox(View3DPage, "Depth", 1);
    Orthogonal = new QCheckBox(View3DPage);
    texts->add([=, this] { Orthogonal->setText(tr("Orthogonal")); });
    Orthogonal->setObjectName(QStringLiteral("Orthogonal"));
    BarShadow = new QCheckBox(View3DPage);
    texts->add([=, this] { BarShadow->setText(tr("Bar shadow")); });
    BarShadow->setObjectName(QStringLiteral("BarShadow"));
    BarWidth = percentBox(View3DPage, "BarWidth", 1);
    BarDepth = percentBox(View3DPage, "BarDepth", 1);
    viewForm->addRow(texts->label(nullptr, [] { return tr("Zoom"); }), Zoom);
    viewForm->addRow(texts->label(nullptr, [] { return tr("Perspective"); }), Perspective);
    viewForm->addRow(texts->label(nullptr, [] { return tr("3D %"); }), Depth);
    viewForm->addRow(Orthogonal);
    viewForm->addRow(BarShadow);
    viewForm->addRow(texts->label(nullptr, [] { return tr("Bar width %"); }), BarWidth);
    viewForm->addRow(texts->label(nullptr, [] { return tr("Bar depth %"); }), BarDepth);
    texts->tab(Pages, View3DPage, [this] { return tr("3D View"); });

    AdvanceBtn = new QPushButton(this);
    texts->add([=, this] { AdvanceBtn->setText(tr("Advance chart editing")); });
    AdvanceBtn->setObjectName(QStringLiteral("AdvanceBtn"));
    CloseBtn = new QPushButton(this);
    texts->add([=, this] { CloseBtn->setText(tr("Close window")); });
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AdvanceBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    // Close ends with 1 and the advance button with 2, so the caller tells them apart by the
    // result; both go through done() and save the form state.
    connect(AdvanceBtn, &QPushButton::clicked, this, [this] { done(2); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { done(1); });
    // textEdited fires only on typing, not when code sets the text. The spin box, check box, combo
    // and memo signals below also fire on changes made in code, which is why SetChartConfig and
    // legendClicked set m_suspended.
    for (TNumEdit *e : {MinX, MaxX, GapX})
        connect(e, &QLineEdit::textEdited, this, &TChartOptions::ApplyChartConfig);
    connect(VertGrid, &QCheckBox::toggled, this, &TChartOptions::ApplyChartConfig);
    connect(GridStyleX, &QComboBox::currentIndexChanged, this, &TChartOptions::ApplyChartConfig);
    // The legend buttons use clicked, which setChecked in SetChartConfig does not fire, and go
    // through legendClicked so that the offset is reset.
    for (QRadioButton *b : {LegendTop, LegendBottom, LegendLeft, LegendRight})
        connect(b, &QRadioButton::clicked, this, [this, b] { legendClicked(b); });
    connect(TopPos, &QSpinBox::valueChanged, this, &TChartOptions::ApplyChartConfig);
    for (QPlainTextEdit *m : {TopTitle, BottomTitle, LeftTitle, RightTitle})
        connect(m, &QPlainTextEdit::textChanged, this, &TChartOptions::ApplyChartConfig);
    connect(TitleTop, &QPushButton::clicked, this, [this] { showTitle(0); });
    connect(TitleBottom, &QPushButton::clicked, this, [this] { showTitle(1); });
    connect(TitleLeft, &QPushButton::clicked, this, [this] { showTitle(2); });
    connect(TitleRight, &QPushButton::clicked, this, [this] { showTitle(3); });
    for (QSpinBox *s : {Zoom, Perspective, Depth, BarWidth, BarDepth})
        connect(s, &QSpinBox::valueChanged, this, &TChartOptions::ApplyChartConfig);
    for (QCheckBox *c : {Orthogonal, BarShadow})
        connect(c, &QCheckBox::toggled, this, &TChartOptions::ApplyChartConfig);
    // The top title's memo and font button are the ones shown first.
    showTitle(0);
}

void TChartOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored after the base show, on every showing, not only the first.
    RestoreFormState(this);
}

void TChartOptions::done(int result)
{
    // Saved before the base class closes the dialog, for every result, including the reject that
    // Escape gives.
    SaveFormState(this);
    QDialog::done(result);
}

void TChartOptions::showTitle(int which)
{
    // Only the memo and font button of the chosen title stay visible; which is 0 top, 1 bottom, 2
    // left, 3 right.
    QPlainTextEdit *memos[] = {TopTitle, BottomTitle, LeftTitle, RightTitle};
    QPushButton *fonts[] = {TopFont, BottomFont, LeftFont, RightFont};
    for (int i = 0; i < 4; ++i) {
        memos[i]->setVisible(i == which);
        fonts[i]->setVisible(i == which);
    }
}

void TChartOptions::chooseFont(int which)
{
    if (!m_chart)
        return;
    // Slot 0 stands for the chart title, which has its own font and no axis, so it stays null;
    // slots 1 to 3 match the bottom, left and right font buttons.
    ChartAxis *axes[] = {nullptr, &m_chart->bottomAxis, &m_chart->leftAxis, &m_chart->rightAxis};
    const QFont current = which == 0 ? ChartTitleFont(*m_chart) : AxisTitleFont(*axes[which]);
    bool ok = false;
    const QFont chosen =
        QFontDialog::getFont(&ok, current, this, tr("Font"), QFontDialog::DontUseNativeDialog);
    // A cancelled font dialog leaves the chart unchanged.
    if (!ok)
        return;
    (which == 0 ? m_chart->titleFont : axes[which]->titleFont) = chosen.toString();
    if (m_changed)
        m_changed();
}

void TChartOptions::legendClicked(QRadioButton *button)
{
    // A top or bottom legend is a row placed from the left and starts at offset 0, and a left or
    // right one is a column placed from the top and starts at 10. Example: clicking Left sets
    // "From Top:" and 10, then one ApplyChartConfig stores the left legend with offset 10.
    const bool row = button == LegendTop || button == LegendBottom;
    // Suspended so that setValue's valueChanged does not apply before the label and the offset are
    // both set.
    m_suspended = true;
    TopPosLabel->setText(row ? tr("From Left:") : tr("From Top:"));
    TopPos->setValue(row ? 0 : 10);
    m_suspended = false;
    ApplyChartConfig();
}

void TChartOptions::SetChartConfig(ChartData *chart, std::function<void()> changed)
{
    m_chart = chart;
    m_changed = std::move(changed);
    // A null chart is stored with the callback and leaves the controls as they were; later edits
    // then do nothing, as ApplyChartConfig needs a chart.
    if (!chart)
        return;
    // While suspended, the controls' change signals fire without writing half-loaded values into
    // the chart.
    m_suspended = true;
    // The chart title is a list of lines joined with line breaks, while axis titles are single
    // strings with CR breaks, read through memoText.
    TopTitle->setPlainText(chart->title.join(QLatin1Char('\n')));
    LeftTitle->setPlainText(memoText(chart->leftAxis.title));
    RightTitle->setPlainText(memoText(chart->rightAxis.title));
    BottomTitle->setPlainText(memoText(chart->bottomAxis.title));
    switch (chart->legendAlignment) {
    case LegendAlignment::Top:
        LegendTop->setChecked(true);
        break;
    case LegendAlignment::Bottom:
        LegendBottom->setChecked(true);
        break;
    case LegendAlignment::Left:
        LegendLeft->setChecked(true);
        break;
    case LegendAlignment::Right:
        LegendRight->setChecked(true);
        break;
    }
    const bool row =
        chart->legendAlignment == LegendAlignment::Top || chart->legendAlignment == LegendAlignment::Bottom;
    TopPosLabel->setText(row ? tr("From Left:") : tr("From Top:"));
    // The offset is loaded as stored, unlike a legend click, which resets it.
    TopPos->setValue(chart->legendOffset);
    MinX->SetValue(chart->leftAxis.minimum);
    MaxX->SetValue(chart->leftAxis.maximum);
    GapX->SetValue(chart->leftAxis.increment);
    VertGrid->setChecked(chart->leftAxis.grid);
    // Clamped to the five grid style entries, so an out-of-range style shows as the first or the
    // last entry.
    GridStyleX->setCurrentIndex(std::clamp(chart->leftAxis.gridStyle, 0, 4));
    const ChartView3D &v = chart->view3D;
    // Without a 3D view the page is disabled, and ApplyChartConfig leaves view3D untouched.
    View3DPage->setEnabled(v.enabled);
    Zoom->setValue(v.zoom);
    Perspective->setValue(v.perspective);
    Depth->setValue(v.depthPercent);
    Orthogonal->setChecked(v.orthogonal);
    const bool bars = chart->kind == ChartKind::Bar;
    // The bar-only controls are hidden for other kinds but still loaded, and still written back
    // while the 3D view is on.
    BarShadow->setVisible(bars);
    BarWidth->setVisible(bars);
    BarDepth->setVisible(bars);
    BarShadow->setChecked(v.barShadow);
    BarWidth->setValue(v.barWidthPercent);
    BarDepth->setValue(v.barDepthPercent);
    m_suspended = false;
}

// Every control is written back on any change, not only the one that changed.
void TChartOptions::ApplyChartConfig()
{
    if (m_suspended || !m_chart)
        return;
    ChartData &c = *m_chart;
    // Each memo line becomes one title line; an empty memo gives a list holding one empty string.
    c.title = TopTitle->toPlainText().split(QLatin1Char('\n'));
    c.leftAxis.title = titleText(LeftTitle);
    c.rightAxis.title = titleText(RightTitle);
    c.bottomAxis.title = titleText(BottomTitle);
    // Any edit, even of a legend or a title, leaves the left axis fixed at the three fields'
    // values instead of automatic.
    c.leftAxis.automatic = false;
    c.leftAxis.minimum = MinX->Value();
    c.leftAxis.maximum = MaxX->Value();
    c.leftAxis.increment = GapX->Value();
    c.leftAxis.grid = VertGrid->isChecked();
    c.leftAxis.gridStyle = GridStyleX->currentIndex();
    // With no legend button checked, the legend goes to the bottom.
    if (LegendRight->isChecked())
        c.legendAlignment = LegendAlignment::Right;
    else if (LegendTop->isChecked())
        c.legendAlignment = LegendAlignment::Top;
    else if (LegendLeft->isChecked())
        c.legendAlignment = LegendAlignment::Left;
    else
        c.legendAlignment = LegendAlignment::Bottom;
    c.legendOffset = TopPos->value();
    if (c.view3D.enabled) {
        c.view3D.zoom = Zoom->value();
        c.view3D.perspective = Perspective->value();
        c.view3D.depthPercent = Depth->value();
        c.view3D.orthogonal = Orthogonal->isChecked();
        c.view3D.barShadow = BarShadow->isChecked();
        c.view3D.barWidthPercent = BarWidth->value();
        c.view3D.barDepthPercent = BarDepth->value();
    }
    if (m_changed)
        m_changed();
}

} // namespace corvanel
