#pragma once
// "Delete variables": the table's variables on the left (SrcList, "Existing variables:"), the
// ones to delete on the right (DstList, "Variables to delete:"); ">" and "<" move the selected
// names across.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace corvanel
{

class TDelVarDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TDelVarDlg(QWidget *parent = nullptr);

    QListWidget *SrcList = nullptr;
    QListWidget *DstList = nullptr;
    QPushButton *AddBtn = nullptr;    // ">"
    QPushButton *RemoveBtn = nullptr; // "<"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The names of a list, in its order.
    static QStringList names(const QListWidget *list);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // Moves the selected items of from to the end of to, the last selected first.
    void move(QListWidget *from, QListWidget *to);
    void updateButtons();
};

} // namespace corvanel
