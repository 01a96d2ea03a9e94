/*
 * Turns the entries of the new-variable window into grid rows, checks names and value lists, and
 * from the rows builds field definitions, a blank case table and the dictionary's descriptions,
 * decimals and labels. A row's typeText and extra carry everything later steps need.
 * BuildFieldDefinitions and ApplyDefinitionsToDictionary read the type back from the first letter
 * of typeText, and the decimals, string width or value texts from extra, so MakeDefinitionRow's
 * text forms must stay in step with them. ApplyDefinitionsToDictionary only touches rows whose
 * variable FindVariable already finds. The rest picks an import reader by file extension, derives
 * an imported project's base name, resolves sibling program paths and writes a document wizard's
 * project file.
 */
#include "store/project/NewProject.h"

#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/Cp1252.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/project/ProjectStaging.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace corvanel
{

namespace
{

// Only the 26 ASCII capitals count; accented or other Unicode upper-case letters are rejected.
bool isAsciiUpper(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Example: a Float entry with decimals 2 gives typeText "Float (2)" and extra "2". Integer, Date,
// Boolean and Document entries leave extra empty.
VariableDefinitionRow MakeDefinitionRow(const VariableDefinitionEntry &entry)
{
    VariableDefinitionRow row;
    row.name = entry.name;
    row.description = entry.description;
    switch (entry.type) {
    case NewVariableType::NominalOrdinal:
        row.typeText = QStringLiteral("Nominal/Ordinal");
        // A link wins over any typed values: with linkToVar "AGE" extra becomes "@AGE"; otherwise
        // values {"Low","High"} become "Low\r\nHigh".
        row.extra = entry.linkToVar.isEmpty() ? entry.values.join(QStringLiteral("\r\n"))
                                              : QLatin1Char('@') + entry.linkToVar;
        break;
    case NewVariableType::Numeric:
        if (entry.isFloat) {
            row.typeText = QStringLiteral("Float (%1)").arg(entry.decimals);
            row.extra = QString::number(entry.decimals);
        } else {
            row.typeText = QStringLiteral("Integer");
        }
        break;
    case NewVariableType::Date:
        row.typeText = QStringLiteral("Date");
        break;
    case NewVariableType::Boolean:
        row.typeText = QStringLiteral("Boolean");
        break;
    case NewVariableType::ShortString:
        row.typeText = QStringLiteral("String (%1)").arg(entry.length);
        row.extra = QString::number(entry.length);
        break;
    case NewVariableType::Document:
        row.typeText = QStringLiteral("Document");
        break;
    }
    return row;
}

// Built once on the first call and shared afterwards; the text is split on single spaces, so each
// word is one entry.
const QStringList &ReservedVariableWords()
{
    static const QStringList words =
        QStringLiteral(
            "YEAR DATE NUM RECNO ADD INTO ALL IS ALTER JOIN AND LEFT ANY LIKE AS MAX ASC MIN AVG NOT "
            "BETWEEN NULL BY ON COLUMN OR CONSTRAINT ORDER COUNT OUTPUT CREATE OUTER DEFAULT PROCEDURE "
            "DELETE SELECT DESC SET DISTINCT SQL DROP SUM EXECUTE TABLE EXISTS TRUE FALSE UNION FROM "
            "UNIQUE GROUP UPDATE HAVING USER IN VALUES INDEX VIEW INNER WHERE INSERT")
            .split(QLatin1Char(' '));
    return words;
}

// Checks run in a fixed order and the first failure decides the message: duplicates against rows
// and fields, then form, then reserved words. Example: "DATE" passes the form check and is then
// refused as reserved, while "2AGE" fails on form.
QString CheckNewVariableName(const QString &name, const std::vector<VariableDefinitionRow> &rows,
                             const QStringList &existingFields)
{
    // The grid only takes upper-case names; a field of the table may be spelled in any case.
    for (const VariableDefinitionRow &row : rows)
        if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("NewProject", "Variable name already exists");
    for (const QString &field : existingFields)
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("NewProject", "Variable name already exists");
    // Form rule: 1 to 10 characters, the first an ASCII capital, the rest capitals, digits or "_".
    // For example "AGE_2" passes, while "Age" and any 11-character name fail.
    bool legal = !name.isEmpty() && name.size() <= 10 && isAsciiUpper(name.at(0));
    for (int i = 1; legal && i < name.size(); ++i) {
        const QChar c = name.at(i);
        legal = isAsciiUpper(c) || isAsciiDigit(c) || c == QLatin1Char('_');
    }
    if (!legal)
        return QCoreApplication::translate("NewProject", "Variable name contains illegal characters");
    // Case is ignored here, though the form check above already lets only capitals through.
    if (ReservedVariableWords().contains(name, Qt::CaseInsensitive))
        return name +
               QCoreApplication::translate("NewProject", " is a reserved word. Please use another name!");
    return {};
}

// Unlike CheckNewVariableName this accepts lower-case letters too; only the ASCII range is let
// through.
bool AcceptVariableNameChar(QChar c, int position)
{
    // The code-point test keeps out a non-ASCII letter whose upper case would fall in A-Z.
    const bool letter = isAsciiUpper(c.toUpper()) && c.unicode() < 128;
    if (letter || c == QLatin1Char('_'))
        return true;
    // A digit is refused at position 0, matching the rule that a name starts with a letter.
    return position > 0 && isAsciiDigit(c);
}

// Example: {" a", "", "a ", "b", "B"} gives {"a", "b", "B"}; lines are compared after trimming and
// with case.
QStringList CleanValueLines(const QStringList &lines)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.isEmpty() || seen.contains(t))
            continue;
        seen.insert(t);
        kept << t;
    }
    return kept;
}

