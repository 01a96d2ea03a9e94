/*
 * Lets the user pick a database file and one of its tables, and previews that table's columns and
 * first rows. setFileName opens the file into m_db and fills the table list with nothing chosen.
 * Choosing a table opens it, fills the preview grid and the hidden field list, and enables Import
 * only when that succeeds. The caller reads fileName and tableName once the dialog is accepted.
 * The preview can be folded away, which shrinks the window to its top panel and button row.
 */
#include "workspace/cases/ui/ImportAccessDlg.h"

#include "store/base/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

TImportAccessDlg::TImportAccessDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportAccessDlg"));
    auto *layout = new QVBoxLayout(this);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QGridLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    auto *fileLabel = new QLabel(pnlTop);
    fileLabel->setObjectName(QStringLiteral("FileLabel"));
    MSFilename = new QLineEdit(pnlTop);
    MSFilename->setObjectName(QStringLiteral("MSFilename"));
    // The name is set only through the browse button, so the field is read-only.
    MSFilename->setReadOnly(true);
    MSFilename->setMinimumWidth(320);
    SpeedButton1 = new QToolButton(pnlTop);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    auto *tableLabel = new QLabel(pnlTop);
    tableLabel->setObjectName(QStringLiteral("TableLabel"));
    TableNames = new QComboBox(pnlTop);
    TableNames->setObjectName(QStringLiteral("TableNames"));
    tableLabel->setBuddy(TableNames);
    top->addWidget(fileLabel, 0, 0);
    top->addWidget(MSFilename, 0, 1);
    top->addWidget(SpeedButton1, 0, 2);
    top->addWidget(tableLabel, 1, 0);
    top->addWidget(TableNames, 1, 1);
    layout->addWidget(pnlTop);

    auto *buttons = new QHBoxLayout;
    CreateBtn = new QPushButton(this);
    CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
    CreateBtn->setDefault(true);
    // Import stays disabled until a table has opened and filled the preview.
    CreateBtn->setEnabled(false);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(CreateBtn);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);

    PreviewGrid = new QTableWidget(this);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewGrid->horizontalHeader()->hide();
    PreviewGrid->verticalHeader()->hide();
    layout->addWidget(PreviewGrid, 1);
    FieldList = new QListWidget(this);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    // FieldList is never shown, only filled with the column names.
    FieldList->hide();

    connect(SpeedButton1, &QToolButton::clicked, this, &TImportAccessDlg::SpeedButton1Click);
    connect(TableNames, &QComboBox::currentIndexChanged, this, &TImportAccessDlg::TableNamesChange);
    connect(Button1, &QPushButton::clicked, this, &TImportAccessDlg::Button1Click);
    connect(CreateBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
    // The dialog starts folded, with the preview hidden.
    setExpanded(false);
}

TImportAccessDlg::~TImportAccessDlg() = default;

void TImportAccessDlg::retranslateUi()
{
    setWindowTitle(tr("Import MS Access file"));
    // The labels are found by object name because no member holds them, so these names must match
    // the ones set in the constructor.
    findChild<QLabel *>(QStringLiteral("FileLabel"))->setText(tr("Filename:"));
    findChild<QLabel *>(QStringLiteral("TableLabel"))->setText(tr("Table name:"));
    CreateBtn->setText(tr("Import"));
    BitBtn2->setText(tr("Cancel"));
    // The button text follows the fold state, so a language change keeps the right arrow.
    Button1->setText(m_expanded ? tr("Preview <<") : tr("Preview >>"));
}

void TImportAccessDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TImportAccessDlg::setFileName(const QString &fileName)
{
    MSFilename->setText(fileName);
    // The blocker lasts to the end of the method, so neither the clearing, the refill nor
    // setCurrentIndex(-1) calls TableNamesChange.
    const QSignalBlocker block(TableNames);
    TableNames->clear();
    PreviewGrid->clear();
    PreviewGrid->setRowCount(0);
    PreviewGrid->setColumnCount(0);
    FieldList->clear();
    CreateBtn->setEnabled(false);
    // The old database is dropped before the new one is opened, so on failure m_db stays null and
    // TableNamesChange does nothing.
    m_db.reset();
    try {
        m_db = std::make_unique<AccessDatabase>(fileName);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        return;
    }
    TableNames->addItems(m_db->tables());
    // No table is chosen at first, so the user's first pick fires TableNamesChange.
    TableNames->setCurrentIndex(-1);
}

