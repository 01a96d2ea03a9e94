/*
 * Implements the variables grid of the main window. Free functions decide the text each field
 * shows, which editor a row gets and how an edited text is written into the current record of
 * DM.Table1; the delegate and the grid only call them. resetNames builds column 0 from the field
 * names, and showValues then fills column 1 and the editable flags for the current record.
 * createEditor sets the global EditorIsValueList, which setModelData later passes to StoreCellText
 * before showValues rewrites the cells from the record. The shared GridLoading flag is raised
 * while rows are built or filled, so editors are not created, edits are not stored and losing the
 * focus emits nothing.
 */
#include "workspace/cases/ui/VariablesGrid.h"

#include "platform/table/DbfTable.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "store/users/Users.h"
#include "workspace/program/MainState.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>

#include <cmath>
#include <stdexcept>

namespace corvanel
{

// ParseTypedDate refuses any earlier date, setDate shows this date as an empty text, and the
// calendar cannot go below it.
const QDate NoDate(1753, 1, 1);

QString TypedDateFormat()
{
    // Only a two-digit year is widened: a short format containing "yy" but not "yyyy" has "yy"
    // replaced, so a format such as M/d/yy becomes M/d/yyyy.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QDate ParseTypedDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // The four-digit form is tried first, so a text typed with a full year is read here.
    QDate d = QLocale().toDate(t, TypedDateFormat());
    if (!d.isValid() && !shortFormat.contains(QLatin1String("yyyy"))) {
        // A two-digit year is taken in the hundred years around today.
        d = QLocale().toDate(t, shortFormat);
        // Qt reads a two-digit year in the 1900s. While the result lies more than eighty years
        // before the current year, a century is added, so the year ends up within eighty years
        // before now or twenty after.
        const int now = QDate::currentDate().year();
        while (d.isValid() && d.year() < now - 80)
            d = d.addYears(100);
    }
    // Last come the table's own form and its variant without leading zeros.
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    // A date before NoDate is refused in the same way as an impossible date.
    return d.isValid() && d >= NoDate ? d : QDate();
}

DateCellEdit::DateCellEdit(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("DatePicker"));
    setPlaceholderText(TypedDateFormat());
    // The trailing action inside the line edit acts as the calendar button.
    QAction *open =
        addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("CalendarButton"));
    open->setToolTip(QCoreApplication::translate("VariablesGrid", "Calendar"));
    connect(open, &QAction::triggered, this, &DateCellEdit::showCalendar);
}

void DateCellEdit::setDate(const QDate &date)
{
    // Both an invalid date and NoDate show as an empty text, and an empty text reads back through
    // date() as an invalid date.
    setText(date.isValid() && date != NoDate ? QLocale().toString(date, TypedDateFormat()) : QString());
}

void DateCellEdit::showCalendar()
{
    // The calendar is built once, on first use, as a child popup of the editor and is reused after
    // that.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("Calendar"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setMinimumDate(NoDate);
        // A click and an activation both take the date, close the popup and give the focus back,
        // so typing can continue in the editor.
        const auto take = [this](QDate chosen) {
            setDate(chosen);
            m_calendar->hide();
            setFocus();
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, take);
        connect(m_calendar, &QCalendarWidget::activated, this, take);
    }
    // At the cell's date, or at today for an empty cell.
    const QDate shown = date().isValid() ? date() : QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // A popup is a top-level window, so it is placed just below the line edit in global
    // coordinates.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

DateCellEdit *MakeDatePicker(QWidget *parent)
{
    return new DateCellEdit(parent);
}

namespace
{

constexpr int ValueTextLimit = 250;
constexpr int NameColumnMinWidth = 85;

// Tests right n on the rights text after PadRights has processed it.
bool allowed(const QString &rights, int n)
{
    return HasRight(PadRights(rights), n);
}

// Unknown for an index outside VarList or a null entry, so callers can test any row without their
// own bounds check.
FieldType typeOfRow(int row)
{
    if (row < 0 || row >= VarList.size() || !VarList.at(row))
        return FieldType::Unknown;
    return static_cast<FieldType>(VarList.at(row)->FieldType);
}

bool isMissingNumber(double v)
{
    // A missing number is either exactly MissingDouble or a value that rounds to MissingInteger.
    // The 1e15 bound keeps llround within the range of long long.
    if (v == MissingDouble)
        return true;
    return std::fabs(v) < 1e15 && std::llround(v) == MissingInteger;
}

// The variable whose labels a row uses.
int labelsRow(int row)
{
    // The row must be valid: both callers reach this only after CellEditable has accepted the row.
    // A LinkedLabels value that is negative, out of range or points at a null entry falls back to
    // the row itself.
    const VariableInfo &v = *VarList.at(row);
    if (v.LinkedLabels >= 0 && v.LinkedLabels < VarList.size() && VarList.at(v.LinkedLabels))
        return v.LinkedLabels;
    return row;
}

} // namespace

