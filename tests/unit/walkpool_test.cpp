// The walk's thread pool when a task throws: the rest of the run still
// ends, the exception reaches the caller, and the pool stays usable.
#include "core/walkpool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{

using Pool = vorlund::WalkPool<int>;

TEST(WalkPool, ThrowingWorkEndsTheRunAndLeavesThePoolUsable)
{
    Pool* pool = nullptr;
    // A task of depth d counts 1 and shares two of depth d - 1; depth -1
    // throws when asked.
    Pool own(4, [&pool](int&& depth) -> std::uint64_t {
        if (depth == -1)
            throw std::runtime_error("task");
        if (depth > 0)
        {
            std::vector<int> more{depth - 1, depth - 1};
            pool->Share(more);
        }
        return 1;
    });
    pool = &own;

    struct Case { const char* what; int firstShares; bool firstThrows; };
    const Case cases[] = {{"the first job throws", 6, true},
                          {"a shared task throws", -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(own.Run([&] {
            std::vector<int> tasks{c.firstShares};
            own.Share(tasks);
            if (c.firstThrows)
                throw std::runtime_error("first");
            return std::uint64_t{0};
        }),
                     std::runtime_error);
        // The next run is whole: 2^5 - 1 tasks of depths 4..0, and the first.
        const std::uint64_t counted = own.Run([&] {
            std::vector<int> tasks{4};
            own.Share(tasks);
            return std::uint64_t{1};
        });
        EXPECT_EQ(counted, 32u);
    }
}

} // namespace
