/*
 * A filter window of FilterRowMax rows. Each row holds a variable, an operator and a criteria
 * editor, and every row after the first starts with an AND/OR link. Choosing a variable
 * (Var1Change) rebuilds the row's operators and picks one of three editors: free text, a checkable
 * list of labels, or a date. List and date changes are copied into the criteria line edit.
 * DisplayControls enables rows from CompleteFilterRows, and Rows() snapshots them as FilterRow
 * values for BuildFilterExpression. m_filling is set while code fills controls, so their change
 * signals do not run the handlers.
 */
#include "workspace/cases/ui/SimpleQuery.h"

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanel
{

TSimpleQuery *SimpleQuery = nullptr;

namespace
{

// Every saved filter key lives in this section, one key per control, named by the control's
// objectName.
const QString FilterSection = QStringLiteral("FILTER");
// OpRole holds each operator item's FilterOp as an int; CodeRole holds each value-list item's
// label code.
constexpr int OpRole = Qt::UserRole;
constexpr int CodeRole = Qt::UserRole + 1;

bool isMemoType(FieldType t)
{
    return t == FieldType::Blob || t == FieldType::Memo;
}

QString name(const char *base, int row)
{
    // Row numbers in names start at 1: name("Var", 0) gives "Var1". The names are the settings
    // keys LoadFilter reads, so renaming them loses saved filters.
    return QLatin1String(base) + QString::number(row + 1);
}

// A date as the filter keeps it: year, month and day, whatever the user's locale.
QString storedDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

TSimpleQuery::TSimpleQuery(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SimpleQuery"));
    auto *grid = new QGridLayout;
    // The headers sit over columns 1 to 3; column 0 holds the link boxes.
    for (int c = 0; c < 3; ++c) {
        m_headers[c] = new QLabel(this);
        grid->addWidget(m_headers[c], 0, c + 1);
    }
    for (int r = 0; r < FilterRowMax; ++r) {
        // Row 0 has no link box; Bool[0] stays null, which Rows and rowControls allow for.
        if (r > 0) {
            Bool[r] = new QComboBox(this);
            Bool[r]->setObjectName(name("Bool", r));
            // Shown in the language of the interface; the expression and the settings keep the
            // operator itself.
            Bool[r]->addItem(QString(), QStringLiteral("AND"));
            Bool[r]->addItem(QString(), QStringLiteral("OR"));
            grid->addWidget(Bool[r], r + 1, 0);
            // Bool[0] is null, so the sender matches no criteria box and ShowCriteria runs.
            connect(Bool[r], &QComboBox::currentIndexChanged, this, [this] { DisplayControls(Bool[0]); });
        }
        Var[r] = new QComboBox(this);
        Var[r]->setObjectName(name("Var", r));
        Var[r]->setMinimumContentsLength(12);
        Operator[r] = new QComboBox(this);
        Operator[r]->setObjectName(name("Operator", r));
        Operator[r]->setMinimumContentsLength(18);
        Criteria[r] = new QLineEdit(this);
        Criteria[r]->setObjectName(name("Criteria", r));
        ValueList[r] = new QListWidget(this);
        ValueList[r]->setObjectName(name("ValueList", r));
        ValueList[r]->setMaximumHeight(4 * fontMetrics().height() + 6);
        ValueList[r]->hide();
        Date[r] = new QDateEdit(this);
        Date[r]->setObjectName(name("Date", r));
        Date[r]->setCalendarPopup(true);
        Date[r]->setDate(QDate::currentDate());
        Date[r]->hide();
        auto *criteria = new QVBoxLayout;
        criteria->setContentsMargins(0, 0, 0, 0);
        criteria->addWidget(Criteria[r]);
        criteria->addWidget(ValueList[r]);
        criteria->addWidget(Date[r]);
        grid->addWidget(Var[r], r + 1, 1, Qt::AlignTop);
        grid->addWidget(Operator[r], r + 1, 2, Qt::AlignTop);
        grid->addLayout(criteria, r + 1, 3);

        // Code that fills the combos emits these signals too; the m_filling check keeps such fills
        // from rebuilding the row.
        connect(Var[r], &QComboBox::currentIndexChanged, this, [this, r] {
            if (!m_filling)
                Var1Change(r);
        });
        connect(Operator[r], &QComboBox::currentIndexChanged, this, [this, r] {
            if (!m_filling)
                Operator2Change(r);
        });
        connect(Criteria[r], &QLineEdit::textChanged, this, [this, r] {
            if (!m_filling)
                DisplayControls(Criteria[r]);
        });
        // Not guarded: leaving the box always recounts the rows, and because the sender is a
        // criteria box ShowCriteria is skipped.
        connect(Criteria[r], &QLineEdit::editingFinished, this, [this, r] { DisplayControls(Criteria[r]); });
        connect(ValueList[r], &QListWidget::itemChanged, this, [this, r] {
            if (!m_filling)
                ValueList1Change(r);
        });
        connect(Date[r], &QDateEdit::dateChanged, this, [this, r] {
            if (!m_filling)
                Date1Change(r);
        });
    }
    grid->setColumnStretch(3, 1);

    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    IgnoreBtn = new QPushButton(this);
    IgnoreBtn->setObjectName(QStringLiteral("IgnoreBtn"));
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    OKBtn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(IgnoreBtn);
    buttons->addWidget(CloseBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TSimpleQuery::OKBtnClick);
    connect(IgnoreBtn, &QPushButton::clicked, this, &TSimpleQuery::IgnoreBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addStretch(1);
    lay->addLayout(buttons);

    // The project's close saves the rows first.
    connect(&CurrentProject::instance(), &CurrentProject::projectClosing, this, &TSimpleQuery::SaveFilter);
    // A renamed variable keeps its rows: they name it by its new name.
    connect(&CurrentProject::instance(), &CurrentProject::variableRenamed, this,
            [this](const QString &oldName, const QString &newName) {
                m_filling = true;
                for (int r = 0; r < FilterRowMax; ++r)
                    for (int i = 1; i < Var[r]->count(); ++i)
                        if (Var[r]->itemText(i).compare(oldName, Qt::CaseInsensitive) == 0)
                            Var[r]->setItemText(i, newName);
                m_filling = false;
            });

    fillVariables(false);
    retranslateUi();
    DisplayControls();
    resize(640, 300);
    RunQuietly([this] { RestoreFormState(this); });
}

TSimpleQuery::~TSimpleQuery()
{
    RunQuietly([this] { SaveFormState(this); });
}

void TSimpleQuery::retranslateUi()
{
    setWindowTitle(tr("Filtering cases"));
    m_headers[0]->setText(tr("Variable:"));
    m_headers[1]->setText(tr("Operator:"));
    m_headers[2]->setText(tr("Criteria:"));
    OKBtn->setText(tr("&Apply"));
    IgnoreBtn->setText(tr("&Ignore"));
    CloseBtn->setText(tr("Close"));
    // Item texts change with m_filling set. Operator texts are rebuilt from the FilterOp in
    // OpRole, so the chosen operator survives a language change.
    m_filling = true;
    for (int r = 0; r < FilterRowMax; ++r) {
        if (Var[r]->count() > 0)
            Var[r]->setItemText(0, tr("<none>"));
        if (Bool[r]) {
            Bool[r]->setItemText(0, tr("AND"));
            Bool[r]->setItemText(1, tr("OR"));
        }
        for (int i = 0; i < Operator[r]->count(); ++i)
            Operator[r]->setItemText(i, FilterOpText(FilterOp(Operator[r]->itemData(i, OpRole).toInt())));
        Date[r]->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    }
    m_filling = false;
}

void TSimpleQuery::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TSimpleQuery::fillVariables(bool onlyNew)
{
    QStringList fields;
    if (!ProjectFileName.isEmpty() && DM.Table1.isOpen())
        for (const FieldDef &f : DM.Table1.fields())
            if (!isMemoType(f.type))
                fields.append(f.name);
    m_filling = true;
    for (int r = 0; r < FilterRowMax; ++r) {
        if (!onlyNew) {
            Var[r]->clear();
            Var[r]->addItem(tr("<none>"));
            Var[r]->addItems(fields);
        } else {
            for (const QString &f : fields)
                if (Var[r]->findText(f, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                    Var[r]->addItem(f);
        }
    }
    m_filling = false;
}

FieldType TSimpleQuery::fieldType(int row) const
{
    if (Var[row]->currentIndex() <= 0 || !DM.Table1.isOpen())
        return FieldType::Unknown;
    const int i = DM.Table1.fieldIndex(Var[row]->currentText());
    return i < 0 ? FieldType::Unknown : DM.Table1.field(i).type;
}

bool TSimpleQuery::hasLabels(int row) const
{
    const FieldType t = fieldType(row);
    // Only numeric fields can have labels in this window.
    if (t != FieldType::SmallInt && t != FieldType::Integer && t != FieldType::Float)
        return false;
    // The row has labels only when FilterLabelItems returns at least one item from the variable's
    // used label lines.
    return !FilterLabelItems(UsedLabelLines(VariableIndex(Var[row]->currentText()))).isEmpty();
}

void TSimpleQuery::showEvent(QShowEvent *event)
{
    FormActivate();
    QDialog::showEvent(event);
}

void TSimpleQuery::FormActivate()
{
    RunGuarded(QStringLiteral("SimpleQuery"), QStringLiteral("FormActivate"), [this] {
        if (FilterReloadPending) {
            fillVariables(false);
            for (int r = 0; r < FilterRowMax; ++r) {
                Var1Change(r);
                if (Bool[r])
                    Bool[r]->setCurrentIndex(0);
            }
            LoadFilter();
            DisplayControls();
            FilterReloadPending = false;
        } else {
            // Without a reload, the rows keep their state and only newly added fields are offered.
            fillVariables(true);
        }
    });
}

void TSimpleQuery::Var1Change(int row)
{
    RunQuietly([this, row] {
        // The whole rebuild runs with m_filling set, so clearing and refilling the operator,
        // criteria and list runs no handlers.
        m_filling = true;
        ValueList[row]->clear();
        ValueList[row]->hide();
        Criteria[row]->show();
        Criteria[row]->clear();
        Date[row]->hide();
        Operator[row]->clear();
        const FieldType type = fieldType(row);
        if (Var[row]->currentIndex() > 0) {
            Operator[row]->setEnabled(true);
            const bool labels = hasLabels(row);
            for (FilterOp op : FilterOperatorsFor(type, labels))
                Operator[row]->addItem(FilterOpText(op), int(op));
            if (type == FieldType::Boolean) {
                Criteria[row]->hide();
            } else if (FilterEditorFor(type, labels, FilterOp::None) == FilterEditor::Date) {
                Date[row]->show();
                Criteria[row]->hide();
            } else if (labels) {
                Criteria[row]->hide();
                ValueList[row]->show();
                for (const FilterLabelItem &item :
                     FilterLabelItems(UsedLabelLines(VariableIndex(Var[row]->currentText())))) {
                    auto *it = new QListWidgetItem(item.label, ValueList[row]);
                    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    it->setCheckState(Qt::Unchecked);
                    it->setData(CodeRole, item.code);
                }
            }
            // No operator is preselected; an index of -1 reads as FilterOp::None in Rows and
            // ShowCriteria.
            Operator[row]->setCurrentIndex(-1);
        } else {
            Operator[row]->setEnabled(false);
        }
        m_filling = false;
    });
    // Cleared again outside the lambda, so the flag is down before DisplayControls runs.
    m_filling = false;
    DisplayControls(Var[row]);
}

void TSimpleQuery::Operator2Change(int row)
{
    const FilterOp op = FilterOp(Operator[row]->currentData(OpRole).toInt());
    // For the true/false operators, the operator's own text goes into the criteria box, so the row
    // has criteria text even with no editor shown.
    if (op == FilterOp::IsTrue || op == FilterOp::IsFalse) {
        m_filling = true;
        Criteria[row]->setText(Operator[row]->currentText());
        m_filling = false;
    }
    DisplayControls(Operator[row]);
}

QString TSimpleQuery::valueListText(int row) const
{
    QStringList checked;
    for (int i = 0; i < ValueList[row]->count(); ++i)
        if (ValueList[row]->item(i)->checkState() == Qt::Checked)
            checked.append(ValueList[row]->item(i)->text());
    // Checked "Male" and "Female" give "[Male,Female]"; none checked gives "[]". Labels are joined
    // as they are, and LoadFilter splits them with longest-first matching.
    return QLatin1Char('[') + checked.join(QLatin1Char(',')) + QLatin1Char(']');
}

void TSimpleQuery::ValueList1Change(int row)
{
    const QString text = valueListText(row);
    m_filling = true;
    // The brackets are dropped in the criteria box: "[Male,Female]" becomes "Male,Female", and
    // "[]" becomes empty.
    Criteria[row]->setText(text.mid(1, text.size() - 2));
    m_filling = false;
    DisplayControls(ValueList[row]);
}

void TSimpleQuery::Date1Change(int row)
{
    m_filling = true;
    // The criteria box gets an STOD call on the date written as yyyyMMdd, independent of the
    // display format.
    Criteria[row]->setText(QStringLiteral("STOD('") + Date[row]->date().toString(QStringLiteral("yyyyMMdd")) +
                           QStringLiteral("')"));
    m_filling = false;
    DisplayControls(Date[row]);
}

QList<FilterRow> TSimpleQuery::Rows() const
{
    QList<FilterRow> rows;
    for (int r = 0; r < FilterRowMax; ++r) {
        FilterRow row;
        if (Bool[r])
            row.link = Bool[r]->currentData().toString();
        if (Var[r]->currentIndex() > 0)
            row.variable = Var[r]->currentText();
        row.type = fieldType(r);
        row.hasLabels = hasLabels(r);
        // No selected operator reads as FilterOp::None.
        row.op = Operator[r]->currentIndex() < 0 ? FilterOp::None
                                                 : FilterOp(Operator[r]->currentData(OpRole).toInt());
        row.criteria = Criteria[r]->text();
        // A date counts once it was chosen (the criteria box then holds it).
        if (!row.criteria.isEmpty())
            row.date = Date[r]->date();
        for (int i = 0; i < ValueList[r]->count(); ++i)
            if (ValueList[r]->item(i)->checkState() == Qt::Checked)
                row.codes.append(ValueList[r]->item(i)->data(CodeRole).toString());
        rows.append(row);
    }
    return rows;
}

QString TSimpleQuery::BuildRowExpression(int row) const
{
    // All rows are read to build one row's expression; the row number passed starts at 1.
    return corvanel::BuildRowExpression(Rows().at(row), row + 1);
}

// Row 0 has no link box. LoadFilter restores controls in this order, so the variable is set and
// its row rebuilt before the operator and criteria are looked up.
QList<QWidget *> TSimpleQuery::rowControls(int row) const
{
    // The window's component order.
    if (row == 0)
        return {Var[0], Operator[0], ValueList[0], Criteria[0], Date[0]};
    return {Bool[row], Var[row], Operator[row], Criteria[row], ValueList[row], Date[row]};
}

void TSimpleQuery::DisplayControls(QObject *sender)
{
    // FilterRowCount is the count CompleteFilterRows gives for the current rows. With a count of
    // 1, index 1 (the second row) is enabled and every later row is disabled.
    FilterRowCount = CompleteFilterRows(Rows());
    for (int r = 1; r < FilterRowMax; ++r) {
        const bool enabled = r <= FilterRowCount; // row r+1 is at most FilterRowCount + 1
        for (QWidget *w : rowControls(r))
            w->setEnabled(enabled);
        // An enabled row without a variable keeps its operator disabled.
        if (enabled && Var[r]->currentIndex() <= 0)
            Operator[r]->setEnabled(false);
    }
    bool fromCriteria = false;
    for (int r = 0; r < FilterRowMax; ++r)
        fromCriteria = fromCriteria || sender == Criteria[r];
    // While the user types in a criteria box, ShowCriteria is skipped, so typing does not switch
    // that row's editor.
    if (!fromCriteria)
        ShowCriteria();
}

void TSimpleQuery::ShowCriteria()
{
    for (int r = 0; r < FilterRowMax; ++r) {
        if (Var[r]->currentIndex() <= 0)
            continue;
        Criteria[r]->hide();
        ValueList[r]->hide();
        Date[r]->hide();
        const FilterOp op = Operator[r]->currentIndex() < 0
                                ? FilterOp::None
                                : FilterOp(Operator[r]->currentData(OpRole).toInt());
        // FilterEditorFor picks the editor from type, labels and operator; None leaves all three
        // hidden.
        switch (FilterEditorFor(fieldType(r), hasLabels(r), op)) {
        case FilterEditor::Text:
            Criteria[r]->show();
            break;
        case FilterEditor::ValueList:
            ValueList[r]->show();
            break;
        case FilterEditor::Date:
            Date[r]->show();
            break;
        case FilterEditor::None:
            break;
        }
    }
}

void TSimpleQuery::OKBtnClick()
{
    // The rows are recounted before the expression is built from the same Rows().
    DisplayControls();
    QString expression;
    try {
        expression = BuildFilterExpression(Rows());
    } catch (const FilterError &e) {
        ShowErrorBox(e.message());
        // The project's filter is not changed when the rows do not build.
        return; // the window stays open to mend the row
    }
    m_applied = true;
    CurrentProject::instance().setFilterExpression(expression);
    accept();
}

void TSimpleQuery::IgnoreBtnClick()
{
    m_applied = false;
    CurrentProject::instance().setFilterExpression(QString());
    // IgnoreResult lets Execute's caller tell Ignore from Apply (Accepted) and Close (Rejected).
    done(IgnoreResult);
}

int TSimpleQuery::Execute()
{
    const int result = exec();
    // The rows are saved whichever way the window closed.
    SaveFilter();
    return result;
}

void TSimpleQuery::SaveFilter()
{
    // With no project there is no settings file. While a reload is pending the window shows reset
    // rows, which must not replace the saved filter.
    if (ProjectFileName.isEmpty() || FilterReloadPending)
        return;
    RunQuietly([this] {
        IniFile ini(ProjectSettingsFile());
        // The whole section is erased first, so keys of controls now hidden or disabled do not
        // linger from an earlier save.
        ini.eraseSection(FilterSection);
        // The filter in force, so that the project reopens with the cases it showed.
        ini.writeString(FilterSection, QStringLiteral("Expression"), FilterExpression);
        for (int r = 0; r < FilterRowMax; ++r) {
            for (QWidget *w : rowControls(r)) {
                // Only controls that are visible and enabled are written, each under its
                // objectName.
                if (w->isHidden() || !w->isEnabled())
                    continue;
                QString text;
                // Operators are stored by FilterOpSourceText and links by their data, not by
                // translated texts, so a filter saved in one language loads in another.
                if (w == Operator[r] && Operator[r]->currentIndex() >= 0)
                    text = FilterOpSourceText(FilterOp(Operator[r]->currentData(OpRole).toInt()));
                else if (w == Bool[r])
                    text = Bool[r]->currentData().toString();
                else if (auto *combo = qobject_cast<QComboBox *>(w))
                    text = combo->currentText();
                else if (auto *edit = qobject_cast<QLineEdit *>(w))
                    text = edit->text();
                else if (qobject_cast<QListWidget *>(w))
                    text = valueListText(r);
                else if (auto *date = qobject_cast<QDateEdit *>(w))
                    text = storedDate(date->date());
                ini.writeString(FilterSection, w->objectName(), text);
            }
        }
    });
}

void TSimpleQuery::LoadFilter()
{
    const IniFile ini(ProjectSettingsFile());
    for (int r = 0; r < FilterRowMax; ++r) {
        for (QWidget *w : rowControls(r)) {
            RunQuietly([&] {
                const QString value = ini.readString(FilterSection, w->objectName(), QString());
                if (value.isEmpty())
                    return;
                if (auto *date = qobject_cast<QDateEdit *>(w)) {
                    // ISO is tried first; the locale's short format is tried for values kept in
                    // that form.
                    QDate d = QDate::fromString(value, Qt::ISODate);
                    if (!d.isValid())
                        d = QLocale().toDate(value, QLocale::ShortFormat);
                    if (d.isValid()) {
                        date->setDate(d);
                        Date1Change(r);
                    }
                } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                    int index = -1;
                    if (combo == Operator[r]) {
                        const FilterOp op = FilterOpFromText(value);
                        index = op == FilterOp::None ? -1 : combo->findData(int(op), OpRole);
                    } else if (combo == Bool[r]) {
                        // A link is matched on its data, after trimming and upper-casing the saved
                        // value.
                        index = combo->findData(value.trimmed().toUpper());
                    } else {
                        // A variable is matched exactly and case-sensitively; a saved name no
                        // longer in the list leaves the combo as it is.
                        index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
                    }
                    if (index >= 0) {
                        combo->setCurrentIndex(index); // runs the change handlers
                        // Called directly as well: setting the index the combo already has emits
                        // no change, yet the row must be rebuilt before its operator is restored.
                        if (combo == Var[r])
                            Var1Change(r);
                    }
                } else if (auto *list = qobject_cast<QListWidget *>(w)) {
                    // The saved list is read label by label, the longest label that fits first,
                    // so a label that is only part of another one ("Female" in "Female,
                    // young") is not checked with it.
                    QString inner = value;
                    if (inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']')))
                        inner = inner.mid(1, inner.size() - 2);
                    // Example: labels "Female", "Female, young" and "Male", saved inner "Female,
                    // young,Male". At 0, "Female, young" is tried first and ends at a comma, so it
                    // is taken and pos moves to 14. "Male" then ends the string. "Female" alone is
                    // never checked.
                    QList<QListWidgetItem *> byLength;
                    for (int i = 0; i < list->count(); ++i)
                        byLength.append(list->item(i));
                    std::stable_sort(byLength.begin(), byLength.end(),
                                     [](auto *a, auto *b) { return a->text().size() > b->text().size(); });
                    QSet<QListWidgetItem *> chosen;
                    qsizetype pos = 0;
                    while (pos < inner.size()) {
                        QListWidgetItem *match = nullptr;
                        for (QListWidgetItem *item : byLength) {
                            const QString &t = item->text();
                            const qsizetype end = pos + t.size();
                            if (!t.isEmpty() && QStringView(inner).mid(pos).startsWith(t) &&
                                (end == inner.size() || inner.at(end) == QLatin1Char(','))) {
                                match = item;
                                break;
                            }
                        }
                        if (match) {
                            chosen.insert(match);
                            pos += match->text().size() + 1;
                        } else {
                            // A piece matching no label is skipped up to the next comma; with no
                            // comma left, the walk ends.
                            const qsizetype comma = inner.indexOf(QLatin1Char(','), pos);
                            if (comma < 0)
                                break;
                            pos = comma + 1;
                        }
                    }
                    // The check states are set with m_filling up, so ValueList1Change runs once
                    // afterwards instead of once per item.
                    m_filling = true;
                    for (int i = 0; i < list->count(); ++i)
                        list->item(i)->setCheckState(chosen.contains(list->item(i)) ? Qt::Checked
                                                                                    : Qt::Unchecked);
                    m_filling = false;
                    ValueList1Change(r);
                } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                    edit->setText(value);
                }
            });
            // Cleared after each control, so the flag is down before the next one whatever
            // happened inside.
            m_filling = false;
        }
        // Enabling is recounted after each row, so the next row is enabled once the row before it
        // is complete.
        DisplayControls();
    }
}

} // namespace corvanel
