/*
 * Keeps each variable's value labels as lines of the form code = 'label' in its Labels list, reads
 * and writes them through the project's VLB companion file, and converts between codes and labels.
 * The file holds blocks of a header (name, tab, count) followed by that many label lines; loading
 * finds the DM.Table1 field of the header's name, fills the VarList entry at that field's index,
 * and saves at once if old unquoted lines were quoted. Lookups through labelsFollowingLink use a
 * linked variable's list, while AddValueLabel and ValueTextToLabel work on the variable's own
 * list.
 */
#include "store/schema/ValueLabels.h"

#include "platform/table/FieldDef.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DateSerial.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/schema/DataModule.h"
#include "store/schema/VariableDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <optional>

namespace corvanel
{

namespace
{

// Lines are split at the first "=" with a blank on each side, unlike quoteOldLine and
// LabelToValue, which look for a bare "=".
const QString kSeparator = QStringLiteral(" = ");

struct ParsedLine {
    std::optional<double> value; // none when the line has no " = " or no number before it
    QString label;
};

ParsedLine parseLine(const QString &line)
{
    ParsedLine p;
    const qsizetype at = line.indexOf(kSeparator);
    if (at < 0)
        return p;
    bool ok = false;
    // A code that is not a number leaves value empty, so that line never matches in ValueToLabel
    // or ValueTextToLabel.
    const double v = line.left(at).trimmed().toDouble(&ok);
    if (ok)
        p.value = v;
    // Example: "2 = 'Male'" gives value 2 and label Male; one apostrophe is stripped at each end,
    // and only where it is present.
    QString label = line.mid(at + kSeparator.size());
    if (label.startsWith(u'\''))
        label.remove(0, 1);
    if (label.endsWith(u'\''))
        label.chop(1);
    p.label = label;
    return p;
}

// A link that is out of range or points at an empty entry falls back to the variable's own list;
// nullptr only for an invalid index or an empty entry.
const QStringList *labelsFollowingLink(int index)
{
    if (index < 0 || index >= VarList.size() || !VarList.at(index))
        return nullptr;
    const VariableInfo &v = *VarList.at(index);
    if (v.LinkedLabels >= 0 && v.LinkedLabels < VarList.size() && VarList.at(v.LinkedLabels))
        return &VarList.at(v.LinkedLabels)->Labels;
    return &v.Labels;
}

// An old line "2 = Male" becomes "2 = 'Male'".
QString quoteOldLine(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    qsizetype at = eq + 1;
    if (at < line.size() && line.at(at) == u' ')
        ++at;
    return line.left(at) + QLatin1Char('\'') + line.mid(at) + QLatin1Char('\'');
}

// A label line as written to the file: a line break inside it would put the rest of the label on
// a line of its own, outside the count of its block.
QString oneLine(const QString &line)
{
    // "\r\n" is replaced first, so a Windows line break becomes one blank, not two.
    QString r = line;
    r.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : r)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return r;
}

// Day numbers of 1 January 0001 and of 1 January 10000: the dates a date or time can show.
constexpr double kFirstSerial = -693593;
constexpr double kEndSerial = 2958466;

} // namespace

// Example: "2 = 'Male'" gives Male; a line without an apostrophe is returned whole, less a
// trailing apostrophe.
QString ExtractLabelText(const QString &line)
{
    const qsizetype at = line.indexOf(u'\'');
    QString label = at < 0 ? line : line.mid(at + 1);
    if (label.endsWith(u'\''))
        label.chop(1);
    return label;
}

QStringList UsedLabelLines(int index)
{
    const QStringList *labels = labelsFollowingLink(index);
    return labels ? *labels : QStringList();
}

bool IsHiddenLabelLine(const QString &line)
{
    return ExtractLabelText(line).startsWith(u'*');
}

void LoadValueLabels()
{
    // When the file cannot be read, nothing is loaded.
    const std::optional<QStringList> read = ReadProjectTextLines(ProjectCompanion(QStringLiteral("VLB")));
    if (!read)
        return;
    const QStringList &lines = *read;

    bool converted = false;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString header = lines.at(i++);
        const qsizetype tab = header.indexOf(u'\t');
        if (tab < 0)
            continue; // lines before a header are skipped
        const QString name = header.left(tab).trimmed();
        bool ok = false;
        // A negative count becomes 0 and a count larger than the remaining lines is cut to them; a
        // count that is not a number gives 0, so the lines after it are read as headers.
        const int count = qMax(0, header.mid(tab + 1).trimmed().toInt(&ok));
        const int n = ok ? int(qMin<qsizetype>(count, lines.size() - i)) : 0;
        int field = -1;
        for (int k = 0; k < DM.Table1.fieldCount(); ++k)
            if (DM.Table1.field(k).name == name) {
                field = k;
                break;
            }
        // A name with no field, or whose field has no VarList entry, is skipped, and so are its
        // lines, by the step below.
        if (field >= 0 && field < VarList.size() && VarList.at(field)) {
            CurrentVariable = VarList.at(field);
            for (int k = 0; k < n; ++k) {
                QString line = lines.at(i + k);
                // A line with "=" and no apostrophe is in the old unquoted form; converted makes
                // the file be written back quoted.
                if (line.contains(u'=') && !line.contains(u'\'')) {
                    line = quoteOldLine(line);
                    converted = true;
                }
                CurrentVariable->Labels.append(line);
            }
        }
        i += n;
    }
    if (converted)
        SaveValueLabels();
}

