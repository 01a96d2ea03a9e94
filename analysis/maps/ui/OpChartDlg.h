#pragma once
// TOpChartDlg, "Chart Options": the look of the two scaling-map charts, "Chart1" (2D) and
// "Chart2" (3D). At its creation it applies the kept settings to both charts; every change of
// a control is applied to the chart being edited at once and kept in the program settings.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace corvanel
{

class LiveTexts;

class TMapView;

class TOpChartDlg : public QDialog
{
    Q_OBJECT
  public:
    // chart1: the 2D chart, chart2: the 3D chart.
    TOpChartDlg(TMapView *chart1, TMapView *chart2, QWidget *parent = nullptr);

    // The chart being edited, "Chart1" or "Chart2" ('' for none).
    QString ChartSection;
    bool ChartSettingLoading = false;

    QTabWidget *PageControl1 = nullptr;
    QCheckBox *PointsVisible = nullptr;
    QComboBox *PointStyle = nullptr;
    QCheckBox *Dark3D = nullptr;
    QSpinBox *PointerSize = nullptr;
    QCheckBox *MarksTransparent = nullptr;
    QToolButton *MarksBackColor = nullptr;
    QCheckBox *MarksFrameVisible = nullptr;
    QSpinBox *MarkLength = nullptr;
    QPushButton *ChangeMarksFont = nullptr;
    QCheckBox *WallVisible = nullptr;
    QCheckBox *WallTransparent = nullptr;
    QCheckBox *WallDark3D = nullptr;
    QToolButton *FrameColor = nullptr;
    QCheckBox *ShowTitle = nullptr;
    QPlainTextEdit *TitleText = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QFont MarksFont, TitleFont;
    QColor MarksFontColour, TitleFontColour;

    // The dialogs the font and colour buttons open (tests put their own answers here).
    std::function<bool(QFont &font, QColor &colour)> pickFont;
    std::function<bool(QColor &colour)> pickColour;

    // The controls from the chart named by ChartSection.
    void LoadChartSetting();
    // The chart from the controls (nothing while ChartSettingLoading).
    void SaveChartSetting();
    // The kept settings of one chart applied to it.
    void ApplySavedChartSetting(const QString &name);
    // The controls written to section ChartSection of the program settings.
    void BitBtn2Click();
    // Opens the dialog on a chart's settings, on its first page.
    void Edit(const QString &section);

    QColor colourOf(QToolButton *button) const;
    void setColourOf(QToolButton *button, const QColor &colour);

  private:
    LiveTexts *texts = nullptr;
    TMapView *chart() const;
    void changed();
    QToolButton *colourButton(const char *name);
    TMapView *m_chart1, *m_chart2;
};

} // namespace corvanel
