/*
 * Runs the inter-coder agreement dialog. The user picks text fields and coders, and Search walks
 * the codings into a new AgreementData. The first page shows the agreement table. The second page
 * shows the segment list under the overlap criterion and the coded-case list otherwise. m_data
 * keeps the collected data, so a change of criterion or statistic only recomputes the table
 * through ComputeAgreementTable, reusing m_table's storage; the overlap threshold is read only
 * when Search builds new data. Escape during a search and closing the dialog set m_stop, which the
 * walk polls.
 */
#include "analysis/agreement/ui/CoderStat.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/numeric/Missing.h"
#include "analysis/walk/CodingWalk.h"
#include "platform/richtext/RichEditor.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "store/users/Users.h"
#include "workspace/codebook/CodeBook.h"
#include "workspace/codebook/ui/CheckListEdit.h"
#include "workspace/main/ui/Main.h"
#include "workspace/output/ResultTable.h"
#include "workspace/output/ui/ResultGrid.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/retrieval/HitModel.h"
#include "workspace/retrieval/ui/RetrievalWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvanel
{

namespace
{

// Gives empty text for MissingDouble, infinity and NaN, so undefined cells stay blank. Example:
// 12.345 with 1 decimal and "%" gives "12.3%".
QString Fixed(double value, int decimals, const QString &suffix = QString())
{
    if (value == MissingDouble || !std::isfinite(value))
        return QString();
    return QString::number(value, 'f', decimals) + suffix;
}

int ShownDecimals()
{
    // The program's precision setting, held between 0 and 10 decimals.
    return qBound(0, ProgramSettings.precision, 10);
}

} // namespace

TCoderStat::TCoderStat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CoderStat"));
    // Each lambda registered here sets one text from tr(), so the texts can be set again in
    // another language.
    auto *texts = new LiveTexts(this);
    texts->add([this] { setWindowTitle(tr("Inter-coders agreement")); });
    setMinimumSize(515, 120);
    resize(980, 560);
    // Builds the shared retrieval frame. The call also sets StatusBar1 and Gauge1, which are used
    // right after it.
    PageControl1 = BuildRetrievalFrame(this, StatusBar1, Gauge1);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));

    // ---- analysis page
    auto *analysis = new QWidget(PageControl1);
    PageControl1->addTab(analysis, QString());
    texts->add([this] { PageControl1->setTabText(0, tr("Analysis")); });
    auto *grid = new QGridLayout(analysis);
    // Adds a translated label in column 0 of the given grid row.
    const auto label = [&](std::function<QString()> text, int row) {
        auto *l = new QLabel(analysis);
        texts->add([l, text] { l->setText(text()); });
        grid->addWidget(l, row, 0);
    };
    label([] { return tr("Search in:"); }, 0);
    MemoList = new TCheckListEdit(analysis);
    MemoList->setObjectName(QStringLiteral("MemoList"));
    grid->addWidget(MemoList, 0, 1);
    label([] { return tr("Coders:"); }, 1);
    CodersList = new TCheckListEdit(analysis);
    CodersList->setObjectName(QStringLiteral("CodersList"));
    grid->addWidget(CodersList, 1, 1);
    label([] { return tr("Agreement criterion:"); }, 2);
    AgreeType = new QComboBox(analysis);
    AgreeType->setObjectName(QStringLiteral("AgreeType"));
    texts->add([this] {
        SetChoiceTexts(AgreeType, {tr("Presence or absence in case"), tr("Frequency of codes in case"),
                                   tr("Code importance (% of words)"), tr("Segments must overlap")});
    });
    grid->addWidget(AgreeType, 2, 1);
    auto *overlapRow = new QHBoxLayout;
    OverlapLabel = new QLabel(analysis);
    texts->add([this] { OverlapLabel->setText(tr("Overlap:")); });
    Overlap = new QSpinBox(analysis);
    Overlap->setObjectName(QStringLiteral("Overlap"));
    // The threshold of the overlap groups in percent. The default of 90 matches AgreementData's
    // default.
    Overlap->setRange(0, 100);
    Overlap->setSingleStep(5);
    Overlap->setValue(90);
    PercentLabel = new QLabel(QStringLiteral("%"), analysis);
    overlapRow->addWidget(OverlapLabel);
    overlapRow->addWidget(Overlap);
    overlapRow->addWidget(PercentLabel);
    overlapRow->addStretch(1);
    grid->addLayout(overlapRow, 2, 2);
    label([] { return tr("Statistic:"); }, 3);
    StatList = new QComboBox(analysis);
    StatList->setObjectName(QStringLiteral("StatList"));
    texts->add([this] {
        SetChoiceTexts(StatList,
                       {tr("Free marginal  (50% chance)"), tr("Scott's Pi"), tr("Krippendorff's Alpha")});
    });
    grid->addWidget(StatList, 3, 1);
    RunBtn = new QPushButton(analysis);
    texts->add([this] { RunBtn->setText(tr("Search")); });
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    grid->addWidget(RunBtn, 0, 2);
    // Six columns: code, agreement on absence, agreement on presence, disagreement, percent and
    // the chosen statistic.
    CrossTable = new ResultTable(0, 6, this);
    CrossGrid = new ResultGrid(analysis);
    CrossGrid->setObjectName(QStringLiteral("CrossGrid"));
    CrossGrid->setTable(CrossTable);
    grid->addWidget(CrossGrid, 4, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    auto *tableButtons = new QHBoxLayout;
    SaveBtn = new QPushButton(analysis);
    texts->add([this] { SaveBtn->setText(tr("Save")); });
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    texts->add([this] { SaveBtn->setToolTip(tr("Save agreement table to disk")); });
    PrintBtn = new QPushButton(analysis);
    texts->add([this] { PrintBtn->setText(tr("Print")); });
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    texts->add([this] { PrintBtn->setToolTip(tr("Print agreement table")); });
    auto *close1 = new QPushButton(analysis);
    texts->add([close1] { close1->setText(tr("Close")); });
    close1->setObjectName(QStringLiteral("CloseBtn"));
    tableButtons->addWidget(SaveBtn);
    tableButtons->addWidget(PrintBtn);
    tableButtons->addStretch(1);
    tableButtons->addWidget(close1);
    grid->addLayout(tableButtons, 5, 0, 1, 3);

    // ---- list page
    auto *hits = new QWidget(PageControl1);
    PageControl1->addTab(hits, QString());
    texts->add([this] { PageControl1->setTabText(1, tr("List of hits")); });
    auto *hl = new QVBoxLayout(hits);
    MultiLines = new QCheckBox(hits);
    texts->add([this] { MultiLines->setText(tr("Multiple lines")); });
    MultiLines->setObjectName(QStringLiteral("MultiLines"));
    MultiLines->setChecked(true);
    hl->addWidget(MultiLines);
    // Segments feeds the segment list of the overlap criterion, and Cases feeds the coded-case
    // list. DisplayAgreementTable shows only one of the two grids at a time.
    Segments = new HitModel(this);
    Cases = new HitModel(this);
    ListGrid = new THitGrid(hits);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setCellRules([](int c) { return c != 8; }, 15, 200);
    ListGrid->setModel(Segments);
    ListGrid2 = new THitGrid(hits);
    ListGrid2->setObjectName(QStringLiteral("ListGrid2"));
    ListGrid2->setCellRules([](int) { return true; }, 15, 100);
    ListGrid2->setModel(Cases);
    hl->addWidget(ListGrid, 1);
    hl->addWidget(ListGrid2, 1);
    auto *listButtons = new QHBoxLayout;
    SaveListBtn = new QPushButton(hits);
    texts->add([this] { SaveListBtn->setText(tr("Save")); });
    SaveListBtn->setObjectName(QStringLiteral("SaveListBtn"));
    texts->add([this] { SaveListBtn->setToolTip(tr("Save segments to disk")); });
    PrintListBtn = new QPushButton(hits);
    texts->add([this] { PrintListBtn->setText(tr("Print")); });
    PrintListBtn->setObjectName(QStringLiteral("PrintListBtn"));
    texts->add([this] { PrintListBtn->setToolTip(tr("Print segment list")); });
    auto *close2 = new QPushButton(hits);
    texts->add([close2] { close2->setText(tr("Close")); });
    close2->setObjectName(QStringLiteral("CloseBtn2"));
    listButtons->addWidget(SaveListBtn);
    listButtons->addWidget(PrintListBtn);
    listButtons->addStretch(1);
    listButtons->addWidget(close2);
    hl->addLayout(listButtons);

    connect(RunBtn, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("CoderStat"), QStringLiteral("RunClick"), [this] { RunClick(); });
    });
    // Shared by both combo boxes. The threshold controls show only under the overlap criterion,
    // and the table is recomputed from the kept data without a new search. Overlap itself has no
    // handler; RunClick reads its value.
    const auto change = [this] {
        RunGuarded(QStringLiteral("CoderStat"), QStringLiteral("AgreeTypeChange"), [this] {
            const bool overlap = AgreeType->currentIndex() == int(AgreementCriterion::Overlap);
            OverlapLabel->setVisible(overlap);
            Overlap->setVisible(overlap);
            PercentLabel->setVisible(overlap);
            DisplayAgreementTable();
            UpdateButtons();
        });
    };
    connect(AgreeType, &QComboBox::currentIndexChanged, this, change);
    connect(StatList, &QComboBox::currentIndexChanged, this, change);
    // Checking fields or coders only changes whether Search is enabled.
    connect(MemoList, &TCheckListEdit::checksChanged, this, &TCoderStat::UpdateButtons);
    connect(CodersList, &TCheckListEdit::checksChanged, this, &TCoderStat::UpdateButtons);
    connect(close1, &QPushButton::clicked, this, &QDialog::reject);
    connect(close2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveBtn, &QPushButton::clicked, this,
            [this] { Main->SaveTableToDisk(true, tr("Coders agreement"), *CrossTable); });
    connect(PrintBtn, &QPushButton::clicked, this,
            [this] { Main->PrintTheGrid(tr("Coders agreement"), *CrossTable); });
    connect(SaveListBtn, &QPushButton::clicked, this, [this] { saveList(false); });
    connect(PrintListBtn, &QPushButton::clicked, this, [this] { saveList(true); });
    connect(MultiLines, &QCheckBox::toggled, this, [this](bool on) { ListGrid->setMultiLine(on); });
    // Moving the current row of the segment list opens its document at the coding. Moving it in
    // the case list goes to the case's record.
    connect(ListGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RunQuietly([this] { goToSegment(); }); });
    connect(ListGrid2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RunQuietly([this] { goToCase(); }); });

    // The coders and the results shown again in the language.
    texts->later([this] {
        // showSegments needs m_data, hence the test. DisplayAgreementTable handles the case with
        // no data itself.
        showCoders();
        if (m_data)
            showSegments();
        DisplayAgreementTable();
    });

    // The values of these controls are part of the form state, which the destructor saves and
    // which is restored before the dialog runs.
    for (QWidget *w : std::initializer_list<QWidget *>{AgreeType, StatList, Overlap, MultiLines})
        MarkForState(w);
    // Applies the initial criterion's visibility and shows the empty table headings.
    change();
    ListGrid2->hide();
}

