/*
 * Lets the user turn counts of chosen codes into numeric case variables: a statistic, the codes,
 * the text fields to search and a variable name or prefix. OK turns the name into target names,
 * asks PlanComputedVariables whether they can be stored, asks for confirmation, then fills a
 * ComputeJob whose callbacks run the project restructure, walk the codings of the chosen fields
 * and collect storage failures, and hands it to ComputeVariablesInTable. Whatever the outcome, the
 * progress bar is hidden, the table's controls are enabled again and the main window goes back to
 * the case it was on. LastStatistic carries the chosen statistic from one window to the next.
 */
#include "analysis/compute/ui/ComputeVarDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/walk/CodingWalk.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/schema/DataModule.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/coding/ui/KeepNote.h"
#include "workspace/main/ui/Main.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// The statistic chosen last, for the next showing of the window.
int LastStatistic = 0;

// Holds back the error and information boxes shown while it is installed (the questions go
// through), so that a failed restructure is reported once and not also by the reopening after it.
class HeldBackPrompts : public Prompts
{
  public:
    // Only the error and information boxes are kept, in the order they come; every question and
    // file or folder chooser still reaches the prompts that were installed before.
    explicit HeldBackPrompts(Prompts &to) : m_to(to) {}
    void errorBox(const QString &message) override { held.append({true, message}); }
    void messageBox(const QString &message) override { held.append({false, message}); }
    bool confirmYesNo(const QString &message) override { return m_to.confirmYesNo(message); }
    int confirmYesNoCancel(const QString &message) override { return m_to.confirmYesNoCancel(message); }
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        return m_to.openFileName(caption, folder, filter);
    }
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        return m_to.saveFileName(caption, folder, filter);
    }
    QString folderName(const QString &caption, const QString &folder) override
    {
        return m_to.folderName(caption, folder);
    }
    bool inputText(const QString &caption, const QString &label, QString &value) override
    {
        return m_to.inputText(caption, label, value);
    }
    // Each entry's flag is true for an error box and false for an information box.
    QList<std::pair<bool, QString>> held; // (error box, message)

  private:
    Prompts &m_to;
};

} // namespace

TComputeVarDlg::TComputeVarDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ComputeVarDlg"));
    auto *texts = new LiveTexts(this);
    texts->add([this] { setWindowTitle(tr("Compute Variables")); });
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    StatType = new QComboBox(this);
    StatType->setObjectName(QStringLiteral("StatType"));
    texts->add([this] {
        QStringList statistics;
        for (int i = 0; i < 4; ++i)
            statistics << ComputeStatisticText(ComputeStatistic(i));
        SetChoiceTexts(StatType, statistics);
    });
    StatType->setCurrentIndex(LastStatistic);
    const auto label = [this, texts](std::function<QString()> text) {
        auto *l = new QLabel(this);
        texts->add([l, text] { l->setText(text()); });
        return l;
    };
    form->addRow(label([] { return tr("Statistic:"); }), StatType);
    CodesList = new TCheckListEdit(this);
    CodesList->setObjectName(QStringLiteral("CodesList"));
    form->addRow(label([] { return tr("Codes:"); }), CodesList);
    MemoList = new TCheckListEdit(this);
    MemoList->setObjectName(QStringLiteral("MemoList"));
    form->addRow(label([] { return tr("Search in:"); }), MemoList);
    VarLabel = new QLabel(this);
    VarName = new QLineEdit(this);
    VarName->setObjectName(QStringLiteral("VarName"));
    VarName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")), VarName));
    form->addRow(VarLabel, VarName);
    top->addLayout(form);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKBtn = box->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = box->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    top->addWidget(box);

    // Only code tree items with image index 2 or 4 are offered as codes.
    if (Main && Main->Codes)
        for (const CodeTreeItem *item : Main->Codes->items())
            if (item->ImageIndex() == 2 || item->ImageIndex() == 4)
                CodesList->addCheckItem(item->Text);
    // The text fields are the table's blob fields; the one the main window's text list currently
    // shows starts checked.
    const QString shown = Main && Main->TextList ? Main->TextList->currentText() : QString();
    for (const QString &name : TableFieldNames({FieldTypeNumber(FieldType::Blob)}))
        MemoList->addCheckItem(name, name == shown);

    // An index of -1 (no current item) is stored as 0, so the next window never restores a missing
    // index.
    connect(StatType, &QComboBox::currentIndexChanged, this, [](int i) { LastStatistic = qMax(0, i); });
    // Checking or unchecking a code can switch between a single name and a prefix, which changes
    // the label and the length limit, so this goes through nameEdited rather than straight to
    // UpdateButtons.
    connect(CodesList, &TCheckListEdit::checksChanged, this, &TComputeVarDlg::nameEdited);
    connect(MemoList, &TCheckListEdit::checksChanged, this, &TComputeVarDlg::UpdateButtons);
    connect(VarName, &QLineEdit::textEdited, this, &TComputeVarDlg::nameEdited);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // The window closes after OK whatever happened: a refusal, a No or a failure.
        RunGuarded(QStringLiteral("ComputeVarDlg"), QStringLiteral("OKBtnClick"), [this] { OKBtnClick(); });
        accept();
    });
    // Run once now so that the label, the length limit and the OK button match the initial checks.
    nameEdited();
    texts->later([this] { nameEdited(); });
}

