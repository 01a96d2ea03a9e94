#pragma once
// The program settings window ("Program settings"): default folders, backup names, percentage
// decimals, colour cycling of new codes, the start window and where the sibling programs are. It exists for
// the whole run; its controls show the values of ProgramSettings. OK writes them to the program settings file
// ([OPTIONS]); Cancel puts back what the window showed when it was opened, except "Display
// startup dialog", which keeps its change for this run without being saved.
// The folders reach the file dialogs at the next start (ApplyDialogFolders).

#include "workspace/program/ProgramOptions.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QSpinBox;

namespace corvanel
{

class IniFile;

// What Cancel puts back: the two folders, the precision, two of the check boxes and the two
// program paths.
struct SettingsSnapshot {
    QString projectFolder;
    QString outputFolder;
    QString lexornProgram;
    QString numbrixProgram;
    int precision = 1;
    bool dateBackup = true;
    bool cycleColor = false;
};

// What OK writes to [OPTIONS]: "Project folder", "Output folder", "Precision", "Date Backup",
// "Cycle color", "Display startup", "Lexorn program" and "Numbrix program". False when the file
// cannot be written.
bool WriteSettingOptions(IniFile &ini, const ProgramOptions &options);

// The initial folder of the result save dialogs (tables, charts, pictures); set with
// ProjectFolder by ApplyDialogFolders.
extern QString OutputFolder;
// ProjectFolder := the settings window's project folder, OutputFolder := its output folder:
// the initial folders of the file dialogs. Called at the first activation of the main window.
void ApplyDialogFolders();

class TSettingDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TSettingDlg(QWidget *parent = nullptr);
    ~TSettingDlg() override;

    QGroupBox *GroupBox1 = nullptr; // "Backup"
    QCheckBox *AddDateToBackup = nullptr;
    QGroupBox *GroupBox2 = nullptr; // "Default folders"
    QLineEdit *ProjectDir = nullptr;
    QToolButton *ProjectDirBtn = nullptr;
    QLineEdit *OutputDir = nullptr;
    QToolButton *OutputDirBtn = nullptr;
    QGroupBox *GroupBox3 = nullptr; // "Miscellaneous"
    QLabel *PrecisionLabel = nullptr;
    QSpinBox *Precision = nullptr;
    QCheckBox *NewColor = nullptr;
    QCheckBox *DisplayStartup = nullptr;
    QGroupBox *GroupBox4 = nullptr; // "Programs": the sibling programs' paths (empty: the default)
    QLineEdit *LexornProgram = nullptr;
    QToolButton *LexornProgramBtn = nullptr;
    QLineEdit *NumbrixProgram = nullptr;
    QToolButton *NumbrixProgramBtn = nullptr;
    QPushButton *ElPopupButton1 = nullptr; // Ok
    QPushButton *ElPopupButton2 = nullptr; // Cancel

    // Puts the values into the controls.
    void LoadFrom(const ProgramOptions &options);
    // Copies the controls' values into options (the window keys stay as they are).
    void StoreTo(ProgramOptions &options) const;

    void FormActivate();           // takes the snapshot
    void ElPopupButton2Click();    // Cancel: the snapshot back into its controls
    void ProjectDirBtnClick();     // browse for the project folder
    void OutputDirBtnClick();      // browse for the output folder
    void LexornProgramBtnClick();  // browse for the content-analysis program
    void NumbrixProgramBtnClick(); // browse for the statistics program
    const SettingsSnapshot &Snapshot() const { return m_snapshot; }

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

  private:
    void retranslateUi();
    SettingsSnapshot m_snapshot;
};

extern TSettingDlg *SettingDlg;

} // namespace corvanel
