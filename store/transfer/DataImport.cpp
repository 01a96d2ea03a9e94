#include "store/transfer/DataImport.h"

#include "analysis/numeric/Missing.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/text/AppError.h"
#include "platform/text/Cp1252.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"
#include "store/transfer/ImportSteps.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>
#include <functional>

namespace corvanel
{

using namespace importsteps;

bool ImportFailed = false;

namespace importsteps
{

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
    ImportFailed = true;
    ShowErrorBox(
        QCoreApplication::translate("DataImport", "%1 holds no data; no project was made.").arg(subject));
}

// The text made storable in a character field: characters without an ANSI byte become "?".
QString ansiText(const QString &text)
{
    if (cp1252::canEncode(text))
        return text;
    QString out;
    out.reserve(text.size());
    unsigned char byte;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QLatin1Char('?'); // one character outside the basic plane
            ++i;
        } else {
            out += cp1252::fromUnicode(c.unicode(), byte) ? c : QLatin1Char('?');
        }
    }
    return out;
}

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
    if (!WriteFileAtomically(staging.stagedPath(base + QStringLiteral(".STR")), DictionaryBytes()) ||
        !WriteFileAtomically(staging.stagedPath(base + QStringLiteral(".VLB")), ValueLabelBytes()))
        throw AppError(QCoreApplication::translate("DataImport", "The dictionary of %1 cannot be written.")
                           .arg(QDir::toNativeSeparators(dataFile)));
    staging.commit();
}

} // namespace importsteps

// ---- numbers, dates, texts ----

double ParseImportNumber(const QString &text)
{
    // Read with std::from_chars: no locale, no allocation.
    QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || t.size() > 64 || t.contains(QLatin1Char('/')))
        return MissingDouble;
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
    if (ec != std::errc() || end != bytes + t.size() || !std::isfinite(v))
        return MissingDouble;
    return v;
}

namespace importsteps
{

bool importNumber(const QString &t, double &d)
{
    if (t.isEmpty())
        return false;
    const QChar first = t.at(0);
    if (!(first == QLatin1Char(',') || first == QLatin1Char('-') || first == QLatin1Char('.') ||
          first.isDigit()))
        return false;
    d = ParseImportNumber(t);
    if (d == MissingDouble)
        return false;
    // "01234": a code whose leading zero matters.
    const qsizetype digits = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (t.size() > digits + 1 && t.at(digits) == QLatin1Char('0') && t.at(digits + 1).isDigit())
        return false;
    return true;
}

} // namespace importsteps

bool IsImportNumber(const QString &text)
{
    double d = 0;
    return importNumber(text.trimmed(), d);
}

bool ParseImportDate(const QString &text, QDate &date)
{
    const QString t = text.trimmed();
    if (t.size() < 6 || t.size() > 10)
        return false;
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
    if (!format.contains(QStringLiteral("MMM")))
        for (QChar c : format)
            if (!c.isLetter()) {
                sep = c;
                break;
            }
    if (sep.isNull() || !t.contains(sep) || !parts(t, sep, n, len))
        return false;
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    if (d < 0 || m < 0 || y < 0)
        return false;
    int order[3] = {0, 1, 2}; // ranks of day, month, year in the text
    order[0] = int(d > m) + int(d > y);
    order[1] = int(m > d) + int(m > y);
    order[2] = int(y > d) + int(y > m);
    int year = n[order[2]];
    if (len[order[2]] <= 2)
        year += year < 50 ? 2000 : 1900;
    else if (len[order[2]] != 4)
        return false;
    date = QDate(year, n[order[1]], n[order[0]]);
    return date.isValid();
}

QString ConvertOemAccents(const QString &text)
{
    static const unsigned char table[][2] = {
        {0x85, 0xE0}, {0x8A, 0xE8}, {0x93, 0xF4}, {0x96, 0xFB}, {0xA0, 0xE1}, {0x82, 0xE9}, {0x94, 0xF6},
        {0x81, 0xFC}, {0x83, 0xE2}, {0x88, 0xEA}, {0xF6, 0xF7}, {0x98, 0xFF}, {0x84, 0xE4}, {0x89, 0xEB},
        {0xED, 0xF8}, {0x8E, 0xC4}, {0x86, 0xE5}, {0x8D, 0xEC}, {0x97, 0xF9}, {0x8F, 0xC5}, {0x91, 0xE6},
        {0xA1, 0xED}, {0xA3, 0xFA}, {0x92, 0xC6}, {0x87, 0xE7}, {0x8C, 0xEE}, {0xA4, 0xF1}, {0x80, 0xC7},
        {0x90, 0xC9}, {0x95, 0xF2}, {0xA2, 0xF3}, {0xA5, 0xD1}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xE1, 0xDF},
        {0xBC, 0xBC}, {0xBD, 0xBD}};
    static const auto map = [] {
        std::array<int, 256> m{};
        m.fill(-1);
        for (const auto &pair : table)
            m[pair[0]] = pair[1];
        return m;
    }();
    QString out = text;
    unsigned char byte;
    for (QChar &c : out)
        if (cp1252::fromUnicode(c.unicode(), byte) && byte >= 0x80 && map[byte] >= 0)
            c = cp1252::ansiChar(map[byte]);
    return out;
}

void StoreDocumentText(DbfTable &table, int field, const QString &text)
{
    table.setBlob(field, RtfWriter::fromImportedText(text));
}

QString FixVariableName(const QString &text)
{
    QString name = text.toUpper();
    auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    while (name.size() >= 2 && !isLetter(name.at(0)))
        name.remove(0, 1);
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!isLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            name[i] = QLatin1Char('_');
    }
    return name.left(10);
}

} // namespace corvanel
