/*
 * Builds a new project from retrieved coding hits. ParseHitKey turns each hit's key into a row.
 * ExportSegmentProject gathers the distinct category, case and coder texts of all rows as labels,
 * maps each row's texts to 1-based label positions, and reads each row's document from the case
 * table to select its coding. It then writes one record per found coding through a
 * SegmentTableWriter in Project form. The table, the label file and the default settings file are
 * all written into a ProjectStaging folder, and commit runs only after all three succeed.
 */
#include "workspace/handover/SegmentExport.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/DateSerial.h"
#include "store/base/FileHelpers.h"
#include "store/base/TextHelpers.h"
#include "store/project/CurrentProject.h"
#include "store/project/ProjectStaging.h"
#include "workspace/retrieval/CodingRetrieval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace corvanel
{

namespace
{

// The texts of one column of the hit rows, each spelling once in the order first met (what
// DistinctSortedLabels keeps of the whole column is among them, in the same order).
QStringList FirstSpellings(const std::vector<SegmentExportRow> &rows, QString SegmentExportRow::*column)
{
    // Holds each spelling already kept; the exact texts are compared, so "Joy" and "joy" both pass
    // here and only DistinctSortedLabels merges them.
    QSet<QString> seen;
    QStringList firsts;
    // Points into the const rows vector, which does not change during the loop, so the address
    // stays valid across iterations.
    const QString *previous = nullptr;
    for (const SegmentExportRow &r : rows) {
        const QString &text = r.*column;
        // The hits of one case follow each other and mostly share its texts.
        if (previous && *previous == text)
            continue;
        previous = &text;
        // Comparing the set's size before and after one insert finds a new text with a single hash
        // lookup instead of contains followed by insert.
        const qsizetype before = seen.size();
        seen.insert(text);
        if (seen.size() != before)
            firsts.append(text);
    }
    return firsts;
}

} // namespace

// Example: "12\tNOTES\tJoy..." gives recNo 12, variable "NOTES" and bookmark "Joy...". The key
// needs at least two tabs, and any later tab stays in the bookmark. A record number that does not
// parse, or is zero or negative, still fills the row but returns false.
bool ParseHitKey(const QString &key, SegmentExportRow &row)
{
    const int a = key.indexOf(QLatin1Char('\t'));
    const int b = a < 0 ? -1 : key.indexOf(QLatin1Char('\t'), a + 1);
    if (b < 0)
        return false;
    bool ok = false;
    row.recNo = QStringView(key).left(a).toInt(&ok);
    row.variable = key.mid(a + 1, b - a - 1);
    row.bookmark = key.mid(b + 1);
    return ok && row.recNo > 0;
}

// completeBaseName drops only the last suffix, so "study.v2.lpj" becomes "study.v2.DBF" in the
// same folder.
QString SegmentProjectDataFile(const QString &chosenName)
{
    const QFileInfo fi(chosenName);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".DBF"));
}

// No open project means no clash.
bool IsOpenProjectTable(const QString &dataFile, const QString &openProject)
{
    if (openProject.isEmpty())
        return false;
    if (QString::compare(QFileInfo(dataFile).absoluteFilePath(), QFileInfo(openProject).absoluteFilePath(),
                         Qt::CaseInsensitive) == 0)
        return true;
    // Another spelling of the same file (a link, a folder reached two ways, the extension in
    // another case on a file system that ignores it).
    const QString a = QFileInfo(ProjectDataFile(dataFile)).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so this second test can only
    // match existing files.
    return !a.isEmpty() && a == QFileInfo(openProject).canonicalFilePath();
}

// Checks each name that ProjectFileNames gives, in the data file's folder, and returns bare file
// names rather than paths.
QStringList ExistingProjectFiles(const QString &dataFile)
{
    QStringList found;
    const QDir folder = QFileInfo(dataFile).absoluteDir();
    for (const QString &name : ProjectFileNames(dataFile, true))
        if (QFileInfo::exists(folder.filePath(name)))
            found.append(name);
    return found;
}

