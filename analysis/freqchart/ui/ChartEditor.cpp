/*
 * Edits a private copy of a chart. The table lists one row per series, with an editable, checkable
 * title and a colour swatch, and the colour and delete actions change the copy and the table
 * together so that row i stays series i. Titles and visibility stay in the table until result()
 * reads them back, and m_kept follows each deletion so the caller can match result()'s series to
 * the given chart's.
 */
#include "analysis/freqchart/ui/ChartEditor.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "platform/charts/BarChart.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <numeric>

namespace corvanel
{

void TChartEditor::followTitle(std::function<QString()> title)
{
    texts->add([this, title] { setWindowTitle(title()); });
}

TChartEditor::TChartEditor(const ChartData &chart, QWidget *parent) : QDialog(parent), m_chart(chart)
{
    setObjectName(QStringLiteral("ChartEditor"));
    texts = new LiveTexts(this);
    texts->add([=, this] { setWindowTitle(tr("Edit descriptive chart")); });
    ChartTitle = new QLineEdit(this);
    ChartTitle->setObjectName(QStringLiteral("ChartTitle"));
    ChartTitle->setText(chart.title.join(QLatin1Char(' ')));
    SeriesList = new QTableWidget(this);
    SeriesList->setObjectName(QStringLiteral("SeriesList"));
    SeriesList->setColumnCount(2);
    texts->add([this] { SeriesList->setHorizontalHeaderLabels({tr("Series"), tr("Colour")}); });
    SeriesList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    SeriesList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SeriesList->setSelectionMode(QAbstractItemView::SingleSelection);
    ColorBtn = new QPushButton(this);
    texts->add([=, this] { ColorBtn->setText(tr("Colour...")); });
    ColorBtn->setObjectName(QStringLiteral("ColorBtn"));
    DeleteBtn = new QPushButton(this);
    texts->add([=, this] { DeleteBtn->setText(tr("Delete")); });
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    OKBtn = new QPushButton(this);
    texts->add([=, this] { OKBtn->setText(tr("OK")); });
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(this);
    texts->add([=, this] { CancelBtn->setText(tr("Cancel")); });
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(texts->label(this, [] { return tr("Title"); }));
    layout->addWidget(ChartTitle);
    layout->addWidget(SeriesList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ColorBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    resize(420, 360);
    // m_kept starts as 0..n-1, one entry per series naming its place in the given chart; with 3
    // series, deleting the middle one leaves {0, 2}.
    m_kept.resize(m_chart.series.size());
    std::iota(m_kept.begin(), m_kept.end(), 0);
    fill();

    connect(ColorBtn, &QPushButton::clicked, this, [this] {
        const int row = SeriesList->currentRow();
        if (row < 0)
            return;
        // The dialog opens on the colour the series shows now; a cancelled dialog returns an
        // invalid colour and changes nothing.
        const QColor c = QColorDialog::getColor(SeriesColor(m_chart, row), this);
        if (c.isValid())
            setCurrentColor(c);
    });
    connect(DeleteBtn, &QPushButton::clicked, this, &TChartEditor::deleteCurrent);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TChartEditor::fill()
{
    SeriesList->setRowCount(int(m_chart.series.size()));
    for (int i = 0; i < int(m_chart.series.size()); ++i) {
        const ChartSeries &s = m_chart.series[std::size_t(i)];
        auto *title = new QTableWidgetItem(s.title);
        // The title cell carries both the editable title and the visibility check box.
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                        Qt::ItemIsUserCheckable);
        title->setCheckState(s.visible ? Qt::Checked : Qt::Unchecked);
        SeriesList->setItem(i, 0, title);
        auto *colour = new QTableWidgetItem;
        colour->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        colour->setBackground(SeriesColor(m_chart, i));
        SeriesList->setItem(i, 1, colour);
    }
}

void TChartEditor::setCurrentColor(const QColor &colour)
{
    const int row = SeriesList->currentRow();
    // No current row, or a row past the series, does nothing.
    if (row < 0 || row >= int(m_chart.series.size()))
        return;
    // Stored on the series itself, so the colour stays with it when an earlier series is deleted.
    m_chart.series[std::size_t(row)].color = colour;
    SeriesList->item(row, 1)->setBackground(colour);
}

void TChartEditor::deleteCurrent()
{
    const int row = SeriesList->currentRow();
    if (row < 0 || row >= int(m_chart.series.size()))
        return;
    // Series after the deleted one keep the colours they showed.
    for (int i = row + 1; i < int(m_chart.series.size()); ++i)
        m_chart.series[std::size_t(i)].color = SeriesColor(m_chart, i);
    // The copy, m_kept and the table lose the same row, which keeps their indexes aligned; for
    // example, deleting row 0 of {0, 1, 2} leaves m_kept as {1, 2}.
    m_chart.series.erase(m_chart.series.begin() + row);
    m_kept.erase(m_kept.begin() + row);
    SeriesList->removeRow(row);
}

ChartData TChartEditor::result() const
{
    ChartData c = m_chart;
    // An empty field gives no title lines, and any text becomes a single line, since the
    // constructor joined the chart's lines with spaces.
    c.title = ChartTitle->text().isEmpty() ? QStringList() : QStringList{ChartTitle->text()};
    // Titles and checks live only in the table until now, while colours were written to the copy
    // as they changed; the bound on both counts keeps the two in step.
    for (int i = 0; i < SeriesList->rowCount() && i < int(c.series.size()); ++i) {
        const QTableWidgetItem *item = SeriesList->item(i, 0);
        c.series[std::size_t(i)].title = item->text();
        c.series[std::size_t(i)].visible = item->checkState() == Qt::Checked;
    }
    return c;
}

} // namespace corvanel
