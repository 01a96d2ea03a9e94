/*
 * A dialog that sets how cases are described and listed: a description template with {field}
 * placeholders, a tree or list display, and main and secondary grouping fields. It edits shared
 * globals directly. Typing changes DescriptionTemplate at once, and OK writes GroupVariables and
 * CaseListAsTree. Execute keeps the opening values in m_opened, fills the controls through
 * ReadCaseDescriptor and runs the dialog modally. Any close but OK puts the opening values back
 * through showValues; OK marks the indexes for a rebuild and writes the descriptor to the project
 * settings file when a project is open.
 */
#include "store/project/ui/CaseDescForm.h"

#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/DialogButtons.h"
#include "store/project/CurrentProject.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvanel
{

TCaseDescForm *CaseDescForm = nullptr;

TCaseDescForm::TCaseDescForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CaseDescForm"));

    m_descLabel = new QLabel(this);
    DescString = new QLineEdit(this);
    DescString->setObjectName(QStringLiteral("DescString"));
    m_descLabel->setBuddy(DescString);
    m_varLabel = new QLabel(this);
    VarListBox = new QListWidget(this);
    VarListBox->setObjectName(QStringLiteral("VarList"));

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    isTree = new QRadioButton(GroupBox2);
    isTree->setObjectName(QStringLiteral("isTree"));
    isGrid = new QRadioButton(GroupBox2);
    isGrid->setObjectName(QStringLiteral("isGrid"));
    isTree->setChecked(true);
    GroupBy = new QComboBox(GroupBox2);
    GroupBy->setObjectName(QStringLiteral("GroupBy"));
    GroupBy2 = new QComboBox(GroupBox2);
    GroupBy2->setObjectName(QStringLiteral("GroupBy2"));
    m_mainLabel = new QLabel(GroupBox2);
    GroupByLabel2 = new QLabel(GroupBox2);
    GroupByLabel2->setObjectName(QStringLiteral("GroupByLabel2"));

    auto *display = new QHBoxLayout;
    display->addWidget(isTree);
    display->addWidget(isGrid);
    display->addStretch(1);
    auto *grouping = new QFormLayout(GroupBox2);
    grouping->addRow(display);
    grouping->addRow(m_mainLabel, GroupBy);
    grouping->addRow(GroupByLabel2, GroupBy2);

    auto *left = new QVBoxLayout;
    left->addWidget(m_varLabel);
    left->addWidget(VarListBox, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(GroupBox2, 1, Qt::AlignTop);

    auto *buttons =
        MakeOkCancelRow(this, OKBtn, QStringLiteral("OKBtn"), CancelBtn, QStringLiteral("CancelBtn"));
    OKBtn->setDefault(true);
    // Drops any connection MakeOkCancelRow made from Cancel to this dialog, so a click reaches
    // only CancelBtnClick, connected below.
    disconnect(CancelBtn, nullptr, this, nullptr);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_descLabel);
    lay->addWidget(DescString);
    lay->addLayout(middle, 1);
    lay->addLayout(buttons);

    // The global follows every keystroke, so a cancelled dialog must restore it, which Execute
    // does.
    connect(DescString, &QLineEdit::textChanged, this,
            [](const QString &text) { DescriptionTemplate = text; });
    connect(VarListBox, &QListWidget::itemClicked, this, &TCaseDescForm::VarListClick);
    connect(GroupBy, &QComboBox::currentIndexChanged, this, &TCaseDescForm::GroupByChange);
    connect(isTree, &QRadioButton::clicked, this, &TCaseDescForm::DisplayChoiceClick);
    connect(isGrid, &QRadioButton::clicked, this, &TCaseDescForm::DisplayChoiceClick);
    connect(OKBtn, &QPushButton::clicked, this, &TCaseDescForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCaseDescForm::CancelBtnClick);

    retranslateUi();
    resize(460, 340);
}

void TCaseDescForm::retranslateUi()
{
    setWindowTitle(tr("Case description"));
    m_descLabel->setText(tr("Description:"));
    m_varLabel->setText(tr("Variables:"));
    m_mainLabel->setText(tr("Main:"));
    GroupByLabel2->setText(tr("Secondary:"));
    isTree->setText(tr("Tree"));
    isGrid->setText(tr("List"));
    OKBtn->setText(tr("OK"));
    CancelBtn->setText(tr("Cancel"));
    // The group box title depends on which display is chosen, so it is set again in the new
    // language.
    DisplayChoiceClick();
    // Row 0 of each list is the no-grouping entry and is the only translated text; the field names
    // stay as they are.
    if (GroupBy->count() > 0)
        GroupBy->setItemText(0, NoGroupText());
    if (GroupBy2->count() > 0)
        GroupBy2->setItemText(0, NoGroupText());
}

void TCaseDescForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TCaseDescForm::ReadCaseDescriptor()
{
    RunGuarded(QStringLiteral("CaseDescForm"), QStringLiteral("ReadCaseDescriptor"), [this] {
        // GroupBy's signals are off while its rows are rebuilt; GroupByChange runs once at the
        // end, on complete lists.
        const QSignalBlocker blockMain(GroupBy);
        VarListBox->clear();
        VarListBox->addItem(QStringLiteral("CASENUM"));
        GroupBy->clear();
        GroupBy->addItem(NoGroupText());
        GroupBy2->clear();
        if (!ProjectFileName.isEmpty() && DM.Table1.isOpen()) {
            const QStringList names = DescriptorFieldNames(DM.Table1.fields());
            VarListBox->addItems(names);
            GroupBy->addItems(names);
        }
        // GroupBy2 first gets every row, so the saved secondary field can be selected.
        // GroupByChange then remembers that selection while it narrows the list.
        for (int i = 0; i < GroupBy->count(); ++i)
            GroupBy2->addItem(GroupBy->itemText(i));
        {
            // The field holds at most maxLength characters: the template is not taken back
            // from it, so a longer one stays whole. It cannot be edited here then.
            const QSignalBlocker keep(DescString);
            DescString->setText(DescriptionTemplate);
        }
        // A template longer than the field's maxLength is shown cut short, so both editing and
        // inserting from the variable list are turned off; otherwise the next keystroke would
        // store the shortened text.
        const bool tooLong = DescriptionTemplate.size() > DescString->maxLength();
        DescString->setReadOnly(tooLong);
        VarListBox->setEnabled(!tooLong);
        isTree->setChecked(CaseListAsTree);
        isGrid->setChecked(!CaseListAsTree);
        DisplayChoiceClick();

        // Names are matched exactly and with case; a saved field the table no longer has falls
        // back to row 0, no grouping.
        int main = GroupBy->findText(MainGroupVariable(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        GroupBy->setCurrentIndex(main < 0 ? 0 : main);
        const int second =
            GroupBy2->findText(SecondaryGroupVariable(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        GroupBy2->setCurrentIndex(second < 0 ? 0 : second);
        GroupByChange();
        DescriptionFields.clear();
    });
}

void TCaseDescForm::VarListClick(QListWidgetItem *item)
{
    if (!item)
        return;
    // Clicking CASENUM with the cursor at 5 inserts "{CASENUM}" and selects positions 5 to 14. A
    // second click then replaces that placeholder instead of adding another one.
    const QString placeholder = QLatin1Char('{') + item->text() + QLatin1Char('}');
    // The start is read before insert(), which moves the cursor past the inserted text.
    const int start =
        DescString->hasSelectedText() ? DescString->selectionStart() : DescString->cursorPosition();
    DescString->insert(placeholder); // replaces the selection
    DescString->setFocus();
    DescString->setSelection(start, int(placeholder.size()));
    VarListBox->clearSelection();
}

void TCaseDescForm::GroupByChange()
{
    // Read before the list is cleared, so the same secondary field stays chosen if it is still
    // offered.
    const QString remembered = GroupBy2->currentText();
    const bool chosen = GroupBy->currentIndex() > 0;
    GroupBy2->setVisible(chosen);
    GroupByLabel2->setVisible(chosen);
    // With no main field, the secondary list is only hidden; its rows and selection stay until a
    // main field is chosen.
    if (!chosen)
        return;
    QStringList items;
    for (int i = 0; i < GroupBy->count(); ++i)
        items.append(GroupBy->itemText(i));
    const QSignalBlocker block(GroupBy2);
    GroupBy2->clear();
    GroupBy2->addItems(SecondaryGroupItems(items, GroupBy->currentText()));
    const int again = GroupBy2->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
    GroupBy2->setCurrentIndex(again < 0 ? 0 : again);
}

void TCaseDescForm::DisplayChoiceClick()
{
    GroupBox2->setTitle(isTree->isChecked() ? tr("        Grouping") : tr("        Sorting"));
}

// Writes the given values back to the globals and refills the controls from them.
void TCaseDescForm::showValues(const Snapshot &values)
{
    DescriptionTemplate = values.templateText;
    GroupVariables = values.groupVariables;
    CaseListAsTree = values.tree;
    ReadCaseDescriptor();
}

void TCaseDescForm::OKBtnClick()
{
    // Stored as the main and secondary row texts joined by a tab. A hidden secondary list still
    // contributes its current text.
    GroupVariables = GroupBy->currentText() + QLatin1Char('\t') + GroupBy2->currentText();
    CaseListAsTree = isTree->isChecked();
    ActivateDesc();
    accept();
}

void TCaseDescForm::CancelBtnClick()
{
    // Cancel changes nothing: the window and the case list keep the values it opened with.
    reject();
}

bool TCaseDescForm::Execute()
{
    // The values are taken before ReadCaseDescriptor, which changes none of these three.
    m_opened = Snapshot{DescriptionTemplate, GroupVariables, CaseListAsTree};
    ReadCaseDescriptor();
    if (DescString->isReadOnly())
        Prompts::instance().messageBox(
            tr("The description is %1 characters long, more than this window can edit (%2). It is kept "
               "as it is and cannot be changed here.")
                .arg(DescriptionTemplate.size())
                .arg(DescString->maxLength()));
    if (exec() != QDialog::Accepted) {
        showValues(m_opened); // Cancel, Escape or the window's close box
        return false;
    }
    // Set on every OK, even when nothing changed. A failed write to the settings file only shows
    // an error: the new values stay in force, and true is still returned.
    IndexRebuildNeeded = true;
    if (!ProjectFileName.isEmpty()) {
        const QString lpj = ProjectSettingsFile();
        if (!WriteCaseDescriptor(lpj))
            ShowErrorBox(
                tr("The project settings file %1 cannot be written.").arg(QDir::toNativeSeparators(lpj)));
    }
    return true;
}

} // namespace corvanel
