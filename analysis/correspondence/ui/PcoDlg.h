#pragma once
// The correspondence analysis window ("Correspondence Analysis"): the analysis of the code
// frequency window's table, run at the first activation, shown as a 2D map on a chosen pair of
// axes, a 3D map turned by hand or animated, and the statistics page with the eigenvalue and
// coordinate tables.

#include "analysis/correspondence/Correspondence.h"
#include "platform/charts/ChartData.h"

#include <QColor>
#include <QDialog>
#include <QPoint>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace corvanel
{

class LiveTexts;

class MapView;
class TCodeFreqDlg;

class TPcoDLG : public QDialog
{
    Q_OBJECT
  public:
    // The caption, made again in the language after every switch.
    void followTitle(std::function<QString()> title);
    explicit TPcoDLG(QWidget *parent = nullptr);
    ~TPcoDLG() override;

    QTabWidget *PageControl1 = nullptr;
    QWidget *Page2D = nullptr;
    QWidget *Page3D = nullptr;
    QWidget *PageStats = nullptr;
    // 2D page
    MapView *Chart1 = nullptr;
    QCheckBox *Codes2D = nullptr;
    QCheckBox *Groups2D = nullptr;
    QLabel *PlotLabel = nullptr;
    QComboBox *WhichAxis = nullptr;
    QToolButton *Zoom2DBtn = nullptr;
    QPushButton *Resize2D = nullptr;
    QPushButton *CopyChart = nullptr;
    QPushButton *SpeedButton2 = nullptr; // save the 2D map
    QPushButton *BitBtn3 = nullptr;      // print the 2D map
    QPushButton *EditChartBtn = nullptr; // the series editor of the 2D map
    QPushButton *OKBtn = nullptr;
    // 3D page
    MapView *Chart2 = nullptr;
    QCheckBox *Codes3D = nullptr;
    QCheckBox *Groups3D = nullptr;
    QToolButton *RotateBtn = nullptr;
    QToolButton *AnimateBtn = nullptr;
    QToolButton *CheckBox1 = nullptr; // Show walls
    QToolButton *Zoom3DBtn = nullptr;
    QPushButton *BitBtn5 = nullptr; // Zoom Reset
    QPushButton *CopyChart2 = nullptr;
    QPushButton *SpeedButton1 = nullptr;  // save the 3D map
    QPushButton *BitBtn2 = nullptr;       // print the 3D map
    QPushButton *EditChartBtn2 = nullptr; // the series editor of the 3D map
    QPushButton *BitBtn1 = nullptr;       // Close
    QTimer *Timer1 = nullptr;
    // statistics page
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *SaveStats = nullptr;
    QPushButton *PrintDendo = nullptr;
    QPushButton *BitBtn4 = nullptr; // Close
    QMenu *CopyMenu = nullptr;

    // The run (also at the first activation); false when it was refused or failed.
    bool Button1Click();
    void Redraw2D();
    void Redraw3D();
    void Rescale2D();
    void Timer1Timer();

    // "Edit chart": the map's title and, for each of its two series (the codes, "Categories", and
    // the groups, "Groups"), title, colour and visibility; a deleted series leaves the map.
    void EditChartBtnClick();
    void EditChartBtn2Click();

    // The look of one series of a map, as the editor left it.
    struct SeriesLook {
        QString title;
        QColor colour;
        bool visible = true;
        bool deleted = false;
    };
    enum { CodeSeries = 0, GroupSeries = 1 };
    const SeriesLook &seriesLook(const MapView *map, int series) const;

    const CorrespondenceResult &result() const { return m_result; }
    int axisCount() const { return m_result.axisCount; }

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    LiveTexts *texts = nullptr;
    QString m_codesTitle, m_groupsTitle; // the series' titles as first given, in the language
    MapView *shownMap() const;
    void copyMap(bool svg);
    void printMap(MapView *map);
    void saveMap(MapView *map);
    void editMap(MapView *map);
    SeriesLook *looks(const MapView *map);
    bool shows(const MapView *map, int series) const;
    // The series of a map its editor has not deleted, in order, and a series as the chart file
    // and the editor hold it (without points).
    std::vector<int> liveSeries(const MapView *map) const;
    static ChartSeries chartSeries(const SeriesLook &look);

    CorrespondenceResult m_result;
    QStringList m_codeLabels, m_groupLabels;
    bool m_firstActivation = true;
    SeriesLook m_looks2D[2], m_looks3D[2];
    double m_range2D[4] = {0, 0, 0, 0}; // min x, max x, min y, max y
    // rotation state
    bool m_dragging = false;
    QPoint m_pressAt;
    QPoint m_zoomFrom;
    double m_pressRotation = 0, m_pressElevation = 0;
    int m_rotationOffset = 0, m_elevationOffset = 0, m_rotationLimit = 13;
    int m_rotationDirection = -1, m_elevationDirection = -1;
};

// The correspondence analysis of the code frequency window's table (its correspondence button).
void PCOBtnClick(TCodeFreqDlg &from);

} // namespace corvanel
