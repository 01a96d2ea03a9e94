/*
 * Finds the coded segments of chosen codes in one document and formats them as rows of the hit
 * grid. retrieveCodings opens the bytes as a BookmarkDoc and drops the codings the rights hide. It
 * keeps only segments whose upper-case code is listed or named by a condition, scans their
 * positions, then keeps each listed segment whose conditions hold against the other kept segments.
 * CodingRetrieval::run builds the upper-case code sets once and hands retrieveCodings to
 * WalkDocumentHits, which supplies each document's bytes and passes the hits to the sink. The row,
 * date and header helpers cache repeated texts per thread.
 */
#include "workspace/retrieval/CodingRetrieval.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"
#include "platform/text/DateSerial.h"
#include "store/base/TextHelpers.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>

namespace corvanel
{

namespace
{

// Upper case of the letters A to Z only, as coder names are compared.
QString asciiUpper(const QString &text)
{
    // Subtracting 32 maps only 'a'..'z' to 'A'..'Z'; accented letters stay as they are, so "é" and
    // "É" still differ.
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

CodingNameParts ParseCodingName(const QString &name)
{
    CodingNameParts parts = ParseCodingString(name);
    parts.comment = DecodeLineBreaks(parts.comment);
    return parts;
}

QString CodingDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString CodingDateText(const QString &day)
{
    bool ok = false;
    // Surrounding blanks are allowed (" 45000 " parses); an empty or non-numeric day gives ok
    // false and an empty text.
    const int serial = day.trimmed().toInt(&ok);
    if (!ok)
        return QString();
    // A long list holds few distinct days: each day's text is made once per thread and shared
    // (formatting a date is what a large hit list spends its time on).
    thread_local QLocale cachedLocale;
    // The cache is keyed by serial alone, so its texts belong to one locale; a changed default
    // locale must empty it, which the comparison below detects.
    thread_local QHash<int, QString> cache;
    const QLocale locale;
    if (!(locale == cachedLocale)) {
        cachedLocale = locale;
        cache.clear();
    }
    const auto found = cache.constFind(serial);
    if (found != cache.constEnd())
        return *found;
    // At 20000 entries the whole cache is dropped rather than evicting single days.
    if (cache.size() >= 20000)
        cache.clear();
    const QString text = locale.toString(SerialToDate(serial), QLocale::ShortFormat);
    cache.insert(serial, text);
    return text;
}

QStringList CodingRetrievalHeaders(const QStringList &addedVariables, int documentVariables)
{
    QStringList h{QString(),
                  QCoreApplication::translate("CodingRetrieval", "Category"),
                  QCoreApplication::translate("CodingRetrieval", "Code"),
                  QCoreApplication::translate("CodingRetrieval", "Case"),
                  QCoreApplication::translate("CodingRetrieval", "Text"),
                  QCoreApplication::translate("CodingRetrieval", "Coder"),
                  QCoreApplication::translate("CodingRetrieval", "Date"),
                  QCoreApplication::translate("CodingRetrieval", "Words"),
                  QStringLiteral("%") + QChar(0x00A0) +
                      QCoreApplication::translate("CodingRetrieval", "Words"),
                  QCoreApplication::translate("CodingRetrieval", "Comment")};
    // This test must match variableColumn in CodingHitRow. For example, one document variable with
    // "Age" added gives no Variable column: 10 fixed headers, "Age" and the hidden key, 12 in all.
    if (documentVariables >= 2 || addedVariables.isEmpty())
        h.append(QCoreApplication::translate("CodingRetrieval", "Variable"));
    h.append(addedVariables);
    h.append(QString()); // the hit key, hidden
    return h;
}

namespace
{

// Texts that repeat down a long hit list (word counts, percentages) are made once per thread and
// shared by the rows: a list of half a million hits then holds few copies of them.
const QString &sharedText(QHash<qint64, QString> &cache, qint64 key, const std::function<QString()> &make)
{
    // At 50000 entries the cache is emptied. The returned reference stays valid only until the
    // next insert into the same cache, so callers copy it at once.
    if (cache.size() >= 50000)
        cache.clear();
    auto it = cache.find(key);
    // make runs only on a miss.
    if (it == cache.end())
        it = cache.insert(key, make());
    return *it;
}

} // namespace

QStringList CodingHitRow(const CodingHit &hit, const CodingHitContext &context)
{
    thread_local QHash<qint64, QString> wordTexts, percentTexts;
    const int precision = std::max(0, context.precision);
    QString percent;
    // With no document words the percentage stays empty, which also avoids dividing by zero.
    if (hit.documentWords > 0)
        percent = sharedText(
            percentTexts,
            (qint64(hit.words) << 36) ^ (qint64(hit.documentWords) << 4) ^ qint64(precision & 15), [&] {
                // For example, 3 of 120 words at precision 2 gives "2.50%".
                return QString::number(100.0 * hit.words / hit.documentWords, 'f', precision) +
                       QLatin1Char('%');
            });
    // One allocation for the row's list and one for its key: half a million rows make the
    // allocator the main cost of a first fill.
    const bool variableColumn = context.documentVariables >= 2 || context.addedValues.isEmpty();
    QStringList row;
    // The ten texts streamed below plus the key make 11.
    row.reserve(11 + (variableColumn ? 1 : 0) + context.addedValues.size());
    row << QString() << context.category << hit.code << context.caseDescription << hit.text
        << (hit.coder == QLatin1String("None") ? context.noCoder : hit.coder) << CodingDateText(hit.day)
        << sharedText(wordTexts, hit.words, [&] { return QString::number(hit.words); }) << percent
        << hit.comment;
    if (variableColumn)
        row.append(context.variable);
    row.append(context.addedValues);
    char digits[16];
    // Any int fits in 16 characters, sign included.
    const auto recNo = std::to_chars(digits, digits + sizeof digits, hit.recNo);
    QString key;
    // The 2 is for the two tabs. For example, record 42, variable "Interview" and a bookmark B
    // give "42\tInterview\tB".
    key.reserve(qsizetype(recNo.ptr - digits) + context.variable.size() + hit.bookmark.size() + 2);
    key.append(QLatin1StringView(digits, recNo.ptr - digits))
        .append(QLatin1Char('\t'))
        .append(context.variable)
        .append(QLatin1Char('\t'))
        .append(hit.bookmark);
    row.append(std::move(key));
    return row;
}

QString CodingRetrievalCaption(int hits, int records)
{
    // Zero hits also take " Hit", giving "0 Hit".
    return QCoreApplication::translate("CodingRetrieval", "Code retrieval - ") + QString::number(hits) +
           (hits <= 1 ? QCoreApplication::translate("CodingRetrieval", " Hit")
                      : QCoreApplication::translate("CodingRetrieval", " Hits")) +
           QCoreApplication::translate("CodingRetrieval", " found in ") + QString::number(records) +
           QCoreApplication::translate("CodingRetrieval", " cases");
}

bool CoderMaySee(const QString &name, const QString &rights, const QString &coderName)
{
    // Rights shorter than 8 characters, or with '1' at index 7, show every coding; the default
    // all-'1' rights do.
    if (rights.size() < 8 || rights.at(7) == QLatin1Char('1'))
        return true;
    return asciiUpper(ParseCodingName(name).coder) == asciiUpper(coderName);
}

QStringList FilterCodingsByRights(const QStringList &names, const QString &rights, const QString &coderName)
{
    // The same test comes first so an unrestricted list is returned without parsing any name.
    if (rights.size() < 8 || rights.at(7) == QLatin1Char('1'))
        return names;
    QStringList kept;
    for (const QString &n : names)
        if (CoderMaySee(n, rights, coderName))
            kept.append(n);
    return kept;
}

SegmentInfo ScanSegment(const BookmarkDoc &doc, const QString &name)
{
    SegmentInfo s;
    s.Name = name;
    const auto r = doc.bookmark(name);
    // A missing bookmark leaves only Name set; positions and paragraphs stay 0.
    if (!r)
        return s;
    int start = r->innerStart();
    int end = r->end;
    // Object positions at either edge are trimmed. If the range holds only objects, start meets
    // end and the segment is empty.
    while (start < end && doc.isObject(start))
        ++start;
    while (end > start && doc.isObject(end - 1))
        --end;
    s.StartPos = start;
    s.EndPos = end;
    s.StartPara = doc.paragraphAt(start) + 1;
    // paragraphAt counts from 0, hence +1. The end paragraph is taken at end - 1, the last
    // character; an empty segment uses start.
    s.EndPara = doc.paragraphAt(end > start ? end - 1 : start) + 1;
    return s;
}

QStringList SegmentRelationNames()
{
    return {QCoreApplication::translate("CodingRetrieval", "equal to"),
            QCoreApplication::translate("CodingRetrieval", "enclosing"),
            QCoreApplication::translate("CodingRetrieval", "included in"),
            QCoreApplication::translate("CodingRetrieval", "overlapping"),
            QCoreApplication::translate("CodingRetrieval", "followed by"),
            QCoreApplication::translate("CodingRetrieval", "preceded by"),
            QCoreApplication::translate("CodingRetrieval", "near")};
}

bool SegmentsRelate(const SegmentInfo &s, const SegmentInfo &t, SegmentRelation relation, int n)
{
    switch (relation) {
    case SegmentRelation::EqualTo:
        // The summed drift of both ends must stay under 4: starts 1 apart and ends 2 apart (3)
        // count as equal, 2 and 2 (4) do not.
        return std::abs(s.StartPos - t.StartPos) + std::abs(s.EndPos - t.EndPos) < 4;
    case SegmentRelation::Enclosing:
        return t.StartPos >= s.StartPos && t.EndPos <= s.EndPos;
    case SegmentRelation::IncludedIn:
        return s.StartPos >= t.StartPos && s.EndPos <= t.EndPos;
    case SegmentRelation::Overlapping:
        // The closed ranges share a position (touching ends count).
        return s.StartPos <= t.EndPos && t.StartPos <= s.EndPos;
    case SegmentRelation::FollowedBy:
        // t must begin after s's end position and its start paragraph be at most n past s's end
        // paragraph. For example, with n = 2, s ending in paragraph 3 and t starting in paragraph
        // 5 relate.
        return t.StartPos > s.EndPos && t.StartPara - s.EndPara <= n;
    case SegmentRelation::PrecededBy:
        return s.StartPos > t.EndPos && s.StartPara - t.EndPara <= n;
    case SegmentRelation::Near:
        // Near ignores order: either gap between a start and the other segment's end paragraph may
        // be within n.
        return std::abs(s.StartPara - t.EndPara) <= n || std::abs(t.StartPara - s.EndPara) <= n;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

namespace
{

QSet<QString> upperSet(const QStringList &codes)
{
    QSet<QString> set;
    for (const QString &c : codes)
        set.insert(c.toUpper());
    return set;
}

struct Segment {
    SegmentInfo info;
    CodingNameParts parts;
    QString codeKey; // upper case
};

// M of one condition for segment i; member[j] tells whether segment j has one of the
// condition's codes.
bool conditionHolds(const std::vector<Segment> &segments, std::size_t i, const RetrievalCondition &c,
                    const std::vector<char> &member, int n)
{
    bool m = false;
    // The loop stops at the first match, and a segment never relates to itself. segments[i] is s
    // and segments[j] is t.
    for (std::size_t j = 0; j < segments.size() && !m; ++j)
        m = j != i && member[j] && SegmentsRelate(segments[i].info, segments[j].info, c.relation, n);
    // A negated condition holds when no segment of the codes relates, including when the document
    // has none of them.
    return c.negated ? !m : m;
}

std::vector<char> membership(const std::vector<Segment> &segments, const QSet<QString> &codes)
{
    std::vector<char> member(segments.size(), 0);
    for (std::size_t j = 0; j < segments.size(); ++j)
        member[j] = codes.contains(segments[j].codeKey);
    return member;
}

// The code sets of the criteria in upper case, made once for a whole walk.
struct CodeSets {
    QSet<QString> codes, codes1, codes2;
    explicit CodeSets(const CodingCriteria &criteria)
        : codes(upperSet(criteria.codes)),
          codes1(criteria.condition1 ? upperSet(criteria.condition1->codes) : QSet<QString>()),
          codes2(criteria.condition1 && criteria.condition2 ? upperSet(criteria.condition2->codes)
                                                            : QSet<QString>())
    {
    }
};

// The code of a coding's name in upper case, as ParseCodingName(name).code.toUpper() gives it,
// written into key (whose buffer serves the next name again).
void codeKeyOf(const QString &name, QString &key)
{
    // The code is the text before the first ':' once any comment after CodingCommentMark is cut
    // off; a name without ':' there gives an empty key.
    QStringView head(name);
    if (const qsizetype mark = head.indexOf(CodingCommentMark); mark >= 0)
        head = head.left(mark);
    const qsizetype colon = head.indexOf(u':');
    const QStringView code = colon >= 0 ? head.left(colon) : QStringView();
    // resize and data() reuse key's buffer. Because QString detaches on data(), a previous copy
    // stored in a Segment keeps its text.
    key.resize(code.size());
    QChar *d = key.data();
    for (qsizetype k = 0; k < code.size(); ++k) {
        const char16_t c = code[k].unicode();
        if (c >= 0x80) {
            // Any character from 0x80 up falls back to a full Unicode upper case of the whole
            // code.
            key = code.toString().toUpper();
            return;
        }
        d[k] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    }
}

std::vector<CodingHit> retrieveCodings(const QByteArray &document, const CodingCriteria &criteria,
                                       const CodeSets &sets)
{
    std::vector<CodingHit> hits;
    const BookmarkDoc doc(document);
    QStringList names = doc.bookmarkNames();
    if (names.isEmpty())
        return hits;
    // Filtering first means hidden codings neither appear as hits nor satisfy conditions.
    names = FilterCodingsByRights(names, criteria.userRights, criteria.coderName);
    const QSet<QString> &codes = sets.codes;
    const QSet<QString> &codes1 = sets.codes1;
    const QSet<QString> &codes2 = sets.codes2;
    // Only the segments of the listed codes and of the conditions' codes take part; the names of
    // the others are not parsed.
    std::vector<Segment> segments;
    bool anyCandidate = false;
    QString key;
    for (const QString &name : names) {
        if (!IsCodingName(name))
            continue;
        codeKeyOf(name, key);
        const bool listed = codes.contains(key);
        if (!listed && !codes1.contains(key) && !codes2.contains(key))
            continue;
        // Segments found only for condition codes can yield no hit, so without a listed one the
        // positions are never scanned.
        anyCandidate = anyCandidate || listed;
        Segment s;
        s.parts = ParseCodingName(name);
        s.codeKey = key;
        s.info.Name = name;
        segments.push_back(std::move(s));
    }
    if (!anyCandidate)
        return hits;
    for (Segment &s : segments)
        s.info = ScanSegment(doc, s.info.Name);
    const std::vector<char> member1 =
        criteria.condition1 ? membership(segments, codes1) : std::vector<char>();
    const std::vector<char> member2 =
        criteria.condition2 ? membership(segments, codes2) : std::vector<char>();

    // -1 marks the document's word count as not yet computed; it is counted once, at the first
    // hit.
    int documentWords = -1;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment &s = segments[i];
        if (!codes.contains(s.codeKey))
            continue;
        if (criteria.condition1) {
            bool m = conditionHolds(segments, i, *criteria.condition1, member1, criteria.distance);
            bool n = true;
            if (criteria.condition2) {
                n = conditionHolds(segments, i, *criteria.condition2, member2, criteria.distance);
                // With "or", either condition suffices; with "and", both must hold. Without
                // condition2, n stays true and condition1 alone decides.
                if (criteria.orBetween && (m || n))
                    m = n = true;
            }
            if (!(m && n))
                continue;
        }
        if (documentWords < 0)
            documentWords = doc.wordCount();
        CodingHit hit;
        hit.bookmark = s.info.Name;
        hit.code = s.parts.code;
        hit.coder = s.parts.coder;
        hit.day = s.parts.day;
        hit.comment = s.parts.comment;
        // CountWords returns the word count and fills hit.text.
        hit.words = CountWords(doc.bookmarkText(s.info.Name), &hit.text);
        hit.documentWords = documentWords;
        hit.segment = s.info;
        hits.push_back(std::move(hit));
    }
    return hits;
}

} // namespace

std::vector<CodingHit> RetrieveCodings(const QByteArray &document, const CodingCriteria &criteria)
{
    // Each call builds its own code sets; run builds them once for the whole walk.
    return retrieveCodings(document, criteria, CodeSets(criteria));
}

int CodingRetrieval::run(DbfTable &table, const QList<int> &documentFields, const CodingCriteria &criteria,
                         const std::function<void(CodingHit &&)> &sink, int threads,
                         const std::function<void(int, int)> &progress)
{
    const CodeSets sets(criteria);
    // The lambda is called once per document, possibly on worker threads, and only reads criteria
    // and sets.
    return WalkDocumentHits<CodingHit>(
        table, documentFields, threads, progress,
        [&criteria, &sets](const QByteArray &bytes) { return retrieveCodings(bytes, criteria, sets); }, sink);
}

} // namespace corvanel
