/*
 * Makes a new project from delimited text, SPSS files, workbook sheets, dBase tables or Access
 * tables. Each importer reads its source twice. A first pass settles the field types and collects
 * the texts that cp1252 cannot hold, and the user may refuse their replacement before anything is
 * written. writeProject then creates the table in a staging folder and runs the importer's fill()
 * as the second pass. It writes the dictionary and labels from VarList and commits. Workbook
 * sheets and dBase tables are first written to an intermediate tab-separated file and then
 * imported by importTabFile. ImportScope keeps the progress window up, and Ticker lets Cancel stop
 * either pass.
 */
#include "store/DataImport.h"

#include "analysis/numeric/Missing.h"
#include "platform/conversion/AccessDatabase.h"
#include "platform/conversion/DelimitedReader.h"
#include "platform/conversion/SpssReader.h"
#include "platform/conversion/WorkbookReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DateSerial.h"
#include "store/DataModule.h"
#include "store/FileHelpers.h"
#include "store/Globals.h"
#include "store/Progress.h"
#include "store/ProjectStaging.h"
#include "store/Prompts.h"
#include "store/ValueLabels.h"
#include "store/VariableDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace corvanel
{

// Set to true on the failure paths of the importers; nothing here sets it back to false.
bool ImportFailed = false;

namespace
{

// Checked by refuseColumnCount and by the SPSS import; 255 columns pass, 256 are refused.
constexpr int MaxColumns = 255;    // fields a case table holds
// Used only by importTabFile: a text column whose widest value reaches 150 units becomes a 'T'
// field.
constexpr int DocumentWidth = 150; // a text column this wide becomes a document variable
constexpr int MaxListedValues = 5; // values shown when characters cannot be stored

// One field of the table an import makes.
struct PlannedField {
    QString name;
    // Type letters as used here: 'C' text, 'I' a 4-byte integer, 'B' an 8-byte number, 'D' a date,
    // 'T' a document stored as RTF, and 'L' (Access only) a logical.
    char type = 'C';
    int length = 2;
    int decimals = 0;        // of the field definition
    int displayDecimals = 0; // of the dictionary
    QString description;
    // Value labels as strings such as "1 = 'Yes'", copied into the variable's Labels.
    QStringList labels;
};

// Sets ImportInProgress and shows the progress window while an import runs; hides it and
// clears the flag however the import ends.
class ImportScope
{
  public:
    // Clearing AbortRequested first keeps a Cancel left from an earlier import from stopping this
    // one at its first tick.
    ImportScope()
    {
        ImportInProgress = true;
        AbortRequested = false;
        SetProgressAnalysisLabel(QCoreApplication::translate("DataImport", "Number of variables:"));
        SetProgressAnalysis(QStringLiteral("0"));
        SetProgressCases(QStringLiteral("0"));
        ShowProgress(true);
    }
    // Runs on returns and throws alike, so the AppError and ImportCancelled exits also end the
    // progress state.
    ~ImportScope()
    {
        ImportInProgress = false;
        ShowProgress(false);
        SetProgressAnalysisLabel(QString());
    }
    ImportScope(const ImportScope &) = delete;
    ImportScope &operator=(const ImportScope &) = delete;
};

// Shows a count now and then (at most every 50 ms) and lets the Cancel button be pressed.
// Returns false once Cancel was pressed.
class Ticker
{
  public:
    Ticker() { m_timer.start(); }
    // Within the first 50 ms after construction nothing is shown; AbortRequested is read on every
    // call.
    bool tick(qint64 count)
    {
        if (m_timer.elapsed() >= 50) {
            m_timer.restart();
            SetProgressCases(QString::number(count));
            // During a pass, events are processed only here, so a press of Cancel takes effect at
            // the next tick after this call.
            QCoreApplication::processEvents();
        }
        return !AbortRequested;
    }

  private:
    QElapsedTimer m_timer;
};

// The first character must be an upper-case letter and the rest A-Z, 0-9 or '_', up to 10, unique
// regardless of case: "AGE" passes, while "age", "2ND" and a second "Age" fail.
bool validNewName(const QString &name, const QStringList &taken)
{
    if (name.isEmpty() || name.size() > 10 || name.at(0) < QLatin1Char('A') || name.at(0) > QLatin1Char('Z'))
        return false;
    for (QChar c : name)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')))
            return false;
    return !taken.contains(name, Qt::CaseInsensitive);
}

// "VAR" and the column number; another number when a column of the file took that name.
QString fallbackName(int column, const QStringList &taken)
{
    // Column 3 gives "VAR3"; if a column already took that, then "V3_2", "V3_3" and so on.
    QString name = QStringLiteral("VAR%1").arg(column);
    for (int k = 2; taken.contains(name, Qt::CaseInsensitive); ++k)
        name = QStringLiteral("V%1_%2").arg(column).arg(k).left(10);
    return name;
}

// What an import reads, as its messages name it: the file the user chose ("The file
// /home/ann/survey.csv"), or the sheet of a workbook, never a private temporary file.
QString fileSubject(const QString &dataFile)
{
    return QCoreApplication::translate("DataImport", "The file %1").arg(QDir::toNativeSeparators(dataFile));
}

// Throws instead of returning, after setting ImportFailed.
void refuseColumnCount(const QString &subject, qsizetype columns)
{
    if (columns <= MaxColumns)
        return;
    ImportFailed = true;
    throw AppError(
        QCoreApplication::translate(
            "DataImport", "%1 has %2 columns; a project holds at most %3 variables. Nothing was imported.")
            .arg(subject)
            .arg(columns)
            .arg(MaxColumns));
}

// Says why no project was made from a source without any row.
void reportNoData(const QString &subject)
{
    // Shows the message and leaves the return to the caller, which then returns false.
    ImportFailed = true;
    ShowErrorBox(
        QCoreApplication::translate("DataImport", "%1 holds no data; no project was made.").arg(subject));
}

// Characters the project's code page cannot hold, collected before anything is written.
struct UnstorableTexts {
    // Counts values, not characters; each of at most five examples is cut to 60 units.
    qint64 count = 0;
    QStringList examples;
    void add(const QString &value)
    {
        ++count;
        if (examples.size() < MaxListedValues)
            examples << value.left(60);
    }
    // Asks whether to go on with replacements; true to go on (also when there is nothing).
    bool confirm() const
    {
        // With nothing to report there is no question, and the import goes on.
        if (count == 0)
            return true;
        return ConfirmYesNo(
            QCoreApplication::translate(
                "DataImport",
                "%1 values hold characters that the project cannot store, for example:\n\n%2\n\n"
                "Import them with those characters replaced by \"?\"?")
                .arg(count)
                .arg(examples.join(QLatin1Char('\n'))));
    }
};

// The text made storable in a character field: characters without an ANSI byte become "?".
QString ansiText(const QString &text)
{
    // Texts that fit need no copy.
    if (cp1252::canEncode(text))
        return text;
    QString out;
    out.reserve(text.size());
    unsigned char byte;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair of surrogates is one character outside the basic plane and becomes a single '?',
        // so the text gets one unit shorter; a lone surrogate gets a '?' of its own below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QLatin1Char('?'); // one character outside the basic plane
            ++i;
        } else {
            out += cp1252::fromUnicode(c.unicode(), byte) ? c : QLatin1Char('?');
        }
    }
    return out;
}

