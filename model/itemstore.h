// The item store: what the window knows of the file system since the last
// Start, one Item for the starting folder and for every folder and file a
// scan has listed, each under its identifier, and the state of each row's
// figure and of each folder's level, which only the operations of a level
// change (BeginLevel, AddRow, ConfirmRow, EndLevel). No GUI: the window
// draws what the store holds.
#ifndef VORLUND_MODEL_ITEMSTORE_H
#define VORLUND_MODEL_ITEMSTORE_H

#include "core/walk/folderlisting.h"
#include "core/walk/foldertree.h"
#include "model/diskname.h"
#include "model/itemid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The identifiers of a folder's children, in the order its scan recorded
// them. A scan gives a folder's children one identifier after the other,
// so they are held as a range.
class ChildIds
{
public:
    std::size_t size() const { return static_cast<std::size_t>(m_count); }
    bool empty() const { return m_count == 0; }
    ItemId operator[](std::size_t i) const { return m_first + static_cast<ItemId>(i); }
    // Whether `id` is one of them.
    bool Holds(ItemId id) const { return id >= m_first && id < m_first + m_count; }
    // Appends `id`, which follows the last one (any id when empty).
    void Add(ItemId id)
    {
        if (m_count == 0)
            m_first = id;
        ++m_count;
    }
    void Clear() { m_first = m_count = 0; }
    // The same children under identifiers from `first` on.
    void MoveTo(ItemId first) { m_first = first; }

private:
    ItemId m_first = 0;
    ItemId m_count = 0;
};

// Where a row's figure comes from.
enum class Figure : std::uint8_t
{
    // Its level's own count (a file's: its listing); a folder counted
    // whole by a visit of its own is fresh wherever it is shown.
    Fresh,
    // What an earlier walk found below it (the walk of a Start, or of the
    // level above), shown while its level is counted again and not yet
    // confirmed: "~ 4.77 MB".
    Earlier,
    // None yet: its level's count runs and has not reached it (a folder no
    // earlier walk knew).
    Counting,
    // None: its level's count stopped before it.
    NotCounted,
};

// How far a folder's own level is known.
enum class Level : std::uint8_t
{
    NotListed,   // never opened (or its visit was given up)
    Unconfirmed, // listed and shown, its count stopped before every figure
                 // was confirmed; opened again, it is counted again
    Listed,      // listed, every figure its own count's
};

// How the scan of one folder level ended.
enum class ScanOutcome
{
    Done,      // the level is listed: in full, or marked where it is not
    NotOpened, // the folder could not be opened; nothing was listed
    Stopped,   // by Stop, Escape, Quit or closing; nothing of it is kept
    // Stopped while the level, shown whole from what an earlier walk
    // found, was counted again: it stays shown, its figures not confirmed
    // marked, the folder Unconfirmed.
    StoppedUnconfirmed,
};

// One scanned folder or file. Its path is made on demand from its parent's
// and its name (ItemStore::PathOf); its name points into the block of names
// of the scan that found it, which the store keeps. A million items take
// some 32 bytes each, and their names.
struct Item
{
    Item()
        : size(0), parentId(0), isFolder(false), complete(true), noAccess(false),
          isLink(false), countedShort(false)
    {
    }

    // Whether the folder's level is listed, every figure its own count's.
    bool scanned() const { return level == Level::Listed; }
    // Whether the figure is less than the whole: something below could not
    // be read, or a count below was stopped before it.
    bool LowerBound() const { return !complete || countedShort; }

    DiskName name;      // the entry's own name; empty for the starting folder
    std::uint64_t size; // a file's length or a link's own; a folder's total,
                        // or what its own level comes to once listed
    ChildIds children;
    ItemId parentId;
    bool isFolder : 1;
    // False when something below could not be read (a folder without
    // permission, say): `size` is then what could be read, less than the
    // whole. A folder is incomplete when any of its entries is.
    bool complete : 1;
    // A folder that could not be opened at all, or a file whose size could
    // not be asked for.
    bool noAccess : 1;
    // A symbolic link (Windows: a junction or another reparse point that
    // names a place); a folder when it names one. Its size is its own
    // length, which a visit to its target does not change.
    bool isLink : 1;
    // A folder whose level, or a level below it, was left with rows not
    // counted (its count stopped before them): `size` is what was counted.
    bool countedShort : 1;
    Figure figure = Figure::Fresh; // of its row in its parent's level
    Level level = Level::NotListed; // of a folder's own level
};

