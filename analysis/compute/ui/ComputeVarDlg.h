#pragma once
// The "Compute Variables" window: counts of chosen codes in chosen document variables become
// double variables of every case, one per code.

#include "analysis/compute/ComputedVariables.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvanel
{

class TCheckListEdit;
class TMain;

class TComputeVarDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TComputeVarDlg(QWidget *parent = nullptr);

    QComboBox *StatType = nullptr;
    TCheckListEdit *CodesList = nullptr;
    TCheckListEdit *MemoList = nullptr;
    QLabel *VarLabel = nullptr;
    QLineEdit *VarName = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void UpdateButtons();
    // Computes into the table; false when a check or the question stopped it before any change.
    bool OKBtnClick();

  private:
    void nameEdited();
};

// Plugs the window into the main window's "Compute..." command.
void InstallComputeCommands(TMain &main);

} // namespace corvanel
