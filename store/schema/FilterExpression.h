#pragma once
// The case filter: the expression in force (FilterExpression, in the table engine's xBase
// syntax), its conditions as rows of the filter window, and the builder that turns the rows
// into the expression.
//
// The builder never lets a typed value change the expression: a typed text becomes one quoted
// text literal whatever it holds; a number must be a number; a date is written from the date
// itself; a value label stands for the code of its own line; variable names are the table's.

#include "platform/table/FieldDef.h"
#include "platform/text/AppError.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvanel
{

class IniFile;

// The filter in force; '' for none.
extern QString FilterExpression;
// Set when a project opens: the filter window reloads its rows from the project at its next
// showing and writes nothing before that.
extern bool FilterReloadPending;
// The number of leading complete rows of the filter window (0..4).
extern int FilterRowCount;

inline constexpr int FilterRowMax = 4;

// A condition the filter window cannot turn into an expression (a criterion that is not a
// number, a value label without a numeric code).
class FilterError : public AppError
{
  public:
    using AppError::AppError;
};

enum class FilterOp {
    None,
    Contains,
    NotContains,
    Equals,
    NotEquals,
    Greater,
    Lower,
    GreaterOrEqual,
    LowerOrEqual,
    IsTrue,
    IsFalse,
    IsEmpty,
    IsNotEmpty,
};

// How a row's criterion is entered.
enum class FilterEditor { None, Text, ValueList, Date };

// The operator's text ("contains", "is greater or equal to", ...), in the language shown.
QString FilterOpText(FilterOp op);
// The operator's English text, as the project settings keep it whatever the language shown.
QString FilterOpSourceText(FilterOp op);
// The operator of a text in English or in the language shown; None for any other text.
FilterOp FilterOpFromText(const QString &text);

// The operators a variable offers: character fields the text ones, logical fields "is true"
// and "is false", date and number fields the comparisons, numbers with labels "equals", "does
// not equal" and the two empty tests.
QList<FilterOp> FilterOperatorsFor(FieldType type, bool hasLabels);
// The editor of a row's criterion; None while the operator is an empty test and for logical
// variables.
FilterEditor FilterEditorFor(FieldType type, bool hasLabels, FilterOp op);
// True for the operators that need no criterion ("is empty", "is not empty", "is true", "is
// false").
bool FilterOpNeedsNoCriterion(FilterOp op);

// One value label offered by a row: the label and the code of its own line.
struct FilterLabelItem {
    QString label;
    QString code;
};
// The labels a number variable offers, in list order; hidden labels ("*" first) are left out.
QList<FilterLabelItem> FilterLabelItems(const QStringList &labelLines);

struct FilterRow {
    QString link = QStringLiteral("AND"); // "AND" or "OR": link to the rows before (row 1: none)
    QString variable;                     // field name; '' for "<none>"
    FieldType type = FieldType::Unknown;
    bool hasLabels = false;
    FilterOp op = FilterOp::None;
    QString criteria;  // a typed text or number (text and number editors)
    QDate date;        // the date editor's date
    QStringList codes; // the codes of the checked labels (value-list editor)
};

// A row is complete when it has a variable and an operator and its criterion is given (or its
// operator needs none).
bool FilterRowComplete(const FilterRow &row);
// Leading complete rows.
int CompleteFilterRows(const QList<FilterRow> &rows);

// A text as one xBase text literal that reads back as the text: 'text', "text" or [text]
// when one of the three delimiters is free, else pieces joined with "+".
QString QuoteXbaseText(const QString &text);
// True for a plain decimal number ("30", "-1.5", ".5", "2E3").
bool IsFilterNumber(const QString &text);

// The condition of one row, e.g. "(AGE > 30)". Throws FilterError for a criterion that does not
// fit.
QString BuildRowCondition(const FilterRow &row);
// The row's part of the expression: a blank, the link word (none for row 1), a blank and the
// condition.
QString BuildRowExpression(const FilterRow &row, int rowNumber);
// The expression of the leading complete rows ('' when none).
QString BuildFilterExpression(const QList<FilterRow> &rows);

// True for '' and the stored "no filter" value "( ??? )".
bool IsNoFilter(const QString &expression);
// [FILTER] "Expression" of a project settings file; '' for a missing key or "( ??? )".
QString ReadStoredFilter(const IniFile &ini);

} // namespace corvanel
