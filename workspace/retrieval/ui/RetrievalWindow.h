#pragma once
// Pieces shared by the retrieval windows (coding, text and section retrieval): the coding bar's
// code chooser, the hit grid's view, moving the main window to a hit, coding the main editor's
// selection, and the hit grid as a result table for the output services.

#include <QComboBox>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTreeView>

#include <functional>

class QDialog;
class QProgressBar;
class QStatusBar;
class QTabWidget;

namespace corvanel
{

class CodeBook;
class HitModel;
class ResultTable;

// The coding bar's code chooser: a copy of the main code tree (categories and their codes). A
// category gives its first code; the chosen text keeps only what follows the last "\".
class TCodeChooser : public QComboBox
{
    Q_OBJECT
  public:
    explicit TCodeChooser(QWidget *parent = nullptr);
    // A fresh copy of the codebook and an empty choice.
    void fill(const CodeBook *book);
    // The chosen code ('' when none).
    QString code() const;
    void setCode(const QString &code);

  signals:
    void codeChanged();
};

// The hit grid: a tree view over a HitModel (group rows at the top level while grouped).
class THitGrid : public QTreeView
{
    Q_OBJECT
  public:
    explicit THitGrid(QWidget *parent = nullptr);
    // Hit cells of the columns for which centred returns true are centred; rows that wrap their
    // text stay between minRowHeight and maxRowHeight pixels high.
    void setCellRules(std::function<bool(int column)> centred, int minRowHeight, int maxRowHeight);
    // Text column widths bounded to maxWidth; rows wrap their text when multiLine.
    void sizeColumns(int maxTextWidth, const QSet<int> &textColumns);
    void setMultiLine(bool multiLine);
    // Opens every group row of a grouped grid of at most MaxExpandedHits hits; larger grids
    // keep their groups closed (the tree view lays out expanded rows in quadratic time).
    void expandGroups();
    static constexpr int MaxExpandedHits = 20000;
    // Makes the hit current (and selected); false when it is not shown.
    bool selectHit(int hitIndex);
    // The hit of the current row (-1 for none or a group row).
    int currentHit() const;
};

// The hits in the order shown, with the header row fixed and the hidden columns hidden.
void FillResultTable(ResultTable &table, const HitModel &hits, const std::vector<int> &order,
                     const QSet<int> &hiddenColumns);

// The hits in the order shown, saved or printed through the main window's output services under
// title; dateColumn (when not -1) holds coding dates, written as date cells in a workbook.
void SaveHitsTable(const HitModel &hits, const QSet<int> &hiddenColumns, const QString &title,
                   int dateColumn = -1);
void PrintHitsTable(const HitModel &hits, const QSet<int> &hiddenColumns, const QString &title);

// Moves the main window to a record and shows a document variable; true when the document
// editor shows that variable of that record.
bool ShowHitDocument(int recNo, const QString &variable);

// Adds a coding around the main editor's selection: a new name for the code, the editor's read
// only state lifted meanwhile, the document posted. False (and nothing changed) when there is
// no selection or the coding was not added.
bool CodeMainSelection(const QString &code, bool batch);

// The case descriptions (TMain::GetDesc) of records, read with the record pointer put back and
// nothing shown meanwhile.
QHash<int, QString> DescribeCases(const QList<int> &recNos);

// Right n (1-based) of the current coder's rights.
bool CoderHasRight(int n);

// The names of the case table's fields of the given types, in field order.
QStringList TableFieldNames(const QList<int> &types);

// The text with line breaks and control characters as blanks, trimmed.
QString CleanHitText(const QString &text);

// Codes the hits in order through codeHit (false: the hit was not found again) as one busy walk:
// the status bar's meter moves, the hourglass shows, and at the end (also when coding fails)
// cleanup runs and the main window shows its case and margin again. Tells the user how many
// hits were not coded and returns that number.
int CodeHitsInOrder(QObject *window, const std::vector<int> &order, const std::function<bool(int)> &codeHit,
                    QStatusBar *status, QProgressBar *meter, const std::function<void()> &cleanup = {});

// The frame of a retrieval window: its pages ("PageControl1") above a status bar, hidden until
// a walk shows it, that holds a meter.
QTabWidget *BuildRetrievalFrame(QDialog *window, QStatusBar *&status, QProgressBar *&meter);

} // namespace corvanel
