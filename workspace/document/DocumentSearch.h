#pragma once
// Find and replace over the documents of the cases, without any widget.
//
// The search in other cases is a read-only walk (CaseWalk: the table's filter and order, a
// read-only cursor, documents parsed on the worker pool); the table's record pointer does not
// move. Replace All over the cases changes each document that holds the text through the
// document's mark guard (RichDocument), so a coding whose start or end is replaced goes whole and
// every other coding keeps its text; each changed document is stored with one post of its record.

#include "platform/richtext/BookmarkDoc.h"

#include <QString>

#include <functional>

namespace corvanel
{

class DbfTable;
class RichDocument;

// The escapes of a search or replacement text: "^t" becomes a tab, then "^p" a line break (a
// line feed), everywhere in the text.
QString ExpandSearchEscapes(const QString &text);

struct CaseFindResult {
    int recNo = 0;
    int start = -1; // position of the match in the case's document
    int length = 0;
    bool found() const { return start >= 0; }
};

// The first match in the cases after record fromRec (down) or the nearest case before it (up),
// in the order the table shows them, each document searched from its start. field is the
// document field; stop, when given, ends the walk early (nothing found).
CaseFindResult FindInOtherCases(DbfTable &table, int field, int fromRec, const QString &needle,
                                FindOptions options, bool down, const std::function<bool()> &stop = {});

// Replaces every occurrence of needle from position from on in a document through the mark guard,
// all in one undo step; returns the number of replacements. An empty needle replaces nothing.
int ReplaceAllInDocument(RichDocument &doc, int from, const QString &needle, const QString &replacement,
                         FindOptions options);

struct ReplaceAllResult {
    int replacements = 0;
    int cases = 0; // cases whose document was changed
};

// Replace All over the cases after record fromRec, in the table's order: every document of field
// that holds the text is changed and posted. The table is left on the record it was on.
ReplaceAllResult ReplaceInOtherCases(DbfTable &table, int field, int fromRec, const QString &needle,
                                     const QString &replacement, FindOptions options,
                                     const std::function<bool()> &stop = {});

} // namespace corvanel
