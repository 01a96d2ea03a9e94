/*
 * Imports a rectangular range of a workbook sheet. The range is written as a tab file in a
 * temporary folder, which is handed to importTabFile as an intermediate source. The range, the
 * column count and unreadable cells are checked before anything is written. Every message names
 * the sheet, and also the workbook when it is known. The QTemporaryDir removes the folder and its
 * file when the function returns.
 */
#include "store/transfer/DataImport.h"

#include "platform/conversion/WorkbookReader.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/transfer/ImportSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace corvanel
{

using namespace importsteps;

bool ImportWorkbookSheet(const WorkbookSheet &sheet, int firstRow, int firstColumn, int lastRow,
                         int lastColumn, const QString &projectBase, const QString &workbookFile)
{
    const QString subject = workbookFile.isEmpty()
                                ? QCoreApplication::translate("DataImport", "The sheet %1").arg(sheet.name)
                                : QCoreApplication::translate("DataImport", "The sheet %1 of %2")
                                      .arg(sheet.name, QDir::toNativeSeparators(workbookFile));
    // The range is checked before anything is written: a sheet with one cell far out would
    // otherwise make an intermediate file of millions of empty fields first.
    if (lastRow < firstRow || lastColumn < firstColumn || firstRow < 0 || firstColumn < 0) {
        reportNoData(subject);
        return false;
    }
    // Computed in qsizetype so a huge range cannot overflow int; columns 0 to 299 give 300, which
    // is refused.
    refuseColumnCount(subject, qsizetype(lastColumn) - firstColumn + 1);
    // Values the reader could not read are listed, and the user chooses to go on without them.
    if (!sheet.unreadable.isEmpty()) {
        // At most five are listed, followed by "..." when more remain.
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
    // TempFolder when set, else the system temporary folder.
    const QString folder = TempFolder.isEmpty() ? QDir::tempPath() : TempFolder;
    // The XXXXXX part becomes a unique name, so each import gets its own folder.
    QTemporaryDir dir(QDir(folder).filePath(QStringLiteral("sheet-XXXXXX")));
    if (!dir.isValid()) {
        ImportFailed = true;
        throw AppError(QCoreApplication::translate("DataImport", "Cannot create a temporary folder in %1.")
                           .arg(QDir::toNativeSeparators(folder)));
    }
    const QString tabFile = dir.filePath(QStringLiteral("Excel.TAB"));
    try {
        WriteWorkbookTabFile(sheet, firstRow, firstColumn, lastRow, lastColumn, tabFile);
    } catch (const AppError &e) {
        ImportFailed = true;
        throw AppError(
            QCoreApplication::translate("DataImport", "%1 cannot be imported: %2").arg(subject, e.message()));
    }
    // Accents are not converted, and subject names the sheet in the import's messages rather than
    // the temporary file.
    return importTabFile(tabFile, false, projectBase, subject, true);
}

} // namespace corvanel
