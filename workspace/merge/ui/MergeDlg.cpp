/*
 * Runs a two-page wizard over a ProjectMerge: page 0 lists the document and matching variables
 * read from the other project, page 1 shows the match counts and the import choices. ReadFileInfo
 * must come first, because it creates m_merge and fills the three check lists; until then
 * CheckForMatches, CheckButton and MergeClick return at once. Next runs the engine's match and
 * moves to page 1 unless the keys are identical, and every later check-box or list change reruns
 * CheckButton to decide whether Merge is enabled. MergeClick snapshots the project, runs the merge
 * under the progress window, then commits or restores the snapshot.
 */
#include "workspace/merge/ui/MergeDlg.h"

#include "platform/table/TableError.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/Prompts.h"
#include "store/schema/DataModule.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// Creates an empty named list owned by parent; fill adds its items later.
QListWidget *checkList(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    return list;
}

// Replaces the list's items with unchecked, checkable entries, one per string, in order. Clearing
// first means a second ReadFileInfo keeps no items from the earlier file; an empty string list
// leaves the widget empty.
void fill(QListWidget *list, const QStringList &items)
{
    list->clear();
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Collects the text of the checked items in list order. An empty result is how the dialog tells
// that nothing was chosen, both for Next and for Merge.
QStringList checkedItems(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            items << list->item(i)->text();
    return items;
}

} // namespace

