#pragma once
// What a heat map shows of a codes x groups table: the two clustered axes, the order of rows and
// columns under the window's choices, cell colours on the chosen scheme and scale, cluster
// borders, the dendrogram inputs and the composed picture (side trees, grid, legend) that the
// screen, saved pictures and printouts share.

#include "analysis/heatmap/HeatMap.h"
#include "platform/charts/Dendrogram.h"
#include "platform/charts/HeatGrid.h"

#include <QImage>

namespace corvanel
{

struct HeatMapData {
    int rows = 0, cols = 0;
    std::vector<double> counts;    // the tabulated values the clustering reads, row-major
    std::vector<double> shown;     // the displayed percentages the colours read, row-major
    QStringList codeNames;         // row labels
    QStringList groupLabels;       // column labels
    std::vector<int> codebookRank; // each row's position in the codebook, -1 when not in it
    // The column order when columns are not clustered (the frequency table's shown order);
    // empty for the table order.
    std::vector<int> plainColumnOrder;
};

class HeatMapView
{
  public:
    // Clusters both axes; false when stopped (the view then holds no clustering).
    bool run(const HeatMapData &data, const std::function<bool(int, int)> &progress = {});

    const HeatMapData &data() const { return m_data; }
    const HeatAxis &rowAxis() const { return m_rows; }
    const HeatAxis &columnAxis() const { return m_columns; }

    HeatScheme scheme = HeatScheme::Monochrome1;
    HeatSliders sliders;
    bool clusterRows = true;
    bool clusterColumns = true;
    HeatRowSort rowSort = HeatRowSort::CodeName;
    int rowClusters = 1;
    int columnClusters = 1;
    int fontSize = 9;

    // Display order (0-based table indices).
    std::vector<int> rowOrder() const;
    std::vector<int> columnOrder() const;
    HeatLegend legend(const HeatScale &scale) const;
    // The colour of table cell (row, col) on the scale.
    QColor cellColour(const HeatScale &scale, int row, int col) const;
    HeatGridInput gridInput(const HeatScale &scale) const;

    // The dendrogram of an axis with the given cut, font size and display mode; item labels
    // (the side trees use item numbers instead, as their labels are not shown).
    DendrogramInput dendrogramInput(bool rows, int nbClusters, int fontSize, bool bySimilarity,
                                    bool numbered = false) const;

    // The composed picture: code tree at the left and group tree above when clustered, the grid
    // and the legend below it.
    QImage picture(const HeatScale &scale) const;

    static constexpr int LeftTreeWidth = 120;
    static constexpr int TopTreeHeight = 90;

  private:
    HeatMapData m_data;
    HeatAxis m_rows, m_columns;
};

// Paints the band of an axis's tree stretched into target: the code tree with its root at the
// left and leaf p level with row p; the group tree turned with its root at the top and leaf p
// above column p. itemStep is the row height or column width.
void PaintHeatSideTree(QPainter &painter, const DendrogramLayout &layout, int items, bool turned,
                       const QRect &target);

} // namespace corvanel
