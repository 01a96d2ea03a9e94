#pragma once
// "Merge Projects": the variables that pair the cases of the two projects, the result of the
// match and the choices of what to import. Its engine is ProjectMerge.

#include "workspace/merge/ProjectMerge.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace corvanel
{

class TMergeDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TMergeDlg(QWidget *parent = nullptr);
    ~TMergeDlg() override;

    QStackedWidget *Pages = nullptr; // "Find Common Var", "Match result + Options"
    QListWidget *DocVar = nullptr;
    QListWidget *MatchVar = nullptr;
    QGroupBox *NewVarGroup = nullptr;
    QListWidget *NewVar = nullptr;
    QLabel *CodingResult = nullptr;
    QLabel *CaseResult = nullptr;
    QLabel *VariableResult = nullptr;
    QLabel *TypeConflictLabel = nullptr;
    QCheckBox *ImportCoding = nullptr;
    QCheckBox *ImportCases = nullptr;
    QCheckBox *ImportVariables = nullptr;
    QCheckBox *BackupBox = nullptr;
    QPushButton *PreviousBtn = nullptr;
    QPushButton *NextBtn = nullptr;
    QPushButton *MergeBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Sets MergeFileName and fills the lists; HasCommonDocument tells whether a merge can go on.
    // Throws TableError when the other table cannot be opened.
    void ReadFileInfo(const QString &mergeFileName);
    bool HasCommonDocument() const { return m_merge && m_merge->Info().HasCommonDocument; }
    void CheckForMatches();
    void CheckButton();
    // The backup (when asked), a snapshot of the project, then the merge; the window closes with
    // Accepted. A failure or a cancel puts the project back as it was and keeps the window open
    // only when no backup was made.
    void MergeClick();
    ProjectMerge *Merge() const { return m_merge.get(); }

    // The backup command of the main window and whether it made an archive.
    std::function<bool()> RunBackup;
    // The merge's services of the main window (codebook, descriptions, coding names).
    MergeHooks Hooks;
    // Puts the main window back on the project after its files were restored.
    std::function<void()> ReopenProject;
    // Closes the project when its files could not be put back (its next open puts them back).
    std::function<void()> CloseProject;

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void retranslateUi();
    void showMatchResult();
    MergeOptions options() const;
    std::unique_ptr<ProjectMerge> m_merge;
    QLabel *m_docLabel = nullptr;
    QLabel *m_matchLabel = nullptr;
    QLabel *m_resultTitle = nullptr;
};

} // namespace corvanel
