#pragma once
// The text retrieval window ("Text Retrieval"): a Boolean search expression over the words of
// the chosen document variables, by document, paragraph, sentence or coded segment, computed by
// the TextRetrieval engine. The hits page lists the units found, moves the main window to a hit,
// codes one or all hits with a code, deletes hits from the list, saves and prints them. The
// expressions searched are kept in the project's [OPTIONS] "Search Items" and "Last search".

#include "workspace/retrieval/TextRetrieval.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace corvanel
{

class HitModel;
class TCheckListEdit;
class TCodeChooser;
class THitGrid;

extern bool TextSearchNeedsRefresh;
extern bool TextSearchRunning;
extern int TextHitCount;
extern int TextHitLastRecord;
extern QString TextHitLastKey;
extern bool TextCodingAll;

class TSearchDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TSearchDlg(QWidget *parent = nullptr);
    ~TSearchDlg() override;

    QTabWidget *PageControl1 = nullptr;
    TCheckListEdit *MemoList = nullptr;
    QComboBox *SearchUnit = nullptr;
    QWidget *CodeOptions = nullptr;
    QRadioButton *CodeAll = nullptr;
    QRadioButton *CodeSelected = nullptr;
    TCheckListEdit *CodesList = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QComboBox *ExpressionStr = nullptr;
    QCheckBox *WholeWord = nullptr;
    QCheckBox *CaseSensitive = nullptr;
    QPushButton *RunBtn = nullptr;
    QPushButton *SpeedButton1 = nullptr; // close
    QPushButton *SpeedButton2 = nullptr; // close (hits page)
    QCheckBox *isMultiLines = nullptr;
    QWidget *CodingBar = nullptr;
    TCodeChooser *CodeList2 = nullptr;
    QPushButton *CodeBtn = nullptr;
    QPushButton *CodeAllBtn = nullptr;
    QPushButton *DelBtn = nullptr;
    QPushButton *SaveBtn2 = nullptr;
    QPushButton *PrintBtn2 = nullptr;
    THitGrid *HitGrid = nullptr;
    HitModel *Hits = nullptr;
    QStatusBar *StatusBar = nullptr;
    QProgressBar *Meter = nullptr;

    void FormActivate();
    void InitAll(bool clearHits);
    void RunBtnClick();
    void RefreshButtons();
    void UpdateButtons();
    void SearchUnitChange();
    void HitGridSelectCell();
    void isMultiLinesClick();
    void CodeBtnClick();
    void CodeAllBtnClick();
    void DelBtnClick();
    void SaveBtn2Click();
    void PrintBtn2Click();
    // The main window's command: refresh, activate, first page, show.
    void ShowFromMenu();

    // The unit of the hits in the grid.
    ::corvanel::SearchUnit hitUnit() const { return m_unit; }
    int lastSkipped() const { return m_lastSkipped; }
    // The expression history (most recent first).
    QStringList history() const;

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void buildPages();
    void retranslateUi();
    // Moves the main window to a hit and selects its unit; true when it was found again.
    bool goToHit(int hit);
    bool codeHit(int hit, bool batch);
    void addToHistory(const QString &expression);
    void readHistory();
    void writeHistory();

    ::corvanel::SearchUnit m_unit = ::corvanel::SearchUnit::Paragraphs;
    QString m_hitProject;
    // The case count of the caption after a search (-1: no search shown).
    int m_captionRecords = -1;
    QLabel *m_searchInLabel = nullptr;
    QLabel *m_unitLabel = nullptr;
    QLabel *m_expressionLabel = nullptr;
    QLabel *m_codeLabel = nullptr;
    int m_lastSkipped = 0;
    bool m_firstShow = true;
};

extern TSearchDlg *SearchDlg;

} // namespace corvanel
