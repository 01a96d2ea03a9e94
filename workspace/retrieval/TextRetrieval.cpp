#include "workspace/retrieval/TextRetrieval.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "store/base/TextHelpers.h"
#include "workspace/retrieval/CodingRetrieval.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool SearchExpression::evaluate(const std::vector<char> &found) const
{
    return evaluateWith([&found](int term) { return found[std::size_t(term)] != 0; });
}

namespace
{

// Upper case of one UTF-16 unit as QString::toUpper gives it, for every unit it maps to one unit;
// 0 for the others: surrogates, letters whose upper case is longer (the sharp s) and the units
// of the position text that stand for no character (marks, line and paragraph ends, cells).
class UpperUnits
{
  public:
    UpperUnits() : m_upper(0x10000, 0)
    {
        // A block of 256 units at a time; a block with a longer upper case unit by unit.
        QString block(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b) {
            if (b >= 0xD8 && b <= 0xDF)
                continue; // surrogates
            for (int i = 0; i < 256; ++i)
                block[i] = QChar(char16_t(b * 256 + i));
            const QString upper = block.toUpper();
            for (int i = 0; i < 256; ++i) {
                const char16_t u = char16_t(b * 256 + i);
                if (upper.size() == block.size()) {
                    m_upper[u] = upper[i].unicode();
                } else {
                    const QString one = QString(QChar(u)).toUpper();
                    m_upper[u] = one.size() == 1 ? one[0].unicode() : 0;
                }
            }
        }
        for (char16_t u : {RtfScanner::ObjectChar, RtfScanner::LineBreak, RtfScanner::ParagraphEnd,
                           RtfScanner::CellStart, RtfScanner::TableEnd})
            m_upper[u] = 0;
        // The Latin-1 letters' rule that a block of eight is folded by: a to z and U+00E0 to
        // U+00FE but U+00F7 move down by 32, every other unit but U+00B5, U+00DF and U+00FF stays.
        m_latinMovesDown = true;
        for (char16_t u = 0; u < 0x100; ++u) {
            if (u == 0xB5 || u == 0xDF || u == 0xFF)
                continue;
            const bool down = (u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
            if (QString(QChar(u)).toUpper() != QString(QChar(char16_t(down ? u - 32 : u))))
                m_latinMovesDown = false;
        }
    }

    char16_t operator[](char16_t u) const { return m_upper[u]; }
    // True when the Latin-1 units fold by that rule.
    bool latinMovesDown() const { return m_latinMovesDown; }

  private:
    std::vector<char16_t> m_upper;
    bool m_latinMovesDown = false;
};

const UpperUnits &upperUnits()
{
    static const UpperUnits table;
    return table;
}

// The units that stand for no character in the position text; in a plain text they are characters
// of their own, their own upper case.
bool isPositionUnit(char16_t u)
{
    return u == RtfScanner::ObjectChar || u == RtfScanner::LineBreak || RtfScanner::endsBlock(u);
}

} // namespace

// ---------------------------------------------------------------- matching units

namespace
{

// The terms of an expression read once for one search (whole words or not). Threads share it,
// each matching through a UnitMatcher of its own.
class CompiledSearch
{
  public:
    CompiledSearch(const SearchExpression &expression, bool wholeWord) : m_expression(expression)
    {
        m_terms.reserve(std::size_t(expression.terms().size()));
        for (const QString &term : expression.terms())
            m_terms.emplace_back(term, wholeWord);
        if (!expression.caseSensitive())
            upperUnits(); // made once, before the threads need it
    }
    const SearchExpression &expression() const { return m_expression; }
    const SearchTerm &term(int i) const { return m_terms[std::size_t(i)]; }
    int termCount() const { return int(m_terms.size()); }

