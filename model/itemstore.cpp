// The item store.
#include "model/itemstore.h"

#include "core/text/pathtext.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

ItemId ItemStore::StartAt(const std::string& path)
{
    Clear();
    m_rootPath = path;
    Item folder;
    folder.isFolder = true;
    return Add(folder); // 0, its own parent
}

ItemId ItemStore::BeginLevel(ItemId id)
{
    Find(id)->children.Clear();
    // What the level's earlier visit came to is no longer its, unless this
    // visit is given up.
    const auto record = m_levels.find(id);
    m_begun = {id, std::nullopt};
    if (record != m_levels.end())
    {
        m_begun.second = std::move(record->second);
        m_levels.erase(record);
    }
    m_levelFirst = NextId();
    return m_levelFirst;
}

ItemId ItemStore::AddRow(ItemId folder, Item child, int error)
{
    child.parentId = folder;
    const ItemId id = Add(child);
    Find(folder)->children.Add(id);
    if (error != 0) // a new item has none to forget: no look-up for each row
        SetError(id, error);
    return id;
}

void ItemStore::ConfirmRow(ItemId id, const Item& fresh, int error)
{
    Item& item = *Find(id);
    item.size = fresh.size;
    item.complete = fresh.complete;
    item.noAccess = fresh.noAccess;
    item.countedShort = false;
    item.figure = Figure::Fresh;
    SetError(id, error);
}

void ItemStore::EndLevel(ItemId folderId, ScanOutcome outcome, const LevelReading& reading,
                         const Item& before, ItemId firstRow, Renumbering* moved)
{
    SettleLevel(folderId, outcome, reading, before, firstRow);
    if (outcome != ScanOutcome::Done && outcome != ScanOutcome::StoppedUnconfirmed)
        return;
    // The rows of the level as it was before it was begun again, which
    // all come before the new ones.
    Renumbering renumbering;
    const ChildIds& earlier = before.children;
    if (!earlier.empty() && earlier[earlier.size() - 1] < firstRow)
        ForgetRows(earlier, renumbering);
    if (moved)
        *moved = std::move(renumbering);
}

namespace
{

// Adds `error` to the distinct reasons of a level: a few say why, and a
// level of a million unreadable files has one or two.
void AddReason(std::vector<int>& reasons, int error)
{
    const std::size_t kReasons = 8;
    if (error != 0 && reasons.size() < kReasons &&
        std::find(reasons.begin(), reasons.end(), error) == reasons.end())
        reasons.push_back(error);
}

} // namespace

void ItemStore::Weigh(const Item& row, ItemId id, LevelFigures& figures) const
{
    figures.total += row.size;
    figures.notCounted += row.figure == Figure::NotCounted;
    figures.earlier += row.figure == Figure::Earlier;
    figures.countedShort += row.countedShort;
    if (row.complete)
        return;
    figures.complete = false;
    // An earlier count's failure is not this level's reason.
    if (row.figure != Figure::Earlier)
        AddReason(figures.reasons, ErrorOf(id));
}

LevelFigures ItemStore::Figures(ItemId folderId) const
{
    LevelFigures figures;
    const Item* folder = Find(folderId);
    if (!folder)
        return figures;
    // An ended level's files are as they were listed: what they come to is
    // kept, and only its subfolders, which come first, are looked at.
    const auto record = m_levels.find(folderId);
    const bool kept = record != m_levels.end();
    const LevelReading reading = kept ? record->second.reading : LevelReading();
    AddReason(figures.reasons, reading.error);
    figures.complete = reading.whole;
    figures.hiddenLeftOut = reading.hiddenLeftOut;
    for (std::size_t i = 0; i < folder->children.size(); ++i)
    {
        const ItemId id = folder->children[i];
        const Item& row = *Find(id);
        if (kept && !row.isFolder)
            break;
        Weigh(row, id, figures);
    }
    if (kept)
    {
        const LevelFigures& files = record->second.files;
        figures.total += files.total;
        figures.complete = figures.complete && files.complete;
        for (const int error : files.reasons)
            AddReason(figures.reasons, error);
    }
    return figures;
}

void ItemStore::SettleLevel(ItemId folderId, ScanOutcome outcome, const LevelReading& reading,
                            const Item& before, ItemId firstRow)
{
    if (outcome == ScanOutcome::Stopped || outcome == ScanOutcome::NotOpened)
    {
        TruncateTo(firstRow);
        *Find(folderId) = before;
        if (m_begun.first == folderId && m_begun.second)
            m_levels[folderId] = std::move(*m_begun.second);
        m_begun = {-1, std::nullopt};
        return;
    }
    m_begun = {-1, std::nullopt};
    Item& folder = *Find(folderId);
    const bool done = outcome == ScanOutcome::Done;
    // Only a folder's figure is ever other than fresh, and a level's
    // subfolders come before its files: those are what its files come to
    // from now on.
    LevelRecord record;
    record.reading = reading;
    for (std::size_t i = 0; i < folder.children.size(); ++i)
    {
        const ItemId id = folder.children[i];
        Item& row = *Find(id);
        if (!row.isFolder)
            Weigh(row, id, record.files);
        else if (done)
            row.figure = Figure::Fresh;
        else if (row.figure == Figure::Counting)
            row.figure = Figure::NotCounted;
    }
    m_levels[folderId] = std::move(record);
    folder.level = done ? Level::Listed : Level::Unconfirmed;
    if (done)
        folder.figure = Figure::Fresh; // counted whole: fresh wherever it is shown
    CarryUp(folderId);
}

