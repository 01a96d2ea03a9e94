/*
 * Writes the project's table to a comma or tab separated text file. WriteDelimitedText matches
 * VarList's variables to table fields, then builds the whole file in one byte buffer. The buffer
 * holds a header of names, then one line per cursor record. Each value is formatted by its field
 * type and passed through the cell lambda, which quotes it and counts values cp1252 cannot hold.
 * Only after the stop check and the lossy question does the buffer go to ReplaceFileAtomically.
 * ExportDelimitedText binds the options to the progress window, AbortRequested and a yes/no prompt
 * on DM.Table1, while RtfOnOneLine flattens document fields into a single cell.
 */
#include "store/transfer/ExportDelimited.h"

#include "analysis/numeric/Missing.h"
#include "analysis/numeric/NumberText.h"
#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/Prompts.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace corvanel
{

namespace
{

// Only supplies tr() with the ExportDelimited context for this file's messages.
struct DelimitedText {
    Q_DECLARE_TR_FUNCTIONS(ExportDelimited)
};

// One exported variable: its field index, the field type that picks the formatting branch, and the
// dictionary decimals used when full precision is off.
struct Column {
    int field = -1;
    FieldType type = FieldType::Unknown;
    int decimals = 2;
};

// Doubles every quote and wraps the whole, so a"b becomes "a""b".
QString quoted(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// True for invalid or null variants, invalid dates and date-times, and doubles equal to
// MissingDouble; such values are written as empty cells.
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

// Only ASCII a–z and A–Z count, unlike QChar::isLetter, which also accepts accented letters.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Only trailing blanks are removed; leading blanks stay in the value.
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
    // CR LF and a lone CR both become LF, so every line-end style splits alike: "a\r\nb" gives "a
    // b ".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A final line end is dropped, so "a\n" gives "a " rather than "a  "; a text of only "\n"
    // still gives one blank, and only an empty text gives an empty cell.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    if (t.isEmpty() && text.isEmpty())
        return out;
    for (const QString &line : t.split(QLatin1Char('\n')))
        out += line + QLatin1Char(' ');
    return out;
}

QString numberText(double v, const Column &c, const DelimitedExportOptions &o)
{
    // Missing, infinite and NaN values all give an empty cell.
    if (v == MissingDouble || !std::isfinite(v))
        return QString();
    if (o.fullPrecision) {
        // The shortest text that reads back as the same double, e.g. 0.1 gives "0.1"; it always
        // uses "." whatever decimalSeparator holds.
        QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
        return s;
    }
    const std::string sep = o.decimalSeparator.toStdString();
    // A negative decimals count is taken as 0, and trimming drops any padding to the width of 20.
    return QString::fromStdString(FormatNumber(v, 20, unsigned(std::max(0, c.decimals)), sep)).trimmed();
}

} // namespace

QString RtfOnOneLine(const QString &rtf)
{
    // RTF reads a line end as nothing, except where it ends a control word (it then delimits the
    // word as a blank would) or follows a lone backslash (a paragraph mark).
    enum class State { Text, Backslash, Word, Parameter };
    QString out;
    out.reserve(rtf.size());
    // Text copies everything but line ends. Backslash tells a control word (a letter follows) from
    // a control symbol such as an escaped brace, which is copied before returning to Text. Word
    // and Parameter gather letters, then ASCII digits.
    State state = State::Text;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        const bool lineEnd = c == QLatin1Char('\r') || c == QLatin1Char('\n');
        switch (state) {
        case State::Text:
            if (!lineEnd)
                out += c;
            if (c == QLatin1Char('\\'))
                state = State::Backslash;
            continue;
        case State::Backslash:
            if (lineEnd) {
                // A backslash followed by a line end becomes the word par and a blank.
                out += QStringLiteral("par ");
                state = State::Text;
            } else {
                out += c;
                state = isAsciiLetter(c) ? State::Word : State::Text;
            }
            continue;
        case State::Word:
        case State::Parameter:
            if (lineEnd) {
                // A control word b, then a line end, then "bold" gives "\b bold".
                out += QLatin1Char(' ');
                state = State::Text;
            } else if (isAsciiLetter(c) && state == State::Word) {
                out += c;
            } else if (c.isDigit() && c.unicode() < 128) {
                out += c;
                state = State::Parameter;
            } else if (c == QLatin1Char('-') && state == State::Word) {
                out += c;
                state = State::Parameter;
            } else {
                // The word ends here: a blank is its delimiter, anything else starts the text.
                state = State::Text;
                // Stepping back makes the loop's ++i read the same character again in Text; for a
                // blank, the extra ++i undoes that, so the blank is copied once and consumed as
                // the delimiter.
                --i;
                if (c == QLatin1Char(' ')) {
                    out += c;
                    ++i;
                }
            }
            continue;
        }
    }
    return out;
}

