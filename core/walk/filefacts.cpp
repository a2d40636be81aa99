// File facts asked on a walker thread.
#include "core/walk/filefacts.h"

#include "core/walk/folderlisting.h"
#include "core/walk/walkpool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vorlund
{

namespace
{

// Requests waiting on their disks at most: each holds a walker, and a
// share that never answers should not take a thread per double-click.
const int kMostWaiting = 8;
std::atomic<int> g_waiting{0};

} // namespace

struct FileFactsAsked::State
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    FileFacts facts;
};

FileFactsAsked::FileFactsAsked(std::string path, std::uint64_t length, bool isLink)
    : m_state(std::make_shared<State>())
{
    if (g_waiting.fetch_add(1) >= kMostWaiting)
    {
        g_waiting.fetch_sub(1);
        return;
    }
    std::shared_ptr<State> state = m_state;
    Walkers::Instance().Spawn([state, path = std::move(path), length, isLink] {
        FileFacts facts;
        if (isLink)
            facts.linkTarget = LinkTarget(path);
        else
            facts.takesOther = TakesOtherOnDisk(path, length, facts.onDisk);
        g_waiting.fetch_sub(1);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->facts = std::move(facts);
        state->done = true;
        state->answered.notify_all();
    });
}

FileFactsAsked::~FileFactsAsked() = default;

bool FileFactsAsked::Answered() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->done;
}

bool FileFactsAsked::WaitFor(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->answered.wait_for(lock, timeout, [this] { return m_state->done; });
}

const FileFacts& FileFactsAsked::Facts() const
{
    // Written once, before `done`, and never again.
    return m_state->facts;
}

int FileFactsAsked::Waiting()
{
    return g_waiting.load();
}

} // namespace vorlund
