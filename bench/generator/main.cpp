// corvanel-gen: writes a synthetic case table into a folder.
//   corvanel-gen [--records N] [--doc-size BYTES] [--seed S] [--name FILE.DBF] [--codings N] FOLDER
// With --codings the documents are coded RTF (bookmarks named as codings) instead of filler text.

#include "bench/generator/CaseTableGenerator.h"
#include "platform/table/TableError.h"

#ifdef CORVANEL_HAVE_CODED_RTF
#include "bench/common/RtfDocGen.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Parses the options, writes the table and prints its path; it returns 0 on success, 1 when the
// table code throws TableError, and 2 for bad arguments or coded documents asked of a build
// without them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvanel-gen"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a synthetic case table for benchmarks."));
    parser.addHelpOption();
    // Defaults are given as text and parsed with the other values below, so a default and a typed
    // value go through the same check.
    const QCommandLineOption records({QStringLiteral("r"), QStringLiteral("records")},
                                     QStringLiteral("Number of records (default 10000)."),
                                     QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption docSize({QStringLiteral("d"), QStringLiteral("doc-size")},
                                     QStringLiteral("Bytes per document (default 10240)."),
                                     QStringLiteral("bytes"), QStringLiteral("10240"));
    const QCommandLineOption seed({QStringLiteral("s"), QStringLiteral("seed")},
                                  QStringLiteral("Random seed (default 1)."), QStringLiteral("seed"),
                                  QStringLiteral("1"));
    const QCommandLineOption name({QStringLiteral("n"), QStringLiteral("name")},
                                  QStringLiteral("Table file name (default BENCH.DBF)."),
                                  QStringLiteral("file"), QStringLiteral("BENCH.DBF"));
    const QCommandLineOption codings(
        {QStringLiteral("c"), QStringLiteral("codings")},
        QStringLiteral("Codings per document: coded RTF documents (default 0: filler text)."),
        QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({records, docSize, seed, name, codings});
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder to write the table into."));
    parser.process(app);
    // showHelp exits the program with code 2 when the folder is missing or more than one is given.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    corvanel::bench::GeneratorOptions options;
    bool ok1 = false, ok2 = false, ok3 = false;
    options.records = parser.value(records).toInt(&ok1);
    options.documentSize = parser.value(docSize).toInt(&ok2);
    options.seed = parser.value(seed).toUInt(&ok3);
    options.tableName = parser.value(name);
    // A value that is not a number, or a negative count or size, stops before anything is written.
    if (!ok1 || !ok2 || !ok3 || options.records < 0 || options.documentSize < 0) {
        std::fprintf(stderr, "corvanel-gen: numbers expected for --records, --doc-size and --seed\n");
        return 2;
    }
    // Not checked: text that is not a number reads as 0 and falls back to filler documents.
    const int codingCount = parser.value(codings).toInt();
    corvanel::bench::DocumentProducer producer = corvanel::bench::FillerDocument;
    if (codingCount > 0) {
#ifdef CORVANEL_HAVE_CODED_RTF
        // Captures options and codingCount by reference, which stay alive until GenerateCaseTable
        // returns. It ignores the shared rng, so coded documents do not shift the other fields'
        // draws. Each document's seed comes from the table seed and record number: seed 1 and
        // record 3 give 1000006.
        producer = [&](int recNo, int size, std::mt19937 &) {
            corvanel::bench::RtfDocOptions o;
            o.seed = std::uint64_t(options.seed) * 1000003u + std::uint64_t(recNo);
            o.approxBytes = size;
            o.codings = codingCount;
            return corvanel::bench::generateCodedRtf(o);
        };
#else
        std::fprintf(stderr, "corvanel-gen: coded documents are not available in this build\n");
        return 2;
#endif
    }
    try {
        const QString path =
            corvanel::bench::GenerateCaseTable(parser.positionalArguments().first(), options, producer);
        // Only the path goes to stdout; messages go to stderr.
        std::printf("%s\n", qPrintable(path));
    } catch (const corvanel::TableError &e) {
        std::fprintf(stderr, "corvanel-gen: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
