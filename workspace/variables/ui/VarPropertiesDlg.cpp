/*
 * Builds the variable properties editor, with a Properties page and a Values page for one variable
 * at a time. It also provides the Prev/Next stepping, renaming, and turning a memo into a document
 * variable. LoadLabels fills the widgets from VarList and resets LabelsModified. The label buttons
 * edit only the list until SaveModifications writes it back through ApplyLabelList; Edit is the
 * exception and changes the label lines at once. Changes to the table structure run through
 * changeStructure, which reopens the table and returns to the current record.
 */
#include "workspace/variables/ui/VarPropertiesDlg.h"

#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/MainState.h"
#include "workspace/variables/VariableEdits.h"
#include "workspace/variables/ui/SetNameDlg.h"

#include "store/base/ui/LanguageTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace corvanel
{

namespace
{

QString typeText(const VariableInfo &v, bool hasLabels)
{
    // An integer field is shown as Nominal/Ordinal when hasLabels is true, which is when the
    // Values page is shown.
    switch (FieldType(v.FieldType)) {
    case FieldType::String:
        return TVarPropertiesDlg::tr("String");
    case FieldType::SmallInt:
    case FieldType::Integer:
        return hasLabels ? TVarPropertiesDlg::tr("Nominal/Ordinal") : TVarPropertiesDlg::tr("Integer");
    case FieldType::Boolean:
        return TVarPropertiesDlg::tr("Boolean");
    case FieldType::Float:
        return TVarPropertiesDlg::tr("Floating point");
    case FieldType::Date:
    case FieldType::DateTime:
        return TVarPropertiesDlg::tr("Date");
    case FieldType::Blob:
        return TVarPropertiesDlg::tr("Document");
    case FieldType::Memo:
        return TVarPropertiesDlg::tr("Plain text");
    default:
        return TVarPropertiesDlg::tr("Unknown");
    }
}

// Runs a change of the table's structure: the record remembered, the table reopened by the main
// window, then back to the record and the case shown again, also after a failure.
void changeStructure(const std::function<void()> &change)
{
    DbfTable &t = DM.Table1;
    // The record number is taken before the change, because a restructure and reopen lose the
    // current position.
    const int remembered = t.recNo();
    if (Main)
        Main->PostDocument();
    std::exception_ptr failure;
    GridLoading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A failure of the change is kept, not thrown yet, so that the table is still reopened and
        // the cursor restored.
        change();
    } catch (...) {
        failure = std::current_exception();
    }
    QApplication::restoreOverrideCursor();
    try {
        if (Main)
            Main->ReopenDataFile();
        else if (!t.isOpen())
            t.open();
    } catch (...) {
        // A reopen failure is kept only when the change itself did not fail, so the first error is
        // the one rethrown.
        if (!failure)
            failure = std::current_exception();
    }
    GridLoading = false;
    try {
        // The record is returned to only when it still exists. For example, with record 12
        // remembered and 10 records after the change, the table stays where it is. Errors while
        // moving or re-reading are swallowed.
        if (t.isOpen() && remembered > 0 && remembered <= t.recordCount()) {
            if (Main)
                Main->MoveToRecord(remembered);
            else
                t.go(remembered);
        }
        if (Main)
            Main->ReadRecord(true);
    } catch (...) {
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

TVarPropertiesDlg::TVarPropertiesDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VarPropertiesDlg"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // The two pages get no parent here. LoadLabels adds them as tabs, and QTabWidget::clear only
    // removes tabs without deleting the pages, so they are reused for each variable.
    PropertiesPage = new QWidget;
    PropertiesPage->setObjectName(QStringLiteral("PropertiesPage"));
    auto *form = new QFormLayout(PropertiesPage);
    TypeText = new QLabel(PropertiesPage);
    TypeText->setObjectName(QStringLiteral("TypeText"));
    auto *typeLabel = new QLabel(PropertiesPage);
    form->addRow(typeLabel, TypeText);
    Decimals = new QSpinBox(PropertiesPage);
    Decimals->setObjectName(QStringLiteral("Decimals"));
    // The spin box offers 0 to 8 decimals and is shown only for floating point variables.
    Decimals->setRange(0, 8);
    DecimalsLabel = new QLabel(PropertiesPage);
    auto *decRow = new QHBoxLayout;
    decRow->addWidget(Decimals);
    decRow->addWidget(DecimalsLabel);
    decRow->addStretch();
    auto *displayLabel = new QLabel(PropertiesPage);
    form->addRow(displayLabel, decRow);
    ReadOnly = new QCheckBox(PropertiesPage);
    ReadOnly->setObjectName(QStringLiteral("ReadOnly"));
    form->addRow(QString(), ReadOnly);
    ShortDesc = new QLineEdit(PropertiesPage);
    ShortDesc->setObjectName(QStringLiteral("ShortDesc"));
    auto *shortLabel = new QLabel(PropertiesPage);
    form->addRow(shortLabel, ShortDesc);
    LongDesc = new QPlainTextEdit(PropertiesPage);
    LongDesc->setObjectName(QStringLiteral("LongDesc"));
    auto *longLabel = new QLabel(PropertiesPage);
    form->addRow(longLabel, LongDesc);
    RenameBtn = new QPushButton(PropertiesPage);
    RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
    ChangeToRtfBtn = new QPushButton(PropertiesPage);
    ChangeToRtfBtn->setObjectName(QStringLiteral("ChangeToRtfBtn"));
    auto *propButtons = new QHBoxLayout;
    propButtons->addWidget(RenameBtn);
    propButtons->addWidget(ChangeToRtfBtn);
    propButtons->addStretch();
    form->addRow(QString(), propButtons);

    ValuesPage = new QWidget;
    ValuesPage->setObjectName(QStringLiteral("ValuesPage"));
    auto *values = new QVBoxLayout(ValuesPage);
    LinkList = new QComboBox(ValuesPage);
    LinkList->setObjectName(QStringLiteral("LinkList"));
    auto *linkRow = new QHBoxLayout;
    auto *linkLabel = new QLabel(ValuesPage);
    linkRow->addWidget(linkLabel);
    linkRow->addWidget(LinkList, 1);
    values->addLayout(linkRow);
    LabelList = new QListWidget(ValuesPage);
    LabelList->setObjectName(QStringLiteral("LabelList"));
    LabelList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    values->addWidget(LabelList, 1);
    ValueEdit = new QLineEdit(ValuesPage);
    ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    auto *valueRow = new QHBoxLayout;
    auto *valueLabel = new QLabel(ValuesPage);
    valueRow->addWidget(valueLabel);
    valueRow->addWidget(ValueEdit, 1);
    values->addLayout(valueRow);
    AddBtn = new QPushButton(ValuesPage);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    RemoveBtn = new QPushButton(ValuesPage);
    RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
    EditBtn = new QPushButton(ValuesPage);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    auto *labelButtons = new QHBoxLayout;
    labelButtons->addWidget(AddBtn);
    labelButtons->addWidget(RemoveBtn);
    labelButtons->addWidget(EditBtn);
    labelButtons->addStretch();
    values->addLayout(labelButtons);

    PrevBtn = new QPushButton(QStringLiteral("<"), this);
    PrevBtn->setObjectName(QStringLiteral("PrevBtn"));
    NextBtn = new QPushButton(QStringLiteral(">"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(PrevBtn);
    bottom->addWidget(NextBtn);
    bottom->addStretch();
    bottom->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(bottom);
    resize(460, 420);
    auto *texts = new LanguageTexts(this);
    texts->add([=, this] {
        typeLabel->setText(tr("Type:"));
        DecimalsLabel->setText(tr("decimals"));
        displayLabel->setText(tr("Display:"));
        ReadOnly->setText(tr("Read Only"));
        shortLabel->setText(tr("Short:"));
        longLabel->setText(tr("Long:"));
        RenameBtn->setText(tr("Rename"));
        ChangeToRtfBtn->setText(tr("Change to RTF"));
        linkLabel->setText(tr("Link to values in:"));
        valueLabel->setText(tr("Value:"));
        AddBtn->setText(tr("Add"));
        RemoveBtn->setText(tr("Remove"));
        EditBtn->setText(tr("Edit"));
        CloseBtn->setText(tr("&Close"));
        showVariableTexts();
    });

    connect(ValueEdit, &QLineEdit::textChanged, this, &TVarPropertiesDlg::updateButtons);
    connect(LabelList, &QListWidget::itemSelectionChanged, this, &TVarPropertiesDlg::updateButtons);
    connect(AddBtn, &QPushButton::clicked, this, [this] {
        // Blank text is ignored. The item is added only to the list; the labels change when
        // SaveModifications runs.
        const QString text = ValueEdit->text().trimmed();
        if (text.isEmpty())
            return;
        LabelList->addItem(text);
        ValueEdit->clear();
        LabelsModified = true;
        LogUserAction(QStringLiteral("Add value"));
    });
    connect(RemoveBtn, &QPushButton::clicked, this, [this] {
        // Deleting the selected items removes them from the list. The lines in VarList are hidden
        // only when SaveModifications runs.
        qDeleteAll(LabelList->selectedItems());
        LabelsModified = true;
        LogUserAction(QStringLiteral("Remove value"));
        updateButtons();
    });
    connect(EditBtn, &QPushButton::clicked, this, [this] {
        const QList<QListWidgetItem *> selected = LabelList->selectedItems();
        if (selected.size() != 1)
            return;
        const QString old = selected.front()->text();
        QString text = old;
        if (!Prompts::instance().inputText(tr("Edit label"), tr("Label:"), text))
            return;
        // Unlike Add and Remove, this rewrites the label lines of LabelsVarIndex in VarList at
        // once. The list item is renamed to match.
        EditLabelText(LabelsVarIndex, old, text);
        selected.front()->setText(text);
        LabelsModified = true;
        LogUserAction(QStringLiteral("edit value"));
    });
    connect(LinkList, &QComboBox::currentIndexChanged, this, &TVarPropertiesDlg::linkChanged);
    connect(Decimals, &QSpinBox::valueChanged, this, [this](int value) {
        // Changes made while LoadLabels fills the box are ignored. A user change is written
        // straight into VarList, and the record is re-read so the new number of decimals is shown.
        if (m_loading || EditedVarIndex < 0 || EditedVarIndex >= VarList.size())
            return;
        VarList[EditedVarIndex]->Decimals = value;
        if (Main)
            Main->ReadRecord(false);
    });
    connect(PrevBtn, &QPushButton::clicked, this, [this] { step(-1); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { step(1); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("VarPropertiesDlg"), QStringLiteral("CloseBtnClick"),
                   [this] { SaveModifications(); });
        accept();
    });
    connect(RenameBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("VarPropertiesDlg"), QStringLiteral("RenameBtnClick"),
                   [this] { RenameClick(); });
    });
    connect(ChangeToRtfBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("VarPropertiesDlg"), QStringLiteral("ChangeToRtfClick"),
                   [this] { ChangeToRtfClick(); });
    });
}