// Page 0 holds the variable lists and page 1 the match result and options. The button row below is
// shared by both pages, and the buttons are shown or hidden as the pages change.
TMergeDlg::TMergeDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MergeDlg"));
    auto *layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages, 1);

    // "Find Common Var"
    auto *first = new QWidget(Pages);
    first->setObjectName(QStringLiteral("FindCommonVar"));
    auto *firstLayout = new QVBoxLayout(first);
    m_docLabel = new QLabel(first);
    DocVar = checkList(first, "DocVar");
    m_matchLabel = new QLabel(first);
    MatchVar = checkList(first, "MatchVar");
    TypeConflictLabel = new QLabel(first);
    TypeConflictLabel->setObjectName(QStringLiteral("TypeConflictLabel"));
    TypeConflictLabel->setWordWrap(true);
    firstLayout->addWidget(m_docLabel);
    firstLayout->addWidget(DocVar, 1);
    firstLayout->addWidget(m_matchLabel);
    firstLayout->addWidget(MatchVar, 1);
    firstLayout->addWidget(TypeConflictLabel);
    Pages->addWidget(first);

    // "Match result + Options"
    auto *second = new QWidget(Pages);
    second->setObjectName(QStringLiteral("MatchResult"));
    auto *secondLayout = new QVBoxLayout(second);
    m_resultTitle = new QLabel(second);
    CodingResult = new QLabel(second);
    CodingResult->setObjectName(QStringLiteral("CodingResult"));
    CaseResult = new QLabel(second);
    CaseResult->setObjectName(QStringLiteral("CaseResult"));
    VariableResult = new QLabel(second);
    VariableResult->setObjectName(QStringLiteral("VariableResult"));
    ImportCoding = new QCheckBox(second);
    ImportCoding->setObjectName(QStringLiteral("ImportCoding"));
    ImportCases = new QCheckBox(second);
    ImportCases->setObjectName(QStringLiteral("ImportCases"));
    ImportVariables = new QCheckBox(second);
    ImportVariables->setObjectName(QStringLiteral("ImportVariables"));
    NewVarGroup = new QGroupBox(second);
    NewVarGroup->setObjectName(QStringLiteral("NewVarGroup"));
    auto *groupLayout = new QVBoxLayout(NewVarGroup);
    NewVar = checkList(NewVarGroup, "NewVar");
    groupLayout->addWidget(NewVar);
    BackupBox = new QCheckBox(second);
    BackupBox->setObjectName(QStringLiteral("BackupBox"));
    // The result labels and the three import boxes stack in this order, then the new-variable
    // group takes the spare height.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_resultTitle, CodingResult, CaseResult, VariableResult,
                                          ImportCoding, ImportCases, ImportVariables})
        secondLayout->addWidget(w);
    secondLayout->addWidget(NewVarGroup, 1);
    secondLayout->addStretch(1);
    secondLayout->addWidget(BackupBox);
    Pages->addWidget(second);

    auto *buttons = new QHBoxLayout;
    PreviousBtn = new QPushButton(this);
    PreviousBtn->setObjectName(QStringLiteral("PreviousBtn"));
    NextBtn = new QPushButton(this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    MergeBtn = new QPushButton(this);
    MergeBtn->setObjectName(QStringLiteral("MergeBtn"));
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    // With auto-default off, no button becomes the default when it has focus, so Enter presses
    // none of them.
    for (QPushButton *b : {PreviousBtn, NextBtn, MergeBtn, CancelBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // Start state: page 0 with only Next and Cancel shown, and Next disabled until a document
    // variable is checked.
    Pages->setCurrentIndex(0);
    MergeBtn->hide();
    PreviousBtn->hide();
    NewVarGroup->hide();
    NextBtn->setEnabled(false);

    // Each check or uncheck in DocVar re-enables Next only while at least one document variable
    // stays checked.
    connect(DocVar, &QListWidget::itemChanged, this,
            [this] { NextBtn->setEnabled(!checkedItems(DocVar).isEmpty()); });
    // Merge is shown before the match runs. CheckForMatches hides it again on identical keys and
    // otherwise lets CheckButton enable or disable it.
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        MergeBtn->show();
        CheckForMatches();
    });
    // Going back keeps the engine and its counters; the next click on Next runs the match again
    // with the current choices.
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Pages->setCurrentIndex(0);
        MergeBtn->hide();
        PreviousBtn->hide();
        NextBtn->show();
    });
    // clicked is emitted for user clicks and not for setChecked, so the setChecked(false) inside
    // CheckButton does not call it again.
    for (QCheckBox *box : {ImportCoding, ImportCases, ImportVariables, BackupBox})
        connect(box, &QCheckBox::clicked, this, &TMergeDlg::CheckButton);
    connect(NewVar, &QListWidget::itemChanged, this, &TMergeDlg::CheckButton);
    connect(MergeBtn, &QPushButton::clicked, this, &TMergeDlg::MergeClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // m_merge is still null here, so the conflict text and the page-1 result lines are left until
    // ReadFileInfo calls this again.
    retranslateUi();
    resize(460, 480);
}

TMergeDlg::~TMergeDlg() = default;

// Runs at construction, after ReadFileInfo and on each language change. It rebuilds the conflict
// text from the engine's info and, while page 1 is shown, the result lines, since those are joined
// from translated pieces.
void TMergeDlg::retranslateUi()
{
    setWindowTitle(tr("Merge Projects"));
    m_docLabel->setText(tr("Documents to match:"));
    m_matchLabel->setText(tr("Other matching variables:"));
    m_resultTitle->setText(tr("Match result"));
    ImportCoding->setText(tr("Import coding"));
    ImportCases->setText(tr("Import unmatched cases"));
    ImportVariables->setText(tr("Import selected variables"));
    NewVarGroup->setTitle(tr("New variables:"));
    BackupBox->setText(tr("Create a backup of the current project"));
    PreviousBtn->setText(tr("Previous"));
    NextBtn->setText(tr("Next"));
    MergeBtn->setText(tr("Merge"));
    CancelBtn->setText(tr("Cancel"));
    // The conflict text is set only when conflicts exist; whether the label is visible is decided
    // in ReadFileInfo.
    if (m_merge && !m_merge->Info().TypeConflicts.isEmpty())
        TypeConflictLabel->setText(tr("Variables of the same name but of another type are not merged: %1")
                                       .arg(m_merge->Info().TypeConflicts.join(QStringLiteral(", "))));
    if (Pages->currentIndex() == 1)
        showMatchResult();
}

void TMergeDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// Replaces any earlier engine, so counters from a previous file are dropped. ImportVariables is
// hidden when the other project brings no new variables, and retranslateUi then fills the conflict
// text from the new info.
void TMergeDlg::ReadFileInfo(const QString &mergeFileName)
{
    m_merge = std::make_unique<ProjectMerge>(mergeFileName);
    const MergeFileInfo &info = m_merge->ReadFileInfo();
    fill(DocVar, info.DocVar);
    fill(MatchVar, info.MatchVar);
    fill(NewVar, info.NewVar);
    TypeConflictLabel->setVisible(!info.TypeConflicts.isEmpty());
    ImportVariables->setVisible(!info.NewVar.isEmpty());
    retranslateUi();
}

// Hands the checked matching and document variables to the engine, which sets its counters and
// IdenticalKeys. On identical keys the dialog stays on page 0 with Merge hidden and Next still
// shown, so the choice can be changed and tried again.
void TMergeDlg::CheckForMatches()
{
    if (!m_merge)
        return;
    m_merge->CheckForMatches(checkedItems(MatchVar), checkedItems(DocVar));
    if (m_merge->IdenticalKeys) {
        Prompts::instance().errorBox(tr("Error! Identical keys!"));
        Pages->setCurrentIndex(0);
        MergeBtn->hide();
        return;
    }
    showMatchResult();
    Pages->setCurrentIndex(1);
    PreviousBtn->show();
    NextBtn->hide();
    CheckButton();
}

void TMergeDlg::showMatchResult()
{
    // Each line is a count, a word chosen by PluralText, then the other count in parentheses, e.g.
    // counts 3 and 1 give "3" + word + " (1" + word + ")".
    const ProjectMerge &m = *m_merge;
    CodingResult->setText(QString::number(m.NewCodingCount) +
                          PluralText(m.NewCodingCount, tr(" new coding"), tr(" new codings")) +
                          QStringLiteral(" (") + QString::number(m.ExistingCodingCount) +
                          PluralText(m.ExistingCodingCount, tr(" existing coding"), tr(" existing codings")) +
                          QStringLiteral(")"));
    CaseResult->setText(
        QString::number(m.NewCaseCount) + PluralText(m.NewCaseCount, tr(" new case"), tr(" new cases")) +
        QStringLiteral(" (") + QString::number(m.ExistingCaseCount) +
        PluralText(m.ExistingCaseCount, tr(" existing case"), tr(" existing cases")) + QStringLiteral(")"));
    // Counts every new variable the other project offers, not just those checked in NewVar.
    const int vars = int(m.Info().NewVar.size());
    VariableResult->setText(QString::number(vars) +
                            PluralText(vars, tr(" new variable"), tr(" news variables")));
}

// Recomputes the page-1 controls from the engine's counters and the check states. An import box is
// enabled only when there is something of its kind to import. Merge needs at least one checked box
// with something behind it: ImportCoding checked with NewCodingCount 0 and nothing else checked
// leaves Merge disabled.
void TMergeDlg::CheckButton()
{
    if (!m_merge)
        return;
    const ProjectMerge &m = *m_merge;
    ImportCoding->setEnabled(m.NewCodingCount > 0);
    ImportCases->setEnabled(m.NewCaseCount > 0);
    const bool hasNew = NewVar->count() > 0;
    ImportVariables->setEnabled(hasNew);
    // With no new variables an earlier check is cleared, so the group stays hidden and options()
    // returns no variables.
    if (!hasNew)
        ImportVariables->setChecked(false);
    NewVarGroup->setVisible(ImportVariables->isChecked());
    NewVar->setEnabled(ImportVariables->isChecked());
    const bool coding = ImportCoding->isChecked() && m.NewCodingCount > 0;
    // Checking ImportVariables is not enough on its own; at least one NewVar item must also be
    // checked.
    const bool vars = ImportVariables->isChecked() && !checkedItems(NewVar).isEmpty();
    const bool cases = ImportCases->isChecked() && m.NewCaseCount > 0;
    MergeBtn->setEnabled(coding || vars || cases);
}

