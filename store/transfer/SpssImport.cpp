/*
 * Imports an SPSS data file into a new project in two passes. ImportSpssFile opens it with
 * SpssReader and names variables through SpssVariableName, with fallbacks. It then reads every
 * record once to learn which numeric columns fit an integer field and which texts cp1252 cannot
 * hold. From that it picks each field's type, asks once about unstorable texts and labels,
 * rewinds, and lets writeProject's fill callback copy each record into the table. ImportScope
 * shows progress throughout, and every failure path in ImportSpssFile sets ImportFailed.
 */
#include "store/transfer/DataImport.h"

#include "analysis/numeric/Missing.h"
#include "platform/conversion/SpssReader.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DateSerial.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/ImportSteps.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <cmath>

namespace corvanel
{

using namespace importsteps;

// Trims and uppercases; a leading "$" moves to the end as "X" ("$CASENUM" gives "CASENUMX") and a
// leading "@" is dropped. Without any A–Z letter the result is empty. Leading non-letters rotate
// to the end ("1ST" gives "ST1"), any other character outside A–Z and 0–9 becomes "_", and the
// name is cut to 10 characters.
QString SpssVariableName(const QString &raw)
{
    QString name = raw.trimmed().toUpper();
    if (name.startsWith(QLatin1Char('$')))
        name = name.mid(1) + QLatin1Char('X');
    else if (name.startsWith(QLatin1Char('@')))
        name = name.mid(1);
    auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    bool hasLetter = false;
    for (QChar c : name)
        hasLetter = hasLetter || isLetter(c);
    if (!hasLetter)
        return {};
    // Ends because the check above found a letter.
    while (!isLetter(name.at(0)))
        name = name.mid(1) + name.at(0);
    for (QChar &c : name)
        if (!isLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            c = QLatin1Char('_');
    return name.left(10);
}

bool ImportSpssFile(const QString &dataFile, const QString &projectBase)
{
    ImportScope scope;
    SetProgressTask(QCoreApplication::translate("DataImport", "Reading definition"));
    ClearVarList();

    SpssReader reader;
    if (reader.open(dataFile) != ConversionOk) {
        ImportFailed = true;
        throw AppError(reader.lastError());
    }
    const std::vector<ConversionColumn> &columns = reader.dictionary();
    const int count = int(columns.size());
    if (count > MaxColumns) {
        ImportFailed = true;
        throw AppError(QCoreApplication::translate(
                           "DataImport", "Unable to load this SPSS for Windows file. Too many variables. (") +
                       QString::number(count) + QLatin1Char(')'));
    }
    if (count == 0) {
        ImportFailed = true;
        throw AppError(QCoreApplication::translate("DataImport", "The file %1 holds no variable.")
                           .arg(QDir::toNativeSeparators(dataFile)));
    }

    QStringList names;
    std::vector<PlannedField> fields(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        SetProgressAnalysis(QString::number(j + 1));
        const ConversionColumn &c = columns[std::size_t(j)];
        QString name = SpssVariableName(c.name);
        // names holds the accepted names, so a duplicate or invalid name takes fallbackName with
        // the 1-based column number.
        if (!validNewName(name, names))
            name = fallbackName(j + 1, names);
        names << name;
        PlannedField &f = fields[std::size_t(j)];
        f.name = name;
        f.description = c.label;
        // Value labels are kept as value = 'label' texts.
        for (const auto &[value, label] : c.valueLabels)
            f.labels << QStringLiteral("%1 = '%2'").arg(value, label);
    }

    // First pass: integer fields only when every value fits; texts the project cannot store.
    SetProgressTask(QCoreApplication::translate("DataImport", "First pass"));
    // Starts true per column. Any non-missing value with a fraction, outside ±2147483647, or equal
    // to MissingInteger (which would read back as missing) clears it, so 3.5 or 3000000000 makes a
    // 'B' field.
    std::vector<bool> integer(std::size_t(count), true);
    // Kept per column because only columns that become character fields join the question.
    std::vector<UnstorableTexts> unstorable(static_cast<std::size_t>(count));
    std::vector<ConversionValue> values;
    Ticker ticker;
    qint64 records = 0;
    int code;
    // Codes below ConversionEnd are read errors; the end code finishes the pass normally.
    while ((code = reader.transfer(values)) == ConversionOk) {
        ++records;
        for (int j = 0; j < count; ++j) {
            const ConversionValue &v = values[std::size_t(j)];
            if (v.missing)
                continue;
            if (columns[std::size_t(j)].kind == ColumnKind::Number) {
                const double d = v.number;
                if (d != std::floor(d) || d < -2147483647.0 || d > 2147483647.0 || d == MissingInteger)
                    integer[std::size_t(j)] = false;
            } else if (columns[std::size_t(j)].kind == ColumnKind::Text && !cp1252::canEncode(v.text)) {
                unstorable[std::size_t(j)].add(v.text);
            }
        }
        if (!ticker.tick(records)) {
            ImportFailed = true;
            // Cancelled before any case was written; the total is the larger of the records read
            // and the reader's own count.
            throw ImportCancelled(cancelledMessage(0, std::max(records, reader.recordCount())));
        }
    }
    if (code < ConversionEnd) {
        ImportFailed = true;
        throw AppError(reader.lastError());
    }

    // Variable and value labels go to the dictionary's ANSI files: those that cp1252 cannot
    // hold are listed with the values.
    UnstorableTexts all;
    // Descriptions and labels go to the dictionary's ANSI files, so they are checked too.
    for (const PlannedField &f : fields) {
        if (!cp1252::canEncode(f.description))
            all.add(f.description);
        for (const QString &label : f.labels)
            if (!cp1252::canEncode(label))
                all.add(label);
    }
    for (int j = 0; j < count; ++j) {
        const ConversionColumn &c = columns[std::size_t(j)];
        PlannedField &f = fields[std::size_t(j)];
        switch (c.kind) {
        case ColumnKind::Text:
            // Texts wider than 253 become documents ('T', length 10), and their unstorable values
            // stay out of the question; narrower ones keep their width, at least 1.
            if (c.width > 253) {
                f.type = 'T';
                f.length = 10;
            } else {
                f.type = 'C';
                f.length = std::max(1, c.width);
                all.count += unstorable[std::size_t(j)].count;
                for (const QString &e : unstorable[std::size_t(j)].examples)
                    if (all.examples.size() < MaxListedValues)
                        all.examples << e;
            }
            break;
        case ColumnKind::Date:
            f.type = 'D';
            f.length = 8;
            break;
        case ColumnKind::Number:
            // Declared decimals or any non-integral value make an 8-byte 'B' field; otherwise the
            // field is a 4-byte 'I'.
            if (c.decimals > 0 || !integer[std::size_t(j)]) {
                f.type = 'B';
                f.length = 8;
                f.displayDecimals = c.decimals;
            } else {
                f.type = 'I';
                f.length = 4;
            }
            break;
        }
    }
    // A refusal leaves nothing written.
    if (!all.confirm()) {
        ImportFailed = true;
        return false;
    }

    SetProgressTask(QCoreApplication::translate("DataImport", "Creating data file"));
    const auto fill = [&](DbfTable &table) {
        SetProgressTask(QCoreApplication::translate("DataImport", "Importing data"));
        // The second pass starts again from the first record.
        if (reader.rewind() != ConversionOk)
            throw AppError(reader.lastError());
        qint64 done = 0;
        int rc;
        while ((rc = reader.transfer(values)) == ConversionOk) {
            table.append();
            for (int j = 0; j < count; ++j) {
                const ConversionValue &v = values[std::size_t(j)];
                switch (fields[std::size_t(j)].type) {
                case 'I':
                    // int() cannot overflow here: the first pass made 'I' only columns whose
                    // values lie within ±2147483647.
                    table.setValue(j, v.missing ? MissingInteger : int(v.number));
                    break;
                case 'B':
                    table.setValue(j, v.missing ? MissingDouble : v.number);
                    break;
                case 'D':
                    if (!v.missing && std::isfinite(v.number)) {
                        // The serial's fraction is dropped; a missing, infinite or invalid date
                        // leaves the field unset.
                        const QDate d = SerialToDate(int(std::floor(v.number)));
                        if (d.isValid())
                            table.setValue(j, d);
                    }
                    break;
                case 'T':
                    if (!v.missing && !v.text.isEmpty())
                        StoreDocumentText(table, j, v.text);
                    break;
                default:
                    if (!v.missing && !v.text.isEmpty())
                        table.setValue(j, ansiText(v.text));
                    break;
                }
            }
            table.post();
            ++done;
            if (!ticker.tick(done))
                throw ImportCancelled(cancelledMessage(done, records));
        }
        if (rc < ConversionEnd)
            throw AppError(reader.lastError());
        SetProgressCases(QString::number(done));
    };
    // Any error from writeProject or fill, a cancel included, sets ImportFailed before it
    // propagates.
    try {
        writeProject(projectBase, fields, fill);
    } catch (...) {
        ImportFailed = true;
        throw;
    }
    return true;
}

} // namespace corvanel
