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
    // 0: words drawn evenly from a small built-in list (52 words, so that most passages recur in
    // their document). N > 0: words drawn from N made-up words with Zipf frequencies (the k-th
    // most frequent drawn in proportion to 1/k), closer to the words of real interviews.
    int vocabulary = 0;
};

// The same options always give the same bytes.
QByteArray generateCodedRtf(const RtfDocOptions &options);

} // namespace corvanel::bench