void TVarPropertiesDlg::LoadLabels(const QString &name)
{
    // m_loading suppresses the Decimals and LinkList handlers while the widgets are filled.
    m_loading = true;
    EditedVarName = name;
    // An unknown name gives -1. In that case the descriptions are cleared, Prev and Next are
    // disabled, and no Values page is shown.
    EditedVarIndex = LabelsVarIndex = VariableIndex(name);
    LabelsModified = false;
    const VariableInfo *v = EditedVarIndex >= 0 ? VarList[EditedVarIndex].get() : nullptr;
    ReadOnly->setChecked(v && v->ReadOnly);
    ShortDesc->setText(v ? v->ShortDescription : QString());
    LongDesc->setPlainText(v ? v->LongDescription : QString());
    Decimals->setVisible(false);
    DecimalsLabel->setVisible(false);
    ChangeToRtfBtn->setVisible(false);
    // The Values page depends on the edited variable's own used label lines, not on those of a
    // linked variable.
    const bool hasLabels = EditedVarIndex >= 0 && !UsedLabelLines(EditedVarIndex).isEmpty();
    if (v) {
        if (FieldType(v->FieldType) == FieldType::Float) {
            Decimals->setValue(v->Decimals);
            Decimals->setVisible(true);
            DecimalsLabel->setVisible(true);
        }
        ChangeToRtfBtn->setVisible(FieldType(v->FieldType) == FieldType::Memo);
    }
    LinkList->clear();
    LinkList->addItem(QString());
    for (int i = 0; i < VarList.size(); ++i)
        if (i != EditedVarIndex && VarList[i] && !VarList[i]->Labels.isEmpty())
            LinkList->addItem(VarList[i]->Name);
    LinkList->setCurrentIndex(0);
    Pages->clear();
    Pages->addTab(PropertiesPage, QString());
    if (hasLabels)
        Pages->addTab(ValuesPage, QString());
    Pages->setCurrentIndex(0);
    PrevBtn->setEnabled(EditedVarIndex > 0);
    NextBtn->setEnabled(EditedVarIndex >= 0 && EditedVarIndex < VarList.size() - 1);
    // A valid link makes the linked variable's labels the ones listed and edited. If its name is
    // not in LinkList, findText gives -1 and the box falls back to the empty entry.
    if (v && v->LinkedLabels >= 0 && v->LinkedLabels < VarList.size()) {
        LabelsVarIndex = v->LinkedLabels;
        LinkList->setCurrentIndex(qMax(0, LinkList->findText(VarList[LabelsVarIndex]->Name)));
    }
    LabelList->clear();
    LabelList->addItems(VisibleLabelTexts(LabelsVarIndex));
    showVariableTexts();
    m_loading = false;
    updateButtons();
}

