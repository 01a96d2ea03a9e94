/*
 * Exports the open project's case table to a file whose extension picks the route. Delimited text
 * is written directly, and a project copy is staged and committed. A workbook or xBase table is
 * first written as a tab file in the temporary folder, then read back by a delimited reader and
 * fed record by record to a ConvertTarget. ExportColumnsOfTable supplies each column's kind so
 * that parsedValue can turn the file's texts back into typed cells or fields. The DBF target
 * builds a hidden staged table and swaps it in through the table engine's journal, so a failure or
 * stop leaves the old export in place.
 */
#include "store/transfer/ExportData.h"

#include "analysis/numeric/Missing.h"
#include "platform/conversion/DelimitedReader.h"
#include "platform/conversion/XlsxWriter.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/table/SwapJournal.h"
#include "platform/text/AppError.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/KilledRuns.h"
#include "store/base/Progress.h"
#include "store/base/Prompts.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/DataImport.h"
#include "store/transfer/ExportDelimited.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace corvanel
{

namespace
{

// Gives the code in this file tr() under the context "ExportData", the same context the filter
// texts are marked with in ExportDataFilters, so both find the same translations.
struct ExportText {
    Q_DECLARE_TR_FUNCTIONS(ExportData)
};

// Extensions of the spreadsheet and database formats of the conversion engine.
const QString ConvertedExtensions = QStringLiteral(".XLS.WKS.WK1.WK3.WK4.WK5.WB1.WB2.WQ1.WQ2.WR1.WR3.DB.DBF");

bool endsWithNoCase(const QString &name, const char *suffix)
{
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// The files of a table of that name in its folder (".DBF" and a memo file, any letter case).
QStringList tableFilesOf(const QString &dbf)
{
    const QFileInfo fi(dbf);
    QStringList files;
    // The base name must match exactly, letter case included, and only the extension may differ in
    // case: for "Out.DBF", the files "Out.fpt" and "Out.dbt" match, while "OUT.fpt" and
    // "Out.old.dbf" do not.
    for (const QString &name : fi.absoluteDir().entryList(QDir::Files | QDir::Hidden))
        if (QFileInfo(name).completeBaseName() == fi.completeBaseName() &&
            (endsWithNoCase(name, ".fpt") || endsWithNoCase(name, ".dbt") || endsWithNoCase(name, ".dbf")))
            files.append(fi.absoluteDir().filePath(name));
    return files;
}

// The files of an old export under that name, its table first: they go before the new files take
// the names, so that a program reading the folder meanwhile finds no table rather than the new
// memo file beside the old table.
QStringList oldFilesTableFirst(const QString &dbf)
{
    QStringList files = tableFilesOf(dbf);
    // Stable, so the other files keep their folder order: [Out.fpt, Out.DBF] becomes [Out.DBF,
    // Out.fpt].
    std::stable_partition(files.begin(), files.end(),
                          [](const QString &f) { return endsWithNoCase(f, ".dbf"); });
    return files;
}

// Turns one text of the tab file into a value of the column's kind; ok reports whether it fit. An
// empty text is a null value with ok true, a failed parse is a null value with ok false, and text
// kinds come back unchanged.
QVariant parsedValue(const QString &text, ExportColumn::Kind kind, bool &ok)
{
    ok = true;
    if (text.isEmpty())
        return QVariant();
    switch (kind) {
    case ExportColumn::Integer: {
        // C locale, so the file's point-decimal numbers parse the same whatever the user's locale.
        // An integer column holding "1.5" fails here.
        const qlonglong v = QLocale::c().toLongLong(text, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    case ExportColumn::Number: {
        const double v = QLocale::c().toDouble(text, &ok);
        return ok ? QVariant(v) : QVariant();
    }
    case ExportColumn::Boolean: {
        // Trimmed and upper-cased first, so " t " and "true" both read as true; any other word
        // sets ok false.
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("0"))
            return false;
        ok = false;
        return QVariant();
    }
    case ExportColumn::Date: {
        // Only month first with four-digit years parses; a day-first date or ISO text sets ok
        // false.
        const QDate d = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
        ok = d.isValid();
        return ok ? QVariant(d) : QVariant();
    }
    case ExportColumn::DateTime: {
        const QDateTime d = QDateTime::fromString(text, QStringLiteral("MM/dd/yyyy HH:mm:ss"));
        ok = d.isValid();
        return ok ? QVariant(d) : QVariant();
    }
    default:
        return text;
    }
}

// The targets of the conversion.
class ConvertTarget
{
  public:
    virtual ~ConvertTarget() = default;
    // ConvertForExport calls header once before any record, then record for each data row numbered
    // from 0, then finish once with the output path.
    virtual void header(const std::vector<ExportColumn> &columns) = 0;
    virtual void record(qint64 row, const std::vector<ConversionValue> &values) = 0;
    virtual void finish(const QString &path) = 0;
    // Only the workbook target cuts texts; the others report none.
    virtual int cutTexts() const { return 0; }
};

// Writes a sheet with the column names in row 0 and data from row 1 on. Each cell's text is stored
// typed by its column's kind when it parses, else as plain text.
class XlsxTarget : public ConvertTarget
{
  public:
    XlsxTarget() : m_book(TempFolder) {}
    void header(const std::vector<ExportColumn> &columns) override
    {
        // Checked before anything is written, so an over-wide table fails at the start rather than
        // part way.
        if (qsizetype(columns.size()) > XlsxWriter::MaxColumns)
            throw XlsxWriteError(
                ExportText::tr("A workbook sheet holds at most %1 columns.").arg(XlsxWriter::MaxColumns));
        m_columns = columns;
        // Wide enough for the names and for what the column's kind shows (a date column too
        // narrow shows "###").
        for (size_t c = 0; c < columns.size(); ++c) {
            int width = 12;
            switch (columns[c].kind) {
            case ExportColumn::Text:
                width = qBound(8, columns[c].width, 40);
                break;
            case ExportColumn::LongText:
                width = 40;
                break;
            case ExportColumn::DateTime:
                width = 20;
                break;
            default:
                break;
            }
            // The kind's width, but never narrower than the name plus two. A Text column of length
            // 60 gets 40, one of length 3 gets 8, and a Number column named with 17 letters gets
            // 19 rather than 12.
            m_book.setColumnWidth(int(c), std::max<double>(width, columns[c].name.size() + 2));
        }
        for (size_t c = 0; c < columns.size(); ++c)
            m_book.writeText(0, int(c), columns[c].name, true);
    }
    void record(qint64 row, const std::vector<ConversionValue> &values) override
    {
        // Data row n lands on sheet row n + 1 below the names. Any row that would land at or past
        // MaxRows is refused, so the sheet never holds more than MaxRows rows, names included.
        if (row + 1 >= XlsxWriter::MaxRows)
            throw XlsxWriteError(
                ExportText::tr("A workbook sheet holds at most %1 rows.").arg(XlsxWriter::MaxRows));
        const int r = int(row + 1);
        // Bounded by both sizes: values beyond the known columns are dropped, and a short record
        // leaves its last cells empty.
        for (size_t c = 0; c < values.size() && c < m_columns.size(); ++c) {
            const QString &text = values[c].text;
            // Missing and empty values leave the cell blank rather than writing 0 or "".
            if (values[c].missing || text.isEmpty())
                continue;
            bool ok = false;
            const QVariant v = parsedValue(text, m_columns[c].kind, ok);
            // A value that does not parse keeps its text, so a Number column holding "n/a" still
            // exports instead of failing.
            if (!ok || m_columns[c].kind == ExportColumn::Text ||
                m_columns[c].kind == ExportColumn::LongText) {
                m_book.writeText(r, int(c), text);
                continue;
            }
            switch (m_columns[c].kind) {
            case ExportColumn::Integer:
                m_book.writeNumber(r, int(c), double(v.toLongLong()));
                break;
            case ExportColumn::Number:
                m_book.writeNumber(r, int(c), v.toDouble());
                break;
            case ExportColumn::Boolean:
                m_book.writeBoolean(r, int(c), v.toBool());
                break;
            case ExportColumn::Date:
                m_book.writeDate(r, int(c), v.toDate());
                break;
            // Only DateTime reaches here, as every other kind is handled above.
            default:
                m_book.writeDateTime(r, int(c), v.toDateTime());
                break;
            }
        }
    }
    void finish(const QString &path) override { m_book.finish(path); }
    int cutTexts() const override { return m_book.cutTexts(); }

  private:
    XlsxWriter m_book;
    std::vector<ExportColumn> m_columns;
};

// An xBase table of the case-table engine, built beside the target under a hidden name of its own
// and swapped in through the table engine's journal (the old export's table, then its other files,
// then the new memo file, then the new table), so that another program reading the folder at any
// moment finds the old export whole, the new one whole or no table of that name, and a stop leaves
// the old export or the new one, each with its memo file: the journal left by a kill is carried
// out when the target is next written or opened. Nothing is left when the export fails.
class DbfTarget : public ConvertTarget
{
  public:
    // m_target is the final absolute path; the table is first built under m_path, a hidden name
    // beside it. For "C:/out/Cases.DBF", that is "C:/out/.Cases~ex.DBF", with its memo as
    // ".Cases~ex.FPT".
    explicit DbfTarget(const QString &outFile) : m_target(QFileInfo(outFile).absoluteFilePath())
    {
        const QFileInfo out(m_target);
        const QFileInfo folder(out.absolutePath());
        if (!folder.isDir() || !folder.isWritable())
            throw AppError(ExportText::tr("Cannot write in the folder %1.")
                               .arg(QDir::toNativeSeparators(out.absolutePath())));
        // Never over the open case table.
        if (DM.Table1.isOpen() &&
            out.canonicalFilePath() == QFileInfo(DM.Table1.fileName()).canonicalFilePath())
            throw AppError(ExportText::tr("A project cannot be exported onto itself."));
        // An export to this name that a kill interrupted is finished first.
        SwapJournal::recover(m_target);
        m_path =
            out.absoluteDir().filePath(QLatin1Char('.') + out.completeBaseName() + QStringLiteral("~ex.DBF"));
        // Comes after recover, whose pending renames name these staged files. Leftovers of a run
        // that ended without a journal are cleared, so create starts on an empty name.
        removeStaged();
    }
    // Never throws: a table that cannot be closed (a full disk) is let go, and the files of an
    // export that did not finish go.
    ~DbfTarget() override
    {
        // A throw from close is swallowed so the destructor never throws. Unless finish completed,
        // the staged files are deleted, and the old export is left as it was.
        try {
            m_table.close();
        } catch (...) {
        }
        if (!m_done)
            removeStaged();
    }
    // Maps each column kind to an xBase field: text as C with its width held to 1–254, long text
    // as memo, integers as 4-byte I, numbers as 8-byte B with 0–15 decimals, then L, D and T. A
    // Text column of width 0 gets length 1, and one of 300 gets 254.
    void header(const std::vector<ExportColumn> &columns) override
    {
        QList<FieldSpec> fields;
        for (const ExportColumn &c : columns) {
            QString type = QStringLiteral("C");
            QString length = QString::number(qBound(1, c.width, 254));
            QString decimals = QStringLiteral("0");
            switch (c.kind) {
            case ExportColumn::LongText:
                type = QStringLiteral("M");
                length = QStringLiteral("10");
                break;
            case ExportColumn::Integer:
                type = QStringLiteral("I");
                length = QStringLiteral("4");
                break;
            case ExportColumn::Number:
                type = QStringLiteral("B");
                length = QStringLiteral("8");
                decimals = QString::number(qBound(0, c.decimals, 15));
                break;
            case ExportColumn::Boolean:
                type = QStringLiteral("L");
                length = QStringLiteral("1");
                break;
            case ExportColumn::Date:
                type = QStringLiteral("D");
                length = QStringLiteral("8");
                break;
            case ExportColumn::DateTime:
                type = QStringLiteral("T");
                length = QStringLiteral("8");
                break;
            default:
                break;
            }
            FieldSpec field = ParseFieldType(type, length, decimals);
            field.name = c.name;
            fields.append(field);
        }
        // The table is created and opened at the staged name; m_columns is set only once that
        // succeeded.
        DbfTable::create(m_path, fields);
        m_table.setFileName(m_path);
        m_table.open();
        m_columns = columns;
    }
    void record(qint64, const std::vector<ConversionValue> &values) override
    {
        // One record per call: append, set the fields, post. The row number is not needed, since
        // records go in file order.
        m_table.append();
        for (size_t c = 0; c < values.size() && c < m_columns.size(); ++c) {
            // Blank texts of other kinds leave the new record's field empty.
            if (values[c].missing || values[c].text.isEmpty()) {
                // Missing numbers are stored as the case table stores them, never as 0.
                if (m_columns[c].kind == ExportColumn::Integer)
                    m_table.setValue(int(c), MissingInteger);
                else if (m_columns[c].kind == ExportColumn::Number)
                    m_table.setValue(int(c), MissingDouble);
                continue;
            }
            bool ok = false;
            QVariant v = parsedValue(values[c].text, m_columns[c].kind, ok);
            // Unlike the workbook, a field cannot hold an unparsed text. The throw reaches
            // ConvertForExport's handler, and the destructor removes the staged table.
            if (!ok)
                throw AppError(ExportText::tr("The value \"%1\" does not fit the field %2.")
                                   .arg(values[c].text.left(40), m_columns[c].name));
            if (m_columns[c].kind == ExportColumn::Text)
                v = values[c].text.left(qBound(1, m_columns[c].width, 254));
            m_table.setValue(int(c), v);
        }
        m_table.post();
    }
    void finish(const QString &) override
    {
        // Closed first so that every record is on disk before any file is renamed.
        m_table.close();
        const QFileInfo out(m_target);
        QList<SwapJournal::Rename> renames;
        QStringList finals;
        const QString memo = stagedMemo();
        // A memo file exists only when a memo field was created. It is renamed before the table,
        // matching the order in the class comment.
        if (QFileInfo::exists(memo)) {
            const QString target =
                out.absoluteDir().filePath(out.completeBaseName() + QStringLiteral(".FPT"));
            renames.append({memo, target});
            finals.append(target);
        }
        renames.append({m_path, m_target});
        finals.append(m_target);
        QStringList removals;
        // Old files that no rename overwrites must go: an old ".DBT", an old ".FPT" when the new
        // table has no memo, or "Cases.fpt" differing in case from the new "Cases.FPT".
        for (const QString &old : tableFilesOf(m_target))
            if (!finals.contains(old))
                removals.append(old);
        SwapJournal::commit(m_target, renames, removals, oldFilesTableFirst(m_target));
        // Set only after commit returns, so a throw from the swap still lets the destructor clear
        // the staged files.
        m_done = true;
    }

  private:
    QString stagedMemo() const
    {
        const QFileInfo fi(m_path);
        return fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".FPT"));
    }
    // The staged pair and what its making may have left.
    void removeStaged() const
    {
        const QFileInfo fi(m_path);
        const QString staged = fi.completeBaseName();
        // Any name starting with the staged base goes, e.g. ".Cases~ex.DBF", ".Cases~ex.FPT" and
        // other files the table engine made under that base.
        for (const QString &name : fi.absoluteDir().entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith(staged))
                QFile::remove(fi.absoluteDir().filePath(name));
    }

    QString m_target;
    QString m_path;
    DbfTable m_table;
    std::vector<ExportColumn> m_columns;
    bool m_done = false;
};

} // namespace

// Texts are marked with QT_TRANSLATE_NOOP for extraction and translated at run time by tr. Each
// filter has one mask, and its extension is what ExportFileName appends.
QList<ExportFilter> ExportDataFilters()
{
    const auto filter = [](const char *text, const char *mask, const char *extension) {
        const QString m = QString::fromLatin1(mask);
        return ExportFilter{ExportText::tr(text), {m}, QString::fromLatin1(extension)};
    };
    return {
        filter(QT_TRANSLATE_NOOP("ExportData", "Corvanel project (*.LPJ)"), "*.LPJ", ".LPJ"),
        filter(QT_TRANSLATE_NOOP("ExportData", "xBase (*.DBF)"), "*.DBF", ".DBF"),
        filter(QT_TRANSLATE_NOOP("ExportData", "Excel (*.XLSX)"), "*.XLSX", ".XLSX"),
        filter(QT_TRANSLATE_NOOP("ExportData", "Comma delimited (*.CSV)"), "*.CSV", ".CSV"),
        filter(QT_TRANSLATE_NOOP("ExportData", "Tab delimite (*.TAB)"), "*.TAB", ".TAB"),
    };
}

// Taken from the file name alone, so a dot in a folder name is ignored. A name ending in a dot has
// none; longer extensions are cut to four characters, so "Data.xlsx" gives ".XLS" and "a.db" gives
// ".DB".
QString ExportExtension(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot).left(4).toUpper();
}

