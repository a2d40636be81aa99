// The scan of one folder level, as the store sees it: it reads the level on
// other threads (FolderScan) and decides which rows, with which figures, go
// to the item store, one step at a time, answering what each step changed.
// It touches no control and never waits: a window draws each step and
// handles its events in between.
//
// Where no walk knew the folder, each subfolder's row comes as soon as its
// total is whole, in the level's order, then the files'. Where a kept tree
// knows it (a first visit after the walk of a level above), every row
// comes at once, each subfolder with the figure the tree holds (marked
// Earlier; a folder made since with none, Counting), then the level is
// counted again and each figure replaced as its new total comes, in
// whatever order.
#ifndef VORLUND_MODEL_LEVELSCAN_H
#define VORLUND_MODEL_LEVELSCAN_H

#include "core/walk/folderscan.h"
#include "model/itemstore.h"

#include <chrono>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

// What one step of a level's scan changed.
struct LevelStep
{
    // Rows added to the level: the items [firstRow, firstRow + rowsAdded),
    // shown after those before them.
    ItemId firstRow = 0;
    std::size_t rowsAdded = 0;
    // Rows whose figure was replaced: their places in the level (its
    // subfolders come first, from 0).
    std::vector<std::size_t> changed;
    // The folder was just listed: LevelScan::RowsToCome is known, and the
    // names read are all handed on (TakeNamesRead).
    bool listed = false;
    // Every row is in, the level shown whole; its subfolders are now
    // counted again, and the rows may be moved in meanwhile.
    bool shownWhole = false;
    // The scan has its outcome (LevelScan::Outcome).
    bool finished = false;

    // Nothing changed: the scan waits on the walk.
    bool Idle() const
    {
        return rowsAdded == 0 && changed.empty() && !listed && !shownWhole && !finished;
    }
};

class LevelScan
{
public:
    // Starts reading the folder `folder` of `items`, whose level the
    // caller has begun (ItemStore::BeginLevel) and ends once the scan has
    // its outcome (ItemStore::EndLevel, with Figures()). Hidden entries of
    // the level are left out without `withHidden`.
    LevelScan(ItemStore& items, ItemId folder, bool withHidden);
    LevelScan(const LevelScan&) = delete;
    LevelScan& operator=(const LevelScan&) = delete;

    // Does what is ready, a slice of at most a thousand rows or so, and
    // answers what changed; never waits. Once stopped, the next step
    // finishes: Stopped where the level was not yet shown whole (what it
    // added is the caller's to take back), StoppedUnconfirmed where it was.
    LevelStep Advance();
    // Blocks until the walk has something new or `timeout` has passed.
    void WaitForNews(std::chrono::milliseconds timeout) { m_scan.WaitForNews(timeout); }
    // Asks the scan to stop; the next step finishes.
    void Stop() { m_scan.Stop(); }
    bool Stopping() const { return m_scan.Stopping(); }

    // Once finished: Done (every entry in the store under the folder, the
    // walk's tree kept for the visits below), NotOpened (nothing added;
    // Error() tells why), Stopped or StoppedUnconfirmed.
    ScanOutcome Outcome() const { return m_outcome; }
    int Error() const { return m_error; }
    // What the level's rows come to so far.
    LevelFigures Figures() const;

    // Whether a kept tree knows the folder: its rows come at once.
    bool Knows() const { return m_knows; }
    // Whether the level stands whole while its subfolders are counted again.
    bool RowsShown() const { return m_rowsShown; }
    bool Listed() const { return m_scan.Listed(); }
    // Once listed: how many rows the level shows.
    std::size_t RowsToCome() const;
    vorlund::ScanProgress Progress() const { return m_scan.Progress(); }
    // The names of the level's entries read since the last call (for
    // measuring them ahead of their rows); FolderScan::TakeNamesRead.
    std::size_t TakeNamesRead(std::vector<const char*>& names)
    {
        return m_scan.TakeNamesRead(names);
    }
    // Room in the store for `count` more items, a block at a time; answers
    // whether it made any.
    bool GrowRoomToward(std::size_t count) { return m_items.GrowRoomToward(count); }

private:
    enum class Phase
    {
        Listing,
        Subfolders,
        Files,
        Confirming, // a level a kept tree knew, counted again
        Keeping,    // every row whole: the walk's tree awaited
        Finished,
    };

    void List(LevelStep& step);
    void AddCountedSubfolders(LevelStep& step);
    void AddKnownSubfolders(LevelStep& step);
    void AddFiles(LevelStep& step);
    void Confirm(LevelStep& step);
    void Keep(LevelStep& step);
    void Finish(ScanOutcome outcome, LevelStep& step);

    // The row of subfolder `i` as its total `total` makes it.
    Item SubfolderItem(std::size_t i, const vorlund::FolderTotal& total) const;
    // What is known of subfolder `i` before it is counted again: a link's
    // own length, the total of node `node` of the kept tree, or nothing.
    vorlund::FolderTotal KnownFigure(std::size_t i, vorlund::FolderTree::Node node) const;
    // Adds `child` as the level's next row; `error`, when not 0, is what
    // reading it failed with (a reason of the level's, unless the figure
    // is an earlier count's).
    ItemId Record(Item child, int error = 0);
    // Gives the row `id` the figure of `fresh`.
    void Replace(ItemId id, const Item& fresh, int error);
    void AddReason(int error);

    ItemStore& m_items;
    const ItemId m_folder;
    vorlund::FolderScan m_scan;
    Phase m_phase = Phase::Listing;
    ScanOutcome m_outcome = ScanOutcome::Stopped;
    int m_error = 0;
    // What a kept tree knows of the folder, where one does.
    bool m_knows = false;
    ItemStore::Known m_known{};
    std::unordered_map<std::string_view, vorlund::FolderTree::Node> m_knownByName;
    bool m_rowsShown = false;
    ItemId m_firstSubfolder = 0; // the item of the level's first subfolder
    std::size_t m_next = 0;      // of the subfolders or files, the next to add
    std::size_t m_confirmed = 0; // totals taken in, in the order they finished
    std::uint64_t m_levelTotal = 0;   // of the rows as they stand
    bool m_levelReadWhole = true;     // the folder's own reading
    std::size_t m_incompleteRows = 0; // rows marked as short
    std::vector<int> m_reasons;       // why the level is not complete
};

#endif