void TVarPropertiesDlg::showVariableTexts()
{
    const VariableInfo *v =
        EditedVarIndex >= 0 && EditedVarIndex < VarList.size() ? VarList[EditedVarIndex].get() : nullptr;
    if (v)
        TypeText->setText(typeText(*v, Pages->indexOf(ValuesPage) >= 0));
    if (LinkList->count() > 0)
        LinkList->setItemText(0, tr("<none>"));
    Pages->setTabText(Pages->indexOf(PropertiesPage), tr("Properties"));
    if (Pages->indexOf(ValuesPage) >= 0)
        Pages->setTabText(Pages->indexOf(ValuesPage), tr("Values"));
    setWindowTitle(tr("Variable Properties Editor - ") + EditedVarName);
}

void TVarPropertiesDlg::linkChanged()
{
    if (m_loading || EditedVarIndex < 0 || EditedVarIndex >= VarList.size())
        return;
    LabelsModified = true;
    // The link is stored in VarList at once. LoadLabels then reloads the page and clears
    // LabelsModified, so the flag is put back afterwards to keep the save.
    VarList[EditedVarIndex]->LinkedLabels =
        LinkList->currentIndex() <= 0 ? -1 : VariableIndex(LinkList->currentText());
    const bool modified = LabelsModified;
    LoadLabels(EditedVarName);
    LabelsModified = modified;
}

