// The text retrieval engine: the expression (precedence, parentheses, operators in any case,
// terms holding operator words, wildcards, whole words, case), sentence splitting, the four
// units with their columns and keys, and the walk.

#include "workspace/retrieval/TextRetrieval.h"

#include "RetrievalDocs.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "store/base/TextHelpers.h"

#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

using namespace corvanel;
using testdocs::codingName;

namespace
{

// Matches one expression against one text; nbHits is the number of terms found, counted whether or
// not the expression matches.
struct MatchCase {
    const char *expression;
    const char *text;
    bool wholeWord;
    bool caseSensitive;
    bool matched;
    int nbHits;
};

TEST(SearchExpressions, MatchAsTheTreeSays)
{
    // Precedence is NOT over AND over OR. On "b", "a OR b AND c" reads a OR (b AND c) and is
    // false, with one term found. On "conflict and war", "(power OR conflict) AND NOT war" finds
    // two terms yet fails. The wildcard cases read * as any run, ? as one character, # as a digit,
    // _ as a blank and [bc] as one of a set.
    const MatchCase cases[] = {
        {"(power OR conflict) AND NOT war", "There was conflict.", true, false, true, 1},
        {"(power OR conflict) AND NOT war", "conflict and war", true, false, false, 2},
        {"(power OR conflict) AND NOT war", "nothing here", true, false, false, 0},
        // NOT over AND over OR
        {"a OR b AND c", "a", true, false, true, 1},
        {"a OR b AND c", "b", true, false, false, 1},
        {"a AND b OR c", "c", true, false, true, 1},
        {"NOT a AND b", "b", true, false, true, 1},
        {"NOT a AND b", "a b", true, false, false, 2},
        {"NOT (a AND b)", "a", true, false, true, 1},
        {"NOT (a AND b)", "a b", true, false, false, 2},
        {"NOT NOT a", "a", true, false, true, 1},
        {"((a))", "a", true, false, true, 1},
        // operators in lower case
        {"power or conflict and not war", "power", true, false, true, 1},
        // terms that hold operator words
        {"android OR notebook", "my Notebook", true, false, true, 1},
        {"brand AND nothing", "brand nothing", true, false, true, 2},
        {"ORDER AND ANDES", "order andes", true, false, true, 2},
        // a term inside a longer term keeps its own value
        {"war OR warfare", "modern warfare", true, false, true, 1},
        {"warfare AND NOT war", "modern warfare", true, false, true, 1},
        // a repeated term counts each time
        {"war OR (war AND peace)", "war", true, false, true, 2},
        // wildcards
        {"confl*", "conflicts arise", true, false, true, 1},
        {"c?t", "the cat", true, false, true, 1},
        {"c?t", "the cart", true, false, false, 0},
        {"room#", "room5 is free", true, false, true, 1},
        {"room#", "rooms", true, false, false, 0},
        {"human_rights", "on human rights today", true, false, true, 1},
        {"[bc]at", "a bat", true, false, true, 1},
        {"[bc]at", "a rat", true, false, false, 0},
        {"*", "anything", true, false, false, 0},
        {"??", "anything", false, false, false, 0},
        // whole words
        {"war", "warfare", true, false, false, 0},
        {"war", "warfare", false, false, true, 1},
        // case
        {"Power", "power", true, false, true, 1},
        {"power", "POWER", true, false, true, 1},
        {"Power", "power", true, true, false, 0},
        {"power", "Power", true, true, false, 0},
        {"Power or war", "Power", true, true, true, 1},
    };
    for (const MatchCase &c : cases) {
        SearchExpression e;
        // parse returns 0 on success, or else the 1-based position of the error.
        ASSERT_EQ(e.parse(QString::fromUtf8(c.expression), c.caseSensitive), 0)
            << c.expression << ": " << e.errorMessage().toStdString();
        bool matched = false;
        // match returns the number of terms found and sets matched from the expression's value.
        const int n = e.match(QString::fromUtf8(c.text), c.wholeWord, matched);
        EXPECT_EQ(matched, c.matched) << c.expression << " / " << c.text;
        EXPECT_EQ(n, c.nbHits) << c.expression << " / " << c.text;
    }
}

TEST(SearchExpressions, ManyStarsStayFast)
{
    SearchExpression e;
    // Sixteen stars stand before a "b" that never occurs. Trying every split for each star would
    // take time exponential in the stars over 3000 characters, so the test expects a quick
    // no-match.
    ASSERT_EQ(e.parse(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), false), 0);
    bool matched = true;
    e.match(QString(3000, QLatin1Char('a')), false, matched);
    EXPECT_FALSE(matched);
}

