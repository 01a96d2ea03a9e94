#pragma once
// The frequency chart's options ("Chart options"): the left axis (range, increment, grid), the
// legend's place, the titles with their fonts and the 3D view. Every change is applied to the chart at once;
// "Advance chart editing" closes with 2 (the series editor follows), "Close window" with 1.

#include "platform/charts/ChartData.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace corvanel
{

class LiveTexts;

class TNumEdit;

class TChartOptions : public QDialog
{
    Q_OBJECT
  public:
    explicit TChartOptions(QWidget *parent = nullptr);

    QTabWidget *Pages = nullptr;
    TNumEdit *MinX = nullptr;
    TNumEdit *MaxX = nullptr;
    TNumEdit *GapX = nullptr;
    QCheckBox *VertGrid = nullptr;
    QComboBox *GridStyleX = nullptr;
    QRadioButton *LegendTop = nullptr;
    QRadioButton *LegendBottom = nullptr;
    QRadioButton *LegendLeft = nullptr;
    QRadioButton *LegendRight = nullptr;
    QLabel *TopPosLabel = nullptr;
    QSpinBox *TopPos = nullptr;
    QPushButton *TitleTop = nullptr;
    QPushButton *TitleBottom = nullptr;
    QPushButton *TitleLeft = nullptr;
    QPushButton *TitleRight = nullptr;
    QPlainTextEdit *TopTitle = nullptr;
    QPlainTextEdit *BottomTitle = nullptr;
    QPlainTextEdit *LeftTitle = nullptr;
    QPlainTextEdit *RightTitle = nullptr;
    // "Font..." of each title, shown with its memo.
    QPushButton *TopFont = nullptr;
    QPushButton *BottomFont = nullptr;
    QPushButton *LeftFont = nullptr;
    QPushButton *RightFont = nullptr;
    QWidget *View3DPage = nullptr;
    QSpinBox *Zoom = nullptr;
    QSpinBox *Perspective = nullptr;
    QSpinBox *Depth = nullptr;
    QCheckBox *Orthogonal = nullptr;
    QCheckBox *BarShadow = nullptr;
    QSpinBox *BarWidth = nullptr;
    QSpinBox *BarDepth = nullptr;
    QPushButton *AdvanceBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // Fills the editors from the chart (changes suspended); changed says when to redraw.
    void SetChartConfig(ChartData *chart, std::function<void()> changed);
    // The editors into the chart, unless suspended.
    void ApplyChartConfig();

  protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

  private:
    LiveTexts *texts = nullptr;
    void legendClicked(QRadioButton *button);
    void showTitle(int which);
    void chooseFont(int which);

    ChartData *m_chart = nullptr;
    std::function<void()> m_changed;
    bool m_suspended = false;
};

} // namespace corvanel
