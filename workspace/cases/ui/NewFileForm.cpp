/*
 * Defines variables, either for a blank project or as fields to add to the open project, plus a
 * value editor for nominal and ordinal variables. TNewFileForm keeps its definitions in m_rows,
 * and fillGrid rewrites the grid from m_rows after every change, so the grid is only a view of it.
 * The entry fields describe one variable: Add checks it and appends a row, and Edit opens
 * TValueEditForm to set the value texts or a link to another variable. The enabled state of the
 * buttons is worked out again through DataTypeChange, varNameChange and UpdateButton. Create
 * branches on the global NewProjectMode: either it writes new project files and opens them through
 * OpenNewProjectHook, or it adds the fields to the open table.
 */
#include "workspace/cases/ui/NewFileForm.h"

#include "platform/text/AppError.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/Prompts.h"
#include "store/base/ui/DialogButtons.h"
#include "store/base/ui/FormState.h"
#include "store/project/CurrentProject.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace corvanel
{

// Set by TNewDlg before it opens this form; read by the value editor, the name check in Add and
// the branch in Create.
bool NewProjectMode = false;

// The default hook opens the file only when the project has a view; callers check that the hook is
// set before they call it.
std::function<void(const QString &dataFile)> OpenNewProjectHook = [](const QString &dataFile) {
    if (CurrentProject::instance().hasView())
        CurrentProject::instance().Open(dataFile);
};

namespace
{

// The name field: upper case, at most 10 characters, a letter or "_" first, then also digits.
class VariableNameValidator : public QValidator
{
  public:
    using QValidator::QValidator;
    // The input is upper-cased in place, so "ab_1" is shown as "AB_1". Each character is checked
    // together with its position, which lets the first character be held to a different rule.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        if (input.size() > 10)
            return Invalid;
        for (int i = 0; i < input.size(); ++i)
            if (!AcceptVariableNameChar(input.at(i), i))
                return Invalid;
        return Acceptable;
    }
};

} // namespace

// ---------------------------------------------------------------- value editor

TValueEditForm::TValueEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ValueEditForm"));
    auto *layout = new QVBoxLayout(this);
    auto *linkRow = new QHBoxLayout;
    auto *linkLabel = new QLabel(this);
    linkLabel->setObjectName(QStringLiteral("Label1"));
    LinkTo = new QComboBox(this);
    LinkTo->setObjectName(QStringLiteral("LinkTo"));
    linkRow->addWidget(linkLabel);
    linkRow->addWidget(LinkTo, 1);
    layout->addLayout(linkRow);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Without wrapping, each line of the memo is one value text.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1, 1);
    layout->addLayout(
        MakeOkCancelRow(this, OkBtn, QStringLiteral("OkBtn"), CancelBtn, QStringLiteral("CancelBtn")));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TValueEditForm::ElGraphicButton1Click);
    connect(LinkTo, &QComboBox::currentIndexChanged, this, &TValueEditForm::LinkToChange);
    retranslateUi();
    resize(320, 300);
}

void TValueEditForm::retranslateUi()
{
    setWindowTitle(tr("Value editor"));
    findChild<QLabel *>(QStringLiteral("Label1"))->setText(tr("Link to values in:"));
    OkBtn->setText(tr("OK"));
    CancelBtn->setText(tr("Cancel"));
    if (LinkTo->count() > 0)
        LinkTo->setItemText(0, tr("<none>"));
}

void TValueEditForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TValueEditForm::FormActivate(const std::vector<VariableDefinitionRow> &rows, const QString &linkToVar,
                                  const QStringList &values)
{
    m_rows = rows;
    m_values = values;
    // The blocker keeps LinkToChange from running while the list is refilled; it is called once,
    // on its own, further down.
    const QSignalBlocker block(LinkTo);
    LinkTo->clear();
    LinkTo->addItem(tr("<none>"));
    LinkTo->addItems(ValueLinkCandidates(rows, !NewProjectMode));
    LinkTo->setCurrentIndex(0);
    if (!linkToVar.isEmpty()) {
        const int i = LinkTo->findText(linkToVar, Qt::MatchExactly);
        // findText gives -1 when the name is not found; the test also skips index 0, so only a
        // real candidate becomes the link.
        if (i > 0)
            LinkTo->setCurrentIndex(i);
    }
    Memo1->setPlainText(values.join(QLatin1Char('\n')));
    // With a link chosen, LinkToChange replaces the memo with the linked texts and makes it
    // read-only.
    LinkToChange();
    if (LinkTo->currentIndex() <= 0)
        Memo1->setPlainText(values.join(QLatin1Char('\n')));
}

void TValueEditForm::LinkToChange()
{
    const bool none = LinkTo->currentIndex() <= 0;
    Memo1->setReadOnly(!none);
    QPalette pal = Memo1->palette();
    // An editable memo gets a white base and a linked one the window's button colour, so the user
    // can see it is read-only.
    pal.setColor(QPalette::Base, none ? QColor(Qt::white) : palette().color(QPalette::Button));
    Memo1->setPalette(pal);
    if (!none)
        Memo1->setPlainText(
            LinkedValueTexts(LinkTo->currentText(), m_rows, !NewProjectMode).join(QLatin1Char('\n')));
}

void TValueEditForm::ElGraphicButton1Click()
{
    // The labels go to the project's value-label file, which holds cp1252 only.
    const QString refused = cp1252::unencodableCharacters(ValueTexts().join(QLatin1Char('\n')));
    if (!refused.isEmpty()) {
        Prompts::instance().messageBox(
            tr("The project file cannot store these characters: %1\nPlease replace them.").arg(refused));
        Memo1->setFocus();
        return;
    }
    accept();
}

QString TValueEditForm::ChosenLink() const
{
    return LinkTo->currentIndex() <= 0 ? QString() : LinkTo->currentText();
}