// What a level's rows come to, made from them by ItemStore::Figures: their
// total, whether all of it could be read (and if not, the distinct
// failures why, errno or the system's error codes), how many hidden
// entries its reading left out, and the rows that make its total a lower
// bound or not yet confirmed.
struct LevelFigures
{
    std::uint64_t total = 0;
    bool complete = true;
    std::vector<int> reasons;
    std::size_t hiddenLeftOut = 0;
    std::size_t notCounted = 0;   // rows without a figure: their count stopped
    std::size_t countedShort = 0; // rows whose count below was stopped
    std::size_t earlier = 0;      // rows an earlier count's, not confirmed

    // Whether the total is less than the whole, for either reason.
    bool LowerBound() const { return !complete || ShortByCount(); }
    bool ShortByCount() const { return notCounted > 0 || countedShort > 0; }
};

// What the scan of a level found of the folder's own reading: whether its
// listing was read in full (and if not, why), and the hidden entries it
// left out.
struct LevelReading
{
    bool whole = true;
    int error = 0;
    std::size_t hiddenLeftOut = 0;
};

// How the items moved when a level begun again forgot its earlier rows
// and everything below them: the items after them moved down, in their
// order.
class Renumbering
{
public:
    bool empty() const { return m_ranges.empty(); }
    // The identifier now of the item that was `id`; -1 for one forgotten.
    ItemId operator()(ItemId id) const;

private:
    friend class ItemStore;
    struct Range
    {
        ItemId first, end; // forgotten
        ItemId before;     // forgotten before `first`
    };
    std::vector<Range> m_ranges; // in their order
};

// The items by identifier, and the names they point at, a block per scan.
// Items are added one after the other and forgotten from an identifier on,
// or all at once.
class ItemStore
{
public:
    // The item under `id`, or null when there is none.
    Item* Find(ItemId id)
    {
        return id >= 0 && static_cast<std::size_t>(id) < m_items.size() ? &m_items[id]
                                                                        : nullptr;
    }
    const Item* Find(ItemId id) const { return const_cast<ItemStore*>(this)->Find(id); }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // The identifier the next item gets.
    ItemId NextId() const { return static_cast<ItemId>(m_items.size()); }

    // Makes `path` (the file system's bytes) the starting folder, with
    // nothing else in the store: identifier 0, its own parent.
    ItemId StartAt(const std::string& path);
    // ---- The operations of a level: the only ones that change the
    // states of its rows and of its folder ----

    // Begins the level of folder `id` anew: what an earlier visit had
    // listed is no longer its, until the level ends. Answers the
    // identifier its first row will get.
    ItemId BeginLevel(ItemId id);
    // Adds `child` as the level's next row, with its figure's state; when
    // `error` is not 0, reading it failed with it. Answers its identifier.
    ItemId AddRow(ItemId folder, Item child, int error = 0);
    // The row `id` has its level's own figure now: `fresh`'s size and marks.
    void ConfirmRow(ItemId id, const Item& fresh, int error);
    // Ends the level of `folder`, whose own reading was `reading`, with
    // `outcome`, and settles every row: Done makes the folder Listed and
    // every row Fresh; a count stopped with the rows shown
    // (StoppedUnconfirmed) leaves the earlier figures marked, the rows it
    // had not reached NotCounted and the folder Unconfirmed. Either way the
    // folder's own row, and each row above it, comes to what its level
    // lists (a link keeps its own length), marked short where a count below
    // was stopped. Stopped and NotOpened take back whatever the level had
    // added, the folder left as `before` (a new starting folder is
    // forgotten whole).
    // A level begun again and ended Done or StoppedUnconfirmed forgets the
    // rows `before` had and every item below them; the items after them
    // move down, as `moved`, when given, tells.
    void EndLevel(ItemId folder, ScanOutcome outcome, const LevelReading& reading,
                  const Item& before, ItemId firstRow, Renumbering* moved = nullptr);

    // What the rows of the level of `folder` come to, as they stand: the
    // one reckoning of a level's total and marks, for its line, for its row
    // in the level above and for every level above that.
    LevelFigures Figures(ItemId folder) const;

    // Records `item` under NextId(); answers that identifier.
    ItemId Add(const Item& item)
    {
        m_items.push_back(item);
        return static_cast<ItemId>(m_items.size() - 1);
    }
    // Adds a block of room when there is room for fewer than `count` more
    // items (BlockList::GrowRoomToward); answers whether it did.
    bool GrowRoomToward(std::size_t count) { return m_items.GrowRoomToward(m_items.size() + count); }
    // Forgets the items from `id` on.
    void TruncateTo(ItemId id);
    // Forgets every item, name and path.
    void Clear();

