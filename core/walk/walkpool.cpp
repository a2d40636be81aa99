#include "core/walk/walkpool.h"

#include "core/walk/foldertotal.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace vorlund
{

namespace
{

// Walkers beyond as many as a walk of a local disk uses leave after a while
// without work: a walk of a network share may have wanted many more.
const auto kIdleLife = std::chrono::seconds(20);

} // namespace

// The process's end ends the pool: walkers the process no longer needs are
// joined, not cut off wherever they are.
struct PoolEnd
{
    ~PoolEnd() { Walkers::Instance().End(std::chrono::milliseconds(200)); }
};

Walkers& Walkers::Instance()
{
    // Never destroyed: a walker left inside a call that does not return
    // still refers to it when that call comes back.
    static Walkers* walkers = new Walkers;
    static PoolEnd end;
    return *walkers;
}

unsigned Walkers::Threads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads;
}

unsigned Walkers::HeldByStoppedWalks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return HeldLocked();
}

unsigned Walkers::HeldLocked() const
{
    unsigned held = 0;
    for (const WalkJobBase* job : m_jobs)
        if (job->StoppedFlag())
            held += job->m_walkers;
    return held;
}

void Walkers::Enlist(WalkJobBase* job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(job);
    Provide(job->m_width - 1); // the caller of Run is one of them
}

void Walkers::Dismiss(WalkJobBase* job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), job));
}

void Walkers::Spawn(std::function<void()> task)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_ending)
    {
        lock.unlock();
        task(); // no walker any more: the caller's thread does it
        return;
    }
    m_spawned.push_back(std::move(task));
    // An idle walker takes it; else one more is made for it.
    Provide(0);
    m_work.notify_all();
}

void Walkers::LowerPriority()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lowered = true;
}

void RunInBackground()
{
    Walkers::Instance().LowerPriority();
}

void Walkers::LowerIfAsked(Walker* self)
{
    if (!m_lowered || self->lowered)
        return;
    LowerThreadPriority();
    self->lowered = true;
}

void Walkers::Provide(unsigned wanted)
{
    if (m_ending)
        return;
    Reap();
    const unsigned target = HeldLocked() + m_spawnedBusy +
                            static_cast<unsigned>(m_spawned.size()) + wanted;
    if (m_starting)
    {
        m_wantedThreads = std::max(m_wantedThreads, target);
        return;
    }
    if (m_threads >= target)
        return;
    m_wantedThreads = target;
    m_starting = true;
    // The one started starts the rest: the caller holds the lock.
    m_walkers.emplace_back();
    Walker* walker = &m_walkers.back();
    ++m_threads;
    try
    {
        walker->thread = std::thread([this, walker] { Loop(walker, true); });
    }
    catch (const std::system_error&)
    {
        m_walkers.pop_back(); // the threads there are do the work
        --m_threads;
        m_starting = false;
    }
}

bool Walkers::Start(std::unique_lock<std::mutex>& lock, bool starter)
{
    m_walkers.emplace_back();
    Walker* walker = &m_walkers.back();
    ++m_threads;
    lock.unlock();
    std::thread thread;
    try
    {
        thread = std::thread([this, walker, starter] { Loop(walker, starter); });
    }
    catch (const std::system_error&)
    {
    }
    lock.lock();
    if (thread.joinable())
    {
        walker->thread = std::move(thread);
        return true;
    }
    for (auto i = m_walkers.begin(); i != m_walkers.end(); ++i)
        if (&*i == walker)
        {
            m_walkers.erase(i);
            break;
        }
    --m_threads;
    return false;
}

void Walkers::StartRest(std::unique_lock<std::mutex>& lock)
{
    while (m_threads < m_wantedThreads && !m_ending)
        if (!Start(lock, false))
            break; // the threads there are do the work
    m_starting = false;
}

void Walkers::Reap()
{
    for (auto i = m_walkers.begin(); i != m_walkers.end();)
    {
        // A walker that has left its loop has given up the lock for good:
        // joining it waits no longer than its last instructions.
        if (i->exited && i->thread.joinable())
        {
            i->thread.join();
            i = m_walkers.erase(i);
        }
        else
        {
            ++i;
        }
    }
}