QStringList TValueEditForm::ValueTexts() const
{
    return CleanValueLines(Memo1->toPlainText().split(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- variable definitions

TNewFileForm::TNewFileForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewFileForm"));
    auto *layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    varName = new QLineEdit(GroupBox1);
    varName->setObjectName(QStringLiteral("varName"));
    varName->setMaxLength(10);
    // The validator is parented to the field, so it goes away with the field.
    varName->setValidator(new VariableNameValidator(varName));
    varDesc = new QLineEdit(GroupBox1);
    varDesc->setObjectName(QStringLiteral("varDesc"));
    DataType = new QComboBox(GroupBox1);
    DataType->setObjectName(QStringLiteral("DataType"));
    // Six empty items whose texts retranslateUi sets; their order must match NewVariableType,
    // because the current index is cast to it.
    DataType->addItems({QString(), QString(), QString(), QString(), QString(), QString()});
    // No type is chosen at first, so Add stays disabled until the user picks one.
    DataType->setCurrentIndex(-1);
    isInteger = new QRadioButton(GroupBox1);
    isInteger->setObjectName(QStringLiteral("isInteger"));
    isInteger->setChecked(true);
    isFloat = new QRadioButton(GroupBox1);
    isFloat->setObjectName(QStringLiteral("isFloat"));
    DecLabel = label("DecLabel");
    VarNbDec = new QSpinBox(GroupBox1);
    VarNbDec->setObjectName(QStringLiteral("VarNbDec"));
    VarNbDec->setRange(0, 8);
    VarNbDec->setValue(2);
    LenLabel = label("LenLabel");
    StringLen = new QSpinBox(GroupBox1);
    StringLen->setObjectName(QStringLiteral("StringLen"));
    StringLen->setRange(1, 255);
    StringLen->setValue(10);
    ValuesLabel = label("ValuesLabel");
    ValueList = new QComboBox(GroupBox1);
    ValueList->setObjectName(QStringLiteral("ValueList"));
    EditBtn = new QPushButton(GroupBox1);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));

    grid->addWidget(label("NameLabel"), 0, 0);
    grid->addWidget(varName, 0, 1);
    grid->addWidget(label("DescLabel"), 1, 0);
    grid->addWidget(varDesc, 1, 1, 1, 3);
    grid->addWidget(label("TypeLabel"), 2, 0);
    grid->addWidget(DataType, 2, 1);
    grid->addWidget(isInteger, 3, 1);
    grid->addWidget(isFloat, 3, 2);
    grid->addWidget(DecLabel, 4, 1);
    grid->addWidget(VarNbDec, 4, 2);
    grid->addWidget(LenLabel, 5, 1);
    grid->addWidget(StringLen, 5, 2);
    grid->addWidget(ValuesLabel, 6, 1);
    grid->addWidget(ValueList, 6, 2);
    grid->addWidget(EditBtn, 6, 3);
    layout->addWidget(GroupBox1);

    auto *rowButtons = new QHBoxLayout;
    auto button = [this, rowButtons](QPushButton *&b, const char *name) {
        b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        rowButtons->addWidget(b);
    };
    button(AddBtn, "AddBtn");
    button(RemoveBtn, "RemoveBtn");
    button(UpBtn, "UpBtn");
    button(DownBtn, "DownBtn");
    rowButtons->addStretch(1);
    layout->addLayout(rowButtons);

    VarGrid = new QTableWidget(0, 4, this);
    VarGrid->setObjectName(QStringLiteral("VarGrid"));
    VarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    VarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    VarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VarGrid->verticalHeader()->hide();
    VarGrid->horizontalHeader()->setStretchLastSection(true);
    // The fourth column holds each row's extra text and is never shown.
    VarGrid->setColumnHidden(3, true);
    VarGrid->setColumnWidth(0, 110);
    VarGrid->setColumnWidth(1, 140);
    layout->addWidget(VarGrid, 1);

    layout->addLayout(
        MakeOkCancelRow(this, CreateBtn, QStringLiteral("CreateBtn"), BitBtn2, QStringLiteral("BitBtn2")));

    connect(DataType, &QComboBox::currentIndexChanged, this, &TNewFileForm::DataTypeChange);
    connect(isInteger, &QRadioButton::toggled, this, &TNewFileForm::DataTypeChange);
    connect(isFloat, &QRadioButton::toggled, this, &TNewFileForm::DataTypeChange);
    connect(varName, &QLineEdit::textChanged, this, &TNewFileForm::varNameChange);
    // A change of the chosen value runs the enable check again, since a nominal variable needs
    // one.
    connect(ValueList, &QComboBox::currentIndexChanged, this, &TNewFileForm::varNameChange);
    connect(AddBtn, &QPushButton::clicked, this, &TNewFileForm::AddVarBtnClick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TNewFileForm::RemoveBtnClick);
    connect(UpBtn, &QPushButton::clicked, this, &TNewFileForm::UpBtnClick);
    connect(DownBtn, &QPushButton::clicked, this, &TNewFileForm::DownBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TNewFileForm::EditBtnClick);
    connect(CreateBtn, &QPushButton::clicked, this, &TNewFileForm::CreateBtnClick);
    connect(VarGrid, &QTableWidget::itemSelectionChanged, this, &TNewFileForm::UpdateButtons);

    LinkToVar.clear(); // FormCreate
    retranslateUi();
    // With no type chosen, every type-specific control is hidden and Add is disabled.
    DataTypeChange();
    resize(560, 480);
}

TNewFileForm::~TNewFileForm() = default;