// Read at merge time from the current checks. NewVars stays empty unless ImportVariables is
// checked, whatever NewVar holds.
MergeOptions TMergeDlg::options() const
{
    MergeOptions o;
    o.MatchVars = checkedItems(MatchVar);
    o.DocVars = checkedItems(DocVar);
    if (ImportVariables->isChecked())
        o.NewVars = checkedItems(NewVar);
    o.ImportCoding = ImportCoding->isChecked();
    o.ImportUnmatchedCases = ImportCases->isChecked();
    return o;
}

void TMergeDlg::MergeClick()
{
    // Repeats the button's enabled state for calls that do not come from the button.
    if (!m_merge || !MergeBtn->isEnabled())
        return;
    // The backup is asked for only when the box is checked and a callback is set; with no callback
    // the merge goes on without a backup.
    if (BackupBox->isChecked() && RunBackup && !RunBackup())
        return; // no backup was made: nothing is merged
    // The snapshot is taken before anything changes. If it cannot be made, no merge is tried and
    // the dialog stays open.
    std::unique_ptr<MergeSnapshot> snapshot;
    try {
        snapshot = std::make_unique<MergeSnapshot>(ProjectFileName);
    } catch (const AppError &e) {
        Prompts::instance().errorBox(
            tr("The projects were not merged; the open project is unchanged.\n\n%1").arg(e.message()));
        return;
    }
    QString failure;
    bool cancelled = false;
    // The progress window's Cancel stops the merge; the project then goes back as it was.
    AbortRequested = false;
    SetProgressTask(tr("Merge"));
    ShowProgress(true);
    try {
        m_merge->DoMerge(options(), Hooks);
        // The merge is whole on the disk before its snapshot goes.
        snapshot->commit();
        // accept is reached only after commit. After any exception commit has not run, and the
        // snapshot is restored below.
        ShowProgress(false);
        accept();
        return;
    } catch (const MergeCancelled &) {
        // A cancel only sets the flag: when the project is put back, a cancel shows no message.
        cancelled = true;
    } catch (const AppError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    ShowProgress(false);
    // Back to the project as it was before the merge: the kept files are renamed back, which
    // needs no free space.
    bool putBack = true;
    QString why;
    try {
        snapshot->restore();
    } catch (const AppError &e) {
        putBack = false;
        why = e.message();
    }
    // Close only when the restore failed and a close callback exists; otherwise the main window
    // reopens the project when ReopenProject is set, even after a failed restore.
    const bool close = !putBack && CloseProject;
    if (close)
        CloseProject(); // not to be worked on half merged: its next open puts the files back
    else if (ReopenProject)
        ReopenProject();
    // A failed restore reports both its own error and the merge failure (empty after a cancel). A
    // plain failure reports the merge error, and a cancel with a good restore shows nothing.
    if (!putBack)
        Prompts::instance().errorBox(
            (close ? tr("The projects could not be merged, and the open project could not be put back "
                        "as it was before the merge: %1\n\nIt was closed; it is put back as it was "
                        "when it is next opened.\n\n%2")
                   : tr("The projects could not be merged, and the open project could not be put back "
                        "as it was before the merge: %1\n\nIt is put back as it was when it is next "
                        "opened.\n\n%2"))
                .arg(why, failure));
    else if (!cancelled)
        Prompts::instance().errorBox(
            tr("The projects could not be merged; the open project is as it was before "
               "the merge.\n\n%1")
                .arg(failure));
    // Every path that reaches the merge without success ends Rejected, whatever the restore did.
    reject();
}

} // namespace corvanel