// result is the 1-based position that parse reports; message is the text errorMessage gives.
struct ErrorCase {
    const char *expression;
    int result;
    const char *message;
};

TEST(SearchExpressions, AreCheckedBeforeTheWalk)
{
    // Positions are 1-based. In "power conflict" the second term starts at 7, after the six
    // characters of "power ". An unclosed "(" is reported at the end of the text, 18. Terms appear
    // upper-cased in messages.
    const ErrorCase cases[] = {
        {"(power OR conflict", 18, "Missing closing parenthesis"},
        {"power OR conflict)", 18, "Missing open parenthesis at 18"},
        {"a) OR (b", 2, "Missing open parenthesis at 2"},
        {"power conflict", 7, "Missing operator before \"CONFLICT\""},
        {"power,conflict", 7, "Missing operator before \"CONFLICT\""},
        {"a (b)", 3, "Missing operator before \"(\""},
        {"power AND", 7, "Missing search term after \"AND\""},
        {"AND power", 1, "Missing search term before \"AND\""},
        {"a AND OR b", 7, "Missing search term after \"AND\""},
        {"a AND ()", 7, "Empty parentheses at 7"},
        {"NOT", 1, "Missing search term after \"NOT\""},
        {"   ", 1, "The search expression is empty."},
    };
    for (const ErrorCase &c : cases) {
        SearchExpression e;
        EXPECT_EQ(e.parse(QString::fromUtf8(c.expression), false), c.result) << c.expression;
        EXPECT_EQ(e.errorMessage(), QString::fromUtf8(c.message)) << c.expression;
        // A failed parse leaves the expression invalid.
        EXPECT_FALSE(e.isValid());
    }
}

TEST(SearchExpressions, HostileSizesAreRefusedOrAnswered)
{
    SearchExpression e;
    // Deep parentheses are refused where the limit is passed, before any recursion.
    const QString deep = QString(40000, u'(') + QStringLiteral("a") + QString(40000, u')');
    // Refuses at the first "(" past the limit, position MaxSearchNesting + 1.
    EXPECT_EQ(e.parse(deep, false), MaxSearchNesting + 1);
    EXPECT_EQ(e.errorMessage(), QStringLiteral("Too many nested parentheses at %1 (at most %2)")
                                    .arg(MaxSearchNesting + 1)
                                    .arg(MaxSearchNesting));
    EXPECT_FALSE(e.isValid());
    const QString allowed =
        QString(MaxSearchNesting, u'(') + QStringLiteral("a") + QString(MaxSearchNesting, u')');
    // Exactly MaxSearchNesting levels parse.
    EXPECT_EQ(e.parse(allowed, false), 0);

    // A term longer than the limit is refused with its position; one at the limit is searched.
    const QString longTerm = QString(MaxSearchTermLength + 1, u'a');
    // "b OR " is five characters, so the long term is reported at 6.
    EXPECT_EQ(e.parse(QStringLiteral("b OR ") + longTerm, false), 6);
    EXPECT_EQ(e.errorMessage(),
              QStringLiteral("The search term at 6 is longer than %1 characters.").arg(MaxSearchTermLength));
    // MaxSearchTermLength - 1 letters plus "?" make a term exactly at the limit, which is
    // accepted.
    ASSERT_EQ(e.parse(QString(MaxSearchTermLength - 1, u'a') + QStringLiteral("?"), false), 0);
    bool matched = false;
    // Not whole-word, against a million letters, the term must be found inside the long run.
    e.match(QString(1 << 20, u'a'), false, matched);
    EXPECT_TRUE(matched);

    // Long chains of operators parse and evaluate without exhausting the stack.
    QStringList nots(200001, QStringLiteral("NOT"));
    // Leaves 200000 NOTs before "a".
    nots.last() = QStringLiteral("a");
    ASSERT_EQ(e.parse(nots.join(u' '), false), 0);
    e.match(QStringLiteral("a"), true, matched);
    EXPECT_TRUE(matched); // an even number of NOTs
    e.match(QStringLiteral("b"), true, matched);
    EXPECT_FALSE(matched);
    QStringList chain(100000, QStringLiteral("a"));
    // Joins 100001 terms by AND: every "a" plus a final "b".
    ASSERT_EQ(e.parse(chain.join(QStringLiteral(" AND ")) + QStringLiteral(" AND b"), false), 0);
    e.match(QStringLiteral("a b"), true, matched);
    EXPECT_TRUE(matched);
    e.match(QStringLiteral("a"), true, matched);
    // "a" alone lacks "b", so the long AND fails.
    EXPECT_FALSE(matched);
}

