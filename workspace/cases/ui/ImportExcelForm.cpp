/*
 * Shows a workbook's sheets as tabs of read-only grids and lets the user choose a sheet and either
 * all its cells or a typed cell range. LoadXLS reads the file into m_book and builds one tab and
 * one combo entry per sheet in the same order, so the combo switches tabs by index. Each grid
 * reads its cells through SheetModel, which refers to a sheet inside m_book, so the grids must be
 * destroyed before m_book is replaced. OkBtnClick checks the choice and stores the sheet index,
 * the all flag and the range bounds before accepting. The preview can be folded away and is folded
 * each time the dialog is shown.
 */
#include "workspace/cases/ui/ImportExcelForm.h"

#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// A sheet's cells for a grid: columns headed by their letters, rows by their numbers from 1.
class SheetModel : public QAbstractTableModel
{
  public:
    // The column count is taken once at construction, while rows are read from the sheet on each
    // call; the sheet is held by reference and must outlive the model.
    SheetModel(const WorkbookSheet &sheet, QObject *parent)
        : QAbstractTableModel(parent), m_sheet(sheet), m_columns(sheet.columnCount())
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table has no children, so any valid parent gives 0 rows.
        return parent.isValid() ? 0 : m_sheet.rowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Only the display role is served, so the grid shows each cell's text from
        // WorkbookCellText and nothing else.
        return WorkbookCellText(m_sheet.cell(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Columns are headed by WorkbookColumnName of their index, and rows by their index plus
        // one, so row 0 shows as 1.
        return orientation == Qt::Horizontal ? QVariant(WorkbookColumnName(section)) : QVariant(section + 1);
    }

  private:
    const WorkbookSheet &m_sheet;
    int m_columns;
};

} // namespace

TImportExcelForm::TImportExcelForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportExcelForm"));
    auto *layout = new QVBoxLayout(this);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    auto *sheetLabel = new QLabel(pnlTop);
    sheetLabel->setObjectName(QStringLiteral("SheetLabel"));
    PageList = new QComboBox(pnlTop);
    PageList->setObjectName(QStringLiteral("PageList"));
    PageList->setMinimumWidth(160);
    sheetLabel->setBuddy(PageList);
    auto *rangeLabel = new QLabel(pnlTop);
    rangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    rbAll = new QRadioButton(pnlTop);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setChecked(true);
    rbRange = new QRadioButton(pnlTop);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    edRange = new QLineEdit(pnlTop);
    edRange->setObjectName(QStringLiteral("edRange"));
    edRange->setMaximumWidth(120);
    // Only digits, ":" and capital letters.
    edRange->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z0-9:]*")), edRange));
    // Lower-case letters are refused as typed, not converted; the box is shown only while Range is
    // checked.
    edRange->hide();
    top->addWidget(sheetLabel);
    top->addWidget(PageList);
    top->addSpacing(12);
    top->addWidget(rangeLabel);
    top->addWidget(rbAll);
    top->addWidget(rbRange);
    top->addWidget(edRange);
    top->addStretch(1);
    layout->addWidget(pnlTop);

    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    PreviewBtn = new QPushButton(this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    buttons->addWidget(PreviewBtn);
    layout->addLayout(buttons);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    connect(PageList, &QComboBox::currentIndexChanged, this, &TImportExcelForm::PageListChange);
    // Both radio buttons go to the same slot, which reads only the state of rbRange.
    connect(rbAll, &QRadioButton::clicked, this, &TImportExcelForm::rbRangeClick);
    connect(rbRange, &QRadioButton::clicked, this, &TImportExcelForm::rbRangeClick);
    connect(PreviewBtn, &QPushButton::clicked, this, &TImportExcelForm::PreviewBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TImportExcelForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
    setExpanded(false);
}

void TImportExcelForm::retranslateUi()
{
    // The title adds windowFilePath, the loaded file's name, so it is rebuilt after LoadXLS sets
    // that path.
    setWindowTitle(tr("Import ") + windowFilePath());
    findChild<QLabel *>(QStringLiteral("SheetLabel"))->setText(tr("Sheet:"));
    findChild<QLabel *>(QStringLiteral("RangeLabel"))->setText(tr("Range:"));
    rbAll->setText(tr("All"));
    rbRange->setText(tr("Range"));
    OkBtn->setText(tr("Import"));
    CancelBtn->setText(tr("Cancel"));
    PreviewBtn->setText(m_expanded ? tr("<< Preview") : tr("Preview >>"));
}

void TImportExcelForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TImportExcelForm::LoadXLS(const QString &fileName)
{
    // Signals are blocked while the list and the tabs are rebuilt, so PageListChange never sees a
    // list and a tab set of different sizes.
    PageList->blockSignals(true);
    PageList->clear();
    // Old pages are deleted with their grids and models before m_book is replaced, since each
    // model refers to a sheet of the old book.
    while (PageControl1->count() > 0) {
        QWidget *page = PageControl1->widget(0);
        PageControl1->removeTab(0);
        delete page;
    }
    m_book = Workbook::read(fileName, PreviewRows);
    setWindowFilePath(QFileInfo(fileName).fileName());
    // Tab i and list entry i are built for the same sheet i, which PageListChange relies on.
    for (std::size_t i = 0; i < m_book.sheets.size(); ++i) {
        const WorkbookSheet &sheet = m_book.sheets[i];
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("Tab%1").arg(i));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *grid = new QTableView(page);
        grid->setObjectName(QStringLiteral("Grid%1").arg(i));
        grid->setModel(new SheetModel(sheet, grid));
        // Rows get a fixed height of 21 pixels.
        grid->verticalHeader()->setDefaultSectionSize(21);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        pageLayout->addWidget(grid);
        PageControl1->addTab(page, sheet.name);
        PageList->addItem(sheet.name);
    }
    PageList->blockSignals(false);
    // Adding the first item while signals were blocked already made index 0 current, so
    // setCurrentIndex(0) may emit nothing; PageListChange is therefore called directly.
    PageList->setCurrentIndex(0);
    PageListChange(0);
    retranslateUi();
}