void TNewFileForm::retranslateUi()
{
    setWindowTitle(tr("Variable definitions"));
    GroupBox1->setTitle(tr("Identification:"));
    findChild<QLabel *>(QStringLiteral("NameLabel"))->setText(tr("Variable name:"));
    findChild<QLabel *>(QStringLiteral("DescLabel"))->setText(tr("Description:"));
    findChild<QLabel *>(QStringLiteral("TypeLabel"))->setText(tr("Data type:"));
    const QStringList types = {tr("Nominal/Ordinal"), tr("Numeric"),      tr("Date"),
                               tr("Boolean"),         tr("Short string"), tr("Document")};
    // Sets the texts of the six items by index, so the constructor must have added them first.
    for (int i = 0; i < types.size(); ++i)
        DataType->setItemText(i, types.at(i));
    isInteger->setText(tr("Integer"));
    isFloat->setText(tr("Floating point"));
    DecLabel->setText(tr("Number of decimals:"));
    LenLabel->setText(tr("Length:"));
    ValuesLabel->setText(tr("Values:"));
    EditBtn->setText(tr("Edit..."));
    AddBtn->setText(tr("Add"));
    RemoveBtn->setText(tr("Remove"));
    UpBtn->setText(tr("Up"));
    DownBtn->setText(tr("Down"));
    CreateBtn->setText(tr("Create"));
    BitBtn2->setText(tr("Cancel"));
    VarGrid->setHorizontalHeaderLabels({tr("Name"), tr("Type"), tr("Description"), QString()});
}

void TNewFileForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TNewFileForm::showEvent(QShowEvent *event)
{
    RestoreFormState(this);
    // Hidden again after the restored state, so the fourth column stays hidden whatever was saved.
    VarGrid->setColumnHidden(3, true);
    QDialog::showEvent(event);
}

void TNewFileForm::hideEvent(QHideEvent *event)
{
    SaveFormState(this);
    QDialog::hideEvent(event);
}

