/*
 * Builds the content-analysis dialog, fills its check lists from the code tree and the project's
 * variables, and turns the controls into a ContentHandoverChoice that decides whether Ok is
 * enabled and drives the hand-over. The constructor lays out the widgets and wires every radio
 * button, check list and the combo box to UpdateControls, which recomputes the enabling from
 * choice(). The variable lists are filled on the first show, after the saved form state is
 * restored. OkBtnClick checks the choice and the sibling program. handOver then stores the choices
 * in the globals, rebuilds a filtered index when needed, writes the keys, and either exports the
 * coded-segment table or closes the case table. It runs the program, waits for it, and reopens the
 * case table before any failure is rethrown.
 */
#include "workspace/handover/ui/CADialog.h"

#include "platform/table/DbfTable.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/base/ui/FormState.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/codebook/ui/SelectTreeForm.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/SiblingPrograms.h"

#include "store/base/ui/LanguageTexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

// Checked text variables of the last hand-over, joined by spaces; FormActivate pre-checks each
// text variable whose name it contains as a whole word, and when it is empty the variable shown in
// the main window's text list is checked instead.
QString TextVariableChoice;
// Checked other variables of the last hand-over, joined by spaces; FormActivate pre-checks
// EditNumVar items by whole-word match against it.
QString OtherVariableChoice;
// Checked codes joined by commas; FormCreate pre-checks each code item whose text it contains as a
// whole word.
QString CodeChoice;
// Set by ExportCodedSegments to a table in TempFolder; handOver passes it to the program and
// deletes it with its companions afterwards.
QString SegmentTableName;
// Reset to 0 before each export, so an export that throws leaves 0 here.
int SegmentCount = 0;

namespace
{

// Only string, blob and memo variables are offered as text to analyse; every other type goes to
// the list of other variables.
bool isTextField(int type)
{
    const auto t = static_cast<FieldType>(type);
    return t == FieldType::String || t == FieldType::Blob || t == FieldType::Memo;
}

} // namespace

