#pragma once
// "List of hits": the codings behind the cells chosen in the heat map, one row per coding;
// selecting a row moves the main window to that coding. Made at start-up, filled by the heat
// map and shown modally; it keeps its last hits until the next fill.

#include "analysis/heatmap/HeatHits.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QPushButton;
class QTableView;

namespace corvanel
{

class ResultTable;

class THitDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit THitDlg(QWidget *parent = nullptr);

    // The columns of the hit grid; row 0 holds the headers.
    enum Column { KeyColumn = 0, CaseColumn, DocumentColumn, GroupColumn, CodeColumn, TextColumn };

    QTableView *HitGrid = nullptr;
    QCheckBox *isMultiLines = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    bool HitsLoading = false;
    bool HitColumnsResized = false;

    // Fills the grid: one row per hit (one empty row when there is none); groupVariable heads
    // the group column; the first hit is selected and shown in the main window.
    void Fill(const std::vector<HeatHit> &hits, const FrequencyTable &table, const QString &groupVariable);
    // Moves the main window to the hit of the current row; false when it could not.
    bool HitGridSelectCell();
    void isMultiLinesClick();

    ResultTable &table() const { return *m_table; }

  private:
    void showHeadings();
    ResultTable *m_table = nullptr;
    QString m_groupVariable;
    bool m_hasHits = false;
};

extern QPointer<THitDlg> HitDlg;

} // namespace corvanel
