/*
 * Helpers shared by the retrieval windows. TCodeChooser mirrors the codebook into a combo box
 * whose item data holds each code. THitGrid shows a HitModel in a tree view whose delegate centres
 * cells and bounds the height of wrapped rows. Free functions move the main window to a hit, code
 * its editor selection, describe cases, and copy hits into a ResultTable for saving or printing.
 * Walks over DM.Table1 set the global RecordWalkBusy flag: DescribeCases puts back the value it
 * found, while CodeHitsInOrder sets the flag and clears it.
 */
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "platform/text/DateSerial.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "workspace/cases/ui/DocumentBinding.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/coding/CodingName.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/retrieval/CodingRetrieval.h"
#include "workspace/retrieval/HitModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvanel
{

// ---------------------------------------------------------------------------------------------
// Code chooser

TCodeChooser::TCodeChooser(QWidget *parent) : QComboBox(parent)
{
    setMinimumWidth(140);
    // Runs only on a user choice (activated), not on changes made in code. Item data is empty for
    // the blank row and for category rows, and children carry a true flag under UserRole+1.
    // Choosing a category whose next row is such a child moves to that child. The blank row at
    // index 0 stays put, because the row after it is either a category with empty data or an
    // unflagged top-level code.
    connect(this, &QComboBox::activated, this, [this](int i) {
        // A category gives its first code.
        const QString code = itemData(i).toString();
        if (code.isEmpty() && i + 1 < count() && !itemData(i + 1).toString().isEmpty() &&
            itemData(i + 1, Qt::UserRole + 1).toBool())
            setCurrentIndex(i + 1);
        emit codeChanged();
    });
}

// Rebuilds from scratch: a blank first row, then each top-level item. A category row gets empty
// data and is followed by its children, indented by four spaces, with their text as data and the
// child flag set. A plain code carries its own text. Only these two levels are read, and a null
// book leaves just the blank row. codeChanged is emitted so that listeners refresh.
void TCodeChooser::fill(const CodeBook *book)
{
    clear();
    addItem(QString()); // no code chosen
    if (book) {
        for (int r = 0; r < book->topCount(); ++r) {
            const CodeTreeItem *top = book->topItem(r);
            if (top->IsCategory) {
                addItem(top->Text, QString());
                for (const auto &child : top->Children) {
                    addItem(QStringLiteral("    ") + child->Text, child->Text);
                    setItemData(count() - 1, true, Qt::UserRole + 1);
                }
            } else {
                addItem(top->Text, top->Text);
            }
        }
    }
    setCurrentIndex(0);
    emit codeChanged();
}

QString TCodeChooser::code() const
{
    const QString c = currentData().toString();
    // Keeps what follows the last backslash, so "A\B\c" gives "c". When there is no backslash,
    // lastIndexOf gives -1 and mid(0) returns the whole text.
    return c.mid(c.lastIndexOf(QLatin1Char('\\')) + 1);
}

void TCodeChooser::setCode(const QString &code)
{
    // Matches item data case-insensitively and takes the first row found. An unknown code leaves
    // the choice as it is and emits nothing.
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString().compare(code, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            emit codeChanged();
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Hit grid

namespace
{

// Delegate installed by THitGrid. Centring applies to hit rows only, never to group rows, and row
// height comes from the text wrapped at the column's current width.
class HitDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Decides per column whether hit cells are centred; when it is unset, nothing is centred.
    std::function<bool(int)> centred;
    // Bounds applied to every row height by sizeHint, in pixels; setCellRules replaces them.
    int minHeight = 15;
    int maxHeight = 200;

  protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *hits = qobject_cast<const HitModel *>(index.model());
        if (centred && hits && !hits->isGroupRow(index) && centred(index.column()))
            option->displayAlignment = Qt::AlignCenter;
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The one-line height is measured first with wrapping switched off, so the base hint does
        // not depend on the style's own wrapping.
        QStyleOptionViewItem one(option);
        one.features &= ~QStyleOptionViewItem::WrapText;
        QSize s = QStyledItemDelegate::sizeHint(one, index);
        const auto *view = qobject_cast<const QTreeView *>(option.widget);
        const QString text = index.data().toString();
        const QStyle *style = view ? view->style() : nullptr;
        // The focus frame's horizontal padding on both sides. With no view, the margin and width
        // stay 0 and no wrapped height is measured.
        const int margin =
            style ? 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) : 0;
        const int width = view ? qMax(20, view->header()->sectionSize(index.column()) - margin) : 0;
        // The wrapped height is measured only when the grid wraps and the text is wider than the
        // column, using a rectangle tall enough not to clip, plus 4 pixels. For example, a
        // 450-pixel text in a 300-pixel column wraps to two lines, giving about two line heights
        // plus 4.
        if (view && view->wordWrap() && option.fontMetrics.horizontalAdvance(text) > width) {
            // The height of the text wrapped at the column's width.
            const QRect r = option.fontMetrics.boundingRect(QRect(0, 0, width, 100000),
                                                            Qt::TextWordWrap | Qt::AlignLeft, text);
            s.setHeight(qMax(s.height(), r.height() + 4));
        }
        // Clamped to the bounds, so a long paragraph stops at maxHeight (150 in the text search)
        // and a short one never drops below minHeight.
        s.setHeight(qBound(minHeight, s.height(), maxHeight));
        return s;
    }
};

} // namespace