  private:
    const SearchExpression &m_expression;
    std::vector<SearchTerm> m_terms;
};

// Units' texts matched against a compiled search on one thread. A unit's text is copied once,
// folded to upper case on the way unless the search is case sensitive, with a blank at both ends;
// its terms are looked for only while the expression's value depends on them, and the others only
// when a hit needs its "Nb hits". The buffers serve every unit again.
class UnitMatcher
{
  public:
    explicit UnitMatcher(const CompiledSearch &search)
        : m_search(search), m_state(std::size_t(search.termCount()), -1),
          m_scratch(std::size_t(search.termCount()))
    {
    }

    // The unit as plain text.
    void setText(QStringView text) { load<false>(text); }
    // The unit as position units: marks and pictures left out, a line break a line feed, a
    // paragraph or cell end CR LF (the plain text BookmarkDoc gives).
    void setUnits(QStringView units) { load<true>(units); }

    // The expression's value for the unit.
    bool matches()
    {
        return m_search.expression().evaluateWith([this](int t) { return found(t); });
    }
    // The number of listed terms found in the unit.
    int nbHits()
    {
        int n = 0;
        for (int t = 0; t < m_search.termCount(); ++t)
            n += found(t) ? 1 : 0;
        return n;
    }
    // Whether each listed term was found.
    std::vector<char> findings()
    {
        std::vector<char> f(std::size_t(m_search.termCount()));
        for (int t = 0; t < m_search.termCount(); ++t)
            f[std::size_t(t)] = char(found(t));
        return f;
    }

  private:
    bool found(int t)
    {
        const int first = m_search.expression().firstOfTerm(t);
        signed char &state = m_state[std::size_t(first)];
        if (state < 0)
            state = m_search.term(first).inPadded(m_padded, m_scratch[std::size_t(first)]) ? 1 : 0;
        return state != 0;
    }

    template <bool Units> void load(QStringView in)
    {
        std::fill(m_state.begin(), m_state.end(), -1);
        const bool fold = !m_search.expression().caseSensitive();
        m_padded.resize(in.size() * 2 + 2);
        char16_t *out = reinterpret_cast<char16_t *>(m_padded.data());
        char16_t *o = out;
        *o++ = u' ';
        const char16_t *p = in.utf16();
        const char16_t *const end = p + in.size();
        const UpperUnits *upper = fold ? &upperUnits() : nullptr;
        while (p < end) {
#if defined(__SSE2__)
            // Eight units at a time while they need no look-up: Latin-1 letters when folding (the
            // small ones move down by 32), any unit below the position text's own otherwise.
            if (end - p >= 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                if (fold) {
                    if (upper->latinMovesDown()) {
                        const auto is = [&v](char16_t u) {
                            return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(u)));
                        };
                        const auto within = [&v](char16_t from, char16_t to) {
                            return _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(short(from - 1))),
                                                 _mm_cmplt_epi16(v, _mm_set1_epi16(short(to + 1))));
                        };
                        const __m128i latin = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF00))),
                                                              _mm_setzero_si128());
                        const __m128i others = _mm_or_si128(_mm_or_si128(is(0xB5), is(0xDF)), is(0xFF));
                        if (_mm_movemask_epi8(_mm_andnot_si128(others, latin)) == 0xFFFF) {
                            const __m128i lower = _mm_or_si128(
                                within(u'a', u'z'), _mm_andnot_si128(is(0xF7), within(0xE0, 0xFE)));
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(o),
                                             _mm_sub_epi16(v, _mm_and_si128(lower, _mm_set1_epi16(0x20))));
                            o += 8;
                            p += 8;
                            continue;
                        }
                    }
                } else {
                    // Every position text unit of its own is from U+2028 on.
                    const __m128i below =
                        _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x2027)), _mm_setzero_si128());
                    if (!Units || _mm_movemask_epi8(below) == 0xFFFF) {
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
                        o += 8;
                        p += 8;
                        continue;
                    }
                }
            }