TEST(SearchExpressions, ListTheirTermsInOrder)
{
    SearchExpression e;
    ASSERT_EQ(e.parse(QStringLiteral("(Power or conflict) and not power"), false), 0);
    // Without case sensitivity, terms come back upper-cased, in the order they appear, with
    // repeats kept.
    EXPECT_EQ(e.terms(), (QStringList{"POWER", "CONFLICT", "POWER"}));
    ASSERT_EQ(e.parse(QStringLiteral("Power"), true), 0);
    // With case sensitivity, the term keeps its case.
    EXPECT_EQ(e.terms(), QStringList{"Power"});
}

TEST(Sentences, AreCutAtTheirEnds)
{
    struct Case {
        const char *text;
        QStringList sentences;
    };
    // Nothing is cut before the lower-case words in "Dr. smith" and "Why? because."; "Hi. Go on."
    // and "It ends. A" stay whole. Blanks after an end are dropped, but a line break is kept.
    const Case cases[] = {
        {"The cat sat. The dog ran.", {"The cat sat.", "The dog ran."}},
        {"See Dr. smith now. Then go.", {"See Dr. smith now.", "Then go."}},
        {"See Dr. Smith now.", {"See Dr.", "Smith now."}},
        {"Hi. Go on.", {"Hi. Go on."}},
        {"Stop!\nnext one", {"Stop!", "\nnext one"}}, // only blanks are trimmed
        {"Why? because.", {"Why? because."}},
        {"It ends. A", {"It ends. A"}},
        {"Done.   Next one", {"Done.", "Next one"}},
        {"no end at all", {"no end at all"}},
    };
    for (const Case &c : cases) {
        QString rest = QString::fromUtf8(c.text);
        QStringList got;
        // NextSentence takes the sentence off the front of rest and returns it, so the loop ends
        // once rest is empty.
        while (!rest.isEmpty())
            got.append(NextSentence(rest));
        EXPECT_EQ(got, c.sentences) << c.text;
    }
    // The position is the one just after the end mark: 3 in "Hi. Go" and 4 in "Yes. Go on".
    EXPECT_FALSE(IsSentenceEnd(QStringLiteral("Hi. Go"), 3));
    EXPECT_TRUE(IsSentenceEnd(QStringLiteral("Yes. Go on"), 4));
}

// The sentence unit cuts a paragraph as the sentence rule says (first end by IsSentenceEnd on
// the rest, blanks after it skipped), on random paragraphs and on a long one.
TEST(Sentences, TheSearchCutsAsTheRuleSays)
{
    // Reference cut: within each rest, the first p from 1 where IsSentenceEnd holds ends the
    // sentence; without one, the whole rest is a sentence.
    const auto expected = [](const QString &text) {
        QStringList out;
        int at = 0;
        while (at < text.size()) {
            const QString rest = text.mid(at);
            int len = int(rest.size());
            for (int p = 1; p < rest.size(); ++p)
                if (IsSentenceEnd(rest, p)) {
                    len = p;
                    break;
                }
            // Sentences of two characters or fewer are left out but still move the position on.
            if (len > 2)
                out.append(rest.left(len));
            at += len;
            // Only spaces are skipped after a sentence.
            while (at < text.size() && text[at] == u' ')
                ++at;
        }
        return out;
    };
    SearchExpression e;
    // The expression is "x", case sensitive; with wholeWord off below, any sentence holding an x
    // is a hit.
    ASSERT_EQ(e.parse(QStringLiteral("x"), true), 0);
    TextCriteria c;
    c.unit = SearchUnit::Sentences;
    c.wholeWord = false;
    // The fixed seed replays the same texts on every run, and a failing text is printed with the
    // assertion.
    std::mt19937 random(7);
    // The alphabet has no braces, so markedRtf adds no marks.
    const QString alphabet = QStringLiteral("xxaB .!? 1");
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int n = int(random() % 60);
        for (int i = 0; i < n; ++i)
            text.append(alphabet.at(qsizetype(random() % unsigned(alphabet.size()))));
        // Trimming makes both the rule and the search start and end on text.
        text = text.trimmed();
        QStringList want;
        for (const QString &sentence : expected(text))
            if (sentence.contains(u'x'))
                want.append(sentence);
        QStringList got;
        for (const TextHit &h : SearchDocument(testdocs::markedRtf(text, {}), e, c))
            got.append(h.text);
        ASSERT_EQ(got, want) << text.toStdString();
    }
    // One long paragraph: sentences with lower-case starts and long runs without letters.
    QString text;
    // Two pieces in three are followed by a run of digits and blanks, and every third ends just
    // before "Then".
    for (int i = 0; i < 4000; ++i)
        text += (i % 3 ? QStringLiteral("x said. 1 2 3 4 5 ") : QStringLiteral("x ends. Then "));
    text = text.trimmed();
    int sentences = 0;
    const auto hits = SearchDocument(testdocs::markedRtf(text, {}), e, c, &sentences);
    QStringList want;
    for (const QString &sentence : expected(text))
        if (sentence.contains(u'x'))
            want.append(sentence);
    // On this long paragraph, only the count and the last text are compared.
    ASSERT_EQ(int(hits.size()), int(want.size()));
    EXPECT_EQ(hits.back().text, want.back());
}

