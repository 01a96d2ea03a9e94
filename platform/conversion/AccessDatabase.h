#pragma once
// Access databases (.mdb, and .accdb where the library reads it) through mdbtools' libmdb:
// the list of tables (system tables left out), a table's columns with their type codes and
// sizes, and its rows as texts. Memos are read whole (the bind size follows the table's longest
// memo, up to MemoBindSize); a memo longer than that is cut and counted. Dates are decoded from their stored
// number, so years before 1900 and up to 9999 keep their century. Numbers are written with "." and dates as
// "yyyy-MM-dd" (with " HH:mm:ss" when the time is not midnight), whatever the locale. A file that is not an
// Access database, or a damaged one, throws AccessError; nothing else is touched (the file is opened
// read-only).

#include "platform/text/AppError.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace corvanel
{

class AccessError : public AppError
{
  public:
    using AppError::AppError;
};

// The type codes of Access columns.
enum AccessType : int {
    AccessBoolean = 1,
    AccessByte = 2,
    AccessInteger = 3,
    AccessLong = 4,
    AccessCurrency = 5,
    AccessSingle = 6,
    AccessDouble = 7,
    AccessDate = 8,
    AccessBinary = 9,
    AccessText = 10,
    AccessOle = 11,
    AccessMemo = 12,
    AccessGuid = 15,
    AccessDecimal = 20,
};

struct AccessColumn {
    QString name;
    int type = 0; // AccessType; other codes as the file gives them
    int size = 0; // texts: characters
};

struct AccessValue {
    bool missing = true;
    QString text;
};

class AccessDatabase
{
  public:
    static constexpr int MemoBindSize = 16 * 1024 * 1024; // bytes of one memo value

    explicit AccessDatabase(const QString &path);
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase &) = delete;
    AccessDatabase &operator=(const AccessDatabase &) = delete;

    QString path() const { return m_path; }
    // The user tables, in the catalogue's order (names beginning with "MSys" left out).
    QStringList tables() const { return m_tables; }

    // Opens a table for reading: its columns, then its rows with next(). Throws AccessError.
    void openTable(const QString &name);
    const std::vector<AccessColumn> &columns() const { return m_columns; }
    qint64 rowCount() const;
    // The next row, one value per column (binary and OLE columns stay missing); false at the end.
    bool next(std::vector<AccessValue> &values);
    // Starts the rows of the open table again.
    void rewind();
    // Memo values longer than MemoBindSize cut so far.
    qint64 cutMemos() const { return m_cutMemos; }

  private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
    QStringList m_tables;
    std::vector<AccessColumn> m_columns;
    qint64 m_cutMemos = 0;
    int m_bindSize = 0; // of the open table: from its longest memo, at most MemoBindSize
};

} // namespace corvanel
