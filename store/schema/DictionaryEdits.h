#pragma once
// Changes of the variable dictionary that follow a change of the case table's fields.

#include <QStringList>

namespace corvanel
{

// Takes deleted variables out of VarList and writes the dictionary and the label file again. A
// variable that used the labels of a deleted one keeps them as its own; links to the others
// follow their variables' new places.
void RemoveVariablesFromDictionary(const QStringList &names);

} // namespace corvanel