SegmentExportResult ExportSegmentProject(const DbfTable &cases, const QString &dataFile,
                                         const SegmentExportSource &source,
                                         const std::function<void(int, int)> &progress)
{
    // Labels from the hit rows: distinct, sorted, compared without case.
    const QStringList categories =
        DistinctSortedLabels(FirstSpellings(source.rows, &SegmentExportRow::category));
    const QStringList caseLabels =
        DistinctSortedLabels(FirstSpellings(source.rows, &SegmentExportRow::caseDescription));
    const QStringList coders = DistinctSortedLabels(FirstSpellings(source.rows, &SegmentExportRow::coder));
    const LabelPositions categoryAt(categories), caseAt(caseLabels), coderAt(coders), codeAt(source.codes),
        variableAt(source.documentVariables);

    // A name missing from the case table gives index -1, and that variable is written as an empty
    // value for every record.
    QList<int> addedFields;
    for (const SegmentAddedVariable &v : source.added)
        addedFields.append(cases.fieldIndex(v.name));

    ProjectStaging staging(dataFile);
    const QString base = QFileInfo(dataFile).completeBaseName();
    SegmentExportResult result;
    {
        // The writer lives in its own block so its files are closed before the label files are
        // written and the staging is committed.
        SegmentTableWriter writer(staging.stagedDataFile(), SegmentTableForm::Project, source.added);
        // The hits of one document follow each other: its document is read once.
        int docRec = -1, docField = -1;
        BookmarkDoc doc;
        int docWords = 0;
        int addedRec = -1;
        QString fieldName;
        // Starts from the index of an empty name, so the first row with a named variable triggers
        // a lookup.
        int fieldAt = cases.fieldIndex(fieldName);
        int lastDay = 0;
        QDate lastDate;
        QList<QVariant> addedValues;
        const int total = int(source.rows.size());
        int done = 0;
        for (const SegmentExportRow &r : source.rows) {
            // Reports before rows 0, 500, 1000 and so on; the final call with total, total comes
            // after the loop.
            if (progress && (done % 500) == 0)
                progress(done, total);
            ++done;
            if (r.variable != fieldName) {
                fieldName = r.variable;
                fieldAt = cases.fieldIndex(fieldName);
            }
            const int field = fieldAt;
            // An unknown field or a record number outside 1 to recordCount skips the row and
            // counts it as missing.
            if (field < 0 || r.recNo < 1 || r.recNo > cases.recordCount()) {
                ++result.missing;
                continue;
            }
            const char *record = cases.recordData(r.recNo);
            // The document is reloaded only when the record or the field changes from the previous
            // row.
            if (r.recNo != docRec || field != docField) {
                doc.load(cases.memoAt(record, r.recNo, field));
                docWords = doc.wordCount();
                docRec = r.recNo;
                docField = field;
            }
            if (!doc.selectBookmark(r.bookmark)) {
                ++result.missing;
                continue;
            }
            const CodingNameParts parts = ParseCodingName(r.bookmark);
            SegmentRecord rec;
            rec.category = categoryAt(r.category);
            rec.code = codeAt(parts.code);
            rec.caseNumber = caseAt(r.caseDescription);
            rec.coder = coderAt(parts.coder);
            // The day serial of a coding name is converted only when it differs from the previous
            // one. A day that does not parse leaves codeDate invalid, and the date field is then
            // written blank.
            bool dayOk = false;
            const int day = parts.day.toInt(&dayOk);
            if (dayOk) {
                if (day != lastDay || !lastDate.isValid()) {
                    lastDate = SerialToDate(day);
                    lastDay = day;
                }
                rec.codeDate = lastDate;
            }
            rec.textVariable = variableAt(r.variable);
            rec.segment = doc.selectedText();
            rec.words = CountWords(QStringView(rec.segment));
            // A document without words gives no share: the field stays empty.
            if (docWords > 0)
                rec.wordShare = 100.0 * rec.words / docWords;
            rec.comment = parts.comment;
            // The added values of a case are read once for all its hits.
            if (r.recNo != addedRec) {
                addedValues.clear();
                for (int f : addedFields) {
                    if (f < 0)
                        addedValues.append(QVariant());
                    else if (cases.field(f).isMemo())
                        addedValues.append(cases.memoAt(record, r.recNo, f));
                    else
                        addedValues.append(cases.valueAt(record, r.recNo, f));
                }
                addedRec = r.recNo;
            }
            rec.added = addedValues;
            writer.append(rec);
        }
        result.records = writer.count();
        writer.close();
        if (progress)
            progress(total, total);
    }

    // The block names match the fixed field names of the Project form, and the added variables
    // follow with their own label lines.
    QList<SegmentLabelBlock> blocks{
        {QStringLiteral("CATEGORY"), NumberedLabelLines(categories)},
        {QStringLiteral("CODE"), NumberedLabelLines(source.codes)},
        {QStringLiteral("CASE"), NumberedLabelLines(caseLabels)},
        {QStringLiteral("CODER"), NumberedLabelLines(coders)},
        {QStringLiteral("TEXTVAR"), NumberedLabelLines(source.documentVariables)},
    };
    for (const SegmentAddedVariable &v : source.added)
        blocks.append({v.name, v.labelLines});
    QString why;
    // A failure throws before commit, so the old project stays as it was.
    if (!ReplaceFileAtomically(staging.stagedPath(base + QStringLiteral(".VLB")), SegmentLabelBytes(blocks),
                               &why))
        throw AppError(why);
    const QString lpj = base + QStringLiteral(".lpj");
    if (!ReplaceFileAtomically(staging.stagedPath(lpj), DefaultProjectSettings(), &why))
        throw AppError(why);
    staging.commit();
    // The path is in the final folder, where commit has moved the files.
    result.projectFile = QFileInfo(dataFile).dir().filePath(lpj);
    return result;
}

} // namespace corvanel