THitGrid::THitGrid(QWidget *parent) : QTreeView(parent)
{
    setItemDelegate(new HitDelegate(this));
    // Wrapped row heights depend on column widths, so a resized column forces a new layout while
    // wrapping is on.
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (wordWrap())
            doItemsLayout();
    });
    setRootIsDecorated(false);
    // Uniform heights suit single-line rows; setMultiLine turns them off when rows wrap.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(true);
    header()->setSortIndicatorShown(true);
    // -1 shows no sort column at first, so the model's own order stands until a header is clicked.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setSectionsMovable(false);
}

void THitGrid::setCellRules(std::function<bool(int column)> centred, int minRowHeight, int maxRowHeight)
{
    // The constructor installed a HitDelegate, so this cast holds as long as no other delegate
    // replaces it.
    auto *d = static_cast<HitDelegate *>(itemDelegate());
    d->centred = std::move(centred);
    d->minHeight = minRowHeight;
    d->maxHeight = maxRowHeight;
}

void THitGrid::sizeColumns(int maxTextWidth, const QSet<int> &textColumns)
{
    if (!model())
        return;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // Each visible column is fitted to its contents, and columns in textColumns are then
        // capped at maxTextWidth (the text search passes 300).
        resizeColumnToContents(c);
        if (textColumns.contains(c) && columnWidth(c) > maxTextWidth)
            setColumnWidth(c, maxTextWidth);
    }
}

void THitGrid::setMultiLine(bool multiLine)
{
    setWordWrap(multiLine);
    setUniformRowHeights(!multiLine);
    // Elision is off while wrapping so the whole text shows, and doItemsLayout recomputes row
    // heights for the new mode.
    setTextElideMode(multiLine ? Qt::ElideNone : Qt::ElideRight);
    doItemsLayout();
}

void THitGrid::expandGroups()
{
    auto *hits = qobject_cast<HitModel *>(model());
    // Only grouped models (groupColumn of 0 or more) are expanded, and only up to MaxExpandedHits
    // hits.
    if (hits && hits->groupColumn() >= 0 && hits->hitCount() <= MaxExpandedHits)
        expandAll();
}