class Units : public ::testing::Test
{
  protected:
    // Two coding names from different coders, Marie and Jean.
    QMap<QString, QString> names{{"A", codingName("Conflict", "Marie", 1)},
                                 {"B", codingName("Peace", "Jean", 2)}};
    // Paragraph 2 has "War" coded with A; paragraph 3 is coded with B throughout.
    QByteArray doc = testdocs::markedRtf(QStringLiteral("It is done. Ok\n"
                                                        "{A}War{/A} was here. Peace now.\n"
                                                        "{B}no war in peace{/B}"),
                                         names);

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void.
    std::vector<TextHit> search(SearchUnit unit, const QString &expression, TextCriteria c = {})
    {
        SearchExpression e;
        EXPECT_EQ(e.parse(expression, false), 0);
        c.unit = unit;
        return SearchDocument(doc, e, c);
    }
};

TEST_F(Units, ParagraphsAreNumberedFromOne)
{
    // "War" matches case-insensitively in paragraph 2; paragraph 1 holds no term.
    const auto hits = search(SearchUnit::Paragraphs, QStringLiteral("war"));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].paragraph, 2);
    EXPECT_EQ(hits[0].text, QStringLiteral("War was here. Peace now."));
    EXPECT_EQ(hits[1].paragraph, 3);
    // The paragraph key holds the paragraph number after the variable.
    EXPECT_EQ(TextHitKey(hits[0], SearchUnit::Paragraphs, QStringLiteral("DOC")),
              QStringLiteral("0\tDOC\t2"));
}

// Sentences are numbered through the search (short ones count but are never hits); the key's
// offset and length are positions, so they select the sentence whatever codings stand before it.
TEST_F(Units, SentencesCarryNumberOffsetAndLength)
{
    // Sentences run 1 "It is done.", 2 "Ok", 3 "War was here.", 4 "Peace now.", 5 "no war in
    // peace". "Ok" has only two characters, so the term "ok" never finds it.
    const auto hits = search(SearchUnit::Sentences, QStringLiteral("done OR ok OR now"));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].sentence, 1);
    EXPECT_EQ(hits[0].text, QStringLiteral("It is done."));
    EXPECT_EQ(hits[1].sentence, 4) << "\"Ok\" is sentence 2, never examined";
    EXPECT_EQ(hits[1].text, QStringLiteral("Peace now."));
    EXPECT_EQ(hits[1].paragraph, 2);
    EXPECT_EQ(hits[1].offset, 16); // "War was here. " plus the coding's two marks
    // "Peace now." is ten characters long.
    EXPECT_EQ(hits[1].length, 10);
    const BookmarkDoc d(doc);
    // paragraphStart takes a 0-based index, so 1 is paragraph 2, and the offset counts from that
    // paragraph's start.
    EXPECT_EQ(d.plainText(d.paragraphStart(1) + hits[1].offset, hits[1].length),
              QStringLiteral("Peace now."));
    // The sentence key holds the paragraph, offset and length.
    EXPECT_EQ(TextHitKey(hits[1], SearchUnit::Sentences, QStringLiteral("DOC")),
              QStringLiteral("0\tDOC\t2\t16\t10"));
}

