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
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a level's scan is doing, as the window shows it: counting the
// starting folder (its rows come as their totals do); opening a folder
// below it (the level above stays shown until the new one's rows are
// ready); counting a folder shown as its rows come (no count has been
// through it, the target of a link); or counting again a level shown whole.
enum class Activity
{
    Starting,
    Opening,
    Counting,
    Recounting,
};

// How far a level's scan has come, for its line.
struct LevelProgress
{
    Activity activity = Activity::Starting;
    bool listed = false;        // the folder has been read
    std::size_t subfolders = 0; // of the level, once listed
    std::size_t whole = 0;      // of them, whose total is whole
    std::string reading;        // the one subfolder still counted, when one is left
    std::uint64_t items = 0;    // entries read, the level's and below it
    std::uint64_t bytes = 0;    // bytes counted so far
    std::size_t rows = 0;       // rows of the level so far
};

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
    // The level is to be shown from this step on, with every row it has:
    // a level a kept tree knew once every row is in (its subfolders are
    // then counted again), another below the starting folder once listed.
    bool showLevel = false;
    // The scan has its outcome (LevelScan::Outcome).
    bool finished = false;

    // Nothing changed: the scan waits on the walk.
    bool Idle() const
    {
        return rowsAdded == 0 && changed.empty() && !listed && !showLevel && !finished;
    }
};

class LevelScan
{
public:
    // Begins the level of the folder `folder` of `items` (ItemStore::
    // BeginLevel) and starts reading it; the level is ended
    // (ItemStore::EndLevel) once the scan has its outcome. Hidden entries
    // of the level are left out without `withHidden`.
    LevelScan(ItemStore& items, ItemId folder, bool withHidden);
    LevelScan(const LevelScan&) = delete;
    LevelScan& operator=(const LevelScan&) = delete;

    // Does what is ready, a slice of at most a thousand rows or so, and
    // answers what changed; never waits. Once stopped, the next step
    // finishes: Stopped where the level was not yet shown whole (what it
    // added is taken back), StoppedUnconfirmed where it was.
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
    // The folder whose level is scanned.
    ItemId Folder() const { return m_folder; }

    // Whether a kept tree knows the folder: its rows come at once.
    bool Knows() const { return m_knows; }
    // Whether the level is shown: the starting folder's from the first
    // moment, another from its step `showLevel` on.
    bool Shown() const { return m_shown; }
    // Whether the level stands whole while its subfolders are counted again.
    bool RowsShown() const { return m_rowsShown; }
    Activity Doing() const;
    bool Listed() const { return m_scan.Listed(); }
    // Once listed: how many rows the level shows.
    std::size_t RowsToCome() const;
    LevelProgress Progress() const;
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
    // The level stands in the list from this step on.
    void Show(LevelStep& step);

    // The row of subfolder `i` as its total `total` makes it.
    Item SubfolderItem(std::size_t i, const vorlund::FolderTotal& total) const;
    // What is known of subfolder `i` before it is counted again: a link's
    // own length, the total of node `node` of the kept tree, or nothing.
    vorlund::FolderTotal KnownFigure(std::size_t i, vorlund::FolderTree::Node node) const;

    ItemStore& m_items;
    const ItemId m_folder;
    Item m_before;        // the folder as it was before its level was begun
    ItemId m_firstRow = 0; // the item of the level's first row
    vorlund::FolderScan m_scan;
    Phase m_phase = Phase::Listing;
    ScanOutcome m_outcome = ScanOutcome::Stopped;
    int m_error = 0;
    bool m_start = false; // the starting folder's level
    // What a kept tree knows of the folder, where one does.
    bool m_knows = false;
    ItemStore::Known m_known{};
    std::unordered_map<std::string_view, vorlund::FolderTree::Node> m_knownByName;
    bool m_shown = false;
    bool m_rowsShown = false;
    std::size_t m_next = 0;      // of the subfolders or files, the next to add
    std::size_t m_confirmed = 0; // totals taken in, in the order they finished
};

#endif
