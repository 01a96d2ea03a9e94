#pragma once
// The name window of the variable editor's "Rename": the name box VarName (at most 10
// characters) takes capitals, digits and "_", a letter first.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvanel
{

class TSetNameDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TSetNameDlg(QWidget *parent = nullptr);

    QLineEdit *VarName = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

} // namespace corvanel
