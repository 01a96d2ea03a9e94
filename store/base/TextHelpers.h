#pragma once
// Text routines shared by every subsystem: fields, trimming, replacing, line-break encoding,
// word counting and the wildcard search of the retrieval windows.

#include <QString>
#include <QStringView>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvanel
{

// The N-th tab-separated field, counted from 1 (0 and 1 give the first); '' when the line has
// fewer fields.
QString GetTabField(const QString &line, int n);

// Removes leading and trailing blanks (the blank only; tabs stay).
QString TrimSpaces(const QString &text);
void TrimInPlace(QString &text);

// Replaces Old by New, searching again from the start after each replacement until none is
// left; when New contains Old only the first occurrence is replaced; an empty Old changes
// nothing. Exact comparison.
QString ReplaceText(const QString &text, const QString &oldText, const QString &newText);

// CR LF <-> character 134 for multi-line texts kept on one line.
QString EncodeLineBreaks(const QString &text);
QString DecodeLineBreaks(const QString &text);

QString BoolToTF(bool flag);
QString IfThenText(bool condition, const QString &whenTrue, const QString &whenFalse);

// A letter (accented letters included), "$" or a digit 0..9. Inline: word counts call it for
// every character of whole documents.
inline bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'0' && u <= u'9') || u == u'$' || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z');
    return c.isLetter();
}
// Number of runs of word characters; clean gets the text with line breaks and control
// characters blanked and outer blanks removed.
int CountWords(const QString &text, QString *clean = nullptr);
// The same count without a copy of the text.
int CountWords(QStringView text);

// True when Word occurs in Text as a whole word (no letter right before or after it).
bool ContainsWholeWord(const QString &word, const QString &text);

// Whole-text wildcard match: "*" any run, "?" any character, "#" a digit, "_" a blank,
// "[...]" a set (with "^" negation, "a-z" ranges and "\" escapes). Case counts.
bool MatchPattern(const QString &pattern, const QString &text);

// 1 when Text contains the search term (which may hold wildcards), else 0. Exact comparison;
// a caller that ignores case upper-cases both first.
int ContainsSearchTerm(const QString &text, const QString &term, bool wholeWord);

class CompiledPattern;

// What a thread keeps while it looks for one SearchTerm in many texts: the characters its pattern
// met so far and the buffers of one look. Belongs to one term.
struct SearchTermScratch {
    QString padded;
    QString span;
    std::vector<std::pair<qsizetype, qsizetype>> kept;
    std::vector<std::unordered_map<char16_t, std::vector<quint64>>> masks;
};

// A search term read once and looked for in many texts, with ContainsSearchTerm's answers. It does
// not change once made, so threads may share it, each with a scratch of its own.
class SearchTerm
{
  public:
    SearchTerm(const QString &term, bool wholeWord);
    ~SearchTerm();
    SearchTerm(SearchTerm &&) noexcept;
    SearchTerm &operator=(SearchTerm &&) noexcept;

    // The literal every text that holds the term holds ("" when the term matches nothing).
    const QString &core() const { return m_core; }
    // True when the text holds the term.
    bool in(QStringView text, SearchTermScratch &scratch) const;
    // The same for a text given with one blank before it and one after it.
    bool inPadded(QStringView padded, SearchTermScratch &scratch) const;

  private:
    QString m_term;
    QString m_core;      // the term itself when it holds no wildcard
    QString m_extension; // characters of the term other than letters and digits
    int m_before = 0;    // blanks ("_") the term asks for before its core, and after it
    int m_after = 0;
    bool m_wild = false;
    bool m_wholeWord = true;
    std::unique_ptr<CompiledPattern> m_pattern;
};

// The first place at or after `from` where needle stands in text, -1 when none (exact comparison).
qsizetype FindLiteral(QStringView text, QStringView needle, qsizetype from = 0);

// A value quoted in a message, cut to at most limit characters (an ellipsis marks the cut), so
// that a huge value read from a file cannot fill the message box.
QString CutForMessage(const QString &value, int limit = 200);

// Reads a cell range such as "A1:C20" into zero-based rows and columns.
bool ParseCellRange(const QString &range, int &firstRow, int &firstColumn, int &lastRow, int &lastColumn);

} // namespace corvanel
