#pragma once
// The project properties window: the project description and, for administrators, the coder
// list with each coder's rights. A thin view of ProjectProperties.
//
// Use: create, LoadProperties, exec. OK saves (SaveProperties) and ends with Accepted; Cancel
// writes nothing. Afterwards the caller reads the rows (CoderGrid column 1 the name, column 3
// the rights; or model().rows()) and CoderChangeList.

#include "store/project/ProjectProperties.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace corvanel
{

class TNewUserDlg;

class TProjectProp : public QDialog
{
    Q_OBJECT
  public:
    explicit TProjectProp(QWidget *parent = nullptr);
    ~TProjectProp() override;

    QTabWidget *PageControl1 = nullptr;
    QPlainTextEdit *FileDesc = nullptr;
    QCheckBox *ShowDesc = nullptr;
    QCheckBox *UserLogon = nullptr;
    QCheckBox *LogFromList = nullptr;
    QTableWidget *CoderGrid = nullptr;
    QPushButton *Add = nullptr;
    QPushButton *Button1 = nullptr; // Edit
    QPushButton *DeleteBtn = nullptr;
    QPushButton *SetAdminBtn = nullptr;
    QGroupBox *GroupBox1 = nullptr;                      // "Available features:"
    std::array<QCheckBox *, RightsOptionCount> Option{}; // Option[0] is Option1
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Grid columns.
    enum Column { MarkColumn = 0, NameColumn = 1, PasswordColumn = 2, RightsColumn = 3, ColourColumn = 4 };

    // Reads the project settings file (by default that of the open project). Throws
    // UsersError when it cannot be read.
    void LoadProperties(const QString &lpjPath = QString());
    const ProjectProperties &model() const { return *m_model; }
    // Renames ("old<TAB>new") and removals ("old<TAB>") made while the window was open.
    const QStringList &CoderChangeList() const { return m_model->coderChangeList(); }

  public slots:
    void SaveProperties();
    void ShowUserInfo(int row);
    void SaveCoderInfo();
    void Updatebuttons();
    void CoderGridSelectCell(int row);
    void AddClick();
    void Button1Click();
    void DeleteBtnClick();
    void SetAdminBtnClick();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void FormCreate();
    void retranslateUi();
    void fillGrid();
    void selectRow(int row);
    std::array<bool, RightsOptionCount> boxes() const;

    std::unique_ptr<ProjectProperties> m_model;
    QString m_lpjPath;
    bool m_showingUser = false;
    QWidget *m_descPage = nullptr;
    QWidget *m_securityPage = nullptr;
};

} // namespace corvanel