    // Keeps the names of a scan's listing, which the rows of the level
    // begun last point into.
    void KeepNames(vorlund::NameBlocks&& names);
    // What reading the item `id` failed with (errno, or the system's error
    // code on Windows): a file's size that could not be asked for, a
    // folder that could not be opened, or one of the failures that left a
    // folder's total short; 0 when nothing failed (which SetError forgets).
    void SetError(ItemId id, int error);
    int ErrorOf(ItemId id) const;
    // What the window keeps of the look of the level of folder `id` (the
    // width its names need, by the window's own reckoning), kept with the
    // level: it moves when the level's folder does, and goes with it.
    // 0 where nothing is kept.
    void SetViewMemo(ItemId id, std::uint64_t memo);
    std::uint64_t ViewMemo(ItemId id) const;

    // The path of the item `id`, as the file system's bytes: the starting
    // folder's, and the names on the way down, each after a separator.
    std::string PathOf(ItemId id) const;

    // What a walk found below the folders of a level it counted (the
    // walk's tree, foldertree.h), kept until the next Start; `counted` is
    // the folder whose level it counted. What older trees knew below that
    // folder is forgotten and its memory given back: the trees kept hold
    // one tree's worth, whatever the visits. Answers its number.
    std::uint32_t KeepTree(std::unique_ptr<vorlund::FolderTree> tree, ItemId counted);
    // The folder `id` is the node `node` of kept tree `tree`: its
    // subfolders are known before it is first opened.
    void SetKnown(ItemId id, std::uint32_t tree, vorlund::FolderTree::Node node);
    // What a kept tree knows of the folder `id`: its tree and node, and the
    // folder whose level that tree counted; null when none knows it.
    struct Known
    {
        const vorlund::FolderTree* tree;
        std::uint32_t treeIndex;
        vorlund::FolderTree::Node node;
        ItemId countedFor;
    };
    bool KnownFolder(ItemId id, Known& known) const;
    // The memory the kept trees take, and in `folders` how many folders
    // they hold.
    std::size_t KeptBytes(std::size_t& folders) const;

private:
    // Whether the item `id` lies below the folder `folder`.
    bool Below(ItemId id, ItemId folder) const;
    // Forgets what the kept trees know below the folder `counted`.
    void ForgetKnownBelow(ItemId counted);
    // EndLevel's settling of the level's rows and of the folder.
    void SettleLevel(ItemId folder, ScanOutcome outcome, const LevelReading& reading,
                     const Item& before, ItemId firstRow);
    // Gives the row of folder `id`, and each row above it, the figure its
    // level comes to.
    void CarryUp(ItemId id);
    // Adds the row `row` to `figures`.
    void Weigh(const Item& row, ItemId id, LevelFigures& figures) const;
    // Forgets the kept tree `tree`, and every folder it knew.
    void DropTree(std::uint32_t tree);
    // Forgets the items `rows` and every item below them; the others move
    // down, as `moved` tells.
    void ForgetRows(ChildIds rows, Renumbering& moved);
    // The items from `from` on, moved as `moved` tells.
    void MoveItems(ItemId from, const Renumbering& moved);

    // In blocks that never move: a million items cost no copying, and a
    // block's allocation serves thousands.
    vorlund::BlockList<Item, 2048, vorlund::kShortListBytes> m_items;
    // Each level's names, by the identifier of its first row.
    std::vector<std::pair<ItemId, vorlund::NameBlocks>> m_names;
    ItemId m_levelFirst = 0; // of the level begun last
    std::unordered_map<ItemId, int> m_errors;
    // What is kept of each level ended (Listed or Unconfirmed), by its
    // folder: its own reading, and what its files come to, which no count
    // changes once they are listed.
    struct LevelRecord
    {
        LevelReading reading;
        LevelFigures files;
        std::uint64_t viewMemo = 0;
    };
    std::unordered_map<ItemId, LevelRecord> m_levels;
    // The record of the level begun last as it was before: given back when
    // that visit is given up.
    std::pair<ItemId, std::optional<LevelRecord>> m_begun{-1, std::nullopt};
    std::string m_rootPath; // the starting folder's
    // The trees kept, and for each the folder whose level it counted; a
    // tree forgotten leaves a null, so that the others keep their numbers.
    std::vector<std::pair<std::unique_ptr<vorlund::FolderTree>, ItemId>> m_trees;
    struct KnownNode
    {
        std::uint32_t tree;
        vorlund::FolderTree::Node node;
    };
    std::unordered_map<ItemId, KnownNode> m_known;
};

#endif
