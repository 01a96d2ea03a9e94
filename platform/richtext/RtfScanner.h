#pragma once
// Reads RTF bytes as stored in the document fields and reports what the rest of the program needs:
// the document as a text of positions, paragraph starts, hidden runs, bookmark marks with their
// byte ranges and, on request, the formatting a widget needs to show it.
//
// Position model (shared with BookmarkDoc and RichEditor): every character, tab, line break,
// paragraph end, embedded object (picture) and bookmark mark takes exactly one position. The
// position text holds one UTF-16 unit per position:
//   ParagraphEnd  U+2029  \par, \sect, \page
//   LineBreak     U+2028  \line, \column
//   ObjectChar    U+FFFC  a picture or a bookmark mark (marks are listed in RtfScan::marks)
//   CellStart     U+FDD0  the start of a table and the end of every cell but the table's last
//   TableEnd      U+FDD1  the end of the table's last cell
// which is exactly the character sequence of the QTextDocument that RichEditor builds.
//
// Bytes written as \'xx or raw are decoded by the code page of the current font's \fcharset (or
// \cpg), else by the document's \ansicpg; double-byte code pages take a lead and a trail byte
// for one position. List labels (\listtext, \pntext) take no position.
//
// Text that does not start with "{\rtf" is read as plain cp1252 text, a paragraph per line.
// The scanner never fails on malformed input: it gives a best-effort document and lists what
// it found wrong in RtfScan::problems.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "platform/text/AppError.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace corvanel
{

// A failure of the rich-text layer (bad argument, unknown bookmark where one is required).
class RtfError : public AppError
{
  public:
    using AppError::AppError;
};

struct RtfMark {
    QString name;
    bool isStart = true;
    int pos = 0;       // position of the mark
    int byteBegin = 0; // the mark's whole group "{\*\bkmkstart name}" in the bytes
    int byteEnd = 0;   // one past its closing brace
};

struct RtfCharFormat {
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;
    bool caps = false;
    std::uint8_t underline = 0; // 0 none, 1 single, 2 double, 3 dotted, 4 dashed, 5 wave, 6 words
    std::int8_t vertical = 0;   // 1 superscript, -1 subscript
    int font = -1;              // font number of the font table, -1 for the default font
    int halfPoints = 24;
    int color = 0;      // index in the colour table, 0 = automatic
    int background = 0; // index in the colour table, 0 = none
    bool operator==(const RtfCharFormat &) const = default;
};

struct RtfTabStop {
    int twips = 0;
    char kind = 'l'; // 'l', 'c', 'r' or 'd' (decimal)
    bool operator==(const RtfTabStop &) const = default;
};

// One side of a paragraph's border: \brdrt, \brdrl, \brdrb, \brdrr (or all four by \box) with
// their style, \brdrw, \brdrcf and \brsp.
struct RtfBorder {
    enum Style : std::uint8_t { None, Single, Double, Thick, Dotted };
    Style style = None;
    int width = 0; // \brdrw: of one line, in twips (0: not given)
    int color = 0; // index in the colour table, 0 = automatic
    int space = 0; // \brsp: between the line and the text, in twips
    bool operator==(const RtfBorder &) const = default;
};

// A paragraph's four borders, top, left, bottom, right.
struct RtfBorders {
    enum Side { Top, Left, Bottom, Right };
    std::array<RtfBorder, 4> sides{};
    bool any() const
    {
        for (const RtfBorder &b : sides)
            if (b.style != RtfBorder::None)
                return true;
        return false;
    }
    bool operator==(const RtfBorders &) const = default;
};

struct RtfParaFormat {
    char align = 'l'; // 'l', 'c', 'r', 'j'
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int tabs = 0;    // index into RtfScan::tabLists (0: no tab stops)
    int borders = 0; // index into RtfScan::borderSets (0: no borders)
    bool inTable = false;
    int listOverride = 0;                     // \ls: the list the paragraph belongs to (0: none)
    int listLevel = 0;                        // \ilvl
    std::pair<int, int> oldListBytes{-1, -1}; // an old-style "{\*\pn ...}" group of the paragraph
};

struct RtfFont {
    int number = 0;
    QString name;
    int charset = 0;
};

struct RtfColor {
    int red = 0, green = 0, blue = 0;
    bool automatic = true;
};

struct RtfPicture {
    enum Kind { Png, Jpeg, Emf, Wmf, Dib, Bitmap, Unknown };
    int pos = 0;
    Kind kind = Unknown;
    QByteArray data; // binary picture data
    int widthTwips = 0;
    int heightTwips = 0;
};

struct RtfTable {
    int startPos = 0;                // position of the table's first CellStart
    std::vector<int> rowCells;       // cells of each row, in order
    std::vector<int> cellRightTwips; // right edges of the first row's cells (\cellx)
};

// A field ("{\field{\*\fldinst ...}{\fldrslt ...}}"): its result takes the positions begin .. end-1.
struct RtfField {
    int begin = 0;
    int end = 0;
    QByteArray instruction; // the whole "{\*\fldinst ...}" group as read
};

// A group inside the body that takes no position and that the editor does not show (a footnote,
// an annotation, an index entry), kept as read so that a rewritten body carries it. It stood
// just before position pos.
struct RtfOpaque {
    int pos = 0;
    QByteArray bytes;
};

struct RtfFormatRun {
    int pos = 0; // first position the format applies to (until the next run)
    RtfCharFormat format;
};

struct RtfScan {
    bool isRtf = false;
    QString text;                                // one unit per position (see above)
    std::vector<int> paragraphStarts;            // first position of each paragraph (editor block)
    std::vector<std::pair<int, int>> hiddenRuns; // [begin, end) runs of hidden text
    std::vector<RtfMark> marks;                  // bookmark marks in document order
    QStringList problems;                        // what was malformed, for messages and tests

    // The document's header: the bytes from the start up to the end of the last group directly
    // under the root that closes before the first position (font and colour tables, style sheet,
    // information, page setup, the first section's headers and footers). -1 when there is none.
    // The font and colour tables' byte ranges are given when they are such groups.
    int headerEnd = -1;
    std::pair<int, int> fontTableBytes{-1, -1};
    std::pair<int, int> colorTableBytes{-1, -1};

    // With RtfScanner::Offsets: byte range of the item at each position (synthetic items such as
    // a table's start have an empty range), and where to insert at the document's end.
    std::vector<int> itemBegin, itemEnd;
    int endInsertOffset = 0;

    // With RtfScanner::Formatting:
    std::vector<RtfFont> fonts;
    std::vector<RtfColor> colors;
    int defaultFont = -1;
    std::vector<RtfFormatRun> runs;                // character formats by position
    std::vector<RtfParaFormat> paragraphs;         // one per paragraphStarts entry
    std::vector<std::vector<RtfTabStop>> tabLists; // tab-stop lists (entry 0 is empty)
    std::vector<RtfBorders> borderSets;            // paragraph borders (entry 0 has none)
    std::vector<RtfPicture> pictures;
    std::vector<RtfTable> tables;
    std::vector<RtfField> fields;   // in the order they open
    std::vector<RtfOpaque> opaques; // in document order

    int length() const { return int(text.size()); }
};

class RtfScanner
{
  public:
    // NoMarkNames: the marks are listed with their positions and bytes but without their names,
    // for a reader that needs only the text (a name costs an allocation per mark).
    enum Option { Offsets = 1, Formatting = 2, NoMarkNames = 4 };

    static constexpr char16_t ParagraphEnd = u'\u2029';
    static constexpr char16_t LineBreak = u'\u2028';
    static constexpr char16_t ObjectChar = u'\uFFFC';
    static constexpr char16_t CellStart = u'\uFDD0';
    static constexpr char16_t TableEnd = u'\uFDD1';

    // True when the bytes begin (after blanks) with "{\rtf".
    static bool looksLikeRtf(QByteArrayView bytes);

    // Scans a document; options is a combination of Option values.
    static RtfScan scan(QByteArrayView bytes, int options = 0);

    // True for the units that end an editor block (paragraph end, cell start, table end).
    static bool endsBlock(char16_t c) { return c == ParagraphEnd || c == CellStart || c == TableEnd; }
};

} // namespace corvanel
