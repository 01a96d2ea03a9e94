#pragma once
// The section retrieval window ("Section Retrieval"): cuts the documents of the chosen document
// variables into sections between a start delimiter and an end delimiter, the end of the
// paragraph or a fixed length (the SectionRetrieval engine), lists them, moves the main window
// to a section, codes one or all sections, deletes sections from the list, saves and prints
// them.

#include "workspace/retrieval/SectionRetrieval.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace corvanel
{

class HitModel;
class TCheckListEdit;
class TCodeChooser;
class THitGrid;

extern bool SectionRetrievalNeedsRefresh;
extern bool SectionSearchRunning;
extern int SectionHitCount;

class TSegmentationDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TSegmentationDlg(QWidget *parent = nullptr);
    ~TSegmentationDlg() override;

    QTabWidget *PageControl1 = nullptr;
    TCheckListEdit *MemoList = nullptr;
    QToolButton *IncludeStart = nullptr; // "after:" / "with:"
    QLineEdit *StartText = nullptr;
    QRadioButton *E_Str = nullptr;
    QToolButton *IncludeEnd = nullptr; // "before" / "after"
    QPushButton *Label3 = nullptr;     // "string delimiter:"
    QLineEdit *EndText = nullptr;
    QRadioButton *E_Eol = nullptr;
    QRadioButton *E_FL = nullptr;
    QSpinBox *LenText = nullptr;
    QCheckBox *CaseSensitive = nullptr;
    QPushButton *RunBtn = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QPushButton *SpeedButton2b = nullptr;
    QCheckBox *isMultiLines = nullptr;
    QWidget *CodingBar = nullptr;
    TCodeChooser *CodeList2 = nullptr;
    QPushButton *CodeBtn = nullptr;
    QPushButton *codeallbtn = nullptr;
    QPushButton *DelBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    THitGrid *HitGrid = nullptr;
    HitModel *Hits = nullptr;
    QStatusBar *StatusBar = nullptr;
    QProgressBar *Meter = nullptr;

    void FormActivate();
    void UpdateControls();
    void UpdateButtons();
    void RunBtnClick();
    void HitGridSelectCell();
    void isMultiLinesClick();
    void CodeBtnClick();
    void codeallbtnClick();
    void DelBtnClick();
    void SaveBtnClick();
    void PrintBtnClick();
    // The choices of the definition page.
    SectionCriteria criteria() const;
    int lastSkipped() const { return m_lastSkipped; }
    // Empty sections the last "Code all hits" left out.
    int lastEmpty() const { return m_lastEmpty; }

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void buildPages();
    void retranslateUi();
    bool goToHit(int hit);
    bool codeHit(int hit, bool batch);
    // The section's start now: the start of its key plus the codings added before it.
    int startOf(int hit) const;
    bool isEmptySection(int hit) const;

    // The case count of the caption after a search (-1: no search shown).
    int m_captionRecords = -1;
    QLabel *m_searchInLabel = nullptr;
    QLabel *m_startsLabel = nullptr;
    QLabel *m_endsLabel = nullptr;
    QLabel *m_lengthLabel = nullptr;
    QLabel *m_codeLabel = nullptr;
    QHash<QString, int> m_shift; // hit key -> positions its section moved since the search
    QString m_hitProject;
    int m_lastSkipped = 0;
    int m_lastEmpty = 0;
};

extern TSegmentationDlg *SegmentationDlg;

} // namespace corvanel
