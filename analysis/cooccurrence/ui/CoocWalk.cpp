/*
 * Adapts the shared coding walk to the co-occurrence computation: WalkCodings over DM.Table1
 * yields each document in turn, whose segments are copied into CoocInputDocument form and handed
 * to the sink one at a time.
 */
#include "analysis/cooccurrence/ui/CoocWalk.h"

#include "analysis/walk/CodingWalk.h"
#include "store/schema/DataModule.h"

namespace corvanel
{

bool WalkCoocDocuments(const QList<int> &fields, bool wantWords,
                       const std::function<void(const CoocInputDocument &)> &sink,
                       const std::function<void(int recNo, int recordCount)> &progress,
                       const std::function<bool()> &stop)
{
    CodingWalkOptions options;
    options.fields = fields;
    options.wantWords = wantWords;
    options.progress = progress;
    options.stop = stop;
    return WalkCodings(DM.Table1, options, [&](AnalysisDocument &&d) {
        CoocInputDocument doc;
        doc.recNo = d.recNo;
        doc.words = d.words;
        doc.segments.reserve(d.segments.size());
        for (AnalysisSegment &s : d.segments) {
            CoocInputSegment c;
            // Only the code string is moved out, which is allowed because the document arrives as
            // an rvalue; the word lists are copied.
            c.code = std::move(s.code);
            c.startPos = s.startPos;
            c.endPos = s.endPos;
            c.startPara = s.startPara;
            c.endPara = s.endPara;
            c.words = s.words;
            doc.segments.push_back(std::move(c));
        }
        sink(doc);
    });
}

} // namespace corvanel
