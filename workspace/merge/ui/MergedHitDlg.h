#pragma once
// "Merge result": the codings the merge placed, those it could not place (with a way to place
// them by hand) and the matches it judged too far from the coding's old place.

#include "workspace/merge/ProjectMerge.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace corvanel
{

// Set while the merge window is open: the result grids ignore row selection.
extern bool MergeRunning;

class TMergedHitDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TMergedHitDlg(QWidget *parent = nullptr);

    QTabWidget *PageControl = nullptr;
    QTableWidget *FoundGrid = nullptr;    // "Coding added"
    QTableWidget *NotFoundGrid = nullptr; // "Coding not found"
    QTableWidget *NotSureGrid = nullptr;  // "Not sure"
    QCheckBox *FoundMultiline = nullptr;
    QCheckBox *NotFoundMultiline = nullptr;
    QCheckBox *NotSureMultiline = nullptr;
    QPushButton *AssignBtn = nullptr; // "Assign code to text"
    QPushButton *ResizeBtn = nullptr; // "Resize text selection"
    QPushButton *CloseBtn = nullptr;

    // Fills the grids from the merge's rows (a header row, then one row per coding).
    void SetRows(const ProjectMerge &merge);
    // Shows a row's place: the case and document variable, then the coding (found) or the stored
    // characters (not found, not sure). Set by the merge command.
    std::function<void(const QString &key, const QString &name, bool isBookmark)> ShowPlace;
    // Adds the coding name around the current selection of the shown document; true when added.
    std::function<bool(const QString &name)> AssignCoding;
    // Opens the resize window on the selection of the shown document, its top at the button's top
    // and its left at the button's right edge (screen positions). Set by the merge command.
    std::function<void(int top, int left)> ResizeSelection;

    void AssignClick();
    void ResizeBtnClick();

  protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void retranslateUi();
    void layoutGrid(QTableWidget *grid, bool multiline);
    void rowSelected(QTableWidget *grid);
    void fillGrid(QTableWidget *grid, const ProjectMerge &merge, const std::vector<MergeRow> &rows);
    void updatePages();
};

} // namespace corvanel
