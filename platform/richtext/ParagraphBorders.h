#pragma once
// Paragraph borders in the editor's document. A QTextBlockFormat has no borders of its own: a
// paragraph's borders are properties of its block format, drawn over the laid-out text by the
// editor and by the print (PaintParagraphBorders), and never take a position. The room they take
// (each side's lines and their space to the text) is added to the block's margins, so that the
// text stands inside its box; the margins a format holds are the paragraph's own plus that room
// (OwnMargins, SetOwnMargins).
//
// Widths and spaces are twips as RTF gives them (\brdrw of one line, \brsp); the document's
// lengths are pixels at 96 dots an inch (15 twips a pixel). A double border is two lines of the
// width with a gap of the width between them, a thick one a line of twice the width.

#include "platform/richtext/RtfScanner.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>

#include <array>

class QPainter;
class QTextBlockFormat;
class QTextDocument;

namespace corvanel
{

struct ParagraphBorder {
    RtfBorder::Style style = RtfBorder::None;
    int widthTwips = 0; // of one line; 0 for the thinnest line drawn
    int spaceTwips = 0; // between the line and the text
    QColor color;       // invalid: automatic (the text's colour)
    bool operator==(const ParagraphBorder &) const = default;

    // The width of one line, and of all the side's lines with their gaps, in pixels.
    double lineWidth() const;
    double thickness() const;
};

struct ParagraphBorders {
    std::array<ParagraphBorder, 4> sides{}; // by RtfBorders::Side: top, left, bottom, right
    bool any() const;
    bool operator==(const ParagraphBorders &) const = default;
};

// The borders a block format holds.
ParagraphBorders BordersOf(const QTextBlockFormat &format);
// Gives a block format new borders (none to take them off), keeping its own margins: the room of
// the old borders leaves the margins, the room of the new ones is added.
void SetBorders(QTextBlockFormat &format, const ParagraphBorders &borders);
// The room the format's borders take on each side, in pixels.
QMarginsF BorderRoom(const QTextBlockFormat &format);
// The paragraph's own margins (left, top, right, bottom; pixels): the format's less its borders' room.
QMarginsF OwnMargins(const QTextBlockFormat &format);
// Sets the paragraph's own margins; the borders' room is added to them.
void SetOwnMargins(QTextBlockFormat &format, const QMarginsF &margins);

// Draws the borders of the document's paragraphs that meet clip, in the coordinates of the
// document's layout; an automatic colour is drawn in text. Cheap when no paragraph has borders.
void PaintParagraphBorders(QPainter &painter, const QTextDocument &document, const QRectF &clip,
                           const QColor &text);

} // namespace corvanel
