/*
 * Imports one table of an Access database into a new project. AccessFieldFor maps each column's
 * type code to a field type letter and length, and AccessVariableName derives a field name from
 * the column name. ImportAccessTable plans the fields, then makes a first pass over all rows to
 * collect texts that cp1252 cannot encode and asks for confirmation. writeProject then builds the
 * project and calls the fill lambda, which reopens the table and copies the rows. A row with a
 * value that cannot be converted is cancelled and counted, and its text is reported once at the
 * end together with cut memo values.
 */
#include "store/transfer/DataImport.h"

#include "analysis/numeric/Missing.h"
#include "platform/conversion/AccessDatabase.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/Cp1252.h"
#include "store/base/Globals.h"
#include "store/base/Progress.h"
#include "store/base/Prompts.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/ImportSteps.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include <memory>

namespace corvanel
{

using namespace importsteps;

AccessFieldPlan AccessFieldFor(int typeCode, int size)
{
    AccessFieldPlan p;
    switch (typeCode) {
    case AccessBoolean:
        p.type = 'L';
        p.length = 1;
        break;
    case AccessByte:
    case AccessInteger:
    case AccessLong:
        p.type = 'I';
        p.length = 4;
        break;
    case AccessCurrency:
    case AccessSingle:
    case AccessDouble:
    case AccessDecimal:
        p.type = 'B';
        p.length = 8;
        p.displayDecimals = 2;
        break;
    case AccessDate:
        p.type = 'D';
        p.length = 8;
        break;
    case AccessText:
        if (size > 254) {
            p.type = 'T';
            p.length = 10;
        } else {
            p.type = 'C';
            p.length = std::max(1, size);
        }
        break;
    case AccessMemo:
        p.type = 'T';
        p.length = 10;
        break;
    case AccessOle:
    case AccessGuid:
    case AccessBinary:
        break;
    default:
        p.unknown = true;
        break;
    }
    return p;
}

QString AccessVariableName(const QString &raw)
{
    // For example, "2nd Visit" becomes "2ND VISIT", its leading non-letter moves to the end ("ND
    // VISIT2"), and the blank turns into '_', giving "ND_VISIT2". Only A–Z count as letters, so an
    // accented upper-case letter also becomes '_'. The result is cut to 10 characters.
    QString name = raw.toUpper();
    const auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    qsizetype first = 0;
    while (first < name.size() && !isLetter(name.at(first)))
        ++first;
    if (first == name.size())
        return QString(); // no letter: the caller gives the fallback name
    name = name.mid(first) + name.left(first);
    for (QChar &c : name)
        if (!isLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            c = QLatin1Char('_');
    return name.left(10);
}

bool ImportAccessTable(const QString &databaseFile, const QString &tableName, const QString &projectBase)
{
    ImportScope scope; // clears AbortRequested first
    SetProgressTask(QCoreApplication::translate("DataImport", "Reading definition"));
    ClearVarList();
    std::unique_ptr<AccessDatabase> db;
    try {
        db = std::make_unique<AccessDatabase>(databaseFile);
        db->openTable(tableName);
    } catch (const AppError &) {
        ImportFailed = true;
        throw;
    }
    const std::vector<AccessColumn> &columns = db->columns();

    // The fields: fixed names, the type map; columns left out keep no field.
    struct Source {
        int column;
        PlannedField field;
    };
    std::vector<Source> sources;
    QStringList names;
    QStringList unknown;
    for (int j = 0; j < int(columns.size()); ++j) {
        const AccessColumn &c = columns[std::size_t(j)];
        const AccessFieldPlan plan = AccessFieldFor(c.type, c.size);
        if (plan.unknown)
            unknown << c.name + QCoreApplication::translate("DataImport", "  Data type unrecognized: ") +
                           QString::number(c.type);
        if (!plan.type)
            continue;
        QString name = AccessVariableName(c.name);
        // The fallback uses the column's 1-based position in the database table, skipped columns
        // included.
        if (!validNewName(name, names))
            name = fallbackName(j + 1, names);
        names << name;
        PlannedField f;
        f.name = name;
        f.type = plan.type;
        f.length = plan.length;
        f.displayDecimals = plan.displayDecimals;
        // The original column name is kept as the description, and s.column keeps the position for
        // indexing each row's values.
        f.description = c.name;
        sources.push_back({j, f});
        SetProgressAnalysis(QString::number(sources.size()));
    }
    refuseColumnCount(fileSubject(databaseFile), qsizetype(sources.size()));
    // Unrecognized types are listed in one message, and the import goes on without those columns.
    if (!unknown.isEmpty())
        Prompts::instance().messageBox(unknown.join(QLatin1Char('\n')));
    if (sources.empty()) {
        ImportFailed = true;
        throw AppError(
            QCoreApplication::translate("DataImport", "The table %1 holds no column that can be imported.")
                .arg(tableName));
    }

    // First pass: texts the project's code page cannot hold.
    SetProgressTask(QCoreApplication::translate("DataImport", "First pass"));
    UnstorableTexts unstorable;
    std::vector<AccessValue> values;
    Ticker ticker;
    qint64 records = 0;
    // Only 'C' fields are checked here; this pass also counts the rows, which the cancel messages
    // of both passes use.
    while (db->next(values)) {
        ++records;
        for (const Source &s : sources)
            if (s.field.type == 'C' && !values[std::size_t(s.column)].missing &&
                !cp1252::canEncode(values[std::size_t(s.column)].text))
                unstorable.add(values[std::size_t(s.column)].text);
        if (!ticker.tick(records)) {
            ImportFailed = true;
            // Nothing has been copied yet, so 0 rows are reported, out of the larger of the rows
            // read and the table's own count.
            throw ImportCancelled(cancelledMessage(0, std::max(records, db->rowCount())));
        }
    }
    // A refusal ends the import with false rather than an exception.
    if (!unstorable.confirm()) {
        ImportFailed = true;
        return false;
    }

    std::vector<PlannedField> fields;
    for (const Source &s : sources)
        fields.push_back(s.field);
    qint64 refused = 0;
    QString firstRefusal;
    SetProgressTask(QCoreApplication::translate("DataImport", "Creating data file"));
    const auto fill = [&](DbfTable &table) {
        SetProgressTask(QCoreApplication::translate("DataImport", "Importing data"));
        db->openTable(tableName); // from the first row again, the cut memos counted afresh
        qint64 done = 0;
        while (db->next(values)) {
            // Each row is appended, then either posted whole or cancelled, so a row with one bad
            // value leaves nothing behind; only the first refusal's text is kept.
            table.append();
            try {
                for (int k = 0; k < int(sources.size()); ++k) {
                    const Source &s = sources[std::size_t(k)];
                    const AccessValue &v = values[std::size_t(s.column)];
                    switch (s.field.type) {
                    case 'I': {
                        bool ok = false;
                        // The C locale is used and the range check runs only for present values,
                        // so "3.5" or "1e3" refuses the row, while a missing value becomes
                        // MissingInteger.
                        const qlonglong n = QLocale::c().toLongLong(v.text, &ok);
                        if (!v.missing && (!ok || n < -2147483647LL || n > 2147483647LL))
                            throw AppError(
                                QCoreApplication::translate("DataImport", "%1 is not a whole number")
                                    .arg(v.text.left(40)));
                        table.setValue(k, v.missing ? MissingInteger : int(n));
                        break;
                    }
                    case 'B': {
                        bool ok = false;
                        // Because the C locale is used, "1.5" is read and "1,5" refuses the row.
                        const double d = QLocale::c().toDouble(v.text, &ok);
                        if (!v.missing && !ok)
                            throw AppError(QCoreApplication::translate("DataImport", "%1 is not a number")
                                               .arg(v.text.left(40)));
                        table.setValue(k, v.missing ? MissingDouble : d);
                        break;
                    }
                    case 'L':
                        // Any text other than "0" counts as true; a missing value leaves the field
                        // unset.
                        if (!v.missing)
                            table.setValue(k, v.text != QLatin1String("0"));
                        break;
                    case 'D':
                        if (!v.missing) {
                            // Only the first ten characters are read, in yyyy-MM-dd form, so a
                            // trailing time part is ignored; anything else refuses the row.
                            const QDate d = QDate::fromString(v.text.left(10), QStringLiteral("yyyy-MM-dd"));
                            if (!d.isValid())
                                throw AppError(QCoreApplication::translate("DataImport", "%1 is not a date")
                                                   .arg(v.text.left(40)));
                            table.setValue(k, d);
                        }
                        break;
                    case 'T':
                        if (!v.missing && !v.text.isEmpty())
                            StoreDocumentText(table, k, v.text);
                        break;
                    default:
                        if (!v.missing && !v.text.isEmpty())
                            table.setValue(k, ansiText(v.text));
                        break;
                    }
                }
                table.post();
            } catch (const AppError &e) {
                table.cancel();
                if (refused++ == 0)
                    firstRefusal = QCoreApplication::translate("DataImport", "row %1: %2")
                                       .arg(done + 1)
                                       .arg(e.message());
            }
            // Refused rows are counted too, so the row number in the message matches the row's
            // position in the source table.
            ++done;
            // Cancelling here is caught below, which marks the import as failed.
            if (!ticker.tick(done))
                throw ImportCancelled(cancelledMessage(done, records));
        }
        SetProgressCases(QString::number(done));
    };
    try {
        writeProject(projectBase, fields, fill);
    } catch (...) {
        ImportFailed = true;
        throw;
    }
    if (refused > 0)
        Prompts::instance().messageBox(
            QCoreApplication::translate("DataImport", "Rows that could not be copied: %1 (first: %2).")
                .arg(refused)
                .arg(firstRefusal));
    // The count comes from the second reading only, because the table was reopened in fill.
    if (db->cutMemos() > 0)
        Prompts::instance().messageBox(
            QCoreApplication::translate("DataImport", "Memo values longer than %1 bytes were cut: %2.")
                .arg(AccessDatabase::MemoBindSize)
                .arg(db->cutMemos()));
    return true;
}

} // namespace corvanel
