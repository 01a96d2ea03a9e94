/*
 * Makes the variable editor's changes to the open project without any widget, working on the
 * global variable list, the table in DM and the project settings. The label functions edit the
 * label lines of VarList entries by index, and an index out of range makes them do nothing. A
 * rename runs in two steps. RenameVariableInProject changes the table field, the dictionary entry
 * and the saved structure. RenameVariableReferences then rewrites the description template, the
 * grouping and the filter, both in memory and in the settings file, using the three RenameIn
 * helpers.
 */
#include "workspace/variables/VariableEdits.h"

#include "platform/ini/IniFile.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "store/base/Globals.h"
#include "store/project/CurrentProject.h"
#include "store/schema/CaseDescriptor.h"
#include "store/schema/DataModule.h"
#include "store/schema/FilterExpression.h"
#include "store/schema/ValueLabels.h"
#include "store/schema/VariableDictionary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace corvanel
{

namespace
{

// Gives nullptr for any index outside VarList, including -1, so callers can pass an unresolved
// index and simply get no effect.
VariableInfo *variableAt(int index)
{
    return index >= 0 && index < VarList.size() ? VarList[index].get() : nullptr;
}

// Digits count as identifier characters here; RenameInExpression itself refuses a digit as the
// first character of a word.
bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A copy of a file beside it, replacing an older copy.
void copyAside(const QString &from, const QString &to)
{
    // An empty or missing source copies nothing and leaves any older copy in place. The old target
    // is removed first because QFile::copy does not overwrite an existing file.
    if (from.isEmpty() || !QFileInfo::exists(from))
        return;
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw AppError(
            QCoreApplication::translate("corvanel::VariableEdits", "Cannot copy %1 to %2").arg(from, to));
}

} // namespace

QStringList VisibleLabelTexts(int labelsIndex)
{
    QStringList texts;
    // An invalid index yields an empty list.
    if (const VariableInfo *v = variableAt(labelsIndex))
        for (const QString &line : v->Labels) {
            const QString text = ExtractLabelText(line);
            if (!text.startsWith(u'*'))
                texts.append(text);
        }
    return texts;
}

void EditLabelText(int labelsIndex, const QString &oldText, const QString &newText)
{
    VariableInfo *v = variableAt(labelsIndex);
    if (!v)
        return;
    for (QString &line : v->Labels) {
        // Lines without a "'" have no label text and are left untouched.
        const int quote = line.indexOf(u'\'');
        if (quote < 0 || ExtractLabelText(line) != oldText)
            continue;
        line = line.left(quote + 1) + newText + QLatin1Char('\'');
    }
}

void ApplyLabelList(int editedIndex, int labelsIndex, const QStringList &items)
{
    // First pass: hide the edited variable's labels that are missing from items. The code part of
    // a hidden line stays as it is, so its code is not given out again.
    if (VariableInfo *v = variableAt(editedIndex)) {
        for (QString &line : v->Labels) {
            const int quote = line.indexOf(u'\'');
            if (quote < 0 || IsHiddenLabelLine(line))
                continue;
            if (!items.contains(ExtractLabelText(line), Qt::CaseInsensitive))
                line.insert(quote + 1, QLatin1Char('*'));
        }
    }
    const VariableInfo *target = variableAt(labelsIndex);
    if (!target)
        return;
    // Second pass: an item is added only when no line of the label variable has exactly that text.
    // AddValueLabel chooses its code.
    for (const QString &item : items) {
        bool held = false;
        for (const QString &line : variableAt(labelsIndex)->Labels)
            if (ExtractLabelText(line) == item) {
                held = true;
                break;
            }
        if (!held)
            AddValueLabel(labelsIndex, item);
    }
}

bool CaseListDependsOn(const QString &name)
{
    // The grouping names are compared exactly. The template lookup with braces is also
    // case-sensitive, because QString::contains defaults to Qt::CaseSensitive.
    return MainGroupVariable() == name || SecondaryGroupVariable() == name ||
           DescriptionTemplate.contains(QLatin1Char('{') + name + QLatin1Char('}'));
}

QString RenameInExpression(const QString &expression, const QString &oldName, const QString &newName)
{
    QString out;
    out.reserve(expression.size());
    QChar quote;
    // Scans the text once, copying it to out. Quoted texts and bracketed texts are copied
    // verbatim, and only whole words outside them are candidates for the new name.
    for (int i = 0; i < expression.size();) {
        const QChar c = expression[i];
        // Inside a quote, everything is copied up to and including the matching closing quote. If
        // the quote is never closed, the rest of the expression is copied unchanged.
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        if (c == u'[') { // a text in brackets
            const int end = expression.indexOf(u']', i);
            // A "[" with no closing "]" copies the rest of the expression unchanged.
            const int stop = end < 0 ? int(expression.size()) : end + 1;
            out += expression.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (isIdentifierChar(c) && !c.isDigit()) {
            int j = i;
            while (j < expression.size() && isIdentifierChar(expression[j]))
                ++j;
            const QString word = expression.mid(i, j - i);
            // Not a field when it is an alias or a function's name (a "(" follows).
            int k = j;
            // Only spaces are skipped when looking for the "(" of a call. For example, with
            // oldName AGE, "AGE > 3" becomes "YEARS > 3", while "AGE (x)" and "'AGE'" stay as they
            // are.
            while (k < expression.size() && expression[k] == u' ')
                ++k;
            const bool call = k < expression.size() && expression[k] == u'(';
            out += (!call && word.compare(oldName, Qt::CaseInsensitive) == 0) ? newName : word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString RenameInTemplate(const QString &templateText, const QString &oldName, const QString &newName)
{
    QString out = templateText;
    // For example, renaming Age to YEARS turns "{name} ({AGE})" into "{name} ({YEARS})".
    out.replace(QLatin1Char('{') + oldName + QLatin1Char('}'), QLatin1Char('{') + newName + QLatin1Char('}'),
                Qt::CaseInsensitive);
    return out;
}

QString RenameInGrouping(const QString &group, const QString &oldName, const QString &newName)
{
    // Only a tab-separated part that equals the whole old name, ignoring case, is replaced. For
    // example, "Sex\tage" with Age renamed to YEARS becomes "Sex\tYEARS", and "Sex\tAgeGroup"
    // stays as it is.
    QStringList parts = group.split(u'\t');
    for (QString &p : parts)
        if (p.compare(oldName, Qt::CaseInsensitive) == 0)
            p = newName;
    return parts.join(u'\t');
}

QStringList RenameVariableReferences(const QString &oldName, const QString &newName)
{
    // The in-memory references are rewritten first, so they are updated even when the project has
    // no settings file.
    DescriptionTemplate = RenameInTemplate(DescriptionTemplate, oldName, newName);
    GroupVariables = RenameInGrouping(GroupVariables, oldName, newName);
    CurrentProject::instance().setFilterExpression(RenameInExpression(FilterExpression, oldName, newName));
    CurrentProject::instance().notifyVariableRenamed(oldName, newName);
    const QString settings = ProjectSettingsFile();
    if (settings.isEmpty() || !QFileInfo::exists(settings))
        return {};
    IniFile ini(settings);
    const QString options = QStringLiteral("OPTIONS");
    const QString description = ini.readString(options, QStringLiteral("Description"), QString());
    if (!description.isEmpty())
        ini.writeString(options, QStringLiteral("Description"),
                        RenameInTemplate(description, oldName, newName));
    const QString group = ini.readString(options, QStringLiteral("Group"), QString());
    if (!group.isEmpty())
        ini.writeString(options, QStringLiteral("Group"), RenameInGrouping(group, oldName, newName));
    const QString filter = QStringLiteral("FILTER");
    // Under [FILTER], the "Expression" key gets a full expression rewrite. Every other key is
    // rewritten only when its whole value is the old name, ignoring case.
    for (const QString &key : ini.readSection(filter)) {
        const QString value = ini.readString(filter, key, QString());
        if (key.compare(QLatin1String("Expression"), Qt::CaseInsensitive) == 0)
            ini.writeString(filter, key, RenameInExpression(value, oldName, newName));
        else if (value.compare(oldName, Qt::CaseInsensitive) == 0)
            ini.writeString(filter, key, newName);
    }
    return {};
}

void RenameVariableInProject(const QString &oldName, const QString &newName)
{
    DbfTable &t = DM.Table1;
    // A field that matches newName only when case is ignored, and that is the same field as
    // oldName, does not count as a clash. This lets AGE be renamed to Age.
    for (const QString &field : t.fieldNames())
        if (field.compare(newName, Qt::CaseInsensitive) == 0 && field != oldName)
            throw AppError(
                QCoreApplication::translate("corvanel::VariableEdits", "Varible name already exists!"));
    // The field definition and the dictionary entry are looked up while the table is still open,
    // before it is closed for the restructure.
    const QString definition = FieldTypeDefinition(oldName);
    const VariableRef entry = FindVariable(oldName);
    t.close();
    ChangeFieldDefinition(t.fileName(), oldName, newName, definition);
    // The table keeps its filter while closed; it names the field by its new name when reopened.
    if (!t.filter().isEmpty())
        t.setFilter(RenameInExpression(t.filter(), oldName, newName));
    if (entry)
        entry->Name = newName;
    // The structure and the value labels are saved only after ChangeFieldDefinition returns. If it
    // throws, nothing here is saved.
    SaveStructure();
    SaveValueLabels();
    try {
        // A failure while closing the indexes is ignored; the rename has already been saved at
        // this point.
        t.closeIndexes();
    } catch (...) {
    }
}

void ChangeMemoToDocument(const QString &name)
{
    DbfTable &t = DM.Table1;
    const QString table = t.fileName();
    const QString memo = t.memoFileName();
    t.close();
    const QFileInfo info(table);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    // The safety copies are made before the restructure. Each copy replaces an older copy of the
    // same name.
    copyAside(table, base + QStringLiteral(".~DBF"));
    copyAside(memo, base + QStringLiteral(".~FPT"));
    try {
        t.closeIndexes();
    } catch (...) {
    }
    // The field name is passed twice, followed by the new field definition. An exception here
    // skips the removals below, so the copies remain.
    t.restructure(QString(), QString(), name + QLatin1Char(',') + name + QStringLiteral(",binary,10,2"));
    // The change is made: the copies aside are no longer needed (a failure above keeps them).
    QFile::remove(base + QStringLiteral(".~DBF"));
    QFile::remove(base + QStringLiteral(".~FPT"));
}

} // namespace corvanel
