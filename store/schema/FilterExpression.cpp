/*
 * Turns the filter window's rows into an xBase filter expression and holds the filter state shared
 * with that window. The operator table gives each FilterOp its English text, which is both the
 * stored form and the translation key. FilterOperatorsFor and FilterEditorFor decide which
 * operators and which criterion editor a variable's type allows, and FilterRowComplete uses the
 * same editor choice to judge a row. BuildFilterExpression takes only the leading complete rows,
 * at most FilterRowMax, and appends each row's condition from BuildRowCondition behind its link
 * word.
 */
#include "store/schema/FilterExpression.h"

#include "platform/ini/IniFile.h"
#include "store/schema/ValueLabels.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace corvanel
{

QString FilterExpression;
// Starts set, so the first showing of the filter window also reloads its rows before anything is
// written.
bool FilterReloadPending = true;
int FilterRowCount = 0;

namespace
{

// The translation context; it must equal the context string in each QT_TRANSLATE_NOOP here, or
// translate finds no entry and returns the English text.
constexpr const char *Context = "corvanel::TSimpleQuery";

struct OpName {
    FilterOp op;
    const char *text;
};

// Each operator appears once; its English text serves as both the stored settings value and the
// key of the translation lookups below.
const OpName OpNames[] = {
    {FilterOp::Contains, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "contains")},
    {FilterOp::NotContains, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "does not contain")},
    {FilterOp::Equals, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "equals")},
    {FilterOp::NotEquals, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "does not equal")},
    {FilterOp::Greater, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is greater than")},
    {FilterOp::Lower, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is lower than")},
    {FilterOp::GreaterOrEqual, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is greater or equal to")},
    {FilterOp::LowerOrEqual, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is lower or equal to")},
    {FilterOp::IsTrue, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is true")},
    {FilterOp::IsFalse, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is false")},
    {FilterOp::IsEmpty, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is empty")},
    {FilterOp::IsNotEmpty, QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "is not empty")},
};

bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

bool isNumberType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float;
}

QString errorText(const char *source)
{
    return QCoreApplication::translate(Context, source);
}

} // namespace

QString FilterOpText(FilterOp op)
{
    for (const OpName &n : OpNames)
        if (n.op == op)
            return QCoreApplication::translate(Context, n.text);
    return QString();
}

QString FilterOpSourceText(FilterOp op)
{
    for (const OpName &n : OpNames)
        if (n.op == op)
            return QLatin1String(n.text);
    return QString();
}

// The English text is tried before the translated one, so settings written in English read back
// under any display language.
FilterOp FilterOpFromText(const QString &text)
{
    for (const OpName &n : OpNames)
        if (text == QLatin1String(n.text) || text == QCoreApplication::translate(Context, n.text))
            return n.op;
    return FilterOp::None;
}

QList<FilterOp> FilterOperatorsFor(FieldType type, bool hasLabels)
{
    if (type == FieldType::String)
        return {FilterOp::Contains, FilterOp::NotContains, FilterOp::IsEmpty, FilterOp::IsNotEmpty};
    if (type == FieldType::Boolean)
        return {FilterOp::IsTrue, FilterOp::IsFalse};
    if (isNumberType(type) && hasLabels)
        return {FilterOp::Equals, FilterOp::NotEquals, FilterOp::IsEmpty, FilterOp::IsNotEmpty};
    if (isNumberType(type) || isDateType(type))
        return {FilterOp::Equals,         FilterOp::NotEquals,    FilterOp::Greater, FilterOp::Lower,
                FilterOp::GreaterOrEqual, FilterOp::LowerOrEqual, FilterOp::IsEmpty, FilterOp::IsNotEmpty};
    // Any other type, Unknown included, offers no operator.
    return {};
}

bool FilterOpNeedsNoCriterion(FilterOp op)
{
    return op == FilterOp::IsEmpty || op == FilterOp::IsNotEmpty || op == FilterOp::IsTrue ||
           op == FilterOp::IsFalse;
}

FilterEditor FilterEditorFor(FieldType type, bool hasLabels, FilterOp op)
{
    // The empty tests are checked first, so a number or date row with "is empty" gets no editor
    // even though its type has one.
    if (op == FilterOp::IsEmpty || op == FilterOp::IsNotEmpty || type == FieldType::Boolean)
        return FilterEditor::None;
    if (isDateType(type))
        return FilterEditor::Date;
    if (isNumberType(type) && hasLabels)
        return FilterEditor::ValueList;
    if (isNumberType(type) || type == FieldType::String)
        return FilterEditor::Text;
    return FilterEditor::None;
}

QList<FilterLabelItem> FilterLabelItems(const QStringList &labelLines)
{
    QList<FilterLabelItem> items;
    for (const QString &line : labelLines) {
        if (IsHiddenLabelLine(line))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        FilterLabelItem item;
        item.label = ExtractLabelText(line);
        // A line without "=" gets an empty code; BuildRowCondition rejects it later, since an
        // empty text is not a number.
        item.code = eq < 0 ? QString() : line.left(eq).trimmed();
        items.append(item);
    }
    return items;
}

bool FilterRowComplete(const FilterRow &row)
{
    if (row.variable.isEmpty() || row.op == FilterOp::None)
        return false;
    if (FilterOpNeedsNoCriterion(row.op))
        return true;
    // The editor decides which of the three criterion fields must be filled; a type without an
    // editor makes the row incomplete.
    switch (FilterEditorFor(row.type, row.hasLabels, row.op)) {
    case FilterEditor::ValueList:
        return !row.codes.isEmpty();
    case FilterEditor::Date:
        return row.date.isValid();
    case FilterEditor::Text:
        return !row.criteria.isEmpty();
    case FilterEditor::None:
        return false;
    }
    return false;
}

int CompleteFilterRows(const QList<FilterRow> &rows)
{
    int n = 0;
    // Counting stops at the first incomplete row: with rows complete, incomplete, complete the
    // result is 1 and the third row is not used.
    while (n < rows.size() && n < FilterRowMax && FilterRowComplete(rows.at(n)))
        ++n;
    return n;
}

QString QuoteXbaseText(const QString &text)
{
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    if (!text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    if (!text.contains(QLatin1Char(']')))
        return QLatin1Char('[') + text + QLatin1Char(']');
    // Every delimiter occurs: the pieces between apostrophes are quoted with apostrophes and
    // each apostrophe is a text of its own.
    const QStringList pieces = text.split(QLatin1Char('\''));
    // Example: It's "x" [y] holds all three delimiters and gives ('It' + "'" + 's "x" [y]'); empty
    // pieces, such as the one before a leading apostrophe, are dropped, so no empty literal is
    // written.
    QStringList parts;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            parts.append(QStringLiteral("\"'\""));
        if (!pieces.at(i).isEmpty())
            parts.append(QLatin1Char('\'') + pieces.at(i) + QLatin1Char('\''));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" + ")) + QLatin1Char(')');
}

bool IsFilterNumber(const QString &text)
{
    // Accepts "5.", ".5", "-1.5" and "2E3"; rejects "", ".", "1e" and any text with blanks, so a
    // match can be written into the expression as it stands.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return number.match(text).hasMatch();
}

QString BuildRowCondition(const FilterRow &row)
{
    const QString &var = row.variable;
    // Names come from the table's header; one that is not a plain field name (a damaged or
    // foreign file) is never written into the expression.
    if (row.op != FilterOp::None && !IsValidFieldName(var))
        throw FilterError(
            errorText(QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "%1 is not a valid variable name."))
                .arg(var));
    // Every condition is bracketed, so joining rows with AND and OR never mixes one row's
    // operators with the next.
    const auto wrap = [](const QString &inner) { return QLatin1Char('(') + inner + QLatin1Char(')'); };
    switch (row.op) {
    case FilterOp::None:
        return QString();
    case FilterOp::IsTrue:
        return wrap(var);
    case FilterOp::IsFalse:
        return wrap(QStringLiteral("Not ") + var);
    case FilterOp::IsEmpty:
        return wrap(QStringLiteral("EMPTY(") + var + QLatin1Char(')'));
    case FilterOp::IsNotEmpty:
        return wrap(QStringLiteral("NOT EMPTY(") + var + QLatin1Char(')'));
    case FilterOp::Contains:
        // The $ operator tests whether the left text occurs in the right one, and TRIM drops the
        // field's trailing blanks; criteria ab on NAME gives ('ab' $ TRIM(NAME)).
        return wrap(QuoteXbaseText(row.criteria) + QStringLiteral(" $ TRIM(") + var + QLatin1Char(')'));
    case FilterOp::NotContains:
        return wrap(QStringLiteral("Not(") + QuoteXbaseText(row.criteria) + QStringLiteral(" $ TRIM(") + var +
                    QStringLiteral("))"));
    default:
        break;
    }

    QString symbol;
    // Only the six comparison operators reach this point, and each of them gets its symbol here.
    switch (row.op) {
    case FilterOp::Equals:
        symbol = QStringLiteral(" = ");
        break;
    case FilterOp::NotEquals:
        symbol = QStringLiteral(" <> ");
        break;
    case FilterOp::Greater:
        symbol = QStringLiteral(" > ");
        break;
    case FilterOp::Lower:
        symbol = QStringLiteral(" < ");
        break;
    case FilterOp::GreaterOrEqual:
        symbol = QStringLiteral(" >= ");
        break;
    case FilterOp::LowerOrEqual:
        symbol = QStringLiteral(" <= ");
        break;
    default:
        break;
    }

    switch (FilterEditorFor(row.type, row.hasLabels, row.op)) {
    // Each code becomes its own equality: codes 1 and 2 on SEX give ((SEX = 1) OR (SEX = 2)); a
    // single code gives (SEX = 1) without the outer brackets.
    case FilterEditor::ValueList: {
        QString list;
        for (const QString &code : row.codes) {
            if (!IsFilterNumber(code))
                throw FilterError(errorText(QT_TRANSLATE_NOOP("corvanel::TSimpleQuery",
                                                              "A chosen value label has no numeric code.")));
            if (!list.isEmpty())
                list += QStringLiteral(" OR ");
            list += wrap(var + QStringLiteral(" = ") + code);
        }
        if (list.contains(QStringLiteral(" OR ")))
            list = wrap(list);
        // "does not equal" negates the whole list: NOT ((SEX = 1) OR (SEX = 2)) keeps the cases
        // with neither code.
        return row.op == FilterOp::NotEquals ? QStringLiteral("NOT ") + list : list;
    }
    case FilterEditor::Date: {
        if (!row.date.isValid())
            throw FilterError(
                errorText(QT_TRANSLATE_NOOP("corvanel::TSimpleQuery", "The date is not valid.")));
        // STOD reads eight digits in year, month, day order, so the comparison does not depend on
        // the display date format.
        return wrap(var + symbol + QStringLiteral("STOD('") + row.date.toString(QStringLiteral("yyyyMMdd")) +
                    QStringLiteral("')"));
    }
    case FilterEditor::Text: {
        // Blanks around a typed number are dropped: " 30 " for AGE with "is greater than" gives
        // (AGE > 30).
        const QString number = row.criteria.trimmed();
        if (!IsFilterNumber(number))
            throw FilterError(errorText(QT_TRANSLATE_NOOP("corvanel::TSimpleQuery",
                                                          "The criterion of %1 must be a number."))
                                  .arg(var));
        return wrap(var + symbol + number);
    }
    case FilterEditor::None:
        break;
    }
    return QString();
}

QString BuildRowExpression(const FilterRow &row, int rowNumber)
{
    // The link is one of the two words, whatever the row holds.
    const QString link = rowNumber <= 1 ? QString()
                         : row.link.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("OR")
                             : QStringLiteral("AND");
    return QLatin1Char(' ') + link + QLatin1Char(' ') + BuildRowCondition(row);
}

QString BuildFilterExpression(const QList<FilterRow> &rows)
{
    const int n = CompleteFilterRows(rows);
    QString expression;
    // The parts are appended as they come, e.g. "  (AGE > 30) OR (SEX = 1)"; a FilterError from
    // any row ends the build.
    for (int i = 0; i < n; ++i)
        expression += BuildRowExpression(rows.at(i), i + 1);
    return expression;
}

bool IsNoFilter(const QString &expression)
{
    return expression.trimmed().isEmpty() || expression.trimmed() == QStringLiteral("( ??? )");
}

QString ReadStoredFilter(const IniFile &ini)
{
    const QString stored = ini.readString(QStringLiteral("FILTER"), QStringLiteral("Expression"), QString());
    // A missing key reads as the empty default and so also gives ''.
    return IsNoFilter(stored) ? QString() : stored;
}

} // namespace corvanel