// The first pass passes 0 as done, because it writes nothing.
QString cancelledMessage(qint64 done, qint64 total)
{
    return QCoreApplication::translate("DataImport",
                                       "The import was cancelled after %1 of %2 cases; no project was made.")
        .arg(done)
        .arg(total);
}

// Builds the project in a staging folder: the table of the planned fields, filled by fill(),
// its dictionary and labels; then moves it in. VarList holds the new project's variables
// afterwards.
void writeProject(const QString &projectBase, const std::vector<PlannedField> &fields,
                  const std::function<void(DbfTable &)> &fill)
{
    const QString dataFile = projectBase + QStringLiteral(".DBF");
    ProjectStaging staging(dataFile);
    // The field definitions are a shared list. It is emptied first, then filled in the planned
    // order that fill() and the variable loop below index by.
    ClearFieldDefinitions();
    for (const PlannedField &f : fields)
        AddFieldDefinition(f.name, QString(QLatin1Char(f.type)), f.length, f.decimals);
    CreateTableFromDefinitions(DM.Table1, staging.stagedDataFile());
    {
        DbfTable table;
        table.setFileName(staging.stagedDataFile());
        table.open();
        // The new records are written in blocks: the table lives in the staging folder until it
        // is whole, so a stopped import leaves nothing half-made either way.
        table.beginBulkAppend();
        fill(table);
        table.endBulkAppend();
        table.close();

        // Reopened after the bulk append so that the variables are built from the fields as the
        // table file holds them; fields beyond the planned list get no variable.
        table.open();
        ClearVarList();
        for (int i = 0; i < table.fieldCount() && i < int(fields.size()); ++i) {
            const FieldDef &def = table.field(i);
            const VariableRef v = AddVariable(def.name, FieldTypeNumber(def.type), def.length, 2);
            v->Decimals = fields[std::size_t(i)].displayDecimals;
            v->ShortDescription = fields[std::size_t(i)].description;
            v->Labels = fields[std::size_t(i)].labels;
        }
        table.close();
    }
    const QString base = QFileInfo(dataFile).completeBaseName();
    // Written only after the loop above has filled VarList. A failure of either file throws before
    // commit.
    if (!WriteFileAtomically(staging.stagedPath(base + QStringLiteral(".STR")), DictionaryBytes()) ||
        !WriteFileAtomically(staging.stagedPath(base + QStringLiteral(".VLB")), ValueLabelBytes()))
        throw AppError(QCoreApplication::translate("DataImport", "The dictionary of %1 cannot be written.")
                           .arg(QDir::toNativeSeparators(dataFile)));
    staging.commit();
}

} // namespace

// ---- numbers, dates, texts ----

