/*
 * Keeps the variable dictionary: VarList holds one shared VariableInfo per field of DM.Table1, and
 * CurrentVariable is set as a side effect by AddVariable, NewVariableInfo and LoadStructure.
 * LoadStructure first builds default records from the table's fields. It then overlays the columns
 * of each ".STR" line, matched by exact field name, and remembers numeric columns it could not
 * read so that DictionaryBytes can write them back. SaveStructure writes that text with an atomic
 * replace. The formatting helpers turn a stored number into its value label, empty text or
 * "(missing)" for the missing codes, or a fixed-notation number with the variable's Decimals.
 */
#include "store/schema/VariableDictionary.h"

#include "platform/table/TableError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cp1252.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/TextHelpers.h"
#include "store/schema/DataModule.h"
#include "store/schema/ValueLabels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <optional>

namespace corvanel
{

QList<VariableRef> VarList;
VariableRef CurrentVariable;

namespace
{

// Columns per dictionary line; shorter lines are padded to this count so that cols.at(17) is
// always valid.
constexpr int kColumns = 18;

QString missingText()
{
    return QCoreApplication::translate("VariableDictionary", "(missing)");
}

bool isMissing(double v)
{
    // Exact comparisons with the integer and double missing codes and with -9999; formatNumber
    // checks this before labels, so a label given to -9999 is never shown.
    return v == double(MissingInteger) || v == MissingDouble || v == -9999;
}

// Surrounding blanks are ignored; text that is not a number, such as "abc" or an empty string,
// gives nullopt, and callers then return the text unchanged.
std::optional<double> toNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A text column of a dictionary line: a tab or a line break inside it would split the line.
QString dictionaryLine(const QString &text)
{
    QString r = text;
    for (QChar &c : r)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return r;
}

// The long description: every line break, also a lone CR or LF, as the line-break character.
QString encodedLines(const QString &text)
{
    // Whatever EncodeLineBreaks leaves as a bare CR or LF is replaced character by character, so
    // "a\rb" still ends as one line-break character; dictionaryLine then blanks only tabs.
    QString r = EncodeLineBreaks(text);
    r.replace(u'\r', QChar(LineBreakChar));
    r.replace(u'\n', QChar(LineBreakChar));
    return dictionaryLine(r);
}

QString byteText(int value)
{
    // Clamps to 0..255, so a Width of 300 is written as "255" and -1 as "0"; this keeps each byte
    // column inside the range LoadStructure accepts.
    return QString::number(qBound(0, value, 255));
}

} // namespace

// Only a String field gets NumericFlag 0, and a Memo field always gets width 8 whatever width is
// passed. Since records are appended, calling this for each field in order makes the VarList index
// equal the field index.
VariableRef AddVariable(const QString &name, int fieldType, int width, int decimals)
{
    auto v = std::make_shared<VariableInfo>();
    v->Name = name;
    v->FieldType = fieldType;
    v->NumericFlag = fieldType == int(FieldType::String) ? 0 : 1;
    v->Width = fieldType == int(FieldType::Memo) ? 8 : width;
    v->Decimals = decimals;
    VarList.append(v);
    CurrentVariable = v;
    return v;
}

// Decimals is 0 here, not the struct default of 2, and Name stays empty.
VariableRef NewVariableInfo()
{
    auto v = std::make_shared<VariableInfo>();
    v->FieldType = 0;
    v->NumericFlag = 1;
    v->Width = 0;
    v->Decimals = 0;
    v->Column7Byte = 1;
    v->Column9Byte = 1;
    v->LinkedLabels = -1;
    v->Column12Byte = 0;
    CurrentVariable = v;
    return v;
}

void ClearVarList()
{
    VarList.clear();
    // Records still held elsewhere through VariableRef stay alive; only the list's and
    // CurrentVariable's references are dropped.
    CurrentVariable.reset();
}

void LoadStructure()
{
    // VarList is rebuilt from the table's fields so that a field index found below is also its
    // VarList index; every field starts with 2 decimals.
    VarList.clear();
    const DbfTable &table = DM.Table1;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const FieldDef &f = table.field(i);
        AddVariable(f.name, FieldTypeNumber(f.type), f.length, 2);
    }
    // When the file cannot be read, only the defaults from the table remain, and DictionaryHeader
    // is not touched.
    const std::optional<QStringList> read = ReadProjectTextLines(ProjectCompanion(QStringLiteral("STR")));
    if (!read)
        return;
    const QStringList &lines = *read;
    DM.Table1.disableControls();
    DictionaryHeader = lines.value(0);
    QStringList unread; // the numbers that could not be read, for the error
    for (int n = 1; n < lines.size(); ++n) {
        QStringList cols = lines.at(n).split(u'\t');
        while (cols.size() < kColumns)
            cols.append(QString());
        // Linear search by exact field name; a duplicate line for the same name overwrites the
        // earlier one.
        int field = -1;
        for (int i = 0; i < table.fieldCount(); ++i)
            if (table.field(i).name == cols.at(0)) {
                field = i;
                break;
            }
        if (field < 0 || field >= VarList.size())
            continue;
        // Numeric columns set their field only when not empty; a column that cannot be read
        // keeps the field's default and its text (written back by the next save).
        VariableInfo v = *VarList.at(field);
        // Clearing keeps a second line with the same name from inheriting the first line's unread
        // columns.
        v.UnreadColumns.clear();
        const auto number = [&](int column, int &target, qint64 low, qint64 high) {
            const QString text = cols.at(column - 1).trimmed();
            if (text.isEmpty())
                return;
            bool ok = false;
            const qint64 x = text.toLongLong(&ok);
            if (ok && x >= low && x <= high) {
                target = int(x);
                return;
            }
            v.UnreadColumns.append({column, cols.at(column - 1), target});
            unread.append(QCoreApplication::translate("VariableDictionary", "line %1, %2, column %3: \"%4\"")
                              .arg(n + 1)
                              .arg(v.Name)
                              .arg(column)
                              .arg(CutForMessage(text, 40)));
        };
        // ReadOnly and LinkedLabels are passed through int locals because the lambda writes an int
        // reference.
        int readOnly = v.ReadOnly ? 1 : 0;
        int linked = v.LinkedLabels;
        number(2, v.NumericFlag, 0, 255);
        number(3, readOnly, 0, 255);
        number(4, v.Width, 0, 255);
        number(5, v.Decimals, 0, 255);
        number(7, v.Column7Byte, 0, 255);
        number(9, v.Column9Byte, 0, 255);
        number(11, linked, -2147483648LL, 2147483647LL);
        number(12, v.Column12Byte, 0, 255);
        CurrentVariable = VarList.at(field);
        v.ReadOnly = readOnly != 0;
        v.LinkedLabels = linked;
        // Text columns are cut to 20 characters.
        v.Column6Text = cols.at(5).left(20);
        v.Column8Text = cols.at(7).left(20);
        v.Column10Text = cols.at(9).left(20);
        v.Column13Text = cols.at(12).left(20);
        v.ShortDescription = cols.at(13);
        v.Formula = cols.at(14);
        // For example, an empty formula column with the short description "=AGE*2" gives the
        // Formula "AGE*2"; the short description keeps its "=".
        if (v.Formula.isEmpty() && v.ShortDescription.startsWith(u'='))
            v.Formula = v.ShortDescription.mid(1);
        v.LongDescription = DecodeLineBreaks(cols.at(17));
        *VarList.at(field) = v;
    }
    // The error is raised only after every line is applied and the controls are enabled again, so
    // all readable columns are already in VarList.
    DM.Table1.enableControls();
    if (!unread.isEmpty())
        throw DictionaryError(QCoreApplication::translate(
                                  "VariableDictionary",
                                  "The dictionary %1 holds numbers that are not valid integer values: %2. "
                                  "The project cannot be used until they are whole numbers; the file is "
                                  "left as it is.")
                                  .arg(QDir::toNativeSeparators(ProjectCompanion(QStringLiteral("STR"))),
                                       unread.join(QStringLiteral("; "))));
}