// Creates the widgets with empty captions; all visible texts are set in the LanguageTexts callback
// below, and FormCreate at the end fills the code list while the variable lists wait for the first
// show.
TCADialog::TCADialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CADialog"));
    auto *layout = new QVBoxLayout(this);

    auto *textBox = new QGroupBox(this);
    auto *tg = new QGridLayout(textBox);
    auto *variablesLabel = new QLabel(textBox);
    tg->addWidget(variablesLabel, 0, 0);
    EditTextVar = new TCheckListEdit(textBox);
    EditTextVar->setObjectName(QStringLiteral("EditTextVar"));
    EditTextVar->setMinimumWidth(260);
    tg->addWidget(EditTextVar, 0, 1, 1, 3);
    SelectAll = new QRadioButton(textBox);
    SelectAll->setObjectName(QStringLiteral("SelectAll"));
    SelectAll->setChecked(true);
    MarkForState(SelectAll);
    tg->addWidget(SelectAll, 1, 0, 1, 4);
    // Flat box without margins so the coded-segment row sits inside the text box; FormActivate
    // hides it for users without the coding right.
    CodePanel = new QGroupBox(textBox);
    CodePanel->setObjectName(QStringLiteral("CodePanel"));
    CodePanel->setFlat(true);
    auto *cg = new QGridLayout(CodePanel);
    cg->setContentsMargins(0, 0, 0, 0);
    SelectCoded = new QRadioButton(CodePanel);
    SelectCoded->setObjectName(QStringLiteral("SelectCoded"));
    MarkForState(SelectCoded);
    cg->addWidget(SelectCoded, 0, 0);
    IsIncluded = new QComboBox(CodePanel);
    IsIncluded->setObjectName(QStringLiteral("IsIncluded"));
    // Two empty items whose texts the language callback sets: index 0 is "is", index 1 "is not",
    // which choice() reads as isNot.
    IsIncluded->addItems({QString(), QString()});
    MarkForState(IsIncluded);
    cg->addWidget(IsIncluded, 0, 1);
    SelectCode = new TCheckListEdit(CodePanel);
    SelectCode->setObjectName(QStringLiteral("SelectCode"));
    SelectCode->setMinimumWidth(200);
    cg->addWidget(SelectCode, 0, 2);
    SpeedButton4 = new QToolButton(CodePanel);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("..."));
    cg->addWidget(SpeedButton4, 0, 3);
    tg->addWidget(CodePanel, 2, 0, 1, 4);
    layout->addWidget(textBox);

    auto *withBox = new QGroupBox(this);
    auto *wg = new QGridLayout(withBox);
    WithNothing = new QRadioButton(withBox);
    WithNothing->setObjectName(QStringLiteral("WithNothing"));
    WithNothing->setChecked(true);
    WithCode = new QRadioButton(withBox);
    WithCode->setObjectName(QStringLiteral("WithCode"));
    WithVar = new QRadioButton(withBox);
    WithVar->setObjectName(QStringLiteral("WithVar"));
    for (QRadioButton *r : {WithNothing, WithCode, WithVar})
        MarkForState(r);
    EditNumVar = new TCheckListEdit(withBox);
    EditNumVar->setObjectName(QStringLiteral("EditNumVar"));
    wg->addWidget(WithNothing, 0, 0, 1, 2);
    wg->addWidget(WithCode, 1, 0, 1, 2);
    wg->addWidget(WithVar, 2, 0, 1, 2);
    wg->addWidget(EditNumVar, 3, 1);
    // Column 0 is a 20-pixel indent so EditNumVar in column 1 sits under the radio button texts.
    wg->setColumnMinimumWidth(0, 20);
    layout->addWidget(withBox);

    // Progress percentage, shown only while ExportCodedSegments runs.
    m_meterLabel = new QLabel(this);
    m_meterLabel->hide();
    layout->addWidget(m_meterLabel);
    auto *buttons = new QDialogButtonBox(this);
    OkBtn = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(buttons);
    auto *texts = new LanguageTexts(this);
    texts->add([=, this] {
        setWindowTitle(tr("Content Analysis"));
        textBox->setTitle(tr("Text to analyze:"));
        variablesLabel->setText(tr("Variables:"));
        SelectAll->setText(tr("All text "));
        SelectCoded->setText(tr("Coded segments:"));
        IsIncluded->setItemText(0, tr("is"));
        IsIncluded->setItemText(1, tr("is not"));
        withBox->setTitle(tr("In relation with:"));
        WithNothing->setText(tr("Nothing - descriptive analysis only"));
        WithCode->setText(tr("Assigned codes or category"));
        WithVar->setText(tr("Other variables (nominal, numeric, date, logical)"));
        OkBtn->setText(tr("Ok"));
        CancelBtn->setText(tr("Cancel"));
    });

    // The radio buttons of the text choice are apart from those of the relation.
    auto *selectGroup = new QButtonGroup(this);
    // SelectAll and SelectCoded have different parents (textBox and CodePanel), so their
    // auto-exclusivity alone would not keep them exclusive; the group does.
    selectGroup->addButton(SelectAll);
    selectGroup->addButton(SelectCoded);

    connect(OkBtn, &QPushButton::clicked, this, &TCADialog::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton4, &QToolButton::clicked, this, &TCADialog::SpeedButton4Click);
    // Every control that changes the choice reruns UpdateControls, so Ok is re-evaluated after
    // each change.
    for (QRadioButton *r : {SelectAll, SelectCoded, WithNothing, WithCode, WithVar})
        connect(r, &QRadioButton::toggled, this, &TCADialog::UpdateControls);
    for (TCheckListEdit *l : {EditTextVar, SelectCode, EditNumVar})
        connect(l, &TCheckListEdit::checksChanged, this, &TCADialog::UpdateControls);
    connect(IsIncluded, &QComboBox::currentIndexChanged, this, &TCADialog::UpdateControls);
    FormCreate();
}

TCADialog::~TCADialog()
{
    // The form state is saved when the dialog object is destroyed, not when it is hidden.
    SaveFormState(this);
}

// Lists only the code items of the main code tree, not categories, checking those named in
// CodeChoice; without Main or a code tree the list stays empty. It also arms the one-time setup in
// FormActivate.
void TCADialog::FormCreate()
{
    SelectCode->clearItems();
    if (Main && Main->Codes)
        for (const CodeTreeItem *item : Main->Codes->items())
            if (item->IsCode())
                SelectCode->addCheckItem(item->Text, ContainsWholeWord(item->Text, CodeChoice));
    IsIncluded->setCurrentIndex(0);
    m_firstActivation = true;
}

void TCADialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// On the first activation only, the restored form state is overridden: without a '1' at the fifth
// character of UserRights the code panel and WithCode are hidden and a restored SelectCoded or
// WithCode is reset. A rights string of four characters counts as no coding right.
void TCADialog::FormActivate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        RestoreFormState(this);
        const bool coding = UserRights.size() >= 5 && UserRights.at(4) == QLatin1Char('1');
        CodePanel->setVisible(coding);
        WithCode->setVisible(coding);
        if (!coding) {
            SelectAll->setChecked(true);
            if (WithCode->isChecked())
                WithNothing->setChecked(true);
        }
        // The variable shown in the main window's text list becomes the default text variable when
        // no choice is remembered.
        const QString shown = Main && Main->TextList ? Main->TextList->currentText() : QString();
        EditTextVar->clearItems();
        EditNumVar->clearItems();
        for (const VariableRef &v : VarList) {
            // Null entries of VarList are skipped.
            if (!v)
                continue;
            if (isTextField(v->FieldType))
                EditTextVar->addCheckItem(v->Name,
                                          TextVariableChoice.isEmpty()
                                              ? QString::compare(v->Name, shown, Qt::CaseInsensitive) == 0
                                              : ContainsWholeWord(v->Name, TextVariableChoice));
            else
                EditNumVar->addCheckItem(v->Name, ContainsWholeWord(v->Name, OtherVariableChoice));
        }
    }
    UpdateControls();
}

// codedSegments also needs the code panel not hidden; isHidden reads the explicit hide state and
// does not depend on the dialog being on screen. codes holds every listed code, checkedCodes only
// the checked ones, and WithCode wins over WithVar.
ContentHandoverChoice TCADialog::choice() const
{
    ContentHandoverChoice c;
    c.textVariableItems = EditTextVar->itemTexts();
    c.textVariables = EditTextVar->checkedTexts();
    c.codedSegments = SelectCoded->isChecked() && !CodePanel->isHidden();
    c.isNot = IsIncluded->currentIndex() == 1;
    c.codes = SelectCode->itemTexts();
    c.checkedCodes = SelectCode->checkedTexts();
    c.relation = WithCode->isChecked()  ? HandoverRelation::Codes
                 : WithVar->isChecked() ? HandoverRelation::Variables
                                        : HandoverRelation::Nothing;
    c.otherVariables = EditNumVar->checkedTexts();
    return c;
}

// Code controls are enabled only while SelectCoded is checked and EditNumVar only with WithVar.
// Disabled lists take the Button colour as their base so they look greyed, and Ok is enabled only
// when HandoverReady accepts the current choice.
void TCADialog::UpdateControls()
{
    const bool coded = SelectCoded->isChecked();
    SelectCode->setEnabled(coded);
    IsIncluded->setEnabled(coded);
    SpeedButton4->setEnabled(coded);
    EditNumVar->setEnabled(WithVar->isChecked());
    for (TCheckListEdit *l : {SelectCode, EditNumVar}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Base,
                   l->isEnabled() ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        l->setPalette(p);
    }
    OkBtn->setEnabled(HandoverReady(choice()));
}

// The tree picker gets SelectCode's checks and copies them back only when accepted; UpdateControls
// runs either way.
void TCADialog::SpeedButton4Click()
{
    TSelectTreeForm picker(Main ? Main->Codes : nullptr, this);
    picker.LoadItems(SelectCode);
    if (picker.exec() == QDialog::Accepted)
        picker.SaveItems(SelectCode);
    UpdateControls();
}

// Gathers what WriteSegmentTable needs: category names, the category of each code, the user's
// rights and coder name, a callback that moves the case table to a record and asks Main for its
// description, and a progress callback. The table's controls are disabled and RecordWalkBusy is
// set during the walk. Both are undone, the meter is hidden and the former record is restored on
// success and on failure alike.
int TCADialog::ExportCodedSegments(const ContentHandoverChoice &c)
{
    SegmentTableName = TempFolder + QStringLiteral("CorvanelTemp.dbf");
    SegmentTableSource source;
    if (Main && Main->Codes) {
        source.categories = Main->Codes->categoryNames();
        for (const CodeTreeItem *item : Main->Codes->items())
            if (item->IsCode() && item->Parent)
                source.categoryOfCode.insert(item->Text.toUpper(), item->Parent->Text);
    }
    source.userRights = UserRights;
    source.coderName = CoderName;
    DbfTable &table = DM.Table1;
    // 0 stands for an empty table, and then no return move is made.
    const int current = table.isEmpty() ? 0 : table.recNo();
    source.describe = [&table](int recNo) {
        QString desc;
        RunQuietly([&] { table.go(recNo); });
        if (Main)
            Main->GetDesc(desc);
        return desc;
    };
    m_meterLabel->show();
    source.progress = [this](int rec, int count) {
        // Record 37 of 200 gives qRound(18.5) = 19%; a zero count shows 0% instead of dividing by
        // zero.
        m_meterLabel->setText(QString::number(count > 0 ? qRound(rec * 100.0 / count) : 0) +
                              QLatin1Char('%'));
    };
    SegmentCount = 0;
    table.disableControls();
    RecordWalkBusy = true;
    try {
        SegmentCount = WriteSegmentTable(table, SegmentTableName, c, source).records;
    } catch (...) {
        RecordWalkBusy = false;
        table.enableControls();
        m_meterLabel->hide();
        if (current > 0)
            RunQuietly([&] { table.go(current); });
        throw;
    }
    RecordWalkBusy = false;
    table.enableControls();
    m_meterLabel->hide();
    if (current > 0)
        RunQuietly([&] { table.go(current); });
    return SegmentCount;
}