QString TrueText()
{
    return QCoreApplication::translate("ValueLabels", "True");
}
QString FalseText()
{
    return QCoreApplication::translate("ValueLabels", "False");
}

QString GridValueText(const DbfTable &table, int field)
{
    // Yes/no, document and memo fields are answered before their text is read. The upper-case
    // marker means the field has content.
    const FieldDef &f = table.field(field);
    switch (f.type) {
    case FieldType::Boolean:
        return table.value(field).toBool() ? TrueText() : FalseText();
    case FieldType::Blob:
        return table.blob(field).isEmpty() ? QStringLiteral("[document]") : QStringLiteral("[DOCUMENT]");
    case FieldType::Memo:
        return table.blob(field).isEmpty() ? QStringLiteral("[memo]") : QStringLiteral("[MEMO]");
    default:
        break;
    }
    // The missing test runs on the field's text, so it applies to any field whose trimmed text
    // reads as the missing number.
    const QString raw = table.text(field);
    bool isNumber = false;
    const double v = raw.trimmed().toDouble(&isNumber);
    if (isNumber && isMissingNumber(v))
        return {};
    // The text is cut to 250 characters first. Tabs and line breaks then become blanks so the cell
    // stays on one line, and outer blanks are dropped last.
    QString text = FormatFieldValue(f.name, raw).left(ValueTextLimit);
    for (QChar &c : text)
        if (c.unicode() < 32)
            c = u' ';
    while (text.startsWith(u' '))
        text.remove(0, 1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

int TextFieldWidth(int row)
{
    // 0 when the row is no variable or the case table is not open.
    if (row < 0 || row >= VarList.size() || !VarList.at(row) || !DM.Table1.isOpen())
        return 0;
    return TypedTextWidth(DM.Table1, DM.Table1.fieldIndex(VarList.at(row)->Name));
}

bool CellEditable(int row, const QString &rights)
{
    // Both right 14 and right 15 are needed.
    if (!allowed(rights, 14) || !allowed(rights, 15))
        return false;
    const FieldType t = typeOfRow(row);
    // Unknown also covers rows outside VarList, which makes the VarList.at below valid.
    if (t == FieldType::Unknown || t == FieldType::Blob || t == FieldType::Memo)
        return false;
    return !VarList.at(row)->ReadOnly;
}

CellEditorChoice EditorForRow(int row, const QString &rights)
{
    CellEditorChoice choice;
    // Right 4 is needed on top of what CellEditable asks.
    if (!allowed(rights, 14) || !allowed(rights, 4) || !CellEditable(row, rights))
        return choice;
    const QStringList lines = VarList.at(labelsRow(row))->Labels;
    // A yes/no variable without labels gets a fixed True/False list. StoreCellText tests for
    // Boolean before it tests for a value list, so these two texts never raise the add-label
    // question.
    if (lines.isEmpty()) {
        switch (typeOfRow(row)) {
        case FieldType::Boolean:
            choice.kind = CellEditorChoice::PickList;
            choice.items = {TrueText(), FalseText()};
            choice.isValueList = true;
            break;
        case FieldType::Date:
            choice.kind = CellEditorChoice::Date;
            break;
        default:
            choice.kind = CellEditorChoice::Text;
            break;
        }
        return choice;
    }
    // A labelled variable gets an editable list, so text that is not a label can be typed. Labels
    // whose text starts with '*' are kept out of the list.
    choice.kind = CellEditorChoice::PickList;
    choice.editable = true;
    choice.isValueList = true;
    for (const QString &line : lines) {
        const QString label = ExtractLabelText(line);
        if (!label.startsWith(u'*'))
            choice.items.append(label);
    }
    return choice;
}

CellEditResult StoreCellText(int row, const QString &text, bool isValueList, const QString &rights,
                             const QString &groupingAndTemplate)
{
    CellEditResult result;
    DbfTable &t = DM.Table1;
    // The handler checks the rights itself: an editor opened before a change of coder stores
    // nothing.
    if (!CellEditable(row, rights) || !allowed(rights, 4) || !t.isOpen() || t.isEmpty())
        return result;
    const QString name = VarList.at(row)->Name;
    try {
        // A name with no field is sent to the catch-all, which shows "Invalid value".
        const int field = t.fieldIndex(name);
        if (field < 0)
            throw std::runtime_error("no such field");
        const FieldType type = t.field(field).type;
        // The record is put in edit mode before any value is set. post() closes the edit; any
        // failure cancels it in the handlers below.
        t.edit();
        if (type == FieldType::Boolean) {
            t.setValue(field, text == TrueText());
        } else if (isValueList && LabelToValue(row, text) == text) {
            if (ConfirmYesNo(QCoreApplication::translate("corvanel::TMain", "Do you want to add ") +
                             QLatin1Char('"') + text + QLatin1Char('"') +
                             QCoreApplication::translate("corvanel::TMain", " to the list of values?"))) {
                const QString code = AddValueLabel(labelsRow(row), text);
                SaveValueLabels();
                StoreTypedText(t, field, code);
            }
        } else if (type == FieldType::SmallInt || type == FieldType::Integer) {
            // For integer and float fields an empty text stores the missing value. Other texts
            // pass through LabelToValue, so a typed label is stored as its code.
            if (text.isEmpty())
                t.setValue(field, MissingInteger);
            else
                t.setText(field, LabelToValue(row, text));
        } else if (type == FieldType::Float) {
            if (text.isEmpty())
                t.setValue(field, MissingDouble);
            else
                t.setText(field, LabelToValue(row, text));
        } else {
            StoreTypedText(t, field, LabelToValue(row, text));
        }
        t.post();
        result.stored = true;
        // A plain substring test: any name contained in the text counts, even one that is part of
        // a longer word.
        result.caseListAffected = groupingAndTemplate.contains(name);
    } catch (const TypedTextTooLong &e) {
        // A text longer than the field is refused whole, never cut.
        try {
            // The cancel has its own try, so a failing cancel cannot stop the message from being
            // shown.
            t.cancel();
        } catch (...) {
        }
        ShowErrorBox(e.message());
        // The result is reset, so only invalid is true.
        result = CellEditResult();
        result.invalid = true;
    } catch (...) {
        // The edit is refused whole: nothing of it stays in the record buffer.
        try {
            t.cancel();
        } catch (...) {
        }
        ShowErrorBox(QCoreApplication::translate("corvanel::TMain", "Invalid value"));
        result = CellEditResult();
        result.invalid = true;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Editors

VariablesGridDelegate::VariablesGridDelegate(VariablesGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *VariablesGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // The flag is cleared first, so a cell that gets no editor leaves false for setModelData.
    EditorIsValueList = false;
    // Only column 1 is edited, and no editor is created while the grid is being filled.
    if (GridLoading || index.column() != 1)
        return nullptr;
    const CellEditorChoice choice = EditorForRow(index.row(), UserRights);
    EditorIsValueList = choice.isValueList;
    switch (choice.kind) {
    case CellEditorChoice::None:
        return nullptr;
    case CellEditorChoice::PickList: {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("PickList"));
        combo->setEditable(choice.editable);
        combo->addItems(choice.items);
        if (combo->lineEdit())
            combo->lineEdit()->setObjectName(QStringLiteral("PickListText"));
        return combo;
    }
    case CellEditorChoice::Date: {
        return MakeDatePicker(parent);
    }
    case CellEditorChoice::Text:
        break;
    }
    // Plain text uses the default editor for the cell's data.
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        editor->setObjectName(QStringLiteral("TextEditor"));
    return editor;
}

void VariablesGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // An exact match selects that item, and an editable list takes the text as typed. A fixed
        // list with no match keeps its first item.
        const int i = combo->findText(text, Qt::MatchExactly);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
        return;
    }
    if (auto *date = qobject_cast<DateCellEdit *>(editor)) {
        // The date comes from the record's own text rather than from the shown cell text. It is
        // empty when there is no record.
        date->setDate(tabletext::parseDate(DM.Table1.isOpen() && !DM.Table1.isEmpty()
                                               ? DM.Table1.text(m_grid->rowName(index.row()))
                                               : QString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void VariablesGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                         const QModelIndex &index) const
{
    // Nothing is stored while the grid is being filled.
    if (GridLoading)
        return;
    QString text;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        text = combo->currentText();
    else if (auto *date = qobject_cast<DateCellEdit *>(editor)) {
        // An impossible date is refused; the cell keeps what the record holds.
        if (!date->isAcceptable()) {
            Prompts::instance().messageBox(QCoreApplication::translate("VariablesGrid", "Invalid value"));
            // Rewriting the cells from the record drops the refused text from the cell.
            m_grid->showValues(DM.Table1, UserRights);
            return;
        }
        text = tabletext::dateText(date->date());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor))
        text = line->text();
    // Without a callback the text is empty, so no edit is reported as affecting the case list.
    const QString context = m_grid->groupingAndTemplate ? m_grid->groupingAndTemplate() : QString();
    const CellEditResult r = StoreCellText(index.row(), text, EditorIsValueList, UserRights, context);
    // The cell shows what the record holds, whatever the editor held.
    m_grid->showValues(DM.Table1, UserRights);
    if (r.stored)
        emit m_grid->valueStored(r.caseListAffected);
}

// ---------------------------------------------------------------------------------------------
// Grid

VariablesGrid::VariablesGrid(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("DataGrid"));
    setColumnCount(2);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key on a cell also opens its editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegateForColumn(1, new VariablesGridDelegate(this));
    // Document and memo rows have no editor because CellEditable refuses them. A double click
    // hands their name on instead.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        const FieldType t = typeOfRow(row);
        if (t == FieldType::Blob || t == FieldType::Memo)
            emit documentRowActivated(rowName(row));
        Q_UNUSED(column);
    });
}

