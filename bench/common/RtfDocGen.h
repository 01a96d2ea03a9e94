#pragma once
// Produces coded documents for benchmarks and generated projects: real RTF (font and colour
// tables, paragraphs, some bold and italic, French accents) carrying bookmarks named as codings
// ("code:day&coder%random" + character 166 + comment), nested and overlapping.

#include <QByteArray>

#include <cstdint>

namespace corvanel::bench
{

struct RtfDocOptions {
    std::uint64_t seed = 1;
    int approxBytes = 10 * 1024; // size of the document, roughly (the text alone, before marks)
    int codings = 50;            // bookmarks in the document
};

// The same options always give the same bytes.
QByteArray generateCodedRtf(const RtfDocOptions &options);

} // namespace corvanel::bench