#endif
            const char16_t *const stop = std::min(end, p + 8);
            for (; p < stop; ++p) {
                const char16_t u = *p;
                if (upper) {
                    if (const char16_t v = (*upper)[u]) {
                        *o++ = v;
                        continue;
                    }
                }
                if (!Units) {
                    if (!upper || isPositionUnit(u)) {
                        *o++ = u;
                        continue;
                    }
                } else if (u == RtfScanner::ObjectChar) {
                    continue;
                } else if (u == RtfScanner::LineBreak) {
                    *o++ = u'\n';
                    continue;
                } else if (RtfScanner::endsBlock(u)) {
                    *o++ = u'\r';
                    *o++ = u'\n';
                    continue;
                } else if (!upper) {
                    *o++ = u;
                    continue;
                }
                // A unit whose upper case is not one unit: the whole text by QString's rules.
                const QString plain = Units ? BookmarkDoc::plainTextOf(in) : in.toString();
                m_padded = QLatin1Char(' ') + plain.toUpper() + QLatin1Char(' ');
                return;
            }
        }
        *o++ = u' ';
        m_padded.resize(o - out);
    }

    const CompiledSearch &m_search;
    QString m_padded;
    std::vector<signed char> m_state; // by listed term: -1 not looked for yet, 0 absent, 1 found
    std::vector<SearchTermScratch> m_scratch;
};

} // namespace

std::vector<char> SearchExpression::findTerms(const QString &text, bool wholeWord) const
{
    const CompiledSearch search(*this, wholeWord);
    UnitMatcher matcher(search);
    matcher.setText(text);
    return matcher.findings();
}

int SearchExpression::match(const QString &text, bool wholeWord, bool &matched) const
{
    const CompiledSearch search(*this, wholeWord);
    UnitMatcher matcher(search);
    matcher.setText(text);
    matched = matcher.matches();
    return matcher.nbHits();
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

// A document's position text and paragraphs as the scanner reads them, without the bookmarks'
// names and the table of them a BookmarkDoc builds: searching text needs neither.
class ScannedText
{
  public:
    explicit ScannedText(const QByteArray &bytes) : m_scan(RtfScanner::scan(bytes, RtfScanner::NoMarkNames))
    {
    }
    const QString &positionText() const { return m_scan.text; }
    int paragraphCount() const { return int(m_scan.paragraphStarts.size()); }
    int paragraphStart(int index) const { return m_scan.paragraphStarts[std::size_t(index)]; }
    // Positions of the paragraph without its ending unit (as BookmarkDoc counts them).
    int paragraphLength(int index) const
    {
        const int next = index + 1 < paragraphCount() ? m_scan.paragraphStarts[std::size_t(index) + 1] - 1
                                                      : m_scan.length();
        return next - paragraphStart(index);
    }

  private:
    RtfScan m_scan;
};

// The text of a hit as the grid shows it, CountWords' clean text of the unit's plain text (a line
// break or control character a blank, CR LF one blank, blanks at both ends cut off), made in one
// pass from the plain text or from the position units (marks left out, a paragraph or cell end
// CR LF, a line break LF).
template <bool Units> QString hitText(QStringView units)
{
    QString out(units.size(), Qt::Uninitialized); // a unit gives at most one character
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *o = begin;
    bool afterCr = false; // the last plain character was a CR: a line feed right after it is dropped
    const auto put = [&](char16_t c) {
        if (afterCr && c == u'\n') {
            afterCr = false;
            return;
        }
        afterCr = c == u'\r';
        *o++ = c < 32 ? u' ' : c;
    };
    const char16_t *p = units.utf16();
    const char16_t *const end = p + units.size();
    while (p < end) {
#if defined(__SSE2__)
        // Eight units at a time while they are characters that stand as they are: from the blank
        // on and below the position text's own units.
        if (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i plain = _mm_cmpeq_epi16(
                _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(0x20)), _mm_set1_epi16(0x2028 - 0x20 - 1)),
                _mm_setzero_si128());
            if (_mm_movemask_epi8(plain) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
                o += 8;
                p += 8;
                afterCr = false;
                continue;
            }
        }
#endif
        for (const char16_t *const stop = std::min(end, p + 8); p < stop; ++p) {
            const char16_t u = *p;
            if (!Units) {
                put(u);
            } else if (u == RtfScanner::ObjectChar) {
                continue;
            } else if (u == RtfScanner::LineBreak) {
                put(u'\n');
            } else if (RtfScanner::endsBlock(u)) {
                put(u'\r');
                put(u'\n');
            } else {
                put(u);
            }
        }
    }
    char16_t *b = begin;
    while (b < o && *b == u' ')
        ++b;
    while (o > b && o[-1] == u' ')
        --o;
    if (b > begin)
        std::memmove(begin, b, std::size_t(o - b) * sizeof(char16_t));
    out.truncate(o - b);
    return out;
}

