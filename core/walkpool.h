// The thread pool behind the native folder walks: folders found while a
// walk goes down are shared as tasks that any thread may take, the newest
// first (depth first keeps the list of waiting folders short).
#ifndef VORLUND_CORE_WALKPOOL_H
#define VORLUND_CORE_WALKPOOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vorlund
{

// `Task` is what a thread needs to walk one waiting folder; `walk` walks
// it and returns the bytes it counted. The pool's threads live as long as
// the pool. One Run at a time: Run is not to be called from several
// threads at once.
template <typename Task>
class WalkPool
{
public:
    using WalkTask = std::function<std::uint64_t(Task&&)>;

    WalkPool(unsigned threads, WalkTask walk) : m_walk(std::move(walk))
    {
        for (unsigned i = 1; i < threads; ++i)
            m_workers.emplace_back([this] { WorkerLoop(); });
    }

    ~WalkPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_workAdded.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    WalkPool(const WalkPool&) = delete;
    WalkPool& operator=(const WalkPool&) = delete;

    // Runs `first` on the calling thread, which then helps with whatever
    // was shared, until nothing is waiting or under way. Returns what
    // `first` counted plus what every shared task counted. When `first` or
    // a task throws, the rest still runs to its end (tasks may refer to
    // what the caller holds) and then the first exception is thrown here;
    // the pool stays usable.
    std::uint64_t Run(const std::function<std::uint64_t()>& first)
    {
        m_bytes = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_busy;
            m_failure = nullptr;
        }
        Count(first);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_busy;
        }
        WorkUntilDone();
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        return m_bytes;
    }

    // Hands tasks to the pool; `tasks` is left empty. Called from within a
    // walk, on any thread.
    void Share(std::vector<Task>& tasks)
    {
        if (tasks.empty())
            return;
        const size_t count = tasks.size();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (Task& task : tasks)
                m_pending.push_back(std::move(task));
        }
        tasks.clear();
        if (count > 1)
            m_workAdded.notify_all();
        else
            m_workAdded.notify_one();
        // The thread in Run may be waiting for the end; it can help too.
        m_allDone.notify_one();
    }

private:
    void WorkUntilDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            if (!m_pending.empty())
            {
                RunOne(lock);
                continue;
            }
            if (m_busy == 0)
                return;
            m_allDone.wait(lock);
        }
    }

    void WorkerLoop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_workAdded.wait(lock, [this] { return m_stop || !m_pending.empty(); });
            if (m_stop)
                return;
            RunOne(lock);
        }
    }

    // Adds what `work` counts; keeps the first exception for Run.
    template <typename Work>
    void Count(const Work& work)
    {
        try
        {
            m_bytes.fetch_add(work(), std::memory_order_relaxed);
        }
        catch (...)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_failure)
                m_failure = std::current_exception();
        }
    }

    // Takes the newest task and walks it with the lock released.
    void RunOne(std::unique_lock<std::mutex>& lock)
    {
        Task task = std::move(m_pending.back());
        m_pending.pop_back();
        ++m_busy;
        lock.unlock();
        Count([&] { return m_walk(std::move(task)); });
        lock.lock();
        --m_busy;
        if (m_busy == 0 && m_pending.empty())
            m_allDone.notify_one();
    }

    const WalkTask m_walk;
    std::mutex m_mutex;
    std::condition_variable m_workAdded; // workers wait here
    std::condition_variable m_allDone;   // the thread in Run waits here
    std::vector<Task> m_pending;
    unsigned m_busy = 0;
    bool m_stop = false;
    std::exception_ptr m_failure; // the first exception of this Run
    std::atomic<std::uint64_t> m_bytes{0};
    std::vector<std::thread> m_workers;
};

} // namespace vorlund

#endif
