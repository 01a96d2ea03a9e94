/*
 * Holds the open project's case descriptor as globals: the description template, the fields it
 * uses, the grouping variables and the tree/list choice. It also provides the helpers that the
 * descriptor window and the case list use to fill and read them. ActivateDesc must run after
 * DescriptionTemplate changes or the table opens, so that DescriptionFields matches both.
 */
#include "store/schema/CaseDescriptor.h"

#include "store/base/TextHelpers.h"
#include "store/schema/DataModule.h"

#include <QCoreApplication>

namespace corvanel
{

QString DescriptionTemplate = QStringLiteral("CASE #{CASENUM}");
QStringList DescriptionFields;
QString GroupVariables;
bool CaseListAsTree = false;

namespace
{
// Kept untranslated so that IsNoGroupChoice can match the English text as well as the text in the
// language shown.
const char *const NoneSource = QT_TRANSLATE_NOOP("corvanel::TCaseDescForm", "<None>");
}

QString DefaultDescriptionTemplate()
{
    return QStringLiteral("CASE #{CASENUM}");
}

QString NoGroupText()
{
    return QCoreApplication::translate("corvanel::TCaseDescForm", NoneSource);
}

bool IsNoGroupChoice(const QString &text)
{
    return text.isEmpty() || text == QLatin1String(NoneSource) || text == NoGroupText();
}

QStringList DescriptorFieldNames(const QList<FieldDef> &fields)
{
    QStringList names;
    for (const FieldDef &f : fields) {
        const int type = FieldTypeNumber(f.type);
        // For example, a field of type 16 is left out, while types 14 and 18 are kept.
        if (type < 15 || type > 17)
            names.append(f.name);
    }
    return names;
}

QStringList FieldsInTemplate(const QString &templateText, const QStringList &fieldNames)
{
    QStringList found;
    for (const QString &name : fieldNames)
        if (templateText.contains(QLatin1Char('{') + name + QLatin1Char('}'), Qt::CaseSensitive))
            found.append(name);
    return found;
}

QStringList SecondaryGroupItems(const QStringList &groupItems, const QString &mainChoice)
{
    QStringList items;
    items.append(NoGroupText());
    // For example, items "<None>", AGE, GENDER with main choice AGE give "<None>", GENDER.
    for (const QString &item : groupItems)
        if (!IsNoGroupChoice(item) && item != mainChoice)
            items.append(item);
    return items;
}

QString MainGroupVariable()
{
    return GetTabField(GroupVariables, 1);
}

QString SecondaryGroupVariable()
{
    return GetTabField(GroupVariables, 2);
}

void ActivateDesc()
{
    // Cleared first so that a closed table leaves the list empty rather than stale.
    DescriptionFields.clear();
    if (DM.Table1.isOpen())
        DescriptionFields = FieldsInTemplate(DescriptionTemplate, DM.Table1.fieldNames());
}

} // namespace corvanel

#include "platform/ini/IniFile.h"

namespace corvanel
{

bool WriteCaseDescriptor(const QString &lpjPath)
{
    IniFile ini(lpjPath);
    // Because of &&, "Group" is not written when writing "Description" fails.
    return ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("Description"), DescriptionTemplate) &&
           ini.writeString(QStringLiteral("OPTIONS"), QStringLiteral("Group"), GroupVariables);
}

} // namespace corvanel