// A paragraph's plain text (marks left out, a line break as a line feed) and the position of
// each of its characters.
void paragraphPlain(const ScannedText &doc, int index, QString &text, std::vector<int> &positions)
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

std::vector<TextHit> searchDocument(const QByteArray &document, const CompiledSearch &search,
                                    const TextCriteria &criteria, int *sentenceCount)
{
    std::vector<TextHit> hits;
    int sentences = 0;
    UnitMatcher matcher(search);
    switch (criteria.unit) {
    case SearchUnit::Documents: {
        matcher.setUnits(ScannedText(document).positionText());
        if (matcher.matches()) {
            TextHit hit;
            hit.nbHits = matcher.nbHits();
            hits.push_back(std::move(hit));
        }
        break;
    }
    case SearchUnit::Paragraphs: {
        const ScannedText doc(document);
        const QStringView units(doc.positionText());
        for (int p = 0; p < doc.paragraphCount(); ++p) {
            const int start = doc.paragraphStart(p);
            const int length = doc.paragraphLength(p);
            matcher.setUnits(units.sliced(start, length));
            if (!matcher.matches())
                continue;
            TextHit hit;
            hit.paragraph = p + 1;
            hit.start = start;
            hit.length = length;
            hit.nbHits = matcher.nbHits();
            hit.text = hitText<true>(units.sliced(start, length));
            hits.push_back(std::move(hit));
        }
        break;
    }
    case SearchUnit::Sentences: {
        const ScannedText doc(document);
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
                const QStringView sentence = QStringView(text).sliced(at, len);
                const int sentenceAt = at;
                at += len;
                if (at < end) {
                    at += whole.blanksFrom(at);
                    end = std::max(at, trimmedSize);
                }
                ++sentences;
                if (sentence.size() <= 2)
                    continue;
                matcher.setText(sentence);
                if (!matcher.matches())
                    continue;
                TextHit hit;
                hit.paragraph = p + 1;
                hit.sentence = sentences;
                hit.start = positions[std::size_t(sentenceAt)];
                hit.offset = hit.start - paraStart;
                hit.length = positions[std::size_t(sentenceAt + len - 1)] + 1 - hit.start;
                hit.nbHits = matcher.nbHits();
                hit.text = hitText<false>(sentence);
                hits.push_back(std::move(hit));
            }
        }
        break;
    }
    case SearchUnit::CodedSegments: {
        const BookmarkDoc doc(document);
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
            matcher.setText(text);
            if (!matcher.matches())
                continue;
            TextHit hit;
            hit.bookmark = name;
            hit.code = code;
            const auto r = doc.bookmark(name);
            hit.start = r->innerStart();
            hit.length = r->innerLength();
            hit.nbHits = matcher.nbHits();
            addHit(hits, std::move(hit), text);
        }
        break;
    }
    }
    if (sentenceCount)
        *sentenceCount = sentences;
    return hits;
}

} // namespace

std::vector<TextHit> SearchDocument(const QByteArray &document, const SearchExpression &expression,
                                    const TextCriteria &criteria, int *sentenceCount)
{
    return searchDocument(document, CompiledSearch(expression, criteria.wholeWord), criteria, sentenceCount);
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
    const CompiledSearch search(expression, criteria.wholeWord);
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
                UnitMatcher matcher(search);
                matcher.setUnits(ScannedText(d.bytes).positionText());
                return matcher.findings();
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
            r.hits = searchDocument(d.bytes, search, criteria, &r.sentences);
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
