// MainWindow: the program's one dialog. It holds every control, the item
// store and every operation of the program; its operations are split over
// one source file per concern in this folder.
#ifndef VORLUND_MAINWINDOW_H
#define VORLUND_MAINWINDOW_H

#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "core/folderlisting.h"
#include "mainwindow/disktext.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlund
{
class FolderScan;
}

class wxDirPickerCtrl;
class wxCheckBox;
class InventoryListCtrl;
class wxListEvent;
class wxPanel;
class wxStaticText;
class wxImageList;

// Window identifiers: the one definition of the window's identifiers.
enum
{
    ID_MAINWINDOW = 10000,
    ID_DIRPICKERCTRL = 10001,
    ID_BUTTON = 10002,
    ID_BUTTON_QUIT = 10003,
    ID_LISTCTRL = 10004,
    ID_HYPERLINKCTRL = 10005,
    ID_CHECKBOX = 10006,
    ID_PANEL = 10008
};

// The identifiers of a folder's children, in the order its scan recorded
// them. A scan gives a folder's children one identifier after the other,
// so they are held as a range.
class ChildIds
{
public:
    std::size_t size() const { return static_cast<std::size_t>(m_count); }
    bool empty() const { return m_count == 0; }
    int operator[](std::size_t i) const { return m_first + static_cast<int>(i); }
    // Appends `id`, which follows the last one (any id when empty).
    void Add(int id)
    {
        if (m_count == 0)
            m_first = id;
        ++m_count;
    }
    void Clear() { m_first = m_count = 0; }

private:
    std::int32_t m_first = 0;
    std::int32_t m_count = 0;
};

// One scanned folder or file. Held by the item store (MainWindow::m_items)
// from its creation by the scan until ClearContent or the window's end.
// Its path is made on demand from its parent's and its name
// (MainWindow::ItemPath); its name points into the block of names of the
// scan that found it, which the store keeps. A million items take some 32
// bytes each, and their names.
struct Item
{
    Item()
        : size(0), parentId(0), isFolder(false), scanned(false), complete(true),
          noAccess(false), isLink(false), levelComplete(true)
    {
    }

    DiskName name;      // the entry's own name; empty for the starting folder
    std::uint64_t size; // a file's length or a link's own; a folder's total,
                        // or the sum of what its own scan listed
    ChildIds children;
    std::int32_t parentId;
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
};

// The items by identifier. Identifiers are dense, from 0 up in the order
// the items were made, so the store is a sequence; the names the items
// point at are kept here, a block per scan.
class ItemStore
{
public:
    // The item under `id`, or null when there is none.
    Item* Find(long id)
    {
        return id >= 0 && static_cast<std::size_t>(id) < m_items.size() ? &m_items[id]
                                                                        : nullptr;
    }
    const Item* Find(long id) const
    {
        return const_cast<ItemStore*>(this)->Find(id);
    }
    Item* operator[](long id) { return Find(id); }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    // Records `item` under the next identifier, size(); answers it.
    long Add(const Item& item)
    {
        m_items.push_back(item);
        return static_cast<long>(m_items.size() - 1);
    }
    // Forgets the items from `id` on.
    void TruncateTo(long id);
    // Forgets every item, name and path.
    void clear();

    // Keeps the names of a scan's listing, which items point into.
    void KeepNames(vorlund::NameBlocks&& names);
    // What asking for the size of the file `id` failed with (errno, or the
    // system's error code on Windows); 0 when it did not fail.
    void SetError(long id, int error) { m_errors[static_cast<std::int32_t>(id)] = error; }
    int ErrorOf(long id) const;

    // The starting folder's path, from which every other path is made.
    std::string rootPath;

private:
    std::deque<Item> m_items;
    std::vector<vorlund::NameBlocks> m_names;
    std::unordered_map<std::int32_t, std::int32_t> m_errors;
};

// Where a scan's time goes, in seconds, stage by stage. GetContent adds to
// the one MainWindow::s_scanStages points at, when it points at one (the
// benchmarks set it; nothing else does).
struct ScanStages
{
    double read = 0;   // listing the folder and sizing its files
    double totals = 0; // the subfolders' recursive totals
    double store = 0;  // recording the items
    double rows = 0;   // adding the rows to the list
    double fit = 0;    // fitting the columns
    double paint = 0;  // repainting the list during the scan
    unsigned repaints = 0; // of the subfolder rows, while their totals come
    unsigned progress = 0; // updates of the progress line
};

class wxDPIChangedEvent;

class MainWindow : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(MainWindow);
    wxDECLARE_EVENT_TABLE();

