#include "workspace/document/DocumentSearch.h"

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RtfScanner.h"
#include "platform/table/CaseWalk.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>
#include <QSet>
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
    const std::vector<FindMatch> matches =
        findAllIn(doc.positionText(), doc.markPositions(), needle, from, options);
    if (matches.empty())
        return 0;

    // The marks as they stand, kept in step with the edits below; each knows its partner (a
    // bookmark is its first start mark and the first end mark after it; other marks bound
    // nothing).
    struct Mark {
        int pos;
        int partner; // index of the other mark of its bookmark, -1 for one that bounds nothing
        bool start;
        QTextCharFormat format;
    };
    std::vector<Mark> marks;
    {
        const std::vector<RichDocument::Mark> &all = doc.marks();
        QHash<QString, int> open; // name -> index of its first start, while no end was met
        QSet<QString> paired;
        marks.reserve(all.size());
        for (const RichDocument::Mark &m : all) {
            QTextCursor k(doc.textDocument());
            k.setPosition(m.pos + 1);
            marks.push_back({m.pos, -1, m.start, k.charFormat()});
            const int i = int(marks.size()) - 1;
            if (paired.contains(m.name))
                continue;
            if (m.start && !open.contains(m.name)) {
                open.insert(m.name, i);
            } else if (!m.start && open.contains(m.name)) {
                const int s = open.take(m.name);
                marks[std::size_t(s)].partner = i;
                marks[std::size_t(i)].partner = s;
                paired.insert(m.name);
            }
        }
    }
    // Whether [a, b) holds a character that is no mark.
    const auto holdsText = [&marks](int a, int b) {
        if (b <= a)
            return false;
        const auto lo =
            std::lower_bound(marks.begin(), marks.end(), a, [](const Mark &m, int p) { return m.pos < p; });
        const auto hi =
            std::lower_bound(marks.begin(), marks.end(), b, [](const Mark &m, int p) { return m.pos < p; });
        return b - a > int(hi - lo);
    };

    // One command, one undo step. The matches are replaced from the last one back, so that the
    // places of the others stay as found. No coding is removed: the marks inside a match are taken
    // out and put back at one edge of the new text. A coding whose text lies wholly in the match
    // goes around the new text; one that reaches out of the match keeps the text outside it (a
    // mark inside moves to the edge on the side of its partner); marks that bound nothing, and
    // empty codings, go before the new text.
    RichDocument::Step step(doc);
    QTextCursor c(doc.textDocument());
    const int added = int(replacement.size());
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const int s = it->start, e = it->start + it->length;
        const auto lo =
            std::lower_bound(marks.begin(), marks.end(), s, [](const Mark &m, int p) { return m.pos < p; });
        const auto hi =
            std::lower_bound(marks.begin(), marks.end(), e, [](const Mark &m, int p) { return m.pos < p; });
        const int first = int(lo - marks.begin()), last = int(hi - marks.begin());
        if (first == last) {
            c.setPosition(s);
            c.setPosition(e, QTextCursor::KeepAnchor);
            c.insertText(replacement);
            for (auto m = hi; m != marks.end(); ++m)
                m->pos += added - (e - s);
            continue;
        }
        std::vector<int> before, after; // indexes into marks, in their order
        for (int i = first; i < last; ++i) {
            const Mark &m = marks[std::size_t(i)];
            bool goesAfter = false;
            if (m.partner >= 0) {
                const Mark &other = marks[std::size_t(m.partner)];
                const bool empty =
                    m.start ? !holdsText(m.pos + 1, other.pos) : !holdsText(other.pos + 1, m.pos);
                if (!empty)
                    goesAfter = m.start ? holdsText(e, other.pos) : !holdsText(other.pos + 1, s);
            }
            (goesAfter ? after : before).push_back(i);
        }
        // The marks out (from the last back), the text replaced, the marks back in.
        for (int i = last - 1; i >= first; --i) {
            c.setPosition(marks[std::size_t(i)].pos);
            c.setPosition(marks[std::size_t(i)].pos + 1, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        const int inner = last - first;
        c.setPosition(s);
        c.setPosition(e - inner, QTextCursor::KeepAnchor);
        c.insertText(replacement);
        const QString object(QChar::ObjectReplacementCharacter);
        c.setPosition(s + added);
        for (int i : after)
            c.insertText(object, marks[std::size_t(i)].format);
        c.setPosition(s);
        for (int i : before)
            c.insertText(object, marks[std::size_t(i)].format);
        // The list of marks in step: the moved ones in their new order and places, those after
        // moved by the change of length.
        int p = s;
        std::vector<Mark> moved;
        std::vector<int> order;
        for (int i : before)
            order.push_back(i);
        for (int i : after)
            order.push_back(i);
        std::vector<int> newIndex(std::size_t(inner), 0);
        for (std::size_t k = 0; k < order.size(); ++k)
            newIndex[std::size_t(order[k] - first)] = first + int(k);
        for (std::size_t k = 0; k < order.size(); ++k) {
            Mark m = marks[std::size_t(order[k])];
            m.pos = k < before.size() ? p++ : s + int(before.size()) + added + int(k - before.size());
            moved.push_back(m);
        }
        for (Mark &m : marks)
            if (m.partner >= first && m.partner < last)
                m.partner = newIndex[std::size_t(m.partner - first)];
        for (std::size_t k = 0; k < moved.size(); ++k) {
            Mark &m = moved[k];
            if (m.partner >= first && m.partner < last)
                m.partner = newIndex[std::size_t(m.partner - first)];
            marks[std::size_t(first) + k] = m;
        }
        for (auto m = marks.begin() + last; m != marks.end(); ++m)
            m->pos += added - (e - s - inner);
    }
    return int(matches.size());
}

