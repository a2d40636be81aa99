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
    item.figure = Figure::Fresh;
    SetError(id, error);
}

void ItemStore::EndLevel(ItemId folderId, ScanOutcome outcome, LevelFigures& level,
                         const Item& before, ItemId firstRow, Renumbering* moved)
{
    SettleLevel(folderId, outcome, level, before, firstRow);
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

void ItemStore::SettleLevel(ItemId folderId, ScanOutcome outcome, LevelFigures& level,
                            const Item& before, ItemId firstRow)
{
    if (outcome == ScanOutcome::Stopped || outcome == ScanOutcome::NotOpened)
    {
        TruncateTo(firstRow);
        *Find(folderId) = before;
        return;
    }
    Item& folder = *Find(folderId);
    const bool done = outcome == ScanOutcome::Done;
    level.notCounted = 0;
    // Only a folder's figure is ever other than fresh, and a level's
    // subfolders come before its files: a folder of a million files is
    // settled without a look at them.
    for (std::size_t i = 0; i < folder.children.size(); ++i)
    {
        Item& row = *Find(folder.children[i]);
        if (!row.isFolder)
            break;
        if (done)
            row.figure = Figure::Fresh;
        else if (row.figure == Figure::Counting)
            row.figure = Figure::NotCounted;
        level.notCounted += row.figure == Figure::NotCounted;
    }
    folder.levelComplete = level.complete;
    SetHiddenLeftOut(folderId, level.hiddenLeftOut);
    SetLevelReasons(folderId, level.reasons);
    if (!done)
    {
        // Its own figure in the level above stays what that walk found.
        folder.level = Level::Unconfirmed;
        return;
    }
    folder.level = Level::Listed;
    // Counted whole: its own row is fresh wherever it is shown.
    folder.figure = Figure::Fresh;
    if (!folder.isLink)
    {
        // What the level lists replaces the total its parent's walk found
        // (hidden entries left out, say); a link keeps its own length.
        folder.size = level.total;
        folder.complete = level.complete;
        SetError(folderId, level.reasons.empty() ? 0 : level.reasons.front());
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
    renumber(m_reasons);
    renumber(m_hidden);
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
    for (auto hidden = m_hidden.begin(); hidden != m_hidden.end();)
        hidden = hidden->first >= id ? m_hidden.erase(hidden) : std::next(hidden);
    for (auto reasons = m_reasons.begin(); reasons != m_reasons.end();)
        reasons = reasons->first >= id ? m_reasons.erase(reasons) : std::next(reasons);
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

void ItemStore::SetLevelReasons(ItemId id, std::vector<int> reasons)
{
    if (reasons.empty())
        m_reasons.erase(id);
    else
        m_reasons[id] = std::move(reasons);
}

const std::vector<int>& ItemStore::LevelReasons(ItemId id) const
{
    static const std::vector<int> none;
    const auto found = m_reasons.find(id);
    return found == m_reasons.end() ? none : found->second;
}

void ItemStore::SetHiddenLeftOut(ItemId id, std::size_t count)
{
    if (count > 0)
        m_hidden[id] = count;
    else
        m_hidden.erase(id);
}

std::size_t ItemStore::HiddenLeftOut(ItemId id) const
{
    const auto found = m_hidden.find(id);
    return found == m_hidden.end() ? 0 : found->second;
}

void ItemStore::Clear()
{
    m_items = decltype(m_items)();
    m_names.clear();
    m_errors.clear();
    m_reasons.clear();
    m_known.clear();
    m_trees.clear();
    m_hidden.clear();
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
