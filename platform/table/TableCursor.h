#pragma once
// A read-only cursor for walks over all records: it follows the table's current order, filter and
// index condition, but has its own position, never moves the table's record pointer and fires no
// after-scroll callback. The table must stay open and unchanged (no post, pack or restructure)
// while a cursor walks it.
//
//   TableCursor c(table);
//   for (c.first(); !c.eof(); c.next())
//       use(c.recNo(), c.blob(docField));

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace corvanel
{

class DbfTable;

class TableCursor
{
  public:
    explicit TableCursor(const DbfTable &table);

    void first();
    void next();
    bool eof() const { return m_pos < 0; }
    int recNo() const;

    QVariant value(int field) const;
    QString text(int field) const;
    QByteArray blob(int field) const; // a memo's bytes
    bool isDeleted() const;

  private:
    const DbfTable &m_table;
    int m_pos = -1;
    const char *record() const;
};

} // namespace corvanel
