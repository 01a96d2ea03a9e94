#pragma once
// "Heatmap Scale Limits": the lower and upper end of the heat map's colour scale. A maximum
// below the minimum is refused and the dialog stays open; equal limits pass.

#include <QDialog>

class QPushButton;

namespace corvanel
{

class TNewLabel;
class TNumEdit;

class THeatmapScaleDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit THeatmapScaleDlg(QWidget *parent = nullptr);

    TNewLabel *MinLabel = nullptr;
    TNewLabel *MaxLabel = nullptr;
    TNumEdit *FromXEdit = nullptr;
    TNumEdit *ToXEdit = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // "Ok": closes with OK when the limits are acceptable, else tells why and stays open.
    void ElPopupButton1Click();
};

} // namespace corvanel