QString ExportFileName(const QString &chosenName, const QString &filterExtension)
{
    // "cases" with ".DBF" gives "cases.DBF"; "cases.txt" stays as typed.
    return ExportExtension(chosenName).isEmpty() ? chosenName + filterExtension : chosenName;
}

ExportTarget ExportTargetOf(const QString &fileName)
{
    const QString ext = ExportExtension(fileName);
    if (ext == QLatin1String(".TAB"))
        return ExportTarget::Tab;
    if (ext == QLatin1String(".CSV"))
        return ExportTarget::Csv;
    if (ext == QLatin1String(".LPJ"))
        return ExportTarget::Project;
    // The size check stops a one-letter extension from matching inside the list; ".W" would
    // otherwise be found in ".WKS". An extension of three or more characters must appear in the
    // list.
    if (ext.size() < 3 || !ConvertedExtensions.contains(ext))
        return ExportTarget::Unknown;
    // A whole extension ".DBF" is a table; ".XLSX" a workbook. Of the engine's other formats
    // (Excel 97, Lotus, Quattro, Paradox) this system writes none.
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    // The full suffix decides, since ExportExtension cut it: "x.xlsx" is a Conversion, while
    // "x.xls" and "x.db" are NotWritable.
    if (suffix == QLatin1String("DBF") || suffix == QLatin1String("XLSX"))
        return ExportTarget::Conversion;
    return ExportTarget::NotWritable;
}

