#pragma once
// The rules behind the case list and the case descriptions, as plain functions: the index
// expression of the grouping variables, the group text of a case, the expansion of the
// description template, and the case-list choices kept in the project settings file.

#include <QString>
#include <QStringList>

#include <functional>

namespace corvanel
{

// The case-list choices of a project as its settings file keeps them.
struct CaseListOptions {
    QString description = QStringLiteral("CASE #{CASENUM}"); // [OPTIONS] "Description"
    QString groupVariables;                                  // [OPTIONS] "Group": main TAB secondary
    bool tree = false;                                       // [OPTIONS] "Case tree"
    QString filter;                                          // [FILTER] "Expression"
};

// Reads the choices from a project settings file (missing keys give the defaults; a filter
// "( ??? )" means no filter).
CaseListOptions ReadCaseListOptions(const QString &lpjPath);
// Writes "Description" and "Group" of [OPTIONS] at once (the descriptor command). False when
// the file cannot be written.
bool WriteCaseDescriptorOptions(const QString &lpjPath, const QString &description,
                                const QString &groupVariables);

// The variable a grouping choice names: its index in VarList, or -1 for "<None>", an empty
// choice or a name that is not a variable (exact case).
int GroupingVariableIndex(const QString &choice);
// The main (field 1) and secondary (field 2) grouping variables of a GroupVariables text; the
// secondary one counts only when there is a main one.
void GroupingVariables(const QString &groupVariables, int &mainIndex, int &secondIndex);

// The key part of one grouping variable by its field type: text "PADR(TRIM(name),100)"; whole
// numbers, yes/no and numbers "STR(name)"; dates "DTOS(name)"; any other type the bare name.
QString GroupingKeyPart(int variableIndex);
// The case-list index expression: "RECNO()" without a main grouping variable, else the main
// part, joined by "+" with the secondary part when there is one.
QString CaseIndexExpression(const QString &groupVariables);

// The group text of a case: the main value as FormatVariableValue shows it, then " / " and the
// secondary value when there is a secondary variable (index -1: none).
QString CaseGroupText(int mainIndex, const QString &mainValue, int secondIndex, const QString &secondValue);

// The names of fieldNames whose placeholder "{name}" occurs in the template (exact case), in
// the order of fieldNames.
QStringList DescriptionFieldsOf(const QString &descriptionTemplate, const QStringList &fieldNames);

// The description of a case: the template with "{CASENUM}" replaced by the record number and
// "{name}" of every listed field by fieldValue(name) (FormatFieldValue of the field's text for
// the current case), each through ReplaceText (every occurrence).
QString ExpandDescription(const QString &descriptionTemplate, int recNo, const QStringList &fields,
                          const std::function<QString(const QString &name)> &fieldValue);

} // namespace corvanel
