/*
 * Rebuilds VarList without the named variables (any letter case), maps each kept variable's old
 * position to its new one, and rewrites every kept LinkedLabels index through that map before
 * saving the dictionary and the label file.
 */
#include "store/schema/DictionaryEdits.h"

#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"

#include <QHash>

namespace corvanel
{

void RemoveVariablesFromDictionary(const QStringList &names)
{
    QList<VariableRef> kept;
    QHash<int, int> newIndex;
    for (int i = 0; i < VarList.size(); ++i) {
        if (VarList[i] && names.contains(VarList[i]->Name, Qt::CaseInsensitive))
            continue;
        newIndex.insert(i, int(kept.size()));
        kept.append(VarList[i]);
    }
    for (const VariableRef &v : kept) {
        if (!v || v->LinkedLabels < 0)
            continue;
        const auto it = newIndex.constFind(v->LinkedLabels);
        if (it != newIndex.constEnd()) {
            v->LinkedLabels = *it;
        } else {
            // The link points at a removed variable: its labels are copied only into an empty
            // list, then the link is cleared.
            if (v->LinkedLabels < VarList.size() && VarList[v->LinkedLabels] && v->Labels.isEmpty())
                v->Labels = VarList[v->LinkedLabels]->Labels;
            v->LinkedLabels = -1;
        }
    }
    VarList = kept;
    SaveStructure();
    SaveValueLabels();
}

} // namespace corvanel
