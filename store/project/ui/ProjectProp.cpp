/*
 * Lets the user edit the project description and, on a second tab, the coder list with each
 * coder's rights, all held in a ProjectProperties model that the widgets only mirror. The model
 * starts from the security settings, LoadProperties reloads it from a settings file, and the
 * rights checkboxes write back into whichever row the model has as current. Every change to the
 * model (add, edit, delete, set admin) is followed by fillGrid and selectRow, which rebuild the
 * grid and reselect a row. Nothing reaches the file until OK runs SaveProperties; Cancel leaves
 * the file untouched.
 */
#include "store/project/ui/ProjectProp.h"

#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/DialogButtons.h"
#include "store/users/ui/NewUserDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

namespace
{

// Captions of Option1..Option14; the two reserved boxes are hidden.
const char *const OptionCaptions[RightsOptionCount] = {
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Add or delete cases"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Add or delete variables && documents"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Modify documents"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Coding features"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Modify codebook"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Assign/remove codings"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "View other users' codings"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Coding retrieval && analysis"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Content analysis"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Statistical analysis"),
    "",
    "",
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "View content of variables"),
    QT_TRANSLATE_NOOP("corvanel::TProjectProp", "Modify variables"),
};

} // namespace

TProjectProp::TProjectProp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProjectProp"));
    m_model = std::make_unique<ProjectProperties>(SecuritySettings{}); // replaced in FormCreate

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    m_descPage = new QWidget(PageControl1);
    FileDesc = new QPlainTextEdit(m_descPage);
    FileDesc->setObjectName(QStringLiteral("FileDesc"));
    ShowDesc = new QCheckBox(m_descPage);
    ShowDesc->setObjectName(QStringLiteral("ShowDesc"));
    auto *descLay = new QVBoxLayout(m_descPage);
    descLay->addWidget(FileDesc);
    descLay->addWidget(ShowDesc);
    PageControl1->addTab(m_descPage, QString());

    m_securityPage = new QWidget(PageControl1);
    UserLogon = new QCheckBox(m_securityPage);
    UserLogon->setObjectName(QStringLiteral("UserLogon"));
    LogFromList = new QCheckBox(m_securityPage);
    LogFromList->setObjectName(QStringLiteral("LogFromList"));

    CoderGrid = new QTableWidget(0, 5, m_securityPage);
    CoderGrid->setObjectName(QStringLiteral("CoderGrid"));
    CoderGrid->horizontalHeader()->hide();
    CoderGrid->verticalHeader()->hide();
    CoderGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CoderGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CoderGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CoderGrid->setShowGrid(false);
    CoderGrid->setColumnWidth(MarkColumn, 14);
    CoderGrid->setColumnWidth(NameColumn, 150);
    CoderGrid->hideColumn(PasswordColumn);
    CoderGrid->hideColumn(RightsColumn);
    CoderGrid->hideColumn(ColourColumn);
    CoderGrid->horizontalHeader()->setStretchLastSection(false);
    CoderGrid->setMinimumWidth(180);

    Add = new QPushButton(m_securityPage);
    Add->setObjectName(QStringLiteral("Add"));
    Button1 = new QPushButton(m_securityPage);
    Button1->setObjectName(QStringLiteral("Button1"));
    DeleteBtn = new QPushButton(m_securityPage);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    SetAdminBtn = new QPushButton(m_securityPage);
    SetAdminBtn->setObjectName(QStringLiteral("SetAdminBtn"));
    auto *rowButtons = new QVBoxLayout;
    for (QPushButton *b : {Add, Button1, DeleteBtn, SetAdminBtn}) {
        b->setAutoDefault(false);
        rowButtons->addWidget(b);
    }
    rowButtons->addStretch();

    GroupBox1 = new QGroupBox(m_securityPage);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *optLay = new QVBoxLayout(GroupBox1);
    // Builds one checkbox per rights option. Option[k] stands for rights position k + 2, because
    // position 1 of the rights text is the administrator mark.
    for (int k = 0; k < RightsOptionCount; ++k) {
        Option[k] = new QCheckBox(GroupBox1);
        Option[k]->setObjectName(QStringLiteral("Option%1").arg(k + 1));
        optLay->addWidget(Option[k]);
        // The m_showingUser guard keeps ShowUserInfo's own setChecked calls from being written
        // back into the model as if the user had made a change.
        connect(Option[k], &QCheckBox::toggled, this, [this] {
            if (!m_showingUser)
                SaveCoderInfo();
        });
    }
    Option[10]->hide(); // positions 12 and 13 are reserved: kept, not shown
    Option[11]->hide();
    optLay->addStretch();

    auto *listLay = new QHBoxLayout;
    listLay->addWidget(CoderGrid, 1);
    listLay->addLayout(rowButtons);
    auto *leftLay = new QVBoxLayout;
    leftLay->addWidget(UserLogon);
    leftLay->addWidget(LogFromList);
    leftLay->addLayout(listLay, 1);
    auto *secLay = new QHBoxLayout(m_securityPage);
    secLay->addLayout(leftLay, 1);
    secLay->addWidget(GroupBox1);
    PageControl1->addTab(m_securityPage, QString());

    auto *buttons =
        MakeOkCancelRow(this, OkBtn, QStringLiteral("OkBtn"), CancelBtn, QStringLiteral("CancelBtn"));
    OkBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    lay->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, &TProjectProp::SaveProperties);
    connect(Add, &QPushButton::clicked, this, &TProjectProp::AddClick);
    connect(Button1, &QPushButton::clicked, this, &TProjectProp::Button1Click);
    connect(DeleteBtn, &QPushButton::clicked, this, &TProjectProp::DeleteBtnClick);
    connect(SetAdminBtn, &QPushButton::clicked, this, &TProjectProp::SetAdminBtnClick);
    connect(CoderGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { CoderGridSelectCell(row); });

    retranslateUi();
    // FormCreate runs through RunGuarded. m_model was already given a default model above, so it
    // is not null even if FormCreate stops before it replaces the model.
    RunGuarded(QStringLiteral("ProjectPro"), QStringLiteral("FormCreate"), [this] { FormCreate(); });
}