void TCADialog::OkBtnClick()
{
    const ContentHandoverChoice c = choice();
    // Returns without a message when the choice is not ready.
    if (!HandoverReady(c))
        return;
    // The program must be there before anything is written.
    if (!SiblingProgramExists(SiblingProgram::ContentAnalysis)) {
        Prompts::instance().errorBox(MissingSiblingMessage(SiblingProgram::ContentAnalysis));
        return;
    }
    // The case table is reopened by the hand-over whatever fails; the failure is shown here.
    RunGuarded(QStringLiteral("CADialog"), QStringLiteral("OkBtnClick"), [&] { handOver(c); });
    // The dialog is accepted once RunGuarded returns.
    accept();
}

void TCADialog::handOver(const ContentHandoverChoice &c)
{
    // The filter text is read once at the start and is the one a filtered index is built with.
    const QString filter = DM.Table1.filter();
    DbfTable &table = DM.Table1;
    std::exception_ptr failure;
    try {
        if (Main)
            Main->PostDocument();
        const QString lpj = ProjectCompanion(QStringLiteral("lpj"));
        // The IDX companion of the case table is used only when no index file name is set yet.
        if (IndexFileName.isEmpty())
            IndexFileName = CompanionFile(table.fileName(), QStringLiteral("IDX"));
        TextVariableChoice = CheckListText(c.textVariables, QStringLiteral(" "));
        OtherVariableChoice = CheckListText(c.otherVariables, QStringLiteral(" "));
        CodeChoice = CheckListText(c.checkedCodes, QStringLiteral(","));
        QString expression = table.hasIndex() ? table.indexExpression() : QString();
        // Without an index expression the program is given record order, RECNO().
        if (expression.isEmpty())
            expression = QStringLiteral("RECNO()");
        if (table.filtered() && !filter.isEmpty()) {
            // The index then holds only the cases the filter passes.
            table.closeIndexes();
            table.createIndex(IndexFileName, QStringLiteral("MAIN"), expression, filter);
        }
        // The keys file in AppDataFolder receives the project companion, the index file, the coder
        // and the choice before the segment table is written or the case table closed.
        WriteHandoverKeys(AppDataFolder + QStringLiteral("Numbr32.ini"), lpj, IndexFileName, CoderName, c);
        QString tablePath = ProjectFileName;
        bool start = true;
        // In the segment form the case table stays open for the export's record walk and the
        // program gets the temporary table; otherwise the case table is closed and the project
        // file is passed.
        if (SegmentForm(c)) {
            // An export with no records skips the program but still removes any table it left on
            // disk.
            if (ExportCodedSegments(c) == 0) {
                Prompts::instance().messageBox(tr("No segments! Can't perform the analysis."));
                start = false;
            }
            tablePath = SegmentTableName;
        } else {
            table.closeIndexes();
            table.close();
        }
        if (start) {
            // Main is minimised when present, else this dialog's window, and its window state is
            // put back after the program ends.
            QWidget *top = Main ? static_cast<QWidget *>(Main) : window();
            const Qt::WindowStates shown = top->windowState();
            top->showMinimized();
            // A failure to start is not reported: the program was found above.
            RunAndWait(SiblingProgramPath(SiblingProgram::ContentAnalysis),
                       ContentAnalysisArguments(c, tablePath), ProgramFolder);
            top->setWindowState(shown);
            // The temporary table goes with every companion, its settings file too.
            if (SegmentForm(c))
                DeleteProjectFiles(SegmentTableName, false);
            // Runs only when the program was started.
            WriteHandoverEnd(lpj);
        } else if (SegmentForm(c) && QFile::exists(SegmentTableName)) {
            DeleteProjectFiles(SegmentTableName, false);
        }
    } catch (...) {
        // The exception is kept, not rethrown, so ReopenDataFile below runs first.
        failure = std::current_exception();
    }
    // The case table is reopened whatever happened.
    if (Main)
        Main->ReopenDataFile();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace corvanel
