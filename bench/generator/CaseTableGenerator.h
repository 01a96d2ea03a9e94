#pragma once
// Writes a synthetic case table for benchmarks and manual tests: one document field
// ("INTERVIEW") and twenty other fields of every kind the program creates, filled from a seeded
// random generator so that the same options always give the same table.
//
// The document's content comes from one function (DocumentProducer), so that a producer of
// real RTF documents with codings can replace the filler text without touching the rest.

#include <QByteArray>
#include <QString>

#include <functional>
#include <random>

namespace corvanel::bench
{

struct GeneratorOptions {
    int records = 10000;
    int documentSize = 10 * 1024; // bytes per document
    quint32 seed = 1;
    QString tableName = QStringLiteral("BENCH.DBF");
};

// Content of record recNo's document, about size bytes long.
using DocumentProducer = std::function<QByteArray(int recNo, int size, std::mt19937 &rng)>;

// Plain words wrapped in a minimal RTF document.
QByteArray FillerDocument(int recNo, int size, std::mt19937 &rng);

// The definition text of the generated table.
QString GeneratedFieldDefinitions();

// Writes the table into folder (created when missing) and returns its path. Throws TableError.
QString GenerateCaseTable(const QString &folder, const GeneratorOptions &options,
                          const DocumentProducer &producer = FillerDocument);

} // namespace corvanel::bench