namespace
{

const QByteArray ReplaceJournalHeader = "CORVANEL REPLACE 1";

std::function<void()> &replaceStepHook()
{
    static std::function<void()> hook;
    return hook;
}

void replaceStep()
{
    if (replaceStepHook())
        replaceStepHook()();
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray encoded(const QString &text)
{
    return text.toUtf8().toBase64();
}

QString decoded(const QByteArray &text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text));
}

struct ReplacePlan {
    QString fieldName, needle, replacement;
    FindOptions options;
    struct Record {
        int recNo = 0;
        int from = 0;
        QByteArray digest; // of the stored document when planned
    };
    std::vector<Record> records;

    QByteArray text() const
    {
        QByteArray t = ReplaceJournalHeader + "\nfield\t" + encoded(fieldName) + "\nneedle\t" +
                       encoded(needle) + "\nreplacement\t" + encoded(replacement) + "\noptions\t" +
                       (options.caseSensitive ? "1" : "0") + "\t" + (options.wholeWord ? "1" : "0") + "\n";
        for (const Record &r : records)
            t += "rec\t" + QByteArray::number(r.recNo) + "\t" + QByteArray::number(r.from) + "\t" + r.digest +
                 "\n";
        return t + "end\n";
    }
    // False when the text is not a whole plan.
    bool read(const QByteArray &bytes)
    {
        const QList<QByteArray> lines = bytes.split('\n');
        if (lines.value(0) != ReplaceJournalHeader)
            return false;
        bool ended = false;
        for (const QByteArray &line : lines.mid(1)) {
            const QList<QByteArray> parts = line.split('\t');
            const QByteArray &kind = parts.first();
            if (kind == "end") {
                ended = true;
                break;
            }
            if (kind == "field" && parts.size() == 2)
                fieldName = decoded(parts[1]);
            else if (kind == "needle" && parts.size() == 2)
                needle = decoded(parts[1]);
            else if (kind == "replacement" && parts.size() == 2)
                replacement = decoded(parts[1]);
            else if (kind == "options" && parts.size() == 3)
                options = FindOptions{parts[1] == "1", parts[2] == "1"};
            else if (kind == "rec" && parts.size() == 4 && parts[3].size() == 40)
                records.push_back({parts[1].toInt(), parts[2].toInt(), parts[3]});
            else
                return false;
        }
        return ended && !needle.isEmpty() && !fieldName.isEmpty();
    }
};

// Replaces in the stored document of the table's current record and stores it; the number of
// replacements.
int replaceInRecord(DbfTable &table, int field, const ReplacePlan &plan, int from)
{
    RichDocument doc;
    doc.loadRtf(table.blob(field));
    const int n = ReplaceAllInDocument(doc, from, plan.needle, plan.replacement, plan.options);
    if (n == 0)
        return 0;
    table.edit();
    table.setBlob(field, doc.saveRtf());
    table.post();
    return n;
}

} // namespace

QString ReplaceJournalPath(const QString &tablePath)
{
    const QFileInfo fi(tablePath);
    return fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".RPL"));
}

void SetReplaceStepHook(std::function<void()> hook)
{
    replaceStepHook() = std::move(hook);
}