double ParseImportNumber(const QString &text)
{
    // Read with std::from_chars: no locale, no allocation.
    QStringView t = QStringView(text).trimmed();
    // More than 64 units cannot fit the buffer below; a '/' makes the text missing, as in
    // "1/2/2024".
    if (t.isEmpty() || t.size() > 64 || t.contains(QLatin1Char('/')))
        return MissingDouble;
    // std::from_chars reads no leading '+', so one is dropped: "+2.5" gives 2.5, while "++2" still
    // fails on the '+' that is left.
    if (t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    char bytes[64];
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        // Digits, sign, point and exponent only: "inf", "nan" and hexadecimal forms are no numbers.
        if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
            return MissingDouble;
        bytes[i] = char(c);
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(bytes, bytes + t.size(), v);
    // The text has to be consumed whole and be finite: "1-2" stops after 1, and "1e999" is out of
    // range, so both are missing.
    if (ec != std::errc() || end != bytes + t.size() || !std::isfinite(v))
        return MissingDouble;
    return v;
}

namespace
{

// IsImportNumber's rule on a trimmed text, with the number read once (into d).
bool importNumber(const QString &t, double &d)
{
    if (t.isEmpty())
        return false;
    const QChar first = t.at(0);
    // Only a digit, '-', '.' or ',' may start a number, so "$5" fails before any parsing.
    if (!(first == QLatin1Char(',') || first == QLatin1Char('-') || first == QLatin1Char('.') ||
          first.isDigit()))
        return false;
    d = ParseImportNumber(t);
    if (d == MissingDouble)
        return false;
    // "01234": a code whose leading zero matters.
    const qsizetype digits = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // "0", "0.5" and "-0.5" stay numbers; "01234" and "-007" do not, so such a column keeps its
    // zeros as text.
    if (t.size() > digits + 1 && t.at(digits) == QLatin1Char('0') && t.at(digits + 1).isDigit())
        return false;
    return true;
}

} // namespace

bool IsImportNumber(const QString &text)
{
    double d = 0;
    return importNumber(text.trimmed(), d);
}

bool ParseImportDate(const QString &text, QDate &date)
{
    const QString t = text.trimmed();
    // Shorter than "1/1/24" or longer than "2024-12-31" is never a date.
    if (t.size() < 6 || t.size() > 10)
        return false;
    // Splits into exactly three runs of 1 to 4 digits and fills in values and lengths: "12/3/2024"
    // gives 12, 3, 2024 with lengths 2, 1, 4.
    auto parts = [](const QString &s, QChar sep, int out[3], int lengths[3]) {
        const QStringList p = s.split(sep);
        if (p.size() != 3)
            return false;
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            if (p.at(i).isEmpty() || p.at(i).size() > 4)
                return false;
            for (QChar c : p.at(i))
                if (!c.isDigit())
                    return false;
            out[i] = p.at(i).toInt(&ok);
            lengths[i] = int(p.at(i).size());
            if (!ok)
                return false;
        }
        return true;
    };
    int n[3];
    int len[3];
    // The ISO form "yyyy-m-d" is read without a list of parts: most dates of a file take this
    // path, value after value.
    bool ascii = true;
    for (const QChar c : t)
        ascii = ascii && c.unicode() < 0x80;
    // The ISO path without allocations: digits build the current part and each '-' moves to the
    // next; a third '-' or any other character marks the text as not shaped.
    if (ascii) {
        int part = 0;
        n[0] = n[1] = n[2] = 0;
        len[0] = len[1] = len[2] = 0;
        bool shaped = true;
        for (const QChar c : t) {
            const char16_t u = c.unicode();
            if (u == u'-') {
                if (++part > 2) {
                    shaped = false;
                    break;
                }
            } else if (u >= u'0' && u <= u'9') {
                n[part] = n[part] * 10 + (u - u'0');
                ++len[part];
            } else {
                shaped = false;
                break;
            }
        }
        shaped = shaped && part == 2;
        for (int i = 0; i < 3; ++i)
            shaped = shaped && len[i] >= 1 && len[i] <= 4;
        // Only a four-digit first part makes this an ISO date, and its answer is final:
        // "2024-2-30" is false without trying the user's format, while "24-2-3" falls through to
        // it.
        if (shaped && len[0] == 4) {
            date = QDate(n[0], n[1], n[2]);
            return date.isValid();
        }
    } else if (parts(t, QLatin1Char('-'), n, len) && len[0] == 4) {
        date = QDate(n[0], n[1], n[2]);
        return date.isValid();
    }
    // The user's short date format gives the separator and the order of day, month and year.
    // A short format that writes the month's name (the C locale's "d MMM yyyy") keeps its order
    // with "/" between the numbers.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    QChar sep = QLatin1Char('/');
    // The separator is the format's first non-letter: "dd.MM.yyyy" gives '.', and "M/d/yy" gives
    // '/'.
    if (!format.contains(QStringLiteral("MMM")))
        for (QChar c : format)
            if (!c.isLetter()) {
                sep = c;
                break;
            }
    // A text without that separator fails, so under a '/' format "2024.3.5" is no date.
    if (sep.isNull() || !t.contains(sep) || !parts(t, sep, n, len))
        return false;
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    if (d < 0 || m < 0 || y < 0)
        return false;
    int order[3] = {0, 1, 2}; // ranks of day, month, year in the text
    // Each rank counts the fields that come earlier in the format. For "M/d/yy" the month is 0,
    // the day 1 and the year 2, so "3/5/24" has day n[1] = 5 and month n[0] = 3.
    order[0] = int(d > m) + int(d > y);
    order[1] = int(m > d) + int(m > y);
    order[2] = int(y > d) + int(y > m);
    int year = n[order[2]];
    // One- or two-digit years pivot at 50: 49 gives 2049 and 50 gives 1950; three-digit years are
    // refused.
    if (len[order[2]] <= 2)
        year += year < 50 ? 2000 : 1900;
    else if (len[order[2]] != 4)
        return false;
    date = QDate(year, n[order[1]], n[order[0]]);
    return date.isValid();
}

