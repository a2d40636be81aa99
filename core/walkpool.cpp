#include "core/walkpool.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace vorlund
{

namespace
{

// Walkers beyond this many leave after a while without work: a walk of a
// network share may have wanted many more than a local disk does.
const unsigned kKept = 32;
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
    const unsigned held = HeldLocked();
    while (m_threads < held + wanted)
    {
        try
        {
            std::thread([this] { Loop(); }).detach();
        }
        catch (const std::system_error&)
        {
            return; // the threads there are do the work
        }
        ++m_threads;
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

void Walkers::Loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        if (WalkJobBase* job = NextJob())
        {
            job->RunOne(lock, true);
            continue;
        }
        if (m_work.wait_for(lock, kIdleLife) == std::cv_status::timeout &&
            m_threads > kKept && !NextJob())
        {
            --m_threads;
            return;
        }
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
