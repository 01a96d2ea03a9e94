#pragma once
// An index on a table: a key expression, an optional FOR condition, and the order of the records
// it gives (records whose condition is false are left out). Keys are compared as bytes: texts in
// their ANSI (cp1252) bytes (a character outside that set as 0xFF and its 16-bit code, after
// them), numbers and dates in an order-preserving 8-byte form, logicals as "F" < "T"; equal keys
// keep record-number order. The table keeps its active index up to date
// on every post and append.
//
// Index file (".IDX"), our own layout, all integers little-endian:
//   8 bytes  magic "CVIDX01\0"
//   u32      number of tags (always 1)
//   per tag: u16 length + name (UTF-8, e.g. "MAIN"), u32 length + key expression (UTF-8),
//            u32 length + FOR condition (UTF-8, may be empty), u32 record count of the table when
//            written, u32 number of entries, then the entries' record numbers (u32) in key order.
// Opening an index file reads the tag and its expressions and recomputes the order from the
// table's current records, so a file left behind by an older state of the table never gives a
// wrong order. The file is written when the index is created and again when the table closes.

#include "platform/table/XbaseExpr.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvanel
{

class DbfTable;

class TableIndex
{
  public:
    TableIndex(const DbfTable &table, const QString &fileName, const QString &tag,
               const QString &keyExpression, const QString &forExpression);

    // Reads an index file written by save() and rebuilds its order. Throws TableError.
    static TableIndex load(const DbfTable &table, const QString &fileName);
    void save() const; // throws TableError

    QString fileName() const { return m_fileName; }
    QString tag() const { return m_tag; }
    QString keyExpression() const { return m_keyText; }
    QString forExpression() const { return m_forText; }

    void rebuild();

    // A record's place in the index: whether its condition holds, and its key.
    struct Entry {
        bool in = false;
        QByteArray key;
    };
    // The entry of the record in the table's edit buffer, computed before the record is written,
    // so that a key that fails (a division by zero) stops the post. Throws TableError.
    Entry entryOfEditBuffer() const;
    // Puts one record in its place after a post or an append, with the entry computed before.
    void update(int recNo, Entry entry);

    const std::vector<int> &order() const { return m_order; }
    int positionOf(int recNo) const; // -1 when the record is not in the index
    bool contains(int recNo) const;

    static QByteArray keyBytes(const XValue &value);
    bool dirty() const { return m_dirty; }

  private:
    const DbfTable *m_table;
    QString m_fileName, m_tag, m_keyText, m_forText;
    XbaseExpr m_key, m_for;
    std::vector<QByteArray> m_keys; // by record number - 1
    std::vector<char> m_in;         // by record number - 1
    std::vector<int> m_order;
    mutable bool m_dirty = false;

    bool less(int a, int b) const;
    void compute(int recNo);
    void computeAll();             // every record's key and condition, on every usable CPU where it may
    bool readsRecordsOnly() const; // neither the key nor the condition reads a memo
};

} // namespace corvanel