void ItemStore::CarryUp(ItemId id)
{
    // A folder's figure is what its level comes to (hidden entries left
    // out, a count stopped below), and so each figure above it, up to the
    // starting folder's; a link's row keeps its own length, and a folder
    // never listed keeps what a walk found.
    for (;;)
    {
        Item& item = *Find(id);
        if (item.isLink || item.level == Level::NotListed)
            return;
        const LevelFigures level = Figures(id);
        const int error = level.reasons.empty() ? 0 : level.reasons.front();
        if (item.size == level.total && item.complete == level.complete &&
            item.countedShort == level.ShortByCount() && !item.noAccess && ErrorOf(id) == error)
            return;
        item.size = level.total;
        item.complete = level.complete;
        item.countedShort = level.ShortByCount();
        item.noAccess = false; // opened, after all
        SetError(id, error);
        if (item.parentId == id)
            return; // the starting folder: no level above
        id = item.parentId;
    }
}

ItemId Renumbering::operator()(ItemId id) const
{
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), id,
                                        [](ItemId at, const Range& range) { return at < range.first; });
    if (after == m_ranges.begin())
        return id;
    const Range& range = *std::prev(after);
    if (id < range.end)
        return -1;
    return id - range.before - (range.end - range.first);
}

void ItemStore::ForgetRows(ChildIds rows, Renumbering& moved)
{
    // The rows, the rows of the levels of the folders among them, and so
    // on: each level's rows are one range.
    std::vector<ChildIds> levels{rows};
    for (std::size_t at = 0; at < levels.size(); ++at)
    {
        const ChildIds level = levels[at];
        moved.m_ranges.push_back({level[0], level[0] + static_cast<ItemId>(level.size()), 0});
        for (std::size_t i = 0; i < level.size(); ++i)
        {
            const Item& item = *Find(level[i]);
            if (item.isFolder && !item.children.empty())
                levels.push_back(item.children);
        }
    }
    std::sort(moved.m_ranges.begin(), moved.m_ranges.end(),
              [](const Renumbering::Range& a, const Renumbering::Range& b) { return a.first < b.first; });
    ItemId before = 0;
    for (Renumbering::Range& range : moved.m_ranges)
    {
        range.before = before;
        before += range.end - range.first;
    }
    MoveItems(moved.m_ranges.front().first, moved);
}

void ItemStore::MoveItems(ItemId from, const Renumbering& moved)
{
    // Trees kept for the levels of folders forgotten go with them.
    for (std::uint32_t t = 0; t < m_trees.size(); ++t)
        if (m_trees[t].first && moved(m_trees[t].second) < 0)
            DropTree(t);
    // Every item's children that moved (a folder before `from` may have
    // been listed after it), and the items after `from` moved down.
    const ItemId end = NextId();
    ItemId to = from;
    for (ItemId id = 0; id < end; ++id)
    {
        if (id >= from && moved(id) < 0)
            continue;
        Item item = m_items[static_cast<std::size_t>(id)];
        if (!item.children.empty() && item.children[0] >= from)
            item.children.MoveTo(moved(item.children[0]));
        if (id < from)
        {
            m_items[static_cast<std::size_t>(id)].children = item.children;
            continue;
        }
        item.parentId = moved(item.parentId);
        m_items[static_cast<std::size_t>(to++)] = item;
    }
    m_items.truncate(static_cast<std::size_t>(to));
    // What is kept by identifier, under the identifiers now.
    const auto renumber = [&moved](auto& byId) {
        std::remove_reference_t<decltype(byId)> kept;
        for (auto& [id, value] : byId)
            if (moved(id) >= 0)
                kept.emplace(moved(id), std::move(value));
        byId = std::move(kept);
    };
    renumber(m_errors);
    renumber(m_levels);
    renumber(m_known);
    for (auto& kept : m_trees)
        if (kept.first)
            kept.second = moved(kept.second);
    std::vector<std::pair<ItemId, vorlund::NameBlocks>> names;
    for (auto& [first, blocks] : m_names)
        if (moved(first) >= 0)
            names.emplace_back(moved(first), std::move(blocks));
    m_names = std::move(names);
    m_levelFirst = moved(m_levelFirst);
}

