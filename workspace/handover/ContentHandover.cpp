/*
 * Prepares a hand-over of coded text to an external content-analysis program. It checks that the
 * choice is complete, builds the program's argument list, and writes the hand-over keys into a
 * sibling settings file and the project file. WriteHandoverEnd later resets the flag and removes
 * the section that WriteHandoverKeys put into the project file. WriteSegmentTable walks the cases'
 * document fields, collects the chosen codings with their text, numbers codes, categories, cases
 * and variables, and writes the table and then a .VLB labels file beside it.
 */
#include "workspace/handover/ContentHandover.h"

#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AtomicFile.h"
#include "store/project/CurrentProject.h"
#include "store/schema/DataModule.h"
#include "workspace/retrieval/CodingRetrieval.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <map>

namespace corvanel
{

namespace
{
const QString HandoverSection = QStringLiteral("Corvanel");
} // namespace

// Example: A and B with a comma give "[A,B]"; an empty list gives "[]".
QString CheckListText(const QStringList &names, const QString &separator)
{
    return QLatin1Char('[') + names.join(separator) + QLatin1Char(']');
}

// Every bracket and comma is removed wherever it stands, so "[A,B]" becomes "AB".
QString StripListDelimiters(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('['));
    s.remove(QLatin1Char(']'));
    s.remove(QLatin1Char(','));
    return s;
}

bool HandoverReady(const ContentHandoverChoice &c)
{
    // The choice is ready when there is at least one text variable, any relation other than
    // Nothing or Codes has other variables, and, when only coded segments go over, at least one
    // code is checked.
    const bool relation = c.relation == HandoverRelation::Nothing || c.relation == HandoverRelation::Codes ||
                          !c.otherVariables.isEmpty();
    return !c.textVariables.isEmpty() && relation && (!c.codedSegments || !c.checkedCodes.isEmpty());
}

QStringList ContentAnalysisArguments(const ContentHandoverChoice &c, const QString &tablePath)
{
    // Example outside the segment form: table x.dbf, text variables A and B, and relation
    // Variables with C give x.dbf A B / C.
    QStringList args{tablePath};
    if (SegmentForm(c))
        args << QStringLiteral("SEGMENT") << QStringLiteral("/") << QStringLiteral("CODE")
             << QStringLiteral("CATEGORY");
    else
        args << c.textVariables;
    if (c.relation == HandoverRelation::Variables)
        args << QStringLiteral("/") << c.otherVariables;
    return args;
}

bool WriteHandoverKeys(const QString &appIni, const QString &lpj, const QString &indexFileName,
                       const QString &coderName, const ContentHandoverChoice &c)
{
    IniFile sibling(appIni);
    // Each write comes before "&& ok", so every key is still written after an earlier one failed;
    // the result is false if any write failed.
    bool ok = sibling.writeString(QStringLiteral("Lexorn"), QStringLiteral("IndexName"), indexFileName);
    IniFile project(lpj);
    ok = project.writeString(HandoverSection, QStringLiteral("User"), coderName) && ok;
    ok =
        project.writeString(QStringLiteral("Options"), QStringLiteral("From Numbrix"), QStringLiteral("0")) &&
        ok;
    // The code choice is written only outside the segment form; Included carries isNot as 1 or 0.
    if (!SegmentForm(c)) {
        ok = project.writeString(HandoverSection, QStringLiteral("SelectedCodes"),
                                 c.codedSegments ? QStringLiteral("1") : QStringLiteral("0")) &&
             ok;
        ok = project.writeString(HandoverSection, QStringLiteral("Code list"),
                                 CheckListText(c.checkedCodes, QStringLiteral(","))) &&
             ok;
        ok = project.writeInteger(HandoverSection, QStringLiteral("Included"), c.isNot ? 1 : 0) && ok;
    }
    return ok;
}

bool WriteHandoverEnd(const QString &lpj)
{
    IniFile project(lpj);
    // The Options flag goes back to 1, and the whole hand-over section is erased when present.
    bool ok =
        project.writeString(QStringLiteral("Options"), QStringLiteral("From Numbrix"), QStringLiteral("1"));
    if (project.sectionExists(HandoverSection))
        ok = project.eraseSection(HandoverSection) && ok;
    return ok;
}

