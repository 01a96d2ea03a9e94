/*
 * Walks a table's records in its current order through a private position, -1 before first() and
 * after the last record. first() and next() take positions from the table's seek(), and the
 * readers turn the position into a record number with recordAtPosition() before they fetch values,
 * memo bytes or the deletion mark. first() throws on a closed table, and next() at the end stays
 * at the end.
 */
#include "platform/table/TableCursor.h"

#include "platform/table/DbfTable.h"
#include "platform/table/TableError.h"
#include "platform/text/Cp1252.h"

namespace corvanel
{

TableCursor::TableCursor(const DbfTable &table) : m_table(table) {}

void TableCursor::first()
{
    if (!m_table.isOpen())
        throw TableError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    m_pos = m_table.seek(0, 1);
}

void TableCursor::next()
{
    if (m_pos >= 0)
        m_pos = m_table.seek(m_pos + 1, 1);
}

int TableCursor::recNo() const
{
    return m_pos < 0 ? 0 : m_table.recordAtPosition(m_pos);
}

const char *TableCursor::record() const
{
    if (m_pos < 0)
        throw TableError(QStringLiteral("The cursor is past the last record"));
    return m_table.recordData(recNo());
}

QVariant TableCursor::value(int field) const
{
    m_table.field(field); // checks the index
    return m_table.valueAt(record(), recNo(), field);
}

QString TableCursor::text(int field) const
{
    return tabletext::valueText(value(field));
}

QByteArray TableCursor::blob(int field) const
{
    m_table.field(field);
    return m_table.memoAt(record(), recNo(), field);
}

bool TableCursor::isDeleted() const
{
    return record()[0] == '*';
}

} // namespace corvanel