int ExportFormatCode(const QString &fileName)
{
    // The conversion engine numbers its formats alike in both directions.
    return ImportFormatCode(fileName);
}

std::vector<ExportColumn> ExportColumnsOfTable()
{
    std::vector<ExportColumn> columns;
    const DbfTable &table = DM.Table1;
    // Follows VarList's order. A variable with no field in the table gives no column; if the tab
    // file's column count then differs, ConvertForExport treats every column as long text.
    for (const VariableRef &v : VarList) {
        const int f = table.fieldIndex(v->Name);
        if (f < 0)
            continue;
        ExportColumn c;
        c.name = v->Name;
        c.decimals = v->Decimals;
        // The width is the table field's length, which the DBF target reuses and the workbook uses
        // for Text column widths.
        c.width = table.field(f).length;
        switch (table.field(f).type) {
        case FieldType::String:
            c.kind = ExportColumn::Text;
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
            c.kind = ExportColumn::Integer;
            break;
        case FieldType::Float:
            c.kind = ExportColumn::Number;
            break;
        case FieldType::Boolean:
            c.kind = ExportColumn::Boolean;
            break;
        case FieldType::Date:
            c.kind = ExportColumn::Date;
            break;
        case FieldType::DateTime:
            c.kind = ExportColumn::DateTime;
            break;
        default:
            c.kind = ExportColumn::LongText; // memos, documents, times as their text
            break;
        }
        columns.push_back(c);
    }
    return columns;
}

