#pragma once
// Value labels: the label lines of a variable ("3 = 'Secondary school'", hidden when the label
// starts with "*"), the ".VLB" file beside the case table (cp1252, CR LF: per variable with own
// labels a header "NAME<TAB>count" and the lines, then one empty line), and the conversions
// between values and labels. A variable uses the labels of VarList[LinkedLabels] unless that is -1.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corvanel
{

// Reads the label file of the open project into the Labels lists of VarList (right after
// LoadStructure). Old lines without apostrophes are quoted and the file is then rewritten. A
// header whose count exceeds the lines left stops at the end of the file. A missing or
// unreadable file changes nothing.
void LoadValueLabels();
// Rewrites the label file of the open project from VarList; failures are not reported.
bool SaveValueLabels();
// The text SaveValueLabels writes.
QByteArray ValueLabelBytes();

// Adds a label to the variable's own list with the smallest free whole value from 1 (hidden
// lines count) and returns that value as text.
QString AddValueLabel(int index, const QString &label);
// The value of a label in the variable's labels (following the link): the first line holding
// the label between apostrophes gives the text before its first "=", trimmed; otherwise the label.
QString LabelToValue(int index, const QString &label);
// The label of a number (following the link); "True"/"False" for yes/no variables and a date or
// time for date and time variables without labels; '' when there is none.
QString ValueToLabel(int index, double value);
// The label of a value given as text, in the variable's own list (the last matching line wins);
// the text itself when the index is 0 (no labels) or outside VarList, the text is not a number or
// no line matches.
// Makes VarList[index] the CurrentVariable.
QString ValueTextToLabel(const QString &valueText, int index);
// The label part of a label line: the text after the first apostrophe, less one final apostrophe.
QString ExtractLabelText(const QString &line);

// The label lines a variable uses: those of VarList[LinkedLabels] when it links to another
// variable, else its own; empty for an index outside VarList.
QStringList UsedLabelLines(int index);

// True when a label line is hidden (its label starts with "*").
bool IsHiddenLabelLine(const QString &line);

} // namespace corvanel
