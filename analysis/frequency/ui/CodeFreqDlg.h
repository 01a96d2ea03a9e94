#pragma once
// The code frequency window ("Code Frequency"): codes of chosen document variables tabulated
// against the values of a variable or against the cases, in four count modes and five displays,
// with a per-code association statistic. The computation is the CodeFrequency and
// CodeAssociation engines'; the window holds the choices and shows the table in a model-based
// grid (one column per case when tabulating by case).

#include "analysis/frequency/CodeAssociation.h"
#include "analysis/frequency/CodeFrequency.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

namespace corvanel
{

class ResultTable;
class TCheckListEdit;
class TCodeFreqDlg;

// The windows that open from the table's chart, correspondence and heat-map buttons sit above
// this one and plug in here; a button whose window is not installed stays disabled.
enum class FreqHandOver { Chart, Correspondence, HeatMap };
using FreqHandOverFunction = std::function<void(TCodeFreqDlg &)>;
void SetFreqHandOver(FreqHandOver which, FreqHandOverFunction open);

class TCodeFreqDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TCodeFreqDlg(QWidget *parent = nullptr);
    ~TCodeFreqDlg() override;

    TCheckListEdit *MemoList = nullptr;
    QRadioButton *CodeAll = nullptr;
    QRadioButton *CodeSelected = nullptr;
    TCheckListEdit *CodesList = nullptr;
    QToolButton *SpeedButton2 = nullptr; // code picker of CodesList
    QComboBox *VarList = nullptr;
    QComboBox *CountList = nullptr;
    QComboBox *DisplayList = nullptr;
    QComboBox *StatList = nullptr;
    QWidget *ProbPanel = nullptr;
    QRadioButton *OneTail = nullptr;
    QRadioButton *TwoTails = nullptr;
    QPushButton *RunBtn = nullptr;
    QTableView *CrossGrid = nullptr;
    QWidget *StatusBar = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *ChartBtn = nullptr; // chart of the selected rows
    QPushButton *PCOBtn = nullptr;   // correspondence plot
    QPushButton *HeatBtn = nullptr;  // heat map
    QPushButton *SaveBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *SpeedButton1 = nullptr; // Close

    // Fills the lists from the open project (when they need it).
    void FormActivate();
    void UpdateButtons();
    // The tabulation: walks the cases (Cancel or Esc stops it and keeps the previous table).
    void RunClick();
    // The statistic columns of the current table.
    void StatListChange();

    // The code rows selected in the grid (table rows, from 0), in table order.
    QList<int> selectedCodeRows() const;

    ResultTable *grid() const { return m_grid; }
    const FrequencyTable &table() const { return m_table; }
    bool hasTable() const { return m_hasTable; }
    // "Code " + display + " for " + variable.
    QString tableTitle() const;

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    CountMode countMode() const;
    DisplayMode displayMode() const;
    AssociationStatistic statistic() const;
    QStringList selectedCodes() const;
    void showTable();
    void settingChanged();
    void pick();
    void handOver(FreqHandOver which);

    ResultTable *m_grid = nullptr;
    FrequencyTable m_table;
    bool m_hasTable = false;
    bool m_running = false;
    bool m_cancel = false;
};

// The live window, for the windows that build on its table.
extern QPointer<TCodeFreqDlg> CodeFreqDlg;

} // namespace corvanel
