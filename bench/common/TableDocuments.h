#pragma once
// What a case table's documents hold, read record by record (deleted records included): their
// number, bytes and digest, to check that a walk read them all or that a pack kept them.

#include "platform/table/DbfTable.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace corvanel::bench
{

struct TableDocuments {
    int count = 0;
    qint64 bytes = 0;
    QByteArray digest; // of the documents in record order
    bool operator==(const TableDocuments &) const = default;
};

inline TableDocuments DocumentsOf(const DbfTable &table, const QString &field = QStringLiteral("INTERVIEW"))
{
    const int f = table.fieldIndex(field);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    TableDocuments d;
    for (int r = 1; r <= table.recordCount(); ++r) {
        const QByteArray document = table.memoAt(table.recordData(r), r, f);
        hash.addData(document);
        d.bytes += document.size();
        ++d.count;
    }
    d.digest = hash.result();
    return d;
}

} // namespace corvanel::bench