DelimitedExportResult WriteDelimitedText(const DbfTable &table, const QString &path,
                                         const DelimitedExportOptions &o)
{
    // Tab and TabQuoted both use a tab; only their quoting differs.
    const QChar sep = o.kind == DelimitedKind::Comma ? QLatin1Char(',') : QLatin1Char('\t');
    DelimitedExportResult result;

    QStringList names;
    std::vector<Column> columns;
    // Variables without a field in the table are skipped, so names and columns stay aligned index
    // by index in VarList's order.
    for (const VariableRef &v : VarList) {
        const int field = table.fieldIndex(v->Name);
        if (field < 0)
            continue;
        names.append(v->Name);
        columns.push_back({field, table.field(field).type, v->Decimals});
    }

    // The whole file is made in memory and handed to the atomic writer: a stop, a refusal or a
    // failure (a full disk) leaves the target as it was.
    QByteArray bytes;
    const auto line = [&](const QString &text) {
        // Every line, header included, is encoded as UTF-8 or cp1252 and ended with CR LF.
        bytes += o.unicode ? text.toUtf8() : cp1252::encode(text);
        bytes += "\r\n";
    };
    // The byte-order mark goes before the header only in unicode mode.
    if (o.unicode)
        bytes += "\xEF\xBB\xBF";
    // A value as it goes into the line: separators, quotes and line ends never break the columns
    // or the rows, and every text value of the conversion's file is quoted, so that its reader
    // gives it back as it was whatever it starts or ends with.
    enum class Quote { Never, Text, Always };
    const auto cell = [&](QString value, Quote quote, bool first) {
        // Tabs become blanks in every kind, comma files included, and lossy values are counted
        // before any quoting. In comma files only a separator, a quote or Always forces quotes,
        // even for Never. In tab kinds Never means never quoted; with Text, a one-column file's
        // empty cell becomes "" so its line is not read as blank.
        value.replace(QLatin1Char('\t'), QLatin1Char(' '));
        if (!o.unicode && !cp1252::canEncode(value))
            ++result.lossyValues;
        bool q = quote == Quote::Always;
        if (o.kind == DelimitedKind::Comma)
            q = q || value.contains(sep) || value.contains(QLatin1Char('"'));
        else if (quote != Quote::Never)
            q = q || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\r')) ||
                value.contains(QLatin1Char('\n')) ||
                // A line that starts with "*" or is empty is no record to the reader.
                (first && (value.startsWith(QLatin1Char('*')) || (value.isEmpty() && columns.size() == 1)));
        return q ? quoted(value) : value;
    };
    // Short and long texts are quoted in comma files and in the conversion's file.
    const Quote text = o.kind != DelimitedKind::Tab ? Quote::Always : Quote::Text;
    // Documents are always quoted only in TabQuoted; elsewhere they follow the Text rules.
    const Quote document = o.kind == DelimitedKind::TabQuoted ? Quote::Always : Quote::Text;

    // With no columns the buffer stays empty, or holds only the byte-order mark in unicode mode,
    // and is still written.
    if (columns.empty()) {
        // A project without variables gives an empty file.
    } else {
        line(names.join(sep));
        // The header counts as one lossy value however many of its names fail.
        if (!o.unicode && !cp1252::canEncode(names.join(sep)))
            ++result.lossyValues;
        TableCursor cursor(table);
        QStringList values;
        for (cursor.first(); !cursor.eof(); cursor.next()) {
            // A stop returns with written false and cases holding the records done; the buffer is
            // dropped.
            if (o.stop && o.stop())
                return result;
            values.clear();
            for (const Column &c : columns) {
                const QVariant v = cursor.value(c.field);
                // Marks the row's first cell for the "*" and empty-line rules in cell.
                const bool first = values.isEmpty();
                switch (c.type) {
                case FieldType::Memo:
                    values.append(cell(memoLines(cursor.text(c.field)), text, first));
                    break;
                case FieldType::String:
                    values.append(cell(rightTrimmed(cursor.text(c.field)), text, first));
                    break;
                case FieldType::Float:
                    values.append(
                        cell(empty(v) ? QString() : numberText(v.toDouble(), c, o), Quote::Never, first));
                    break;
                case FieldType::Integer:
                case FieldType::SmallInt:
                    values.append(
                        cell(empty(v) || v.toLongLong() == MissingInteger ? QString() : cursor.text(c.field),
                             Quote::Never, first));
                    break;
                case FieldType::Boolean:
                case FieldType::Date:
                case FieldType::Time:
                case FieldType::DateTime:
                    // Booleans, dates and times use the cursor's text and are never quoted in tab
                    // files.
                    values.append(cell(empty(v) ? QString() : cursor.text(c.field), Quote::Never, first));
                    break;
                default:
                    // A document: its stored rich text on one line, the same document.
                    values.append(cell(RtfOnOneLine(cp1252::decode(cursor.blob(c.field))), document, first));
                    break;
                }
            }
            line(values.join(sep));
            ++result.cases;
            // Reported at 100, 200 and so on, so a table of 250 records reports twice.
            if (o.progress && result.cases % 100 == 0)
                o.progress(result.cases);
        }
    }
    // Checked again after the loop, so a Cancel pressed during the last progress call still
    // prevents writing.
    if (o.stop && o.stop())
        return result;
    // Without an acceptLossy callback, lossy values always refuse the write.
    if (result.lossyValues > 0 && !(o.acceptLossy && o.acceptLossy(result.lossyValues)))
        return result;
    QString why;
    // On failure the atomic writer's reason goes into the AppError.
    if (!ReplaceFileAtomically(path, bytes, &why))
        throw AppError(DelimitedText::tr("The file %1 cannot be written: %2").arg(path, why));
    result.written = true;
    return result;
}

