// The threads behind the folder walks and listings: one set for the whole
// process, shared by every walk that runs, and by the scans that drive
// them. A walk is a job whose tasks (folders waiting, batches of entries to
// size) any thread may take, the newest first: depth first keeps the list
// of waiting folders short.
//
// A walk that is stopped while some of its tasks wait on the disk (a hung
// network share, say) holds only the threads inside those calls; every
// other thread goes on serving the walks that come after it. The pool owns
// its threads: at the process's end the idle ones leave and are joined,
// and only a thread inside a call that does not come back is left behind.
#ifndef VORLUND_CORE_WALK_WALKPOOL_H
#define VORLUND_CORE_WALK_WALKPOOL_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vorlund
{

class WalkJobBase;

// The process's walker threads. Made on first use; ended by End, which the
// process's end calls.
class Walkers
{
public:
    static Walkers& Instance();

    // Runs `task` on a walker, outside any walk: a scan that drives walks
    // and must not hold its caller. The walker is an idle one, or one
    // started for it.
    void Spawn(std::function<void()> task);

    // Every walker lowers its priority before its next task, and so does
    // every one started from now on (RunInBackground).
    void LowerPriority();

    // How many walker threads the process has now, and how many of them are
    // held by walks that were stopped (inside a call that has not returned).
    // For tests and benchmarks.
    unsigned Threads();
    unsigned HeldByStoppedWalks();

    // Ends the pool: no task starts from now on, idle walkers leave and are
    // joined, and so are those that finish their task within `grace`; a
    // walker still inside a call after that (a hung share) is left to end
    // with the process. Spawn runs its task on the caller's thread after.
    void End(std::chrono::milliseconds grace);

private:
    friend class WalkJobBase;
    Walkers() = default;

    // One thread and what the pool knows of it.
    struct Walker
    {
        std::thread thread;
        bool busy = false;   // inside a task
        bool exited = false; // left its loop: to be joined
        bool lowered = false; // its priority lowered; its own thread's
    };

    void Enlist(WalkJobBase* job);
    void Dismiss(WalkJobBase* job);
    // Threads enough that `wanted` of them can serve walks that are not
    // stopped, besides those held by stopped walks and by spawned tasks.
    // Called with the lock held. Starts one thread at most, which starts the
    // rest before it takes work, so that neither the caller nor the lock
    // waits for them.
    void Provide(unsigned wanted);
    // Starts a walker; answers whether it could. The lock is released
    // while the thread is made.
    bool Start(std::unique_lock<std::mutex>& lock, bool starter);
    // On the thread Provide started: starts walkers until as many are there
    // as wanted.
    void StartRest(std::unique_lock<std::mutex>& lock);
    // Joins the walkers that have left their loop. Lock held.
    void Reap();
    unsigned HeldLocked() const;
    WalkJobBase* NextJob() const;
    void Loop(Walker* self, bool starter);
    void RunSpawned(std::unique_lock<std::mutex>& lock, Walker* self);
    // Lowers the calling walker's priority when the pool has been asked to.
    void LowerIfAsked(Walker* self);

    std::mutex m_mutex;
    std::condition_variable m_work;  // idle walkers wait here
    std::condition_variable m_left;  // End waits here for walkers to leave
    std::vector<WalkJobBase*> m_jobs; // walks under way, oldest first
    std::deque<std::function<void()>> m_spawned; // tasks waiting for a walker
    std::list<Walker> m_walkers;      // every thread started and not joined
    unsigned m_threads = 0;           // in their loop, or being started
    unsigned m_wantedThreads = 0;     // where the threads being started stop
    unsigned m_spawnedBusy = 0;       // walkers running a spawned task
    bool m_starting = false;          // a thread is starting the rest
    bool m_ending = false;            // End was called
    bool m_lowered = false;           // LowerPriority was called
};

// At most so many threads at once inside the requests of one file system,
// whichever walks they serve: a share that stops answering holds that many
// threads, however many walks are started on it and stopped, and walks of
// other file systems go on with threads of their own.
class DeviceSlots
{
public:
    static DeviceSlots& Instance();

    // Takes a slot on `device`, waiting while `limit` are taken; false,
    // without one, when `stop` is set meanwhile.
    bool Enter(std::uint64_t device, unsigned limit, const std::atomic<bool>* stop);
    void Leave(std::uint64_t device);

private:
    DeviceSlots() = default;
    std::atomic<int>* Counter(std::uint64_t device);

    struct Slot
    {
        std::atomic<std::uint64_t> device{0}; // 0: free; else device + 1
        std::atomic<int> taken{0};
    };
    static const int kDevices = 64;
    Slot m_slots[kDevices];
    std::atomic<int> m_waiting{0};
    std::mutex m_mutex;
    std::condition_variable m_freed;
};

// A slot of DeviceSlots for a scope; Held() tells whether it was had.
class DeviceSlot
{
public:
    DeviceSlot(std::uint64_t device, unsigned limit, const std::atomic<bool>* stop)
        : m_device(device), m_held(DeviceSlots::Instance().Enter(device, limit, stop))
    {
    }
    ~DeviceSlot()
    {
        if (m_held)
            DeviceSlots::Instance().Leave(m_device);
    }
    DeviceSlot(const DeviceSlot&) = delete;
    DeviceSlot& operator=(const DeviceSlot&) = delete;
    bool Held() const { return m_held; }

private:
    const std::uint64_t m_device;
    const bool m_held;
};

// What every job shares with the walkers; see WalkJob.
class WalkJobBase
{
public:
    WalkJobBase(const WalkJobBase&) = delete;
    WalkJobBase& operator=(const WalkJobBase&) = delete;

protected:
    WalkJobBase(unsigned width, const std::atomic<bool>* stop)
        : m_width(width < 1 ? 1 : width), m_stop(stop)
    {
    }
    virtual ~WalkJobBase() = default;

    Walkers& Pool() const { return Walkers::Instance(); }
    std::mutex& Mutex() const { return Pool().m_mutex; }
    void Enlist() { Pool().Enlist(this); }
    void Dismiss() { Pool().Dismiss(this); }
    // Wakes walkers for `count` new tasks; lock held.
    void WakeFor(std::size_t count);
    // Raises the number of threads that may work on this job at once.
    void WidenLocked(unsigned width);

    // Called with the lock held: whether a task waits, and taking one, which
    // runs with the lock released.
    virtual bool HasWork() const = 0;
    virtual void RunOne(std::unique_lock<std::mutex>& lock, bool walker) = 0;

    bool StoppedFlag() const
    {
        return m_stop && m_stop->load(std::memory_order_relaxed);
    }

    unsigned m_width;
    unsigned m_working = 0; // threads on this job's tasks now, caller included
    unsigned m_walkers = 0; // of those, walker threads

private:
    friend class Walkers;
    const std::atomic<bool>* m_stop;
};

// One walk: `Task` is what a thread needs to walk one waiting folder or
// size one batch of entries; `walk` does it and returns the bytes it
// counted. At most `width` threads work on the job at once, the caller of
// Run included. A job is run once.
template <typename Task>
class WalkJob : public WalkJobBase
{
public:
    using WalkTask = std::function<std::uint64_t(Task&&)>;

    // `stop`, when given, marks the job stopped for the pool: its threads
    // inside calls no longer count as serving a walk.
    WalkJob(unsigned width, WalkTask walk, const std::atomic<bool>* stop = nullptr)
        : WalkJobBase(width, stop), m_walk(std::move(walk))
    {
    }

    // Runs `first` on the calling thread, which then helps with whatever
    // was shared, until nothing is waiting or under way. Returns what
    // `first` counted plus what every shared task counted. When `first` or
    // a task throws, the rest still runs to its end (tasks may refer to
    // what the caller holds) and then the first exception is thrown here.
    std::uint64_t Run(const std::function<std::uint64_t()>& first)
    {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            m_working = 1;
        }
        Enlist();
        Count(first);
        {
            std::unique_lock<std::mutex> lock(Mutex());
            --m_working;
            for (;;)
            {
                if (!m_pending.empty())
                {
                    RunOne(lock, false);
                    continue;
                }
                if (m_working == 0)
                    break;
                m_allDone.wait(lock);
            }
        }
        Dismiss();
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        return m_bytes.load();
    }

    // Hands tasks to the pool; `tasks` is left empty. Called from within
    // the walk, on any thread.
    void Share(std::vector<Task>& tasks)
    {
        if (tasks.empty())
            return;
        std::lock_guard<std::mutex> lock(Mutex());
        for (Task& task : tasks)
            m_pending.push_back(std::move(task));
        WakeFor(tasks.size());
        tasks.clear();
        m_allDone.notify_one(); // the caller of Run may be waiting: it can help
    }

    // Lets up to `width` threads work on the job from now on (never fewer
    // than before).
    void Widen(unsigned width)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        WidenLocked(width);
    }

private:
    bool HasWork() const override { return !m_pending.empty(); }

    // Takes the newest task and walks it with the lock released.
    void RunOne(std::unique_lock<std::mutex>& lock, bool walker) override
    {
        Task task = std::move(m_pending.back());
        m_pending.pop_back();
        ++m_working;
        if (walker)
            ++m_walkers;
        lock.unlock();
        Count([&] { return m_walk(std::move(task)); });
        lock.lock();
        --m_working;
        if (walker)
            --m_walkers;
        if (m_working == 0 && m_pending.empty())
            m_allDone.notify_one();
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
            std::lock_guard<std::mutex> lock(m_failureMutex);
            if (!m_failure)
                m_failure = std::current_exception();
        }
    }

    const WalkTask m_walk;
    std::condition_variable m_allDone; // the caller of Run waits here
    std::vector<Task> m_pending;
    std::mutex m_failureMutex;
    std::exception_ptr m_failure; // the first exception of the run
    std::atomic<std::uint64_t> m_bytes{0};
};

} // namespace vorlund

#endif
