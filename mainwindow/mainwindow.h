// MainWindow: the program's one dialog. It holds every control, the item
// store and every operation of the program; its operations are split over
// one source file per concern in this folder.
#ifndef VORLUND_MAINWINDOW_H
#define VORLUND_MAINWINDOW_H

#include <wx/dialog.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/icon.h>
#include <wx/bitmap.h>
#include <wx/string.h>

#include "mainwindow/disktext.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

// One scanned folder or file. Owned by the item store (MainWindow::m_items)
// from its creation by the scan until ClearContent or the window's end.
// `path` and `name` hold the file system's bytes, and convert to the
// window's text (bytes that are not valid UTF-8 as private-use characters)
// where they are used.
struct Item
{
    Item()
        : isFolder(false), size(0), parentId(0), scanned(false), complete(true),
          noAccess(false)
    {
    }

    bool isFolder;
    DiskText path;
    DiskText name;
    std::uint64_t size;
    wxArrayInt children;
    std::int32_t parentId;
    bool scanned;
    // False when something below could not be read (a folder without
    // permission, say): `size` is then what could be read, less than the
    // whole. A folder is incomplete when any of its entries is.
    bool complete;
    // A folder that could not be opened at all.
    bool noAccess;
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

// Identifier -> Item*. The map owns the items it points at.
WX_DECLARE_HASH_MAP(long, Item*, wxIntegerHash, wxIntegerEqual, ItemsHash);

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

    // Inventory list: adds the row of `item` (identifier `id`) at `row`.
    void DisplayItem(unsigned int row, const Item& item, long id);
    // Shows the already scanned folder `id` again from the store.
    void DisplayList(long id);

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
    ItemsHash m_items;

private:
    class ScanSession;
    class ScanInputFilter;

    wxString PickerPath() const;
    void PrepareList();
    // Gives the list the keyboard focus with its first row current, so
    // that arrows, Home/End and Enter work at once.
    void FocusFirstRow();
    void AddParentRow(long parentId);
    void FitColumns();
    void FitIconsToScale();
    // Fits the window to a display too short for it; answers whether it
    // had to.
    bool FitToDisplay();
    void CompactSidePanel();
    void OnDpiChanged(wxDPIChangedEvent& event);
    wxString RowText(long id, int column);
    void WriteSummary(const wxString& path, size_t count, std::uint64_t total,
                      bool complete);
    Item* AddChild(Item& folder, long folderId, const std::string& name,
                   bool isFolder, std::uint64_t size);
    void AddEntry(Item& folder, long folderId, const std::string& diskName,
                  bool isFolder, std::uint64_t size, unsigned int row,
                  bool complete = true, bool noAccess = false);
    void RepaintDuringScan();
    // Processes the window's events until `ready` answers true (true) or
    // the scan is stopped (false).
    bool WaitForScan(const std::function<bool()>& ready);
    void TurnEventLoop();
    void ShowScanProgress();
    // Stops the running scan; Quit and closing also end the window after.
    void StopScan();
    void EndAfterScan(int code);
    long ScanStoppedAt(Item& folder, long folderId, long firstChildId,
                       std::uint64_t sizeBefore, bool completeBefore,
                       const wxString& path);

    std::chrono::steady_clock::time_point m_lastRepaint; // during a scan
    std::chrono::steady_clock::time_point m_lastTurn;     // of the event loop
    std::chrono::steady_clock::time_point m_lastProgress; // its text shown
    std::unique_ptr<vorlund::FolderScan> m_scan; // the scan running, if any
    double m_iconScale = 1.0; // the content scale the list's images are for
    bool m_scanStopped = false;
    int m_endAfterScan = 0; // the modal code to end with, once stopped
};

#endif
