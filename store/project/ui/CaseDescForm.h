#pragma once
// The case descriptor window ("Case description"): the template of the case descriptions, the
// grouping of the case list by one or two variables and the choice between a tree and a list.
// It lives for the whole run (CaseDescForm); its controls show the open project's choices,
// kept in the globals of store/schema/CaseDescriptor.h.
//
// Use: Execute() shows it modally. OK takes the grouping and the display choice, rebuilds the
// template's fields and stores "Description" and "Group" in the project settings file; the
// caller then rebuilds the case list. Cancel gives back the values the window opened with.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace corvanel
{

class TCaseDescForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TCaseDescForm(QWidget *parent = nullptr);

    QLineEdit *DescString = nullptr;
    QListWidget *VarListBox = nullptr; // objectName "VarList"
    QGroupBox *GroupBox2 = nullptr;
    QComboBox *GroupBy = nullptr;
    QLabel *GroupByLabel2 = nullptr;
    QComboBox *GroupBy2 = nullptr;
    QRadioButton *isTree = nullptr;
    QRadioButton *isGrid = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Fills the lists from the open table, shows the template and the display choice, and
    // selects the saved grouping variables. A failure shows "Error in
    // CaseDescForm.ReadCaseDescriptor".
    void ReadCaseDescriptor();
    // Shows the window modally; true after OK (the settings are stored then).
    bool Execute();

  public slots:
    void VarListClick(QListWidgetItem *item);
    void GroupByChange();
    void DisplayChoiceClick();
    void OKBtnClick();
    void CancelBtnClick();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    struct Snapshot {
        QString templateText;
        QString groupVariables;
        bool tree = false;
    };
    void retranslateUi();
    void showValues(const Snapshot &values);

    QLabel *m_descLabel = nullptr;
    QLabel *m_varLabel = nullptr;
    QLabel *m_mainLabel = nullptr;
    Snapshot m_opened;
};

extern TCaseDescForm *CaseDescForm;

} // namespace corvanel
