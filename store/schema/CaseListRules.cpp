/*
 * Turns the case-list choices into the text and expressions the case list needs. It reads and
 * writes the [OPTIONS] settings, maps the grouping text to VarList indices, builds the index key
 * and the group text from those indices, and expands the description template for each case.
 * GroupingVariables feeds CaseIndexExpression, and DescriptionFieldsOf gives the field list that
 * ExpandDescription takes.
 */
#include "store/schema/CaseListRules.h"

#include "platform/ini/IniFile.h"
#include "platform/table/FieldDef.h"
#include "store/base/TextHelpers.h"
#include "store/schema/VariableDictionary.h"

namespace corvanel
{

CaseListOptions ReadCaseListOptions(const QString &lpjPath)
{
    CaseListOptions o;
    const IniFile ini(lpjPath);
    const QString options = QStringLiteral("OPTIONS");
    o.description = ini.readString(options, QStringLiteral("Description"), QStringLiteral("CASE #{CASENUM}"));
    o.groupVariables = ini.readString(options, QStringLiteral("Group"), QString());
    o.tree = ini.readBool(options, QStringLiteral("Case tree"), false);
    o.filter = ini.readString(QStringLiteral("FILTER"), QStringLiteral("Expression"), QString());
    if (o.filter == u"( ??? )")
        o.filter.clear();
    return o;
}

bool WriteCaseDescriptorOptions(const QString &lpjPath, const QString &description,
                                const QString &groupVariables)
{
    IniFile ini(lpjPath);
    const QString options = QStringLiteral("OPTIONS");
    return ini.writeString(options, QStringLiteral("Description"), description) &&
           ini.writeString(options, QStringLiteral("Group"), groupVariables);
}

int GroupingVariableIndex(const QString &choice)
{
    // An empty choice gives -1 without a lookup; any other text is resolved by VariableIndex.
    if (choice.isEmpty())
        return -1;
    return VariableIndex(choice);
}

void GroupingVariables(const QString &groupVariables, int &mainIndex, int &secondIndex)
{
    mainIndex = GroupingVariableIndex(GetTabField(groupVariables, 1));
    // A secondary choice without a main one is ignored. For example, "\tGENDER" gives -1 and -1.
    secondIndex = mainIndex < 0 ? -1 : GroupingVariableIndex(GetTabField(groupVariables, 2));
}

QString GroupingKeyPart(int variableIndex)
{
    // The index must be a valid VarList position, because at() is used here; callers pass only
    // indices of 0 or more.
    const VariableInfo &v = *VarList.at(variableIndex);
    switch (static_cast<FieldType>(v.FieldType)) {
    case FieldType::String:
        // Padding to 100 gives every text key part the same width.
        return QStringLiteral("PADR(TRIM(%1),100)").arg(v.Name);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Boolean:
    case FieldType::Float:
        return QStringLiteral("STR(%1)").arg(v.Name);
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("DTOS(%1)").arg(v.Name);
    default:
        return v.Name;
    }
}

QString CaseIndexExpression(const QString &groupVariables)
{
    int mainIndex = -1, secondIndex = -1;
    GroupingVariables(groupVariables, mainIndex, secondIndex);
    if (mainIndex < 0)
        return QStringLiteral("RECNO()");
    QString expression = GroupingKeyPart(mainIndex);
    if (secondIndex >= 0)
        expression += QLatin1Char('+') + GroupingKeyPart(secondIndex);
    return expression;
}

QString CaseGroupText(int mainIndex, const QString &mainValue, int secondIndex, const QString &secondValue)
{
    QString text = FormatVariableValue(mainIndex, mainValue);
    if (secondIndex >= 0)
        text += QStringLiteral(" / ") + FormatVariableValue(secondIndex, secondValue);
    return text;
}

QStringList DescriptionFieldsOf(const QString &descriptionTemplate, const QStringList &fieldNames)
{
    QStringList fields;
    for (const QString &name : fieldNames)
        if (descriptionTemplate.contains(QLatin1Char('{') + name + QLatin1Char('}')))
            fields.append(name);
    return fields;
}

QString ExpandDescription(const QString &descriptionTemplate, int recNo, const QStringList &fields,
                          const std::function<QString(const QString &name)> &fieldValue)
{
    QString desc = descriptionTemplate;
    static const QString caseNum = QStringLiteral("{CASENUM}");
    if (desc.contains(caseNum))
        desc = ReplaceText(desc, caseNum, QString::number(recNo));
    for (const QString &name : fields)
        desc = ReplaceText(desc, QLatin1Char('{') + name + QLatin1Char('}'), fieldValue(name));
    return desc;
}

} // namespace corvanel