// Existing variables come first, then grid rows. A linked row is left out so that a chosen link
// never leads to a row that itself links on.
QStringList ValueLinkCandidates(const std::vector<VariableDefinitionRow> &rows, bool addingToProject)
{
    QStringList names;
    if (addingToProject)
        for (const VariableRef &var : VarList)
            if (var && !var->Labels.isEmpty())
                names << var->Name;
    // A row is recognised as Nominal/Ordinal by the type text MakeDefinitionRow gives it.
    for (const VariableDefinitionRow &row : rows)
        if (row.typeText.contains(QLatin1String("Nominal")) && !row.extra.startsWith(QLatin1Char('@')))
            names << row.name;
    return names;
}

QStringList LinkedValueTexts(const QString &name, const std::vector<VariableDefinitionRow> &rows,
                             bool addingToProject)
{
    // Grid rows are searched first, with exact case. A row that is itself a link is passed over,
    // and the search goes on to VarList.
    for (const VariableDefinitionRow &row : rows)
        if (row.name == name && !row.extra.startsWith(QLatin1Char('@')))
            return row.extra.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // For a new project only the grid exists, so a name not found there gives an empty list.
    if (!addingToProject)
        return {};
    const VariableRef var = FindVariable(name);
    QStringList texts;
    if (var)
        for (const QString &line : var->Labels)
            if (!IsHiddenLabelLine(line))
                texts << ExtractLabelText(line);
    return texts;
}

void BuildFieldDefinitions(const std::vector<VariableDefinitionRow> &rows,
                           const std::function<void(int)> &progress)
{
    // The buffer is emptied first, so the definitions match these rows only, in their order.
    ClearFieldDefinitions();
    int rowNo = 0;
    for (const VariableDefinitionRow &row : rows) {
        ++rowNo;
        if (progress)
            progress(rowNo);
        // An empty type text yields a null character, which matches no case below, so such a row
        // adds no field.
        const QChar first = row.typeText.isEmpty() ? QChar() : row.typeText.at(0);
        // Dispatch is on the first letter of the type text. "Nominal/Ordinal" and "Integer" both
        // take the 4-wide case. "Date" and "Document" share 'D', so Document is told apart first
        // by its full text. Float takes its decimals from extra and String its width: e.g. "String
        // (30)" with extra "30" gives width 30.
        if (first == QLatin1Char('B'))
            AddFieldDefinition(row.name, QStringLiteral("L"), 1, 0);
        else if (first == QLatin1Char('D') && row.typeText == QLatin1String("Document"))
            AddFieldDefinition(row.name, QStringLiteral("T"), 10, 0);
        else if (first == QLatin1Char('D'))
            AddFieldDefinition(row.name, QStringLiteral("D"), 10, 0);
        else if (first == QLatin1Char('F'))
            AddFieldDefinition(row.name, QStringLiteral("B"), 10, row.extra.toInt());
        else if (first == QLatin1Char('I') || first == QLatin1Char('N'))
            AddFieldDefinition(row.name, QStringLiteral("I"), 4, 0);
        else if (first == QLatin1Char('S'))
            AddFieldDefinition(row.name, QStringLiteral("C"), row.extra.toInt(), 0);
    }
}

void ApplyDefinitionsToDictionary(const std::vector<VariableDefinitionRow> &rows)
{
    for (const VariableDefinitionRow &row : rows) {
        // A row whose variable is not found is skipped without error.
        const VariableRef var = FindVariable(row.name);
        if (!var)
            continue;
        var->ShortDescription = row.description;
        // Float rows keep their decimals in extra, e.g. "2" sets Decimals to 2.
        if (row.typeText.startsWith(QLatin1Char('F')))
            var->Decimals = row.extra.toInt();
        if (row.typeText.startsWith(QLatin1Char('N'))) {
            // A linked row stores the index of the named variable and leaves this variable's
            // existing label lines as they are.
            if (row.extra.startsWith(QLatin1Char('@'))) {
                var->LinkedLabels = VariableIndex(row.extra.mid(1));
            } else {
                // Own values replace all labels, numbered from 1 in grid order: "Low\r\nHigh"
                // gives "1 = 'Low'" and "2 = 'High'".
                var->Labels.clear();
                const QStringList texts = row.extra.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
                for (int i = 0; i < texts.size(); ++i)
                    var->Labels << QStringLiteral("%1 = '%2'").arg(i + 1).arg(texts.at(i));
            }
        }
    }
    // Both saves run once, after every row is applied, so an exception in the loop saves nothing.
    SaveStructure();
    SaveValueLabels();
}