QString TImportAccessDlg::fileName() const
{
    return MSFilename->text();
}

QString TImportAccessDlg::tableName() const
{
    // Index -1, nothing chosen, gives an empty name.
    return TableNames->currentIndex() >= 0 ? TableNames->currentText() : QString();
}

void TImportAccessDlg::SpeedButton1Click()
{
    // The chooser opens in the current file's folder; a cancelled chooser gives an empty name and
    // leaves the current file as it is.
    const QString chosen =
        Prompts::instance().openFileName(tr("Import MS Access file"), QFileInfo(fileName()).absolutePath(),
                                         tr("MS Access") + QStringLiteral(" (*.MDB *.mdb *.ACCDB *.accdb)"));
    if (!chosen.isEmpty())
        setFileName(chosen);
}

void TImportAccessDlg::TableNamesChange(int index)
{
    if (!m_db || index < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The helper restores the cursor when the method leaves by any path, the error return
    // included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    PreviewGrid->clear();
    FieldList->clear();
    try {
        // A table that fails to open shows its error and leaves Import disabled.
        m_db->openTable(TableNames->itemText(index));
    } catch (const AppError &e) {
        CreateBtn->setEnabled(false);
        ShowErrorBox(e.message());
        return;
    }
    const std::vector<AccessColumn> &columns = m_db->columns();
    // Column 0 holds row numbers, so table column c is shown in grid column c + 1; grid rows 0 and
    // 1 hold the names and type codes.
    PreviewGrid->setColumnCount(int(columns.size()) + 1);
    PreviewGrid->setRowCount(2);
    const auto set = [this](int row, int column, const QString &text) {
        PreviewGrid->setItem(row, column, new QTableWidgetItem(text));
    };
    for (int c = 0; c < int(columns.size()); ++c) {
        FieldList->addItem(columns[std::size_t(c)].name);
        set(0, c + 1, columns[std::size_t(c)].name);
        set(1, c + 1, QString::number(columns[std::size_t(c)].type));
    }
    std::vector<AccessValue> values;
    int row = 2;
    // Data starts at grid row 2 and at most PreviewRows rows are read: with 100, grid rows 2 to
    // 101, numbered 1 to 100 in column 0.
    while (row - 2 < PreviewRows && m_db->next(values)) {
        PreviewGrid->setRowCount(row + 1);
        set(row, 0, QString::number(row - 1));
        for (int c = 0; c < int(values.size()); ++c)
            if (!values[std::size_t(c)].missing)
                set(row, c + 1, values[std::size_t(c)].text.left(200));
        ++row;
    }
    PreviewGrid->resizeColumnsToContents();
    // Import is enabled once the table has opened, even when it has no rows.
    CreateBtn->setEnabled(true);
}

void TImportAccessDlg::setExpanded(bool expanded)
{
    m_expanded = expanded;
    PreviewGrid->setVisible(expanded);
    Button1->setText(expanded ? tr("Preview <<") : tr("Preview >>"));
    const int topHeight = pnlTop->sizeHint().height();
    if (expanded) {
        setMinimumHeight(0);
        // Expanded: at least 720 wide, and at least 420 high or four times the top panel's height
        // if that is more.
        resize(std::max(width(), 720), std::max(4 * topHeight, 420));
    } else {
        // The layout is activated first so it reflects the hidden grid; the height is then the top
        // panel, the button row, 4 pixels and twice the top margin, for example 60 + 30 + 4 + 2 ×
        // 9 = 112.
        layout()->activate();
        resize(width(),
               topHeight + CreateBtn->sizeHint().height() + 4 + 2 * layout()->contentsMargins().top());
    }
}

void TImportAccessDlg::Button1Click()
{
    setExpanded(!m_expanded);
}

} // namespace corvanel
