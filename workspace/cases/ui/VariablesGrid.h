#pragma once
// The variables grid of the main window (`DataGrid`): one row per variable of the case table in
// field order, the name in column 0 and the current case's value in column 1, editable by the
// coder's rights with an editor by the variable's kind (label pick list, True/False, date
// picker, plain text).
//
// The rules (value texts, which editor, storing an edited value) are plain functions over
// DM.Table1 and VarList; the grid widget only shows them.

#include "workspace/cases/TypedValues.h"

#include <QDate>
#include <QLineEdit>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

class QCalendarWidget;

namespace corvanel
{

class DbfTable;

// The yes/no texts of the grid and of its pick list, in the interface language.
QString TrueText();
QString FalseText();

// The text column 1 shows for a field of the table's current record: True/False for yes/no,
// "[DOCUMENT]"/"[document]" and "[MEMO]"/"[memo]" for documents and memos with and without
// text; for other fields '' for missing numbers, else FormatFieldValue's text cut to 250
// characters, control characters blanked, outer blanks trimmed.
QString GridValueText(const DbfTable &table, int field);

// The editor a cell of column 1 gets.
struct CellEditorChoice {
    enum Kind { None, Text, PickList, Date };
    Kind kind = None;
    QStringList items;        // the pick list
    bool editable = false;    // the pick list takes typed text too (label lists)
    bool isValueList = false; // EditorIsValueList
};

// The bytes the field of a text variable row holds (TypedTextWidth); 0 for other rows.
int TextFieldWidth(int row);

// Whether the value of a variable row may be edited at all: rights 14 (see the content of
// variables) and 15 (modify variables), not a document or memo, not read-only.
bool CellEditable(int row, const QString &rights);
// The editor of a variable row: none without rights 14 and 4; the labels of the variable (or
// of the one whose labels it uses) without the hidden ones; True/False for yes/no; a date
// picker for dates; else plain text.
CellEditorChoice EditorForRow(int row, const QString &rights);

// What storing an edited value did.
struct CellEditResult {
    bool stored = false;           // the record was posted
    bool invalid = false;          // the value was refused with a message and nothing changed
    bool caseListAffected = false; // the variable groups or describes the cases
};

// Stores the text of an edited cell into the current record of DM.Table1 (the grid's
// validation). A text of a pick list that is no label asks whether to add it to the labels.
// groupingAndTemplate is the main grouping choice, a blank, the secondary one, a blank and the
// description template: a variable named in it affects the case list. Failures show "Invalid
// value" and cancel the edit; a text longer than a text field is refused whole with
// TypedTextRefusal's message (never cut).
CellEditResult StoreCellText(int row, const QString &text, bool isValueList, const QString &rights,
                             const QString &groupingAndTemplate);

class VariablesGrid;

// The editors of column 1.
class VariablesGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    explicit VariablesGridDelegate(VariablesGrid *grid);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

  private:
    VariablesGrid *m_grid;
};

class VariablesGrid : public QTableWidget
{
    Q_OBJECT
  public:
    explicit VariablesGrid(QWidget *parent = nullptr);

    // Rebuilds column 0 from the table's field names.
    void resetNames(const DbfTable &table);
    // Writes column 1 for the current record and sets which cells may be edited.
    void showValues(const DbfTable &table, const QString &rights);
    // The variable name of a row ('' when none).
    QString rowName(int row) const;
    // The text handed to StoreCellText to tell whether an edit affects the case list.
    std::function<QString()> groupingAndTemplate;

  signals:
    // A value was stored; affectsCaseList when the case list must be rebuilt.
    void valueStored(bool affectsCaseList);
    // A document or memo row was double-clicked.
    void documentRowActivated(const QString &name);
    // The grid lost the focus.
    void leftGrid();

  protected:
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void stretchValueColumn();
};

// The lowest date of the table's date fields.
extern const QDate NoDate;

// The format a date is typed and shown in by the date editors: the user's short date format with
// a four-digit year.
QString TypedDateFormat();
// A typed date: the user's short date format (two- or four-digit year), else the table's own
// form (MM/dd/yyyy). Invalid for an empty text and for an impossible date (02/30/2024).
QDate ParseTypedDate(const QString &text);

// The date editor of the value editors (variables grid, new case): the date is typed as text and
// read as typed; its calendar button opens a calendar at the shown date, or at today when the
// cell is empty. An empty text is an empty date.
class DateCellEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit DateCellEdit(QWidget *parent = nullptr);
    // Shows a date (an invalid or NoDate one: an empty text).
    void setDate(const QDate &date);
    // The typed date; invalid when the text is empty or no date.
    QDate date() const { return ParseTypedDate(text()); }
    // True when the text is empty or a possible date.
    bool isAcceptable() const { return text().trimmed().isEmpty() || date().isValid(); }
    // Opens the calendar (the calendar button does the same).
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }

  private:
    QCalendarWidget *m_calendar = nullptr;
};

DateCellEdit *MakeDatePicker(QWidget *parent);

} // namespace corvanel
