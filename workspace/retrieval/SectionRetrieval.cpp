/*
 * Cuts one rich-text document into sections that open at a start delimiter and close at an end
 * delimiter, at the paragraph's end or after a fixed count of positions, and runs that cut over
 * the chosen document variables of the walked cases. FindSections builds one BookmarkDoc and one
 * DocumentFinder, whose mark-free text is made once so each delimiter search is a plain string
 * search mapped back to positions. Each loop turn finds the next opening, works out an inclusive
 * end, records the hit and resumes after both. ShiftSectionsAfterCoding keeps stored starts in
 * step once a coding adds two marks.
 */
#include "workspace/retrieval/SectionRetrieval.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "store/base/TextHelpers.h"

#include <QCoreApplication>

#include <algorithm>

namespace corvanel
{

QStringList SectionRetrievalColumns()
{
    return {QCoreApplication::translate("SectionRetrieval", "Case #"),
            QCoreApplication::translate("SectionRetrieval", "Case"),
            QCoreApplication::translate("SectionRetrieval", "Variable"),
            QCoreApplication::translate("SectionRetrieval", "Nb Words"),
            QCoreApplication::translate("SectionRetrieval", "Text")};
}

QString SectionRetrievalCaption(int hits, int records)
{
    return QCoreApplication::translate("SectionRetrieval", "Section Retrieval - ") + QString::number(hits) +
           QCoreApplication::translate("SectionRetrieval", " hits found in ") + QString::number(records) +
           QCoreApplication::translate("SectionRetrieval", " cases");
}

QString SectionHitKey(const SectionHit &hit, const QString &variable)
{
    return QString::number(hit.recNo) + QLatin1Char('\t') + QString::number(hit.start) + QLatin1Char('\t') +
           QString::number(hit.length) + QLatin1Char('\t') + variable;
}

namespace
{

// BookmarkDoc::find for many searches over one document: the text without marks is built once
// (find builds it anew from `from` on each call, which made many sections quadratic).
class DocumentFinder
{
  public:
    // Each position that is not a mark gives one visible character, paragraph ends and line breaks
    // as line feeds, and m_where records that position; m_where thus rises strictly, as find's
    // binary search needs. Example: positions 0 to 4 with a mark at 2 give m_where {0,1,3,4}.
    DocumentFinder(const BookmarkDoc &doc, bool caseSensitive)
        : m_units(doc.positionText()), m_cs(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
    {
        const int length = int(m_units.size());
        m_visible.reserve(length);
        m_where.reserve(std::size_t(length));
        for (int i = 0; i < length; ++i) {
            if (doc.isMark(i))
                continue;
            const QChar c = m_units[i];
            m_visible.append(
                c == QChar(RtfScanner::ParagraphEnd) || c == QChar(RtfScanner::LineBreak) ? QChar(u'\n') : c);
            m_where.push_back(i);
        }
    }

    // As BookmarkDoc::find(needle, from) without whole words.
    FindMatch find(const QString &needle, int from) const
    {
        FindMatch m;
        QString wanted = needle;
        wanted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        wanted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (wanted.isEmpty())
            return m;
        // Turns a position into the first visible index at or after it, so a from that falls on a
        // mark starts at the next visible character.
        const qsizetype first = std::lower_bound(m_where.begin(), m_where.end(), from) - m_where.begin();
        const qsizetype k = m_visible.indexOf(wanted, first, m_cs);
        if (k < 0)
            return m;
        m.start = m_where[std::size_t(k)];
        // Marks inside the match count in its length: a three-letter match over positions 5, 6 and
        // 8 (a mark at 7) gives start 5, length 4.
        m.length = m_where[std::size_t(k + wanted.size() - 1)] + 1 - m.start;
        return m;
    }

  private:
    // A reference into the document's text, so the finder must not outlive the BookmarkDoc it was
    // built from.
    const QString &m_units;
    Qt::CaseSensitivity m_cs;
    QString m_visible;
    std::vector<int> m_where;
};

} // namespace

std::vector<SectionHit> FindSections(const QByteArray &document, const SectionCriteria &criteria)
{
    std::vector<SectionHit> hits;
    // An empty start delimiter, or an empty end delimiter when sections end at a string, gives no
    // hits at all.
    if (criteria.startText.isEmpty() || (criteria.end == SectionEnd::String && criteria.endText.isEmpty()))
        return hits;
    const BookmarkDoc doc(document);
    const QString &units = doc.positionText();
    const int docLength = doc.length();
    const DocumentFinder finder(doc, criteria.caseSensitive);
    int from = 0;
    while (from < docLength) {
        const FindMatch open = finder.find(criteria.startText, from);
        if (!open.found())
            break;
        const int afterOpen = open.start + open.length;
        const int start = criteria.includeStart ? open.start : afterOpen;
        int end = -1; // inclusive
        switch (criteria.end) {
        case SectionEnd::FixedLength:
            // At least one position after the opening, cut at the document's last position;
            // afterOpen 10 and length 5 give end 14.
            end = std::min(afterOpen + std::max(criteria.length, 1) - 1, docLength - 1);
            break;
        case SectionEnd::Paragraph: {
            // An opening that ends the document leaves afterOpen at docLength, so it is clamped
            // onto the last position before asking for its paragraph.
            const int p = doc.paragraphAt(std::min(afterOpen, docLength - 1));
            end = doc.paragraphStart(p) + doc.paragraphLength(p) - 1;
            // A line break inside the paragraph ends the section just before it.
            for (int q = start; q <= end; ++q)
                if (units[q] == QChar(RtfScanner::LineBreak)) {
                    end = q - 1;
                    break;
                }
            break;
        }
        case SectionEnd::String: {
            const FindMatch close = finder.find(criteria.endText, afterOpen);
            if (!close.found())
                return hits; // the rest of the document gives no section
            // With includeEnd false an end delimiter right after the opening gives end start - 1,
            // an empty section.
            end = criteria.includeEnd ? close.start + close.length - 1 : close.start - 1;
            break;
        }
        }
        // An empty section (a start delimiter at the very end of a paragraph, an end delimiter
        // right after the start) is listed too, with no length.
        SectionHit hit;
        hit.start = start;
        // An end before start gives length 0; such a hit keeps zero words and empty text because
        // CountWords is skipped.
        hit.length = std::max(0, end - start + 1);
        if (hit.length > 0)
            hit.words = CountWords(doc.plainText(hit.start, hit.length), &hit.text);
        hits.push_back(std::move(hit));
        // Always forward: past the start delimiter, and past the section.
        from = std::max(afterOpen, end + 1);
    }
    return hits;
}

void ShiftSectionsAfterCoding(std::vector<SectionHit> &hits, std::size_t coded)
{
    // An index past the list leaves every hit unchanged.
    if (coded >= hits.size())
        return;
    const SectionHit &c = hits[coded];
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (i != coded && hits[i].recNo == c.recNo && hits[i].field == c.field && hits[i].start > c.start)
            hits[i].start += 2;
}

int SectionRetrieval::run(DbfTable &table, const QList<int> &documentFields, const SectionCriteria &criteria,
                          const std::function<void(SectionHit &&)> &sink, int threads,
                          const std::function<void(int, int)> &progress)
{
    // Each document's bytes are cut by FindSections; criteria is captured by reference and must
    // stay alive while the walk calls the lambda.
    return WalkDocumentHits<SectionHit>(
        table, documentFields, threads, progress,
        [&criteria](const QByteArray &bytes) { return FindSections(bytes, criteria); }, sink);
}

} // namespace corvanel
