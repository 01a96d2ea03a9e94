#pragma once
// A heat grid: coloured cells with row labels at the left, column labels turned upwards above,
// red lines between clusters, and its legend of eleven swatches with labels turned 60 degrees.
// The layout is computed once; any band of it is painted on any QPainter (screen, picture,
// printer), so a large grid is painted only where it is seen.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QImage;
class QPainter;

namespace corvanel
{

struct HeatGridInput {
    QStringList rowLabels;           // in display order
    QStringList columnLabels;        // in display order
    std::vector<QColor> cells;       // rows x columns, row-major, display order
    std::vector<bool> rowBorders;    // a red line above the row at each position (may be empty)
    std::vector<bool> columnBorders; // a red line left of the column at each position (may be empty)
    int fontSize = 9;
};

struct HeatGridLayout {
    QFont font;
    int rows = 0, columns = 0;
    int rowHeight = 0;    // 1.1 times the height of "Hg", rounded
    int columnWidth = 0;  // 1.2 times the row height, rounded
    int labelWidth = 0;   // the widest row label and 10 pixels
    int headerHeight = 0; // the longest turned column label and 10 pixels
    QSize size;
    QRect cellRect(int row, int column) const; // 0-based, display order
};

HeatGridLayout LayoutHeatGrid(const HeatGridInput &input);

// Paints what lies inside band (grid coordinates) with painter, whose coordinates are the grid's.
void PaintHeatGrid(QPainter &painter, const HeatGridLayout &layout, const HeatGridInput &input,
                   const QRect &band);

// The legend: eleven swatches side by side from topLeft with their labels turned 60 degrees
// above them; returns the rectangle it covers.
QRect PaintHeatLegend(QPainter &painter, const QPoint &topLeft, const std::array<QColor, 11> &colours,
                      const std::array<QString, 11> &labels, const QFont &font);
// The size the legend takes with that font.
QSize HeatLegendSize(const std::array<QString, 11> &labels, const QFont &font);
inline constexpr int HeatLegendSwatch = 18;

} // namespace corvanel
