#include "workspace/retrieval/TextRetrieval.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "store/base/TextHelpers.h"
#include "workspace/retrieval/CodingRetrieval.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace corvanel
{

namespace
{

bool isDelimiter(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',');
}

} // namespace

// ---------------------------------------------------------------- the expression

int SearchExpression::fail(const QString &message, int pos)
{
    m_error = message;
    m_errorPos = pos;
    m_root = -1;
    return pos;
}

int SearchExpression::parse(const QString &expression, bool caseSensitive)
{
    m_terms.clear();
    m_distinct.clear();
    m_nodes.clear();
    m_root = -1;
    m_error.clear();
    m_errorPos = 0;
    m_caseSensitive = caseSensitive;
    const QString text = caseSensitive ? expression : expression.toUpper();

    // Tokens, and the depth of the parentheses checked first.
    std::vector<Token> tokens;
    QString word;
    int wordPos = 0;
    int depth = 0;
    bool tooLong = false;
    const auto endWord = [&] {
        const QString w = TrimSpaces(word);
        word.clear();
        if (w.isEmpty())
            return;
        if (w.size() > MaxSearchTermLength) {
            if (!tooLong)
                fail(QCoreApplication::translate("TextRetrieval",
                                                 "The search term at %1 is longer than %2 characters.")
                         .arg(wordPos)
                         .arg(MaxSearchTermLength),
                     wordPos);
            tooLong = true;
            return;
        }
        const QString upper = w.toUpper();
        Token t{Token::Word, w, wordPos};
        if (upper == QLatin1String("AND"))
            t.type = Token::And;
        else if (upper == QLatin1String("OR"))
            t.type = Token::Or;
        else if (upper == QLatin1String("NOT"))
            t.type = Token::Not;
        tokens.push_back(t);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDelimiter(c)) {
            endWord();
            if (tooLong)
                return m_errorPos;
            if (c == QLatin1Char('(')) {
                if (++depth > MaxSearchNesting)
                    return fail(QCoreApplication::translate("TextRetrieval",
                                                            "Too many nested parentheses at %1 (at most %2)")
                                    .arg(i + 1)
                                    .arg(MaxSearchNesting),
                                int(i) + 1);
                tokens.push_back({Token::Open, QStringLiteral("("), int(i) + 1});
            } else if (c == QLatin1Char(')')) {
                if (--depth < 0)
                    return fail(QCoreApplication::translate("TextRetrieval", "Missing open parenthesis at ") +
                                    QString::number(i + 1),
                                int(i) + 1);
                tokens.push_back({Token::Close, QStringLiteral(")"), int(i) + 1});
            }
        } else {
            if (word.isEmpty())
                wordPos = int(i) + 1;
            word.append(c);
        }
    }
    endWord();
    if (tooLong)
        return m_errorPos;
    if (depth > 0)
        return fail(QCoreApplication::translate("TextRetrieval", "Missing closing parenthesis"),
                    int(text.size()));
    if (tokens.empty())
        return fail(QCoreApplication::translate("TextRetrieval", "The search expression is empty."), 1);

    std::size_t i = 0;
    const int root = parseOr(tokens, i);
    if (root < 0)
        return m_errorPos;
    if (i < tokens.size())
        return fail(QCoreApplication::translate("TextRetrieval", "Missing operator before \"%1\"")
                        .arg(tokens[i].text),
                    tokens[i].pos);
    m_root = root;
    m_distinct.resize(std::size_t(m_terms.size()));
    QHash<QString, int> firstOf;
    for (qsizetype t = 0; t < m_terms.size(); ++t) {
        const auto it = firstOf.constFind(m_terms[t]);
        if (it != firstOf.cend()) {
            m_distinct[std::size_t(t)] = it.value();
        } else {
            firstOf.insert(m_terms[t], int(t));
            m_distinct[std::size_t(t)] = int(t);
        }
    }
    return 0;
}

int SearchExpression::parseOr(const std::vector<Token> &tokens, std::size_t &i)
{
    int left = parseAnd(tokens, i);
    while (left >= 0 && i < tokens.size() && tokens[i].type == Token::Or) {
        ++i;
        const int right = parseAnd(tokens, i);
        if (right < 0)
            return -1;
        m_nodes.push_back({Or, -1, left, right});
        left = int(m_nodes.size()) - 1;
    }
    return left;
}

