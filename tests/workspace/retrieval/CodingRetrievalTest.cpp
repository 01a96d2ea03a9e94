// The coding retrieval engine on generated documents: the name parser, the rights filter, the
// segments in the one position model, every relation, "is not", "and"/"or", and the walk.

#include "workspace/retrieval/CodingRetrieval.h"

#include "RetrievalDocs.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvanel;
using testdocs::codingName;

namespace
{

// Turns each hit into "code/first character after the first '%'"; hits built with codingName(code,
// coder, k) and a one-digit k show up as "A/1" and so on. Only one character is kept, and the list
// keeps the hit order that RetrieveCodings returned.
QStringList hitNames(const std::vector<CodingHit> &hits)
{
    QStringList out;
    for (const CodingHit &h : hits)
        out.append(h.bookmark.section(QLatin1Char(':'), 0, 0) + QLatin1Char('/') +
                   h.bookmark.section(QLatin1Char('%'), 1, 1).left(1));
    return out;
}

// Splitting stops at the first ':', the first '&' and the first '%', so the later "&Marie%" stays
// inside the comment; the test expects the 0x00A6 mark to open the comment and the 0x2020 mark to
// come back as a CR LF pair.
TEST(CodingNames, AreSplitAtTheFirstOfEachSeparator)
{
    const QString name = QStringLiteral("Work:45123&Jean%77") + QChar(0x00A6) +
                         QStringLiteral("see &Marie%") + QChar(0x2020) + QStringLiteral("line 2");
    const CodingNameParts p = ParseCodingName(name);
    EXPECT_EQ(p.code, QStringLiteral("Work"));
    EXPECT_EQ(p.day, QStringLiteral("45123"));
    EXPECT_EQ(p.coder, QStringLiteral("Jean"));
    EXPECT_EQ(p.comment, QStringLiteral("see &Marie%\r\nline 2"));
    // A name without a colon yields an empty code, which the retrieval tests below rely on to
    // treat it as no coding.
    EXPECT_EQ(ParseCodingName(QStringLiteral("NoColon")).code, QString());
    // With no '&' in the name, the text between the colon and '%' is still read as the coder.
    EXPECT_EQ(ParseCodingName(QStringLiteral("A:x%1")).coder, QStringLiteral("x"));
}

// Without right 8 only the coder's own codings stay; the coder is the parsed field, not text
// inside a comment, and letters compare without case.
TEST(CodingNames, RightsFilterUsesTheParsedCoder)
{
    // The coder is written in lower case while the criteria say "Jean", so this coding must still
    // count as Jean's own.
    const QString own = codingName(QStringLiteral("A"), QStringLiteral("jean"));
    // Marie's coding carries "&Jean%" inside its comment; the filter must not mistake that text
    // for the coder field.
    const QString other =
        codingName(QStringLiteral("A"), QStringLiteral("Marie"), 2, QStringLiteral("ask &Jean%"));
    const QStringList names{own, other, QStringLiteral("plain")};
    // With every right set, all names stay, including "plain", which is no coding at all.
    EXPECT_EQ(FilterCodingsByRights(names, QStringLiteral("11111111111111111111"), QStringLiteral("Jean")),
              names);
    // The eighth character is '0', so only Jean's own coding survives; "plain" is dropped as well.
    EXPECT_EQ(FilterCodingsByRights(names, QStringLiteral("11111110111111111111"), QStringLiteral("Jean")),
              QStringList{own});
}

// The segment of a coding skips the marks of other codings at both ends; the end is exclusive and
// a coding of a whole paragraph ends in that paragraph.
TEST(Segments, FollowTheOnePositionModel)
{
    const QMap<QString, QString> n{{"X", codingName("X")}, {"Y", codingName("Y")}, {"P", codingName("P")}};
    // positions: 0 a, 1 b, 2 blank, 3 X start, 4 Y start, 5 c, 6 d, 7 Y end, 8 X end ...
    const BookmarkDoc doc(
        testdocs::markedRtf(QStringLiteral("ab {X}{Y}cd{/Y}{/X} e\n{P}whole\n{/P}next"), n));
    // X starts at 5, past the two start marks at 3 and 4, and ends at 7, the exclusive end that
    // stops at Y's end mark.
    const SegmentInfo x = ScanSegment(doc, n["X"]);
    EXPECT_EQ(x.StartPos, 5);
    EXPECT_EQ(x.EndPos, 7);
    const SegmentInfo y = ScanSegment(doc, n["Y"]);
    EXPECT_EQ(y.StartPos, 5);
    EXPECT_EQ(y.EndPos, 7);
    // Length 7 - 5 = 2 gives exactly "cd", which shows that the end is exclusive.
    EXPECT_EQ(doc.plainText(x.StartPos, x.EndPos - x.StartPos), QStringLiteral("cd"));
    // Paragraphs are counted from 1.
    EXPECT_EQ(x.StartPara, 1);
    const SegmentInfo p = ScanSegment(doc, n["P"]);
    // P's end mark sits after the newline, yet the segment must still end in paragraph 2.
    EXPECT_EQ(p.StartPara, 2);
    EXPECT_EQ(p.EndPara, 2) << "a coded whole paragraph reaches into the next one";
}

// Builds an unnamed segment from start, end, start paragraph and end paragraph, in the order
// SegmentInfo declares them.
SegmentInfo seg(int s, int e, int sp, int ep)
{
    return {QString(), s, e, sp, ep};
}

// One relation check: S related to T under the relation, with n as the paragraph distance N and
// the expected answer.
struct RelationCase {
    const char *what;
    SegmentRelation relation;
    SegmentInfo s, t;
    int n;
    bool expected;
};

TEST(Segments, RelateAsTheCriterionSays)
{
    using R = SegmentRelation;
    // For EqualTo with N=2 the cases allow start and end offsets that add up to 3 (1+2) but not 4
    // (2+2). Overlapping accepts touching ends (30 and 30) but not 30 and 31. FollowedBy counts
    // the paragraphs from S to T: paragraph 1 to 3 passes with N=2, paragraph 1 to 4 fails, and a
    // T that starts inside S never follows. Near accepts either order, but two long segments that
    // overlap across paragraphs 1..12 are not near.
    const RelationCase cases[] = {
        {"equal, ends 1 apart", R::EqualTo, seg(10, 20, 1, 1), seg(10, 21, 1, 1), 2, true},
        {"equal, 3 apart in all", R::EqualTo, seg(10, 20, 1, 1), seg(11, 22, 1, 1), 2, true},
        {"equal, 4 apart in all", R::EqualTo, seg(10, 20, 1, 1), seg(12, 22, 1, 1), 2, false},
        {"enclosing", R::Enclosing, seg(10, 30, 1, 1), seg(12, 30, 1, 1), 2, true},
        {"enclosing, T longer", R::Enclosing, seg(10, 30, 1, 1), seg(12, 31, 1, 1), 2, false},
        {"included in", R::IncludedIn, seg(12, 30, 1, 1), seg(10, 30, 1, 1), 2, true},
        {"included in, S longer", R::IncludedIn, seg(9, 30, 1, 1), seg(10, 30, 1, 1), 2, false},
        {"overlapping", R::Overlapping, seg(10, 30, 1, 1), seg(25, 40, 1, 1), 2, true},
        {"overlapping, touching ends", R::Overlapping, seg(10, 30, 1, 1), seg(30, 40, 1, 1), 2, true},
        {"overlapping, apart", R::Overlapping, seg(10, 30, 1, 1), seg(31, 40, 1, 1), 2, false},
        {"followed, same paragraph, N=1", R::FollowedBy, seg(10, 20, 3, 3), seg(22, 30, 3, 3), 1, true},
        {"followed, 2 paragraphs on, N=2", R::FollowedBy, seg(10, 20, 1, 1), seg(60, 70, 3, 3), 2, true},
        {"followed, 3 paragraphs on, N=2", R::FollowedBy, seg(10, 20, 1, 1), seg(90, 99, 4, 4), 2, false},
        {"followed, T starts inside S", R::FollowedBy, seg(10, 20, 1, 1), seg(15, 30, 1, 1), 2, false},
        {"preceded", R::PrecededBy, seg(60, 70, 3, 3), seg(10, 20, 1, 1), 2, true},
        {"preceded, 3 paragraphs back", R::PrecededBy, seg(90, 99, 4, 4), seg(10, 20, 1, 1), 2, false},
        {"near, T after", R::Near, seg(10, 20, 1, 1), seg(60, 70, 3, 3), 2, true},
        {"near, T before", R::Near, seg(60, 70, 3, 3), seg(10, 20, 1, 1), 2, true},
        {"near, too far", R::Near, seg(10, 20, 1, 1), seg(90, 99, 4, 4), 2, false},
        {"near, long overlapping segments", R::Near, seg(10, 500, 1, 9), seg(20, 600, 2, 12), 2, false},
    };
    // Each case carries its own label, so a failure names the relation and the numbers that broke.
    for (const RelationCase &c : cases)
        EXPECT_EQ(SegmentsRelate(c.s, c.t, c.relation, c.n), c.expected) << c.what;
}

// Paragraphs 1..5: A in 1, B in 2, C in 4; a second A in 5; D codes text of 1 and 2.
class FiveParagraphs : public ::testing::Test
{
  protected:
    // A5 uses the lower-case code "a" by Jean, to test matching without case. Z has no colon, so
    // it must never count as a coding.
    QMap<QString, QString> names{{"A", codingName("A", "Marie", 1)}, {"A5", codingName("a", "Jean", 5)},
                                 {"B", codingName("B", "Marie", 2)}, {"C", codingName("C", "Jean", 3)},
                                 {"D", codingName("D", "Marie", 4)}, {"Z", QStringLiteral("Z no colon")}};
    // D opens in paragraph 1 after A has closed and ends with B in paragraph 2, so D encloses B
    // but neither encloses nor overlaps A.
    QByteArray doc = testdocs::markedRtf(QStringLiteral("{A}alpha{/A} one {D}and\n"
                                                        "{B}beta{/B}{/D} two\n"
                                                        "gamma three\n"
                                                        "{C}delta{/C} four {Z}zed{/Z}\n"
                                                        "{A5}alpha{/A5} five"),
                                         names);