void ItemStore::TruncateTo(ItemId id)
{
    if (static_cast<std::size_t>(id) >= m_items.size())
        return;
    m_items.truncate(static_cast<std::size_t>(id));
    for (auto error = m_errors.begin(); error != m_errors.end();)
        error = error->first >= id ? m_errors.erase(error) : std::next(error);
    for (auto level = m_levels.begin(); level != m_levels.end();)
        level = level->first >= id ? m_levels.erase(level) : std::next(level);
    for (auto known = m_known.begin(); known != m_known.end();)
        known = known->first >= id ? m_known.erase(known) : std::next(known);
}

std::uint32_t ItemStore::KeepTree(std::unique_ptr<vorlund::FolderTree> tree, ItemId counted)
{
    ForgetKnownBelow(counted);
    m_trees.emplace_back(std::move(tree), counted);
    return static_cast<std::uint32_t>(m_trees.size() - 1);
}

bool ItemStore::Below(ItemId id, ItemId folder) const
{
    for (const Item* item = Find(id); item && item->parentId != id; item = Find(id))
    {
        id = item->parentId;
        if (id == folder)
            return true;
    }
    return false;
}

void ItemStore::ForgetKnownBelow(ItemId counted)
{
    // Trees kept for the levels of folders below it (visited before its
    // own level was begun again) go whole.
    for (std::uint32_t t = 0; t < m_trees.size(); ++t)
        if (m_trees[t].first && (m_trees[t].second == counted || Below(m_trees[t].second, counted)))
            DropTree(t);
    // The tree that knew the folder forgets what was below it.
    const auto found = m_known.find(counted);
    if (found == m_known.end())
        return;
    const KnownNode known = found->second;
    vorlund::FolderTree::Moves moved;
    m_trees[known.tree].first->Prune(known.node, moved);
    for (auto entry = m_known.begin(); entry != m_known.end();)
    {
        if (entry->second.tree != known.tree)
        {
            ++entry;
            continue;
        }
        const vorlund::FolderTree::Node now = moved[entry->second.node];
        if (now == vorlund::FolderTree::kNone || entry->first == counted)
        {
            entry = m_known.erase(entry);
            continue;
        }
        entry->second.node = now;
        ++entry;
    }
}

void ItemStore::DropTree(std::uint32_t tree)
{
    for (auto entry = m_known.begin(); entry != m_known.end();)
        entry = entry->second.tree == tree ? m_known.erase(entry) : std::next(entry);
    m_trees[tree].first.reset();
}

void ItemStore::SetKnown(ItemId id, std::uint32_t tree, vorlund::FolderTree::Node node)
{
    m_known[id] = KnownNode{tree, node};
}

std::size_t ItemStore::KeptBytes(std::size_t& folders) const
{
    std::size_t bytes = 0;
    folders = 0;
    for (const auto& kept : m_trees)
    {
        if (!kept.first)
            continue;
        bytes += kept.first->Bytes();
        folders += kept.first->size();
    }
    return bytes;
}

bool ItemStore::KnownFolder(ItemId id, Known& known) const
{
    const auto found = m_known.find(id);
    if (found == m_known.end())
        return false;
    const auto& kept = m_trees[found->second.tree];
    known = Known{kept.first.get(), found->second.tree, found->second.node, kept.second};
    return true;
}

void ItemStore::SetError(ItemId id, int error)
{
    if (error != 0)
        m_errors[id] = error;
    else
        m_errors.erase(id);
}

void ItemStore::SetViewMemo(ItemId id, std::uint64_t memo)
{
    const auto record = m_levels.find(id);
    if (record != m_levels.end())
        record->second.viewMemo = memo;
}

std::uint64_t ItemStore::ViewMemo(ItemId id) const
{
    const auto record = m_levels.find(id);
    return record == m_levels.end() ? 0 : record->second.viewMemo;
}

void ItemStore::Clear()
{
    m_items = decltype(m_items)();
    m_names.clear();
    m_errors.clear();
    m_known.clear();
    m_trees.clear();
    m_levels.clear();
    m_begun = {-1, std::nullopt};
    m_rootPath.clear();
}

void ItemStore::KeepNames(vorlund::NameBlocks&& names)
{
    // Moved, not copied: the items point into the block where it is.
    m_names.emplace_back(m_levelFirst, std::move(names));
}

int ItemStore::ErrorOf(ItemId id) const
{
    const auto found = m_errors.find(id);
    return found == m_errors.end() ? 0 : found->second;
}

std::string ItemStore::PathOf(ItemId id) const
{
    std::vector<const char*> names;
    for (const Item* item = Find(id); item && item->parentId != id;
         item = Find(id = item->parentId))
        names.push_back(item->name.Bytes());
    std::string path = m_rootPath;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        vorlund::AppendName(path, *name);
    return path;
}