int SearchExpression::parseAnd(const std::vector<Token> &tokens, std::size_t &i)
{
    int left = parseNot(tokens, i);
    while (left >= 0 && i < tokens.size() && tokens[i].type == Token::And) {
        ++i;
        const int right = parseNot(tokens, i);
        if (right < 0)
            return -1;
        m_nodes.push_back({And, -1, left, right});
        left = int(m_nodes.size()) - 1;
    }
    return left;
}

int SearchExpression::parseNot(const std::vector<Token> &tokens, std::size_t &i)
{
    if (i >= tokens.size()) {
        const Token &last = tokens.back();
        fail(QCoreApplication::translate("TextRetrieval", "Missing search term after \"%1\"").arg(last.text),
             last.pos);
        return -1;
    }
    const Token &t = tokens[i];
    switch (t.type) {
    case Token::Not: {
        // A run of NOTs is read in a loop, so that its length cannot exhaust the stack.
        int nots = 0;
        while (i < tokens.size() && tokens[i].type == Token::Not) {
            ++nots;
            ++i;
        }
        int operand = parseNot(tokens, i);
        if (operand < 0)
            return -1;
        for (; nots > 0; --nots) {
            m_nodes.push_back({Not, -1, operand, -1});
            operand = int(m_nodes.size()) - 1;
        }
        return operand;
    }
    case Token::Word:
        ++i;
        m_terms.append(t.text);
        m_nodes.push_back({Term, int(m_terms.size()) - 1, -1, -1});
        return int(m_nodes.size()) - 1;
    case Token::Open: {
        ++i;
        if (i < tokens.size() && tokens[i].type == Token::Close) {
            fail(QCoreApplication::translate("TextRetrieval", "Empty parentheses at %1").arg(t.pos), t.pos);
            return -1;
        }
        const int inner = parseOr(tokens, i);
        if (inner < 0)
            return -1;
        if (i >= tokens.size() || tokens[i].type != Token::Close) {
            // Parentheses balance, so something stands between the group and its closing one.
            fail(QCoreApplication::translate("TextRetrieval", "Missing operator before \"%1\"")
                     .arg(tokens[i].text),
                 tokens[i].pos);
            return -1;
        }
        ++i;
        return inner;
    }
    case Token::Close:
    case Token::And:
    case Token::Or:
        if (i == 0)
            fail(
                QCoreApplication::translate("TextRetrieval", "Missing search term before \"%1\"").arg(t.text),
                t.pos);
        else
            fail(QCoreApplication::translate("TextRetrieval", "Missing search term after \"%1\"")
                     .arg(tokens[i - 1].text),
                 t.pos);
        return -1;
    }
    return -1;
}

