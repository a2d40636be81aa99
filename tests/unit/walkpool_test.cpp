// The walkers shared by every walk: a throwing task, walks that are
// stopped while some of their threads are stuck in a call, and walkers
// held back behind a window's thread.
#include "core/walk/foldertotal.h"
#include "core/walk/walkpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{

using Job = vorlund::WalkJob<int>;
using namespace std::chrono_literals;

TEST(WalkJob, ThrowingWorkEndsTheRunAndTheNextRunIsWhole)
{
    struct Case { const char* what; int firstShares; bool firstThrows; };
    const Case cases[] = {{"the first job throws", 6, true},
                          {"a shared task throws", -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A task of depth d counts 1 and shares two of depth d - 1; depth -1
        // throws when asked.
        Job* current = nullptr;
        const auto walk = [&current](int&& depth) -> std::uint64_t {
            if (depth == -1)
                throw std::runtime_error("task");
            if (depth > 0)
            {
                std::vector<int> more{depth - 1, depth - 1};
                current->Share(more);
            }
            return 1;
        };
        Job failing(4, walk);
        current = &failing;
        EXPECT_THROW(failing.Run([&] {
            std::vector<int> tasks{c.firstShares};
            failing.Share(tasks);
            if (c.firstThrows)
                throw std::runtime_error("first");
            return std::uint64_t{0};
        }),
                     std::runtime_error);
        // The next run is whole: 2^5 - 1 tasks of depths 4..0, and the first.
        Job next(4, walk);
        current = &next;
        const std::uint64_t counted = next.Run([&] {
            std::vector<int> tasks{4};
            next.Share(tasks);
            return std::uint64_t{1};
        });
        EXPECT_EQ(counted, 32u);
    }
}

// A gate that tasks wait at until it opens.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> waiting{0};

    void Wait()
    {
        ++waiting;
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// Walks stopped while their threads are stuck (a share that never
// answers) hold those threads only: the walks after them get threads of
// their own, run to their end, and ten such stops hold no more than the
// calls still stuck.
TEST(WalkJob, StoppedWalksHoldOnlyTheirStuckThreads)
{
    vorlund::Walkers& walkers = vorlund::Walkers::Instance();
    const unsigned before = walkers.Threads();
    const unsigned width = 4;
    Gate gate;
    std::vector<std::thread> callers;
    std::vector<std::unique_ptr<std::atomic<bool>>> stops;
    std::vector<std::unique_ptr<Job>> stuck;
    for (int round = 0; round < 10; ++round)
    {
        stops.push_back(std::make_unique<std::atomic<bool>>(false));
        // Only the first walk gets as far as its walkers; the others stick
        // on their first call, as a scan does on a share that hangs.
        const bool deep = round == 0;
        stuck.push_back(std::make_unique<Job>(
            width, [&gate](int&&) -> std::uint64_t { gate.Wait(); return 1; },
            stops.back().get()));
        Job* job = stuck.back().get();
        callers.emplace_back([job, deep, &gate] {
            job->Run([&]() -> std::uint64_t {
                if (deep)
                {
                    std::vector<int> tasks(8, 0);
                    job->Share(tasks);
                }
                gate.Wait();
                return 1;
            });
        });
        const int expected = deep ? static_cast<int>(width) : 4 + round;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (gate.waiting < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(gate.waiting.load(), expected);
        stops.back()->store(true);

        // A walk after it runs to its end on threads of its own.
        Job* fresh = nullptr;
        std::atomic<int> ran{0};
        Job next(width, [&](int&&) -> std::uint64_t { ++ran; return 1; });
        fresh = &next;
        const std::uint64_t counted = fresh->Run([&] {
            std::vector<int> tasks(100, 0);
            fresh->Share(tasks);
            return std::uint64_t{0};
        });
        EXPECT_EQ(counted, 100u);
    }
    // Three walkers stuck in the first walk; every other stuck call is
    // its caller's own thread.
    EXPECT_EQ(walkers.HeldByStoppedWalks(), width - 1);
    EXPECT_LE(walkers.Threads(), before + 2 * (width - 1));
    gate.Open();
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(walkers.HeldByStoppedWalks(), 0u);
}

#if defined(__linux__) || defined(_WIN32)
// How far the calling thread is held back: its nice value on Linux; on
// Windows its priority level, negated.
int HeldBack()
{
#ifdef _WIN32
    return -GetThreadPriority(GetCurrentThread());
#else
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
#endif
}

// In the background, every thread of a walk is held back behind the
// caller's, the walker that drives it (a scan's reader) as much as those
// it shares with, and the caller keeps its own priority.
TEST(Walkers, InTheBackgroundEveryWalkerIsHeldBackAndTheCallerIsNot)
{
    const unsigned width = 4;
    // Walkers made before: the pool keeps them between walks.
    Job before(width, [](int&&) -> std::uint64_t { return 1; });
    before.Run([&] {
        std::vector<int> tasks(100, 0);
        before.Share(tasks);
        return std::uint64_t{0};
    });
    const int caller = HeldBack();
    vorlund::RunInBackground();
    EXPECT_EQ(HeldBack(), caller);

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::vector<int> heldBack;
    std::set<std::thread::id> threads;
    std::atomic<unsigned> arrived{0};
    // Each task waits for the others: the walk's whole width takes part.
    const auto record = [&] {
        ++arrived;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (arrived < width && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        std::lock_guard<std::mutex> lock(mutex);
        heldBack.push_back(HeldBack());
        threads.insert(std::this_thread::get_id());
    };
    vorlund::Walkers::Instance().Spawn([&] {
        Job walk(width, [&](int&&) -> std::uint64_t {
            record();
            return 1;
        });
        walk.Run([&] {
            std::vector<int> tasks(width - 1, 0);
            walk.Share(tasks);
            record();
            return std::uint64_t{1};
        });
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(ended.wait_for(lock, 10s, [&] { return done; }));
    EXPECT_EQ(threads.size(), width);
    for (const int level : heldBack)
        EXPECT_GT(level, caller);
}
#endif

} // namespace