// The oldest job with a task waiting and room for one more thread.
WalkJobBase* Walkers::NextJob() const
{
    for (WalkJobBase* job : m_jobs)
        if (job->HasWork() && job->m_working < job->m_width)
            return job;
    return nullptr;
}

void Walkers::RunSpawned(std::unique_lock<std::mutex>& lock, Walker* self)
{
    std::function<void()> task = std::move(m_spawned.front());
    m_spawned.pop_front();
    ++m_spawnedBusy;
    self->busy = true;
    lock.unlock();
    task();
    task = nullptr; // what it holds goes before the lock is taken
    lock.lock();
    self->busy = false;
    --m_spawnedBusy;
}

void Walkers::Loop(Walker* self, bool starter)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (starter)
        StartRest(lock);
    while (!m_ending)
    {
        LowerIfAsked(self);
        if (!m_spawned.empty())
        {
            RunSpawned(lock, self);
            continue;
        }
        if (WalkJobBase* job = NextJob())
        {
            self->busy = true;
            job->RunOne(lock, true);
            self->busy = false;
            continue;
        }
        if (m_work.wait_for(lock, kIdleLife) == std::cv_status::timeout &&
            m_threads > DefaultWalkThreads() && !NextJob() && m_spawned.empty())
            break; // beyond what a local walk uses: not kept idle
    }
    --m_threads;
    self->exited = true;
    m_left.notify_all();
}

void Walkers::End(std::chrono::milliseconds grace)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ending = true;
    m_work.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    const auto leftOrStuck = [this, deadline] {
        for (const Walker& walker : m_walkers)
            if (!walker.exited && (!walker.busy || std::chrono::steady_clock::now() < deadline))
                return false;
        return true;
    };
    while (!leftOrStuck())
        m_left.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                       std::chrono::milliseconds(10)));
    Reap();
    // Those still inside a call: left to the process's end.
    for (Walker& walker : m_walkers)
        if (walker.thread.joinable())
            walker.thread.detach();
}

DeviceSlots& DeviceSlots::Instance()
{
    static DeviceSlots* slots = new DeviceSlots;
    return *slots;
}

// The counter of `device`, claimed on first use. Past as many devices as
// there are counters, the last one is shared: the limit then holds for
// those together, which only ever lowers it.
std::atomic<int>* DeviceSlots::Counter(std::uint64_t device)
{
    const std::uint64_t key = device + 1;
    for (int i = 0; i < kDevices; ++i)
    {
        Slot& slot = m_slots[(key * 2654435761u + i) % kDevices];
        std::uint64_t seen = slot.device.load(std::memory_order_acquire);
        if (seen == 0 && slot.device.compare_exchange_strong(seen, key))
            return &slot.taken;
        if (seen == key)
            return &slot.taken;
    }
    return &m_slots[kDevices - 1].taken;
}

bool DeviceSlots::Enter(std::uint64_t device, unsigned limit, const std::atomic<bool>* stop)
{
    std::atomic<int>& taken = *Counter(device);
    const int most = static_cast<int>(limit < 1 ? 1 : limit);
    for (;;)
    {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        if (taken.fetch_add(1, std::memory_order_acq_rel) < most)
            return true;
        taken.fetch_sub(1, std::memory_order_acq_rel);
        // Every slot is held: calls that do not come back, or just many.
        // Wait for one to be left, looking at `stop` now and then.
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_freed.wait_for(lock, std::chrono::milliseconds(20));
        --m_waiting;
    }
}

void DeviceSlots::Leave(std::uint64_t device)
{
    Counter(device)->fetch_sub(1, std::memory_order_acq_rel);
    if (m_waiting.load(std::memory_order_acquire) > 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_freed.notify_one();
    }
}

void WalkJobBase::WakeFor(std::size_t count)
{
    Walkers& pool = Pool();
    if (count > 1)
        pool.m_work.notify_all();
    else
        pool.m_work.notify_one();
}

void WalkJobBase::WidenLocked(unsigned width)
{
    if (width <= m_width)
        return;
    m_width = width;
    Pool().Provide(m_width - 1);
    Pool().m_work.notify_all();
}

} // namespace vorlund
