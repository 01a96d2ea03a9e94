#pragma once
// The code list window ("Code list"): the codebook as a table of category, code and
// description; "Show Statistics" adds each code's number of codings ("Count") and of cases
// holding it ("Cases"), counted by one walk over the filtered cases (CodeListCounts) the first
// time they are shown.

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QTableView;

namespace corvanel
{

class ResultTable;

class TCodeListDlg : public QDialog
{
    Q_OBJECT
  public:
    explicit TCodeListDlg(QWidget *parent = nullptr);

    QTableView *VCodeList = nullptr;
    QPushButton *StatBtn = nullptr; // "Show Statistics" / "Hide Statistics"
    QCheckBox *MultiLines = nullptr;
    QPushButton *PrintBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QProgressBar *Gauge = nullptr;

    ResultTable *grid() const { return m_grid; }
    bool countsDone() const { return m_countsDone; }
    // The walks the counting made (0 or 1 per showing).
    int walks() const { return m_walks; }

    void StatBtnClick();

  protected:
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void fill();
    void showHeadings();
    bool count();
    void applyMultiLines();

    ResultTable *m_grid = nullptr;
    std::vector<std::pair<QString, QString>> m_counts; // per code row: Count, Cases
    bool m_countsDone = false;
    bool m_running = false;
    bool m_cancel = false;
    int m_walks = 0;
};

} // namespace corvanel
