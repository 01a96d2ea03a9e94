#pragma once
// What the variable editor changes in the open project, without any widget: the value-label list
// it shows and saves, the case list's dependence on a variable, the rename of a variable (table,
// dictionary, labels and every reference the project settings hold) and the change of a plain-text
// memo variable into a document variable.

#include <QString>
#include <QStringList>

namespace corvanel
{

// The label texts of the own label lines of VarList[labelsIndex] that are not hidden (do not
// begin with "*"), in their order.
QStringList VisibleLabelTexts(int labelsIndex);

// Every own label line of VarList[labelsIndex] whose label text is oldText (exact) keeps its code
// part up to the first "'" and gets newText and a closing "'".
void EditLabelText(int labelsIndex, const QString &oldText, const QString &newText);

// The editor's label list saved: own lines of VarList[editedIndex] whose label is no longer among
// items (without regard to case) are hidden ("*" after the first "'", the code stays taken); items
// that VarList[labelsIndex] does not hold yet are added there with the smallest free code.
void ApplyLabelList(int editedIndex, int labelsIndex, const QStringList &items);

// True when the variable groups the case list (main or secondary grouping) or stands as
// "{" name "}" in the description template.
bool CaseListDependsOn(const QString &name);

// An xBase expression with every identifier oldName (without regard to case, outside quoted
// texts) written newName.
QString RenameInExpression(const QString &expression, const QString &oldName, const QString &newName);
// A description template with every "{" oldName "}" (without regard to case) written with newName.
QString RenameInTemplate(const QString &templateText, const QString &oldName, const QString &newName);
// The grouping choices (main, tab, secondary) with oldName replaced.
QString RenameInGrouping(const QString &group, const QString &oldName, const QString &newName);

// The references of the open project to a variable renamed: the description template, the
// grouping and the filter, in memory and in the project settings file ([OPTIONS] "Description",
// "Group"; [FILTER] "Expression" and the filter rows naming the variable). Returns the references
// that could not be rewritten and were dropped (none so far: every one is rewritten). The saved
// searches of the text retrieval ([OPTIONS] "Search Items", "Last search") name no variable: their
// terms are words looked for in the documents' text, so they stay as they are.
QStringList RenameVariableReferences(const QString &oldName, const QString &newName);

// Renames a field of the open project's table: the table closed, restructured with the field's
// own definition, the dictionary entry and the value labels saved under the new name. The caller
// reopens the table. Throws AppError ("Varible name already exists!") when another field has the
// name (without regard to case), and the table's error when the restructure fails.
void RenameVariableInProject(const QString &oldName, const QString &newName);

// Turns a plain-text memo variable of the open project into a document variable: the table and
// its memo file are copied to <project>.~DBF and <project>.~FPT first, then the table (closed) is
// restructured; once that succeeded the copies are removed. The caller reopens the table. Throws
// the table's error when it fails; the copies then remain, to restore the table from.
void ChangeMemoToDocument(const QString &name);

} // namespace corvanel
