/*
 * Checks a typed text against the width of its text field, measured in bytes of the table's code
 * page, and either stores it whole or throws with a message naming the field and that width.
 */
#include "workspace/cases/TypedValues.h"

#include "platform/table/DbfTable.h"
#include "platform/text/CodePage.h"

#include <QCoreApplication>

namespace corvanel
{

int TypedTextWidth(const DbfTable &table, int field)
{
    // A closed table, a field index out of range or a field that is not a string all give 0, which
    // TypedTextRefusal reads as no limit.
    if (!table.isOpen() || field < 0 || field >= table.fieldCount())
        return 0;
    const FieldDef &f = table.field(field);
    return f.type == FieldType::String ? f.length : 0;
}

QString TextTooLongMessage(const QString &name, int width, bool singleByte)
{
    // Both wordings are marked for translation under the main window's context and translated at
    // run time; singleByte picks the wording in characters or in bytes.
    const char *text =
        singleByte ? QT_TRANSLATE_NOOP("corvanel::TMain",
                                       "%1 holds at most %2 characters: the longer text was not stored.")
                   : QT_TRANSLATE_NOOP("corvanel::TMain",
                                       "%1 holds at most %2 bytes: the longer text was not stored.");
    return QCoreApplication::translate("corvanel::TMain", text).arg(name).arg(width);
}

QString TypedTextRefusal(const DbfTable &table, int field, const QString &text)
{
    const int width = TypedTextWidth(table, field);
    if (width <= 0)
        return {};
    const CodePage &codePage = table.codePage();
    QByteArray bytes;
    if (!codePage.encode(text, bytes))
        return {};
    // Example: 12 characters into a 10-byte field of a single-byte code page encode to 12 bytes;
    // 12 > 10, so the text is refused.
    if (bytes.size() <= width)
        return {};
    return TextTooLongMessage(table.field(field).name, width, codePage.singleByte());
}

void StoreTypedText(DbfTable &table, int field, const QString &text)
{
    const QString refusal = TypedTextRefusal(table, field, text);
    // The check comes before setText, so a refused text leaves the field as it was.
    if (!refusal.isEmpty())
        throw TypedTextTooLong(refusal);
    table.setText(field, text);
}

} // namespace corvanel
