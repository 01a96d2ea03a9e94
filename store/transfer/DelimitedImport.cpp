/*
 * Turns a delimited text file into a new project in two passes of one reader. The first record
 * gives the variable names, unless too many of them fail and it is taken as data. The first pass
 * settles each column's type and counts the texts a character field cannot hold. Once those
 * replacements are accepted, writeProject stages the table and fill rewinds the reader to write
 * each record as a case. Every path that ends without a project sets ImportFailed.
 */
#include "store/transfer/DataImport.h"

#include "analysis/numeric/Missing.h"
#include "platform/conversion/DelimitedReader.h"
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
#include <QFileInfo>

#include <cmath>

namespace corvanel
{

using namespace importsteps;

namespace importsteps
{

bool importTabFile(const QString &dataFile, bool convertAccents, const QString &projectBase,
                   const QString &subject, bool intermediate)
{
    ImportScope scope;
    SetProgressTask(QCoreApplication::translate("DataImport", "Reading definition"));
    ClearVarList();

    DelimitedOptions options;
    options.tabOnly = QFileInfo(dataFile).suffix().compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0;
    // Intermediate files from sheets and dBase tables keep every line, because the comment rule is
    // meant for text files the user chose.
    options.keepEveryLine = intermediate;
    DelimitedReader reader(options);
    if (reader.open(dataFile) != ConversionOk) {
        ImportFailed = true;
        // An intermediate file lies in a temporary folder, so the message names the subject rather
        // than the reader's path.
        throw AppError(intermediate
                           ? QCoreApplication::translate("DataImport", "%1 cannot be read.").arg(subject)
                           : reader.lastError());
    }
    const std::vector<ConversionColumn> &columns = reader.dictionary();
    if (columns.empty()) {
        reportNoData(subject);
        return false;
    }
    const int count = int(columns.size());
    refuseColumnCount(subject, count);

    // Names from the first record; too many unnamed columns make it a record of data.
    QStringList names;
    int unnamed = 0;
    // Each name is tried as the upper-cased text cut to 10 characters, then through
    // FixVariableName, then as a fallback such as VAR3. A second "age" column finds AGE taken, so
    // it becomes a fallback and counts as unnamed.
    for (int j = 0; j < count; ++j) {
        SetProgressAnalysis(QString::number(j + 1));
        const QString text = columns[std::size_t(j)].name.trimmed();
        QString name = text.toUpper().left(10);
        if (!validNewName(name, names)) {
            name = FixVariableName(text);
            if (!validNewName(name, names)) {
                name = fallbackName(j + 1, names);
                ++unnamed;
            }
        }
        names << name;
    }
    // With 6 columns the limit is 6 / 3 + 1 = 3: two fallback names still make the first record a
    // header, and three make it data.
    const bool header = unnamed < count / 3 + 1;

    // First pass: every value decides its column's type.
    SetProgressTask(QCoreApplication::translate("DataImport", "First pass"));
    // The flags number, integer and date start true and fall at the first value that disproves
    // them. width is the longest untrimmed text; decimals is at most 2.
    struct Stats {
        bool any = false;
        bool number = true;
        bool integer = true;
        bool date = true;
        int width = 0;
        int decimals = 0;
        UnstorableTexts unstorable;
    };
    std::vector<Stats> stats(static_cast<std::size_t>(count));
    std::vector<ConversionValue> values;
    Ticker ticker;
    qint64 records = 0;
    int code;
    bool first = true;
    while ((code = reader.transfer(values)) == ConversionOk) {
        if (first && header) {
            first = false;
            continue;
        }
        first = false;
        ++records;
        for (int j = 0; j < count; ++j) {
            const ConversionValue &v = values[std::size_t(j)];
            if (v.missing)
                continue;
            Stats &s = stats[std::size_t(j)];
            const QString text = convertAccents ? ConvertOemAccents(v.text) : v.text;
            s.width = std::max(s.width, int(text.size()));
            if (!cp1252::canEncode(text))
                s.unstorable.add(text);
            const QString t = text.trimmed();
            if (t.isEmpty())
                continue;
            s.any = true;
            if (s.number) {
                double d = MissingDouble;
                if (!importNumber(t, d)) {
                    s.number = false;
                } else {
                    if (d != std::floor(d) || d < -2147483647.0 || d > 2147483647.0 || d == MissingInteger)
                        s.integer = false;
                    // Digits after the last "." count, capped at 2, except in exponent forms:
                    // "3.14159" gives 2, "1.5e3" nothing.
                    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
                    if (dot >= 0 && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                        s.decimals = std::max(s.decimals, int(std::min<qsizetype>(2, t.size() - dot - 1)));
                }
            }
            // "2001-03-12" fails importNumber, since from_chars stops at the first "-", but passes
            // ParseImportDate, so its column becomes 'D'.
            if (s.date) {
                QDate d;
                s.date = ParseImportDate(t, d);
            }
        }
        if (!ticker.tick(records)) {
            ImportFailed = true;
            throw ImportCancelled(cancelledMessage(0, records));
        }
    }
    // The loop stops on any code other than ConversionOk; codes below ConversionEnd are read
    // errors, not the end of the file.
    if (code < ConversionEnd) {
        ImportFailed = true;
        throw AppError(reader.lastError());
    }

    std::vector<PlannedField> fields(static_cast<std::size_t>(count));
    UnstorableTexts unstorable;
    for (int j = 0; j < count; ++j) {
        const Stats &s = stats[std::size_t(j)];
        PlannedField &f = fields[std::size_t(j)];
        f.name = names.at(j);
        if (!s.any) {
            f.type = 'C';
            f.length = std::max(2, s.width);
        } else if (s.number && s.integer && s.decimals == 0) {
            f.type = 'I';
            f.length = 4;
        } else if (s.number) {
            f.type = 'B';
            f.length = 8;
            f.displayDecimals = s.decimals;
        } else if (s.date) {
            f.type = 'D';
            f.length = 8;
        } else if (s.width < DocumentWidth) {
            f.type = 'C';
            f.length = std::max(1, s.width);
        } else {
            f.type = 'T';
            f.length = 10;
        }
        // Only character columns pass their values through ansiText, so only they add to the
        // count; the examples are capped across all columns.
        if (f.type == 'C') {
            unstorable.count += s.unstorable.count;
            for (const QString &e : s.unstorable.examples)
                if (unstorable.examples.size() < MaxListedValues)
                    unstorable.examples << e;
        }
    }
    if (!unstorable.confirm()) {
        ImportFailed = true;
        return false;
    }

    SetProgressTask(QCoreApplication::translate("DataImport", "File creation"));
    const auto fill = [&](DbfTable &table) {
        SetProgressTask(QCoreApplication::translate("DataImport", "Second pass"));
        if (reader.rewind() != ConversionOk)
            throw AppError(reader.lastError());
        // Skipping the header record here, as the first pass did, keeps both passes on the same
        // records.
        if (header)
            reader.transfer(values);
        qint64 done = 0;
        int rc;
        while ((rc = reader.transfer(values)) == ConversionOk) {
            table.append();
            for (int j = 0; j < count; ++j) {
                const ConversionValue &v = values[std::size_t(j)];
                const PlannedField &f = fields[std::size_t(j)];
                switch (f.type) {
                case 'I': {
                    const double d = v.missing ? MissingDouble : ParseImportNumber(v.text);
                    // A value that reads as missing stores MissingInteger. For the other values,
                    // the first pass's range check keeps int(d) within int.
                    table.setValue(j, d == MissingDouble ? MissingInteger : int(d));
                    break;
                }
                case 'B':
                    table.setValue(j, v.missing ? MissingDouble : ParseImportNumber(v.text));
                    break;
                case 'D': {
                    QDate d;
                    if (!v.missing && ParseImportDate(v.text, d))
                        table.setValue(j, d);
                    break;
                }
                case 'T':
                    if (!v.missing && !v.text.isEmpty())
                        StoreDocumentText(table, j, convertAccents ? ConvertOemAccents(v.text) : v.text);
                    break;
                default:
                    if (!v.missing && !v.text.isEmpty())
                        table.setValue(j, ansiText(convertAccents ? ConvertOemAccents(v.text) : v.text));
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
    try {
        writeProject(projectBase, fields, fill);
    } catch (...) {
        ImportFailed = true;
        throw;
    }
    if (reader.overflowRecords() > 0)
        Prompts::instance().messageBox(
            QCoreApplication::translate(
                "DataImport",
                "%1 records have more fields than the first record (the first at line %2); the fields beyond "
                "the first record's %3 were not imported.")
                .arg(reader.overflowRecords())
                .arg(reader.firstOverflowLine())
                .arg(count));
    return true;
}

} // namespace importsteps

bool ImportTabFile(const QString &dataFile, bool convertAccents, const QString &projectBase)
{
    // With intermediate false, the reader applies its comment rule, and a read failure shows the
    // reader's own message.
    return importTabFile(dataFile, convertAccents, projectBase, fileSubject(dataFile), false);
}

} // namespace corvanel
