#include "workspace/retrieval/SectionRetrieval.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "store/TextHelpers.h"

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

std::vector<SectionHit> FindSections(const QByteArray &document, const SectionCriteria &criteria)
{
    std::vector<SectionHit> hits;
    if (criteria.startText.isEmpty() || (criteria.end == SectionEnd::String && criteria.endText.isEmpty()))
        return hits;
    const BookmarkDoc doc(document);
    const QString &units = doc.positionText();
    const int docLength = doc.length();
    FindOptions options;
    options.caseSensitive = criteria.caseSensitive;
    int from = 0;
    while (from < docLength) {
        const FindMatch open = doc.find(criteria.startText, from, options);
        if (!open.found())
            break;
        const int afterOpen = open.start + open.length;
        const int start = criteria.includeStart ? open.start : afterOpen;
        int end = -1; // inclusive
        switch (criteria.end) {
        case SectionEnd::FixedLength:
            end = std::min(afterOpen + std::max(criteria.length, 1) - 1, docLength - 1);
            break;
        case SectionEnd::Paragraph: {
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
            const FindMatch close = doc.find(criteria.endText, afterOpen, options);
            if (!close.found())
                return hits; // the rest of the document gives no section
            end = criteria.includeEnd ? close.start + close.length - 1 : close.start - 1;
            break;
        }
        }
        // An empty section (a start delimiter at the very end of a paragraph, an end delimiter
        // right after the start) is listed too, with no length.
        SectionHit hit;
        hit.start = start;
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
    return WalkDocumentHits<SectionHit>(
        table, documentFields, threads, progress,
        [&criteria](const QByteArray &bytes) { return FindSections(bytes, criteria); }, sink);
}

} // namespace corvanel
