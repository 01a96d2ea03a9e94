#pragma once
// The splash and about window: the program's name, the maker's name, "Version " and the
// version of the build, a link to the maker's web site and an "OK" button. The splash shows
// it without the link and the button; Help > "&About..." shows the link and the button and
// hides the maker's name.

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvanel
{

// "Version " followed by the program's version text.
QString VersionCaption();

class TIntro : public QDialog
{
    Q_OBJECT
  public:
    explicit TIntro(QWidget *parent = nullptr);

    QLabel *ProductLbl = nullptr;
    QLabel *MakerLbl = nullptr;
    QLabel *VersionLbl = nullptr;
    QLabel *LinkLbl = nullptr;
    QPushButton *OkBtn = nullptr;

    // The about form: the link and the button shown, the maker's name hidden.
    void SetAboutMode();

    void FormActivate();
    void OkBtnClick();
    void LinkLblClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
};

} // namespace corvanel
