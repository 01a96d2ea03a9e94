#pragma once
// The heat map window: the code frequency table as a grid of coloured cells, rows and columns
// clustered on the cosine similarity of their profiles and put in the leaves' order, the two
// trees beside and above the grid, red lines between the clusters of a cut, the legend and its
// sliders; pages with the two dendrograms, the two similarity matrices and the merge steps.
// The computation is HeatMapView's; this window holds the choices and shows the results.

#include "analysis/heatmap/HeatMapView.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

#include <functional>

class QPainter;

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;

namespace corvanel
{

class LiveTexts;

class ResultTable;
class TCodeFreqDlg;
class THeatGridView;
class TImagePlus;

// The colour scale's limits; they outlive the window (a new heat map resets the maximum).
extern double ScaleMinimum;
extern double ScaleMaximum;

// A picture painted on demand (the trees beside and above the grid, the legend).
class HeatPaintBox : public QWidget
{
    Q_OBJECT
  public:
    using QWidget::QWidget;
    std::function<void(QPainter &)> OnPaint;

  protected:
    void paintEvent(QPaintEvent *event) override;
};

class THeatMapDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit THeatMapDlg(QWidget *parent = nullptr);
    ~THeatMapDlg() override;
    // The caption, from the untranslated source text, kept through language switches.
    void setCaption(const char *source);
    // The font of the legend beside the colour settings.
    static QFont legendFont();

    enum Page { HeatmapPage = 0, CodeDendrogramPage = 1, GroupDendrogramPage = 2, StatisticsPage = 3 };
    enum StatPage { CodeByCode = 0, GroupByGroup = 1, Clustering = 2 };

    QTabWidget *OvcNotebook1 = nullptr;
    // Heatmap
    THeatGridView *HeatGrid = nullptr;
    HeatPaintBox *LeftTree = nullptr;
    HeatPaintBox *TopTree = nullptr;
    QSplitter *Splitter1 = nullptr; // top tree above the rest
    QSplitter *Splitter2 = nullptr; // left tree beside the grid
    QCheckBox *ClusterRow = nullptr;
    QLabel *NbWLabel = nullptr;
    QSpinBox *NbW = nullptr;
    QLabel *SortLabel = nullptr;
    QComboBox *SortOrder = nullptr;
    QCheckBox *ClusterCol = nullptr;
    QLabel *NbGLabel = nullptr;
    QSpinBox *NbG = nullptr;
    QComboBox *ColorScheme = nullptr;
    QSlider *MinVal = nullptr;
    QSlider *MaxVal = nullptr;
    HeatPaintBox *Legend = nullptr;        // the eleven swatches with their labels
    QPushButton *ElPopupButton1 = nullptr; // "Set limits..."
    QSpinBox *FixedFontSize = nullptr;     // hidden: the grid's header font size
    QToolButton *ZoomIn = nullptr;
    QToolButton *SpeedButton3 = nullptr; // zoom out
    QPushButton *GoBtn = nullptr;        // "  &Go"
    QWidget *StatusBar = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *CancelBtn = nullptr; // stops the listing of hits (Esc too)
    QPushButton *SaveBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    // Code Dendrogram
    QSpinBox *WNbCluster = nullptr;
    QComboBox *WLeaves = nullptr;
    QToolButton *WZoomIn = nullptr;
    QToolButton *WZoomOut = nullptr;
    QSpinBox *WFontSize = nullptr; // hidden
    TImagePlus *WTree = nullptr;
    QPushButton *SpeedButton5 = nullptr; // save
    QPushButton *SpeedButton4 = nullptr; // print
    // Group Dendrogram
    QSpinBox *GNbCluster = nullptr;
    QComboBox *GLeaves = nullptr;
    QToolButton *SpeedButton12 = nullptr; // zoom in
    QToolButton *SpeedButton13 = nullptr; // zoom out
    QSpinBox *GFontSize = nullptr;        // hidden
    TImagePlus *GTree = nullptr;
    QPushButton *SpeedButton8 = nullptr; // save
    QPushButton *SpeedButton7 = nullptr; // print
    // Clustering Statistics
    QTabWidget *StatPages = nullptr;
    QTableView *WordGrid = nullptr;
    QTableView *GroupGrid = nullptr;
    QTableView *StatGrid = nullptr;
    QPushButton *SpeedButton11 = nullptr; // save
    QPushButton *SpeedButton10 = nullptr; // print

    // The table to show and the code frequency window it comes from (read while the window lives).
    void setTable(const HeatMapData &data, TCodeFreqDlg *from);

    void RunClusterClick();
    void UpdateLegend();
    void ResizeGrid();
    void RedrawTree();
    void RedrawTreeGroup();
    void DrawLeftTree();
    void DrawTopTree();
    void ShowStat();
    void ShowHits();
    void ElPopupButton1Click();
    void ClusterRowClick();
    void ClusterColClick();
    void SortOrderChange();
    void WNbClusterChange(int value);
    void GNbClusterChange(int value);
    void MaxVal2Change();
    void MinValChange();
    void SaveBtnClick(bool print);

    const HeatMapView &view() const { return m_view; }
    HeatScale scale() const { return HeatScale{ScaleMinimum, ScaleMaximum}; }
    const HeatLegend &legend() const { return m_legend; }
    // The trees of the dendrogram pages as drawn: codes, then groups.
    const DendrogramLayout &rowTreeLayout() const { return m_rowTree; }
    const DendrogramLayout &columnTreeLayout() const { return m_columnTree; }
    // Display order (0-based table indices) of the grid's rows and columns.
    const std::vector<int> &rowOrder() const { return m_rowOrder; }
    const std::vector<int> &columnOrder() const { return m_columnOrder; }
    ResultTable &wordTable() const { return *m_word; }
    ResultTable &groupTable() const { return *m_group; }
    ResultTable &statTable() const { return *m_stat; }
    // The composed picture that save and print send.
    QImage picture() const;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QWidget *buildHeatmapPage();
    QWidget *buildTreePage(bool rows);
    QWidget *buildStatisticsPage();
    QWidget *pageButtons(QPushButton *&save, QPushButton *&print);
    void refreshGrid();
    void fillSimilarities();
    void progress(int percent);
    void paintSideTree(QPainter &p, bool rows);

    LiveTexts *texts = nullptr;
    const char *m_caption = nullptr;
    HeatMapView m_view;
    HeatMapData m_pendingData; // the table handed over, clustered by the run
    HeatLegend m_legend;
    QPointer<TCodeFreqDlg> m_freq;
    std::vector<int> m_rowOrder, m_columnOrder;
    DendrogramLayout m_rowSideTree, m_columnSideTree; // numbered leaves, for the side trees
    DendrogramLayout m_rowTree, m_columnTree;         // the dendrogram pages
    bool m_rowSideDirty = true, m_columnSideDirty = true;
    bool m_firstActivation = true;
    bool m_clustered = false;
    bool m_listing = false; // the hits are being listed
    bool m_cancel = false;
    ResultTable *m_word = nullptr;
    ResultTable *m_group = nullptr;
    ResultTable *m_stat = nullptr;
};

// The live window, for its companions.
extern QPointer<THeatMapDlg> HeatMapDlg;

} // namespace corvanel
