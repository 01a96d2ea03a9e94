#pragma once
// The frequency chart window ("Chart"): one series per chosen code row of the code frequency
// table, as bars or lines, in 2D or 3D (turned by dragging), with the exchange of codes and
// groups, the options dialog and the series editor, copies, chart files and printing.

#include "platform/charts/ChartData.h"

#include <QDialog>
#include <QPoint>

#include <functional>

class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace corvanel
{

class LiveTexts;

class BarChartView;
class TCodeFreqDlg;

class TGraphDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TGraphDlg(QWidget *parent = nullptr);
    ~TGraphDlg() override;

    BarChartView *BarChart = nullptr;
    QRadioButton *AsBarChart = nullptr;
    QRadioButton *AsLineChart = nullptr;
    QToolButton *View3Dbtn = nullptr;
    QPushButton *Switch = nullptr;
    QPushButton *SpeedButton1 = nullptr; // Edit chart
    QPushButton *CopyChart = nullptr;
    QMenu *CopyMenu = nullptr;
    QPushButton *SpeedButton2 = nullptr; // Save chart
    QPushButton *SpeedButton4 = nullptr; // Open chart
    QPushButton *HelpBtn = nullptr;      // Print chart
    QPushButton *OKBtn = nullptr;

    const ChartData &chart() const;
    void setChart(const ChartData &chart);
    // Where the chart's title and axis titles come from, made again after a language switch.
    void followHeadings(std::function<ChartData()> headings);

    void FormActivate();
    void AsBarChartClick();
    void AsLineChartClick();
    void View3DbtnClick();
    void SwitchClick();
    void SpeedButton1Click();
    void CopyAsBitmap();
    void CopyAsMetafile();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void HelpBtnClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    LiveTexts *texts = nullptr;
    void showHeadings();
    std::function<ChartData()> m_headings;
    ChartData m_shownHeadings;
    void apply3D();
    void redraw();

    bool m_activated = false;
    bool m_dragging = false;
    QPoint m_pressAt;
    int m_pressRotation = 0, m_pressElevation = 0;
};

// The chart of the code frequency window's selected rows (its chart button).
void ChartBtnClick(TCodeFreqDlg &from);

} // namespace corvanel
