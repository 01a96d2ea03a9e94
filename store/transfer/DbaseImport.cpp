/*
 * Converts a dBase table into a tab-delimited text file and imports that file as a new project.
 * ConvertWithDataFileEngine accepts only dBase names ending in .DBF. It copies the table and any
 * memo file of the same base name into a temporary folder, then writes the names and the records
 * that are not deleted as UTF-8 lines headed by a byte-order mark. ImportDbfFile writes that text
 * into a second temporary folder and hands it to importTabFile with every line kept.
 */
#include "store/transfer/DataImport.h"

#include "analysis/numeric/Missing.h"
#include "platform/conversion/DataFileReader.h"
#include "platform/table/DbfTable.h"
#include "platform/table/FieldDef.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/transfer/ImportSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace corvanel
{

using namespace importsteps;

// The checks are substring searches anywhere in the upper-cased name, so their order decides:
// ".DBF" comes before ".DB", making "X.DBF" give 6 and not 10; "data.wk4" fails the first three
// tests and gives 1.
int ImportFormatCode(const QString &fileName)
{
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
    return -1;
}

bool ConvertWithDataFileEngine(const QString &dataFile, const QString &tabFile)
{
    // Of the engine's input formats, this system converts dBase tables (the workbooks have a
    // window of their own; Lotus, Quattro and Paradox files no library here reads).
    const int code = ImportFormatCode(dataFile);
    // The suffix test refuses names that merely hold ".DBF": "notes.dbf.txt" has code 6 but suffix
    // "txt", so the box shows ConversionUnknownFormat; a name of no known kind shows -1.
    if (code != 6 || QFileInfo(dataFile).suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) != 0) {
        ShowErrorBox(QCoreApplication::translate("DataImport", "Could not open input_file ") +
                     QString::number(code < 0 ? code : ConversionUnknownFormat));
        return false;
    }
    // QTemporaryDir deletes this folder and every copy in it when the function returns, whether it
    // succeeded or failed.
    const QString folder = TempFolder.isEmpty() ? QDir::tempPath() : TempFolder;
    QTemporaryDir dir(QDir(folder).filePath(QStringLiteral("dbf-XXXXXX")));
    if (!dir.isValid()) {
        ShowErrorBox(QCoreApplication::translate("DataImport", "Cannot create a temporary folder in %1.")
                         .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // The table and its memo file copied aside.
    const QFileInfo source(dataFile);
    const QString copy = dir.filePath(QStringLiteral("SOURCE.DBF"));
    CopyFailure failure;
    if (!CopyFileWhole(dataFile, copy, &failure)) {
        ShowErrorBox(CopyFailureMessage(dataFile, folder, failure));
        return false;
    }
    // Its memo file goes along: a FoxPro .FPT, or the .DBT of dBase III and IV. Messages of the
    // table engine name the user's files, not the copies.
    QList<std::pair<QString, QString>> shownAs{{copy, dataFile}};
    // A memo file must have the table's exact base name (a case-sensitive match) and an FPT or DBT
    // suffix in any case. It is copied as SOURCE.FPT or SOURCE.DBT, beside SOURCE.DBF.
    for (const QString &name : source.absoluteDir().entryList(QDir::Files)) {
        const QString suffix = QFileInfo(name).suffix().toUpper();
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
    // Each copied path, in native and in Qt form, is turned back into the user's path before the
    // folder itself is replaced. Replacing the folder first would leave "<source
    // folder>/SOURCE.DBF", a file the user does not have.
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
        // A value holding a tab, a quote or a line break is quoted, with its quotes doubled: ab"c
        // becomes "ab""c".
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
        QByteArray bytes = "\xEF\xBB\xBF" + line.join(QLatin1Char('\t')).toUtf8() + "\r\n";
        for (table.first(); !table.eof(); table.next()) {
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
                        // Missing markers become empty text; MissingInteger counts only for
                        // integer types. FloatingPointShortest gives the shortest text that reads
                        // back to the same double, always with ".".
                        const bool missing =
                            d == MissingDouble || (f.type != FieldType::Float && d == MissingInteger);
                        if (!missing && v.isValid())
                            text = QString::number(d, 'g', QLocale::FloatingPointShortest);
                        break;
                    }
                    case FieldType::Boolean:
                        text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
                        break;
                    case FieldType::Date:
                        text = v.toDate().toString(Qt::ISODate);
                        break;
                    // This text is longer than the ten characters ParseImportDate accepts and
                    // holds characters ParseImportNumber refuses, so importTabFile makes such a
                    // column text. Plain ISO dates are read back as dates.
                    case FieldType::DateTime:
                        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                        break;
                    case FieldType::Blob:
                    case FieldType::Memo:
                        text = table.memoText(j);
                        break;
                    default:
                        text = table.text(j);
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
        // The whole text is built in memory and written in one replacement. A failure becomes an
        // AppError, so its message gets the same path rewriting and error box as table errors.
        if (!ReplaceFileAtomically(tabFile, bytes, &why))
            throw AppError(QCoreApplication::translate("DataImport", "%1 cannot be converted: %2")
                               .arg(QDir::toNativeSeparators(dataFile), why));
    } catch (const AppError &e) {
        ShowErrorBox(userMessage(e.message()));
        return false;
    }
    return true;
}

bool ImportDbfFile(const QString &dataFile, const QString &projectBase)
{
    // Table.TAB and its folder are removed when dir goes out of scope, also when importTabFile
    // throws. The .TAB suffix makes the reader split on tabs only.
    const QString folder = TempFolder.isEmpty() ? QDir::tempPath() : TempFolder;
    QTemporaryDir dir(QDir(folder).filePath(QStringLiteral("tab-XXXXXX")));
    const QString tabFile = dir.filePath(QStringLiteral("Table.TAB"));
    if (!dir.isValid() || !ConvertWithDataFileEngine(dataFile, tabFile)) {
        ImportFailed = true;
        return false;
    }
    // Every record of the table is a case: the comment rule of text files does not apply.
    return importTabFile(tabFile, false, projectBase, fileSubject(dataFile), true);
}

} // namespace corvanel