void TVarPropertiesDlg::SaveModifications()
{
    if (EditedVarIndex < 0 || EditedVarIndex >= VarList.size())
        return;
    VariableInfo &v = *VarList[EditedVarIndex];
    // The descriptions and the read-only flag are saved every time, even when the labels were not
    // touched.
    v.ShortDescription = ShortDesc->text();
    v.ReadOnly = ReadOnly->isChecked();
    v.LongDescription = LongDesc->toPlainText();
    SaveStructure();
    if (!LabelsModified)
        return;
    // The link is read again from the box, so the saved link is what LinkList shows.
    v.LinkedLabels = LinkList->currentIndex() <= 0 ? -1 : VariableIndex(LinkList->currentText());
    QStringList items;
    for (int i = 0; i < LabelList->count(); ++i)
        items.append(LabelList->item(i)->text());
    ApplyLabelList(EditedVarIndex, LabelsVarIndex, items);
    // Marks the case list for rebuilding when the variable groups it or appears in its description
    // template.
    if (CaseListDependsOn(v.Name))
        CaseListAffected = true;
    SaveStructure();
    SaveValueLabels();
    LabelsModified = false;
}

void TVarPropertiesDlg::step(int delta)
{
    RunGuarded(QStringLiteral("VarPropertiesDlg"),
               delta < 0 ? QStringLiteral("PrevBtnClick") : QStringLiteral("NextBtnClick"), [&] {
                   // The current variable is saved before stepping. The step is bounded, so Prev
                   // on the first variable or Next on the last reloads nothing.
                   SaveModifications();
                   const int to = EditedVarIndex + delta;
                   if (to >= 0 && to < VarList.size())
                       LoadLabels(VarList[to]->Name);
               });
}

