// MainWindow: the scan of one folder level.
#include "mainwindow/mainwindow.h"

#include "core/folderlisting.h"
#include "core/foldertotal.h"
#include "core/pathtext.h"
#include "mainwindow/disktext.h"
#include "mainwindow/inventorylistctrl.h"

#include <wx/checkbox.h>
#include <wx/filename.h>

#include <chrono>

namespace
{

// One pool of walker threads for the program's life: a scan asks for many
// totals in a row.
vorlund::FolderTotals& Totals()
{
    static vorlund::FolderTotals totals;
    return totals;
}

std::string JoinDisk(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    vorlund::AppendName(path, name.c_str());
    return path;
}

// Adds the time of its scope to one stage of MainWindow::s_scanStages, when
// that is set.
class StageClock
{
public:
    explicit StageClock(double ScanStages::*stage) : m_stage(stage)
    {
        if (MainWindow::s_scanStages)
            m_start = std::chrono::steady_clock::now();
    }
    ~StageClock()
    {
        if (MainWindow::s_scanStages)
            MainWindow::s_scanStages->*m_stage +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start)
                    .count();
    }
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;

private:
    double ScanStages::*m_stage;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace

ScanStages* MainWindow::s_scanStages = nullptr;

// Records a new child of `folder` under the next identifier and adds its
// size to the folder's.
Item* MainWindow::AddChild(Item& folder, long folderId, const std::string& name,
                           bool isFolder, std::uint64_t size)
{
    Item* item = new Item;
    item->isFolder = isFolder;
    item->scanned = false;
    item->parentId = static_cast<std::int32_t>(folderId);
    item->name = DiskText::FromBytes(name);
    item->path = DiskText::FromBytes(
        folder.path.Bytes() +
        static_cast<char>(wxFileName::GetPathSeparators()[0u].GetValue()) + name);
    item->size = size;

    const long id = m_nextId++;
    folder.children.Add(static_cast<int>(id));
    m_items[id] = item;
    folder.size += size;
    return item;
}

// Records one entry of the folder being scanned and adds its row.
void MainWindow::AddEntry(Item& folder, long folderId, const std::string& diskName,
                          bool isFolder, std::uint64_t size, unsigned int row)
{
    const long childId = m_nextId;
    Item* item;
    {
        StageClock clock(&ScanStages::store);
        item = AddChild(folder, folderId, diskName, isFolder, size);
    }
    StageClock clock(&ScanStages::rows);
    DisplayItem(row, *item, childId);
}

// Shows the subfolder rows added so far, their sizes just known: at most
// 25 times a second, since a repaint lays out every visible row again and,
// after every row, cost many times the scan itself in a folder of many
// small subfolders.
void MainWindow::RepaintDuringScan()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastRepaint < std::chrono::milliseconds(40))
        return;
    m_lastRepaint = now;
    if (s_scanStages)
        ++s_scanStages->repaints;
    {
        StageClock clock(&ScanStages::fit);
        FitColumns();
    }
    StageClock clock(&ScanStages::paint);
    m_listCtrl->Update();
}

long MainWindow::GetContent(const wxString& path, long parentId, long id)
{
    PrepareList();

    const wxFileName name = wxFileName::DirName(path);
    const wxString folderPath = name.GetPath(wxPATH_GET_VOLUME);

    long folderId;
    Item* folder;
    unsigned int row = 0;
    if (parentId == id)
    {
        folderId = m_nextId++;
        folder = new Item;
        folder->isFolder = true;
        folder->path = folderPath;
        folder->name = name.GetFullName();
        folder->size = 0;
        folder->parentId = static_cast<std::int32_t>(parentId);
        folder->scanned = false;
        m_items[folderId] = folder;
    }
    else
    {
        folderId = id;
        folder = m_items[id];
        AddParentRow(folder->parentId);
        row = 1;
    }

    // Read once: both passes below work on what was read, so the folder is
    // enumerated and its entries' types and sizes asked for only once.
    const std::string diskPath = ToDisk(folderPath);
    vorlund::FolderListing listing;
    {
        StageClock clock(&ScanStages::read);
        listing = vorlund::ListFolder(diskPath);
    }
    if (!listing.opened)
    {
        // The size found by the parent's scan stays: it is still the best
        // figure known, and the folder stays unscanned for a later try.
        s_messageBox(wxT("Unable to opet directory ") + path, wxT("Message"),
                     wxOK | wxCENTRE);
        FocusFirstRow(); // the parent row, if any: the way back
        return -1;
    }
    folder->size = 0;
    const bool withHidden = m_hiddenCheckBox->GetValue();
    m_lastRepaint = std::chrono::steady_clock::time_point(); // the first row at once

    for (const vorlund::FolderEntry& entry : listing.entries)
    {
        if (!entry.isFolder || (entry.hidden && !withHidden))
            continue;
        vorlund::FolderTotal total;
        {
            StageClock clock(&ScanStages::totals);
            total = Totals().Total(JoinDisk(diskPath, entry.name));
        }
        AddEntry(*folder, folderId, entry.name, true,
                 total.isFolder ? total.bytes : 0, row++);
        RepaintDuringScan();
    }
    for (const vorlund::FolderEntry& entry : listing.entries)
    {
        if (entry.isFolder || (entry.hidden && !withHidden))
            continue;
        AddEntry(*folder, folderId, entry.name, false,
                 entry.sizeKnown ? entry.size : 0, row++);
    }

    {
        StageClock clock(&ScanStages::paint);
        m_listCtrl->Update();
    }
    folder->scanned = true;
    {
        StageClock clock(&ScanStages::fit);
        FitColumns();
    }
    WriteSummary(folder->path, folder->children.size(), folder->size);
    FocusFirstRow();
    return folderId;
}
