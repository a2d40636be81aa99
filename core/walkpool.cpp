#include "core/walkpool.h"

#include "core/foldertotal.h"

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

Walkers& Walkers::Instance()
{
    static Walkers* walkers = new Walkers;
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

void Walkers::Provide(unsigned wanted)
{
    const unsigned target = HeldLocked() + wanted;
    if (m_starting)
    {
        m_wantedThreads = std::max(m_wantedThreads, target);
        return;
    }
    if (m_threads >= target)
        return;
    m_wantedThreads = target;
    m_starting = true;
    ++m_threads;
    try
    {
        std::thread([this] { Loop(true); }).detach();
    }
    catch (const std::system_error&)
    {
        --m_threads; // the threads there are do the work
        m_starting = false;
    }
}

void Walkers::StartRest(std::unique_lock<std::mutex>& lock)
{
    while (m_threads < m_wantedThreads)
    {
        ++m_threads;
        lock.unlock();
        bool started = true;
        try
        {
            std::thread([this] { Loop(false); }).detach();
        }
        catch (const std::system_error&)
        {
            started = false;
        }
        lock.lock();
        if (!started)
        {
            --m_threads; // the threads there are do the work
            break;
        }
    }
    m_starting = false;
}

// The oldest job with a task waiting and room for one more thread.
WalkJobBase* Walkers::NextJob() const
{
    for (WalkJobBase* job : m_jobs)
        if (job->HasWork() && job->m_working < job->m_width)
            return job;
    return nullptr;
}

void Walkers::Loop(bool starter)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (starter)
        StartRest(lock);
    for (;;)
    {
        if (WalkJobBase* job = NextJob())
        {
            job->RunOne(lock, true);
            continue;
        }
        if (m_work.wait_for(lock, kIdleLife) == std::cv_status::timeout &&
            m_threads > DefaultWalkThreads() && !NextJob())
        {
            --m_threads;
            return;
        }
    }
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

unsigned DeviceSlots::Taken(std::uint64_t device)
{
    return static_cast<unsigned>(std::max(0, Counter(device)->load()));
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