void TComputeVarDlg::nameEdited()
{
    // Capitals only; ten characters for one variable, seven for a prefix.
    const bool several = CodesList->checkedTexts().size() > 1;
    VarLabel->setText(several ? tr("Variables prefix:") : tr("Variable name:"));
    // A prefix is kept to seven characters because a digit suffix is appended to it, e.g. ABCDEFG
    // with three codes gives ABCDEFG1 to ABCDEFG3, eight characters each.
    const int most = several ? 7 : 10;
    VarName->setMaxLength(most);
    // The text is only replaced when it changes, so typing keeps the cursor in place: typing "ab"
    // becomes "AB" with the cursor still at 2.
    const QString text = VarName->text().toUpper().left(most);
    if (text != VarName->text()) {
        const int cursor = VarName->cursorPosition();
        VarName->setText(text);
        VarName->setCursorPosition(qMin(cursor, int(text.size())));
    }
    UpdateButtons();
}

void TComputeVarDlg::UpdateButtons()
{
    // OK needs at least one checked code, at least one checked text field and a name.
    OKBtn->setEnabled(!CodesList->checkedTexts().isEmpty() && !MemoList->checkedTexts().isEmpty() &&
                      !VarName->text().isEmpty());
}

bool TComputeVarDlg::OKBtnClick()
{
    LogUserAction(QStringLiteral("Compute Var"));
    DbfTable &table = DM.Table1;
    // The current record, used by finish to return there afterwards.
    const int remembered = table.recNo();
    const QStringList codes = CodesList->checkedTexts();
    // E.g. the name X with three checked codes gives X1, X2 and X3; with one code it gives just X.
    const QStringList targets = ComputeTargetNames(VarName->text(), int(codes.size()));
    const ComputePlan plan = PlanComputedVariables(table, targets);
    // Nothing has been changed at this point; the window still closes after the error box.
    if (!plan.refused.isEmpty()) {
        Prompts::instance().errorBox(tr("Can't store values in ") + plan.refused);
        return false;
    }
    if (plan.tooMany) {
        Prompts::instance().errorBox(tr("Too many variables!"));
        return false;
    }
    if (!ConfirmYesNo(tr("Do you want to create ") + QString::number(plan.create.size()) +
                      tr(" variable(s) and replace ") + QString::number(plan.replace.size()) +
                      tr(" variable(s)?")))
        return false;

    QList<int> fields;
    const QStringList memoNames = MemoList->checkedTexts();
    ComputeJob job;
    job.codes = codes;
    job.targets = targets;
    // An index of -1 falls back to Occurrence.
    job.statistic = ComputeStatistic(qMax(0, StatType->currentIndex()));
    // A restructure that fails leaves the table as it was and reopens it; the reopening may
    // complain too (an index it cannot write where the table could not be written): those boxes
    // are held back and one message tells what failed. After a success they are shown.
    QString restructureFailure;
    bool restructureFailed = false;
    job.addFieldsFilled = [&plan, &restructureFailure, &restructureFailed](const DbfTable::RecordFill &fill,
                                                                           const QByteArray &dictionary) {
        // One 'B' field is defined per variable to create; when there are only replacements none
        // is defined, and the restructure becomes a plain rewrite of the table.
        ClearFieldDefinitions();
        for (const QString &name : plan.create)
            AddFieldDefinition(name, QStringLiteral("B"), 1, 0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The current prompts are taken out and wrapped, so the held-back instance forwards
        // questions to them while it is installed.
        std::unique_ptr<Prompts> shown = Prompts::install(nullptr);
        auto *heldBack = new HeldBackPrompts(*shown);
        Prompts::install(std::unique_ptr<Prompts>(heldBack));
        const auto release = [&](bool show) {
            // The list is copied first because installing the saved prompts again discards the
            // held-back instance, which Prompts owns.
            const QList<std::pair<bool, QString>> held = heldBack->held;
            Prompts::install(std::move(shown));
            QApplication::restoreOverrideCursor();
            // After a success every held box is shown in order; after a failure only when the
            // table did not reopen.
            for (const auto &[error, message] : held)
                if (show)
                    error ? Prompts::instance().errorBox(message) : Prompts::instance().messageBox(message);
        };
        try {
            // The new dictionary goes into the STR companion together with the restructure, so
            // table and dictionary change in one step.
            AddFieldsToProject(fill, {{ProjectCompanion(QStringLiteral("STR")), dictionary}});
        } catch (const AppError &e) {
            // The failure is recorded for the single combined message further down and then
            // rethrown, so that ComputeVariablesInTable stops and restores the table's filter.
            restructureFailed = true;
            restructureFailure = e.message();
            release(!DM.Table1.isOpen()); // not open again: what the reopening said matters
            throw;
        } catch (...) {
            restructureFailed = true;
            release(!DM.Table1.isOpen());
            throw;
        }
        release(true);
    };
    job.walk = [&](const std::function<void(AnalysisDocument &&)> &sink) {
        CodingWalkOptions options;
        // Checked names with no field in the table are skipped.
        for (const QString &name : memoNames)
            if (const int f = DM.Table1.fieldIndex(name); f >= 0)
                options.fields << f;
        // The word counts are needed by the word count and rate statistics.
        options.wantWords = true;
        options.progress = [](int recNo, int count) {
            if (Main && count > 0)
                Main->ProgressBar1->setValue(int(qint64(recNo) * 100 / count));
        };
        WalkCodings(DM.Table1, options, sink);
    };
    QStringList failures;
    job.storeFailed = [&failures](const QString &name, int cases) {
        // One message per variable, shown only after finish, once the table is usable again.
        failures << tr("The values of %1 could not be stored in %2 case(s).").arg(name).arg(cases);
    };

    // Controls stay disabled for the whole job; finish enables them again through DM.Table1 on
    // every path.
    table.disableControls();
    if (Main) {
        Main->ProgressBar1->setRange(0, 100);
        Main->ProgressBar1->setValue(0);
        Main->ProgressBar1->show();
    }
    const auto finish = [&] {
        if (Main)
            Main->ProgressBar1->hide();
        DM.Table1.enableControls();
        RunQuietly([&] {
            // Back on the case the user was on, in the table and in the case list alike (the
            // list was built again when the fields were added).
            const bool back = DM.Table1.isOpen() && remembered > 0 && remembered <= DM.Table1.recordCount();
            if (back && Main)
                Main->MoveToRecord(remembered);
            else if (back)
                DM.Table1.go(remembered);
            if (Main)
                Main->ReadRecord(true);
        });
    };
    try {
        ComputeVariablesInTable(table, plan, job);
    } catch (...) {
        finish();
        // Any failure other than the restructure goes on to RunGuarded; a failed restructure is
        // reported once, here.
        if (!restructureFailed)
            throw;
        // Variables only replaced are written by a rewrite of the table that adds nothing.
        const QString what =
            plan.create.isEmpty() ? tr("The values of %1 could not be stored in the case table:")
                                        .arg(plan.replace.join(QStringLiteral(", ")))
            : plan.create.size() == 1
                ? tr("The variable %1 could not be added to the case table:").arg(plan.create[0])
                : tr("The variables %1 could not be added to the case table:")
                      .arg(plan.create.join(QStringLiteral(", ")));
        Prompts::instance().errorBox(
            what + (restructureFailure.isEmpty() ? QString() : QLatin1Char(' ') + restructureFailure) +
            QLatin1Char('\n') + tr("The case table is unchanged."));
        // The window still closes, since the OK handler accepts whatever the result.
        return false;
    }
    finish();
    for (const QString &message : failures)
        Prompts::instance().messageBox(message);
    return true;
}

void InstallComputeCommands(TMain &main)
{
    // Each use of the command opens a new modal window over the main window; only LastStatistic
    // survives between uses.
    main.SetComputeVariablesHook([] {
        TComputeVarDlg window(Main);
        window.exec();
    });
}

} // namespace corvanel