ConvertResult ConvertForExport(const QString &tabFile, const QString &outFile,
                               const std::vector<ExportColumn> &columnsIn)
{
    ConvertResult result;
    DelimitedOptions options;
    options.tabOnly = true;
    DelimitedReader reader(options);
    // Per the header's table, 18 is the code of ".TAB" and ".CSV"; any other input is refused as
    // an unknown format before opening.
    int code = ExportFormatCode(tabFile) == 18 ? reader.open(tabFile) : ConversionUnknownFormat;
    if (code != ConversionOk) {
        ShowErrorBox(ExportText::tr("Could not open file ") + QString::number(code));
        return result;
    }
    std::vector<ExportColumn> columns = columnsIn;
    const std::vector<ConversionColumn> &dict = reader.dictionary();
    // A count mismatch means the kinds cannot be matched to the columns. Each column then becomes
    // long text of width 254, so no value fails to parse.
    if (columns.size() != dict.size()) {
        columns.clear(); // no description of this file's columns: every value as a text
        for (const ConversionColumn &c : dict)
            columns.push_back({c.name, ExportColumn::LongText, 254, 0});
    }

    std::unique_ptr<ConvertTarget> target;
    const int outCode = ExportFormatCode(outFile);
    const QString suffix = QFileInfo(outFile).suffix().toUpper();
    try {
        // A target is made only when the format code and the full suffix agree. Per the header's
        // table, ".XLSX" carries the ".XLS" code 7.
        if (outCode == 6 && suffix == QLatin1String("DBF"))
            target = std::make_unique<DbfTarget>(outFile);
        else if (outCode == 7 && suffix == QLatin1String("XLSX"))
            target = std::make_unique<XlsxTarget>();
        if (target)
            target->header(columns);
    } catch (const AppError &e) {
        ShowErrorBox(ExportText::tr("Could not open output file ") + QString::number(ConversionOpenFailed) +
                     QStringLiteral("\n") + e.message());
        return result;
    }
    if (!target) {
        ShowErrorBox(ExportText::tr("Could not open output file ") +
                     QString::number(ConversionUnknownFormat));
        return result;
    }

    // Cleared so a stop requested during an earlier run does not end this one at once.
    AbortRequested = false;
    std::vector<ConversionValue> values;
    try {
        // The reader gives the line of names as its first record.
        code = reader.transfer(values);
        while (code == ConversionOk) {
            code = reader.transfer(values);
            if (code != ConversionOk)
                break;
            target->record(result.records, values);
            ++result.records;
            // Every 100 records the count is shown and events are processed; that is the only time
            // a stop request is seen. Returning then destroys the target, so a staged DBF is
            // removed and no workbook is written.
            if (result.records % 100 == 0) {
                SetProgressCases(QString::number(result.records));
                QCoreApplication::processEvents();
                if (AbortRequested)
                    return result;
            }
        }
        // A code below ConversionEnd is an error; ConversionEnd itself is the normal end of the
        // file.
        if (code < ConversionEnd) {
            ShowErrorBox(ExportText::tr("Error transferring records ") + QString::number(code));
            return result;
        }
        reader.close();
        target->finish(outFile);
    } catch (const AppError &e) {
        ShowErrorBox(ExportText::tr("Error transferring records ") + QString::number(ConversionBadFile) +
                     QStringLiteral("\n") + e.message());
        return result;
    }
    // Read after finish, since the workbook counts cut texts while writing.
    result.cutTexts = target->cutTexts();
    result.written = true;
    return result;
}

