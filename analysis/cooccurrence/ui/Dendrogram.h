#pragma once
// TDendrogram, "Codes co-occurrence analysis": what to compare (codes or cases), how
// co-occurrence is counted and which coefficient is used; the dendrogram of the average-linkage
// clustering with its clusters coloured; the 2D and 3D scaling maps of the items coloured by
// cluster; the proximity of one item to all others; the statistics table. The computations are
// CoocRun's and the scaling engine's; this window walks the cases for them and shows the
// results. A scaling run goes on a worker thread while the window's controls are locked.

#include "analysis/cooccurrence/CoocRun.h"
#include "analysis/cooccurrence/CoocStatistics.h"
#include "analysis/maps/MapAnimation.h"
#include "analysis/maps/Scaling.h"
#include "platform/charts/Dendrogram.h"

#include <QColor>
#include <QDialog>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace corvanel
{

class LiveTexts;

class ResultTable;
class TCheckListEdit;
class TImagePlus;
class TKnob;
class TMapView;
class TNumEdit;
class TOpChartDlg;

// The number of clusters suggested by the first clustering of a run, then the one last chosen;
// kept from one opening of the window to the next.
extern int DefaultClusterCount;
extern int ClusterCount;

class TDendrogram : public QDialog
{
    Q_OBJECT
  public:
    explicit TDendrogram(QWidget *parent = nullptr);
    ~TDendrogram() override;

    // Pages of OvcNotebook1.
    enum Page {
        OptionsPage = 0,
        DendrogramPage = 1,
        Map2DPage = 2,
        Map3DPage = 3,
        ProximityPage = 4,
        StatisticsPage = 5
    };

    QTabWidget *OvcNotebook1 = nullptr;
    // Options
    TCheckListEdit *MemoList = nullptr;
    TCheckListEdit *CodeList1 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QRadioButton *ClusterWord = nullptr;
    QRadioButton *ClusterRecords = nullptr;
    QComboBox *OccIndicator = nullptr;
    QSpinBox *WindowWord = nullptr;
    QComboBox *Coefficient = nullptr;
    QComboBox *DList = nullptr;
    QCheckBox *Animation = nullptr;
    QSpinBox *ToleranceValue = nullptr;
    QLineEdit *ToleranceV = nullptr;
    QSpinBox *MaxIterations = nullptr;
    QRadioButton *Classic = nullptr;
    QRadioButton *RandomLocation = nullptr;
    TNumEdit *RandomSeed = nullptr;
    QListWidget *SeedHistory = nullptr;
    QCheckBox *OptRSQ = nullptr;
    QCheckBox *NewAlgorithm = nullptr;
    // Dendrogram
    QSpinBox *NbCluster3 = nullptr;
    QComboBox *Leaves = nullptr;
    QSpinBox *FontSize = nullptr;
    QToolButton *GZoomIn = nullptr;
    QToolButton *GZoomOut = nullptr;
    QPushButton *SpeedButton3 = nullptr;
    QPushButton *PrintDendo = nullptr;
    QPushButton *OKBtn = nullptr;
    TImagePlus *Wtree = nullptr;
    // 2D map
    TMapView *Chart1 = nullptr;
    QSpinBox *NbCluster1 = nullptr;
    TKnob *Wheel1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *Zoom2DBtn = nullptr;
    QToolButton *ZoomOut2 = nullptr;
    QToolButton *Shuffle2 = nullptr;
    QToolButton *CopyChart2 = nullptr;
    QPushButton *SaveChart2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    // 3D map
    TMapView *Chart2 = nullptr;
    QSpinBox *NbCluster2 = nullptr;
    TKnob *Wheel2 = nullptr;
    QToolButton *ViewWalls = nullptr;
    QToolButton *FlipAxes = nullptr;
    QToolButton *RotateBtn = nullptr;
    QToolButton *AnimateBtn = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *Zoom3DBtn = nullptr;
    QToolButton *ZoomOut3 = nullptr;
    QToolButton *Shuffle3 = nullptr;
    QToolButton *CopyChart = nullptr;
    QPushButton *SaveChart3 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QTimer *Timer1 = nullptr;
    // Proximity
    QComboBox *TheWordList = nullptr;
    QLabel *TheWordLabel = nullptr;
    QTabWidget *Notebook2 = nullptr;
    QWidget *CoocScale = nullptr;
    QSpinBox *ScaleMult = nullptr;
    QListWidget *CoocMemo = nullptr;
    QTableWidget *CoocGrid = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *BitBtn11 = nullptr;
    // Statistics
    QComboBox *MatrixType = nullptr;
    QTableView *CGrid = nullptr;
    QPushButton *BitBtn9 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn8 = nullptr;
    // Status
    QLabel *InfoPanel = nullptr;
    QProgressBar *Gauge1 = nullptr;

    TOpChartDlg *OpChartDlg = nullptr;

    bool SimilarityReady = false;
    bool ScalingDataReady = false;
    bool Map2DReady = false;
    bool Map3DReady = false;
    bool ScalingRunning = false;
    bool MapRotateMode = false;
    int CoefficientInUse = 1;
    // The scaling state: dissimilarities n x n, the configurations n x 2 and n x 3 (null until
    // computed), the cluster of each item, the item names.
    const T2dMatrix *Dissimilarities() const { return m_dissimilarities.get(); }
    const T2dMatrix *Map2D() const { return m_map2D.get(); }
    const T2dMatrix *Map3D() const { return m_map3D.get(); }
    const std::vector<int> &Membership() const { return m_membership; }
    double LastStress() const { return m_lastStress; }
    std::uint32_t LastSeed() const { return m_lastSeed; }
    const MapAnimation &animation() const { return m_animation; }
    // The results of the last computation (null before the first).
    std::shared_ptr<const CoocOutcome> outcome() const { return m_outcome; }
    CoocStatistics &statistics() { return *m_statistics; }
    const DendrogramLayout &treeLayout() const { return m_layout; }

    void FormActivate();
    void OvcNotebook1PageChanged(int page);
    void PaintDendrogram(bool fromSpinEdit);
    void DisplayTree();
    void MatrixTypeChange();
    void ClusterRecordsClick();
    void OccIndicatorChange();
    void CoefficientChange();
    void ResetAll();
    void ResetMDSAnalysis();
    void ToleranceValueChange();
    void UpdateSeedControls();
    void LoadScalingData();
    void RunMds(int dimensions);
    void DisplayMDS();
    void ZoomMap2DToExtent();
    void AddSeedHistory(const QString &line);
    void SetMapControlsEnabled(bool on);
    void NbClusterChange(int value);
    void FlipAxesClick();
    void ViewWallsClick();
    void Timer1Timer();
    void TheWordListChange();
    void SaveProximity();
    void PrintProximity();
    // The picture of a map as copied, saved and printed (the 3D one on white).
    QImage mapPicture(int dimensions) const;
    void CloseDlg();
    // The statistics as a result table (save, print).
    void SaveStatistics();
    void PrintStatistics();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    LiveTexts *texts = nullptr;
    void showProximityHeadings();
    QStringList proximityHeaders(bool cases) const;
    void buildOptionsPage(QWidget *page);
    void buildDendrogramPage(QWidget *page);
    void buildStatisticsPage(QWidget *page);
    void buildMap2DPage(QWidget *page);
    void buildMap3DPage(QWidget *page);
    void buildProximityPage(QWidget *page);
    void buildScalingOptions(QWidget *page, QGridLayout *grid, int row);
    void clearReady();
    void copyChart(int dimensions, bool vector);
    std::unique_ptr<ResultTable> proximityTable() const;
    void readSettings();
    void writeSettings();
    bool compute();
    int checkedCodeCount() const;
    QString occurrenceText() const;

    std::unique_ptr<CoocStatistics> m_statistics;
    std::shared_ptr<const CoocOutcome> m_outcome;
    DendrogramLayout m_layout;
    bool m_firstActivation = true;
    bool m_changingPage = false;
    bool m_computing = false; // a walk or a clustering runs (events are pumped meanwhile)
    int m_lastPage = 0;
    std::unique_ptr<T2dMatrix> m_dissimilarities, m_map2D, m_map3D;
    std::vector<int> m_membership;
    QString m_status2D, m_status3D;
    double m_lastStress = 0;
    std::uint32_t m_lastSeed = 0;
    MapRandom m_random;
    MapAnimation m_animation;
    std::atomic<bool> m_abortScaling{false};
    bool m_displaying = false;
    QColor m_keptChartColour;
};

} // namespace corvanel
