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

// Records `child` as the next child of the folder `folderId`, adds its size
// to the level's and its row to the list.
void MainWindow::AddEntry(long folderId, Item child, unsigned int row)
{
    long childId;
    {
        StageClock clock(&ScanStages::store);
        child.parentId = static_cast<std::int32_t>(folderId);
        childId = m_items.Add(child);
        m_nextId = childId + 1;
        m_items.Find(folderId)->children.Add(static_cast<int>(childId));
    }
    StageClock clock(&ScanStages::rows);
    DisplayItem(row, child, childId);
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
    unsigned int row = 0;
    if (parentId == id)
    {
        Item folder;
        folder.isFolder = true;
        folder.parentId = static_cast<std::int32_t>(parentId);
        m_items.rootPath = ToDisk(folderPath);
        folderId = m_items.Add(folder);
        m_nextId = folderId + 1;
    }
    else
    {
        folderId = id;
        AddParentRow(m_items.Find(id)->parentId);
        row = 1;
    }
    m_shownId = folderId;
    const long firstChildId = m_nextId;
    const Item before = *m_items.Find(folderId);

    // The folder is read once, off this thread: the rows below work on what
    // was read, and the window's events go on meanwhile.
    auto session = std::make_unique<ScanSession>(
        *this, ItemPath(folderId).Bytes(), m_hiddenCheckBox->GetValue());
    bool listed;
    {
        StageClock clock(&ScanStages::read);
        listed = WaitForScan([this] { return m_scan->Listed(); });
    }
    if (!listed)
        return ScanStoppedAt(folderId, firstChildId, before, path);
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
    bool levelComplete = listing.missed == 0;
    std::uint64_t levelTotal = 0;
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
            return ScanStoppedAt(folderId, firstChildId, before, path);
        const vorlund::FolderEntry& entry = listing.entries[subfolders[i]];
        const vorlund::FolderTotal total = m_scan->SubfolderTotal(i);
        Item child;
        child.name = DiskName(listing.Name(entry));
        child.isFolder = true;
        child.isLink = entry.isLink;
        child.size = total.isFolder ? total.bytes : 0;
        child.complete = total.missed == 0;
        child.noAccess = !total.isFolder && total.missed > 0;
        levelComplete = levelComplete && child.complete;
        levelTotal += child.size;
        AddEntry(folderId, child, row++);
        RepaintDuringScan();
    }
    for (const std::size_t i : m_scan->Files())
    {
        const vorlund::FolderEntry& entry = listing.entries[i];
        Item child;
        child.name = DiskName(listing.Name(entry));
        child.isLink = entry.isLink;
        child.size = entry.size;
        child.noAccess = !entry.sizeKnown;
        child.complete = entry.sizeKnown;
        levelComplete = levelComplete && child.complete;
        levelTotal += child.size;
        if (!entry.sizeKnown)
            m_items.SetError(m_nextId, entry.error);
        AddEntry(folderId, child, row++);
    }
    m_items.KeepNames(std::move(m_scan->TakeListing().names));
    session.reset();

    {
        StageClock clock(&ScanStages::paint);
        m_listCtrl->Update();
    }
    Item& folder = *m_items.Find(folderId);
    folder.scanned = true;
    folder.levelComplete = levelComplete;
    if (!folder.isLink)
    {
        // What the level lists replaces the total its parent's scan found
        // (hidden entries left out, say); a link keeps its own length.
        folder.size = levelTotal;
        folder.complete = levelComplete;
    }
    {
        StageClock clock(&ScanStages::fit);
        FitColumns();
    }
    WriteSummary(ItemPath(folderId), folder.children.size(), levelTotal, levelComplete);
    FocusFirstRow();
    return folderId;
}

// Takes back what a stopped scan had recorded: nothing half counted stays.
// A stopped Start leaves the store and the list empty; a stopped drill-down
// gives the folder back what its parent's scan found, leaves it unscanned
// and shows the parent again, the folder as its current row.
long MainWindow::ScanStoppedAt(long folderId, long firstChildId, const Item& before,
                               const wxString& path)
{
    m_items.TruncateTo(firstChildId);
    m_nextId = firstChildId;
    Item& folder = *m_items.Find(folderId);
    folder = before;

    if (folder.parentId == folderId) // the starting folder
    {
        ClearContent();
        PrepareList();
        m_shownId = -1;
        m_summaryText->UnsetToolTip();
        m_summaryPath.clear();
        m_summaryTail.clear();
        m_summaryText->SetLabelText(Displayable(path) + wxT(": scan stopped"));
        m_listCtrl->TakeFocus();
    }
    else
    {
        DisplayList(folder.parentId, folderId);
    }
    m_scanStopped = true;
    return -1;
}
