// MainWindow: the scan of one folder level.
#include "mainwindow/mainwindow.h"

#include "core/folderlisting.h"
#include "core/folderscan.h"
#include "core/foldertotal.h"
#include "core/pathtext.h"
#include "mainwindow/disktext.h"
#include "mainwindow/inventorylistctrl.h"

#include "mainwindow/scansession.h"

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/stattext.h>

#include <chrono>

namespace
{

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
                          bool isFolder, std::uint64_t size, unsigned int row,
                          bool complete, bool noAccess)
{
    const long childId = m_nextId;
    Item* item;
    {
        StageClock clock(&ScanStages::store);
        item = AddChild(folder, folderId, diskName, isFolder, size);
        item->complete = complete;
        item->noAccess = noAccess;
        if (!complete)
            folder.complete = false;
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
        folder = m_items.find(id)->second;
        AddParentRow(folder->parentId);
        row = 1;
    }
    const long firstChildId = m_nextId;
    const std::uint64_t sizeBefore = folder->size;
    const bool completeBefore = folder->complete;

    // The folder is read once, off this thread: the rows below work on what
    // was read, and the window's events go on meanwhile.
    auto session = std::make_unique<ScanSession>(
        *this, ToDisk(folderPath), m_hiddenCheckBox->GetValue());
    bool listed;
    {
        StageClock clock(&ScanStages::read);
        listed = WaitForScan([this] { return m_scan->Listed(); });
    }
    if (!listed)
        return ScanStoppedAt(*folder, folderId, firstChildId, sizeBefore, completeBefore, path);
    const vorlund::FolderListing& listing = m_scan->Listing();
    if (!listing.opened)
    {
        session.reset(); // the box takes input of its own
        // The size found by the parent's scan stays: it is still the best
        // figure known, and the folder stays unscanned for a later try.
        s_messageBox(wxT("Unable to opet directory ") + Displayable(path),
                     wxT("Message"), wxOK | wxCENTRE);
        FocusFirstRow(); // the parent row, if any: the way back
        return -1;
    }
    folder->size = 0;
    folder->complete = listing.missed == 0;
    m_lastRepaint = std::chrono::steady_clock::time_point(); // the first row at once

    const std::vector<std::size_t>& subfolders = m_scan->Subfolders();
    for (std::size_t i = 0; i < subfolders.size(); ++i)
    {
        bool done;
        {
            StageClock clock(&ScanStages::totals);
            done = WaitForScan([this, i] { return m_scan->TotalsDone() > i; });
        }
        if (!done)
            return ScanStoppedAt(*folder, folderId, firstChildId, sizeBefore, completeBefore, path);
        const vorlund::FolderTotal total = m_scan->SubfolderTotal(i);
        AddEntry(*folder, folderId, listing.entries[subfolders[i]].name, true,
                 total.isFolder ? total.bytes : 0, row++, total.missed == 0,
                 !total.isFolder && total.missed > 0);
        RepaintDuringScan();
    }
    for (const std::size_t i : m_scan->Files())
    {
        const vorlund::FolderEntry& entry = listing.entries[i];
        AddEntry(*folder, folderId, entry.name, false,
                 entry.sizeKnown ? entry.size : 0, row++);
    }
    session.reset();

    {
        StageClock clock(&ScanStages::paint);
        m_listCtrl->Update();
    }
    folder->scanned = true;
    {
        StageClock clock(&ScanStages::fit);
        FitColumns();
    }
    WriteSummary(folder->path, folder->children.size(), folder->size,
                 folder->complete);
    FocusFirstRow();
    return folderId;
}

// Takes back what a stopped scan had recorded: nothing half counted stays.
// A stopped Start leaves the store and the list empty; a stopped drill-down
// gives the folder back its size from its parent's scan, leaves it
// unscanned and shows the parent again.
long MainWindow::ScanStoppedAt(Item& folder, long folderId, long firstChildId,
                               std::uint64_t sizeBefore, bool completeBefore,
                               const wxString& path)
{
    for (long childId = firstChildId; childId < m_nextId; ++childId)
    {
        const ItemsHash::iterator found = m_items.find(childId);
        if (found == m_items.end())
            continue;
        delete found->second;
        m_items.erase(found);
    }
    m_nextId = firstChildId;
    folder.children.Clear();
    folder.size = sizeBefore;
    folder.complete = completeBefore;

    if (folder.parentId == folderId) // the starting folder
    {
        ClearContent();
        PrepareList();
        m_summaryText->SetLabelText(Displayable(path) + wxT(": scan stopped"));
        m_listCtrl->TakeFocus();
    }
    else
    {
        DisplayList(folder.parentId);
    }
    m_scanStopped = true;
    return -1;
}