// The rest of a paragraph after a sentence is trimmed at both ends: its key never covers the
// paragraph's trailing blanks, and a rest of two characters once trimmed is never examined.
TEST(Sentences, TheRestOfAParagraphIsTrimmedAtBothEnds)
{
    struct Case {
        const char *paragraph;
        const char *expression;
        int hits;
        int offset, length; // of the last hit
        int sentences;
    };
    // In the first case, "It is done." is 11 characters plus three blanks, so the rest starts at
    // 14 and is "Done again", 10 characters once the trailing blanks go. In the second, the rest
    // trims to "Q:", which counts as a sentence but is not searched. In the third, "Yes it is." is
    // the hit, at 0 with length 10.
    const Case cases[] = {
        {"It is done.   Done again   ", "again", 1, 14, 10, 2},
        {"It is done. Q:   ", "q", 0, 0, 0, 2},
        {"Yes it is. Q: ", "q OR yes", 1, 0, 10, 2},
    };
    for (const Case &c : cases) {
        SearchExpression e;
        ASSERT_EQ(e.parse(QString::fromUtf8(c.expression), false), 0) << c.expression;
        TextCriteria criteria;
        criteria.unit = SearchUnit::Sentences;
        int sentences = 0;
        const auto hits =
            SearchDocument(RtfWriter::fromPlainText(QString::fromUtf8(c.paragraph)), e, criteria, &sentences);
        // The count includes the short rest after trimming.
        EXPECT_EQ(sentences, c.sentences) << c.paragraph;
        ASSERT_EQ(int(hits.size()), c.hits) << c.paragraph;
        if (c.hits > 0) {
            EXPECT_EQ(hits.back().offset, c.offset) << c.paragraph;
            EXPECT_EQ(hits.back().length, c.length) << c.paragraph;
        }
    }
}

TEST_F(Units, CodedSegmentsFollowCodesAndRights)
{
    // Both coded segments hold "war": "War" is coded Conflict, and the whole third paragraph is
    // coded Peace.
    auto hits = search(SearchUnit::CodedSegments, QStringLiteral("war"));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].code, QStringLiteral("Conflict"));
    EXPECT_EQ(hits[1].code, QStringLiteral("Peace"));
    // The segment key ends with the full coding name.
    EXPECT_EQ(TextHitKey(hits[1], SearchUnit::CodedSegments, QStringLiteral("DOC")),
              QStringLiteral("0\tDOC\t") + names["B"]);
    TextCriteria only;
    only.allCodes = false;
    // "peace" in lower case still selects the Peace code.
    only.codes = {QStringLiteral("peace")};
    hits = search(SearchUnit::CodedSegments, QStringLiteral("war"), only);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].text, QStringLiteral("no war in peace"));
    TextCriteria jean;
    // With this rights string and coder Marie, only Marie's Conflict segment is returned.
    jean.userRights = QStringLiteral("11111110111111111111");
    jean.coderName = QStringLiteral("Marie");
    hits = search(SearchUnit::CodedSegments, QStringLiteral("war"), jean);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].code, QStringLiteral("Conflict"));
}

