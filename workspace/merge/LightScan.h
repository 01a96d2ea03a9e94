#pragma once
// A quicker reading of the documents the merge places codings in, for the RTF most documents are
// written in: text and escapes in one code page (cp1252), \u characters with their fallbacks,
// paragraph and character formats, the usual header tables and skipped destinations, and bookmark
// marks of the plain form "{\*\bkmkstart name}". It gives what RtfScanner::scan gives for such a
// document (the position text, the paragraph starts, the marks, and with offsets each item's
// bytes and the end's insertion offset; not the header's ranges nor any formatting), and declines
// every other document, which the caller then scans whole: tables, pictures, fields, hidden text,
// \u characters the scanner drops or mends (control characters, line and paragraph separators,
// surrogates, its own units) or with an ignorable mark in their fallback, binary data, other code
// pages, bookmarks of any other form, unbalanced braces, text after the document's end, a word
// that sends the root group's text elsewhere.

#include "platform/richtext/RtfScanner.h"

#include <QByteArrayView>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvanel
{

// Where the items of a document read by LightScanRtf stand in its bytes: spans of positions in
// position order, a span of text one byte for each of its positions, any other span one position.
struct LightItems {
    struct Span {
        int pos = 0;   // its first position
        int begin = 0; // its bytes
        int end = 0;
        bool text = false;
    };
    std::vector<Span> spans;
    // The bytes of the item at a position of the document (RtfScan::itemBegin, itemEnd).
    std::pair<int, int> item(int pos) const
    {
        const auto s = std::upper_bound(spans.begin(), spans.end(), pos,
                                        [](int p, const Span &span) { return p < span.pos; }) -
                       1;
        if (!s->text)
            return {s->begin, s->end};
        const int b = s->begin + (pos - s->pos);
        return {b, b + 1};
    }
};

// Fills out as RtfScanner::scan(bytes, items ? RtfScanner::Offsets : 0) would, for the parts
// named above, and returns true; returns false (out then undefined) for a document it declines.
// The items' bytes go to items (when given) rather than to out's itemBegin and itemEnd.
// namePool: when given, the marks' names are no strings of their own but views of its memory
// (QString::fromRawData, one allocation for all of them). They, and every copy of them, are then
// valid only as long as the pool is neither changed nor destroyed: a name kept longer is copied
// into a string of its own (QString(name.constData(), name.size())).
// lineBreaks: when given, the positions of the line breaks (RtfScanner::LineBreak) in the text,
// ascending. With the paragraph starts they give every unit of the text that ends a block or a
// line (a light reading holds no table).
bool LightScanRtf(QByteArrayView bytes, RtfScan &out, LightItems *items = nullptr,
                  QString *namePool = nullptr, std::vector<int> *lineBreaks = nullptr);

// The first `count` units of a document's position text (all of them when it has fewer), read
// as far as the first paragraph end past them. Returns false (text then undefined) for a document
// that the light reading declines before that point.
bool LightOpeningText(QByteArrayView bytes, int count, QString &text);

} // namespace corvanel