bool SearchExpression::eval(int node, const std::vector<char> &found) const
{
    // Long chains (a AND b AND c ..., NOT NOT ...) grow to the left: they are followed in a
    // loop, and only right operands (bounded by the nesting limit) recurse.
    bool negate = false;
    for (;;) {
        const Node &n = m_nodes[std::size_t(node)];
        switch (n.kind) {
        case Term:
            return (found[std::size_t(n.term)] != 0) != negate;
        case Not:
            negate = !negate;
            node = n.left;
            continue;
        case And:
        case Or: {
            // The value of the whole is decided by the right operand unless the left one
            // decides it first; the left chain is evaluated by the loop.
            const bool right = eval(n.right, found);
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

bool SearchExpression::evaluate(const std::vector<char> &found) const
{
    return m_root >= 0 && eval(m_root, found);
}

std::vector<char> SearchExpression::findTerms(const QString &text, bool wholeWord) const
{
    const QString subject = m_caseSensitive ? text : text.toUpper();
    std::vector<char> found(std::size_t(m_terms.size()), 0);
    for (std::size_t t = 0; t < found.size(); ++t) {
        const int first = m_distinct[t];
        found[t] = first < int(t) ? found[std::size_t(first)]
                                  : char(ContainsSearchTerm(subject, m_terms[qsizetype(t)], wholeWord) > 0);
    }
    return found;
}

int SearchExpression::match(const QString &text, bool wholeWord, bool &matched) const
{
    const std::vector<char> found = findTerms(text, wholeWord);
    matched = evaluate(found);
    int n = 0;
    for (char f : found)
        n += f ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- sentences

bool IsSentenceEnd(const QString &text, int pos)
{
    const int len = int(text.size());
    if (pos <= 3 || pos > len)
        return false;
    const QChar c = text[pos - 1];
    if (c != QLatin1Char('.') && c != QLatin1Char('!') && c != QLatin1Char('?'))
        return false;
    if (pos == len)
        return true;
    const QChar next = text[pos];
    if (next == QLatin1Char('\n') || next == QLatin1Char('\r'))
        return true;
    if (next != QLatin1Char(' '))
        return false;
    for (int q = pos + 1; q < len - 1; ++q) // 0-based, before the last character
        if (text[q].isLetter())
            return text[q] == text[q].toUpper();
    return false;
}

namespace
{

// The length of the first sentence of text (the whole text when none ends earlier).
int firstSentenceLength(const QString &text)
{
    const int len = int(text.size());
    for (int p = 1; p < len; ++p)
        if (IsSentenceEnd(text, p))
            return p;
    return len;
}

// The sentences of one paragraph, cut as NextSentence cuts them but in one pass: the rule's look
// ahead for the next letter is answered from a table built once, and the rest is never copied.
class SentenceCutter
{
  public:
    explicit SentenceCutter(const QString &text)
        : m_text(text), m_nextLetter(std::size_t(text.size()) + 1, -1)
    {
        // nextLetter[i]: the first letter at or after i and before the text's last character.
        const int len = int(text.size());
        for (int q = len - 2; q >= 0; --q)
            m_nextLetter[std::size_t(q)] = text[q].isLetter() ? q : m_nextLetter[std::size_t(q) + 1];
    }

    // The length of the first sentence of the rest that starts at index at (IsSentenceEnd on
    // text.mid(at), whose end is the text's end).
    int sentenceLength(int at) const
    {
        const int len = int(m_text.size());
        const int restLength = len - at;
        for (int p = 4; p < restLength; ++p) { // IsSentenceEnd needs pos > 3
            const QChar c = m_text[at + p - 1];
            if (c != QLatin1Char('.') && c != QLatin1Char('!') && c != QLatin1Char('?'))
                continue;
            const QChar next = m_text[at + p];
            if (next == QLatin1Char('\n') || next == QLatin1Char('\r'))
                return p;
            if (next != QLatin1Char(' '))
                continue;
            const int q = at + p + 1 <= len - 2 ? m_nextLetter[std::size_t(at + p + 1)] : -1;
            if (q >= 0 && m_text[q] == m_text[q].toUpper())
                return p;
        }
        return restLength;
    }

    int blanksFrom(int at) const
    {
        int n = 0;
        while (at + n < m_text.size() && m_text[at + n] == QLatin1Char(' '))
            ++n;
        return n;
    }

  private:
    const QString &m_text;
    std::vector<int> m_nextLetter;
};

} // namespace

QString NextSentence(QString &rest)
{
    const int p = firstSentenceLength(rest);
    if (p >= rest.size()) {
        const QString sentence = rest;
        rest.clear();
        return sentence;
    }
    const QString sentence = rest.left(p);
    rest = TrimSpaces(rest.mid(p));
    return sentence;
}

// ---------------------------------------------------------------- units

QStringList TextRetrievalColumns(SearchUnit unit)
{
    const QString caseNo = QCoreApplication::translate("TextRetrieval", "Case #"),
                  caseDesc = QCoreApplication::translate("TextRetrieval", "Case"),
                  variable = QCoreApplication::translate("TextRetrieval", "Variable"),
                  hits = QCoreApplication::translate("TextRetrieval", "Nb hits"),
                  text = QCoreApplication::translate("TextRetrieval", "Text");
    switch (unit) {
    case SearchUnit::Documents:
        return {caseNo, caseDesc, hits};
    case SearchUnit::Paragraphs:
        return {caseNo, caseDesc, variable, QCoreApplication::translate("TextRetrieval", "Paragraph"),
                hits,   text};
    case SearchUnit::Sentences:
        return {caseNo, caseDesc, variable, QCoreApplication::translate("TextRetrieval", "Sentence"),
                hits,   text};
    case SearchUnit::CodedSegments:
        return {caseNo, caseDesc, variable, QCoreApplication::translate("TextRetrieval", "Segment"),
                hits,   text};
    }
    return {};
}

QString TextRetrievalCaption(int hits, int records)
{
    return QCoreApplication::translate("TextRetrieval", "Text Retrieval - ") + QString::number(hits) +
           QCoreApplication::translate("TextRetrieval", " hits found in ") + QString::number(records) +
           QCoreApplication::translate("TextRetrieval", " cases");
}

QString TextHitKey(const TextHit &hit, SearchUnit unit, const QString &variable)
{
    const QString rec = QString::number(hit.recNo);
    const QChar tab(QLatin1Char('\t'));
    switch (unit) {
    case SearchUnit::Documents:
        return rec;
    case SearchUnit::Paragraphs:
        return rec + tab + variable + tab + QString::number(hit.paragraph);
    case SearchUnit::Sentences:
        return rec + tab + variable + tab + QString::number(hit.paragraph) + tab +
               QString::number(hit.offset) + tab + QString::number(hit.length);
    case SearchUnit::CodedSegments:
        return rec + tab + variable + tab + hit.bookmark;
    }
    return rec;
}

namespace
{

// A paragraph's plain text (marks left out, a line break as a line feed) and the position of
// each of its characters.
void paragraphPlain(const BookmarkDoc &doc, int index, QString &text, std::vector<int> &positions)
{
    text.clear();
    positions.clear();
    const int start = doc.paragraphStart(index);
    const int length = doc.paragraphLength(index);
    const QString &units = doc.positionText();
    for (int p = start; p < start + length; ++p) {
        const QChar c = units[p];
        if (c == QChar(RtfScanner::ObjectChar))
            continue;
        text.append(c == QChar(RtfScanner::LineBreak) ? QChar(QLatin1Char('\n')) : c);
        positions.push_back(p);
    }
}

void addHit(std::vector<TextHit> &hits, TextHit &&hit, const QString &text)
{
    CountWords(text, &hit.text);
    hits.push_back(std::move(hit));
}

} // namespace

std::vector<TextHit> SearchDocument(const QByteArray &document, const SearchExpression &expression,
                                    const TextCriteria &criteria, int *sentenceCount)
{
    std::vector<TextHit> hits;
    int sentences = 0;
    const BookmarkDoc doc(document);
    switch (criteria.unit) {
    case SearchUnit::Documents: {
        bool matched = false;
        TextHit hit;
        hit.nbHits = expression.match(doc.plainText(), criteria.wholeWord, matched);
        if (matched)
            hits.push_back(std::move(hit));
        break;
    }
    case SearchUnit::Paragraphs:
        for (int p = 0; p < doc.paragraphCount(); ++p) {
            const QString text = doc.paragraphText(p);
            bool matched = false;
            const int n = expression.match(text, criteria.wholeWord, matched);
            if (!matched)
                continue;
            TextHit hit;
            hit.paragraph = p + 1;
            hit.start = doc.paragraphStart(p);
            hit.length = doc.paragraphLength(p);
            hit.nbHits = n;
            addHit(hits, std::move(hit), text);
        }
        break;
    case SearchUnit::Sentences: {
        QString text;
        std::vector<int> positions;
        for (int p = 0; p < doc.paragraphCount(); ++p) {
            paragraphPlain(doc, p, text, positions);
            const int paraStart = doc.paragraphStart(p);
            // The first sentence is cut from the whole paragraph; every later rest is trimmed of
            // blanks at both ends, so its cutter works on the paragraph without its trailing blanks.
            int trimmedSize = int(text.size());
            while (trimmedSize > 0 && text[trimmedSize - 1] == QLatin1Char(' '))
                --trimmedSize;
            const QString trimmedText = text.left(trimmedSize); // the cutters keep a reference
            const SentenceCutter whole(text);
            const SentenceCutter trimmed(trimmedText);
            int at = 0;                 // index in text of the rest
            int end = int(text.size()); // end of the rest
            bool first = true;
            while (at < end) {
                const int len = first ? whole.sentenceLength(at) : trimmed.sentenceLength(at);
                first = false;
                const QString sentence = text.mid(at, len);
                const int sentenceAt = at;
                at += len;
                if (at < end) {
                    at += whole.blanksFrom(at);
                    end = std::max(at, trimmedSize);
                }
                ++sentences;
                if (sentence.size() <= 2)
                    continue;
                bool matched = false;
                const int n = expression.match(sentence, criteria.wholeWord, matched);
                if (!matched)
                    continue;
                TextHit hit;
                hit.paragraph = p + 1;
                hit.sentence = sentences;
                hit.start = positions[std::size_t(sentenceAt)];
                hit.offset = hit.start - paraStart;
                hit.length = positions[std::size_t(sentenceAt + len - 1)] + 1 - hit.start;
                hit.nbHits = n;
                addHit(hits, std::move(hit), sentence);
            }
        }
        break;
    }
    case SearchUnit::CodedSegments: {
        QSet<QString> codes;
        for (const QString &c : criteria.codes)
            codes.insert(c.toUpper());
        const QStringList names =
            FilterCodingsByRights(doc.bookmarkNames(), criteria.userRights, criteria.coderName);
        for (const QString &name : names) {
            if (!IsCodingName(name))
                continue;
            const QString code = ParseCodingName(name).code;
            if (!criteria.allCodes && !codes.contains(code.toUpper()))
                continue;
            const QString text = doc.bookmarkText(name);
            bool matched = false;
            const int n = expression.match(text, criteria.wholeWord, matched);
            if (!matched)
                continue;
            TextHit hit;
            hit.bookmark = name;
            hit.code = code;
            const auto r = doc.bookmark(name);
            hit.start = r->innerStart();
            hit.length = r->innerLength();
            hit.nbHits = n;
            addHit(hits, std::move(hit), text);
        }
        break;
    }
    }
    if (sentenceCount)
        *sentenceCount = sentences;
    return hits;
}

int TextRetrieval::run(DbfTable &table, const QList<int> &documentFields, const SearchExpression &expression,
                       const TextCriteria &criteria, const std::function<void(TextHit &&)> &sink, int threads,
                       const std::function<void(int, int)> &progress)
{
    CaseWalk walk(table);
    walk.setFields(documentFields);
    walk.setThreads(threads);
    if (progress)
        walk.setProgress(progress);
    int count = 0;
    struct Result {
        std::vector<TextHit> hits;
        std::vector<char> found; // the Documents unit
        int sentences = 0;
    };
    if (criteria.unit == SearchUnit::Documents) {
        // The findings of all the case's documents decide once per case.
        int caseRec = 0;
        std::vector<char> found;
        const auto decide = [&] {
            if (caseRec == 0)
                return;
            if (expression.evaluate(found)) {
                TextHit hit;
                hit.recNo = caseRec;
                for (char f : found)
                    hit.nbHits += f ? 1 : 0;
                ++count;
                sink(std::move(hit));
            }
            caseRec = 0;
        };
        walk.runParallel<std::vector<char>>(
            [&](const CaseDocument &d) {
                return expression.findTerms(BookmarkDoc(d.bytes).plainText(), criteria.wholeWord);
            },
            [&](const CaseDocument &d, std::vector<char> &f) {
                if (d.recNo != caseRec) {
                    decide();
                    caseRec = d.recNo;
                    found.assign(f.size(), 0);
                }
                for (std::size_t i = 0; i < f.size(); ++i)
                    found[i] = char(found[i] | f[i]);
            });
        decide();
        return count;
    }
    int sentenceBase = 0;
    walk.runParallel<Result>(
        [&](const CaseDocument &d) {
            Result r;
            r.hits = SearchDocument(d.bytes, expression, criteria, &r.sentences);
            return r;
        },
        [&](const CaseDocument &d, Result &r) {
            for (TextHit &h : r.hits) {
                h.recNo = d.recNo;
                h.field = d.field;
                h.slot = d.slot;
                if (criteria.unit == SearchUnit::Sentences)
                    h.sentence += sentenceBase;
                ++count;
                sink(std::move(h));
            }
            sentenceBase += r.sentences;
        });
    return count;
}

} // namespace corvanel