bool THitGrid::selectHit(int hitIndex)
{
    auto *hits = qobject_cast<HitModel *>(model());
    if (!hits)
        return false;
    const QModelIndex index = hits->indexOfHit(hitIndex);
    if (!index.isValid())
        return false;
    // A hit under a group row becomes visible only once its group is open.
    if (index.parent().isValid())
        expand(index.parent());
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

int THitGrid::currentHit() const
{
    auto *hits = qobject_cast<HitModel *>(model());
    // hitAt maps the current index to a hit number; without a HitModel the answer is -1.
    return hits ? hits->hitAt(currentIndex()) : -1;
}

// ---------------------------------------------------------------------------------------------
// Services

void FillResultTable(ResultTable &table, const HitModel &hits, const std::vector<int> &order,
                     const QSet<int> &hiddenColumns)
{
    const QStringList headers = hits.headers();
    // One more row than there are hits, for the fixed header. Rows follow order, so the caller
    // decides which hits appear and in what sequence. Hidden columns such as the key column 0 stay
    // in the table, marked hidden.
    table.setSize(int(order.size()) + 1, int(headers.size()));
    table.setFixedRows(1);
    table.setFixedColumns(0);
    table.setRow(0, headers);
    int row = 1;
    for (int h : order)
        table.setRow(row++, hits.hit(h));
    for (int c = 0; c < headers.size(); ++c)
        table.setColumnHidden(c, hiddenColumns.contains(c));
}

void SaveHitsTable(const HitModel &hits, const QSet<int> &hiddenColumns, const QString &title, int dateColumn)
{
    if (!Main)
        return;
    ResultTable table;
    // hitsInOrder gives the grid's current order, so the file matches what the user sees.
    FillResultTable(table, hits, hits.hitsInOrder(), hiddenColumns);
    if (dateColumn >= 0)
        table.setDateColumn(dateColumn, CodingDateFormat());
    Main->SaveTableToDisk(true, title, table);
}

void PrintHitsTable(const HitModel &hits, const QSet<int> &hiddenColumns, const QString &title)
{
    if (!Main)
        return;
    ResultTable table;
    // The same table as the save path, sent to the print service without a date column.
    FillResultTable(table, hits, hits.hitsInOrder(), hiddenColumns);
    Main->PrintTheGrid(title, table);
}

bool ShowHitDocument(int recNo, const QString &variable)
{
    if (!Main || !DM.Table1.isOpen())
        return false;
    // MoveToRecord may leave the table elsewhere, so the table is moved directly when it did not
    // land on recNo.
    Main->MoveToRecord(recNo);
    if (DM.Table1.recNo() != recNo)
        DM.Table1.go(recNo);
    // Switching the variable reloads the editor through LoadMemo, and a variable that is already
    // shown is refreshed instead. A variable missing from the list ends with false.
    if (Main->TextList->currentText() != variable) {
        const int i = Main->TextList->findText(variable, Qt::MatchExactly);
        if (i < 0)
            return false;
        Main->TextList->setCurrentIndex(i);
        Main->LoadMemo(false);
    } else {
        Main->Document().refresh();
    }
    // Success is checked on the document binding itself rather than on the steps above.
    return Main->Document().shownRecord() == recNo && Main->Document().fieldName() == variable;
}

bool CodeMainSelection(const QString &code, bool batch)
{
    if (!Main || code.isEmpty())
        return false;
    RichEditor *memo = Main->TheMemo;
    if (memo->selectionLength() <= 0)
        return false;
    // The selection is read before AddBookmark so it can be restored afterwards.
    const int start = memo->selectionStart();
    const int length = memo->selectionLength();
    const QStringList before = memo->bookmarkNames();
    // The new name is built from the code, today's date serial, the coder and a random draw.
    // FreeCodingName is given the names already in the editor to test against and a way to draw
    // again.
    const QString name = FreeCodingName(
        NewCodingString(code, TodaySerial(), CoderName, DrawCodingRandom()),
        [&before](const QString &n) { return before.contains(n); }, [] { return DrawCodingRandom(); });
    const bool readOnly = memo->isReadOnly();
    // AddBookmark needs a writable editor; the earlier read-only state is put back at the end
    // whether or not a coding was added.
    memo->setReadOnly(false);
    Main->AddBookmark(name, batch);
    // Whether the coding exists is judged by the editor's bookmark list.
    const bool added = memo->bookmarkNames().contains(name);
    if (added) {
        memo->setModified(true);
        memo->sendChangeNotice();
        // After a coding, the editor is marked changed, the document is posted, and the project is
        // told which record and field changed.
        Main->PostDocument();
        CurrentProject::instance().notifyCodingsChanged(Main->Document().shownRecord(),
                                                        Main->Document().fieldName());
    }
    // The selection is put back with its length kept, shifted one position on when a coding was
    // added.
    memo->setSelection(start + (added ? 1 : 0), length);
    memo->setReadOnly(readOnly);
    return added;
}

QHash<int, QString> DescribeCases(const QList<int> &recNos)
{
    QHash<int, QString> out;
    DbfTable &table = DM.Table1;
    if (!Main || !table.isOpen())
        return out;
    // 0 stands for no current record when the table is empty, and then the pointer is not put
    // back.
    const int current = table.isEmpty() ? 0 : table.recNo();
    // The previous flag is kept so that a walk started inside another busy walk leaves the flag as
    // it found it.
    const bool busy = RecordWalkBusy;
    RecordWalkBusy = true;
    // An exception during the walk ends it, and the descriptions read so far are still returned.
    try {
        for (int rec : recNos) {
            // Each record is described once, however often it appears in recNos.
            if (out.contains(rec))
                continue;
            table.go(rec);
            QString desc;
            Main->GetDesc(desc);
            out.insert(rec, desc);
        }
    } catch (...) {
    }
    if (current > 0)
        RunQuietly([&] { table.go(current); });
    RecordWalkBusy = busy;
    return out;
}

bool CoderHasRight(int n)
{
    // UserRights is a string of '1' flags, with right n at index n-1. A string shorter than n
    // means the right is absent: n = 5 needs at least five characters and a '1' at index 4.
    return UserRights.size() >= n && UserRights.at(n - 1) == QLatin1Char('1');
}

QStringList TableFieldNames(const QList<int> &types)
{
    QStringList names;
    if (!DM.Table1.isOpen())
        return names;
    // Field types are compared as integers, so callers pass FieldType values cast to int.
    for (const FieldDef &f : DM.Table1.fields())
        if (types.contains(int(f.type)))
            names.append(f.name);
    return names;
}

QString CleanHitText(const QString &text)
{
    QString clean;
    // CountWords writes the cleaned text into clean; its word count is not used.
    CountWords(text, &clean);
    return clean;
}

int CodeHitsInOrder(QObject *window, const std::vector<int> &order, const std::function<bool(int)> &codeHit,
                    QStatusBar *status, QProgressBar *meter, const std::function<void()> &cleanup)
{
    meter->setValue(0);
    status->show();
    RecordWalkBusy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on both the normal and the failed end. It clears the busy flag, runs cleanup, restores
    // the cursor and hides the status bar. The main window then reads its record and repaints its
    // margin marks once.
    const auto finish = [&] {
        RecordWalkBusy = false;
        if (cleanup)
            cleanup();
        QApplication::restoreOverrideCursor();
        status->hide();
        if (Main) {
            Main->ReadRecord(false);
            Main->RefreshMarks(window, true);
        }
    };
    int skipped = 0;
    try {
        int done = 0;
        for (int h : order) {
            if (!codeHit(h))
                ++skipped;
            ++done;
            // Percentage of hits done: 3 of 8 gives qRound(37.5) = 38. order is not empty here
            // because the loop body is running.
            meter->setValue(qRound(done * 100.0 / double(order.size())));
        }
    } catch (...) {
        // finish runs before the exception goes on, so the busy flag and the wait cursor are not
        // left set.
        finish();
        throw;
    }
    finish();
    // The user is told only when some hits were skipped.
    if (skipped > 0)
        Prompts::instance().messageBox(
            QCoreApplication::translate("RetrievalWindow",
                                        "%1 of %2 hits were not found again and were not coded.")
                .arg(skipped)
                .arg(order.size()));
    return skipped;
}

QTabWidget *BuildRetrievalFrame(QDialog *window, QStatusBar *&status, QProgressBar *&meter)
{
    // The pages take all spare height above the status bar. The meter fills the bar and counts
    // from 0 to 100, matching the percentages the walks set.
    auto *top = new QVBoxLayout(window);
    auto *pages = new QTabWidget(window);
    pages->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(pages, 1);
    status = new QStatusBar(window);
    meter = new QProgressBar(status);
    meter->setRange(0, 100);
    status->addPermanentWidget(meter, 1);
    status->hide();
    top->addWidget(status);
    return pages;
}

} // namespace corvanel
