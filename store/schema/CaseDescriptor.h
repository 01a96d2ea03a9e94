#pragma once
// The case descriptor of the open project: the template that describes each case ("Case
// #{CASENUM} - {GENDER}"), the variables whose placeholders it holds, the grouping of the case
// list by one or two variables and the choice between a grouped tree and a sorted list. The
// open sequence fills these from the project settings ([OPTIONS] "Description", "Group",
// "Case tree"); the case descriptor window edits them; the case list reads them.

#include "platform/table/FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvanel
{

// The template the case descriptions are expanded from.
extern QString DescriptionTemplate;
// The table's field names whose placeholder ("{" name "}", exact case) occurs in the
// template, in field order.
extern QStringList DescriptionFields;
// The grouping choices: main variable, a tab, secondary variable ("<None>" or '' for none).
extern QString GroupVariables;
// True: the case list is a tree grouped by GroupVariables; false: a list sorted by them.
extern bool CaseListAsTree;

// The template of a project whose settings have none: "CASE #{CASENUM}".
QString DefaultDescriptionTemplate();
// The record-number placeholder.
inline constexpr const char *CaseNumPlaceholder = "{CASENUM}";
// The list item that stands for no grouping variable, translated ("<None>").
QString NoGroupText();
// True for '' and for "<None>" in English or in the language shown.
bool IsNoGroupChoice(const QString &text);

// The variables a description or a grouping can use: every field that is not a document, a
// plain memo or another binary field (type numbers 15 to 17), in field order.
QStringList DescriptorFieldNames(const QList<FieldDef> &fields);
// The field names whose placeholder occurs in the template, in field order (exact case).
QStringList FieldsInTemplate(const QString &templateText, const QStringList &fieldNames);
// The secondary grouping list: "<None>" first, then the main list's variables without the
// main choice.
QStringList SecondaryGroupItems(const QStringList &groupItems, const QString &mainChoice);

// Field 1 (main) and field 2 (secondary) of GroupVariables.
QString MainGroupVariable();
QString SecondaryGroupVariable();

// Rebuilds DescriptionFields from DescriptionTemplate and the fields of DM.Table1 (all types);
// none when the table is closed.
void ActivateDesc();

} // namespace corvanel

namespace corvanel
{

// What the case descriptor's OK stores in the project settings file: [OPTIONS] "Description"
// (DescriptionTemplate) and "Group" (GroupVariables). False when the file cannot be written.
bool WriteCaseDescriptor(const QString &lpjPath);

} // namespace corvanel
