#pragma once
// Writes RTF: whole documents from plain text, escaped text and bookmark groups for patches,
// and (through a small builder) the documents the editor saves.
//
// Output is 7-bit RTF that other word processors read: characters outside ASCII are written as
// \uN with their cp1252 byte (or "?") as the fallback, as LibreOffice writes them, so readers
// that decode bytes by another code page still see the same text; bookmarks as
// {\*\bkmkstart name} and {\*\bkmkend name} (with a \uc1 of their own when the name needs \u).

#include "platform/richtext/RtfScanner.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace corvanel
{

class RtfWriter
{
  public:
    // ---- one-shot helpers
    // Text escaped for the body of an RTF group: "\", "{", "}" escaped, characters above 127 as
    // \uN followed by their cp1252 byte \'xx or "?",
    // tabs as \tab, U+2028 as \line, U+2029 as \par. Other control characters are dropped.
    static QByteArray escapeText(QStringView text);
    // "{\*\bkmkstart name}" and "{\*\bkmkend name}".
    static QByteArray bookmarkGroup(const QString &name, bool start);
    // A whole document from plain text: each line (ended by CR LF, LF or CR) becomes a paragraph,
    // so the document has the same positions as the plain text read as a document.
    static QByteArray fromPlainText(const QString &text);
    // The form of imported document text: every " /p/ " (blank, "/p/", blank) ends a paragraph.
    static QByteArray fromImportedText(const QString &text);

    // ---- builder for whole documents
    RtfWriter();
    // Room for a body of about this many bytes (a document written again grows its buffer once).
    void reserve(qsizetype bytes) { m_body.reserve(bytes); }

    // Font number of a family (added to the font table on first use).
    int font(const QString &family);
    // The same, keeping the read font number when that font is of this family (a document may
    // hold one family under several character sets).
    int font(const QString &family, int readNumber);
    // Colour-table index of a colour (added on first use); index 0 is the automatic colour.
    int color(int red, int green, int blue);

    // Starts a paragraph with its format (writes \pard and the format words).
    void paragraph(const RtfParaFormat &format, const std::vector<RtfTabStop> &tabs = {});
    // Character format of the text that follows; nothing is written when it does not change.
    void charFormat(const RtfCharFormat &format);
    void text(QStringView text);
    void paragraphEnd();
    // Bytes written as they are (a group kept from the read document).
    void raw(const QByteArray &bytes);
    // A field: its instruction group as read, then the result up to fieldEnd.
    void fieldStart(const QByteArray &instruction);
    void fieldEnd();
    void mark(const QString &name, bool start);
    void picture(RtfPicture::Kind kind, const QByteArray &data, int widthTwips, int heightTwips);
    // Table rows: rowStart before the row's first cell paragraph, cellEnd after each cell's last
    // paragraph, rowEnd after the last cell.
    void rowStart(const std::vector<int> &cellRightTwips);
    void cellEnd();
    void rowEnd();

    // The whole document: header, font and colour tables, body.
    QByteArray finish() const;

    // ---- rewriting the body of a read document under its own header
    // Continues a read document's font and colour tables: its fonts and colours keep their
    // numbers, others are added after them.
    void continueTables(const std::vector<RtfFont> &fonts, const std::vector<RtfColor> &colors);
    // The read document's header bytes (RtfScan::headerEnd, with its font table and, when it has
    // one, its colour table) kept byte for byte, with the fonts and colours added since
    // continueTables appended to its tables, followed by the body.
    QByteArray finishUnder(const QByteArray &header, std::pair<int, int> fontTable,
                           std::pair<int, int> colorTable) const;

  private:
    struct Font {
        int number;
        QString name;
    };
    QByteArray fontEntries(std::size_t from) const;
    QByteArray colorEntries(std::size_t from) const;
    // Closes the group of a raised or lowered run.
    void closeRun();

    QByteArray m_body;
    std::vector<Font> m_fonts;
    std::size_t m_keptFonts = 0;  // fonts of a continued table
    std::size_t m_keptColors = 0; // colours of a continued table (entry 0 included)
    std::vector<int> m_colors;    // 0xRRGGBB, -1 for the automatic colour
    RtfCharFormat m_current;
    bool m_formatKnown = false;
    bool m_runGroup = false; // a "{" of a raised or lowered run is open
};

} // namespace corvanel
