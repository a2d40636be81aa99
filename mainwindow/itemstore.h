// The item store: what the window knows of the file system since the last
// Start, one Item for the starting folder and for every folder and file a
// scan has listed, each under its identifier.
#ifndef VORLUND_MAINWINDOW_ITEMSTORE_H
#define VORLUND_MAINWINDOW_ITEMSTORE_H

#include "core/walk/folderlisting.h"
#include "core/walk/foldertree.h"
#include "mainwindow/disktext.h"
#include "mainwindow/itemid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

private:
    ItemId m_first = 0;
    ItemId m_count = 0;
};

// One scanned folder or file. Its path is made on demand from its parent's
// and its name (ItemStore::PathOf); its name points into the block of names
// of the scan that found it, which the store keeps. A million items take
// some 32 bytes each, and their names.
struct Item
{
    Item()
        : size(0), parentId(0), isFolder(false), scanned(false), complete(true),
          noAccess(false), isLink(false), levelComplete(true), earlierCount(false),
          counting(false)
    {
    }

    DiskName name;      // the entry's own name; empty for the starting folder
    std::uint64_t size; // a file's length or a link's own; a folder's total,
                        // or the sum of what its own scan listed
    ChildIds children;
    ItemId parentId;
    bool isFolder : 1;
    bool scanned : 1;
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
    // Whether the folder's own level, as its scan listed it, was read in
    // full: what its summary line says. The same as `complete` but for a
    // link, whose row keeps what its parent's scan gave it.
    bool levelComplete : 1;
    // A subfolder whose figure is what an earlier walk found below it (the
    // walk of a Start, or of the level above), shown at once while its
    // level is counted again and not yet confirmed by that count.
    bool earlierCount : 1;
    // A subfolder no earlier walk knew, whose total is still being counted:
    // it has no figure yet.
    bool counting : 1;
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

    // Keeps the names of a scan's listing, which items point into.
    void KeepNames(vorlund::NameBlocks&& names);
    // What reading the item `id` failed with (errno, or the system's error
    // code on Windows): a file's size that could not be asked for, a
    // folder that could not be opened, or one of the failures that left a
    // folder's total short; 0 when nothing failed (which SetError forgets).
    void SetError(ItemId id, int error);
    int ErrorOf(ItemId id) const;
    // Why the level of folder `id` could not be read in full, as its scan
    // found: the distinct failures of its own reading and of its entries,
    // in the order met; empty for a level read in full.
    void SetLevelReasons(ItemId id, std::vector<int> reasons);
    const std::vector<int>& LevelReasons(ItemId id) const;

    // How many hidden entries the scan of folder `id` left out.
    void SetHiddenLeftOut(ItemId id, std::size_t count);
    std::size_t HiddenLeftOut(ItemId id) const;

    // The path of the item `id`: the starting folder's, and the names on
    // the way down, each after a separator.
    DiskText PathOf(ItemId id) const;

    // What a walk found below the folders of a level it counted (the
    // walk's tree, foldertree.h), kept until the next Start; `counted` is
    // the folder whose level it counted. Answers its number.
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
    // In blocks that never move: a million items cost no copying, and a
    // block's allocation serves thousands.
    vorlund::BlockList<Item, 2048, vorlund::kShortListBytes> m_items;
    std::vector<vorlund::NameBlocks> m_names;
    std::unordered_map<ItemId, int> m_errors;
    std::unordered_map<ItemId, std::vector<int>> m_reasons; // of levels short
    std::unordered_map<ItemId, std::size_t> m_hidden; // of the folders that have any
    std::string m_rootPath; // the starting folder's
    // The trees kept, and for each the folder whose level it counted.
    std::vector<std::pair<std::unique_ptr<vorlund::FolderTree>, ItemId>> m_trees;
    struct KnownNode
    {
        std::uint32_t tree;
        vorlund::FolderTree::Node node;
    };
    std::unordered_map<ItemId, KnownNode> m_known;
};

#endif
