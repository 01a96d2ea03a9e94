/*
 * Writes the project table as delimited text: a header line of variable names, then one line per
 * record, each encoded as cp1252 and ended by CRLF. WriteDelimitedText pairs each variable in
 * VarList with its table field, formats every value by its field type and counts the values the
 * code page cannot hold. It writes through a QSaveFile, so the target changes only when the export
 * finishes, is not stopped, and any lossy values are accepted. ExportDelimitedText connects the
 * stop, progress and acceptance callbacks to the application's abort flag, progress display and
 * yes/no prompt.
 */
#include "store/ExportDelimited.h"

#include "analysis/numeric/Missing.h"
#include "analysis/numeric/NumberText.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/text/AppError.h"
#include "platform/text/Cp1252.h"
#include "store/DataModule.h"
#include "store/Globals.h"
#include "store/Progress.h"
#include "store/Prompts.h"
#include "store/VariableDictionary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

namespace corvanel
{

namespace
{

// Gives tr() the translation context ExportDelimited for the messages in this file.
struct ExportText {
    Q_DECLARE_TR_FUNCTIONS(ExportDelimited)
};

// One exported column: the table field index, the field type that picks the formatting branch, and
// the variable's decimal count used for Float values.
struct Column {
    int field = -1;
    FieldType type = FieldType::Unknown;
    int decimals = 2;
};

// Wraps a value in double quotes and doubles each inner quote, so a"b becomes "a""b".
QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Counts these as empty: an invalid or null variant, an invalid date or date-time, and a double
// equal to MissingDouble. Every other value, an integer included, is not empty here.
bool empty(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::QDate)
        return !v.toDate().isValid();
    if (v.typeId() == QMetaType::QDateTime)
        return !v.toDateTime().isValid();
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() == MissingDouble;
    return false;
}

// Removes spaces only from the end; leading spaces and trailing tabs stay.
QString rightTrimmed(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// A plain long text: each of its lines followed by one blank.
QString memoLines(const QString &text)
{
    QString out;
    QString t = text;
    // CRLF and a lone CR both become LF, so each line break splits exactly once.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One final break is dropped so it does not add an empty line: "a\r\nb\r\n" gives "a b ".
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    // Only a truly empty text gives nothing; a text that is just a break gives one blank.
    if (t.isEmpty() && text.isEmpty())
        return out;
    for (const QString &line : t.split(QLatin1Char('\n')))
        out += line + QLatin1Char(' ');
    return out;
}

QString numberText(double v, const Column &c, const DelimitedExportOptions &o)
{
    // Missing, infinite and NaN values are written as an empty cell.
    if (v == MissingDouble || !std::isfinite(v))
        return QString();
    if (o.fullPrecision) {
        // The shortest text that reads back to the same double; QString::number always uses a dot
        // here, whatever the separator option says.
        QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
        return s;
    }
    const std::string sep = o.decimalSeparator.toStdString();
    // Negative decimal counts are clamped to 0, and whitespace around the width-20 text is
    // trimmed.
    return QString::fromStdString(FormatNumber(v, 20, unsigned(std::max(0, c.decimals)), sep)).trimmed();
}

} // namespace

DelimitedExportResult WriteDelimitedText(const DbfTable &table, const QString &path,
                                         const DelimitedExportOptions &o)
{
    // Only the comma kind separates by comma; both other kinds use a tab.
    const QChar sep = o.kind == DelimitedKind::Comma ? QLatin1Char(',') : QLatin1Char('\t');
    // String fields are quoted in every kind but tab, and memo fields only in the comma kind.
    const bool quoteShort = o.kind != DelimitedKind::Tab;
    const bool quoteLong = o.kind == DelimitedKind::Comma;
    DelimitedExportResult result;

    QStringList names;
    std::vector<Column> columns;
    // Variables without a table field of the same name are left out; column order follows VarList.
    for (const VariableRef &v : VarList) {
        const int field = table.fieldIndex(v->Name);
        if (field < 0)
            continue;
        names.append(v->Name);
        columns.push_back({field, table.field(field).type, v->Decimals});
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(ExportText::tr("The file %1 cannot be written: %2").arg(path, file.errorString()));
    // A value as it goes into the line: separators and quotes never break the columns.
    const auto cell = [&](QString value, bool quote) {
        // Tabs become blanks in every kind, so a value can never add a tab-separated column.
        value.replace(QLatin1Char('\t'), QLatin1Char(' '));
        // The count is per value, not per character, and is taken before quoting.
        if (!cp1252::canEncode(value))
            ++result.lossyValues;
        // In a comma file, a value that is not quoted by its kind is still quoted when it holds a
        // comma or a quote.
        if (quote || (sep == QLatin1Char(',') && (value.contains(sep) || value.contains(QLatin1Char('"')))))
            return quoted(value);
        return value;
    };

    if (columns.empty()) {
        // A project without variables gives an empty file.
    } else {
        file.write(cp1252::encode(names.join(sep) + QStringLiteral("\r\n")));
        // The header counts as one lossy value when it cannot be encoded.
        if (!cp1252::canEncode(names.join(sep)))
            ++result.lossyValues;
        TableCursor cursor(table);
        QStringList values;
        for (cursor.first(); !cursor.eof(); cursor.next()) {
            // Checked before each record; the early return leaves written false and the target
            // file untouched.
            if (o.stop && o.stop())
                return result; // QSaveFile discards the temporary file
            values.clear();
            for (const Column &c : columns) {
                const QVariant v = cursor.value(c.field);
                switch (c.type) {
                case FieldType::Memo:
                    values.append(cell(memoLines(cursor.text(c.field)), quoteLong));
                    break;
                case FieldType::String:
                    values.append(cell(rightTrimmed(cursor.text(c.field)), quoteShort));
                    break;
                case FieldType::Float:
                    values.append(cell(empty(v) ? QString() : numberText(v.toDouble(), c, o), false));
                    break;
                case FieldType::Integer:
                case FieldType::SmallInt:
                    // Integer cells equal to MissingInteger are written empty, just like null
                    // ones.
                    values.append(
                        cell(empty(v) || v.toLongLong() == MissingInteger ? QString() : cursor.text(c.field),
                             false));
                    break;
                case FieldType::Boolean:
                case FieldType::Date:
                case FieldType::Time:
                case FieldType::DateTime:
                    values.append(cell(empty(v) ? QString() : cursor.text(c.field), false));
                    break;
                default: {
                    // A document: its stored rich text on one line.
                    QString text = cp1252::decode(cursor.blob(c.field));
                    // Line breaks are removed rather than replaced, so the record stays on one
                    // line.
                    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
                    values.append(cell(text, false));
                    break;
                }
                }
            }
            file.write(cp1252::encode(values.join(sep) + QStringLiteral("\r\n")));
            ++result.cases;
            // Reported at 100, 200 and so on; a final count such as 250 is not reported here.
            if (o.progress && result.cases % 100 == 0)
                o.progress(result.cases);
        }
    }
    // With lossy values the file is committed only when an acceptLossy callback exists and returns
    // true; otherwise written stays false and the save file is discarded.
    if (result.lossyValues > 0 && !(o.acceptLossy && o.acceptLossy(result.lossyValues)))
        return result;
    if (!file.commit())
        throw AppError(ExportText::tr("The file %1 cannot be written: %2").arg(path, file.errorString()));
    result.written = true;
    return result;
}

DelimitedExportResult ExportDelimitedText(const QString &path, int kind, bool fullPrecision)
{
    DelimitedExportOptions o;
    // Out-of-range kinds are clamped to the nearest valid value, so 5 acts as 2 and -1 as 0.
    o.kind = DelimitedKind(qBound(0, kind, 2));
    o.fullPrecision = fullPrecision;
    // Numbers use the default locale's decimal point unless fullPrecision is set.
    o.decimalSeparator = QLocale().decimalPoint();
    // Cleared first so that an abort left over from an earlier task does not stop this export at
    // its first record.
    AbortRequested = false;
    o.progress = [](int cases) {
        SetProgressCases(QString::number(cases));
        // Lets queued events, such as a request to abort, run during the export.
        QCoreApplication::processEvents();
    };
    o.stop = [] { return AbortRequested; };
    // Returns the user's answer; a no leaves the target untouched.
    o.acceptLossy = [](int values) {
        return ConfirmYesNo(
            ExportText::tr(
                "Values holding characters that the ANSI code page cannot hold: %1. Those characters "
                "would be written as \"?\". Do you want to write the file all the same?")
                .arg(values));
    };
    SetProgressCases(QStringLiteral("0"));
    SetProgressTask(ExportText::tr("Exporting file"));
    ShowProgress(true);
    // Its destructor hides the progress display whether the export returns or throws.
    struct Hide {
        ~Hide() { ShowProgress(false); }
    } hide;
    return WriteDelimitedText(DM.Table1, path, o);
}

} // namespace corvanel
