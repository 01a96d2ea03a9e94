/*
 * Carries out code and coder changes over every case document of a table and keeps them in line
 * with the codebook: renaming, merging and deleting codes, renaming or removing coders, clearing
 * all codings and finding codes the codebook lacks. CaseDocumentWalk reads each blob field of
 * every record that is not deleted, lets a treat function change the document, possibly on several
 * threads, and stores the changed records in record order on the calling thread. Every operation
 * that changes documents first writes a journal file beside the table, notes each record's new
 * field digests before posting it, and removes the journal only once the walk and the codebook
 * save both succeed. FinishInterruptedOperation reads a journal left behind and runs its operation
 * again, skipping documents whose stored bytes already match a noted digest. The codebook is
 * reached only through CodebookPort callbacks, each of which may be empty.
 */
#include "workspace/coding/CodeOperations.h"

#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/table/DbfTable.h"
#include "platform/text/AppError.h"
#include "platform/text/AtomicFile.h"
#include "platform/text/Cpus.h"
#include "store/base/Progress.h"
#include "workspace/coding/CodingName.h"
#include "workspace/program/MainState.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace corvanel
{

namespace
{

// Splits a pattern such as "|A|B|" into {A, B}; the empty pieces made by the outer bars are
// skipped.
QSet<QString> codesOfPattern(const QString &pattern)
{
    QSet<QString> codes;
    for (const QString &c : pattern.split(u'|', Qt::SkipEmptyParts))
        codes.insert(c);
    return codes;
}

// A document that holds no bookmark control word cannot be changed by any operation here.
bool mayHoldBookmarks(const QByteArray &bytes)
{
    // A cheap byte search done before any parsing; documents without the control word never become
    // jobs of the walk.
    return bytes.contains("\\bkmk");
}

// A function-local static, empty until SetOperationStepHook sets it, so step() does nothing by
// default.
std::function<void()> &stepHook()
{
    static std::function<void()> hook;
    return hook;
}

// Called at each point of a journalled operation where a stop would leave a distinct state on
// disk.
void step()
{
    if (stepHook())
        stepHook()();
}

// Hex SHA-1 is 40 characters, the length that FinishInterruptedOperation requires of a digest it
// reads back.
QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// The first line of every journal; a file whose first line differs is taken as never written in
// full and is removed unused.
const QByteArray JournalHeader = "CORVANEL WALK 1";

// The journal of the operation under way (one at a time, on the user-interface thread).
class OperationJournal
{
  public:
    // Writes the intent (replacing the file whole); throws AppError when it cannot be written.
    // resume: the journal of an interrupted operation is carried on; otherwise a journal left
    // by an operation that is not finished yet refuses the new one, which would write over it.
    OperationJournal(const DbfTable &table, const QString &operation, const QStringList &arguments,
                     const QHash<int, QHash<int, QByteArray>> &done = {}, bool resume = false)
        : m_done(done)
    {
        // Without a table there are no documents to protect, and no folder to keep a journal in.
        if (!table.isOpen() || table.fileName().isEmpty())
            return;
        // The journal sits beside the table, named after the table's base name with the extension
        // ".WALK".
        m_path = OperationJournalPath(table.fileName());
        // On resume the existing journal is expected and is rewritten whole with the done records
        // carried over.
        if (!resume && QFileInfo::exists(m_path))
            throw AppError(
                QCoreApplication::translate("corvanel::CodeOperations",
                                            "The operation cannot start: an earlier operation over "
                                            "all documents is not finished (%1).")
                    .arg(QDir::toNativeSeparators(m_path)));
        // Example of the written text: the header, "op\trename", then "arg\tA" and "arg\tB", each
        // on its own line, before any post line.
        QByteArray text = JournalHeader + "\nop\t" + operation.toUtf8() + "\n";
        for (const QString &a : arguments)
            text += "arg\t" + a.toUtf8() + "\n";
        // Records done by the interrupted run are written back, so a second stop still knows them.
        for (auto r = done.cbegin(); r != done.cend(); ++r)
            text += postLine(r.key(), r.value());
        QString why;
        // The intent is on disk in full before any document is touched; post lines are only
        // appended after this.
        if (!ReplaceFileAtomically(m_path, text, &why))
            throw AppError(QCoreApplication::translate("corvanel::CodeOperations",
                                                       "The operation cannot start: the file %1 cannot be "
                                                       "written (%2).")
                               .arg(QDir::toNativeSeparators(m_path), why));
        // If the open fails, m_fd stays -1 and the first notePost throws, which stops the walk
        // before any record is stored.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // While active, nested calls such as FastChangeCodes from RenameCodeEverywhere write into
        // this journal instead of starting their own.
        s_active = this;
        step();
    }
    ~OperationJournal()
    {
        // The destructor closes the file but never deletes it, so a journal left by a thrown error
        // or a failed walk stays on disk for the next run.
        if (s_active == this)
            s_active = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OperationJournal(const OperationJournal &) = delete;
    OperationJournal &operator=(const OperationJournal &) = delete;

    static OperationJournal *active() { return s_active; }

    // Whether this document of the record was already changed by the interrupted run.
    bool alreadyDone(int rec, int field, const QByteArray &bytes) const
    {
        // True only when the field's current bytes hash to the noted digest; a record noted but
        // stopped before its post still holds its old bytes and is treated again.
        const auto r = m_done.constFind(rec);
        if (r == m_done.cend())
            return false;
        const auto f = r->constFind(field);
        return f != r->cend() && *f == digestOf(bytes);
    }
    // Notes a record before it is stored.
    void notePost(int rec, const QHash<int, QByteArray> &digests)
    {
        // step() marks the point before the line is written and the point after it, before the
        // record is posted.
        step();
        const QByteArray line = postLine(rec, digests);
        // A short write counts as a failure, and the throw ends the walk before the record is
        // posted.
        if (m_fd < 0 || ::write(m_fd, line.constData(), size_t(line.size())) != line.size())
            throw AppError(
                QCoreApplication::translate("corvanel::CodeOperations", "The file %1 cannot be written.")
                    .arg(QDir::toNativeSeparators(m_path)));
        step();
    }
    // The operation ended with the codebook in line: the journal goes.
    void remove()
    {
        // With no table there is no path and nothing is removed; the descriptor is closed first
        // either way.
        step();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

  private:
    // One record per line, one field and digest pair per changed field, e.g. record 12 with field
    // 3 gives "post", "12", "3" and the 40-digit digest, separated by tabs.
    static QByteArray postLine(int rec, const QHash<int, QByteArray> &digests)
    {
        QByteArray line = "post\t" + QByteArray::number(rec);
        for (auto f = digests.cbegin(); f != digests.cend(); ++f)
            line += "\t" + QByteArray::number(f.key()) + "\t" + f.value();
        return line + "\n";
    }

    QString m_path;
    QHash<int, QHash<int, QByteArray>> m_done;
    int m_fd = -1;
    static inline OperationJournal *s_active = nullptr;
};

} // namespace

// The blob fields are found once; only these fields of each record are walked.
CaseDocumentWalk::CaseDocumentWalk(DbfTable &table) : m_table(table)
{
    if (m_table.isOpen()) {
        for (int i = 0; i < m_table.fieldCount(); ++i)
            if (m_table.field(i).type == FieldType::Blob)
                m_fields.append(i);
    }
}

WalkResult CaseDocumentWalk::run(const Treat &treat, bool store)
{
    WalkResult result;
    if (!m_table.isOpen())
        return result;
    // A pending edit of the shown document is stored first, so the walk sees it.
    if (m_table.state() == DbfTable::State::Edit || m_table.state() == DbfTable::State::Insert)
        m_table.post();

    // The busy flag, record position and filter are saved here and put back after the walk,
    // whatever happens.
    const bool wasBusy = CaseListBusy;
    const int remembered = m_table.recNo();
    const bool wasFiltered = m_table.filtered();
    CaseListBusy = true;
    m_table.disableControls();
    // With the filter off, recordCount and the record numbers cover every record of the table.
    m_table.setFiltered(false);
    result.total = m_table.recordCount();

    // One document of a record, read on this thread and treated on any.
    struct Job {
        int rec = 0;
        int field = 0;
        QByteArray bytes; // the stored bytes, then the new bytes when changed
        int changed = 0;
        QString error;
    };
    // Between 1 and 4 threads when parallel; a chunk is 128 records then, otherwise 1. A chunk can
    // give more jobs than records, one per blob field.
    const int threads = m_parallel ? std::clamp(UsableCpuCount(), 1, 4) : 1;
    const int chunk = threads > 1 ? 128 : 1;
    // Each thread takes the jobs begin, begin + step and so on, with a BookmarkDoc of its own;
    // treat may be called on several threads at once and must allow that, as FindLostCodes does
    // with its mutex.
    auto work = [&treat](std::vector<Job> &jobs, std::size_t begin, std::size_t step) {
        BookmarkDoc doc;
        for (std::size_t i = begin; i < jobs.size(); i += step) {
            Job &job = jobs[i];
            try {
                doc.load(job.bytes);
                QByteArray out;
                const int n = treat(doc, out);
                // Bytes handed back in out win over the document; otherwise a modified document,
                // as left by ApplyBookmarkRenames or deleteAllBookmarks, gives its bytes. A
                // positive count with neither leaves the job unchanged.
                if (n > 0 && !out.isNull()) {
                    job.changed = n;
                    job.bytes = out;
                } else if (n > 0 && doc.isModified()) {
                    job.changed = n;
                    job.bytes = doc.bytes();
                }
            } catch (const AppError &e) {
                job.error = e.message();
            } catch (const std::exception &e) {
                job.error = QString::fromLocal8Bit(e.what());
            }
        }
    };

    std::vector<Job> jobs;
    try {
        bool stop = false;
        // Chunks start at records 1, 129, 257 and so on when parallel, each ending at first + 127
        // or at the last record.
        for (int first = 1; first <= result.total && !stop; first += chunk) {
            const int last = std::min(result.total, first + chunk - 1);
            jobs.clear();
            for (int rec = first; rec <= last; ++rec) {
                const char *data = m_table.recordData(rec);
                // A record whose first byte is '*' is deleted and gives no jobs.
                if (data[0] == '*')
                    continue; // deleted
                // The journal is consulted only when storing; FindLostCodes walks with store false
                // and never skips anything.
                const OperationJournal *journal = store ? OperationJournal::active() : nullptr;
                for (int field : std::as_const(m_fields)) {
                    Job job;
                    job.rec = rec;
                    job.field = field;
                    job.bytes = m_table.memoAt(data, rec, field);
                    // This field already holds what the interrupted run wrote, so treating it
                    // again would change it a second time.
                    if (journal && journal->alreadyDone(rec, field, job.bytes))
                        continue; // changed before the program was stopped
                    if (mayHoldBookmarks(job.bytes))
                        jobs.push_back(std::move(job));
                }
            }
            // The calling thread does slice 0 itself: 3 jobs on 4 threads give n = 3, so two extra
            // threads are started, all joined before any store.
            if (threads > 1 && jobs.size() > 1) {
                std::vector<std::thread> pool;
                const std::size_t n = std::min<std::size_t>(std::size_t(threads), jobs.size());
                for (std::size_t t = 1; t < n; ++t)
                    pool.emplace_back(work, std::ref(jobs), t, n);
                work(jobs, 0, n);
                for (std::thread &t : pool)
                    t.join();
            } else {
                work(jobs, 0, 1);
            }
            // Stored in record order, each record whole, with a chance to cancel before each.
            std::size_t j = 0;
            // The jobs were built in record order, so j only moves forward; a record with no jobs
            // just gets its progress check and its visited count.
            for (int rec = first; rec <= last; ++rec) {
                // The progress callback cancels by returning false; it is asked before each
                // record, so records of this chunk that were treated but not yet stored are
                // dropped.
                if (m_progress && !m_progress(rec - 1, result.total)) {
                    result.cancelled = true;
                    stop = true;
                    break;
                }
                std::vector<const Job *> changed;
                int codings = 0;
                for (; j < jobs.size() && jobs[j].rec == rec; ++j) {
                    // The first error ends the whole walk; records stored before it stay stored.
                    if (!jobs[j].error.isEmpty())
                        throw AppError(jobs[j].error);
                    if (jobs[j].changed > 0) {
                        changed.push_back(&jobs[j]);
                        codings += jobs[j].changed;
                    }
                }
                // The digests are noted before the post, so a stop between the two leaves a note
                // that does not match the stored bytes and the record is redone.
                if (store && !changed.empty()) {
                    if (OperationJournal *journal = OperationJournal::active()) {
                        QHash<int, QByteArray> digests;
                        for (const Job *c : changed)
                            digests.insert(c->field, digestOf(c->bytes));
                        journal->notePost(rec, digests);
                    }
                    // All changed fields of one record are stored in a single edit and post.
                    m_table.go(rec);
                    m_table.edit();
                    for (const Job *c : changed)
                        m_table.setBlob(c->field, c->bytes);
                    m_table.post();
                    if (OperationJournal::active())
                        step();
                    result.documentsChanged += int(changed.size());
                }
                // Codings are counted even when nothing is stored, so a walk without storing still
                // reports how many would change.
                result.codingsChanged += codings;
                result.visited = rec;
            }
        }
        // A final call reports the walk as whole, unless the user stopped it.
        if (m_progress && !result.cancelled)
            m_progress(result.total, result.total);
    } catch (const AppError &e) {
        result.error = e.message();
    } catch (const std::exception &e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
    // Whatever happened: no half-made edit, the filter and the controls as they were, and back
    // on the remembered record, shown again.
    m_table.cancel();
    m_table.setFiltered(wasFiltered);
    m_table.enableControls();
    CaseListBusy = wasBusy;
    try {
        // The remembered record is restored only when it is still in range, else the first one; a
        // failure to move is ignored, since the result is already made.
        if (remembered > 0 && remembered <= m_table.recordCount())
            m_table.go(remembered);
        else
            m_table.first();
    } catch (...) {
        // the table stays where the walk left it
    }
    // Compaction is tried only after documents were actually stored.
    if (store && result.documentsChanged > 0)
        result.compacted = CompactMemoFileIfMostlyDead(m_table);
    return result;
}

// Compacts only when more than half of the memo file is dead; a share of exactly 0.5 leaves it
// alone. The progress display is shown only while compacting and is always taken down again.
bool CompactMemoFileIfMostlyDead(DbfTable &table)
{
    bool shown = false;
    try {
        if (!table.isOpen() || table.memoDeadShare() <= 0.5)
            return false;
        ShowProgress(true);
        shown = true;
        SetProgressTask(
            QCoreApplication::translate("corvanel::CodeOperations", "Compacting the file of the documents"));
        table.compactMemo();
    } catch (...) {
        // The documents are stored; the file stays as large as it was (or, when the swap of the
        // files stopped half-way, the next open of the table finishes it).
        if (shown)
            ShowProgress(false);
        return false;
    }
    ShowProgress(false);
    return true;
}

// ---- one document

QByteArray PatchBookmarks(const BookmarkDoc &doc, const BookmarkRenames &renames)
{
    // Copies the bytes between the marks and swaps each renamed mark's byte range for a new
    // bookmark group, or for nothing when its new name is empty. It relies on the marks coming in
    // rising byte order, because from only moves forward.
    const QByteArray &bytes = doc.bytes();
    QByteArray out;
    // The 256 spare bytes leave room for new names that are longer than the old ones.
    out.reserve(bytes.size() + 256);
    int from = 0;
    for (const RtfMark &m : doc.scan().marks) {
        const auto it = renames.constFind(m.name);
        if (it == renames.cend())
            continue;
        out.append(bytes.constData() + from, m.byteBegin - from);
        if (!it.value().isEmpty())
            out.append(RtfWriter::bookmarkGroup(it.value(), m.isStart));
        from = m.byteEnd;
    }
    out.append(bytes.constData() + from, bytes.size() - from);
    return out;
}

int ApplyBookmarkRenames(BookmarkDoc &doc, const BookmarkRenames &renames)
{
    if (renames.isEmpty())
        return 0;
    // The names the document should hold after the patch, in document order: unchanged names as
    // they are, renamed ones under their new names, removed ones left out.
    QStringList expected;
    int changed = 0;
    for (const QString &name : doc.bookmarkNames()) {
        const auto it = renames.constFind(name);
        if (it == renames.cend()) {
            expected.append(name);
            continue;
        }
        ++changed;
        if (!it.value().isEmpty())
            expected.append(it.value());
    }
    const QByteArray before = doc.bytes();
    doc.load(PatchBookmarks(doc, renames));
    // The patched bytes are parsed again and checked against that list; on any difference the
    // document is loaded back from its old bytes and the error is thrown.
    if (doc.bookmarkNames() != expected) {
        doc.load(before);
        throw AppError(QCoreApplication::translate("corvanel::CodeOperations",
                                                   "The codings of a document could not be rewritten."));
    }
    // Marked as modified, so the walk stores doc.bytes() for this document.
    doc.setModified(true);
    return changed;
}

namespace
{

// Plans a new name for each concerned bookmark: all renames happen at once, so a name given up
// by one is free for another; a new name the document would hold twice gets another random part.
BookmarkRenames planRenames(const QStringList &names,
                            const std::function<std::optional<QString>(const QString &)> &rule)
{
    // The rule gives no value to keep a name, an empty name to remove it, or a target name. Only
    // the kept names start out taken, so a name given up by a removal or a rename is free for a
    // target.
    BookmarkRenames plan;
    std::vector<std::pair<QString, QString>> wanted;
    std::vector<bool> kept(std::size_t(names.size()), false);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::optional<QString> target = rule(names.at(i));
        if (!target)
            kept[std::size_t(i)] = true;
        else if (target->isEmpty())
            plan.insert(names.at(i), QString());
        else
            wanted.emplace_back(names.at(i), *target);
    }
    if (wanted.empty())
        return plan;
    QSet<QString> taken;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (kept[std::size_t(i)])
            taken.insert(names.at(i));
    // Each target is checked against the names taken so far and gets a new random part when taken;
    // for example, A:x becoming B:x in a document that keeps B:x draws a fresh name. A name that
    // maps to itself is left out of the plan.
    for (const auto &[name, target] : wanted) {
        const QString free = FreeCodingName(
            target, [&](const QString &n) { return taken.contains(n); }, DrawCodingRandom);
        taken.insert(free);
        if (free != name)
            plan.insert(name, free);
    }
    return plan;
}

} // namespace

BookmarkRenames PlanCodeChanges(const BookmarkDoc &doc, const QString &oldCode, const QString &newCode)
{
    // An empty old code, or a change to the same code, plans nothing; this comparison is
    // case-sensitive.
    if (oldCode.isEmpty() || oldCode == newCode)
        return {};
    // An old code holding '|' is a pattern from CodePattern, matched by its member codes; a single
    // code is first filtered cheaply by the prefix "code:".
    const bool pattern = oldCode.contains(u'|');
    const QSet<QString> codes = pattern ? codesOfPattern(oldCode) : QSet<QString>{oldCode};
    const QString prefix = oldCode + u':';
    return planRenames(doc.bookmarkNames(), [&](const QString &name) -> std::optional<QString> {
        if (!pattern && !name.startsWith(prefix))
            return std::nullopt;
        CodingNameParts parts = ParseCodingString(name);
        // Names without a colon part, or whose code is not one of the codes, exactly as spelt, are
        // kept.
        if (!parts.hasColon || !codes.contains(parts.code))
            return std::nullopt;
        if (newCode.isEmpty())
            return QString();
        parts.code = newCode;
        return BuildCodingString(parts);
    });
}

int ChangeCodesInDocument(BookmarkDoc &doc, const QString &oldCode, const QString &newCode)
{
    return ApplyBookmarkRenames(doc, PlanCodeChanges(doc, oldCode, newCode));
}

// Each line is "old\tnew", or just "old" to remove the coder. Chains compose: "Ann\tBea" then
// "Bea\tCy" give ann -> Cy. Keys are the case-folded original names.
QHash<QString, QString> ComposeCoderChanges(const QStringList &changes)
{
    // original (case-folded) -> current name; QString() = removed
    QHash<QString, QString> final;
    for (const QString &line : changes) {
        const qsizetype tab = line.indexOf(u'\t');
        const QString oldName = tab >= 0 ? line.left(tab) : line;
        const QString newName = tab >= 0 ? line.mid(tab + 1) : QString();
        if (oldName.isEmpty())
            continue;
        const QString key = oldName.toCaseFolded();
        bool carried = false;
        // Every entry whose current name matches the line's old name is moved on, so two originals
        // renamed to one name both follow later renames of it.
        for (auto it = final.begin(); it != final.end(); ++it) {
            if (!it.value().isEmpty() && it.value().toCaseFolded() == key) {
                it.value() = newName;
                carried = true;
            }
        }
        // A name not met yet is an original coder; a name that was renamed away and is now used
        // again by a coder made in the same session has no codings yet.
        if (!carried && !final.contains(key))
            final.insert(key, newName);
    }
    return final;
}

// Only coding names with a coder part are looked at; the coder is found by its case-folded name,
// and an empty final name removes the coding.
BookmarkRenames PlanCoderChanges(const BookmarkDoc &doc, const QHash<QString, QString> &finalCoders)
{
    if (finalCoders.isEmpty())
        return {};
    return planRenames(doc.bookmarkNames(), [&](const QString &name) -> std::optional<QString> {
        CodingNameParts parts = ParseCodingString(name);
        if (!parts.hasPercent)
            return std::nullopt;
        const auto it = finalCoders.constFind(parts.coder.toCaseFolded());
        if (it == finalCoders.cend())
            return std::nullopt;
        if (it.value().isEmpty())
            return QString();
        parts.coder = it.value();
        return BuildCodingString(parts);
    });
}

int ChangeCodersInDocument(BookmarkDoc &doc, const QHash<QString, QString> &finalCoders)
{
    return ApplyBookmarkRenames(doc, PlanCoderChanges(doc, finalCoders));
}

namespace
{

// A walk step that patches the planned renames without reading the document again.
int patchPlanned(const BookmarkDoc &doc, const BookmarkRenames &plan, QByteArray &out)
{
    // The plan was made on the document as loaded, so it is patched straight into out and the
    // document is not reloaded; the count is the number of planned names.
    if (plan.isEmpty())
        return 0;
    out = PatchBookmarks(doc, plan);
    return int(plan.size());
}

} // namespace

// The walk stores the document because deleteAllBookmarks leaves it modified while out stays
// empty.
int ClearCodingsInDocument(BookmarkDoc &doc)
{
    return doc.deleteAllBookmarks();
}

void CollectLostCodes(const BookmarkDoc &doc, const QSet<QString> &known, QMap<QString, QString> &lost)
{
    // Names without a code part are skipped; of one code's spellings, the first met in this
    // document is kept.
    for (const QString &name : doc.bookmarkNames()) {
        const QString code = CodingCode(name);
        if (code.isEmpty())
            continue;
        const QString key = code.toCaseFolded();
        if (!known.contains(key) && !lost.contains(key))
            lost.insert(key, code);
    }
}

// ---- walks

WalkResult FastChangeCodes(DbfTable &table, const QString &oldCode, const QString &newCode,
                           const WalkProgress &progress)
{
    // Called alone (not by an operation that wrote its own journal), the change is journalled
    // as one of its own.
    std::optional<OperationJournal> journal;
    // A journal is written only when no operation is active and the change plans something, the
    // same cases in which PlanCodeChanges returns a non-empty plan.
    if (!OperationJournal::active() && table.isOpen() && !oldCode.isEmpty() && oldCode != newCode)
        journal.emplace(table, QStringLiteral("codes"), QStringList{oldCode, newCode});
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    walk.setParallel(true);
    const WalkResult r = walk.run([&](BookmarkDoc &doc, QByteArray &out) {
        return patchPlanned(doc, PlanCodeChanges(doc, oldCode, newCode), out);
    });
    // The journal of its own is removed once the walk returns.
    if (journal)
        journal->remove();
    return r;
}

namespace
{
WalkResult changeCodersWalk(DbfTable &table, const QHash<QString, QString> &final,
                            const WalkProgress &progress);
} // namespace

WalkResult ChangeCoders(DbfTable &table, const QStringList &changes, const WalkProgress &progress)
{
    // Nothing to change: no journal and no walk, and the result reports every record as visited.
    const QHash<QString, QString> final = ComposeCoderChanges(changes);
    if (final.isEmpty()) {
        WalkResult nothing;
        nothing.total = table.isOpen() ? table.recordCount() : 0;
        nothing.visited = nothing.total;
        return nothing;
    }
    std::optional<OperationJournal> journal;
    // The raw change lines are journalled, so that a resumed run composes them again the same way.
    if (!OperationJournal::active() && table.isOpen())
        journal.emplace(table, QStringLiteral("coders"), changes);
    const WalkResult r = changeCodersWalk(table, final, progress);
    if (journal)
        journal->remove();
    return r;
}

namespace
{
WalkResult changeCodersWalk(DbfTable &table, const QHash<QString, QString> &final,
                            const WalkProgress &progress)
{
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    walk.setParallel(true);
    return walk.run([&](BookmarkDoc &doc, QByteArray &out) {
        return patchPlanned(doc, PlanCoderChanges(doc, final), out);
    });
}
} // namespace

WalkResult ClearAllCodings(DbfTable &table, const WalkProgress &progress)
{
    std::optional<OperationJournal> journal;
    if (!OperationJournal::active() && table.isOpen())
        journal.emplace(table, QStringLiteral("clear"), QStringList());
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    walk.setParallel(true);
    // The document itself is changed, so out is left alone.
    const WalkResult r = walk.run([](BookmarkDoc &doc, QByteArray &) { return ClearCodingsInDocument(doc); });
    if (journal)
        journal->remove();
    return r;
}

WalkResult FindLostCodes(DbfTable &table, const QStringList &codeNames, QStringList &lostCodes,
                         const WalkProgress &progress)
{
    // Codebook names are compared case-folded.
    QSet<QString> known;
    for (const QString &c : codeNames)
        known.insert(c.toCaseFolded());
    QMap<QString, QString> lost;
    std::mutex lostLock;
    CaseDocumentWalk walk(table);
    walk.setProgress(progress);
    walk.setParallel(true);
    // Walked with store false: nothing is written, no journal is consulted, and treat returns 0 so
    // no document counts as changed.
    const WalkResult r = walk.run(
        [&](BookmarkDoc &doc, QByteArray &) {
            QMap<QString, QString> found;
            CollectLostCodes(doc, known, found);
            const std::lock_guard<std::mutex> hold(lostLock);
            // Of the spellings of one code, the smallest is kept, whatever the order of the threads.
            for (auto it = found.cbegin(); it != found.cend(); ++it) {
                // Under the lock, each document's findings are merged and the smaller spelling is
                // kept: "abc" against "ABC" keeps "ABC".
                auto at = lost.find(it.key());
                if (at == lost.end())
                    lost.insert(it.key(), it.value());
                else if (it.value() < at.value())
                    at.value() = it.value();
            }
            return 0;
        },
        false);
    // QMap values come in key order.
    lostCodes = lost.values(); // sorted by the case-folded key
    return r;
}

// ---- with the codebook

QString CheckCodeName(const QString &name)
{
    // An empty returned string means the name is acceptable.
    if (name.isEmpty())
        return QCoreApplication::translate("corvanel::CodeOperations", "A code needs a name.");
    // The first of these characters, in this order, that the name holds is the one named in the
    // message.
    for (QChar c :
         {QChar(u':'), QChar(u'&'), QChar(u'%'), QChar(u'|'), CodingCommentMark, QChar(u'\\'), QChar(u'\t')})
        if (name.contains(c))
            return QCoreApplication::translate("corvanel::CodeOperations",
                                               "A code name cannot hold the character \"%1\".")
                .arg(c);
    if (name.startsWith(u'['))
        return QCoreApplication::translate("corvanel::CodeOperations",
                                           "A code name cannot begin with \"[\".");
    return QString();
}

namespace
{

// Without a codeNames callback nothing counts as listed; names are compared ignoring case.
bool hasCode(const CodebookPort &codebook, const QString &name)
{
    if (!codebook.codeNames)
        return false;
    for (const QString &c : codebook.codeNames())
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool saveCodebook(CodebookPort &codebook)
{
    // Without a save callback the codebook counts as saved.
    return !codebook.save || codebook.save();
}

// An operation over all documents ends: its journal goes once the documents and the codebook
// are written (or the user stopped the walk, leaving both in line). When the walk failed or
// the codebook could not be written, the journal stays and the next open of the project (or
// the next operation) finishes the operation; r.error tells so.
void endOperation(OperationJournal &journal, CodebookPort &codebook, WalkResult &r, bool codebookChanged)
{
    // A cancelled walk has no error, so its journal is removed like a finished one.
    step();
    const bool saved = !codebookChanged || saveCodebook(codebook);
    if (saved && r.error.isEmpty()) {
        journal.remove();
        return;
    }
    // When the walk failed or the codebook could not be saved, the journal stays and the note
    // about finishing on the next open is added to the error.
    if (!saved && r.error.isEmpty())
        r.error = QCoreApplication::translate("corvanel::CodeOperations", "The codes could not be written.");
    r.error += u'\n' + QCoreApplication::translate("corvanel::CodeOperations",
                                                   "The operation is finished when the project is next "
                                                   "opened.");
}

// An operation that a failure left unfinished in this run is finished before a new one starts.
void finishPending(DbfTable &table, CodebookPort &codebook)
{
    // Throws the report when the pending operation cannot be finished, so a new operation never
    // starts over it.
    if (!table.isOpen() || !QFileInfo::exists(OperationJournalPath(table.fileName())))
        return;
    bool finished = false;
    const QString report = FinishInterruptedOperation(table, codebook, &finished);
    if (!finished)
        throw AppError(report);
}

} // namespace

WalkResult RenameCodeEverywhere(DbfTable &table, CodebookPort &codebook, const QString &oldCode,
                                const QString &newCode, const WalkProgress &progress)
{
    // The new name is checked before anything is written.
    const QString why = CheckCodeName(newCode);
    if (!why.isEmpty())
        throw AppError(why);
    // A rename that only changes case is allowed, though hasCode would find the old code under the
    // new name.
    const bool caseOnly = oldCode.compare(newCode, Qt::CaseInsensitive) == 0;
    if (!caseOnly && hasCode(codebook, newCode))
        throw AppError(
            QCoreApplication::translate("corvanel::CodeOperations", "A code named \"%1\" already exists.")
                .arg(newCode));
    // Must come before the journal is made, since the journal constructor refuses while an
    // unfinished journal exists.
    finishPending(table, codebook);
    // While this journal is active, FastChangeCodes writes no journal of its own and notes its
    // posts into this one.
    OperationJournal journal(table, QStringLiteral("rename"), {oldCode, newCode});
    WalkResult r = FastChangeCodes(table, oldCode, newCode, progress);
    // A complete walk renames the code; a partial one that changed documents lists the new name
    // too, except for a case-only change.
    if (r.complete()) {
        if (codebook.renameCode)
            codebook.renameCode(oldCode, newCode);
    } else if (r.documentsChanged > 0 && !caseOnly && codebook.copyCode) {
        // Some documents hold the new name, the others still the old one: the codebook lists both.
        codebook.copyCode(oldCode, newCode);
    }
    // The codebook is always saved here, even when no callback changed it.
    endOperation(journal, codebook, r, true);
    return r;
}

WalkResult MergeCodeEverywhere(DbfTable &table, CodebookPort &codebook, const QString &source,
                               const QString &target, const WalkProgress &progress)
{
    // The comparison is exact, so codes that differ only in case pass this check.
    if (source.isEmpty() || target.isEmpty() || source == target)
        throw AppError(
            QCoreApplication::translate("corvanel::CodeOperations", "A code cannot be merged into itself."));
    finishPending(table, codebook);
    OperationJournal journal(table, QStringLiteral("merge"), {source, target});
    WalkResult r = FastChangeCodes(table, source, target, progress);
    // The source code is removed, and the codebook saved, only after a complete walk.
    if (r.complete() && codebook.removeCode)
        codebook.removeCode(source);
    endOperation(journal, codebook, r, r.complete());
    return r;
}

WalkResult DeleteCodesEverywhere(DbfTable &table, CodebookPort &codebook, const QStringList &codes,
                                 const WalkProgress &progress)
{
    finishPending(table, codebook);
    OperationJournal journal(table, QStringLiteral("delete"), codes);
    // The pattern matches every listed code in one walk; an empty new code removes their codings.
    WalkResult r = FastChangeCodes(table, CodePattern(codes), QString(), progress);
    if (r.complete() && codebook.removeCode)
        for (const QString &c : codes)
            codebook.removeCode(c);
    endOperation(journal, codebook, r, r.complete());
    return r;
}

WalkResult RecoverLostCodes(DbfTable &table, CodebookPort &codebook, QStringList &lostCodes,
                            const WalkProgress &progress)
{
    // On an incomplete search no codes are reported, so nothing half-found is added; the save's
    // result is not looked at.
    const QStringList known = codebook.codeNames ? codebook.codeNames() : QStringList();
    const WalkResult r = FindLostCodes(table, known, lostCodes, progress);
    if (!r.complete()) {
        lostCodes.clear();
        return r;
    }
    if (!lostCodes.isEmpty() && codebook.addRecoveredCodes) {
        codebook.addRecoveredCodes(lostCodes);
        saveCodebook(codebook);
    }
    return r;
}

// {"A", "B"} gives "|A|B|" and {"A"} gives "|A|"; both hold '|', so PlanCodeChanges always treats
// the result as a pattern.
QString CodePattern(const QStringList &codes)
{
    QString p = QStringLiteral("|");
    for (const QString &c : codes)
        p += c + u'|';
    return p;
}

// For example, cases.dbf gives cases.WALK in the same folder; completeBaseName keeps inner dots,
// so a.b.dbf gives a.b.WALK.
QString OperationJournalPath(const QString &tablePath)
{
    const QFileInfo fi(tablePath);
    return fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".WALK"));
}

void SetOperationStepHook(std::function<void()> hook)
{
    stepHook() = std::move(hook);
}

QString FinishInterruptedOperation(DbfTable &table, CodebookPort &codebook, bool *finished)
{
    // finished stays false on every early return, including when there is no journal.
    if (finished)
        *finished = false;
    const QString path = OperationJournalPath(table.fileName());
    QFile f(path);
    if (!table.isOpen() || !f.exists())
        return QString();
    if (!f.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("corvanel::CodeOperations",
                                           "An interrupted operation cannot be finished: %1 cannot be read.")
            .arg(QDir::toNativeSeparators(path));
    const QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    QString op;
    QStringList args;
    QHash<int, QHash<int, QByteArray>> done;
    // With a wrong header op stays empty, and the branch for unknown journals removes the file.
    if (lines.value(0) == JournalHeader) {
        for (const QByteArray &line : lines.mid(1)) {
            if (line.startsWith("op\t")) {
                op = QString::fromUtf8(line.mid(3));
            } else if (line.startsWith("arg\t")) {
                args.append(QString::fromUtf8(line.mid(4)));
            } else if (line.startsWith("post\t")) {
                // A line cut short by the stop has no digest for its last field: it counts for
                // nothing, so that document is treated again.
                const QList<QByteArray> parts = line.split('\t');
                // A valid post line is an even count of at least 4 parts, e.g. the word post, 12,
                // 3 and a digest; a line cut after the field has 3 parts and is skipped, and a cut
                // digest fails the 40-character test.
                if (parts.size() < 4 || parts.size() % 2 != 0)
                    continue;
                const int rec = parts.at(1).toInt();
                for (qsizetype i = 2; i + 1 < parts.size(); i += 2)
                    if (parts.at(i + 1).size() == 40)
                        done[rec].insert(parts.at(i).toInt(), parts.at(i + 1));
            }
        }
    }
    const auto has = [&codebook](const QString &name) { return hasCode(codebook, name); };
    QString what;
    WalkResult r;
    {
        // The journal lives in this block, so its file is closed before the report is made; on an
        // early return its file stays on disk.
        std::optional<OperationJournal> journal;
        if (op == QLatin1String("rename") && args.size() == 2) {
            // Resuming rewrites the journal with the done records, so documents already changed
            // are skipped by the walk.
            journal.emplace(table, op, args, done, true);
            r = FastChangeCodes(table, args.at(0), args.at(1));
            if (r.complete()) {
                const bool caseOnly = args.at(0).compare(args.at(1), Qt::CaseInsensitive) == 0;
                // The codebook is renamed when the old name is listed and the new is not (or only
                // the case differs); when both are listed, as after a partial rename's copy, the
                // old one is removed.
                if (has(args.at(0)) && (caseOnly || !has(args.at(1)))) {
                    if (codebook.renameCode)
                        codebook.renameCode(args.at(0), args.at(1));
                } else if (has(args.at(0)) && codebook.removeCode) {
                    codebook.removeCode(args.at(0)); // the new name is listed already
                }
            }
            what = QCoreApplication::translate("corvanel::CodeOperations", "renaming the code %1 to %2")
                       .arg(args.at(0), args.at(1));
        } else if (op == QLatin1String("merge") && args.size() == 2) {
            journal.emplace(table, op, args, done, true);
            r = FastChangeCodes(table, args.at(0), args.at(1));
            // The source code is removed only while it is still listed.
            if (r.complete() && has(args.at(0)) && codebook.removeCode)
                codebook.removeCode(args.at(0));
            what = QCoreApplication::translate("corvanel::CodeOperations", "merging the code %1 into %2")
                       .arg(args.at(0), args.at(1));
        } else if (op == QLatin1String("delete") && !args.isEmpty()) {
            journal.emplace(table, op, args, done, true);
            r = FastChangeCodes(table, CodePattern(args), QString());
            if (r.complete() && codebook.removeCode)
                for (const QString &c : std::as_const(args))
                    if (has(c))
                        codebook.removeCode(c);
            what = QCoreApplication::translate("corvanel::CodeOperations", "deleting the codes %1")
                       .arg(args.join(QStringLiteral(", ")));
        } else if (op == QLatin1String("codes") && args.size() == 2 && !args.at(0).isEmpty()) {
            // A change made alone: its caller had not brought the codebook into line yet. A new
            // code the codebook lacks is added beside the first changed code it holds, so that
            // no coding is left without its code.
            journal.emplace(table, op, args, done, true);
            r = FastChangeCodes(table, args.at(0), args.at(1));
            // The pattern is split back into its codes for the message and for the copy below.
            const QStringList changed = args.at(0).contains(u'|') ? args.at(0).split(u'|', Qt::SkipEmptyParts)
                                                                  : QStringList{args.at(0)};
            // When the new code is missing from the codebook, it is copied from the first changed
            // code the codebook still lists.
            if (r.complete() && !args.at(1).isEmpty() && !has(args.at(1)) && codebook.copyCode) {
                for (const QString &c : changed)
                    if (has(c)) {
                        codebook.copyCode(c, args.at(1));
                        break;
                    }
            }
            what = args.at(1).isEmpty()
                       ? QCoreApplication::translate("corvanel::CodeOperations", "removing the codings of %1")
                             .arg(changed.join(QStringLiteral(", ")))
                       : QCoreApplication::translate("corvanel::CodeOperations",
                                                     "giving the codings of %1 the code %2")
                             .arg(changed.join(QStringLiteral(", ")), args.at(1));
        } else if (op == QLatin1String("coders")) {
            journal.emplace(table, op, args, done, true);
            // ChangeCoders sees the active journal and writes none of its own; it composes the raw
            // lines again.
            r = ChangeCoders(table, args);
            what =
                QCoreApplication::translate("corvanel::CodeOperations", "changing the coders of the codings");
        } else if (op == QLatin1String("clear")) {
            journal.emplace(table, op, args, done, true);
            r = ClearAllCodings(table);
            what = QCoreApplication::translate("corvanel::CodeOperations", "clearing all codings");
        } else {
            // Not a journal an operation wrote in full (its header is written whole): nothing
            // was changed under it.
            QFile::remove(path);
            return QString();
        }
        // An incomplete walk leaves the journal on disk and finished false, so the next open or
        // the next operation tries again.
        if (!r.complete())
            return QCoreApplication::translate("corvanel::CodeOperations",
                                               "An interrupted operation (%1) could not be finished: %2")
                .arg(what, r.error);
        // The point after the walk and before the codebook save.
        step();
        // The journal goes only once the codebook agrees with the documents on the disk.
        if (!saveCodebook(codebook))
            return QCoreApplication::translate("corvanel::CodeOperations",
                                               "An interrupted operation (%1) could not be finished: the "
                                               "codes could not be written.")
                .arg(what);
        // Reached only after a complete walk and a saved codebook.
        journal->remove();
    }
    if (finished)
        *finished = true;
    // The count reported is the number of documents this run changed, not those changed before the
    // interruption.
    return QCoreApplication::translate(
               "corvanel::CodeOperations",
               "An operation that was interrupted (%1) has been finished: %2 documents "
               "completed.")
        .arg(what)
        .arg(r.documentsChanged);
}

} // namespace corvanel