// Paragraphs and whole documents are found as the rule reads for each one alone: its plain text
// upper-cased (unless the search is case sensitive), each term looked for in it, the expression
// evaluated; a hit's text is the unit's clean text. Random documents hold codings (some inside
// words), line breaks and tabs, letters whose upper case is longer (sharp s, ligatures), letters
// outside the first plane, and words that come near the terms.
TEST(TextRetrievalUnits, FindWhatEachUnitAloneGives)
{
    const QStringList words = {
        QStringLiteral("probl\u00e8me"), QStringLiteral("PROBLEMS"), QStringLiteral("probl"),
        QStringLiteral("stra\u00dfe"),   QStringLiteral("STRASSE"),  QStringLiteral("\ufb01n"),
        QStringLiteral("fin"),           QStringLiteral("\u00b5"),   QStringLiteral("\u00ffes"),
        QStringLiteral("\u0153uvre"),    QStringLiteral("famille"),  QStringLiteral("Travail"),
        QStringLiteral("conflit"),       QStringLiteral("war-time"), QStringLiteral("\U00010428x"),
        QStringLiteral("12b"),           QStringLiteral("a"),        QStringLiteral("\u00c4pfel")};
    const QStringList expressions = {QStringLiteral("probl*"),
                                     QStringLiteral("(famille OR travail) AND NOT conflit"),
                                     QStringLiteral("strasse OR \ufb01n*"),
                                     QStringLiteral("NOT war"),
                                     QStringLiteral("*uvre"),
                                     QStringLiteral("#2?"),
                                     QStringLiteral("PROBL??E"),
                                     QStringLiteral("\u0153* OR \u00c4*"),
                                     QStringLiteral("\u00b5 OR \u0178*"),
                                     QStringLiteral("\U00010400*"),
                                     QStringLiteral("war-*"),
                                     QStringLiteral("fin_*"),
                                     QStringLiteral("p*e*s AND a")};
    std::mt19937 random(62);
    // pick(n) gives a number from 0 to n - 1.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 150; ++round) {
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
        // The counter keeps every coding name distinct.
        int marks = 0;
        const int count = 1 + pick(40);
        for (int w = 0; w < count; ++w) {
            const QString word = words[pick(int(words.size()))];
            // One word in four is cut at a random place, from 0 to its length, and a coding opens
            // there; -1 leaves the word whole.
            const qsizetype cut = pick(4) == 0 ? pick(int(word.size()) + 1) : -1;
            const QString name = QStringLiteral("Code:45000&Marie%%1").arg(++marks);
            // A cut just after a high surrogate would split a pair, so such words are written
            // whole; a cut at 0 checks the first character.
            if (cut >= 0 && !word[cut > 0 ? cut - 1 : 0].isHighSurrogate()) {
                rtf += RtfWriter::escapeText(word.left(cut));
                rtf += RtfWriter::bookmarkGroup(name, true);
                rtf += RtfWriter::escapeText(word.mid(cut));
                rtf += RtfWriter::bookmarkGroup(name, false);
            } else {
                rtf += RtfWriter::escapeText(word);
            }
            // Blanks come three times in seven; line break, paragraph end, tab and hyphen come
            // once each.
            const char *const between[] = {" ", " ", " ", "\\line ", "\\par\r\n", "\\tab ", "-"};
            rtf += between[pick(int(std::size(between)))];
        }
        rtf += "}";
        // BookmarkDoc reads the same RTF to supply the reference paragraphs and plain text.
        const BookmarkDoc doc(rtf);
        for (const QString &expression : expressions)
            for (const bool caseSensitive : {false, true})
                for (const bool wholeWord : {true, false}) {
                    SearchExpression e;
                    ASSERT_EQ(e.parse(expression, caseSensitive), 0) << expression.toStdString();
                    // The reference rule: upper-case the text unless the search is case sensitive,
                    // test each term in it, take nbHits as the number of terms found, and apply
                    // evaluate to the found flags in term order.
                    const auto byRule = [&](const QString &text, int &nbHits) {
                        const QString subject = caseSensitive ? text : text.toUpper();
                        std::vector<char> found;
                        for (const QString &term : e.terms())
                            found.push_back(char(ContainsSearchTerm(subject, term, wholeWord)));
                        // A term repeated in terms() counts once for each time it appears there.
                        nbHits = int(std::count(found.begin(), found.end(), 1));
                        return e.evaluate(found);
                    };
                    TextCriteria c;
                    c.wholeWord = wholeWord;
                    c.unit = SearchUnit::Paragraphs;
                    std::vector<std::tuple<int, int, std::string>> want, got; // paragraph, Nb hits, text
                    // doc numbers paragraphs from 0, while hits number them from 1.
                    for (int p = 0; p < doc.paragraphCount(); ++p)
                        if (int n = 0; byRule(doc.paragraphText(p), n)) {
                            QString text;
                            // CountWords fills text with the paragraph's clean text, which the
                            // hit's text must equal.
                            CountWords(doc.paragraphText(p), &text);
                            want.emplace_back(p + 1, n, text.toStdString());
                        }
                    for (const TextHit &h : SearchDocument(rtf, e, c))
                        got.emplace_back(h.paragraph, h.nbHits, h.text.toStdString());
                    ASSERT_EQ(got, want) << expression.toStdString() << (caseSensitive ? " case" : "")
                                         << (wholeWord ? " whole" : "") << "\n"
                                         << rtf.toStdString();
                    c.unit = SearchUnit::Documents;
                    want.clear();
                    got.clear();
                    // A Documents hit carries paragraph 0 and no text.
                    if (int n = 0; byRule(doc.plainText(), n))
                        want.emplace_back(0, n, std::string());
                    for (const TextHit &h : SearchDocument(rtf, e, c))
                        got.emplace_back(h.paragraph, h.nbHits, h.text.toStdString());
                    ASSERT_EQ(got, want) << expression.toStdString() << " documents\n" << rtf.toStdString();
                }
    }
}

