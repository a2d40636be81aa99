#include "core/walk/folderscan.h"

#include "core/text/pathtext.h"
#include "core/walk/foldertotal_internal.h"
#include "core/walk/walkpool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vorlund
{

namespace
{

std::atomic<int> g_runningThreads{0};
// Told each time a scan's thread ends.
std::mutex g_endedMutex;
std::condition_variable g_ended;

} // namespace

FolderTotal LinkTotal(const FolderEntry& entry)
{
    FolderTotal total;
    total.isFolder = true;
    total.bytes = entry.size;
    total.missed = entry.sizeKnown ? 0 : 1;
    total.missedError = entry.sizeKnown ? 0 : entry.error;
    return total;
}

struct FolderScan::State
{
    explicit State(bool withHidden) : withHidden(withHidden), feed(withHidden) {}

    std::string path;
    bool withHidden = false;
    bool keepTree = false;
    WalkMethod method = WalkMethod::Native;
    WalkControl control; // the stop, and the counters
    NameFeed feed;       // the names of the level as they are read

    // Written by the thread before `listed` is set, then never again.
    FolderListing listing;
    IndexList subfolders, files;
    std::size_t hiddenLeftOut = 0;
    std::vector<FolderTotal> totalsOf; // [i] written before `done` passes i
    // The subfolders in the order their totals finished: room for all of
    // them made before the walk, [k] written before `finished` passes k.
    std::vector<std::size_t> finishedOrder;
    std::atomic<bool> listed{false};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> finished{0};
    std::atomic<bool> ended{false}; // the walk has returned
    std::unique_ptr<FolderTree> tree; // written before `ended` is set

    mutable std::mutex mutex;
    std::condition_variable news;
    unsigned long sequence = 0; // goes up with every piece of news
    unsigned long seen = 0;     // what the caller last woke up for

    void Tell()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++sequence;
        }
        news.notify_all();
    }
};

FolderScan::FolderScan(std::string path, bool withHidden, WalkMethod method, bool keepTree)
    : m_state(std::make_shared<State>(withHidden))
{
    m_state->path = std::move(path);
    m_state->method = method;
    m_state->keepTree = keepTree;
    g_runningThreads.fetch_add(1);
    RunInBackground();
    Walkers::Instance().Spawn([state = m_state] { Run(state); });
}

FolderScan::~FolderScan()
{
    Stop();
}

void FolderScan::Run(std::shared_ptr<State> state)
{
    if (List(*state))
    {
        // The walk takes from the listing what it needs before the
        // listing is told: from then on it is the caller's, which may take
        // it (TakeListing) while the walk runs.
        Walk walk;
        PrepareWalk(*state, walk);
        state->listed.store(true, std::memory_order_release);
        state->Tell();
        WalkSubfolders(*state, walk);
    }
    state->ended.store(true, std::memory_order_release);
    state->Tell();
    std::lock_guard<std::mutex> lock(g_endedMutex);
    g_runningThreads.fetch_sub(1);
    g_ended.notify_all();
}

bool FolderScan::List(State& state)
{
#ifdef VORLUND_WALK_TEST_HOOKS
    if (testhooks::beforeListing)
        testhooks::beforeListing(state.path);
#endif
    FolderListing listing = ListFolder(state.path, &state.control, &state.feed);
    if (listing.stopped || state.control.Stopped())
    {
        // Not listed in full, or stopped before its answer came (an open
        // that failed late): nothing of it is told. Its names stay with the
        // scan, for those the feed handed on.
        state.listing.names = std::move(listing.names);
        return false;
    }
    state.files.reserve(listing.entries.size());
    for (std::size_t i = 0; i < listing.entries.size(); ++i)
    {
        const FolderEntry& entry = listing.entries[i];
        if (entry.hidden && !state.withHidden)
        {
            ++state.hiddenLeftOut;
            continue;
        }
        (entry.isFolder ? state.subfolders : state.files).push_back(i);
    }
    state.totalsOf.resize(state.subfolders.size());
    state.finishedOrder.resize(state.subfolders.size());
    state.listing = std::move(listing);
    return true;
}

// Subfolder `i` has its total (under the state's lock).
void FolderScan::Finish(State& state, Walk& walk, std::size_t i)
{
    walk.finished[i] = 1;
    const std::size_t k = state.finished.load(std::memory_order_relaxed);
    state.finishedOrder[k] = i;
    state.finished.store(k + 1, std::memory_order_release);
    std::size_t done = state.done.load(std::memory_order_relaxed);
    while (done < walk.finished.size() && walk.finished[done])
        ++done;
    state.done.store(done, std::memory_order_release);
}

void FolderScan::PrepareWalk(State& state, Walk& walk)
{
    // Links to folders count their own length, done at once; every other
    // subfolder is walked.
    walk.finished.assign(state.subfolders.size(), 0);
    for (std::size_t i = 0; i < state.subfolders.size(); ++i)
    {
        const FolderEntry& entry = state.listing.entries[state.subfolders[i]];
        if (entry.isLink)
        {
            state.totalsOf[i] = LinkTotal(entry);
            Finish(state, walk, i);
        }
        else
        {
            walk.paths.push_back(JoinPath(state.path, state.listing.Name(entry)));
            walk.walked.push_back(i);
        }
    }
    if (state.keepTree)
        walk.tree = PlantTree(state, walk.walked, walk.keep);
}