int CopyProjectForExport(const QString &lpjFile)
{
    const QFileInfo chosen(lpjFile);
    const QString base = chosen.absoluteDir().filePath(chosen.completeBaseName());
    // With no project open there is nothing to protect. Otherwise the same folder and the same
    // base name in any case is refused: "survey.lpj" beside an open "Survey.LPJ" is the project
    // itself.
    if (!ProjectFileName.isEmpty()) {
        const QFileInfo open(ProjectFileName);
        if (open.absoluteDir().canonicalPath() == chosen.absoluteDir().canonicalPath() &&
            open.completeBaseName().compare(chosen.completeBaseName(), Qt::CaseInsensitive) == 0)
            throw AppError(ExportText::tr("A project cannot be exported onto itself."));
    }
    ProjectStaging staging(base + QStringLiteral(".DBF"));
    // Counted before the copy, and returned as the number of records copied.
    const int records = DM.Table1.count();
    DM.Table1.copyTo(staging.stagedDataFile());
    const QString stagedBase = chosen.completeBaseName();
    // Each companion that exists is copied under the chosen name: choosing "Copy.LPJ" stages
    // "Copy.STR", "Copy.VLB" and so on, and missing companions are skipped.
    for (const char *ext : {"STR", "VLB", "SET", "OPT"}) {
        const QString source = CompanionFile(ProjectFileName, QString::fromLatin1(ext));
        if (QFileInfo::exists(source))
            CopyFileBlocks(source,
                           staging.stagedPath(stagedBase + QLatin1Char('.') + QString::fromLatin1(ext)));
    }
    const QString settings = CompanionFile(ProjectFileName, QStringLiteral("lpj"));
    if (QFileInfo::exists(settings))
        CopyFileBlocks(settings, staging.stagedPath(chosen.fileName()));
    // Last, so nothing takes the chosen name unless the table and every companion were copied
    // without a throw.
    staging.commit();
    return records;
}

