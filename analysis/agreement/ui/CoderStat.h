#pragma once
// The coder agreement window ("Inter-coders agreement"): the analysis page chooses document
// variables, coders, criterion and statistic and shows the agreement table; the list page shows
// the coded cases or the coded segments (models over what AgreementData collected) and moves the
// main window to one of them. Changing the criterion or the statistic recomputes the table from
// the collected data; only "Search" walks the cases.

#include "analysis/agreement/Agreement.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;

namespace corvanel
{

class HitModel;
class ResultGrid;
class ResultTable;
class TCheckListEdit;
class THitGrid;
class TMain;

class TCoderStat : public QDialog
{
    Q_OBJECT
  public:
    explicit TCoderStat(QWidget *parent = nullptr);
    ~TCoderStat() override;

    QTabWidget *PageControl1 = nullptr;
    TCheckListEdit *MemoList = nullptr;
    TCheckListEdit *CodersList = nullptr;
    QComboBox *AgreeType = nullptr;
    QLabel *OverlapLabel = nullptr;
    QSpinBox *Overlap = nullptr;
    QLabel *PercentLabel = nullptr;
    QComboBox *StatList = nullptr;
    QPushButton *RunBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    ResultTable *CrossTable = nullptr;
    ResultGrid *CrossGrid = nullptr;
    QCheckBox *MultiLines = nullptr;
    QPushButton *SaveListBtn = nullptr;
    QPushButton *PrintListBtn = nullptr;
    HitModel *Segments = nullptr;
    HitModel *Cases = nullptr;
    THitGrid *ListGrid = nullptr;  // coded segments
    THitGrid *ListGrid2 = nullptr; // coded cases
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *Gauge1 = nullptr;

    // Fills the choosers (once).
    void FormActivate();
    void RunClick();
    void DisplayAgreementTable();
    void UpdateButtons();
    // What the last search collected (nullptr before the first).
    const AgreementData *data() const { return m_data.get(); }
    const AgreementTable &table() const { return m_table; }

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    // The list page shows the segments (overlap criterion) rather than the cases.
    bool showsSegments() const;
    void showCoders();
    // The stored names of the checked coders.
    QStringList checkedCoders() const;
    void showSegments();
    void goToSegment();
    void goToCase();
    void saveList(bool print);

    bool m_activated = false;
    bool m_running = false;
    bool m_stop = false;
    std::unique_ptr<AgreementData> m_data;
    AgreementTable m_table;
    QHash<int, QString> m_descriptions;
    QStringList m_coderNames;             // as the project stores them, in the list's order
    QHash<QString, QString> m_categories; // the category of each code of the last search
    QStringList m_fieldNames;             // the document variables of the last search, by field index
};

// Plugs "Coding Agreement..." into the main window.
void InstallAgreementCommands(TMain &main);

} // namespace corvanel