SegmentTableResult WriteSegmentTable(DbfTable &cases, const QString &path, const ContentHandoverChoice &c,
                                     const SegmentTableSource &source)
{
    QStringList categories = source.categories;
    // The list is sorted case-insensitively so that category numbers match the CATEGORY label
    // block, which is built from the same sorted list.
    std::sort(categories.begin(), categories.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const LabelPositions categoryAt(categories), codeAt(c.codes), variableAt(c.textVariableItems);
    QSet<QString> checked;
    // Codes are case-folded so that the choice matches codings regardless of case.
    for (const QString &code : c.checkedCodes)
        checked.insert(code.toCaseFolded());

    // Only document fields hold codings.
    QList<int> fields;
    QStringList fieldNames;
    for (const QString &name : c.textVariables) {
        const int f = cases.fieldIndex(name);
        // A variable that is missing or is not a blob field is dropped; fields and fieldNames stay
        // index-aligned.
        if (f >= 0 && cases.field(f).type == FieldType::Blob) {
            fields.append(f);
            fieldNames.append(name);
        }
    }

    struct Segment {
        int recNo;
        int code;
        int category;
        int textVariable;
        QString text;
    };
    std::vector<Segment> segments;
    CaseWalk walk(cases);
    walk.setFields(fields);
    if (source.progress)
        walk.setProgress(source.progress);
    walk.run([&](const CaseDocument &d) {
        BookmarkDoc doc(d.bytes);
        QStringList names;
        for (const QString &n : doc.bookmarkNames())
            if (IsCodingName(n))
                names.append(n);
        names = FilterCodingsByRights(names, source.userRights, source.coderName);
        for (const QString &name : names) {
            const QString code = ParseCodingName(name).code;
            // With coded segments chosen, isNot false keeps only checked codes and isNot true
            // keeps only unchecked ones. Without that choice every coding passes.
            if (c.codedSegments && checked.contains(code.toCaseFolded()) == c.isNot)
                continue;
            // A coding whose bookmark cannot be selected is left out.
            if (!doc.selectBookmark(name))
                continue;
            // The category is looked up by the upper-cased code; d.slot indexes the walked fields,
            // and value() gives an empty name for a slot out of range.
            segments.push_back({d.recNo, codeAt(code),
                                categoryAt(source.categoryOfCode.value(code.toUpper())),
                                variableAt(fieldNames.value(d.slot)), doc.selectedText()});
        }
    });

    // Case labels in the order the walk first met the cases.
    SegmentTableResult result;
    std::map<int, int> caseNumber;
    // Cases are numbered from 1 in the order of their first segment: record numbers 7, 3, 7 become
    // cases 1, 2, 1.
    for (const Segment &s : segments)
        if (caseNumber.emplace(s.recNo, int(result.caseLabels.size()) + 1).second)
            result.caseLabels.append(source.describe ? source.describe(s.recNo) : QString::number(s.recNo));

    // Old files of the table are removed first, and the writer's scope closes it before the labels
    // are written.
    DeleteProjectFiles(path, true);
    {
        SegmentTableWriter writer(path, SegmentTableForm::ContentAnalysis);
        for (const Segment &s : segments) {
            SegmentRecord r;
            r.category = s.category;
            r.code = s.code;
            r.caseNumber = caseNumber[s.recNo];
            r.textVariable = s.textVariable;
            r.segment = s.text;
            writer.append(r);
        }
        result.records = writer.count();
        writer.close();
    }
    const QList<SegmentLabelBlock> blocks{
        {QStringLiteral("CATEGORY"), NumberedLabelLines(categories)},
        {QStringLiteral("CODE"), NumberedLabelLines(c.codes)},
        {QStringLiteral("CASE"), NumberedLabelLines(result.caseLabels)},
        {QStringLiteral("TEXTVAR"), NumberedLabelLines(c.textVariableItems)},
    };
    const QFileInfo fi(path);
    // Without its labels the content-analysis program would show numbers where the names of the
    // codes, categories, cases and variables belong: no hand-over then.
    const QString labels = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".VLB"));
    QString why;
    // When the labels cannot be written, the table path is passed to DeleteProjectFiles again and
    // an error carrying the reason is thrown.
    if (!ReplaceFileAtomically(labels, SegmentLabelBytes(blocks), &why)) {
        DeleteProjectFiles(path, false);
        throw AppError(QCoreApplication::translate(
                           "ContentHandover",
                           "The labels file %1 cannot be written (%2). Without it the content-analysis "
                           "program would show numbers instead of the names of codes, categories, cases "
                           "and variables.")
                           .arg(QDir::toNativeSeparators(labels), why));
    }
    QString lpj = path;
    CreateLPJIfNotExists(lpj);
    return result;
}

} // namespace corvanel
