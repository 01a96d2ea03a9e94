/*
 * Measures a heat grid's rows, columns, row labels and turned column labels into a pixel layout,
 * paints any band of that layout, and sizes and paints its eleven-swatch legend. LayoutHeatGrid
 * measures with fixed picture metrics, so the layout is the same on every screen. PaintHeatGrid
 * turns the band into a range of rows and columns from the layout's row height, column width,
 * label width and header height, and draws only those. It indexes the input's labels and cells
 * with the layout's counts, so both calls need the same input. HeatLegendSize and PaintHeatLegend
 * share labelLead, so the painted labels stay inside the returned size.
 */
#include "platform/charts/HeatGrid.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvanel
{

namespace
{

// Metrics as a 96 dpi picture has them, whatever the screen.
QFontMetrics pictureMetrics(const QFont &font)
{
    // Made once and shared by every call; only its resolution matters to the metrics, not its
    // single pixel.
    static QImage device(1, 1, QImage::Format_RGB32);
    return QFontMetrics(font, &device);
}

// A label turned by 60 degrees reaches left of its foot by sin 60 of its ascent; a large font
// would carry the first label out of the legend on the left, so the labels' feet move right by
// what passes the first swatch's left edge.
int labelLead(const QFontMetrics &fm)
{
    // For example, an ascent of 14 gives ceil(12.12) = 13, and 13 - 9 + 2 = 6 pixels of lead; an
    // ascent of 8 gives 7 - 9 + 2 = 0, so small fonts need no shift.
    return std::max(0, int(std::ceil(fm.ascent() * 0.866)) - HeatLegendSwatch / 2 + 2);
}

} // namespace

QRect HeatGridLayout::cellRect(int row, int column) const
{
    // For example, with labelWidth 60, columnWidth 18, headerHeight 50 and rowHeight 15, cell (2,
    // 3) starts at x 60 + 54 = 114 and y 50 + 30 = 80.
    return QRect(labelWidth + column * columnWidth, headerHeight + row * rowHeight, columnWidth, rowHeight);
}

HeatGridLayout LayoutHeatGrid(const HeatGridInput &input)
{
    HeatGridLayout out;
    out.font = QFont(QStringLiteral("Arial"));
    // Kept at 1 or more, so a zero or negative size still gives a usable font.
    out.font.setPointSize(std::max(1, input.fontSize));
    const QFontMetrics fm = pictureMetrics(out.font);
    out.rows = int(input.rowLabels.size());
    out.columns = int(input.columnLabels.size());
    // "Hg" spans the ascender and the descender. A box 14 high gives lround(15.4) = 15, and then
    // columns of lround(18) = 18.
    out.rowHeight = std::max(1, int(std::lround(1.1 * fm.boundingRect(QStringLiteral("Hg")).height())));
    out.columnWidth = std::max(1, int(std::lround(1.2 * out.rowHeight)));
    int label = 0;
    for (const QString &s : input.rowLabels)
        label = std::max(label, fm.horizontalAdvance(s));
    out.labelWidth = label + 10;
    int header = 0;
    for (const QString &s : input.columnLabels)
        header = std::max(header, fm.horizontalAdvance(s));
    // The column labels are turned upright, so their text length becomes the header's height.
    out.headerHeight = header + 10;
    out.size =
        QSize(out.labelWidth + out.columns * out.columnWidth, out.headerHeight + out.rows * out.rowHeight);
    return out;
}

void PaintHeatGrid(QPainter &painter, const HeatGridLayout &layout, const HeatGridInput &input,
                   const QRect &band)
{
    painter.save();
    painter.setFont(layout.font);
    // Measured on the painter's own device, because the turned labels below are centred with its
    // ascent and descent.
    const QFontMetrics fm(layout.font, painter.device());
    // Integer division truncates towards zero, so a band that starts in the header gives a
    // negative or zero quotient and r0 becomes 0. With headerHeight 50 and rowHeight 15, a band
    // bottom of 200 gives 150 / 15 = 10. With no rows, r1 is -1 and no row loop runs.
    const int r0 = std::max(0, (band.top() - layout.headerHeight) / std::max(1, layout.rowHeight));
    const int r1 =
        std::min(layout.rows - 1, (band.bottom() - layout.headerHeight) / std::max(1, layout.rowHeight));
    const int c0 = std::max(0, (band.left() - layout.labelWidth) / std::max(1, layout.columnWidth));
    const int c1 =
        std::min(layout.columns - 1, (band.right() - layout.labelWidth) / std::max(1, layout.columnWidth));
    painter.setPen(Qt::black);
    // Row labels, right-aligned before the cells.
    if (band.left() < layout.labelWidth)
        for (int r = r0; r <= r1; ++r)
            painter.drawText(
                QRect(0, layout.headerHeight + r * layout.rowHeight, layout.labelWidth - 5, layout.rowHeight),
                Qt::AlignRight | Qt::AlignVCenter, input.rowLabels[r]);
    // Column labels turned upwards, their end 5 pixels above the first row.
    if (band.top() < layout.headerHeight)
        for (int c = c0; c <= c1; ++c) {
            painter.save();
            const QRect cell = layout.cellRect(0, c);
            // After the -90 degree turn the text runs upwards and its descent points right.
            // Putting the baseline ascent/2 - descent/2 right of the cell centre therefore centres
            // the glyphs on the column.
            painter.translate(cell.center().x() + fm.ascent() / 2 - fm.descent() / 2,
                              layout.headerHeight - 5);
            painter.rotate(-90);
            painter.drawText(QPoint(0, 0), input.columnLabels[c]);
            painter.restore();
        }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            // Row-major index. Cells past the end of the vector paint white, so a short cells
            // vector is never read past its end.
            const std::size_t i = std::size_t(r) * std::size_t(layout.columns) + std::size_t(c);
            painter.fillRect(layout.cellRect(r, c),
                             i < input.cells.size() ? input.cells[i] : QColor(Qt::white));
        }
    painter.setPen(QPen(Qt::red, 1));
    // Row 0 never gets a line. The lines run across the whole grid width, whatever the band.
    for (int r = std::max(r0, 1); r <= r1; ++r)
        if (std::size_t(r) < input.rowBorders.size() && input.rowBorders[std::size_t(r)]) {
            const int y = layout.headerHeight + r * layout.rowHeight;
            painter.drawLine(layout.labelWidth, y, layout.size.width() - 1, y);
        }
    for (int c = std::max(c0, 1); c <= c1; ++c)
        if (std::size_t(c) < input.columnBorders.size() && input.columnBorders[std::size_t(c)]) {
            const int x = layout.labelWidth + c * layout.columnWidth;
            painter.drawLine(x, layout.headerHeight, x, layout.size.height() - 1);
        }
    painter.restore();
}

