#pragma once
// Find and replace over the documents of the cases, without any widget.
//
// The search in other cases is a read-only walk (CaseWalk: the table's filter and order, a
// read-only cursor, documents parsed on the worker pool); the table's record pointer does not
// move. Replace All changes each document that holds the text without removing any coding (see
// ReplaceAllInDocument); each changed document is stored with one post of its record.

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

// Replaces every occurrence of needle from position from on in a document, all in one undo step;
// returns the number of replacements. An empty needle replaces nothing. No coding goes: one whose
// text lies wholly in a replaced occurrence goes around the new text; one that reaches out of it
// keeps the text outside (its mark inside moves to the edge of the new text on its own side).
int ReplaceAllInDocument(RichDocument &doc, int from, const QString &needle, const QString &replacement,
                         FindOptions options);

struct ReplaceAllResult {
    int replacements = 0;
    int cases = 0; // cases whose document was changed (and stored)
    QString error; // the failure that stopped the replacements ('' when none)
};

// The shown document of record fromRec, when Replace All starts in it: its replacements start at
// from, and replaceAndStore makes them (in the editor) and stores the document, returning their
// number; it throws when the document cannot be stored, after taking its replacements back.
struct ShownDocumentReplace {
    int from = 0;
    std::function<int()> replaceAndStore;
};

// Replace All over the cases: the shown document (when given) from its position on, then every
// later case in the table's order whose document of field holds the text; each changed document
// is stored with one post of its record. The table is left on the record it was on.
//
// One recoverable operation: before any document changes, the plan (the text, its replacement,
// the options, and for each record to change the position its replacements start from and a
// digest of its stored document) is written whole to the journal beside the table; it goes once
// the operation has ended. A kill leaves it, and FinishInterruptedReplace carries out the
// replacements of every planned record whose document is still the one planned. A failure that
// stops the operation (a full disk) ends it there: the result tells how many cases were changed
// before it, and the journal goes (the cases after it stay as they were). A journal that cannot
// be written stops the operation before anything changes.
ReplaceAllResult ReplaceInOtherCases(DbfTable &table, int field, int fromRec, const QString &needle,
                                     const QString &replacement, FindOptions options,
                                     const std::function<bool()> &stop = {},
                                     const ShownDocumentReplace *shown = nullptr);

// The journal of a Replace All over the cases of a table: "<base name>.RPL" beside it.
QString ReplaceJournalPath(const QString &tablePath);
// Finishes a Replace All that a kill interrupted (see ReplaceInOtherCases), on the open table:
// '' when there was none; otherwise what was done, or why it could not be finished (finished
// false; the journal then stays for the next time).
QString FinishInterruptedReplace(DbfTable &table, bool *finished = nullptr);
// Test hook: called after the journal is written and after each document is stored.
void SetReplaceStepHook(std::function<void()> hook);

} // namespace corvanel
