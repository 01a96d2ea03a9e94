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
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstring>
#include <utility>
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
    // The number of bytes text() writes for a text (escapeText's, with objects left out).
    static qsizetype escapedSize(QStringView text);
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

    // Starts a paragraph with its format (writes \pard and the format words). The borders' colours
    // are this writer's colour numbers (see color()); four equal sides are written as \box.
    void paragraph(const RtfParaFormat &format, const std::vector<RtfTabStop> &tabs = {},
                   const RtfBorders &borders = {});
    // Character format of the text that follows; nothing is written when it does not change.
    void charFormat(const RtfCharFormat &format);
    // The number of a character format for the call below (the same for equal formats), so that
    // a caller that writes one format many times compares it once.
    int charFormatId(const RtfCharFormat &format);
    // Character format of the text that follows, by its number.
    void charFormat(int id);
    // Body text, escaped as escapeText does; object replacement characters (objects written by
    // their own calls, or not at all) are left out.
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

    // ---- rewriting the body of a read document under its own header
    // Call before writing the body. The read document's header bytes (RtfScan::headerEnd, with
    // its font table and, when it has one, its colour table) are kept byte for byte, its fonts
    // and colours keep their numbers and others are added after them.
    void continueDocument(const QByteArray &header, std::pair<int, int> fontTable,
                          std::pair<int, int> colorTable, const std::vector<RtfFont> &fonts,
                          const std::vector<RtfColor> &colors);

    // The whole document: header (the continued one, with the fonts and colours added since
    // appended to its tables, or a new one with its font and colour tables), then the body. The
    // writer is left empty.
    QByteArray finish();

    // Bytes written so far: a place in the body while it is written.
    qsizetype written() const { return m_body.size(); }
    // After finish: how far the bytes at a place given by written() moved in the finished document.
    qsizetype finishedShift() const { return m_finishedShift; }

    // The bytes of a document under construction. Bytes go straight into a buffer that grows by
    // doubling: appending a word costs a copy of its bytes and a bound check, no more.
    class Buffer
    {
      public:
        void reserve(qsizetype bytes);
        // Room for n more bytes at the end; commit says how many of them were written.
        char *room(qsizetype n)
        {
            if (n > m_capacity - m_size)
                grow(n);
            return m_data + m_size;
        }
        void commit(qsizetype n) { m_size += n; }
        void append(const char *bytes, qsizetype n)
        {
            if (n > 0) {
                std::memcpy(room(n), bytes, std::size_t(n));
                m_size += n;
            }
        }
        // A string literal: its length is known when compiled.
        template <std::size_t N> void append(const char (&word)[N]) { append(word, qsizetype(N - 1)); }
        void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
        void append(char c)
        {
            *room(1) = c;
            ++m_size;
        }
        void appendNumber(int n);
        qsizetype size() const { return m_size; }
        QByteArrayView view() const { return QByteArrayView(m_data, m_size); }
        // The bytes written, leaving the buffer empty.
        QByteArray take();

      private:
        void grow(qsizetype n);
        QByteArray m_bytes; // its size is the room; the first m_size bytes are written
        char *m_data = nullptr;
        qsizetype m_capacity = 0;
        qsizetype m_size = 0;
    };

  private:
    struct Font {
        int number;
        QString name;
    };
    QByteArray fontEntries(std::size_t from) const;
    QByteArray colorEntries(std::size_t from) const;
    void paragraphBorders(const RtfBorders &borders);
    // Closes the group of a raised or lowered run.
    void closeRun();

    Buffer m_body;
    std::vector<Font> m_fonts;
    std::size_t m_keptFonts = 0;  // fonts of a continued table
    std::size_t m_keptColors = 0; // colours of a continued table (entry 0 included)
    std::vector<int> m_colors;    // 0xRRGGBB, -1 for the automatic colour
    int m_currentFormat = 0;      // number of the character format written last, when m_formatKnown
    // The character formats by their numbers, with their words once written (a document has few).
    std::vector<std::pair<RtfCharFormat, QByteArray>> m_formatWords;
    bool m_formatKnown = false;
    bool m_runGroup = false; // a "{" of a raised or lowered run is open
    // A continued document: its header stands at the start of m_body.
    bool m_continued = false;
    qsizetype m_headerSize = 0;
    std::pair<int, int> m_fontTable, m_colorTable;
    qsizetype m_finishedShift = 0;
};

} // namespace corvanel
