#pragma once
// The text retrieval engine: finds the documents, paragraphs, sentences or coded segments whose
// text satisfies a Boolean search expression such as "(power OR conflict) AND NOT war", in the
// chosen document variables of every case the filter passes. No widget: documents are read with
// the RTF scanner (with BookmarkDoc for coded segments), the cases with a CaseWalk; the retrieval
// window shows the hits.
//
// The expression is parsed here into a tree (NOT binds tighter than AND, AND tighter than OR,
// parentheses group; operators in any letter case); its leaves are terms matched as
// ContainsSearchTerm matches them. A search reads its terms once; each unit's text is copied once
// (upper-cased on the way unless the search is case sensitive) and a term is looked for only while
// the expression's value depends on it. The user's text never reaches the table's expression
// language.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace corvanel
{

class DbfTable;

// Limits of a search expression: deeper parentheses and longer terms are refused with a message.
inline constexpr int MaxSearchNesting = 100;
inline constexpr int MaxSearchTermLength = 1000;

class SearchExpression
{
  public:
    // Parses an expression. Unless caseSensitive, the expression (and later every text) is
    // upper-cased. Returns 0 when the expression is well formed; otherwise a 1-based position
    // (the expression's length for a missing closing parenthesis) and errorMessage() tells why.
    int parse(const QString &expression, bool caseSensitive);
    bool isValid() const { return m_root >= 0; }
    QString errorMessage() const { return m_error; }

    // The terms in order of appearance, a repeated term each time (the list the counts go to).
    const QStringList &terms() const { return m_terms; }
    bool caseSensitive() const { return m_caseSensitive; }

    // Counts the terms in a unit's text: found[i] for terms()[i]. Returns "Nb hits", the number of
    // listed terms found, and sets matched to the expression's value.
    int match(const QString &text, bool wholeWord, bool &matched) const;
    // The expression's value for the given findings (one per listed term).
    bool evaluate(const std::vector<char> &found) const;
    // Findings of one text (one per listed term).
    std::vector<char> findTerms(const QString &text, bool wholeWord) const;

    // Index of the first listed term with the same text as term i (i itself for a first one).
    int firstOfTerm(int i) const { return m_distinct[std::size_t(i)]; }
    // The expression's value where termFound(i) tells whether listed term i was found; a term is
    // asked for only while the value depends on it.
    template <typename TermFound> bool evaluateWith(TermFound &&termFound) const
    {
        return m_root >= 0 && evalWith(m_root, termFound);
    }

  private:
    enum Kind { Term, Not, And, Or };
    struct Node {
        Kind kind;
        int term = -1; // index into m_terms
        int left = -1, right = -1;
    };
    struct Token {
        enum Type { Word, And, Or, Not, Open, Close } type;
        QString text;
        int pos; // 1-based
    };
    int parseOr(const std::vector<Token> &tokens, std::size_t &i);
    int parseAnd(const std::vector<Token> &tokens, std::size_t &i);
    int parseNot(const std::vector<Token> &tokens, std::size_t &i);
    template <typename TermFound> bool evalWith(int node, TermFound &termFound) const;
    int fail(const QString &message, int pos);

    QStringList m_terms;
    std::vector<int> m_distinct; // for each listed term, the index of its first occurrence
    std::vector<Node> m_nodes;
    int m_root = -1;
    bool m_caseSensitive = false;
    QString m_error;
    int m_errorPos = 0;
};

template <typename TermFound> bool SearchExpression::evalWith(int node, TermFound &termFound) const
{
    // Long chains (a AND b AND c ..., NOT NOT ...) grow to the left: they are followed in a
    // loop, and only right operands (bounded by the nesting limit) recurse.
    bool negate = false;
    for (;;) {
        const Node &n = m_nodes[std::size_t(node)];
        switch (n.kind) {
        case Term:
            return bool(termFound(n.term)) != negate;
        case Not:
            negate = !negate;
            node = n.left;
            continue;
        case And:
        case Or: {
            // The value of the whole is decided by the right operand unless the left one
            // decides it first; the left chain is evaluated by the loop.
            const bool right = evalWith(n.right, termFound);
            if (n.kind == And && !right)
                return negate;
            if (n.kind == Or && right)
                return !negate;
            node = n.left;
            continue;
        }
        }
        return negate;
    }
}

// A sentence end at a 1-based position of a text: ".", "!" or "?" after the third character,
// at the text's end, before a line feed or carriage return, or before a blank when the first
// letter after it (found before the text's last character) is an upper-case letter.
bool IsSentenceEnd(const QString &text, int pos);
// Cuts the first sentence off rest (which is left trimmed of blanks); the sentence's offset in
// rest before the cut is always 0.
QString NextSentence(QString &rest);

enum class SearchUnit { Documents = 0, Paragraphs = 1, Sentences = 2, CodedSegments = 3 };

// The visible column headers of a unit's hit grid (the hidden key column not included).
QStringList TextRetrievalColumns(SearchUnit unit);
// "Text Retrieval - 4 hits found in 120 cases".
QString TextRetrievalCaption(int hits, int records);

struct TextCriteria {
    SearchUnit unit = SearchUnit::Paragraphs;
    bool wholeWord = true;
    bool allCodes = true; // coded segments: every code, or only these
    QStringList codes;    // compared without case
    QString userRights = QStringLiteral("11111111111111111111");
    QString coderName = QStringLiteral("None");
};

struct TextHit {
    int recNo = 0;
    int field = -1;    // document variable (field index); -1 for the Documents unit
    int slot = 0;      // index of the variable in the walk's list
    int paragraph = 0; // 1-based (paragraphs, sentences)
    int sentence = 0;  // sentence number of the search (sentences)
    int offset = 0;    // sentences: positions from the paragraph's start to the sentence
    int length = 0;    // sentences: positions the sentence covers
    int start = 0;     // position of the unit in the document (paragraphs, sentences, segments)
    QString bookmark;  // coded segments
    QString code;      // coded segments ("Segment")
    int nbHits = 0;
    QString text; // line breaks and control characters as blanks, trimmed
};

// The hit key of the hidden grid column, fields separated by tabs:
//   Documents: record; Paragraphs: record, variable, paragraph; Sentence: record, variable,
//   paragraph, offset, length; Coded segments: record, variable, bookmark.
QString TextHitKey(const TextHit &hit, SearchUnit unit, const QString &variable);

// The hits of one document (not for the Documents unit, which combines a case's documents):
// units in document order; sentences numbered from 1 within the document.
std::vector<TextHit> SearchDocument(const QByteArray &document, const SearchExpression &expression,
                                    const TextCriteria &criteria, int *sentenceCount = nullptr);

class TextRetrieval
{
  public:
    // Walks the cases of the table's filter in its order and hands every hit to sink in record
    // order. The Documents unit searches each document's plain text and decides once per case on
    // the findings of all its checked variables. Throws CaseWalkStopped when the table changes
    // under the walk. Returns the number of hits.
    static int run(DbfTable &table, const QList<int> &documentFields, const SearchExpression &expression,
                   const TextCriteria &criteria, const std::function<void(TextHit &&)> &sink, int threads = 0,
                   const std::function<void(int, int)> &progress = {});
};

} // namespace corvanel
