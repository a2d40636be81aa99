/*
 * Keeps a running account for each root while threads walk it. Tasks add bytes, misses and further
 * tasks to shared atomics, and the Finished call that brings the open count to zero gathers them
 * into a FolderTotal for m_done.
 */
#include "core/walk/walkroots.h"

#include "core/walk/readfailure.h"

#include <utility>

namespace vorlund
{

void Misses::Add(const std::string& path, bool folder, int error)
{
    if (EntryVanished(error))
        return;
    m_count.fetch_add(1, std::memory_order_relaxed);
    int none = 0;
    // Succeeds only while the stored error is still 0, so the first one recorded stays.
    m_error.compare_exchange_strong(none, error, std::memory_order_relaxed);
    if (Reporting())
        m_control->unreadable(path, folder, error);
}

RootTotals::RootTotals(std::size_t count, WalkControl* control, Done done)
    : m_control(control), m_roots(new Root[count]), m_done(std::move(done))
{
    for (std::size_t i = 0; i < count; ++i)
        m_roots[i].misses.SetControl(control);
}

void RootTotals::Opened(std::uint32_t root, std::size_t count)
{
    m_roots[root].open.fetch_add(static_cast<std::int64_t>(count), std::memory_order_relaxed);
}

void RootTotals::Finished(std::uint32_t root, std::uint64_t bytes)
{
    Root& state = m_roots[root];
    state.bytes.fetch_add(bytes, std::memory_order_relaxed);
    // fetch_sub returns the value before it: with three tasks open the calls see 3, 2 and 1, and
    // only the last goes on. Acquire-release order lets it see what the others wrote with relaxed
    // order.
    if (state.open.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    FolderTotal total;
    total.isFolder = state.isFolder;
    total.error = state.error;
    total.bytes = state.bytes.load();
    total.missed = state.misses.Count();
    total.missedError = state.misses.Error();
    total.stopped = m_control && m_control->Stopped();
    m_done(root, total);
}

void RootTotals::SetNotOpened(std::uint32_t root, const std::string& path, int error)
{
    m_roots[root].error = error;
    m_roots[root].misses.Add(path, true, error);
}

} // namespace vorlund