QByteArray ValueLabelBytes()
{
    QString out;
    for (const VariableRef &v : VarList) {
        if (!v || v->Labels.isEmpty())
            continue;
        // Each block is the name, a tab, the line count and CRLF; a variable without labels writes
        // no block, and a blank line ends the file.
        out += v->Name + QLatin1Char('\t') + QString::number(v->Labels.size()) + QStringLiteral("\r\n");
        for (const QString &line : v->Labels)
            out += oneLine(line) + QStringLiteral("\r\n");
    }
    out += QStringLiteral("\r\n");
    return cp1252::encode(out);
}

bool SaveValueLabels()
{
    if (ProjectFileName.isEmpty())
        return false;
    // A failed write (a full disk) keeps the old file and says so.
    const QString path = ProjectCompanion(QStringLiteral("VLB"));
    QString why;
    if (ReplaceFileAtomically(path, ValueLabelBytes(), &why))
        return true;
    ShowErrorBox(QCoreApplication::translate("ValueLabels", "The file %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(path), why));
    return false;
}

QString AddValueLabel(int index, const QString &label)
{
    if (index < 0 || index >= VarList.size() || !VarList.at(index))
        return {};
    QStringList &labels = VarList.at(index)->Labels;
    int n = 1;
    // Looks for the lowest code n with no line beginning "n =": with lines for 1 and 2 the new
    // label gets 3; "10 =" does not block 1, as it does not begin with "1 =".
    for (;; ++n) {
        const QString prefix = QString::number(n) + QStringLiteral(" =");
        bool used = false;
        for (const QString &line : labels)
            if (line.startsWith(prefix)) {
                used = true;
                break;
            }
        if (!used)
            break;
    }
    labels.append(QString::number(n) + kSeparator + QLatin1Char('\'') + label + QLatin1Char('\''));
    return QString::number(n);
}

QString LabelToValue(int index, const QString &label)
{
    const QStringList *labels = labelsFollowingLink(index);
    if (!labels)
        return label;
    const QString quoted = QLatin1Char('\'') + label + QLatin1Char('\'');
    for (const QString &line : *labels)
        if (line.contains(quoted))
            return line.left(line.indexOf(u'=')).trimmed();
    return label;
}

QString ValueToLabel(int index, double value)
{
    if (index < 0 || index >= VarList.size() || !VarList.at(index))
        return {};
    VariableInfo &v = *VarList.at(index);
    if (v.FieldType == int(FieldType::String))
        return {};
    // Integer variables are set to 0 decimals as a side effect of the lookup.
    if (v.FieldType == int(FieldType::Integer))
        v.Decimals = 0;
    const QStringList *labels = labelsFollowingLink(index);
    QString matched;
    QString stopLabel;
    bool found = false;
    for (const QString &line : *labels) {
        const ParsedLine p = parseLine(line);
        // stopLabel ends as the label of the matching line or, when nothing matches, of the last
        // line.
        stopLabel = p.label;
        if (p.value && *p.value == value) {
            matched = p.label;
            found = true;
            break;
        }
    }
    // The labels decide when the list is not empty and the last line looked at has a label: the
    // matched label or ''. Otherwise logical, date and time variables fall back to a formatted
    // value.
    if (!labels->isEmpty() && !stopLabel.isEmpty())
        return found ? matched : QString();
    switch (v.FieldType) {
    case int(FieldType::Boolean):
        return value == 1 ? QCoreApplication::translate("ValueLabels", "True")
                          : QCoreApplication::translate("ValueLabels", "False");
    case int(FieldType::Date):
    case int(FieldType::Time):
        if (!(value >= kFirstSerial && value < kEndSerial))
            return {}; // no date: a missing value or a number far out of range
        if (v.FieldType == int(FieldType::Date))
            return QLocale().toString(SerialToDateTime(value).date(), QLocale::ShortFormat);
        return QLocale().toString(SerialToDateTime(value).time(), QLocale::ShortFormat);
    default:
        return {};
    }
}

QString ValueTextToLabel(const QString &valueText, int index)
{
    // Index 0 stands for "no labels".
    if (index <= 0 || index >= VarList.size() || !VarList.at(index))
        return valueText;
    // Sets CurrentVariable as it goes and reads that variable's own Labels, not those of a linked
    // variable.
    CurrentVariable = VarList.at(index);
    bool ok = false;
    const double value = valueText.trimmed().toDouble(&ok);
    if (!ok)
        return valueText;
    // Example: "2" with a line "2 = 'Male'" gives Male; a text that is no number or matches no
    // line comes back unchanged.
    QString result = valueText;
    for (const QString &line : CurrentVariable->Labels) {
        const ParsedLine p = parseLine(line);
        if (p.value && *p.value == value)
            result = p.label; // the last matching line wins
    }
    return result;
}

} // namespace corvanel