void FolderScan::WalkSubfolders(State& state, Walk& walk)
{
    // All of them at once, the first ones first: each total is kept and
    // told as it comes (TotalsFinished), and in the level's order once
    // those before it are (TotalsDone).
    FolderTotals totals(state.method);
    totals.Totals(
        walk.paths, &state.control,
        [&](std::size_t k, const FolderTotal& total) {
            if (total.stopped)
                return; // what a stopped walk counted is never told
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.totalsOf[walk.walked[k]] = total;
                Finish(state, walk, walk.walked[k]);
            }
            state.Tell();
        },
        &walk.keep);
    if (walk.tree && !state.control.Stopped())
    {
        walk.tree->Close();
        state.tree = std::move(walk.tree); // only whole: a stopped walk keeps nothing
    }
}

std::unique_ptr<FolderTree> FolderScan::PlantTree(const State& state,
                                                  const std::vector<std::size_t>& walked,
                                                  KeepTree& keep)
{
    // A root for every subfolder, in the level's order; the links' done.
    std::unique_ptr<FolderTree> tree(new FolderTree);
    std::vector<const char*> names;
    names.reserve(state.subfolders.size());
    for (std::size_t index : state.subfolders)
        names.push_back(state.listing.Name(index));
    const FolderTree::Node first = tree->Add(FolderTree::kNone, names.data(), names.size());
    for (std::size_t i = 0; i < state.subfolders.size(); ++i)
    {
        const FolderEntry& entry = state.listing.entries[state.subfolders[i]];
        if (!entry.isLink)
            continue;
        const FolderTree::Node node = first + static_cast<FolderTree::Node>(i);
        tree->SetLink(node);
        tree->Count(node, entry.size);
        if (!entry.sizeKnown)
            tree->Missed(node, entry.error);
    }
    keep.tree = tree.get();
    for (std::size_t i : walked)
        keep.roots.push_back(first + static_cast<FolderTree::Node>(i));
    return tree;
}

void FolderScan::Stop()
{
    m_state->control.stop.store(true);
    m_state->Tell();
}

bool FolderScan::Stopping() const
{
    return m_state->control.Stopped();
}

void FolderScan::WaitForNews(std::chrono::milliseconds timeout)
{
    State& state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
    state.news.wait_for(lock, timeout,
                        [&state] { return state.sequence != state.seen; });
    state.seen = state.sequence;
}

bool FolderScan::Listed() const
{
    return m_state->listed.load(std::memory_order_acquire);
}

const FolderListing& FolderScan::Listing() const
{
    return m_state->listing;
}

const IndexList& FolderScan::Subfolders() const
{
    return m_state->subfolders;
}

const IndexList& FolderScan::Files() const
{
    return m_state->files;
}

std::size_t FolderScan::HiddenLeftOut() const
{
    return m_state->hiddenLeftOut;
}

std::size_t FolderScan::TotalsDone() const
{
    return m_state->done.load(std::memory_order_acquire);
}

std::size_t FolderScan::TotalsFinished() const
{
    return m_state->finished.load(std::memory_order_acquire);
}

std::size_t FolderScan::FinishedSubfolder(std::size_t k) const
{
    return m_state->finishedOrder[k];
}

FolderTotal FolderScan::SubfolderTotal(std::size_t i) const
{
    return m_state->totalsOf[i];
}

bool FolderScan::Finished() const
{
    return m_state->ended.load(std::memory_order_acquire) && Listed() &&
           TotalsDone() == m_state->subfolders.size();
}

std::unique_ptr<FolderTree> FolderScan::TakeTree()
{
    if (!Finished())
        return nullptr;
    return std::move(m_state->tree);
}

std::size_t FolderScan::TakeNamesRead(std::vector<const char*>& names)
{
    return m_state->feed.TakeInto(names);
}

FolderListing FolderScan::TakeListing()
{
    return std::move(m_state->listing);
}

ScanProgress FolderScan::Progress() const
{
    ScanProgress progress;
    progress.items = m_state->control.items.load(std::memory_order_relaxed);
    progress.bytes = m_state->control.bytes.load(std::memory_order_relaxed);
    if (Listed())
    {
        progress.done = TotalsFinished();
        progress.subfolders = m_state->subfolders.size();
        // The first subfolder, in the level's order, whose count runs.
        const std::size_t counting = TotalsDone();
        if (counting < progress.subfolders && !Stopping() &&
            counting < m_state->listing.entries.size()) // not taken
            progress.current = m_state->listing.Name(m_state->subfolders[counting]);
    }
    return progress;
}

int FolderScan::RunningThreads()
{
    return g_runningThreads.load();
}

bool FolderScan::WaitForThreads(int most, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(g_endedMutex);
    return g_ended.wait_for(lock, timeout, [most] { return g_runningThreads.load() <= most; });
}

} // namespace vorlund