ReplaceAllResult ReplaceInOtherCases(DbfTable &table, int field, int fromRec, const QString &needle,
                                     const QString &replacement, FindOptions options,
                                     const std::function<bool()> &stop, const ShownDocumentReplace *shown)
{
    ReplaceAllResult result;
    if (!table.isOpen() || field < 0 || needle.isEmpty())
        return result;
    if (table.state() == DbfTable::State::Edit || table.state() == DbfTable::State::Insert)
        table.post();
    ReplacePlan plan;
    plan.fieldName = table.field(field).name;
    plan.needle = needle;
    plan.replacement = replacement;
    plan.options = options;
    {
        // The records after fromRec that hold the text (and the shown one), with the digests of
        // their documents.
        CaseWalk walk(table);
        walk.setFields({field});
        if (stop)
            walk.setStopRequest(stop);
        bool passed = false;
        struct Found {
            bool holds = false;
            QByteArray digest;
        };
        walk.runParallel<Found>(
            [&](const CaseDocument &d) {
                Found f;
                f.holds = BookmarkDoc(d.bytes).find(needle, 0, options).found();
                if (f.holds || d.recNo == fromRec)
                    f.digest = digestOf(d.bytes);
                return f;
            },
            [&](const CaseDocument &d, Found &f) {
                if (d.recNo == fromRec) {
                    passed = true;
                    if (shown)
                        plan.records.push_back({d.recNo, shown->from, f.digest});
                    return;
                }
                if (passed && f.holds)
                    plan.records.push_back({d.recNo, 0, f.digest});
            });
        if (walk.stoppedEarly())
            return result;
    }
    if (plan.records.empty())
        return result;

    const QString journal = ReplaceJournalPath(table.fileName());
    QString why;
    if (!ReplaceFileAtomically(journal, plan.text(), &why)) {
        result.error = QCoreApplication::translate("corvanel::DocumentSearch",
                                                   "The replacements cannot start: the file %1 cannot be "
                                                   "written (%2).")
                           .arg(QDir::toNativeSeparators(journal), why);
        return result;
    }
    replaceStep();

    const int remembered = table.recNo();
    table.disableControls();
    try {
        for (const ReplacePlan::Record &r : plan.records) {
            int n = 0;
            if (shown && r.recNo == fromRec) {
                n = shown->replaceAndStore ? shown->replaceAndStore() : 0;
            } else {
                table.go(r.recNo);
                n = replaceInRecord(table, field, plan, r.from);
            }
            if (n == 0)
                continue;
            result.replacements += n;
            ++result.cases;
            replaceStep();
        }
    } catch (const std::exception &e) {
        result.error = e.what();
        if (const auto *app = dynamic_cast<const AppError *>(&e))
            result.error = app->message();
        table.cancel();
    }
    // Done, or stopped by a failure the result tells of: the journal goes either way.
    QFile::remove(journal);
    try {
        if (remembered > 0)
            table.go(remembered);
    } catch (...) {
        // the table stays where the replacements left it
    }
    table.enableControls();
    return result;
}

QString FinishInterruptedReplace(DbfTable &table, bool *finished)
{
    if (finished)
        *finished = false;
    const QString journal = ReplaceJournalPath(table.fileName());
    QFile f(journal);
    if (!table.isOpen() || !f.exists())
        return QString();
    if (!f.open(QIODevice::ReadOnly))
        return QCoreApplication::translate(
                   "corvanel::DocumentSearch",
                   "An interrupted Replace All cannot be finished: %1 cannot be read.")
            .arg(QDir::toNativeSeparators(journal));
    ReplacePlan plan;
    const bool whole = plan.read(f.readAll());
    f.close();
    const int field = whole ? table.fieldIndex(plan.fieldName) : -1;
    if (field < 0) {
        // Not a plan written whole (it is written before anything changes): nothing was changed.
        QFile::remove(journal);
        return QString();
    }
    if (table.state() == DbfTable::State::Edit || table.state() == DbfTable::State::Insert)
        table.post();
    const int remembered = table.recNo();
    const bool wasFiltered = table.filtered();
    table.disableControls();
    table.setFiltered(false);
    int cases = 0;
    QString error;
    try {
        for (const ReplacePlan::Record &r : plan.records) {
            if (r.recNo < 1 || r.recNo > table.recordCount())
                continue;
            table.go(r.recNo);
            // A document that is no longer the planned one was changed before the stop.
            if (digestOf(table.blob(field)) != r.digest)
                continue;
            if (replaceInRecord(table, field, plan, r.from) > 0)
                ++cases;
        }
    } catch (const std::exception &e) {
        error = e.what();
        if (const auto *app = dynamic_cast<const AppError *>(&e))
            error = app->message();
        table.cancel();
    }
    table.setFiltered(wasFiltered);
    try {
        if (remembered > 0 && remembered <= table.recordCount())
            table.go(remembered);
    } catch (...) {
    }
    table.enableControls();
    if (!error.isEmpty())
        return QCoreApplication::translate("corvanel::DocumentSearch",
                                           "An interrupted Replace All could not be finished: %1")
            .arg(error);
    QFile::remove(journal);
    if (finished)
        *finished = true;
    return QCoreApplication::translate("corvanel::DocumentSearch",
                                       "A Replace All that was interrupted has been finished: %1 documents "
                                       "completed.")
        .arg(cases);
}

} // namespace corvanel