bool ExportCaseTable(const QString &fileName)
{
    // A run killed during the export tells the next start where to clear what it left.
    const ExportUnderWay underWay(fileName);
    switch (ExportTargetOf(fileName)) {
    case ExportTarget::Tab:
    case ExportTarget::Csv:
        try {
            return ExportDelimitedText(fileName, ExportTargetOf(fileName) == ExportTarget::Tab ? 1 : 0, true)
                .written;
        } catch (const AppError &e) {
            ShowErrorBox(e.message());
            return false;
        }
    case ExportTarget::Project:
        CopyProjectForExport(fileName);
        return true;
    case ExportTarget::NotWritable:
        ShowErrorBox(ExportText::tr("The format of %1 cannot be written on this system.")
                         .arg(QFileInfo(fileName).fileName()));
        return false;
    case ExportTarget::Unknown:
        ShowErrorBox(ExportText::tr("File extension unknown!"));
        return false;
    case ExportTarget::Conversion:
        break;
    }

    // The tab file of the conversion lives in the private temporary folder and goes at the end.
    const QString folder = TempFolder.isEmpty() ? GetTempFolder() : TempFolder;
    const QString tabFile =
        QDir(folder).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".TAB"));
    // Its destructor removes the tab file on every return below, whether the conversion was
    // written, failed or was stopped.
    struct RemoveTab {
        QString path;
        ~RemoveTab() { QFile::remove(path); }
    } removeTab{tabFile};
    // A workbook holds any character: its file is UTF-8, and nothing is asked.
    const bool workbook =
        QFileInfo(fileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    try {
        // When the tab file is not written, that step has already informed the user, so this
        // returns without a message.
        if (!ExportDelimitedText(tabFile, 2, true, workbook).written)
            return false;
    } catch (const AppError &e) {
        ShowErrorBox(e.message());
        return false;
    }
    SetProgressTask(ExportText::tr("Exporting file"));
    ShowProgress(true);
    // Hides the progress on every exit after ShowProgress(true), including the early returns
    // inside ConvertForExport.
    struct Hide {
        ~Hide() { ShowProgress(false); }
    } hide;
    const ConvertResult converted = ConvertForExport(tabFile, fileName, ExportColumnsOfTable());
    // Only a written workbook reports cut texts; a DBF target always reports 0.
    if (converted.written && converted.cutTexts > 0)
        Prompts::instance().messageBox(
            ExportText::tr("Texts longer than a workbook cell holds (32,767 characters) were cut: %1.")
                .arg(converted.cutTexts));
    return converted.written;
}

} // namespace corvanel