QString ConvertOemAccents(const QString &text)
{
    // Pairs of byte numbers: a character whose ANSI byte is the first of a pair becomes the ANSI
    // character of the second.
    static const unsigned char table[][2] = {
        {0x85, 0xE0}, {0x8A, 0xE8}, {0x93, 0xF4}, {0x96, 0xFB}, {0xA0, 0xE1}, {0x82, 0xE9}, {0x94, 0xF6},
        {0x81, 0xFC}, {0x83, 0xE2}, {0x88, 0xEA}, {0xF6, 0xF7}, {0x98, 0xFF}, {0x84, 0xE4}, {0x89, 0xEB},
        {0xED, 0xF8}, {0x8E, 0xC4}, {0x86, 0xE5}, {0x8D, 0xEC}, {0x97, 0xF9}, {0x8F, 0xC5}, {0x91, 0xE6},
        {0xA1, 0xED}, {0xA3, 0xFA}, {0x92, 0xC6}, {0x87, 0xE7}, {0x8C, 0xEE}, {0xA4, 0xF1}, {0x80, 0xC7},
        {0x90, 0xC9}, {0x95, 0xF2}, {0xA2, 0xF3}, {0xA5, 0xD1}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xE1, 0xDF},
        {0xBC, 0xBC}, {0xBD, 0xBD}};
    // Built once into a 256-entry lookup, with -1 for bytes that start no pair.
    static const auto map = [] {
        std::array<int, 256> m{};
        m.fill(-1);
        for (const auto &pair : table)
            m[pair[0]] = pair[1];
        return m;
    }();
    QString out = text;
    unsigned char byte;
    // Each character is looked up once, so nothing is carried on through a second pair; characters
    // without an ANSI byte, or below 0x80, stay as they are.
    for (QChar &c : out)
        if (cp1252::fromUnicode(c.unicode(), byte) && byte >= 0x80 && map[byte] >= 0)
            c = cp1252::ansiChar(map[byte]);
    return out;
}

// Callers use it for 'T' fields; the text is stored as an RTF blob, not as plain text.
void StoreDocumentText(DbfTable &table, int field, const QString &text)
{
    table.setBlob(field, RtfWriter::fromImportedText(text));
}

QString FixVariableName(const QString &text)
{
    QString name = text.toUpper();
    auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    // Leading non-letters are dropped while two or more characters remain, so "1st value" gives
    // "ST_VALUE", while a lone "1" stays and later fails validNewName.
    while (name.size() >= 2 && !isLetter(name.at(0)))
        name.remove(0, 1);
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!isLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            name[i] = QLatin1Char('_');
    }
    // The cut to 10 comes last, after the replacements.
    return name.left(10);
}

// ---- delimited text ----

namespace
{

// The import of a delimited file. subject names the source in messages; an intermediate file
// (of a workbook or a table) keeps every line as a record.
bool importTabFile(const QString &dataFile, bool convertAccents, const QString &projectBase,
                   const QString &subject, bool intermediate)
{
    // The scope is set up before any early return or throw, so each exit below leaves the progress
    // state through its destructor.
    ImportScope scope;
    SetProgressTask(QCoreApplication::translate("DataImport", "Reading definition"));
    ClearVarList();

    DelimitedOptions options;
    // A .TAB file is split at tabs only; other suffixes leave the reader's separator rules in
    // force.
    options.tabOnly = QFileInfo(dataFile).suffix().compare(QLatin1String("TAB"), Qt::CaseInsensitive) == 0;
    // Intermediate files of workbooks and dBase tables keep every line as a record; a user's own
    // file keeps the reader's rule for lines it skips.
    options.keepEveryLine = intermediate;
    DelimitedReader reader(options);
    // For an intermediate file the subject replaces the reader's message, so the sheet or table is
    // named instead of the temporary file.
    if (reader.open(dataFile) != ConversionOk) {
        ImportFailed = true;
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
    for (int j = 0; j < count; ++j) {
        SetProgressAnalysis(QString::number(j + 1));
        const QString text = columns[std::size_t(j)].name.trimmed();
        // Three tries per column: the header text upper-cased and cut to 10, then FixVariableName,
        // then the VAR fallback, which alone counts as unnamed. "Age" passes the first, "1st
        // value" the second, and "###" needs the third.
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
    // The first record is a header unless a third or more of its columns needed the fallback. With
    // 9 columns up to 3 fallbacks still mean a header; with 1 or 2 columns a single fallback makes
    // it data. The names found stay as field names either way.
    const bool header = unnamed < count / 3 + 1;

    // First pass: every value decides its column's type.
    SetProgressTask(QCoreApplication::translate("DataImport", "First pass"));
    // The flags start true and only turn false as values contradict them. any stays false in a
    // column of only missing or blank values, and width counts the UTF-16 units of the untrimmed
    // text.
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
        // The header record is skipped and not counted, so records counts the cases only.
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
            // Width is taken after the accent conversion and before trimming, so padding blanks
            // widen a text field.
            s.width = std::max(s.width, int(text.size()));
            // Unstorable texts are gathered for every column, but only those of columns that end
            // up as 'C' fields are asked about below.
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
                    // An integer column needs whole values within ±2147483647 that differ from
                    // MissingInteger: 3.0 keeps it, while 3.5 or 3000000000 ends it.
                    if (d != std::floor(d) || d < -2147483647.0 || d > 2147483647.0 || d == MissingInteger)
                        s.integer = false;
                    // The decimals come from the digits after the last point, at most 2: "1.5"
                    // gives 1 and "3.14159" gives 2; an exponent form adds none, and "3.0" still
                    // makes the column 'B' below.
                    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
                    if (dot >= 0 && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                        s.decimals = std::max(s.decimals, int(std::min<qsizetype>(2, t.size() - dot - 1)));
                }
            }
            // Once a non-blank value fails to parse, the column is no date column and is not
            // tested again.
            if (s.date) {
                QDate d;
                s.date = ParseImportDate(t, d);
            }
        }
        // A cancel here reports 0 of the records read so far, since nothing has been written.
        if (!ticker.tick(records)) {
            ImportFailed = true;
            throw ImportCancelled(cancelledMessage(0, records));
        }
    }
    // The loop ends on ConversionEnd at the end of the data; a lower code is a read error,
    // reported with the reader's message.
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
        // Types by precedence: a blank column becomes 'C', whole numbers 'I', other numbers 'B',
        // dates 'D', texts under 150 units 'C' and longer ones 'T'. "2024-03-05" is no number
        // (parsing stops at the '-'), so such a column becomes 'D'.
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
        // Only 'C' fields store the text itself, so only their unstorable values go into the
        // question.
        if (f.type == 'C') {
            unstorable.count += s.unstorable.count;
            for (const QString &e : s.unstorable.examples)
                if (unstorable.examples.size() < MaxListedValues)
                    unstorable.examples << e;
        }
    }
    // Asked before the staging folder exists, so a No writes nothing.
    if (!unstorable.confirm()) {
        ImportFailed = true;
        return false;
    }

    SetProgressTask(QCoreApplication::translate("DataImport", "File creation"));
    const auto fill = [&](DbfTable &table) {
        SetProgressTask(QCoreApplication::translate("DataImport", "Second pass"));
        // The second pass reads the file again from its start and skips the header, as the first
        // pass did.
        if (reader.rewind() != ConversionOk)
            throw AppError(reader.lastError());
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
                    // The first pass accepted every non-blank value, so the text parses again as a
                    // whole number; a blank or missing value becomes MissingInteger.
                    const double d = v.missing ? MissingDouble : ParseImportNumber(v.text);
                    table.setValue(j, d == MissingDouble ? MissingInteger : int(d));
                    break;
                }
                case 'B':
                    table.setValue(j, v.missing ? MissingDouble : ParseImportNumber(v.text));
                    break;
                case 'D': {
                    QDate d;
                    // A missing date, or one that does not parse, leaves the field empty instead
                    // of failing the row.
                    if (!v.missing && ParseImportDate(v.text, d))
                        table.setValue(j, d);
                    break;
                }
                case 'T':
                    if (!v.missing && !v.text.isEmpty())
                        StoreDocumentText(table, j, convertAccents ? ConvertOemAccents(v.text) : v.text);
                    break;
                // 'C' fields get their text with the unstorable characters turned into '?', as the
                // user agreed above.
                default:
                    if (!v.missing && !v.text.isEmpty())
                        table.setValue(j, ansiText(convertAccents ? ConvertOemAccents(v.text) : v.text));
                    break;
                }
            }
            table.post();
            ++done;
            // A cancel here throws out of writeProject before commit and reports the number of
            // cases written so far.
            if (!ticker.tick(done))
                throw ImportCancelled(cancelledMessage(done, records));
        }
        // As in the first pass, a code below ConversionEnd is a read error and throws.
        if (rc < ConversionEnd)
            throw AppError(reader.lastError());
        SetProgressCases(QString::number(done));
    };
    // Any throw out of writeProject, a cancel included, marks the import as failed and is passed
    // on.
    try {
        writeProject(projectBase, fields, fill);
    } catch (...) {
        ImportFailed = true;
        throw;
    }
    // Reported only once the project exists: the records wider than the first were cut to its
    // column count.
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

} // namespace

