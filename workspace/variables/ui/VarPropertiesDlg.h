#pragma once
// "Variable Editor": one variable's dictionary entry (type shown, decimals, read-only flag, short
// and long description), its value labels or the variable whose labels it shares, the rename of
// the variable and the change of a plain-text memo variable into a document variable. "<" and ">"
// go to the previous and next variable; every change reaches the project when the editor leaves
// the variable ("&Close", "<", ">").

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace corvanel
{

class TVarPropertiesDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TVarPropertiesDlg(QWidget *parent = nullptr);

    // Fills the editor for a variable of VarList.
    void LoadLabels(const QString &name);
    // Writes the window's entries and the label list to the dictionary and the label file.
    void SaveModifications();

    // The editor's state.
    QString EditedVarName;
    int EditedVarIndex = -1;
    int LabelsVarIndex = -1;
    bool LabelsModified = false;
    bool CaseListAffected = false;

    QTabWidget *Pages = nullptr;
    QWidget *PropertiesPage = nullptr;
    QWidget *ValuesPage = nullptr;
    QLabel *TypeText = nullptr;
    QSpinBox *Decimals = nullptr;
    QLabel *DecimalsLabel = nullptr;
    QCheckBox *ReadOnly = nullptr;
    QLineEdit *ShortDesc = nullptr;
    QPlainTextEdit *LongDesc = nullptr;
    QPushButton *RenameBtn = nullptr;
    QPushButton *ChangeToRtfBtn = nullptr;
    QComboBox *LinkList = nullptr;
    QListWidget *LabelList = nullptr;
    QLineEdit *ValueEdit = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *RemoveBtn = nullptr;
    QPushButton *EditBtn = nullptr;
    QPushButton *PrevBtn = nullptr;
    QPushButton *NextBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // The rename (the name window, then the table, the dictionary, the labels and the project's
    // references) and the change to a document variable.
    void RenameClick();
    void ChangeToRtfClick();

  private:
    // The texts that tell the variable shown, in the language of the interface.
    void showVariableTexts();
    void updateButtons();
    void linkChanged();
    void step(int delta);
    bool m_loading = false;

  protected:
    // Its place and size come back when it shows and are kept when it hides.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace corvanel
