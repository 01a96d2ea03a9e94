#pragma once
// A walk over the cases: visits the records the table's filter and order show, in that order,
// with a read-only cursor (the table's record pointer does not move and no after-scroll callback
// runs), and hands the bytes of each chosen document field on.
//
// Window events are pumped at most every 50 ms (not per record), with the progress callback at
// the same moments. The current record is put back at the end, also when the walk fails. Every
// change of the table (a post, a delete, a new filter or order, a close) grows its revision
// counter; a walk that sees the counter change stops with CaseWalkStopped instead of reading
// stale records.
//
// Records are read on the calling (user-interface) thread. runParallel parses the documents on a
// pool of worker threads and merges the results on the calling thread in record order, so a
// read-only walk (retrieval, analyses) uses every CPU the process may use (UsableCpuCount) and
// still gives its results in the order a sequential walk would.
//
//   CaseWalk walk(table);
//   walk.setFields({docField});
//   walk.runParallel<Parsed>([](const CaseDocument &d) { return parse(d.bytes); },
//                            [&](const CaseDocument &d, Parsed &p) { collect(d.recNo, p); });

#include "platform/table/TableError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace corvanel
{

class DbfTable;

// One chosen document of one record.
struct CaseDocument {
    int recNo = 0;
    int field = -1; // field index in the table
    int slot = 0;   // index of the field in the walk's field list
    QByteArray bytes;
};

// The walk stopped because the table changed under it.
class CaseWalkStopped : public TableError
{
  public:
    using TableError::TableError;
};

class CaseWalk
{
  public:
    explicit CaseWalk(DbfTable &table);
    ~CaseWalk();
    CaseWalk(const CaseWalk &) = delete;
    CaseWalk &operator=(const CaseWalk &) = delete;

    // The document fields handed on for every record, in this order.
    void setFields(const QList<int> &fields) { m_fields = fields; }
    // Milliseconds between two pumps of window events (50 by default; 0 never pumps).
    void setEventInterval(int ms) { m_interval = ms; }
    // Called at the pumps and once at the end: the last record read and the table's record count.
    void setProgress(std::function<void(int recNo, int recordCount)> progress)
    {
        m_progress = std::move(progress);
    }
    // Polled with the events; when it returns true the walk ends early (without an error).
    void setStopRequest(std::function<bool()> stop) { m_stop = std::move(stop); }
    // Worker threads of runParallel: 0 (default) for one per CPU the process may use
    // (UsableCpuCount), 1 parses on the calling thread.
    void setThreads(int threads) { m_threads = threads; }
    // When set, only the records it accepts are handed on; the others' documents are not read.
    void setRecordFilter(std::function<bool(int recNo)> wanted) { m_wanted = std::move(wanted); }

    // Visits every chosen document on the calling thread.
    void run(const std::function<void(const CaseDocument &)> &visit);

    // Parses on workers, merges in record order on the calling thread. A failure of parse is
    // thrown by the walk (the other workers finish first).
    template <typename R>
    void runParallel(const std::function<R(const CaseDocument &)> &parse,
                     const std::function<void(const CaseDocument &, R &)> &merge);

    int recordsVisited() const { return m_visited; }
    bool stoppedEarly() const { return m_stoppedEarly; }

    // The message of a walk that found the table changed.
    static QString changedMessage();

  private:
    class Pool;
    // One document to parse on the pool; ParseJob holds the parse and its result.
    struct Job {
        virtual ~Job() = default;
        virtual void work() = 0;
        CaseDocument doc;
        int worker = -1; // the pool thread that ran it
        bool done = false;
        bool waited = false; // the walking thread waits for it (it is told when it is done)
        std::exception_ptr error;
    };
    template <typename R> struct ParseJob final : Job {
        const std::function<R(const CaseDocument &)> *parse = nullptr;
        std::optional<R> result;
        void work() override { result.emplace((*parse)(doc)); }
    };

    // The record loop shared by both forms: hands each document to take (in record order).
    void loop(const std::function<void(CaseDocument &&)> &take, const std::function<void()> &onPump);
    bool pump(int recNo);
    void checkRevision() const;
    int threadCount() const;
    // Runs jobs on the pool; waitFront blocks until the oldest job is done.
    void startJob(std::shared_ptr<Job> job);
    void waitFront(Job &job);
    // Runs work on one pool thread when it next looks for a job (or before it ends).
    void runOnWorker(int worker, std::function<void()> work);

    DbfTable &m_table;
    QList<int> m_fields;
    int m_interval = 50;
    int m_threads = 0;
    std::function<void(int, int)> m_progress;
    std::function<bool()> m_stop;
    std::function<bool(int)> m_wanted;
    quint64 m_revision = 0;
    int m_visited = 0;
    bool m_stoppedEarly = false;
    std::unique_ptr<Pool> m_pool;
    std::mutex m_mutex;
    std::condition_variable m_doneSignal;
};

template <typename R>
void CaseWalk::runParallel(const std::function<R(const CaseDocument &)> &parse,
                           const std::function<void(const CaseDocument &, R &)> &merge)
{
    if (threadCount() <= 1) {
        run([&](const CaseDocument &d) {
            R r = parse(d);
            merge(d, r);
        });
        return;
    }
    using Parse = ParseJob<R>;
    std::deque<std::shared_ptr<Parse>> queue;
    const std::size_t maxInFlight = std::size_t(threadCount()) * 8;
    // Merged results go back in batches to the worker that made them, to be destroyed there:
    // what a parse allocated is freed by the thread that allocated it (no other thread's heap is
    // locked for it), and the merging thread, which every result passes, does not spend its time
    // freeing them. The document's bytes, read on this thread, are freed here.
    using Spent = std::vector<R>;
    std::vector<std::shared_ptr<Spent>> spent(static_cast<std::size_t>(threadCount()));
    const auto dropSpent = [&](std::size_t worker) {
        if (!spent[worker] || spent[worker]->empty())
            return;
        runOnWorker(int(worker), [batch = std::move(spent[worker])]() { batch->clear(); });
        spent[worker].reset();
    };
    const auto mergeFront = [&]() {
        std::shared_ptr<Parse> job = std::move(queue.front());
        queue.pop_front();
        waitFront(*job);
        if (job->error)
            std::rethrow_exception(job->error);
        merge(job->doc, *job->result);
        if constexpr (!std::is_trivially_destructible_v<R>) {
            const std::size_t worker = std::size_t(job->worker);
            if (worker < spent.size()) {
                if (!spent[worker]) {
                    spent[worker] = std::make_shared<Spent>();
                    spent[worker]->reserve(16);
                }
                spent[worker]->push_back(std::move(*job->result));
                job->result.reset();
                if (spent[worker]->size() >= 16)
                    dropSpent(worker);
            }
        }
    };
    const auto drainDone = [&]() {
        while (!queue.empty()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!queue.front()->done)
                    return;
            }
            mergeFront();
        }
    };
    try {
        loop(
            [&](CaseDocument &&doc) {
                auto job = std::make_shared<Parse>();
                job->doc = std::move(doc);
                job->parse = &parse;
                queue.push_back(job);
                startJob(std::move(job));
                drainDone();
                while (queue.size() >= maxInFlight)
                    mergeFront();
            },
            drainDone);
        while (!queue.empty())
            mergeFront();
        for (std::size_t w = 0; w < spent.size(); ++w)
            dropSpent(w);
    } catch (...) {
        // No worker may outlive the walk's functions.
        for (const std::shared_ptr<Parse> &job : queue)
            waitFront(*job);
        throw;
    }
}

// The common walk of the retrievals: find lists the hits of one document on the worker pool;
// each hit, stamped with its case, field and slot, goes to sink in record order. Returns the
// number of hits.
template <typename Hit>
int WalkDocumentHits(DbfTable &table, const QList<int> &fields, int threads,
                     const std::function<void(int, int)> &progress,
                     const std::function<std::vector<Hit>(const QByteArray &)> &find,
                     const std::function<void(Hit &&)> &sink)
{
    CaseWalk walk(table);
    walk.setFields(fields);
    walk.setThreads(threads);
    if (progress)
        walk.setProgress(progress);
    int count = 0;
    walk.runParallel<std::vector<Hit>>([&find](const CaseDocument &d) { return find(d.bytes); },
                                       [&](const CaseDocument &d, std::vector<Hit> &hits) {
                                           for (Hit &h : hits) {
                                               h.recNo = d.recNo;
                                               h.field = d.field;
                                               h.slot = d.slot;
                                               ++count;
                                               sink(std::move(h));
                                           }
                                       });
    return count;
}

} // namespace corvanel