// A user's own file: not intermediate, so the reader's rule for skipped lines applies.
bool ImportTabFile(const QString &dataFile, bool convertAccents, const QString &projectBase)
{
    return importTabFile(dataFile, convertAccents, projectBase, fileSubject(dataFile), false);
}

// ---- SPSS ----

QString SpssVariableName(const QString &raw)
{
    QString name = raw.trimmed().toUpper();
    // "$AGE" becomes "AGEX", and "@ID" becomes "ID".
    if (name.startsWith(QLatin1Char('$')))
        name = name.mid(1) + QLatin1Char('X');
    else if (name.startsWith(QLatin1Char('@')))
        name = name.mid(1);
    auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    bool hasLetter = false;
    for (QChar c : name)
        hasLetter = hasLetter || isLetter(c);
    // A name without any letter comes back empty, which validNewName rejects in favour of the
    // fallback.
    if (!hasLetter)
        return {};
    // Leading non-letters rotate to the end, so "1Q" gives "Q1"; the loop ends because a letter
    // exists.
    while (!isLetter(name.at(0)))
        name = name.mid(1) + name.at(0);
    // Anything but A-Z and 0-9 becomes '_', so "Q-1.A" gives "Q_1_A".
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
    // Checked before any name is made or value read.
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
        // An SPSS name that fails gets the VAR fallback directly; there is no FixVariableName step
        // here.
        if (!validNewName(name, names))
            name = fallbackName(j + 1, names);
        names << name;
        PlannedField &f = fields[std::size_t(j)];
        f.name = name;
        f.description = c.label;
        for (const auto &[value, label] : c.valueLabels)
            f.labels << QStringLiteral("%1 = '%2'").arg(value, label);
    }

    // First pass: integer fields only when every value fits; texts the project cannot store.
    SetProgressTask(QCoreApplication::translate("DataImport", "First pass"));
    std::vector<bool> integer(std::size_t(count), true);
    std::vector<UnstorableTexts> unstorable(static_cast<std::size_t>(count));
    std::vector<ConversionValue> values;
    Ticker ticker;
    qint64 records = 0;
    int code;
    while ((code = reader.transfer(values)) == ConversionOk) {
        ++records;
        for (int j = 0; j < count; ++j) {
            const ConversionValue &v = values[std::size_t(j)];
            if (v.missing)
                continue;
            // The same integer rule as in the text import; text columns are only checked for
            // storable characters.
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
            // The total shown is the larger of the records read and the count the reader gives for
            // the file.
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
            // Text wider than 253 becomes a document; narrower text is a 'C' field of the column's
            // width, and only then do its unstorable values count.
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
            // Declared decimals or any value that is not a whole number gives an 8-byte 'B' field,
            // and otherwise an 'I' field.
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
                    // int(v.number) stays in range, since the first pass found every value of an
                    // 'I' column whole and within ±2147483647.
                    table.setValue(j, v.missing ? MissingInteger : int(v.number));
                    break;
                case 'B':
                    table.setValue(j, v.missing ? MissingDouble : v.number);
                    break;
                case 'D':
                    if (!v.missing && std::isfinite(v.number)) {
                        // The reader's number is taken as a day serial since 30 December 1899,
                        // with its fraction dropped; a non-finite number or an invalid date leaves
                        // the field empty.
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
    try {
        writeProject(projectBase, fields, fill);
    } catch (...) {
        ImportFailed = true;
        throw;
    }
    return true;
}

// ---- workbooks ----

bool ImportWorkbookSheet(const WorkbookSheet &sheet, int firstRow, int firstColumn, int lastRow,
                         int lastColumn, const QString &projectBase, const QString &workbookFile)
{
    // Without a workbook file name, messages name the sheet alone.
    const QString subject = workbookFile.isEmpty()
                                ? QCoreApplication::translate("DataImport", "The sheet %1").arg(sheet.name)
                                : QCoreApplication::translate("DataImport", "The sheet %1 of %2")
                                      .arg(sheet.name, QDir::toNativeSeparators(workbookFile));
    // The range is checked before anything is written: a sheet with one cell far out would
    // otherwise make an intermediate file of millions of empty fields first.
    if (lastRow < firstRow || lastColumn < firstColumn || firstRow < 0 || firstColumn < 0) {
        // An empty, inverted or negative range counts as a sheet without data.
        reportNoData(subject);
        return false;
    }
    // Refused before the intermediate file is written.
    refuseColumnCount(subject, qsizetype(lastColumn) - firstColumn + 1);
    // Values the reader could not read are listed, and the user chooses to go on without them.
    if (!sheet.unreadable.isEmpty()) {
        // At most five unreadable values are listed, followed by "..." when there are more.
        QStringList shown = sheet.unreadable.mid(0, MaxListedValues);
        if (sheet.unreadable.size() > MaxListedValues)
            shown << QStringLiteral("...");
        if (!ConfirmYesNo(QCoreApplication::translate(
                              "DataImport", "%1: %2 values cannot be read:\n\n%3\n\nImport the sheet with "
                                            "them left empty?")
                              .arg(subject)
                              .arg(sheet.unreadable.size())
                              .arg(shown.join(QLatin1Char('\n'))))) {
            ImportFailed = true;
            return false;
        }
    }
    // The intermediate file lives in a temporary folder under TempFolder or the system's, which
    // QTemporaryDir removes when this function returns, after importTabFile has read it.
    const QString folder = TempFolder.isEmpty() ? QDir::tempPath() : TempFolder;
    QTemporaryDir dir(QDir(folder).filePath(QStringLiteral("sheet-XXXXXX")));
    if (!dir.isValid()) {
        ImportFailed = true;
        throw AppError(QCoreApplication::translate("DataImport", "Cannot create a temporary folder in %1.")
                           .arg(QDir::toNativeSeparators(folder)));
    }
    const QString tabFile = dir.filePath(QStringLiteral("Excel.TAB"));
    try {
        // A failure is given again with the sheet named, and the import is marked as failed.
        WriteWorkbookTabFile(sheet, firstRow, firstColumn, lastRow, lastColumn, tabFile);
    } catch (const AppError &e) {
        ImportFailed = true;
        throw AppError(
            QCoreApplication::translate("DataImport", "%1 cannot be imported: %2").arg(subject, e.message()));
    }
    // Intermediate, so every line of the tab file is a record and messages name the sheet.
    return importTabFile(tabFile, false, projectBase, subject, true);
}

// ---- dBase tables ----

int ImportFormatCode(const QString &fileName)
{
    // Each extension is looked for as a substring of the whole upper-cased name, so the order
    // matters: ".DBF" is tested before ".DB", which it contains, and "BOOK.XLSX" gives 7.
    const QString s = fileName.toUpper();
    const auto has = [&s](const char *t) { return s.contains(QLatin1String(t)); };
    if (has(".DBF"))
        return 6;
    if (has(".XLS"))
        return 7;
    if (has(".WKS") || has(".WK1"))
        return 0;
    if (has(".WK3") || has(".WK4") || has(".WK5"))
        return 1;
    if (has(".DB"))
        return 10;
    if (has(".WB") || has(".WQ"))
        return 11;
    if (has(".WR1") || has(".WRK"))
        return 15;
    if (has(".TAB") || has(".CSV"))
        return 18;
    // Any other name is an unknown format.
    return -1;
}

bool ConvertWithDataFileEngine(const QString &dataFile, const QString &tabFile)
{
    // Of the engine's input formats, this system converts dBase tables (the workbooks have a
    // window of their own; Lotus, Quattro and Paradox files no library here reads).
    const int code = ImportFormatCode(dataFile);
    // Only a real .DBF suffix goes on: "a.dbf.csv" contains ".DBF" but has the suffix csv. The
    // number shown is the format code when it is negative, and ConversionUnknownFormat otherwise.
    if (code != 6 || QFileInfo(dataFile).suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) != 0) {
        ShowErrorBox(QCoreApplication::translate("DataImport", "Could not open input_file ") +
                     QString::number(code < 0 ? code : ConversionUnknownFormat));
        return false;
    }
    const QString folder = TempFolder.isEmpty() ? QDir::tempPath() : TempFolder;
    QTemporaryDir dir(QDir(folder).filePath(QStringLiteral("dbf-XXXXXX")));
    if (!dir.isValid()) {
        ShowErrorBox(QCoreApplication::translate("DataImport", "Cannot create a temporary folder in %1.")
                         .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // The table and its memo file copied aside.
    const QFileInfo source(dataFile);
    // The copy is named SOURCE.DBF and its memos SOURCE.FPT or SOURCE.DBT, so table and memo still
    // share a base name in the temporary folder.
    const QString copy = dir.filePath(QStringLiteral("SOURCE.DBF"));
    CopyFailure failure;
    if (!CopyFileWhole(dataFile, copy, &failure)) {
        ShowErrorBox(CopyFailureMessage(dataFile, folder, failure));
        return false;
    }
    // Its memo file goes along: a FoxPro .FPT, or the .DBT of dBase III and IV. Messages of the
    // table engine name the user's files, not the copies.
    QList<std::pair<QString, QString>> shownAs{{copy, dataFile}};
    for (const QString &name : source.absoluteDir().entryList(QDir::Files)) {
        const QString suffix = QFileInfo(name).suffix().toUpper();
        // Memo files are matched on the same complete base name, case-sensitively, with an FPT or
        // DBT suffix in any case.
        if (QFileInfo(name).completeBaseName() != source.completeBaseName() ||
            (suffix != QLatin1String("FPT") && suffix != QLatin1String("DBT")))
            continue;
        const QString memo = source.absoluteDir().filePath(name);
        const QString memoCopy = dir.filePath(QStringLiteral("SOURCE.") + suffix);
        if (!CopyFileWhole(memo, memoCopy, &failure)) {
            ShowErrorBox(CopyFailureMessage(memo, folder, failure));
            return false;
        }
        shownAs.append({memoCopy, memo});
    }
    // Turns the paths of the copies back into the user's paths: whole file paths first, in native
    // and in internal form, then the folder, since replacing the folder first would leave names
    // such as SOURCE.DBF under the user's folder.
    const auto userMessage = [&](QString message) {
        for (const auto &[copied, original] : shownAs) {
            message.replace(QDir::toNativeSeparators(copied), QDir::toNativeSeparators(original));
            message.replace(copied, QDir::toNativeSeparators(original));
        }
        message.replace(QDir::toNativeSeparators(dir.path()),
                        QDir::toNativeSeparators(source.absolutePath()));
        return message;
    };

    try {
        DbfTable table;
        table.setFileName(copy);
        table.open();
        // A value holding a tab, a quote or a line break is quoted with its inner quotes doubled:
        // a"b becomes "a""b".
        const auto field = [](QString text) {
            if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('"')) ||
                text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
                return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
            return text;
        };
        QStringList line;
        for (const FieldDef &f : table.fields())
            line << field(f.name);
        // The output starts with the UTF-8 byte order mark and a header line of field names; lines
        // end with CR LF.
        QByteArray bytes = "\xEF\xBB\xBF" + line.join(QLatin1Char('\t')).toUtf8() + "\r\n";
        for (table.first(); !table.eof(); table.next()) {
            // Records marked as deleted are left out of the import.
            if (table.isDeleted())
                continue;
            line.clear();
            for (int j = 0; j < table.fieldCount(); ++j) {
                const FieldDef &f = table.field(j);
                QString text;
                if (!table.isNull(j)) {
                    const QVariant v = table.value(j);
                    switch (f.type) {
                    case FieldType::SmallInt:
                    case FieldType::Integer:
                    case FieldType::Float: {
                        const double d = v.toDouble();
                        // A number equal to MissingDouble, or for non-Float fields to
                        // MissingInteger, is written as an empty field.
                        const bool missing =
                            d == MissingDouble || (f.type != FieldType::Float && d == MissingInteger);
                        if (!missing && v.isValid())
                            text = QString::number(d, 'g', QLocale::FloatingPointShortest);
                        break;
                    }
                    case FieldType::Boolean:
                        // Logical values become the words True and False, so such a column comes
                        // in as text.
                        text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
                        break;
                    case FieldType::Date:
                        // ISO dates such as 2024-03-05 fit ParseImportDate's ISO path and come in
                        // as 'D' fields.
                        text = v.toDate().toString(Qt::ISODate);
                        break;
                    case FieldType::DateTime:
                        // Date-times are longer than ten characters, so the import takes them as
                        // text.
                        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                        break;
                    case FieldType::Blob:
                    case FieldType::Memo:
                        // Memo and blob fields contribute their whole text.
                        text = table.memoText(j);
                        break;
                    default:
                        text = table.text(j);
                        // Fixed-width text fields are padded with blanks, and the padding is cut
                        // off.
                        while (text.endsWith(QLatin1Char(' ')))
                            text.chop(1);
                        break;
                    }
                }
                line << field(text);
            }
            bytes += line.join(QLatin1Char('\t')).toUtf8() + "\r\n";
        }
        table.close();
        QString why;
        // The file is replaced as a whole, and a failure becomes an AppError that names the user's
        // table.
        if (!ReplaceFileAtomically(tabFile, bytes, &why))
            throw AppError(QCoreApplication::translate("DataImport", "%1 cannot be converted: %2")
                               .arg(QDir::toNativeSeparators(dataFile), why));
    } catch (const AppError &e) {
        // Only AppError is turned into a message box here, with the user's paths instead of the
        // copies'.
        ShowErrorBox(userMessage(e.message()));
        return false;
    }
    return true;
}

bool ImportDbfFile(const QString &dataFile, const QString &projectBase)
{
    const QString folder = TempFolder.isEmpty() ? QDir::tempPath() : TempFolder;
    QTemporaryDir dir(QDir(folder).filePath(QStringLiteral("tab-XXXXXX")));
    const QString tabFile = dir.filePath(QStringLiteral("Table.TAB"));
    // The tab file is made before any ImportScope, so the conversion runs without the progress
    // window; dir removes the tab file when this function returns.
    if (!dir.isValid() || !ConvertWithDataFileEngine(dataFile, tabFile)) {
        ImportFailed = true;
        return false;
    }
    // Every record of the table is a case: the comment rule of text files does not apply.
    return importTabFile(tabFile, false, projectBase, fileSubject(dataFile), true);
}

// ---- Access databases ----

AccessFieldPlan AccessFieldFor(int typeCode, int size)
{
    AccessFieldPlan p;
    // The Access type decides the field type. Currency and other fractional numbers get 2 display
    // decimals.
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
        // Texts over 254 characters become documents.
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
    // OLE, GUID and binary columns get no type and are left out without a message; unknown codes
    // are left out too, but listed.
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
    QString name = raw.toUpper();
    const auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    qsizetype first = 0;
    while (first < name.size() && !isLetter(name.at(first)))
        ++first;
    // A name without any letter comes back empty.
    if (first == name.size())
        return QString(); // no letter: the caller gives the fallback name
    // Leading non-letters rotate to the end: "2ND_Q" gives "ND_Q2".
    name = name.mid(first) + name.left(first);
    for (QChar &c : name)
        if (!isLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            c = QLatin1Char('_');
    return name.left(10);
}

bool ImportAccessTable(const QString &databaseFile, const QString &tableName, const QString &projectBase)
{
    // Set up before the database is opened, so a failed open also leaves the progress state
    // through the destructor.
    ImportScope scope; // clears AbortRequested first
    SetProgressTask(QCoreApplication::translate("DataImport", "Reading definition"));
    ClearVarList();
    std::unique_ptr<AccessDatabase> db;
    // An open error is passed on after the import is marked as failed.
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
        // A column without a type gets no field and no name, but its index j still counts for the
        // fallback names.
        if (!plan.type)
            continue;
        QString name = AccessVariableName(c.name);
        // The fallback uses the source column number j + 1, not the field's position.
        if (!validNewName(name, names))
            name = fallbackName(j + 1, names);
        names << name;
        PlannedField f;
        f.name = name;
        f.type = plan.type;
        f.length = plan.length;
        f.displayDecimals = plan.displayDecimals;
        // The original column name becomes the variable's description.
        f.description = c.name;
        // The column index is kept because values holds every column of the row, left-out ones
        // included.
        sources.push_back({j, f});
        SetProgressAnalysis(QString::number(sources.size()));
    }
    // Only the columns that get a field count towards the limit.
    refuseColumnCount(fileSubject(databaseFile), qsizetype(sources.size()));
    // The unknown types are listed before the check for an empty field list, so they show even
    // when that check then throws.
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
    while (db->next(values)) {
        ++records;
        // Only the texts of 'C' fields are checked here; malformed numbers and dates come up in
        // the second pass as refused rows.
        for (const Source &s : sources)
            if (s.field.type == 'C' && !values[std::size_t(s.column)].missing &&
                !cp1252::canEncode(values[std::size_t(s.column)].text))
                unstorable.add(values[std::size_t(s.column)].text);
        if (!ticker.tick(records)) {
            ImportFailed = true;
            // The total shown is the larger of the rows read and the row count the database gives.
            throw ImportCancelled(cancelledMessage(0, std::max(records, db->rowCount())));
        }
    }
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
            table.append();
            // Each row converts inside a try. A value that fails throws AppError, table.cancel()
            // drops the appended record, and the import goes on with the next row.
            try {
                for (int k = 0; k < int(sources.size()); ++k) {
                    const Source &s = sources[std::size_t(k)];
                    const AccessValue &v = values[std::size_t(s.column)];
                    switch (s.field.type) {
                    case 'I': {
                        bool ok = false;
                        // Integers are read in the C locale and must lie within ±2147483647, so
                        // "3.0" or "1e3" refuses the row; a missing value gives MissingInteger.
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
                        // Numbers are read in the C locale; a text that does not read refuses the
                        // row unless the value is missing.
                        const double d = QLocale::c().toDouble(v.text, &ok);
                        if (!v.missing && !ok)
                            throw AppError(QCoreApplication::translate("DataImport", "%1 is not a number")
                                               .arg(v.text.left(40)));
                        table.setValue(k, v.missing ? MissingDouble : d);
                        break;
                    }
                    case 'L':
                        // Any text other than "0" counts as true.
                        if (!v.missing)
                            table.setValue(k, v.text != QLatin1String("0"));
                        break;
                    case 'D':
                        if (!v.missing) {
                            // Only the first ten characters are read as yyyy-MM-dd, so "2024-03-05
                            // 00:00:00" gives the date 2024-03-05.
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
                // Only the first refusal's message is kept, together with its row number.
                if (refused++ == 0)
                    firstRefusal = QCoreApplication::translate("DataImport", "row %1: %2")
                                       .arg(done + 1)
                                       .arg(e.message());
            }
            // done counts refused rows as well, so row numbers follow the source table.
            ++done;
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
    // Reported after the project has been made, which the refused rows do not stop.
    if (refused > 0)
        Prompts::instance().messageBox(
            QCoreApplication::translate("DataImport", "Rows that could not be copied: %1 (first: %2).")
                .arg(refused)
                .arg(firstRefusal));
    // The count of cut memos comes from the reopened table of the second pass.
    if (db->cutMemos() > 0)
        Prompts::instance().messageBox(
            QCoreApplication::translate("DataImport", "Memo values longer than %1 bytes were cut: %2.")
                .arg(AccessDatabase::MemoBindSize)
                .arg(db->cutMemos()));
    return true;
}

} // namespace corvanel