void TVarPropertiesDlg::RenameClick()
{
    const QString oldName = EditedVarName;
    TSetNameDlg dlg(this);
    dlg.setWindowTitle(tr("Rename variable ") + oldName);
    dlg.VarName->setText(oldName);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString newName = dlg.VarName->text();
    if (newName.isEmpty() || newName == oldName)
        return;
    // The name clash is checked before anything changes and is reported in a box. A change that
    // differs only in case from the old name is allowed.
    for (const QString &field : DM.Table1.fieldNames())
        if (field.compare(newName, Qt::CaseInsensitive) == 0 && field != oldName) {
            ShowErrorBox(tr("Varible name already exists!"));
            return;
        }
    // Pending edits are saved first, because the reload after the rename rebuilds every widget
    // from VarList.
    SaveModifications();
    // The variable is found again by position afterwards, because its name changes.
    const int index = EditedVarIndex;
    std::exception_ptr failure;
    try {
        changeStructure([&] {
            RenameVariableInProject(oldName, newName);
            const QStringList dropped = RenameVariableReferences(oldName, newName);
            if (Main)
                Main->syncCaseOptions();
            if (!dropped.isEmpty())
                Prompts::instance().messageBox(tr("These references to %1 were dropped: %2")
                                                   .arg(oldName, dropped.join(QStringLiteral(", "))));
        });
    } catch (...) {
        failure = std::current_exception();
    }
    // The case list is marked and the page reloaded even after a failure, so the window shows what
    // the project now holds before the error is rethrown.
    CaseListAffected = true;
    if (index >= 0 && index < VarList.size())
        LoadLabels(VarList[index]->Name);
    if (failure)
        std::rethrow_exception(failure);
}

void TVarPropertiesDlg::ChangeToRtfClick()
{
    if (!ConfirmYesNo(tr("Are you sure you want to change this plain text memo variable to a Rich Text "
                         "(codable) document variable?")))
        return;
    // Pending edits are saved before the restructure, and the page is reloaded by position after
    // it, also when it fails.
    SaveModifications();
    const QString name = EditedVarName;
    const int index = EditedVarIndex;
    std::exception_ptr failure;
    try {
        changeStructure([&] { ChangeMemoToDocument(name); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (index >= 0 && index < VarList.size())
        LoadLabels(VarList[index]->Name);
    if (failure)
        std::rethrow_exception(failure);
}

void TVarPropertiesDlg::updateButtons()
{
    // Add needs non-blank text, Remove needs at least one selected label, and Edit needs exactly
    // one.
    AddBtn->setEnabled(!ValueEdit->text().trimmed().isEmpty());
    const int selected = int(LabelList->selectedItems().size());
    RemoveBtn->setEnabled(selected >= 1);
    EditBtn->setEnabled(selected == 1);
}

void TVarPropertiesDlg::showEvent(QShowEvent *event)
{
    // The saved window state is restored quietly before the window is shown.
    RunQuietly([this] { RestoreFormState(this); });
    Pages->setCurrentIndex(0); // always on the "Properties" page
    QDialog::showEvent(event);
}

void TVarPropertiesDlg::hideEvent(QHideEvent *event)
{
    // The window state is saved quietly each time the window is hidden.
    RunQuietly([this] { SaveFormState(this); });
    QDialog::hideEvent(event);
}

} // namespace corvanel