// Example: "/data/survey.v1.sav" gives "/data/survey.v1.DBF". Only the last suffix is replaced,
// and a relative path is made absolute.
QString NewProjectDataFile(const QString &chosenPath)
{
    const QFileInfo fi(chosenPath);
    return fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".DBF"));
}

void CreateBlankProjectFiles(const QString &dataFile, const std::vector<VariableDefinitionRow> &rows,
                             const std::function<void(int)> &progress)
{
    // The staging object is made before anything is written. If building the definitions or
    // creating the table throws, commit is never reached.
    ProjectStaging staging(dataFile);
    BuildFieldDefinitions(rows, progress);
    CreateTableFromDefinitions(DM.Table1, staging.stagedDataFile());
    staging.commit();
}

ImportReader ImportReaderFor(const QString &dataFile)
{
    // Only the last suffix counts, and case is ignored: "a.tar.csv" gives ".CSV". A name with no
    // suffix gives "." and ends as Unknown.
    const QString ext = QLatin1Char('.') + QFileInfo(dataFile).suffix().toUpper();
    if (ext == QLatin1String(".MDB") || ext == QLatin1String(".ACCDB"))
        return ImportReader::Access;
    if (ext == QLatin1String(".SAV") || ext == QLatin1String(".ZSAV") || ext == QLatin1String(".POR"))
        return ImportReader::Spss;
    if (ext == QLatin1String(".TAB") || ext == QLatin1String(".CSV") || ext == QLatin1String(".DAT"))
        return ImportReader::Delimited;
    if (ext == QLatin1String(".XLS") || ext == QLatin1String(".XLSX") || ext == QLatin1String(".XLSM") ||
        ext == QLatin1String(".ODS"))
        return ImportReader::Excel;
    if (ext == QLatin1String(".DBF"))
        return ImportReader::ConversionEngine;
    static const QStringList unreadable = {
        QStringLiteral(".WKS"), QStringLiteral(".WK1"), QStringLiteral(".WK3"), QStringLiteral(".WK4"),
        QStringLiteral(".WK5"), QStringLiteral(".WB1"), QStringLiteral(".WB2"), QStringLiteral(".WQ1"),
        QStringLiteral(".WQ2"), QStringLiteral(".WR1"), QStringLiteral(".WR3"), QStringLiteral(".WRK"),
        QStringLiteral(".DB")};
    if (unreadable.contains(ext))
        return ImportReader::Unreadable;
    if (ext == QLatin1String(".MMO"))
        return ImportReader::NotYetAvailable;
    return ImportReader::Unknown;
}

QString ImportProjectBase(const QString &projectPath)
{
    const QFileInfo fi(projectPath);
    QString name = fi.completeBaseName();
    // Example: "/x/My Data-1.sav" gives "/x/My_Data_1". Non-ASCII letters are replaced too, and
    // the name keeps its length.
    for (QChar &c : name) {
        const bool keep = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!keep)
            c = QLatin1Char('_');
    }
    return fi.absoluteDir().filePath(name);
}

// With no program settings file, the default in the program folder is returned without reading any
// settings.
QString SiblingProgramPath(const QString &key, const QString &defaultFile)
{
    const QString def = ProgramFolder + defaultFile;
    if (ProgramIniFile.isEmpty())
        return def;
    return ProgramSettingsIni().readString(QStringLiteral("Programs"), key, def);
}

// Fixed content with CR LF line ends; the braced fields are written as they stand.
QByteArray WizardProjectFileBytes()
{
    return QByteArrayLiteral(
        "[DATA]\r\nSingle=0\r\n\r\n[OPTIONS]\r\nDescription=Case #{CASENUM} - {FILENO}\r\n"
        "Case Panel=33\r\nVariable Panel=33\r\n");
}

QString EnsureWizardProjectFile(const QString &dataFile)
{
    const QString lpj = CompanionFile(dataFile, QStringLiteral("lpj"));
    // An existing project file is kept as it is and only a missing one is written. A failed write
    // throws AppError with the path in native form.
    if (!QFileInfo::exists(lpj) && !WriteFileAtomically(lpj, WizardProjectFileBytes()))
        throw AppError(QCoreApplication::translate("NewProject", "The file %1 cannot be written.")
                           .arg(QDir::toNativeSeparators(lpj)));
    return lpj;
}

} // namespace corvanel
