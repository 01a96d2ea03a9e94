#pragma once
// The variable definitions window: defines the variables of a blank project, or variables added
// to the open project, in a grid; "Create" makes the project (or restructures the open table)
// and applies the descriptions, decimals and value labels to the dictionary. A thin view over
// store/project/NewProject.
//
// The value editor (TValueEditForm) gives a Nominal/Ordinal variable its value texts or links it
// to another variable's labels.

#include "store/project/NewProject.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace corvanel
{

// Set by the new-project window (the definitions make a new project), cleared by Variables > Add
// (they are added to the open project).
extern bool NewProjectMode;

// Opens a project by its case table; by default the main window's OpenTheFile.
extern std::function<void(const QString &dataFile)> OpenNewProjectHook;

class TValueEditForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TValueEditForm(QWidget *parent = nullptr);

    QComboBox *LinkTo = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Fills the link list for the rows of the calling window and selects linkToVar ('' for
    // "<none>"); the memo gets the value texts.
    void FormActivate(const std::vector<VariableDefinitionRow> &rows, const QString &linkToVar,
                      const QStringList &values);
    // The chosen link ('' for "<none>") and the cleaned value texts after OK.
    QString ChosenLink() const;
    QStringList ValueTexts() const;

  public slots:
    void LinkToChange();
    void ElGraphicButton1Click();

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    std::vector<VariableDefinitionRow> m_rows;
    QStringList m_values;
};

class TNewFileForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TNewFileForm(QWidget *parent = nullptr);
    ~TNewFileForm() override;

    QGroupBox *GroupBox1 = nullptr; // "Identification:"
    QLineEdit *varName = nullptr;
    QLineEdit *varDesc = nullptr;
    QComboBox *DataType = nullptr;
    QRadioButton *isInteger = nullptr;
    QRadioButton *isFloat = nullptr;
    QLabel *DecLabel = nullptr;
    QSpinBox *VarNbDec = nullptr;
    QLabel *LenLabel = nullptr;
    QSpinBox *StringLen = nullptr;
    QLabel *ValuesLabel = nullptr;
    QComboBox *ValueList = nullptr;
    QPushButton *EditBtn = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *RemoveBtn = nullptr;
    QPushButton *UpBtn = nullptr;
    QPushButton *DownBtn = nullptr;
    QPushButton *CreateBtn = nullptr;
    QPushButton *BitBtn2 = nullptr; // Cancel
    QTableWidget *VarGrid = nullptr;
    QString LinkToVar;

    const std::vector<VariableDefinitionRow> &rows() const { return m_rows; }
    // The grid row selected (from 0); -1 when none.
    int selectedRow() const;
    void selectRow(int row);

  public slots:
    void DataTypeChange();
    void varNameChange();
    void UpdateButtons();
    void AddVarBtnClick();
    void RemoveBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void EditBtnClick();
    void CreateBtnClick();
    void ClearData();

  protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

  private:
    void retranslateUi();
    void fillGrid();
    void UpdateButton(int row);
    void ClearEntry();
    VariableDefinitionEntry currentEntry() const;
    void createNewProject();
    void addToOpenProject();

    std::vector<VariableDefinitionRow> m_rows;
    QStringList m_values;
};

} // namespace corvanel