DelimitedExportResult ExportDelimitedText(const QString &path, int kind, bool fullPrecision, bool unicode)
{
    DelimitedExportOptions o;
    o.unicode = unicode;
    // The kind is clamped to 0..2: 5 gives TabQuoted, -1 gives Comma.
    o.kind = DelimitedKind(qBound(0, kind, 2));
    o.fullPrecision = fullPrecision;
    o.decimalSeparator = QLocale().decimalPoint();
    // Reset first, so an earlier Cancel does not stop this export at once.
    AbortRequested = false;
    o.progress = [](int cases) {
        SetProgressCases(QString::number(cases));
        // Processing events lets the Cancel button set AbortRequested between records.
        QCoreApplication::processEvents();
    };
    o.stop = [] { return AbortRequested; };
    o.acceptLossy = [](int values) {
        return ConfirmYesNo(
            DelimitedText::tr(
                "Values holding characters that the ANSI code page cannot hold: %1. Those characters "
                "would be written as \"?\". Do you want to write the file all the same?")
                .arg(values));
    };
    SetProgressCases(QStringLiteral("0"));
    SetProgressTask(DelimitedText::tr("Exporting file"));
    ShowProgress(true);
    // Its destructor hides the progress window whether the export returns or throws.
    struct Hide {
        ~Hide() { ShowProgress(false); }
    } hide;
    return WriteDelimitedText(DM.Table1, path, o);
}

} // namespace corvanel
