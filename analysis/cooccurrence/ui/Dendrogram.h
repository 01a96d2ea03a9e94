#pragma once
// TDendrogram, "Codes co-occurrence analysis": what to compare (codes or cases), how
// co-occurrence is counted and which coefficient is used; the dendrogram of the average-linkage
// clustering with its clusters coloured; the statistics table. The computations are
// CoocRun's; this window walks the cases for it and shows the results.

#include "analysis/cooccurrence/CoocRun.h"
#include "analysis/cooccurrence/CoocStatistics.h"
#include "platform/charts/Dendrogram.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace corvanel
{

class TCheckListEdit;
class TImagePlus;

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
    // Statistics
    QComboBox *MatrixType = nullptr;
    QTableView *CGrid = nullptr;
    QPushButton *BitBtn9 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn8 = nullptr;
    // Status
    QLabel *InfoPanel = nullptr;
    QProgressBar *Gauge1 = nullptr;

    bool SimilarityReady = false;
    int CoefficientInUse = 1;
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
    void CloseDlg();
    // The statistics as a result table (save, print).
    void SaveStatistics();
    void PrintStatistics();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildOptionsPage(QWidget *page);
    void buildDendrogramPage(QWidget *page);
    void buildStatisticsPage(QWidget *page);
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
    // [Dendrogram] keys of the scaling maps, kept as read.
    bool m_animation = false;
    int m_iterations = 500;
    int m_tolerance = 6;
    bool m_classical = true;
};

} // namespace corvanel