QByteArray DictionaryBytes()
{
    // The header, then one line per non-null record in VarList order; columns 16 and 17 are always
    // written empty.
    QString out = DictionaryHeader + QStringLiteral("\r\n");
    for (const VariableRef &v : VarList) {
        if (!v)
            continue;
        // A number that could not be read goes back as it stood, unless the field was changed.
        const auto number = [&](int column, int value, const QString &text) {
            for (const VariableInfo::UnreadColumn &u : v->UnreadColumns)
                if (u.column == column && u.value == value)
                    return dictionaryLine(u.text);
            return text;
        };
        const QStringList cols = {dictionaryLine(v->Name),
                                  number(2, v->NumericFlag, byteText(v->NumericFlag)),
                                  number(3, v->ReadOnly ? 1 : 0, QString::number(v->ReadOnly ? 1 : 0)),
                                  number(4, v->Width, byteText(v->Width)),
                                  number(5, v->Decimals, byteText(v->Decimals)),
                                  dictionaryLine(v->Column6Text),
                                  number(7, v->Column7Byte, byteText(v->Column7Byte)),
                                  dictionaryLine(v->Column8Text),
                                  number(9, v->Column9Byte, byteText(v->Column9Byte)),
                                  dictionaryLine(v->Column10Text),
                                  number(11, v->LinkedLabels, QString::number(v->LinkedLabels)),
                                  number(12, v->Column12Byte, byteText(v->Column12Byte)),
                                  dictionaryLine(v->Column13Text),
                                  dictionaryLine(v->ShortDescription),
                                  dictionaryLine(v->Formula),
                                  QString(),
                                  QString(),
                                  encodedLines(v->LongDescription)};
        out += cols.join(u'\t') + QStringLiteral("\r\n");
    }
    return cp1252::encode(out);
}

