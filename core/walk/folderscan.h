// The scan of one level of one folder, run off the caller's thread so that
// a window can stay alive while it runs: the folder is listed once, then
// the recursive totals of its subfolders are computed, all in one walk that
// takes the first ones first, and told in the order of the listing (a link
// to a folder counts its own length and is not walked). The caller polls
// for what is done and may stop the scan at any time; nothing here calls
// back.
#ifndef VORLUND_CORE_WALK_FOLDERSCAN_H
#define VORLUND_CORE_WALK_FOLDERSCAN_H

#include "core/memory/chunkmemory.h"
#include "core/walk/folderlisting.h"
#include "core/walk/foldertotal.h"
#include "core/walk/foldertree.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlund
{

// How far a scan has come. `items` and `bytes` only grow during a scan.
struct ScanProgress
{
    std::size_t done = 0;       // subfolders totalled, in whatever order
    std::size_t subfolders = 0; // of how many; 0 until the folder is listed
    std::string current;        // the first subfolder, in the level's order,
                                // still being counted; else empty
    std::uint64_t items = 0;    // entries read: the level's, and below the
                                // subfolders
    std::uint64_t bytes = 0;    // bytes counted: the level's own entries, and
                                // below the subfolders
};

// The total of a link to a folder, which counts its own length and is not
// walked: whole at once, or short by the one entry whose size could not be
// asked for.
FolderTotal LinkTotal(const FolderEntry& entry);

// Indices of a listing's entries: a million of them take some 8 MB.
typedef std::vector<std::size_t, ChunkAllocator<std::size_t>> IndexList;

class FolderScan
{
public:
    // Starts the scan of `path` (the file system's bytes) at once, on one
    // of the process's walkers (walkpool.h). Without `withHidden`, hidden
    // entries of the level are left out (a subfolder's total still counts
    // the hidden entries below it). The totals are the walk of `method`.
    // With `keepTree`, the walk keeps the totals of every folder it finds
    // below the level (TakeTree).
    FolderScan(std::string path, bool withHidden, WalkMethod method = WalkMethod::Native,
               bool keepTree = false);
    // Stops the scan without waiting for its walker: a walk still inside a
    // system call finishes on that walker later, and what it counted is
    // thrown away; the walkers that are not inside such a call go on to
    // serve the scans after it.
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Asks the scan to stop; returns at once. Totals not finished by then
    // are never reported.
    void Stop();
    bool Stopping() const;

    // Blocks until the scan has something new (the listing, a total, its
    // end) or `timeout` has passed.
    void WaitForNews(std::chrono::milliseconds timeout);

    // Whether the folder has been listed. Once it has, the three below
    // never change: the listing, and which of its entries the level shows,
    // as indices into the listing's entries, subfolders and files each in
    // the listing's order.
    bool Listed() const;
    const FolderListing& Listing() const;
    const IndexList& Subfolders() const;
    const IndexList& Files() const;
    // How many hidden entries of the level were left out (none when hidden
    // entries are shown).
    std::size_t HiddenLeftOut() const;

    // Appends to `names` the names of the level's entries read since the
    // last call, as the folder is read: those of the entries the level will
    // show, and of any that vanish before they are sized. Each name stays
    // where it is for the scan's life and, once its listing is taken, as
    // long as the listing's names are kept. Answers how many it appended.
    std::size_t TakeNamesRead(std::vector<const char*>& names);

    // How many subfolders have their totals, from the first on; total `i`
    // (below that count) belongs to Subfolders()[i] and is complete.
    std::size_t TotalsDone() const;
    FolderTotal SubfolderTotal(std::size_t i) const;
    // How many subfolders have their totals, in whatever order, and which
    // (an index of Subfolders()) was the `k`-th (below that count) to.
    std::size_t TotalsFinished() const;
    std::size_t FinishedSubfolder(std::size_t k) const;

    // Listed, every subfolder totalled (none when it was not opened), and
    // the walk ended.
    bool Finished() const;
    // Once Finished, with `keepTree`: the folders the walk found below the
    // level, with their totals, closed (foldertree.h); its roots are the
    // level's subfolders, in the order of Subfolders() (a link to a folder
    // a root of its own, marked a link, counting its own length). Null
    // otherwise, and after it was taken.
    std::unique_ptr<FolderTree> TakeTree();
    // Once listed, hands the listing over (its names block among it), also
    // while the walk runs, which has taken what it needs of it; Listing()
    // is empty afterwards, and so is Progress().current.
    FolderListing TakeListing();
    ScanProgress Progress() const;

    // How many scans' threads are running in the process, abandoned ones
    // included. For tests, which wait for them to end: WaitForThreads
    // answers once `most` at most are left, or false after `timeout`.
    static int RunningThreads();
    static bool WaitForThreads(int most, std::chrono::milliseconds timeout);

private:
    struct State;
    static void Run(std::shared_ptr<State> state);
    // Lists the folder; false when it was stopped first.
    static bool List(State& state);
    // What the walk of the level's subfolders takes from the listing, and
    // which of them have their totals.
    struct Walk
    {
        std::vector<std::string> paths;
        std::vector<std::size_t> walked; // the subfolder of each path
        std::vector<char> finished;      // of every subfolder
        std::unique_ptr<FolderTree> tree;
        KeepTree keep;
    };
    // Takes from the listing what the walk needs (the links' totals done
    // at once, the tree planted where asked), before the listing is told.
    static void PrepareWalk(State& state, Walk& walk);
    static void Finish(State& state, Walk& walk, std::size_t i);
    // Walks the level's subfolders, keeping the tree where asked.
    static void WalkSubfolders(State& state, Walk& walk);
    // A tree with a root for each of the level's subfolders, and in `keep`
    // the nodes of those `walked`.
    static std::unique_ptr<FolderTree> PlantTree(const State& state,
                                                 const std::vector<std::size_t>& walked,
                                                 KeepTree& keep);

    std::shared_ptr<State> m_state;
};

} // namespace vorlund

#endif