TProjectProp::~TProjectProp() = default;

void TProjectProp::FormCreate()
{
    // The model built in the constructor is replaced here by one made from ReadSecuritySettings.
    // The grid is then filled and the first coder is selected, if there is one.
    m_model = std::make_unique<ProjectProperties>(ReadSecuritySettings());
    PageControl1->setCurrentIndex(0);
    fillGrid();
    selectRow(0);
}

void TProjectProp::retranslateUi()
{
    setWindowTitle(tr("Project properties"));
    PageControl1->setTabText(0, tr("Description"));
    PageControl1->setTabText(1, tr("Security/Multi-Users"));
    ShowDesc->setText(tr("Snow description upon opening"));
    UserLogon->setText(tr("Users must log"));
    LogFromList->setText(tr("Select from user list"));
    Add->setText(tr("Add"));
    Button1->setText(tr("Edit"));
    DeleteBtn->setText(tr("Delete"));
    SetAdminBtn->setText(tr("Set as admin"));
    GroupBox1->setTitle(tr("Available features:"));
    // The two reserved entries are empty strings; they get empty text and no translation lookup.
    // In every other caption, "&&" shows a single "&" instead of marking a shortcut key.
    for (int k = 0; k < RightsOptionCount; ++k)
        Option[k]->setText(*OptionCaptions[k] ? tr(OptionCaptions[k]) : QString()); // "&&" shows one "&"
    OkBtn->setText(tr("Ok"));
    CancelBtn->setText(tr("Cancel"));
}

void TProjectProp::changeEvent(QEvent *event)
{
    // Sets all texts again when the language changes at run time.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TProjectProp::LoadProperties(const QString &lpjPath)
{
    // An empty path means the settings file of the open project, and the same rule is used again
    // when saving. The path is kept so that SaveProperties writes to the file it read.
    m_lpjPath = lpjPath.isEmpty() ? ProjectCompanion(QStringLiteral("lpj")) : lpjPath;
    m_model->load(m_lpjPath);
    // CRLF line ends are turned into LF before the text is shown in the plain-text editor.
    FileDesc->setPlainText(QString(m_model->description).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    ShowDesc->setChecked(m_model->showDescription);
    UserLogon->setChecked(m_model->userLogon);
    LogFromList->setChecked(m_model->logFromList);
    fillGrid();
    selectRow(0);
}

void TProjectProp::fillGrid()
{
    // Signals are blocked so that changing the row count does not fire currentCellChanged into
    // CoderGridSelectCell halfway through the rebuild.
    const QSignalBlocker block(CoderGrid);
    CoderGrid->setRowCount(m_model->rowCount());
    QFont markFont(QStringLiteral("Courier New"));
    markFont.setStyleHint(QFont::TypeWriter);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const CoderEntry &e = m_model->row(r);
        // A coder is an administrator when the rights text starts with '1'. Such rows get a "*"
        // mark and bold red text in both visible columns.
        const bool admin = e.rights.startsWith(QLatin1Char('1'));
        auto *mark = new QTableWidgetItem(admin ? QStringLiteral("*") : QString());
        mark->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mark->setFont(markFont);
        auto *name = new QTableWidgetItem(e.name);
        for (QTableWidgetItem *item : {mark, name}) {
            if (admin) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                item->setForeground(Qt::red);
            }
        }
        CoderGrid->setItem(r, MarkColumn, mark);
        CoderGrid->setItem(r, NameColumn, name);
        CoderGrid->setItem(r, PasswordColumn, new QTableWidgetItem()); // passwords are never shown
        // The hidden rights column copies the model's rights text so that callers can read it from
        // the grid after the dialog closes.
        CoderGrid->setItem(r, RightsColumn, new QTableWidgetItem(e.rights));
        CoderGrid->setItem(r, ColourColumn, new QTableWidgetItem(e.colour));
    }
}