    // The defaults are distance 2, every right, and Jean as the current coder; the rights tests
    // pass a different string.
    QStringList find(const QStringList &codes, std::optional<RetrievalCondition> c1 = std::nullopt,
                     std::optional<RetrievalCondition> c2 = std::nullopt, bool orBetween = false,
                     int distance = 2, const QString &rights = QStringLiteral("11111111111111111111"))
    {
        CodingCriteria c;
        c.codes = codes;
        c.condition1 = c1;
        c.condition2 = c2;
        c.orBetween = orBetween;
        c.distance = distance;
        c.userRights = rights;
        c.coderName = QStringLiteral("Jean");
        // Returns the hits in "code/number" form from hitNames, so expectations read as "A/1".
        return hitNames(RetrieveCodings(doc, c));
    }
    // Builds a condition in the member order negated, relation, codes.
    static RetrievalCondition cond(SegmentRelation r, const QStringList &codes, bool negated = false)
    {
        return {negated, r, codes};
    }
};

TEST_F(FiveParagraphs, ConditionsPickTheHits)
{
    using R = SegmentRelation;
    using L = QStringList;
    struct Case {
        const char *what;
        QStringList codes;
        std::optional<RetrievalCondition> c1, c2;
        bool orBetween;
        int n;
        QStringList expected;
    };
    // A sits in paragraph 1, C in 4 and a in 5. Followed by C is therefore 3 paragraphs on and
    // needs N=3, while a/5 is preceded by C and lies 1 paragraph from it. Negating a relation that
    // fails, or one against an absent code, keeps every hit. A coding never relates to itself, so
    // only A/1 is followed by another A. "And" needs both conditions and "or" needs either one. In
    // "and with is not", A/1 is near B but also followed by B, so only a/5 remains.
    const Case cases[] = {
        {"no condition, codes without case", {"a"}, {}, {}, false, 2, L{"A/1", "a/5"}},
        {"followed by B (1 paragraph on)", {"A"}, cond(R::FollowedBy, {"B"}), {}, false, 2, L{"A/1"}},
        {"followed by C, 3 paragraphs on, N=2", {"A"}, cond(R::FollowedBy, {"C"}), {}, false, 2, L{}},
        {"followed by C, N=3", {"A"}, cond(R::FollowedBy, {"C"}), {}, false, 3, L{"A/1"}},
        {"preceded by C", {"A"}, cond(R::PrecededBy, {"C"}), {}, false, 2, L{"a/5"}},
        {"near C, N=1", {"A"}, cond(R::Near, {"C"}), {}, false, 1, L{"a/5"}},
        {"enclosing B", {"D"}, cond(R::Enclosing, {"B"}), {}, false, 2, L{"D/4"}},
        {"included in D", {"A", "B"}, cond(R::IncludedIn, {"D"}), {}, false, 2, L{"B/2"}},
        {"overlapping D", {"A", "B", "C"}, cond(R::Overlapping, {"D"}), {}, false, 2, L{"B/2"}},
        {"is not followed by C (N=2)",
         {"A"},
         cond(R::FollowedBy, {"C"}, true),
         {},
         false,
         2,
         L{"A/1", "a/5"}},
        {"is not with an absent code",
         {"A", "B"},
         cond(R::Overlapping, {"Q"}, true),
         {},
         false,
         2,
         L{"A/1", "B/2", "a/5"}},
        {"another coding of the same code", {"A"}, cond(R::FollowedBy, {"A"}), {}, false, 5, L{"A/1"}},
        {"and: both needed", {"A"}, cond(R::FollowedBy, {"B"}), cond(R::FollowedBy, {"C"}), false, 2, L{}},
        {"or: either is enough",
         {"A"},
         cond(R::FollowedBy, {"B"}),
         cond(R::PrecededBy, {"C"}),
         true,
         2,
         L{"A/1", "a/5"}},
        {"and with is not",
         {"A"},
         cond(R::Near, {"B", "C"}),
         cond(R::FollowedBy, {"B"}, true),
         false,
         1,
         L{"a/5"}},
        {"a bookmark without ':' is no coding", {"Z no colon"}, {}, {}, false, 2, L{}},
        {"nor the other segment", {"C"}, cond(R::FollowedBy, {"Z no colon", "Z"}), {}, false, 2, L{}},
    };
    // Every call here keeps the default all-ones rights, so no case is filtered by coder.
    for (const Case &c : cases)
        EXPECT_EQ(find(c.codes, c.c1, c.c2, c.orBetween, c.n), c.expected) << c.what;
}

// Codes beyond ASCII compare without case too, and a comment mark before the colon leaves the
// coding without a code: each stays apart from the codes it does not name.
TEST(CodingRetrievalCodes, CompareWithoutCaseBeyondAscii)
{
    // The expectations ask for matching without case beyond ASCII: "École" finds both spellings,
    // and "STRASSE" finds "straße", so ß must compare as "ss". M has the comment mark before its
    // colon, which leaves it without a code.
    const QMap<QString, QString> n{{"E", codingName(QStringLiteral("\u00e9cole"), "Marie", 1)},
                                   {"F", codingName(QStringLiteral("\u00c9COLE"), "Jean", 2)},
                                   {"S", codingName(QStringLiteral("stra\u00dfe"), "Jean", 3)},
                                   {"M", QStringLiteral("Mark\u00a6x:y&1%2")},
                                   {"G", codingName(QStringLiteral("G\u00e9o"), "Jean", 4)}};
    const QByteArray doc =
        testdocs::markedRtf(QStringLiteral("{E}one{/E} {F}two{/F}\n{S}three{/S} {M}four{/M} {G}five{/G}"), n);
    // Sets only the codes and one condition, leaving distance, rights and coder at
    // CodingCriteria's own defaults.
    const auto find = [&doc](const QStringList &codes, std::optional<RetrievalCondition> c1 = std::nullopt) {
        CodingCriteria c;
        c.codes = codes;
        c.condition1 = c1;
        return hitNames(RetrieveCodings(doc, c));
    };
    using L = QStringList;
    EXPECT_EQ(find({QStringLiteral("\u00c9cole")}), (L{"\u00e9cole/1", "\u00c9COLE/2"}));
    EXPECT_EQ(find({QStringLiteral("STRASSE")}), (L{"stra\u00dfe/3"}));
    // "Mark" is the text before the comment mark, not a code, so nothing is found.
    EXPECT_EQ(find({QStringLiteral("Mark")}), L{});
    // G is in paragraph 2 and the école codings are in paragraph 1, so "preceded by" holds with
    // the default distance.
    EXPECT_EQ(find({QStringLiteral("g\u00c9O")},
                   RetrievalCondition{false, SegmentRelation::PrecededBy, {QStringLiteral("\u00e9COLE")}}),
              (L{"G\u00e9o/4"}));
    EXPECT_EQ(find({QStringLiteral("g\u00c9O")},
                   RetrievalCondition{false, SegmentRelation::PrecededBy, {QStringLiteral("Mark")}}),
              L{});
}

// Without right 8 the coder (Jean) sees and relates against his own codings only.
TEST_F(FiveParagraphs, ACoderWithoutRight8SeesOnlyHisCodings)
{
    const QString noRight8 = QStringLiteral("11111110111111111111");
    // A in paragraph 1 is Marie's, so only Jean's a/5 is listed.
    EXPECT_EQ(find({"A"}, {}, {}, false, 2, noRight8), QStringList{"a/5"});
    // C/3 (paragraph 4) is followed by Jean's a/5 one paragraph on, so the visible coding is
    // enough.
    EXPECT_EQ(find({"C"}, cond(SegmentRelation::FollowedBy, {"A"}), {}, false, 2, noRight8),
              QStringList{"C/3"});
    // B is Marie's, so with right 8 missing nothing precedes C. With every right, B in paragraph 2
    // lies 2 paragraphs before C in 4 and the hit returns.
    EXPECT_EQ(find({"C"}, cond(SegmentRelation::PrecededBy, {"B"}), {}, false, 2, noRight8), QStringList{});
    EXPECT_EQ(find({"C"}, cond(SegmentRelation::PrecededBy, {"B"})), QStringList{"C/3"});
}

TEST_F(FiveParagraphs, HitsCarryTextWordsAndNameParts)
{
    CodingCriteria c;
    c.codes = {QStringLiteral("D")};
    const auto hits = RetrieveCodings(doc, c);
    ASSERT_EQ(hits.size(), 1u);
    // D covers "and", the paragraph break and "beta"; the break is expected to show as a single
    // space.
    EXPECT_EQ(hits[0].text, QStringLiteral("and beta"));
    EXPECT_EQ(hits[0].words, 2);
    // Counts every word of the document, the text inside Z included: 3 + 2 + 2 + 3 + 2 = 12.
    EXPECT_EQ(hits[0].documentWords, 12);
    // Coder and day come from the parsed bookmark name, not from the text.
    EXPECT_EQ(hits[0].coder, QStringLiteral("Marie"));
    EXPECT_EQ(hits[0].day, QStringLiteral("45000"));
    EXPECT_EQ(hits[0].segment.StartPara, 1);
    EXPECT_EQ(hits[0].segment.EndPara, 2);
}

// The walk: the filter's cases in order, every checked variable, hits in record order whatever
// the number of threads, the record put back.
TEST(CodingRetrievalWalk, ListsTheHitsOfTheFilteredCasesInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CASES.DBF"));
    // Field 0 is AGE and fields 1 and 2 are the two document blobs that run() receives below.
    DbfTable::createFromDefinitions(path, QStringLiteral("AGE,I,4,0;DOC1,BINARY,10,0;DOC2,BINARY,10,0;"));
    DbfTable table;
    table.setFileName(path);
    table.open();
    const QMap<QString, QString> n{{"A", codingName("A")}, {"B", codingName("B")}};
    for (int i = 1; i <= 30; ++i) {
        table.append();
        table.setValue(0, i);
        table.setBlob(1, testdocs::markedRtf(QStringLiteral("{A}x%1{/A} {B}y{/B}").arg(i), n));
        // Only odd records get a coding in DOC2; even records leave that field empty.
        table.setBlob(2, i % 2 ? testdocs::markedRtf(QStringLiteral("{A}z{/A}"), n) : QByteArray());
        table.post();
    }
    // Keeps records 11..30, which is 20 cases.
    table.setFilter(QStringLiteral("AGE > 10"));
    table.setFiltered(true);
    // Moves to record 15 so the check at the end can show that run() puts the current record back.
    table.go(15);
    CodingCriteria c;
    c.codes = {QStringLiteral("A")};
    // The same expectations must hold with 1 and with 4 threads, so parallel work may not change
    // the order of hits.
    for (int threads : {1, 4}) {
        std::vector<CodingHit> hits;
        const int count = CodingRetrieval::run(
            table, {1, 2}, c, [&](CodingHit &&h) { hits.push_back(std::move(h)); }, threads);
        // 20 DOC1 hits plus 10 DOC2 hits in the odd records 11, 13, ..., 29 give 30, and the
        // returned count must equal the hits delivered.
        ASSERT_EQ(count, 30) << threads; // 20 cases, DOC2 coded in the odd ones
        EXPECT_EQ(hits.size(), 30u);
        int last = 0;
        for (const CodingHit &h : hits) {
            EXPECT_GT(h.recNo, 10);
            EXPECT_GE(h.recNo, last);
            last = h.recNo;
            EXPECT_EQ(h.text, h.field == 1 ? QStringLiteral("x%1").arg(h.recNo) : QStringLiteral("z"));
        }
        EXPECT_EQ(hits.front().recNo, 11);
        EXPECT_EQ(hits.front().field, 1);
        // Record 11 is odd, so its DOC2 hit follows its DOC1 hit directly: fields come in order
        // within a record.
        EXPECT_EQ(hits[1].field, 2);
        EXPECT_EQ(table.recNo(), 15);
    }
}

} // namespace