TEST(UnitColumns, AreThoseOfTheUnit)
{
    // Only the Documents unit has no Variable, unit-number or Text column.
    EXPECT_EQ(TextRetrievalColumns(SearchUnit::Documents), (QStringList{"Case #", "Case", "Nb hits"}));
    EXPECT_EQ(TextRetrievalColumns(SearchUnit::Paragraphs),
              (QStringList{"Case #", "Case", "Variable", "Paragraph", "Nb hits", "Text"}));
    EXPECT_EQ(TextRetrievalColumns(SearchUnit::Sentences),
              (QStringList{"Case #", "Case", "Variable", "Sentence", "Nb hits", "Text"}));
    EXPECT_EQ(TextRetrievalColumns(SearchUnit::CodedSegments),
              (QStringList{"Case #", "Case", "Variable", "Segment", "Nb hits", "Text"}));
}

// The walk: the Documents unit decides on all checked variables of a case together and reads
// plain text, not the RTF source; sentence numbers run on across cases.
TEST(TextRetrievalWalk, CombinesACasesDocumentsAndNumbersSentencesThrough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CASES.DBF"));
    // Creates two binary fields, DOC1 and DOC2, and both are searched.
    DbfTable::createFromDefinitions(path, QStringLiteral("DOC1,BINARY,10,0;DOC2,BINARY,10,0;"));
    DbfTable table;
    table.setFileName(path);
    table.open();
    const auto add = [&](const char *a, const char *b) {
        table.append();
        table.setBlob(0, RtfWriter::fromPlainText(QString::fromUtf8(a)));
        table.setBlob(1, RtfWriter::fromPlainText(QString::fromUtf8(b)));
        table.post();
    };
    // Case 1 has peace only in DOC1 and war in both fields; case 2 has no war; case 3 has both
    // words in DOC2.
    add("peace at last. Yes war.", "war again");
    add("peace only", "");
    add("nothing", "war and peace");
    SearchExpression e;
    ASSERT_EQ(e.parse(QStringLiteral("peace AND war"), false), 0);
    TextCriteria c;
    c.unit = SearchUnit::Documents;
    // The results must not depend on the thread count.
    for (int threads : {1, 3}) {
        std::vector<TextHit> hits;
        TextRetrieval::run(
            table, {0, 1}, e, c, [&](TextHit &&h) { hits.push_back(std::move(h)); }, threads);
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].recNo, 1);
        // The two terms, peace and war, are found across the case's two documents.
        EXPECT_EQ(hits[0].nbHits, 2);
        EXPECT_EQ(hits[1].recNo, 3);
    }
    // Words of the formatting (the font name) are not the document's words.
    ASSERT_EQ(e.parse(QStringLiteral("arial OR rtf1"), false), 0);
    // The return value is the number of hits, 0 here.
    int n = TextRetrieval::run(table, {0, 1}, e, c, [](TextHit &&) {});
    EXPECT_EQ(n, 0);

    ASSERT_EQ(e.parse(QStringLiteral("war"), false), 0);
    // In walk order, case 1 gives "peace at last." 1, "Yes war." 2 and "war again" 3; case 2 gives
    // "peace only" 4 and an empty DOC2; case 3 gives "nothing" 5 and "war and peace" 6.
    c.unit = SearchUnit::Sentences;
    std::vector<TextHit> hits;
    TextRetrieval::run(
        table, {0, 1}, e, c, [&](TextHit &&h) { hits.push_back(std::move(h)); }, 3);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].sentence, 2);
    EXPECT_EQ(hits[1].sentence, 3);
    // Field 1 is DOC2.
    EXPECT_EQ(hits[1].field, 1);
    EXPECT_EQ(hits[2].recNo, 3);
    // Numbering runs on through case 2, even with three threads.
    EXPECT_EQ(hits[2].sentence, 6);
}

} // namespace

namespace
{
TEST(UnitColumns, CaptionTellsHitsAndCases)
{
    // The caption states both the hit count and the case count.
    EXPECT_EQ(TextRetrievalCaption(3, 9), QStringLiteral("Text Retrieval - 3 hits found in 9 cases"));
}
} // namespace