TCoderStat::~TCoderStat()
{
    // Saves the values of the marked controls for the next opening.
    RunQuietly([this] { SaveFormState(this); });
}

void TCoderStat::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormActivate fills the lists on the first show only.
    RunGuarded(QStringLiteral("CoderStat"), QStringLiteral("FormActivate"), [this] { FormActivate(); });
}

void TCoderStat::keyPressEvent(QKeyEvent *event)
{
    // During a search, Escape asks the walk to stop instead of closing the dialog. The walk reads
    // m_stop through options.stop.
    if (m_running && event->key() == Qt::Key_Escape) {
        m_stop = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCoderStat::closeEvent(QCloseEvent *event)
{
    // Closing the dialog also stops a running search.
    m_stop = true;
    QDialog::closeEvent(event);
}

void TCoderStat::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    MemoList->clearItems();
    // Only blob fields are offered. The field shown in the main window's text list starts checked.
    const QString shown = Main && Main->TextList ? Main->TextList->currentText() : QString();
    for (const QString &name : TableFieldNames({FieldTypeNumber(FieldType::Blob)}))
        MemoList->addCheckItem(name, name == shown);
    m_coderNames.clear();
    // Coders come from the project's coder list, and only when that list is marked fromColors and
    // has at least two entries. Otherwise the coder list stays empty and Search stays disabled.
    if (!ProjectFileName.isEmpty()) {
        const CoderList list = ReadCoderList(ProjectSettingsFile(), ReadSecuritySettings().scrambleKey);
        if (list.fromColors && list.entries.size() >= 2)
            for (const CoderEntry &e : list.entries)
                m_coderNames << e.name;
    }
    CodersList->clearItems();
    for (const QString &name : m_coderNames)
        CodersList->addCheckItem(CoderDisplayName(name), true);
    UpdateButtons();
}

bool TCoderStat::showsSegments() const
{
    return AgreeType->currentIndex() == int(AgreementCriterion::Overlap);
}

void TCoderStat::showCoders()
{
    // The check states and the item count are kept while the display names are set again. Signals
    // are blocked so the rebuild does not fire checksChanged.
    const QList<bool> checks = CodersList->checkStates();
    const QStringList shown = CodersList->itemTexts();
    const QSignalBlocker block(CodersList);
    CodersList->clearItems();
    for (int i = 0; i < shown.size(); ++i)
        CodersList->addCheckItem(i < m_coderNames.size() ? CoderDisplayName(m_coderNames[i]) : shown[i]);
    CodersList->setCheckStates(checks);
}

QStringList TCoderStat::checkedCoders() const
{
    // An entry that is not from the project's list is taken as it is shown.
    QStringList coders;
    const QList<bool> checks = CodersList->checkStates();
    const QStringList shown = CodersList->itemTexts();
    // The i-th item maps to the i-th stored name.
    for (int i = 0; i < checks.size(); ++i)
        if (checks[i])
            coders << (i < m_coderNames.size() ? m_coderNames[i] : shown.value(i));
    return coders;
}

void TCoderStat::UpdateButtons()
{
    // Search needs no walk running, at least one field and at least two coders. RunClick, not this
    // method, refuses more than MaxAgreementCoders.
    RunBtn->setEnabled(!m_running && !MemoList->checkedTexts().isEmpty() && checkedCoders().size() >= 2);
    // Row 0 holds the headings, so a computed table has a row 1 with a value in column 1.
    const bool hasTable = CrossTable->rows() > 1 && !CrossTable->cell(1, 1).isEmpty();
    SaveBtn->setEnabled(hasTable);
    PrintBtn->setEnabled(SaveBtn->isEnabled());
    // The list buttons follow the list of the current criterion.
    const bool hasList = showsSegments() ? Segments->hitCount() > 0 : Cases->hitCount() > 0;
    SaveListBtn->setEnabled(hasList);
    PrintListBtn->setEnabled(hasList);
}

void TCoderStat::RunClick()
{
    const QStringList coders = checkedCoders();
    // Checked before any walk; past this limit AgreementData would silently keep only the first
    // coders.
    if (coders.size() > MaxAgreementCoders) {
        Prompts::instance().messageBox(tr("Cannot analyze more than 10 coders at a time. ") +
                                       QStringLiteral("\n") +
                                       tr("To support higher number of coders, please contact Hestermoor."));
        return;
    }
    QStringList codes;
    QHash<QString, QString> categories;
    // Codes are the tree items with image index 2 or 4. categories maps each code's text to its
    // parent's text, which is empty for a top-level item.
    if (Main && Main->Codes)
        for (const CodeTreeItem *item : Main->Codes->items())
            if (item->ImageIndex() == 2 || item->ImageIndex() == 4) {
                codes << item->Text;
                categories.insert(item->Text, item->Parent ? item->Parent->Text : QString());
            }
    DbfTable &table = DM.Table1;
    CodingWalkOptions options;
    m_fieldNames.clear();
    // Checked names that are not table fields are skipped.
    for (const QString &name : MemoList->checkedTexts())
        if (const int f = table.fieldIndex(name); f >= 0)
            options.fields << f;
    // m_fieldNames holds every field's name by field index, because a segment's field is that
    // index.
    for (int f = 0; f < table.fieldCount(); ++f)
        m_fieldNames << table.field(f).name;
    options.wantText = true;
    options.wantWords = true;
    options.progress = [this](int recNo, int count) {
        // Progress as a percent of the records: record 50 of 200 shows 25, and 0 is shown when
        // there are no records.
        Gauge1->setValue(count > 0 ? int(std::lround(recNo * 100.0 / count)) : 0);
    };
    // Cleared before the walk so that an earlier Escape does not stop this one.
    m_stop = false;
    options.stop = [this] { return m_stop; };

    // The new data is built aside and replaces m_data only when the walk finishes.
    auto data = std::make_unique<AgreementData>(codes, coders, Overlap->value());
    m_running = true;
    UpdateButtons();
    StatusBar1->show();
    Gauge1->setValue(0);
    bool finished = false;
    // On an exception, the running state and the status bar are reset before the exception
    // propagates, so Search can be enabled again.
    try {
        finished = WalkCodings(table, options, [&](AnalysisDocument &&doc) { data->addDocument(doc); });
    } catch (...) {
        m_running = false;
        StatusBar1->hide();
        UpdateButtons();
        throw;
    }
    m_running = false;
    StatusBar1->hide();
    if (finished) {
        // A stopped search keeps the previous results.
        m_data = std::move(data);
        // Case descriptions are looked up once for every case with a recorded coding, and both
        // lists reuse them.
        QList<int> recNos;
        for (int r : m_data->cases())
            recNos << r;
        m_descriptions = DescribeCases(recNos);
        m_categories = categories;
        showSegments();
    }
    if (Main)
        Main->ReadRecord(false);
    // Runs whether or not the walk finished, so a stopped search redisplays the previous data.
    DisplayAgreementTable();
    UpdateButtons();
}

void TCoderStat::showSegments()
{
    // Columns 0 to 8 are shown. Column 9 holds a hidden key, "record, tab, variable, tab, bookmark
    // name", which goToSegment splits.
    Segments->reset({tr("Case"), tr("Variable"), tr("Start"), tr("Category"), tr("Code"), tr("Coder"),
                     tr("Agree with"), tr("Disagree with"), tr("Text"), QString()},
                    {2});
    std::vector<QStringList> rows;
    rows.reserve(m_data->segments().size());
    // Each coder name is preceded by a space, and a coder repeated in agreeWith appears
    // repeatedly.
    const auto names = [&](const std::vector<int> &list) {
        QString s;
        for (int c : list)
            s += QLatin1Char(' ') + CoderDisplayName(m_data->coders().at(c));
        return s;
    };
    for (const AgreementSegment &s : m_data->segments()) {
        const QString code = m_data->codes().at(s.code);
        // value() gives an empty name for a field index outside the list, such as the default -1.
        const QString variable = m_fieldNames.value(s.field);
        rows.push_back(
            {m_descriptions.value(s.recNo), variable, QString::number(s.startPos), m_categories.value(code),
             code, CoderDisplayName(m_data->coders().at(s.coder)), names(s.agreeWith), names(s.disagreeWith),
             CleanHitText(s.text),
             QString::number(s.recNo) + QLatin1Char('\t') + variable + QLatin1Char('\t') + s.name});
    }
    Segments->appendRows(std::move(rows));
    ListGrid->setColumnHidden(9, true);
    for (int c = 0; c < 8; ++c)
        ListGrid->resizeColumnToContents(c);
    // The text takes the rest of the width.
    ListGrid->header()->setStretchLastSection(false);
    ListGrid->header()->setSectionResizeMode(8, QHeaderView::Stretch);
}

void TCoderStat::DisplayAgreementTable()
{
    // qMax guards against the index -1 of a combo box with no current item.
    const auto criterion = AgreementCriterion(qMax(0, AgreeType->currentIndex()));
    const auto statistic = AgreementStatisticKind(qMax(0, StatList->currentIndex()));
    const bool overlap = criterion == AgreementCriterion::Overlap;
    ListGrid->setVisible(overlap);
    ListGrid2->setVisible(!overlap);
    const QString statHeader = statistic == AgreementStatisticKind::FreeMarginal ? tr("FREE MARGINAL")
                               : statistic == AgreementStatisticKind::ScottsPi   ? tr("SCOTT'S PI")
                                                                                 : tr("ALPHA");
    const QStringList headings{tr("CODE"),     tr("AGREE ABSENT"), tr("AGREE PRESENT"),
                               tr("DISAGREE"), tr("PERCENT"),      statHeader};
    // Clears the old cells before the new size is set.
    CrossTable->setSize(0, 6);
    // Without data, only the heading row is shown.
    if (!m_data) {
        CrossTable->setSize(1, 6);
        CrossTable->setRow(0, headings);
        CrossTable->setFixedRows(1);
        // Under the overlap criterion the absence column is hidden, because its absence weights
        // are always 0.
        CrossTable->setColumnHidden(1, overlap);
        return;
    }
    // The table before the change lends its memory to the new one.
    m_table = ComputeAgreementTable(*m_data, criterion, statistic, std::move(m_table));
    // Presence and overlap weights are whole numbers (pair counts and products of p), so they get
    // no decimals. Frequency and importance weights hold ratios, so they get one.
    const int weightDecimals = criterion == AgreementCriterion::Presence || overlap ? 0 : 1;
    const int n = int(m_table.rows.size());
    // One heading row, then n code rows, then one TOTAL row.
    CrossTable->setSize(n + 2, 6);
    CrossTable->setRow(0, headings);
    const auto put = [&](int row, const QString &name, const AgreementRow &r) {
        // Weights use the criterion's decimals, the percent uses the program's precision, and the
        // statistic always uses three decimals.
        CrossTable->setRow(row,
                           {name, Fixed(r.absent, weightDecimals), Fixed(r.present, weightDecimals),
                            Fixed(r.disagree, weightDecimals),
                            Fixed(r.percent, ShownDecimals(), QStringLiteral("%")), Fixed(r.statistic, 3)});
    };
    for (int i = 0; i < n; ++i)
        put(i + 1, m_data->codes().at(m_table.rows[std::size_t(i)].code), m_table.rows[std::size_t(i)]);
    put(n + 1, tr("TOTAL"), m_table.total);
    CrossTable->setFixedRows(1);
    CrossTable->setColumnHidden(1, overlap);
    CrossGrid->resizeColumnsToContents();

    // The coded cases.
    QStringList headers{tr("Case"), tr("Code")};
    for (const QString &coder : m_data->coders())
        headers << CoderDisplayName(coder);
    // The last column holds the record number. It is hidden below and read by goToCase.
    headers << tr("% Agreement") << QString();
    const int coders = int(m_data->coders().size());
    Cases->reset(headers);
    std::vector<QStringList> rows;
    rows.reserve(m_table.caseRows.size());
    // The case rows are empty under the overlap criterion, whose case list is hidden.
    for (const AgreementCaseRow &r : m_table.caseRows) {
        QStringList row{m_descriptions.value(r.recNo), m_data->codes().at(r.code)};
        for (int c = 0; c < coders; ++c) {
            const double v = r.values[std::size_t(c)];
            // A coder who did not code the case's documents gets a blank cell.
            if (v == MissingDouble)
                row << QString();
            else if (criterion == AgreementCriterion::Presence)
                row << (v > 0 ? tr("Yes") : tr("No"));
            else if (criterion == AgreementCriterion::Frequency)
                row << QString::number(v, 'f', 0);
            else
                row << Fixed(v, ShownDecimals(), QStringLiteral("%"));
        }
        row << Fixed(r.percent, ShownDecimals(), QStringLiteral("%")) << QString::number(r.recNo);
        rows.push_back(std::move(row));
    }
    Cases->appendRows(std::move(rows));
    ListGrid2->setColumnHidden(coders + 3, true);
    for (int c = 0; c < coders + 3; ++c)
        ListGrid2->resizeColumnToContents(c);
    // Reapplies the multi-line setting to the segment grid when that grid is shown.
    if (overlap)
        ListGrid->setMultiLine(MultiLines->isChecked());
}

void TCoderStat::goToSegment()
{
    const int hit = ListGrid->currentHit();
    if (hit < 0 || !Main)
        return;
    // The hidden key holds the record number, the variable name and the bookmark name. A key with
    // fewer than three parts is ignored.
    const QStringList key = Segments->hit(hit).value(9).split(QLatin1Char('\t'));
    if (key.size() < 3)
        return;
    // Nothing more is done when the document cannot be shown.
    if (!ShowHitDocument(key[0].toInt(), key[1]))
        return;
    Main->TheMemo->selectBookmark(key[2]);
    Main->RefreshMarks(this, true);
}

void TCoderStat::goToCase()
{
    const int hit = ListGrid2->currentHit();
    if (hit < 0 || !Main)
        return;
    // The last column of a case row is its record number.
    Main->MoveToRecord(Cases->hit(hit).constLast().toInt());
}

void TCoderStat::saveList(bool print)
{
    const bool segments = showsSegments();
    HitModel *model = segments ? Segments : Cases;
    ResultTable out;
    // Passes the index of the last column, which holds the hidden key in either list, together
    // with the rows in their shown order.
    const int key = model->headers().size() - 1;
    FillResultTable(out, *model, model->hitsInOrder(), {key});
    const QString title = segments ? tr("Coders segments") : tr("Coded cases");
    if (print)
        Main->PrintTheGrid(title, out);
    else
        Main->SaveTableToDisk(true, title, out);
}

void InstallAgreementCommands(TMain &main)
{
    main.SetCommandHandler(QStringLiteral("CodingAgreement1"), [] {
        // Only coders who may see the codings of others compare coders.
        if (!CoderHasRight(8))
            return;
        // The window is modal and lives on the stack for the exec() call. Its state is restored
        // before it runs and saved by its destructor.
        TCoderStat window(Main);
        RunQuietly([&] { RestoreFormState(&window); });
        window.exec();
    });
}

} // namespace corvanel
