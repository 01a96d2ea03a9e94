#include "workspace/document/DocumentSearch.h"

#include "platform/richtext/RichDocument.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"

#include <vector>

namespace corvanel
{

namespace
{

// Ends a walk once its answer is known.
struct WalkDone {
};

std::vector<int> recordsHolding(DbfTable &table, int field, int fromRec, const QString &needle,
                                FindOptions options, const std::function<bool()> &stop)
{
    std::vector<int> records;
    CaseWalk walk(table);
    walk.setFields({field});
    if (stop)
        walk.setStopRequest(stop);
    bool passed = false;
    walk.runParallel<bool>(
        [&](const CaseDocument &d) { return BookmarkDoc(d.bytes).find(needle, 0, options).found(); },
        [&](const CaseDocument &d, bool &holds) {
            if (d.recNo == fromRec) {
                passed = true;
                return;
            }
            if (passed && holds)
                records.push_back(d.recNo);
        });
    if (walk.stoppedEarly())
        records.clear();
    return records;
}

} // namespace

QString ExpandSearchEscapes(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("^t"), QStringLiteral("\t"));
    s.replace(QStringLiteral("^p"), QStringLiteral("\n"));
    return s;
}

CaseFindResult FindInOtherCases(DbfTable &table, int field, int fromRec, const QString &needle,
                                FindOptions options, bool down, const std::function<bool()> &stop)
{
    CaseFindResult result;
    if (!table.isOpen() || field < 0 || needle.isEmpty())
        return result;
    CaseWalk walk(table);
    walk.setFields({field});
    if (stop)
        walk.setStopRequest(stop);
    bool passed = false;
    try {
        walk.runParallel<FindMatch>(
            [&](const CaseDocument &d) { return BookmarkDoc(d.bytes).find(needle, 0, options); },
            [&](const CaseDocument &d, FindMatch &m) {
                if (d.recNo == fromRec) {
                    passed = true;
                    if (!down)
                        throw WalkDone();
                    return;
                }
                if (!m.found() || (down && !passed))
                    return;
                result.recNo = d.recNo;
                result.start = m.start;
                result.length = m.length;
                if (down)
                    throw WalkDone();
            });
    } catch (const WalkDone &) {
    }
    if (walk.stoppedEarly() || (!down && !passed && fromRec > 0 && table.visible(fromRec)))
        return {};
    return result;
}

int ReplaceAllInDocument(RichDocument &doc, int from, const QString &needle, const QString &replacement,
                         FindOptions options)
{
    if (needle.isEmpty())
        return 0;
    int count = 0;
    // One command, one undo step.
    RichDocument::Step step(doc);
    // The matches are found in a snapshot of the text; a replacement moves what follows it by a
    // known amount, unless the guard took a coding away, which moves marks elsewhere too: then
    // the snapshot is taken again.
    QString units = doc.positionText();
    std::vector<int> marks = doc.markPositions();
    int delta = 0;
    int pos = from;
    for (;;) {
        const FindMatch m = BookmarkDoc::findIn(units, marks, needle, pos, options);
        if (!m.found())
            break;
        int after = m.start + delta + int(replacement.size());
        const QStringList removed = doc.replaceRange(m.start + delta, m.length, replacement, &after);
        ++count;
        if (removed.isEmpty()) {
            delta = after - (m.start + m.length);
            pos = m.start + m.length;
        } else {
            units = doc.positionText();
            marks = doc.markPositions();
            delta = 0;
            pos = after;
        }
        if (m.length == 0)
            break;
    }
    return count;
}

ReplaceAllResult ReplaceInOtherCases(DbfTable &table, int field, int fromRec, const QString &needle,
                                     const QString &replacement, FindOptions options,
                                     const std::function<bool()> &stop)
{
    ReplaceAllResult result;
    if (!table.isOpen() || field < 0 || needle.isEmpty())
        return result;
    if (table.state() == DbfTable::State::Edit || table.state() == DbfTable::State::Insert)
        table.post();
    const std::vector<int> records = recordsHolding(table, field, fromRec, needle, options, stop);
    if (records.empty())
        return result;
    const int remembered = table.recNo();
    table.disableControls();
    try {
        for (const int rec : records) {
            table.go(rec);
            RichDocument doc;
            doc.loadRtf(table.blob(field));
            const int n = ReplaceAllInDocument(doc, 0, needle, replacement, options);
            if (n == 0)
                continue;
            table.edit();
            table.setBlob(field, doc.saveRtf());
            table.post();
            result.replacements += n;
            ++result.cases;
        }
    } catch (...) {
        if (remembered > 0)
            table.go(remembered);
        table.enableControls();
        throw;
    }
    if (remembered > 0)
        table.go(remembered);
    table.enableControls();
    return result;
}

} // namespace corvanel
