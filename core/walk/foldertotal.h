// Recursive folder totals: the sum of the lengths of every file at any
// depth below a folder, as the entries themselves report them.
//
// What counts: regular files, hidden ones included, each with its length
// (st_size: a sparse file counts its full length), and symbolic links, each
// with its own length (the path it holds, as du counts it), never its
// target's. Nothing else counts: folders, fifos, sockets, devices. Links to
// folders are never followed below the folder asked about, so no loop of
// links can make a walk long or count twice; the folder asked about may
// itself be a link, and is then the folder it names. Hard links count once
// per path. Folders on kernel pseudo file systems (proc, sysfs and their
// kin) hold no disk space and count 0. Whatever cannot be read below the
// folder (a folder without permission, a file whose size cannot be asked
// for) is passed over and the walk goes on; what could not be read, as
// against what vanished, is counted in the total's `missed`, so that a
// total that is short is never taken for a whole one.
//
// Paths are the file system's bytes; no encoding is assumed. On Windows they
// are UTF-16 names held as WTF-8 (see pathtext.h); there a reparse point
// that stands for another place (junction, symbolic link, mount point)
// counts the length its folder's listing gives it and is not descended, a
// cloud placeholder counts its length without being opened, and hidden
// means the hidden or the system attribute.
#ifndef VORLUND_CORE_WALK_FOLDERTOTAL_H
#define VORLUND_CORE_WALK_FOLDERTOTAL_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlund
{

struct KeepTree;

struct FolderTotal
{
    // False when the path is not a folder that can be opened (missing, not
    // a folder, no permission); `bytes` is then 0, and `error` says why:
    // errno on POSIX systems, the system's error code on Windows (0 when
    // the walk was stopped first).
    bool isFolder = false;
    int error = 0;
    std::uint64_t bytes = 0;
    // True when the walk was stopped through its WalkControl before it had
    // read everything: `bytes` is then only part of the total.
    bool stopped = false;
    // What could not be read: folders that could not be opened or read
    // (the folder itself included: then `isFolder` is false), and entries
    // whose size could not be asked for. 0 for a whole total. Entries that
    // vanish while the walk runs are not counted: they are gone, not unread
    // (readfailure.h tells the two apart).
    std::uint64_t missed = 0;
    // What one of the failures counted in `missed` was, in the terms of
    // `error`: why the total is short (0 for a whole total). Where several
    // failed, any one of them.
    int missedError = 0;
};

// Shared between a walk and whoever watches it from another thread. The
// walk reads `stop` and adds to the counters once per folder and once per
// thousand entries of a large one, so neither slows it measurably. The
// counters keep growing over every walk given the same control.
struct WalkControl
{
    std::atomic<bool> stop{false};       // set to end the walk early
    std::atomic<std::uint64_t> items{0}; // entries read so far
    std::atomic<std::uint64_t> bytes{0}; // bytes counted so far
    // When set (before the walk), called on any thread for each folder that
    // could not be opened or read (`folder` true) and each entry whose size
    // could not be asked for, with its path and the error: errno on POSIX
    // systems, the system's error code on Windows.
    std::function<void(const std::string& path, bool folder, int error)> unreadable;

    bool Stopped() const { return stop.load(std::memory_order_relaxed); }
    void Count(std::uint64_t entries, std::uint64_t length)
    {
        items.fetch_add(entries, std::memory_order_relaxed);
        bytes.fetch_add(length, std::memory_order_relaxed);
    }
};

enum class WalkMethod
{
    // The platform's parallel walk: relative to folder descriptors
    // (openat/fstatat) on Linux, FindFirstFileExW on Windows; exact at any
    // depth and path length.
    Native,
    // One thread, std::filesystem, links not followed: the plainest walk,
    // which the tests hold the native ones against. It has the platform's
    // limits of path length and does not recognise pseudo file systems.
    Portable,
};

// How the walks and listings spread their requests, by the kind of file
// system: the one table of thread widths and batch sizes (the benchmarks
// read it too).
struct WalkTuning
{
    unsigned threads;          // at most, for one walk or listing
    std::size_t inlineSizes;   // a folder's entries sized by its reader
    std::size_t batch;         // the rest, shared in batches of so many
    std::size_t listingBatch;  // a listing's entries, shared in batches
};

// On a local disk, eight threads per core, bounded: on a cold cache a walk
// waits for the disk, and more requests in flight help (on two cores, 16
// threads took 0.87 of the time of 8 cold, the same warm; 32 or more gained
// nothing more); the first thousands of a folder's entries are sized by its
// reader. On a remote file system (NFS, SMB, FUSE and their kin), from its
// first folder on: each request waits on the network, and a walk is bound
// by how many are in flight, so 64 threads and small batches, which spread
// the requests sooner.
const WalkTuning& TuningFor(bool remote);

// The threads of a walk on a local disk, and on a remote file system.
unsigned DefaultWalkThreads();
unsigned RemoteWalkThreads();

// Lowers the scheduling priority of every walker thread of the process,
// each before its next task, and of those started later: a window that
// counts in the background keeps its own thread ahead of a dozen walkers
// that fill every core. All walkers alike, so that no walk waits on a
// walker of its own held back by the others (a folder's reader behind
// the walkers that size what it reads). The calling thread keeps its
// priority. Best effort.
void RunInBackground();

// Lowers the scheduling priority of the calling thread. Best effort.
void LowerThreadPriority();

// Computes folder totals on the process's walker threads, which are kept
// between calls, so that many small totals in a row pay no thread
// start-up. Totals may be asked for from several threads at once.
class FolderTotals
{
public:
    // `threads`: how many threads a native walk uses at most, the caller
    // included; 0 for DefaultWalkThreads, raised to RemoteWalkThreads on a
    // remote file system.
    explicit FolderTotals(WalkMethod method = WalkMethod::Native,
                          unsigned threads = 0);

    // The total of `path`. With a `control`, the walk can be stopped and
    // watched from another thread; the control must outlive the call.
    FolderTotal Total(const std::string& path, WalkControl* control = nullptr);

    // The totals of `paths`, walked at once on the same threads, the first
    // ones first: `done(i, total)` is called for each, on any thread, as
    // soon as its total is whole, or stopped. Returns when every one is.
    // Where a share answers slowly, one walk of them all keeps its requests
    // in flight where a walk of each in turn would wait at every start.
    // With `keep`, the native walk also keeps every folder it finds, with
    // what it counted there, in keep->tree (foldertree.h), below the node
    // keep->roots[i] of paths[i]; the portable one keeps nothing.
    void Totals(const std::vector<std::string>& paths, WalkControl* control,
                const std::function<void(std::size_t, const FolderTotal&)>& done,
                const KeepTree* keep = nullptr);

private:
    bool m_native;
    unsigned m_threads; // 0: the default
};

} // namespace vorlund

#endif
