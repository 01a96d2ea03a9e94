#pragma once
// The new-project window: a blank project defined in the variable definitions window, a project
// made by the document conversion wizard, one imported from a data file, or one made by the
// database importation wizard (both wizards are sibling programs the window starts and waits
// for).

#include <QDialog>

class QPushButton;

namespace corvanel
{

class TNewDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TNewDlg(QWidget *parent = nullptr);

    QPushButton *SpeedButton2 = nullptr; // blank project
    QPushButton *SpeedButton3 = nullptr; // document conversion wizard
    QPushButton *ImportBtn = nullptr;
    QPushButton *FromQuery = nullptr;
    QPushButton *BitBtn2 = nullptr; // Close

  public slots:
    void CreateNewBtn();
    void SpeedButton3Click();
    void ImportFile();
    void FromQueryClick();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    // Imports a chosen data file as a new project and opens it; false when nothing was made.
    bool importDataFile(const QString &dataFile);
};

} // namespace corvanel
