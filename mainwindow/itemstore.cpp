// MainWindow: the item store.
#include "mainwindow/mainwindow.h"

#include "core/pathtext.h"

#include <vector>

void ItemStore::TruncateTo(long id)
{
    while (m_items.size() > static_cast<std::size_t>(id))
    {
        m_errors.erase(static_cast<std::int32_t>(m_items.size() - 1));
        m_items.pop_back();
    }
}

void ItemStore::clear()
{
    // Swapped out rather than cleared: a deque keeps its blocks otherwise.
    std::deque<Item>().swap(m_items);
    m_names.clear();
    m_errors.clear();
    rootPath.clear();
}

void ItemStore::KeepNames(vorlund::NameBlocks&& names)
{
    // Moved, not copied: the items point into the block where it is.
    m_names.push_back(std::move(names));
}

int ItemStore::ErrorOf(long id) const
{
    const auto found = m_errors.find(static_cast<std::int32_t>(id));
    return found == m_errors.end() ? 0 : found->second;
}

void MainWindow::ClearContent()
{
    m_items.clear();
    m_nextId = 0;
}

DiskText MainWindow::ItemPath(long id) const
{
    std::vector<const char*> names;
    for (const Item* item = m_items.Find(id); item && item->parentId != id;
         item = m_items.Find(id = item->parentId))
        names.push_back(item->name.Bytes());
    std::string path = m_items.rootPath;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        vorlund::AppendName(path, *name);
    return DiskText::FromBytes(std::move(path));
}
