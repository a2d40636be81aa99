// walk-tuning: prints the walks' table of thread widths and batch sizes, a
// line per kind of file system, for the benchmark scripts:
//   disk|remote THREADS INLINE_SIZES BATCH LISTING_BATCH
#include "core/walk/foldertotal.h"

#include <cstdio>

int main()
{
    for (const bool remote : {false, true})
    {
        const vorlund::WalkTuning& tuning = vorlund::TuningFor(remote);
        std::printf("%s %u %zu %zu %zu\n", remote ? "remote" : "disk", tuning.threads,
                    tuning.inlineSizes, tuning.batch, tuning.listingBatch);
    }
    return 0;
}
