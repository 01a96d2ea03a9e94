#pragma once
// Text routines shared by every subsystem: fields, trimming, replacing, line-break encoding,
// word counting and the wildcard search of the retrieval windows.

#include <QString>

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

// A value quoted in a message, cut to at most limit characters (an ellipsis marks the cut), so
// that a huge value read from a file cannot fill the message box.
QString CutForMessage(const QString &value, int limit = 200);

// Reads a cell range such as "A1:C20" into zero-based rows and columns.
bool ParseCellRange(const QString &range, int &firstRow, int &firstColumn, int &lastRow, int &lastColumn);

} // namespace corvanel
