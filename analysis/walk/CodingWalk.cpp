#include "analysis/walk/CodingWalk.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/table/CaseWalk.h"
#include "store/Globals.h"
#include "store/TextHelpers.h"
#include "store/Users.h"
#include "workspace/coding/CodingName.h"

#include <QByteArray>

namespace corvanel
{

AnalysisDocument ReadAnalysisDocument(const QByteArray &bytes, bool wantText, bool wantWords,
                                      const CoderAccess &access, const QSet<QString> *codes)
{
    AnalysisDocument result;
    if (bytes.isEmpty())
        return result;
    const BookmarkDoc doc(bytes);
    if (wantWords)
        result.words = doc.wordCount();
    const QStringList names = doc.bookmarkNames();
    const bool everyCoder = MaySeeOtherCoders(access.rights);
    for (const QString &name : names) {
        if (!name.contains(QLatin1Char(':')))
            continue;
        const CodingNameParts parts = ParseCodeAndCoder(name);
        if (codes && !codes->isEmpty() && !codes->contains(parts.code.toUpper()))
            continue;
        if (!everyCoder && !CodingVisibleTo(parts, access.rights, access.coderName))
            continue;
        const auto range = doc.bookmark(name);
        if (!range)
            continue;
        AnalysisSegment s;
        s.name = name;
        s.code = parts.code;
        s.coder = parts.coder;
        s.selStart = range->innerStart();
        s.selEnd = range->end;
        const auto skipped = [&doc](int pos) { return doc.isObject(pos) || doc.isHidden(pos); };
        int start = s.selStart;
        int end = s.selEnd;
        while (start < end && skipped(start))
            ++start;
        while (end > start && skipped(end - 1))
            --end;
        s.startPos = start;
        s.endPos = end;
        s.startPara = doc.paragraphAt(start);
        s.endPara = doc.paragraphAt(end > start ? end - 1 : start);
        if (wantText || wantWords) {
            const QString text = doc.plainText(range->innerStart(), range->innerLength());
            if (wantWords)
                s.words = CountWords(text);
            if (wantText)
                s.text = text;
        }
        result.segments.push_back(std::move(s));
    }
    return result;
}

bool WalkCodings(DbfTable &table, const CodingWalkOptions &options,
                 const std::function<void(AnalysisDocument &&)> &sink)
{
    const CoderAccess access = options.access ? *options.access : CoderAccess{UserRights, CoderName};
    bool stopped = false;
    const auto stopNow = [&]() {
        if (!stopped && options.stop && options.stop())
            stopped = true;
        return stopped;
    };
    CaseWalk walk(table);
    walk.setFields(options.fields);
    walk.setThreads(options.threads);
    walk.setEventInterval(options.eventInterval);
    if (options.progress)
        walk.setProgress(options.progress);
    walk.setStopRequest(stopNow);
    if (options.records)
        walk.setRecordFilter(options.records);
    const bool wantText = options.wantText;
    const bool wantWords = options.wantWords;
    const QSet<QString> codes = options.codes;
    walk.runParallel<AnalysisDocument>(
        [&access, &codes, wantText, wantWords](const CaseDocument &d) {
            return ReadAnalysisDocument(d.bytes, wantText, wantWords, access, &codes);
        },
        [&](const CaseDocument &d, AnalysisDocument &doc) {
            // A record is handed on whole or not at all.
            if (stopped || (d.slot == 0 && stopNow()))
                return;
            doc.recNo = d.recNo;
            doc.field = d.field;
            doc.slot = d.slot;
            sink(std::move(doc));
        });
    return !stopped && !walk.stoppedEarly();
}

} // namespace corvanel