QString VariablesGrid::rowName(int row) const
{
    const QTableWidgetItem *item = this->item(row, 0);
    return item ? item->text() : QString();
}

void VariablesGrid::resetNames(const DbfTable &table)
{
    // GridLoading stays set during the rebuild, so the delegate and the focus handler ignore the
    // changes.
    GridLoading = true;
    clearContents();
    setRowCount(0);
    const QStringList names = table.isOpen() ? table.fieldNames() : QStringList();
    setRowCount(int(names.size()));
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int width = NameColumnMinWidth;
    for (int row = 0; row < names.size(); ++row) {
        auto *name = new QTableWidgetItem(names.at(row));
        // Name cells are only enabled: they cannot be selected or edited.
        name->setFlags(Qt::ItemIsEnabled);
        name->setFont(bold);
        name->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QString hint = VariableLabel(names.at(row));
        name->setToolTip(hint);
        setItem(row, 0, name);
        auto *value = new QTableWidgetItem;
        value->setToolTip(hint);
        setItem(row, 1, value);
        // Column 0 fits the widest bold name plus 12 pixels and is never narrower than 85.
        width = qMax(width, fm.horizontalAdvance(names.at(row)) + 12);
    }
    setColumnWidth(0, width);
    stretchValueColumn();
    GridLoading = false;
}

