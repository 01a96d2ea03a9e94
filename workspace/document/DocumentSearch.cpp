#include "workspace/document/DocumentSearch.h"

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RtfScanner.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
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

// Every match from a position on, not overlapping, by the rules of BookmarkDoc::findIn (marks do
// not stop a match; a line end in the needle stands for a paragraph end or line break), with the
// text without marks built once.
std::vector<FindMatch> findAllIn(QStringView units, const std::vector<int> &markPositions,
                                 const QString &needle, int from, FindOptions options)
{
    std::vector<FindMatch> out;
    QString wanted = needle;
    wanted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    wanted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (wanted.isEmpty())
        return out;
    const int length = int(units.size());
    from = std::clamp(from, 0, length);
    QString visible;
    std::vector<int> where;
    visible.reserve(length - from);
    where.reserve(std::size_t(length - from));
    auto nextMark = std::lower_bound(markPositions.begin(), markPositions.end(), from);
    for (int i = from; i < length; ++i) {
        if (nextMark != markPositions.end() && *nextMark == i) {
            ++nextMark;
            continue;
        }
        const QChar c = units[i];
        visible.append(
            c == QChar(RtfScanner::ParagraphEnd) || c == QChar(RtfScanner::LineBreak) ? QChar(u'\n') : c);
        where.push_back(i);
    }
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto isWordUnit = [&](qsizetype k) {
        return k >= 0 && k < visible.size() && visible[k].isLetterOrNumber();
    };
    for (qsizetype k = visible.indexOf(wanted, 0, cs); k >= 0;) {
        const qsizetype last = k + wanted.size() - 1;
        if (options.wholeWord) {
            const bool leftWord =
                k == 0 ? (from > 0 && units[from - 1].isLetterOrNumber()) : isWordUnit(k - 1);
            if (leftWord || isWordUnit(last + 1)) {
                k = visible.indexOf(wanted, k + 1, cs);
                continue;
            }
        }
        FindMatch m;
        m.start = where[std::size_t(k)];
        m.length = where[std::size_t(last)] + 1 - m.start;
        out.push_back(m);
        k = visible.indexOf(wanted, last + 1, cs);
    }
    return out;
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

    // The guard acts on a replacement only when a mark lies inside it or right after it (a
    // coding's end), or a coding starts right before it. When it acts on none, the matches are
    // replaced as plain text, from the last one back, so the places of the others stay as found;
    // otherwise every replacement goes through the guard.
    std::vector<FindMatch> matches = findAllIn(units, marks, needle, from, options);
    if (matches.empty())
        return 0;
    const std::vector<RichDocument::Mark> &all = doc.marks();
    bool nearMark = false;
    for (const FindMatch &m : matches) {
        auto mark = std::lower_bound(all.begin(), all.end(), m.start - 1,
                                     [](const RichDocument::Mark &k, int pos) { return k.pos < pos; });
        for (; mark != all.end() && mark->pos <= m.start + m.length && !nearMark; ++mark)
            nearMark = mark->pos >= m.start || mark->start;
        if (nearMark)
            break;
    }
    if (!nearMark) {
        QTextCursor c(doc.textDocument());
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            c.setPosition(it->start);
            c.setPosition(it->start + it->length, QTextCursor::KeepAnchor);
            c.insertText(replacement);
        }
        return int(matches.size());
    }

    int delta = 0;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const FindMatch m = matches[i];
        int after = m.start + delta + int(replacement.size());
        const QStringList removed = doc.replaceRange(m.start + delta, m.length, replacement, &after);
        ++count;
        if (removed.isEmpty()) {
            delta = after - (m.start + m.length);
        } else {
            // Marks went elsewhere too: the rest is found again in the text as it is now.
            units = doc.positionText();
            marks = doc.markPositions();
            matches = findAllIn(units, marks, needle, after, options);
            delta = 0;
            i = std::size_t(-1);
        }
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
