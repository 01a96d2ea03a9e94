#include "platform/table/CaseWalk.h"

#include "platform/table/DbfTable.h"
#include "platform/table/TableCursor.h"
#include "platform/text/Cpus.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <thread>
#include <vector>

namespace corvanel
{

// A fixed set of worker threads taking jobs in the order they were started.
//
// Starting a job wakes a sleeping worker only when Backlog jobs wait: a worker that finds jobs
// waiting takes the next without sleeping, so a stream of jobs from a thread that makes them
// more slowly than the workers parse them wakes a worker for every few jobs rather than for
// each (a wake-up costs the starting thread a system call). Before the starting thread waits
// for a job, kick() wakes the workers the waiting jobs need.
class CaseWalk::Pool
{
  public:
    Pool(int threads, CaseWalk &walk) : m_walk(walk), m_later(std::size_t(threads))
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, i] { work(i); });
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    void start(std::shared_ptr<Job> job)
    {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
            wake = m_sleeping > 0 && m_jobs.size() >= Backlog;
        }
        if (wake)
            m_wake.notify_one();
    }
    void kick()
    {
        std::size_t wake = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wake = std::min(std::size_t(m_sleeping), m_jobs.size());
        }
        for (std::size_t i = 0; i < wake; ++i)
            m_wake.notify_one();
    }
    void later(int worker, std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_later[std::size_t(worker)].push_back(std::move(work));
    }

  private:
    static constexpr std::size_t Backlog = 8;

    void work(int index)
    {
        std::vector<std::function<void()>> &later = m_later[std::size_t(index)];
        std::vector<std::function<void()>> mine;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (later.empty()) {
                    while (!m_quit && m_jobs.empty()) {
                        ++m_sleeping;
                        m_wake.wait(lock);
                        --m_sleeping;
                    }
                }
                if (!later.empty()) {
                    mine.swap(later);
                } else if (!m_jobs.empty()) {
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                } else {
                    return; // quit, nothing left of this worker's
                }
            }
            if (!mine.empty()) {
                for (const std::function<void()> &f : mine)
                    f();
                mine.clear();
                continue;
            }
            std::exception_ptr error;
            try {
                job->work();
            } catch (...) {
                error = std::current_exception();
            }
            // Only the job the walking thread waits for wakes it: a wake-up for every job done
            // would cost both threads a system call each, most of them for nothing.
            bool waited = false;
            {
                std::lock_guard<std::mutex> lock(m_walk.m_mutex);
                job->worker = index;
                job->error = error;
                job->done = true;
                waited = job->waited;
            }
            if (waited)
                m_walk.m_doneSignal.notify_all();
        }
    }

    CaseWalk &m_walk;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::vector<std::vector<std::function<void()>>> m_later; // per worker
    int m_sleeping = 0;
    bool m_quit = false;
};

CaseWalk::CaseWalk(DbfTable &table) : m_table(table) {}

CaseWalk::~CaseWalk()
{
    m_pool.reset(); // the workers signal m_doneSignal until they are joined
}

QString CaseWalk::changedMessage()
{
    return QCoreApplication::translate(
        "CaseWalk", "The case table was changed during the search; the search was stopped.");
}

int CaseWalk::threadCount() const
{
    if (m_threads > 0)
        return m_threads;
    return UsableCpuCount();
}

void CaseWalk::startJob(std::shared_ptr<Job> job)
{
    if (!m_pool)
        m_pool = std::make_unique<Pool>(threadCount(), *this);
    m_pool->start(std::move(job));
}

void CaseWalk::waitFront(Job &job)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (job.done)
        return;
    job.waited = true; // its worker tells this thread when it is done
    lock.unlock();
    if (m_pool)
        m_pool->kick(); // the jobs up to this one may be waiting for a worker to wake
    lock.lock();
    m_doneSignal.wait(lock, [&job] { return job.done; });
}

void CaseWalk::runOnWorker(int worker, std::function<void()> work)
{
    m_pool->later(worker, std::move(work));
}

void CaseWalk::checkRevision() const
{
    if (!m_table.isOpen() || m_table.revision() != m_revision)
        throw CaseWalkStopped(changedMessage());
}

bool CaseWalk::pump(int recNo)
{
    if (m_progress)
        m_progress(recNo, m_table.recordCount());
    QCoreApplication::processEvents();
    checkRevision();
    return m_stop && m_stop();
}

void CaseWalk::run(const std::function<void(const CaseDocument &)> &visit)
{
    loop([&](CaseDocument &&doc) { visit(doc); }, [] {});
}

void CaseWalk::loop(const std::function<void(CaseDocument &&)> &take, const std::function<void()> &onPump)
{
    if (!m_table.isOpen())
        throw TableError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    m_revision = m_table.revision();
    m_visited = 0;
    m_stoppedEarly = false;
    const int saved = m_table.recNo();
    // Memos stored in record order are read in large blocks.
    const qint64 readAhead = m_table.memoReadAhead();
    m_table.setMemoReadAhead(256 * 1024);
    const auto restore = [&] {
        if (m_table.isOpen())
            m_table.setMemoReadAhead(readAhead);
        // The pointer never moved through the walk; events run meanwhile may have moved it.
        if (!m_table.isOpen() || saved <= 0 || m_table.recNo() == saved)
            return;
        try {
            m_table.go(saved);
        } catch (const TableError &) {
            // The record is gone (the table changed): leave the pointer where it is.
        }
    };
    QElapsedTimer clock;
    clock.start();
    qint64 lastPump = 0;
    int lastRecord = 0;
    try {
        TableCursor cursor(m_table);
        for (cursor.first(); !cursor.eof(); cursor.next()) {
            lastRecord = cursor.recNo();
            const bool wanted = !m_wanted || m_wanted(lastRecord);
            if (wanted)
                ++m_visited;
            for (int slot = 0; wanted && slot < m_fields.size(); ++slot) {
                CaseDocument doc;
                doc.recNo = lastRecord;
                doc.field = m_fields[slot];
                doc.slot = slot;
                doc.bytes = cursor.blob(doc.field);
                take(std::move(doc));
            }
            if (m_interval > 0 && clock.elapsed() - lastPump >= m_interval) {
                const bool stop = pump(lastRecord);
                lastPump = clock.elapsed();
                if (stop) {
                    m_stoppedEarly = true;
                    break;
                }
                onPump();
            }
        }
        if (m_progress)
            m_progress(lastRecord, m_table.recordCount());
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace corvanel