bool SaveStructure()
{
    // With no open project this returns false and shows nothing.
    if (ProjectFileName.isEmpty())
        return false;
    // A failed write (a full disk) keeps the old file and says so.
    const QString path = ProjectCompanion(QStringLiteral("STR"));
    QString why;
    if (ReplaceFileAtomically(path, DictionaryBytes(), &why))
        return true;
    ShowErrorBox(QCoreApplication::translate("VariableDictionary", "The file %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(path), why));
    return false;
}

VariableRef FindVariable(const QString &name)
{
    // The first record with that exact name wins; null entries are skipped.
    for (const VariableRef &v : VarList)
        if (v && v->Name == name)
            return v;
    return nullptr;
}

int VariableIndex(const QString &name)
{
    for (int i = 0; i < VarList.size(); ++i)
        if (VarList.at(i) && VarList.at(i)->Name == name)
            return i;
    return -1;
}

QString VariableLabel(const QString &name)
{
    const VariableRef v = FindVariable(name);
    return v ? v->ShortDescription : QString();
}

std::optional<QStringList> ReadProjectTextLines(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = cp1252::decode(f.readAll());
    // CR LF pairs are turned into LF before lone CRs, so a pair gives one line break, not two. For
    // example, "a\r\nb\r\n" becomes ["a","b"]; an empty file gives an empty list, not nullopt.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

QString FormatFixed10(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // At most 10 significant digits, then the variable's decimals; a number that has more than
    // 10 digits before the point (also after that rounding) is shown in scientific notation.
    const double rounded = QString::number(value, 'g', 10).toDouble();
    if (std::fabs(rounded) >= 1e10)
        return QString::number(value, 'E', 9);
    // Decimals are clamped to 0..18.
    return QString::number(rounded, 'f', qBound(0, decimals, 18));
}

namespace
{

// The index must be valid in VarList because its record's Decimals are read; the order is missing
// code, then label, then number.
QString formatNumber(int index, double value, bool missingAsText)
{
    if (isMissing(value))
        return missingAsText ? missingText() : QString();
    const QString label = ValueToLabel(index, value);
    if (!label.isEmpty())
        return label;
    return FormatFixed10(value, VarList.at(index)->Decimals);
}

// Only these three field types are formatted; callers return the text of any other type unchanged.
bool isNumberType(int type)
{
    return type == int(FieldType::SmallInt) || type == int(FieldType::Integer) ||
           type == int(FieldType::Float);
}

} // namespace

QString FormatFieldValue(const QString &fieldName, const QString &valueText)
{
    const int field = DM.Table1.fieldIndex(fieldName);
    if (field < 0)
        throw TableError(QStringLiteral("Field %1 not found").arg(fieldName));
    if (!isNumberType(FieldTypeNumber(DM.Table1.field(field).type)))
        return valueText;
    // The variable index is looked up first but checked only after parsing, so non-numeric text
    // comes back unchanged even for a field without a variable, while a number there gives empty
    // text.
    const int index = VariableIndex(fieldName);
    const std::optional<double> v = toNumber(valueText);
    if (!v)
        return valueText;
    if (index < 0)
        return {};
    return formatNumber(index, *v, false);
}

QString FormatVariableValue(int index, const QString &valueText)
{
    // An index outside VarList or a null record gives the text unchanged.
    if (index < 0 || index >= VarList.size() || !VarList.at(index))
        return valueText;
    if (!isNumberType(VarList.at(index)->FieldType))
        return valueText;
    const std::optional<double> v = toNumber(valueText);
    if (!v)
        return valueText;
    return formatNumber(index, *v, true);
}

} // namespace corvanel
