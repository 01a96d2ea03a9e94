#pragma once
// The content-analysis window ("Content Analysis"): the text variables to analyse, all their text
// or only the coded segments of chosen codes, and what to relate them to. "Ok" writes the keys,
// the filtered index and, relating to codes, the table of coded segments, starts the
// content-analysis program, waits for it, and reopens the case table whatever happened.

#include "workspace/handover/ContentHandover.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace corvanel
{

class TCheckListEdit;

// The choices of the last "Ok", kept while the program runs.
extern QString TextVariableChoice;
extern QString OtherVariableChoice;
extern QString CodeChoice;
// The temporary table of the last segment form and the records written to it.
extern QString SegmentTableName;
extern int SegmentCount;

class TCADialog : public QDialog
{
    Q_OBJECT
  public:
    explicit TCADialog(QWidget *parent = nullptr);
    ~TCADialog() override;

    TCheckListEdit *EditTextVar = nullptr;
    QRadioButton *SelectAll = nullptr;
    QRadioButton *SelectCoded = nullptr;
    QComboBox *IsIncluded = nullptr;
    TCheckListEdit *SelectCode = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QGroupBox *CodePanel = nullptr;
    QRadioButton *WithNothing = nullptr;
    QRadioButton *WithCode = nullptr;
    QRadioButton *WithVar = nullptr;
    TCheckListEdit *EditNumVar = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void FormCreate();
    void FormActivate();
    void UpdateControls();
    void SpeedButton4Click();
    void OkBtnClick();
    // The choice the controls hold.
    ContentHandoverChoice choice() const;
    // Writes the temporary table of coded segments; returns the records written.
    int ExportCodedSegments(const ContentHandoverChoice &choice);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void handOver(const ContentHandoverChoice &choice);
    bool m_firstActivation = true;
    QLabel *m_meterLabel = nullptr;
};

} // namespace corvanel
