#pragma once
// "Merge result": the codings the merge placed, those it could not place (with a way to place
// them by hand) and the matches it judged too far from the coding's old place.

#include "workspace/merge/ProjectMerge.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableView;

namespace corvanel
{

// Set while the merge window is open: the result grids ignore row selection.
extern bool MergeRunning;

// The rows of one result grid: the first row holds the column titles, then one row per coding
// of the merge (one blank row when there is none). A row's cells are made from the merge's row
// when the view asks for them, so a merge of hundreds of thousands of codings opens at once.
class MergeRowsModel : public QAbstractTableModel
{
  public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(const ProjectMerge *merge, const MergeRows *rows);
    void setTitles(const QStringList &titles);
    // The rows listed (the title row and the blank row left out).
    int listedCount() const { return int(m_listed.size()); }
    const MergeRow *listedRow(int index) const;
    // The text of a cell (row 0: the titles).
    QString cell(int row, int column) const;
    // Takes a listed row out of the grid (row numbers as the view's).
    void removeListedRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

  private:
    const QStringList &cellsOf(int row) const;
    const ProjectMerge *m_merge = nullptr;
    const MergeRows *m_rows = nullptr;
    std::vector<int> m_listed; // indexes in *m_rows
    QStringList m_titles;
    // The cells of the row asked last: a view asks for a row's columns one after another.
    mutable int m_cachedRow = -1;
    mutable QStringList m_cached;
};

class TMergedHitDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TMergedHitDlg(QWidget *parent = nullptr);

    QTabWidget *PageControl = nullptr;
    QTableView *FoundGrid = nullptr;    // "Coding added"
    QTableView *NotFoundGrid = nullptr; // "Coding not found"
    QTableView *NotSureGrid = nullptr;  // "Not sure"
    QCheckBox *FoundMultiline = nullptr;
    QCheckBox *NotFoundMultiline = nullptr;
    QCheckBox *NotSureMultiline = nullptr;
    QPushButton *AssignBtn = nullptr; // "Assign code to text"
    QPushButton *ResizeBtn = nullptr; // "Resize text selection"
    QPushButton *CloseBtn = nullptr;

    // Fills the grids from the merge's rows (a header row, then one row per coding). The merge
    // is read while the window is open.
    void SetRows(const ProjectMerge &merge);
    // The text of a grid's cell (row 0: the titles).
    static QString CellText(const QTableView *grid, int row, int column);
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
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void retranslateUi();
    // Column widths from the contents; row heights as the rows come into view (multiline: the
    // text's height up to 200 pixels; else at most 22).
    void layoutGrid(QTableView *grid, bool multiline);
    void sizeShownRows(QTableView *grid);
    void rowSelected(QTableView *grid);
    void updatePages();
    static MergeRowsModel *modelOf(const QTableView *grid);
    // Per grid: whether its rows are multiline, and which rows have their height.
    struct GridRows {
        bool multiline = true;
        std::vector<bool> sized;
    };
    GridRows m_gridRows[3];
    GridRows &gridRows(const QTableView *grid);
};

} // namespace corvanel
