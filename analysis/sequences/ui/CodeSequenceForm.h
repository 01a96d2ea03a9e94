#pragma once
// The code sequence window ("Code Sequences Finder"): which codes follow which inside the
// documents, as a frequency list with z and binomial probability, a matrix of first by second
// codes, and the pairs of segments behind one sequence, each of which the main window can show.
// The window lives for the whole run, stays on top and is shown without blocking.

#include "analysis/sequences/CodeSequences.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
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
class ResultGrid;
class ResultTable;
class TCheckListEdit;
class THitGrid;
class TMain;

class TCodeSequenceForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TCodeSequenceForm(QWidget *parent = nullptr);
    ~TCodeSequenceForm() override;

    QTabWidget *PageControl1 = nullptr;
    TCheckListEdit *MemoList = nullptr;
    TCheckListEdit *VarList = nullptr;
    QRadioButton *AnyFirst = nullptr;
    QRadioButton *SelectedFirst = nullptr;
    TCheckListEdit *CodeList1 = nullptr;
    QToolButton *PickFirst = nullptr;
    QRadioButton *AnySecond = nullptr;
    QRadioButton *SelectedSecond = nullptr;
    TCheckListEdit *CodeList2 = nullptr;
    QToolButton *PickSecond = nullptr;
    QRadioButton *MustFollow = nullptr;
    QRadioButton *CanOverlap = nullptr;
    QCheckBox *Maximum = nullptr;
    QSpinBox *NbSeparators = nullptr;
    QComboBox *SeparatorType = nullptr;
    QPushButton *RunBtn = nullptr;
    // results
    HitModel *Pairs = nullptr;
    THitGrid *FreqGrid = nullptr;
    QComboBox *MatrixType = nullptr;
    QCheckBox *RemoveUnused = nullptr;
    ResultTable *Matrix = nullptr;
    ResultGrid *MatrixGrid = nullptr;
    QComboBox *SequenceList = nullptr;
    QCheckBox *MultiLines = nullptr;
    HitModel *Hits = nullptr;
    THitGrid *HitGrid = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *Gauge1 = nullptr;

    // The lists are rebuilt at the next activation (the menu command asks for it).
    bool NeedsRebuild = true;
    void FormActivate();
    void RunBtnClick();
    void FillMatrix();
    void ShowSequenceHits();
    void UpdateButtons();
    const std::vector<SequencePair> &pairs() const { return m_pairs; }

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void retranslateUi();
    void retranslateTitle();
    QStringList pairHeaders() const;
    QStringList hitHeaders(const QString &codeA, const QString &codeB) const;
    void goToHit();
    void output(int page, bool print);

    struct PageButtons {
        QPushButton *save, *print, *close;
    };
    QLabel *m_searchInLabel = nullptr;
    QLabel *m_addVariablesLabel = nullptr;
    QLabel *m_showLabel = nullptr;
    QGroupBox *m_firstBox = nullptr;
    QGroupBox *m_secondBox = nullptr;
    QGroupBox *m_minimumBox = nullptr;
    QGroupBox *m_maximumBox = nullptr;
    QList<PageButtons> m_pageButtons;
    bool m_stateRestored = false;
    bool m_running = false;
    bool m_stop = false;
    std::unique_ptr<CodeSequenceSearch> m_search;
    std::vector<SequencePair> m_pairs;
    QHash<int, QString> m_descriptions;
    QStringList m_fieldNames;
    QStringList m_rowCodes, m_columnCodes;
};

extern TCodeSequenceForm *CodeSequenceForm;

// Creates the window and plugs "Coding Sequences..." into the main window.
void InstallSequenceCommands(TMain &main);

} // namespace corvanel