namespace
{

TEST(CodingHitRows, FollowTheGridLayout)
{
    // The percentage header joins "%" and "Words" with a no-break space.
    const QString pct = QStringLiteral("%") + QChar(0x00A0) + QStringLiteral("Words");
    const QStringList base{"", "Category", "Code", "Case", "Text", "Coder", "Date", "Words", pct, "Comment"};
    // With no added variables and a second argument of 1, the column list ends with "Variable" and
    // an empty column.
    EXPECT_EQ(CodingRetrievalHeaders({}, 1), base + QStringList({"Variable", ""}));
    // With a second argument of 2, "Variable" stays and AGE follows it.
    EXPECT_EQ(CodingRetrievalHeaders({"AGE"}, 1), base + QStringList({"AGE", ""}))
        << "AGE takes Variable's place";
    EXPECT_EQ(CodingRetrievalHeaders({"AGE"}, 2), base + QStringList({"Variable", "AGE", ""}));

    CodingHit h;
    h.recNo = 7;
    h.bookmark = codingName(QStringLiteral("Work"));
    h.code = QStringLiteral("Work");
    h.words = 1;
    h.documentWords = 8;
    h.day = QStringLiteral("x");
    CodingHitContext c;
    c.variable = QStringLiteral("DOC");
    c.precision = 2;
    QStringList row = CodingHitRow(h, c);
    // The row has the twelve columns laid out by the headers with one variable column.
    ASSERT_EQ(row.size(), 12);
    // 1 word of 8 is 12.5, shown with precision 2 as "12.50%".
    EXPECT_EQ(row[8], QStringLiteral("12.50%"));
    EXPECT_EQ(row[6], QString()) << "a day that is no number gives no date";
    EXPECT_EQ(row[10], QStringLiteral("DOC"));
    // The last column joins record number, variable and bookmark with tabs.
    EXPECT_EQ(row[11], QStringLiteral("7\tDOC\t") + h.bookmark);
    h.documentWords = 0;
    c.addedValues = {QStringLiteral("34")};
    row = CodingHitRow(h, c);
    // A document word count of 0 leaves the percentage empty instead of dividing by zero.
    EXPECT_EQ(row[8], QString()) << "no percentage of an empty document";
    // An added value takes the variable column's place, and the row keeps its size.
    EXPECT_EQ(row[10], QStringLiteral("34"));
    EXPECT_EQ(row.size(), 12);

    // The default coder is stored as "None" and shown in the interface's language.
    c.noCoder = QStringLiteral("Aucun");
    // Only the exact stored text "None" is replaced; "none" in lower case is shown unchanged.
    for (const auto &[stored, shown] :
         {std::pair<QString, QString>{"None", "Aucun"}, {"Ann", "Ann"}, {"none", "none"}}) {
        h.coder = stored;
        EXPECT_EQ(CodingHitRow(h, c)[5], shown) << stored.toStdString();
    }
}

TEST(Captions, TellHitsAndCases)
{
    // Zero and one both take the singular "Hit"; only counts above one take "Hits".
    EXPECT_EQ(CodingRetrievalCaption(0, 12), QStringLiteral("Code retrieval - 0 Hit found in 12 cases"));
    EXPECT_EQ(CodingRetrievalCaption(1, 12), QStringLiteral("Code retrieval - 1 Hit found in 12 cases"));
    EXPECT_EQ(CodingRetrievalCaption(2, 12), QStringLiteral("Code retrieval - 2 Hits found in 12 cases"));
}

} // namespace