QSize HeatLegendSize(const std::array<QString, 11> &labels, const QFont &font)
{
    const QFontMetrics fm = pictureMetrics(font);
    int widest = 0;
    for (const QString &s : labels)
        widest = std::max(widest, fm.horizontalAdvance(s));
    // A label turned by 60 degrees rises by sin 60 of its length.
    const int rise = int(std::ceil(widest * 0.866 + fm.height()));
    // The swatches take 11 × 18 = 198 pixels. The last label leans right by about half its length,
    // plus a line height, plus the lead that moved every foot right.
    return QSize(11 * HeatLegendSwatch + widest / 2 + fm.height() + labelLead(fm),
                 rise + HeatLegendSwatch + 4);
}

QRect PaintHeatLegend(QPainter &painter, const QPoint &topLeft, const std::array<QColor, 11> &colours,
                      const std::array<QString, 11> &labels, const QFont &font)
{
    const QSize size = HeatLegendSize(labels, font);
    // The swatches sit along the bottom of the legend box, under the turned labels.
    const int swatchTop = topLeft.y() + size.height() - HeatLegendSwatch;
    const int lead = labelLead(pictureMetrics(font));
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < 11; ++i) {
        // Each swatch is 16 pixels square, which leaves a 2-pixel gap to the next one.
        const QRect swatch(topLeft.x() + i * HeatLegendSwatch, swatchTop, HeatLegendSwatch - 2,
                           HeatLegendSwatch - 2);
        painter.fillRect(swatch, colours[std::size_t(i)]);
        painter.save();
        // Each label's foot is 3 pixels above its swatch, shifted right by the same lead that
        // HeatLegendSize added.
        painter.translate(swatch.center().x() + lead, swatchTop - 3);
        painter.rotate(-60);
        painter.drawText(QPoint(0, 0), labels[std::size_t(i)]);
        painter.restore();
    }
    painter.restore();
    return QRect(topLeft, size);
}

} // namespace corvanel