public:
    // Builds no native window: call Create afterwards.
    MainWindow();
    // Builds the window at once (Create with the same arguments).
    MainWindow(wxWindow* parent, int id, const wxString& caption,
               const wxPoint& pos, const wxSize& size, long style);
    // Releases the image list and every item still in the store.
    ~MainWindow() override;

    // Native window, controls, title-bar icon, fitted minimum size, centred.
    bool Create(wxWindow* parent, int id, const wxString& caption,
                const wxPoint& pos, const wxSize& size, long style);
    // Starting values of the members; builds the image list.
    void Init();
    // Every control and sizer of the window.
    void CreateControls();

    static bool ShowToolTips();
    // The null bitmap for every name: the window uses no bitmap resources.
    wxBitmap GetBitmapResource(const wxString& name);
    // The folder icon for exactly "folder", the null icon for anything else.
    wxIcon GetIconResource(const wxString& name);

    // Item store: releases every item and restarts identifiers at 0.
    void ClearContent();

    // Folder scan: lists one level of `path`. When parentId == id the path
    // becomes a new starting folder; otherwise `id` names a folder already in
    // the store whose parent is `parentId`. Answers the identifier of the
    // folder listed, or -1 when it cannot be opened (after telling the user)
    // or was stopped.
    //
    // The disk is read on other threads; meanwhile the window's events are
    // processed here, so that it paints, moves and shows progress, but
    // only Stop (Start's button, Escape), Quit and closing act: they stop
    // the scan, and Quit and closing end the window once it has stopped.
    // Returns only when the scan has ended, complete or stopped. A stopped
    // Start leaves the store and the list empty; a stopped drill-down
    // leaves the folder unscanned and shows its parent again.
    long GetContent(const wxString& path, long parentId, long id);
    // Whether a scan is running (GetContent is on the stack).
    bool Scanning() const { return m_scan != nullptr; }
    // Whether the last scan was stopped before its end.
    bool ScanStopped() const { return m_scanStopped; }

    // The path of the item `id`: the starting folder's, and the names on
    // the way down, each after a separator.
    DiskText ItemPath(long id) const;

    // Inventory list: adds the row of `item` (identifier `id`) at `row`.
    void DisplayItem(unsigned int row, const Item& item, long id);
    // Shows the already scanned folder `id` again from the store. The row
    // of `current`, one of its children, becomes the current row (the
    // folder just left, when going back); else the first row.
    void DisplayList(long id, long current = -1);
    // Goes back to the folder above the one shown, as its ".." row does:
    // the folder left becomes the current row. Nothing at the starting
    // folder. Answers whether it went.
    bool GoBack();
    // The folder the list shows, or -1 before the first Start.
    long ShownFolder() const { return m_shownId; }

    // Commands.
    void OnButtonClick(wxCommandEvent& event);
    void OnListctrlItemActivated(wxListEvent& event);
    void OnListctrlColLeftClick(wxListEvent& event);
    void OnButtonQuitClick(wxCommandEvent& event);

    // Every message box of the window goes through here; tests replace it
    // to record the box instead of blocking on it.
    typedef int (*MessageBoxFunction)(const wxString& text,
                                      const wxString& caption, long style);
    static MessageBoxFunction s_messageBox;
    static ScanStages* s_scanStages;

    wxDirPickerCtrl* m_dirPicker;
    wxCheckBox* m_hiddenCheckBox;
    InventoryListCtrl* m_listCtrl;
    wxPanel* m_sidePanel;
    wxStaticText* m_summaryText;
    wxImageList* m_imageList;
    long m_nextId;
    ItemStore m_items;

private:
    class ScanSession;
    class ScanInputFilter;

    wxString PickerPath() const;
    void ShowInPicker(const wxString& path);
    void PrepareList();
    // Gives the list the keyboard focus with its first row current, so
    // that arrows, Home/End and Enter work at once.
    void FocusFirstRow();
    // Makes `row` the current and only selected row, scrolled into view,
    // with the keyboard focus on the list.
    void FocusRow(long row);
    void OnCharHook(wxKeyEvent& event);
    void ShowFileDetails(long id);
    // The summary line for a width: the path shortened in the middle so
    // that the count and the total stay in view.
    void FitSummary();
    void AddParentRow(long parentId);
    void FitColumns();
    void FitIconsToScale();
    // Fits the window to a display too short for it; answers whether it
    // had to.
    bool FitToDisplay();
    void CompactSidePanel();
    void OnDpiChanged(wxDPIChangedEvent& event);
    wxString RowText(long id, int column);
    int RowImage(long id) const;
    wxColour RowColour(long id) const;
    void WriteSummary(const wxString& path, size_t count, std::uint64_t total,
                      bool complete);
    // Records `child` as the next child of `folder` and adds its row.
    void AddEntry(long folderId, Item child, unsigned int row);
    void RepaintDuringScan();
    // Processes the window's events until `ready` answers true (true) or
    // the scan is stopped (false).
    bool WaitForScan(const std::function<bool()>& ready);
    void TurnEventLoop();
    void ShowScanProgress();
    // Stops the running scan; Quit and closing also end the window after.
    void StopScan();
    void EndAfterScan(int code);
    long ScanStoppedAt(long folderId, long firstChildId, const Item& before,
                       const wxString& path);

    std::chrono::steady_clock::time_point m_lastRepaint; // during a scan
    std::chrono::steady_clock::time_point m_lastTurn;     // of the event loop
    std::chrono::steady_clock::time_point m_lastProgress; // its text shown
    std::unique_ptr<vorlund::FolderScan> m_scan; // the scan running, if any
    double m_iconScale = 1.0; // the content scale the list's images are for
    bool m_scanStopped = false;
    int m_endAfterScan = 0; // the modal code to end with, once stopped
    long m_shownId = -1;    // the folder the list shows
    wxString m_summaryPath; // the summary line: the folder's path, its tail
    wxString m_summaryTail;
};

#endif