void VariablesGrid::showValues(const DbfTable &table, const QString &rights)
{
    // The previous flag is restored at the end, so a call made while loading does not clear it
    // early.
    const bool loading = GridLoading;
    GridLoading = true;
    const bool hasRecord = table.isOpen() && !table.isEmpty();
    for (int row = 0; row < rowCount(); ++row) {
        const QString name = rowName(row);
        QTableWidgetItem *value = item(row, 1);
        if (name.isEmpty() || !value)
            continue;
        try {
            // Each row is found by its field name, and a field the table does not have is skipped.
            const int field = table.isOpen() ? table.fieldIndex(name) : -1;
            if (field < 0)
                continue;
            value->setText(hasRecord ? GridValueText(table, field) : QString());
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // A cell is editable only when there is a record and CellEditable allows it.
            if (hasRecord && CellEditable(row, rights))
                flags |= Qt::ItemIsEditable;
            value->setFlags(flags);
        } catch (...) {
            // a field that cannot be read keeps its cell as it was
        }
    }
    stretchValueColumn();
    GridLoading = loading;
}

void VariablesGrid::stretchValueColumn()
{
    // Column 1 takes the rest of the viewport, with at least 40 pixels.
    setColumnWidth(1, qMax(40, viewport()->width() - columnWidth(0)));
}

void VariablesGrid::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    stretchValueColumn();
}

void VariablesGrid::focusOutEvent(QFocusEvent *event)
{
    QTableWidget::focusOutEvent(event);
    // An editor of a cell takes the focus inside the grid: that is no exit.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)))
        return;
    // No exit is reported while the grid is being filled or while a cell is being edited.
    if (!GridLoading && state() != QAbstractItemView::EditingState)
        emit leftGrid();
}

} // namespace corvanel
