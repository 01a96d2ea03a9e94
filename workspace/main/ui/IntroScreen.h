#pragma once
// The start window: offered at start-up when no project was named on the command line and the
// settings window's "Display startup dialog" is checked. It runs the main window's commands
// Project > "&New...", "&Open..." and the recent projects, and can switch itself off.

#include <QDialog>

class QCheckBox;
class QMenu;
class QPushButton;

namespace corvanel
{

class TMain;

class TIntroScreen : public QDialog
{
    Q_OBJECT
  public:
    explicit TIntroScreen(TMain *main);
    ~TIntroScreen() override;

    QPushButton *CreateBtn = nullptr;      // "Create a new project"
    QPushButton *OpenBtn = nullptr;        // "Open an existing project"
    QPushButton *ReopenBtn = nullptr;      // "Re-open a recently opened project" (drops down the list)
    QMenu *RecentMenu = nullptr;           // the recent projects, rebuilt at each activation
    QPushButton *ElPopupButton2 = nullptr; // "Close"
    QCheckBox *Show = nullptr;             // "Don't show this dialog in the future"

    void FormCreate();
    void FormActivate();
    void CreateBtnClick();
    void OpenBtnClick();
    void RecentClick(int index);
    void ElPopupButton2Click();
    void ShowClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    TMain *m_main;
};

extern TIntroScreen *IntroScreen;

} // namespace corvanel