int TNewFileForm::selectedRow() const
{
    // With single selection, the first selected row is the only one; -1 means none is selected.
    const auto rows = VarGrid->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TNewFileForm::selectRow(int row)
{
    // An out-of-range row, such as -1 after the last row was removed, selects nothing, but the
    // buttons are still updated.
    if (row >= 0 && row < VarGrid->rowCount())
        VarGrid->selectRow(row);
    UpdateButtons();
}

void TNewFileForm::fillGrid()
{
    // The blocker stops itemSelectionChanged from running UpdateButtons in the middle of the
    // rebuild.
    const QSignalBlocker block(VarGrid);
    VarGrid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const VariableDefinitionRow &row = m_rows[std::size_t(r)];
        const QStringList cells = {row.name, row.typeText, row.description, row.extra};
        for (int c = 0; c < 4; ++c)
            VarGrid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
}

void TNewFileForm::DataTypeChange()
{
    // The index is -1 when no type is chosen, so every type test below is guarded by chosen.
    const auto type = NewVariableType(DataType->currentIndex());
    const bool chosen = DataType->currentIndex() >= 0;
    const bool numeric = chosen && type == NewVariableType::Numeric;
    const bool nominal = chosen && type == NewVariableType::NominalOrdinal;
    const bool text = chosen && type == NewVariableType::ShortString;
    isInteger->setVisible(numeric);
    isFloat->setVisible(numeric);
    // The decimals are shown only for a floating-point numeric variable.
    DecLabel->setVisible(numeric && isFloat->isChecked());
    VarNbDec->setVisible(numeric && isFloat->isChecked());
    ValuesLabel->setVisible(nominal);
    ValueList->setVisible(nominal);
    EditBtn->setVisible(nominal);
    LenLabel->setVisible(text);
    StringLen->setVisible(text);
    varNameChange();
}

void TNewFileForm::varNameChange()
{
    bool can = !varName->text().isEmpty() && DataType->currentIndex() >= 0;
    if (can && NewVariableType(DataType->currentIndex()) == NewVariableType::NominalOrdinal)
        can = ValueList->currentIndex() >= 0;
    AddBtn->setEnabled(can);
    RemoveBtn->setEnabled(!m_rows.empty());
    UpdateButton(selectedRow());
}

void TNewFileForm::UpdateButton(int row)
{
    const int count = int(m_rows.size());
    // With 3 rows, Down is enabled for rows 0 and 1 and Up for rows 1 and 2.
    DownBtn->setEnabled(row >= 0 && row < count - 1);
    UpBtn->setEnabled(row > 0 && row < count);
    // Remove and Create are enabled only when there is a first row and it has a name.
    const bool any = count > 0 && !m_rows.front().name.isEmpty();
    RemoveBtn->setEnabled(any);
    CreateBtn->setEnabled(any);
}

void TNewFileForm::UpdateButtons()
{
    UpdateButton(selectedRow());
}

VariableDefinitionEntry TNewFileForm::currentEntry() const
{
    VariableDefinitionEntry e;
    e.name = varName->text().toUpper();
    e.description = varDesc->text();
    e.type = NewVariableType(DataType->currentIndex());
    e.isFloat = isFloat->isChecked();
    e.decimals = VarNbDec->value();
    e.length = StringLen->value();
    // The values and the link come from the last accepted Edit, not from the fields on screen.
    e.values = m_values;
    e.linkToVar = LinkToVar;
    return e;
}

void TNewFileForm::AddVarBtnClick()
{
    if (DataType->currentIndex() < 0 || varName->text().isEmpty())
        return;
    const VariableDefinitionEntry entry = currentEntry();
    // When adding to an open project, the new name is also checked against the fields of the open
    // table; a new project checks only against the rows.
    const QStringList fields = NewProjectMode || !DM.Table1.isOpen() ? QStringList() : DM.Table1.fieldNames();
    const QString refusal = CheckNewVariableName(entry.name, m_rows, fields);
    if (!refusal.isEmpty()) {
        Prompts::instance().messageBox(refusal);
        return;
    }
    // The description goes to the project's dictionary, which holds cp1252 only.
    const QString refused = cp1252::unencodableCharacters(entry.description);
    if (!refused.isEmpty()) {
        // The translation context of the value editor is used, so both windows share one
        // translated message.
        Prompts::instance().messageBox(
            QCoreApplication::translate(
                "corvanel::TValueEditForm",
                "The project file cannot store these characters: %1\nPlease replace them.")
                .arg(refused));
        varDesc->setFocus();
        return;
    }
    m_rows.push_back(MakeDefinitionRow(entry));
    fillGrid();
    ClearEntry();
    varName->setFocus();
    // The row just added, the last one, becomes the selection.
    selectRow(int(m_rows.size()) - 1);
}

void TNewFileForm::ClearEntry()
{
    varName->clear();
    varDesc->clear();
    // When no type was chosen before, setting -1 is no change and emits no signal, which is why
    // DataTypeChange is called at the end.
    DataType->setCurrentIndex(-1);
    ValueList->clear();
    m_values.clear();
    LinkToVar.clear();
    DataTypeChange();
}

void TNewFileForm::RemoveBtnClick()
{
    const int row = selectedRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows.erase(m_rows.begin() + row);
    fillGrid();
    // Removing row 2 of 3 selects the new row 1; removing the only row gives -1, so nothing is
    // selected.
    selectRow(std::min(row, int(m_rows.size()) - 1));
    varNameChange();
}

void TNewFileForm::UpBtnClick()
{
    const int row = selectedRow();
    if (row <= 0 || row >= int(m_rows.size()))
        return;
    // After the swap the grid is rebuilt and the moved row selected again, so repeated clicks keep
    // moving the same variable.
    std::swap(m_rows[std::size_t(row)], m_rows[std::size_t(row - 1)]);
    fillGrid();
    selectRow(row - 1);
}

void TNewFileForm::DownBtnClick()
{
    const int row = selectedRow();
    if (row < 0 || row >= int(m_rows.size()) - 1)
        return;
    std::swap(m_rows[std::size_t(row)], m_rows[std::size_t(row + 1)]);
    fillGrid();
    selectRow(row + 1);
}

void TNewFileForm::EditBtnClick()
{
    TValueEditForm editor(this);
    // The editor gets copies of the current rows, link and values; a cancel changes nothing here.
    editor.FormActivate(m_rows, LinkToVar, m_values);
    if (editor.exec() != QDialog::Accepted)
        return;
    m_values = editor.ValueTexts();
    LinkToVar = editor.ChosenLink();
    {
        const QSignalBlocker block(ValueList);
        ValueList->clear();
        ValueList->addItems(m_values);
    }
    // Setting the index outside the blocker runs varNameChange, so Add is enabled as soon as there
    // is a value.
    ValueList->setCurrentIndex(ValueList->count() > 0 ? 0 : -1);
    if (!LinkToVar.isEmpty() && ValueList->count() == 0) {
        // A link with no texts to show still counts as a choice of values.
        ValueList->addItem(QLatin1Char('@') + LinkToVar);
        ValueList->setCurrentIndex(0);
    }
    // Runs the visibility and enable checks again for the new values.
    DataTypeChange();
}

void TNewFileForm::ClearData()
{
    m_rows.clear();
    fillGrid();
    ClearEntry();
}

void TNewFileForm::CreateBtnClick()
{
    // Create is disabled with no rows, but an empty list is still refused here.
    if (m_rows.empty())
        return;
    if (NewProjectMode)
        createNewProject();
    else
        addToOpenProject();
}

void TNewFileForm::createNewProject()
{
    const QString chosen =
        Prompts::instance().saveFileName(tr("Save"), ProjectFolder, tr("Corvanel file (*.lpj *.LPJ)"));
    if (chosen.isEmpty()) {
        // TNewDlg::CreateNewBtn treats this accept like a created project and closes too.
        accept(); // nothing is created
        return;
    }
    const QString dataFile = NewProjectDataFile(chosen);
    // A replacement that a stopped program left in that folder is settled before its files are
    // looked at.
    RecoverProjectStaging(QFileInfo(dataFile).absolutePath());
    // The question names the folder and base name plus ".DBF", for example "/p/survey.DBF already
    // exists."
    if (QFileInfo::exists(dataFile) &&
        !ConfirmYesNo(QFileInfo(dataFile).absolutePath() + QLatin1Char('/') +
                      QFileInfo(dataFile).completeBaseName() +
                      tr(".DBF already exists.  Do you want to overwrite it?")))
        return;
    // The copy is what gets written and applied, so events processed during the progress callback
    // cannot change it.
    const std::vector<VariableDefinitionRow> rows = m_rows;
    try {
        // Called for each row: it shows the row number as progress and processes events, so the
        // window keeps repainting.
        CreateBlankProjectFiles(dataFile, rows, [](int row) {
            SetProgressAnalysis(QString::number(row));
            QCoreApplication::processEvents();
        });
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        return; // the definitions stay in the window
    }
    if (OpenNewProjectHook)
        OpenNewProjectHook(dataFile);
    // The definitions go to the dictionary only when the project that was opened is this data
    // file.
    if (QFileInfo(ProjectFileName) == QFileInfo(dataFile))
        ApplyDefinitionsToDictionary(rows);
    ClearData();
    accept();
}

void TNewFileForm::addToOpenProject()
{
    // With no open table nothing happens and the window stays open.
    if (!DM.Table1.isOpen())
        return;
    const std::vector<VariableDefinitionRow> rows = m_rows;
    try {
        // If either step throws, the error is shown and the definitions stay in the window.
        BuildFieldDefinitions(rows, [](int row) {
            SetProgressAnalysis(QString::number(row));
            QCoreApplication::processEvents();
        });
        AddFieldsToProject();
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        return;
    }
    ApplyDefinitionsToDictionary(rows);
    ClearData();
    accept();
}

} // namespace corvanel
