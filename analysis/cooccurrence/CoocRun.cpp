/*
 * Feeds codings either to a CodeCooccurrence (codes) or, for cases, into buffers of one record
 * each, kept until finish() so case labels are asked for only then. Code names are looked up once
 * and cached, unchosen ones as -1 and dropped. finish() computes the similarities, clusters a copy
 * of the matrix with progress and stop hooks, orders the leaves, derives the suggested count and
 * step lines, and writes the files when a folder is given.
 */
#include "analysis/cooccurrence/CoocRun.h"

#include "analysis/cooccurrence/CoocFiles.h"

namespace corvanel
{

namespace
{

CoocSegment toSegment(const CoocInputSegment &s, int code)
{
    CoocSegment out;
    out.code = code;
    out.startPos = s.startPos;
    out.endPos = s.endPos;
    out.startPara = s.startPara;
    out.endPara = s.endPara;
    out.words = s.words;
    return out;
}

} // namespace

CoocRun::CoocRun(const CoocOptions &options) : m_options(options)
{
    if (options.codes)
        m_cooc = std::make_unique<CodeCooccurrence>(options.chosenCodes, options.indicator,
                                                    options.windowParagraphs);
    else
        m_profileCodes = std::make_unique<CaseProfiles>(options.chosenCodes, options.data);
}

CoocRun::~CoocRun() = default;

bool CoocRun::valid() const
{
    return !m_options.codes || m_options.chosenCodes.size() >= 2;
}

void CoocRun::addDocument(const CoocInputDocument &document)
{
    if (m_cooc) {
        std::vector<CoocSegment> segments;
        segments.reserve(document.segments.size());
        for (const CoocInputSegment &s : document.segments) {
            const int code = codeOf(s.code);
            if (code >= 0)
                segments.push_back(toSegment(s, code));
        }
        m_cooc->addDocument(segments);
        return;
    }
    // Cases: documents of one record must arrive one after another; a new record number closes the
    // collected one. E.g. records 4, 4, 7 give one record 4 with two documents before 7 starts.
    if (document.recNo != m_current.recNo)
        flushRecord();
    m_current.recNo = document.recNo;
    m_current.words += document.words;
    std::vector<CoocSegment> segments;
    for (const CoocInputSegment &s : document.segments) {
        const int code = codeOf(s.code);
        if (code >= 0)
            segments.push_back(toSegment(s, code));
    }
    // A document without chosen codings still adds its words and an empty entry; the record is
    // kept only if some document had a coding.
    m_current.any = m_current.any || !segments.empty();
    m_current.documents.push_back(std::move(segments));
}

int CoocRun::codeOf(const QString &code)
{
    const auto it = m_exact.constFind(code);
    if (it != m_exact.cend())
        return it.value();
    const int index = m_cooc ? m_cooc->codeIndex(code) : m_profileCodes->codeIndex(code);
    m_exact.insert(code, index);
    return index;
}

void CoocRun::flushRecord()
{
    if (m_current.any)
        m_records.push_back(std::move(m_current));
    m_current = RecordCodings();
}

std::vector<int> CoocRun::caseRecords() const
{
    std::vector<int> out;
    for (const auto &r : m_records)
        out.push_back(r.recNo);
    // The open record counts too, since it is flushed only by the next record or by finish().
    if (m_current.any)
        out.push_back(m_current.recNo);
    return out;
}

CoocOutcome CoocRun::finish(const Hooks &hooks)
{
    CoocOutcome out;
    if (!valid()) {
        out.status = CoocStatus::TooFewCodes;
        return out;
    }
    if (m_cooc) {
        out.result = m_cooc->finish(m_options.coefficient);
        if (out.result.n == 0) {
            out.status = CoocStatus::NoCodeFound;
            return out;
        }
    } else {
        flushRecord();
        // A fresh CaseProfiles receives the records; m_profileCodes serves only for code look-up.
        CaseProfiles profiles(m_options.chosenCodes, m_options.data);
        for (const auto &r : m_records)
            profiles.addRecord(
                r.recNo, [&] { return hooks.caseLabel ? hooks.caseLabel(r.recNo) : QString(); }, r.documents,
                r.words);
        // A stop request during the similarity step ends with Stopped; fewer than two cases cannot
        // be clustered.
        if (!FinishCaseSimilarity(profiles, out.result, hooks.threads, hooks.stop)) {
            out.status = CoocStatus::Stopped;
            return out;
        }
        if (out.result.n <= 1) {
            out.status = CoocStatus::NotEnoughCases;
            return out;
        }
    }
    const int n = out.result.n;
    // Clustering consumes its matrix, so it works on a copy and the result keeps the original
    // similarities for the files.
    std::vector<float> work = out.result.similarity;
    const bool done = AgglomerateClusters(work, n, out.tree, [&](int step) {
        // Percent of merges done: step 5 with n = 11 items (10 merges) reports 50; clustering
        // calls this only on odd steps.
        if (hooks.progress && n > 1)
            hooks.progress(int(double(step) / (n - 1) * 100));
        return !(hooks.stop && hooks.stop());
    });
    // 0 hides the progress display once clustering ends, stopped or not.
    if (hooks.progress)
        hooks.progress(0);
    if (!done) {
        out.status = CoocStatus::Stopped;
        return out;
    }
    OrderDendrogramLeaves(out.tree);
    out.suggestedClusters = SuggestedClusterCount(out.tree);
    out.steps = ClusterStepLines(out.tree, out.result.items, QLatin1Char(hooks.decimalPoint));
    if (!hooks.folder.isEmpty())
        WriteCoocFiles(hooks.folder, out.result, out.tree, out.steps, hooks.decimalPoint);
    return out;
}

} // namespace corvanel