void TProjectProp::selectRow(int row)
{
    if (m_model->rowCount() == 0)
        return;
    // The row is clamped to the rows that exist. For example, after the last of three rows (row 2)
    // is deleted, two rows remain and row 2 becomes row 1. A row of -1, as AddClick can pass on an
    // empty list, becomes row 0.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    {
        // The grid's signal is blocked and CoderGridSelectCell is called directly below. This way
        // the row is shown exactly once, even when the current cell did not change.
        const QSignalBlocker block(CoderGrid);
        CoderGrid->setCurrentCell(row, NameColumn);
    }
    CoderGridSelectCell(row);
}

void TProjectProp::CoderGridSelectCell(int row)
{
    // currentCellChanged can report -1 (for example while the grid is cleared), so rows outside
    // the model are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_model->setCurrentRow(row);
    ShowUserInfo(row);
    // The model decides whether the selected coder may be deleted or made administrator.
    DeleteBtn->setEnabled(m_model->canDelete(row));
    SetAdminBtn->setEnabled(m_model->canSetAdmin(row));
}

void TProjectProp::ShowUserInfo(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_showingUser = true;
    const QString rights = m_model->row(row).rights;
    // Option[k - 1] shows rights position k + 1, which skips the administrator mark at position 1.
    for (int k = 1; k <= RightsOptionCount; ++k)
        Option[k - 1]->setChecked(HasRight(rights, k + 1));
    // The guard is cleared before Updatebuttons, so only the setChecked calls above are kept from
    // saving.
    m_showingUser = false;
    Updatebuttons();
}

std::array<bool, RightsOptionCount> TProjectProp::boxes() const
{
    std::array<bool, RightsOptionCount> b{};
    for (int k = 0; k < RightsOptionCount; ++k)
        b[k] = Option[k]->isChecked();
    return b;
}

void TProjectProp::Updatebuttons()
{
    // From the boxes as they stand: "x" at position 1 is a placeholder for the administrator mark.
    QString shown = QStringLiteral("x");
    // Builds the rights text from the checkboxes in their current state. For example, only the
    // first box checked gives "x10000000000000": the placeholder plus one digit per option.
    for (bool b : boxes())
        shown += b ? QLatin1Char('1') : QLatin1Char('0');
    for (int k = 1; k <= RightsOptionCount; ++k)
        Option[k - 1]->setEnabled(RightsOptionEnabled(k, shown));
}

void TProjectProp::SaveCoderInfo()
{
    // Updatebuttons runs first, so the enabled states follow the box that was just toggled, even
    // when no row is current.
    Updatebuttons();
    const int row = m_model->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_model->setOptions(boxes());
    // The hidden grid column is kept in step with the model's new rights text.
    CoderGrid->item(row, RightsColumn)->setText(m_model->row(row).rights);
}

void TProjectProp::AddClick()
{
    TNewUserDlg dlg(this);
    // Passes -1 for a new user, where Button1Click passes the row being edited.
    dlg.setOtherNames(m_model->otherNames(-1));
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The current row is remembered before adding, because fillGrid rebuilds the grid and the
    // selection is then restored by row number.
    const int current = m_model->currentRow();
    m_model->addUser(dlg.UserName->text(), dlg.password(), QString::number(dlg.colour()));
    fillGrid();
    selectRow(current);
}

void TProjectProp::Button1Click()
{
    const int row = m_model->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const CoderEntry &e = m_model->row(row);
    int colour = 0;
    // If the stored colour cannot be read, an error is shown and the edit dialog is not opened.
    if (!ReadCoderColour(e, colour)) {
        ShowErrorBox(tr("Cell does not contain integer value"));
        return;
    }
    TNewUserDlg dlg(this);
    dlg.setOtherNames(m_model->otherNames(row));
    // The dialog is told only whether a password is set, never the password itself.
    dlg.setUser(e.name, !e.password.isEmpty(), colour);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // When the password was not changed, nullopt is passed so the model keeps the old one.
    m_model->editUser(row, dlg.UserName->text(),
                      dlg.passwordChanged() ? std::optional<QString>(dlg.password()) : std::nullopt,
                      QString::number(dlg.colour()));
    fillGrid();
    selectRow(row);
}

void TProjectProp::DeleteBtnClick()
{
    const int row = m_model->currentRow();
    // A false result from the model (for example a row it refuses to delete) leaves the grid as it
    // is. Otherwise selectRow(row) clamps to the new last row if the deleted row was the last one.
    if (!m_model->deleteUser(row))
        return;
    fillGrid();
    selectRow(row);
}

void TProjectProp::SetAdminBtnClick()
{
    const int row = m_model->currentRow();
    if (!m_model->setAdmin(row))
        return;
    fillGrid();
    selectRow(row);
}

void TProjectProp::SaveProperties()
{
    // The boxes of the current coder are stored into the model before the model is saved.
    SaveCoderInfo();
    m_model->description = FileDesc->toPlainText();
    m_model->showDescription = ShowDesc->isChecked();
    m_model->userLogon = UserLogon->isChecked();
    m_model->logFromList = LogFromList->isChecked();
    try {
        m_model->save(m_lpjPath.isEmpty() ? ProjectCompanion(QStringLiteral("lpj")) : m_lpjPath);
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        // If the save fails, accept is not reached, so the dialog stays open and the user's edits
        // are kept.
        return; // the window stays open with its contents
    }
    accept();
}

} // namespace corvanel