void TImportExcelForm::PageListChange(int index)
{
    // An index out of range, such as -1 from an empty list, leaves the tab as it is.
    if (index >= 0 && index < PageControl1->count())
        PageControl1->setCurrentIndex(index);
}

void TImportExcelForm::rbRangeClick()
{
    edRange->setVisible(rbRange->isChecked());
    if (rbRange->isChecked())
        edRange->setFocus();
}

void TImportExcelForm::setExpanded(bool expanded)
{
    m_expanded = expanded;
    PageControl1->setVisible(expanded);
    PreviewBtn->setText(expanded ? tr("<< Preview") : tr("Preview >>"));
    const int topHeight = pnlTop->sizeHint().height();
    if (expanded) {
        setMinimumHeight(0);
        // Expanded: at least 640 wide, and at least 420 high or five times the top panel's height
        // if that is more.
        resize(std::max(width(), 640), std::max(5 * topHeight, 420));
    } else {
        // Folded height: the top panel, the button row, 4 pixels and twice the top margin,
        // measured after the layout is activated.
        layout()->activate();
        resize(width(), topHeight + OkBtn->sizeHint().height() + 4 + 2 * layout()->contentsMargins().top());
    }
}

void TImportExcelForm::PreviewBtnClick()
{
    setExpanded(!m_expanded);
}

void TImportExcelForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every showing starts folded, whatever state the last one left.
    setExpanded(false);
}

void TImportExcelForm::OkBtnClick()
{
    // With no sheet chosen, index -1 becomes 0; a book with no sheets returns without accepting.
    m_sheet = std::max(0, PageList->currentIndex());
    if (std::size_t(m_sheet) >= m_book.sheets.size())
        return;
    // all is true unless Range is checked; with all, the four bounds keep whatever values they
    // held.
    all = !rbRange->isChecked();
    if (!all) {
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        // ParseCellRange must succeed and give non-negative bounds whose end is not before their
        // start; a range whose end comes before its start is refused, not swapped.
        if (!ParseCellRange(edRange->text(), r1, c1, r2, c2) || r1 < 0 || c1 < 0 || r2 < r1 || c2 < c1) {
            Prompts::instance().messageBox(tr("Not a valid range"));
            return;
        }
        firstRow = r1;
        firstColumn = c1;
        lastRow = r2;
        lastColumn = c2;
    }
    accept();
}

} // namespace corvanel
