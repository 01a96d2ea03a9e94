#pragma once
// The coding retrieval window ("Code retrieval"): the criterion page chooses codes, document
// variables, positional conditions and added variables; the hits page lists what the
// CodingRetrieval engine finds in a grid over a HitModel (grouping and sorting in the model),
// moves the main window to a hit, deletes hits from the list, saves and prints them through the
// output services, writes the coded segments report, and codes one or all hits with another
// code. The window lives for the whole run; its criterion and hits stay between showings and
// across projects, but hits are acted on only in the project they came from.

#include "workspace/retrieval/CodingRetrieval.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QWidget;

namespace corvanel
{

class HitModel;
class TCheckListEdit;
class TCodeChooser;
class THitGrid;

extern bool CodeRetrievalNeedsRefresh;
extern bool RetrievalRunning;
extern int RetrievalHitCount;

class TCodeRetrieveDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TCodeRetrieveDlg(QWidget *parent = nullptr);
    ~TCodeRetrieveDlg() override;

    // ---- criterion page
    QTabWidget *PageControl1 = nullptr;
    QWidget *SearchPage = nullptr;
    QWidget *HitsPage = nullptr;
    TCheckListEdit *MemoList = nullptr;
    TCheckListEdit *CodeList1 = nullptr;
    TCheckListEdit *CodeList2 = nullptr;
    TCheckListEdit *CodeList22 = nullptr;
    QCheckBox *isIf = nullptr;
    QComboBox *IsBool = nullptr;
    QComboBox *Criteria = nullptr;
    QCheckBox *isAnd = nullptr;
    QComboBox *isAndOr = nullptr;
    QComboBox *isBool2 = nullptr;
    QComboBox *Criteria2 = nullptr;
    QGroupBox *Parameters = nullptr;
    QSpinBox *DistanceV = nullptr;
    QLabel *VarLabel = nullptr;
    TCheckListEdit *VarList = nullptr;
    QToolButton *SpeedButton1 = nullptr; // picker of CodeList22
    QToolButton *SpeedButton2 = nullptr; // picker of CodeList2
    QToolButton *SpeedButton3 = nullptr; // picker of CodeList1
    QPushButton *RunBtn = nullptr;
    // ---- hits page
    QCheckBox *isMultiLines = nullptr;
    QComboBox *GroupBy = nullptr;
    QWidget *CodingBar = nullptr;
    TCodeChooser *CodeList3 = nullptr;
    QPushButton *CodeBtn = nullptr;
    QPushButton *codeallbtn = nullptr;
    QPushButton *DelBtn = nullptr;
    QPushButton *ReportBtn = nullptr;
    QPushButton *ExportBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *Closebtn = nullptr;
    QPushButton *Closebtn2 = nullptr;
    THitGrid *ListGrid = nullptr;
    HitModel *Hits = nullptr;
    QStatusBar *StatusBar = nullptr;
    QProgressBar *Meter = nullptr;

    // The export of the hits as a new project, when that window is plugged in.
    std::function<void(TCodeRetrieveDlg &)> ExportHits;

    void FormActivate();
    void RunBtnClick();
    void UpdateButtons();
    void ListGridSelectCell();
    void GroupByChange();
    void ResizeGrid();
    void CodeBtnClick();
    void codeallbtnClick();
    void DelBtnClick();
    void SaveBtnClick();
    void PrintBtnClick();
    void ReportBtnClick();
    void ExportBtnClick();
    void ClosebtnClick();
    // Shows the window on its first page (the main window's command).
    void ShowFirstPage();

    // The number of added variables and their first column in the last search.
    int addedVariableCount() const { return m_addedCount; }
    int firstAddedColumn() const { return m_firstAdded; }
    int keyColumn() const { return m_keyColumn; }
    int documentVariableCount() const { return m_documentVariables; }
    // The project file the hits came from.
    QString hitProject() const { return m_hitProject; }
    // Hits skipped by the last code-all step (not found again).
    int lastSkipped() const { return m_lastSkipped; }

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildPages();
    void retranslateUi();
    void pick(TCheckListEdit *list);
    // Moves the main window to a hit and selects its coding; true when it was found again.
    bool goToHit(int hit);
    bool codeHit(int hit, bool batch);
    bool sameProject(bool tell) const;
    CodingCriteria criteria() const;
    // Runs body with the grouping undone (restored afterwards).
    void ungrouped(const std::function<void()> &body);

    QHash<QString, QString> m_categoryOf; // upper-cased code -> category
    int m_addedCount = 0;
    int m_firstAdded = 10;
    int m_keyColumn = 11;
    int m_documentVariables = 1;
    QStringList m_addedVariables; // the variables added to the grid's columns
    // The case count of the caption after a search (-1: no search shown).
    int m_captionRecords = -1;
    QLabel *m_searchInLabel = nullptr;
    QLabel *m_codesLabel = nullptr;
    QLabel *m_distanceLabel = nullptr;
    QLabel *m_paragraphsLabel = nullptr;
    QLabel *m_groupByLabel = nullptr;
    QLabel *m_codeLabel = nullptr;
    int m_lastSkipped = 0;
    QString m_hitProject;
    bool m_stateRestored = false;
};

extern TCodeRetrieveDlg *CodeRetrieveDlg;

} // namespace corvanel
