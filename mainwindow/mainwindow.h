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

#include "mainwindow/disktext.h"
#include "model/inventoryview.h"
#include "model/itemstore.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class wxDirPickerCtrl;
class wxCheckBox;
class InventoryListCtrl;
class wxListEvent;
class wxPanel;
class wxStaticText;
class wxImageList;
class FileDetails;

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
    // folder listed, or -1 when it could not be opened (after telling the
    // user) or was stopped (ScanStopped).
    //
    // The disk is read on other threads; meanwhile the window's events are
    // processed here (ScanSession), so that it paints, moves and shows
    // progress, and what acts (ControlsView) acts: Stop (Start's button,
    // Escape), Quit and closing always; during a visit below the starting
    // folder the field, the box and the list too, Enter and going back
    // stopping the count first. The level shown stays until the new one
    // is whole (a starting folder, and a folder no count has been through,
    // show their rows as their totals come). Returns only when the scan
    // has ended. A stopped Start leaves the store and the list empty; a
    // stopped drill-down leaves the folder unscanned and shows its parent.
    long GetContent(const wxString& path, long parentId, long id);
    // Whether a scan is running (GetContent is on the stack).
    bool Scanning() const { return m_session != nullptr; }
    // What the running scan is doing (while Scanning); which controls act
    // now, with a scan or without.
    Activity Doing() const;
    ControlsView ControlsNow() const;
    // Whether the last scan was stopped before its end.
    bool ScanStopped() const
    {
        return m_lastOutcome == ScanOutcome::Stopped ||
               m_lastOutcome == ScanOutcome::StoppedUnconfirmed;
    }

    // The path of the item `id`: the starting folder's, and the names on
    // the way down, each after a separator.
    DiskText ItemPath(ItemId id) const { return DiskText::FromBytes(m_items.PathOf(id)); }

    // Inventory list: draws the row `row` anew from the view of `item`
    // (identifier `id`), for the list and for a screen reader: its figure
    // changed.
    void DisplayItem(unsigned int row, const Item& item, long id);
    // Shows the already scanned folder `id` again from the store. The row
    // of `current`, one of its children, becomes the current row (the
    // folder just left, when going back); else the first row.
    void DisplayList(long id, ItemId current = -1);
    // Goes back to the folder above the one shown, as its ".." row does:
    // the folder left becomes the current row. Nothing at the starting
    // folder. Answers whether it went.
    bool GoBack();
    // The folder the list shows, or -1 before the first Start.
    ItemId ShownFolder() const { return m_shownId; }

    // Commands.
    void OnButtonClick(wxCommandEvent& event);
    void OnListctrlItemActivated(wxListEvent& event);
    void OnListctrlColLeftClick(wxListEvent& event);
    void OnButtonQuitClick(wxCommandEvent& event);

    // The controls the operations work on, and the store.
    wxDirPickerCtrl* DirPicker() const { return m_dirPicker; }
    wxCheckBox* HiddenCheckBox() const { return m_hiddenCheckBox; }
    InventoryListCtrl* ListCtrl() const { return m_listCtrl; }
    wxPanel* SidePanel() const { return m_sidePanel; }
    wxStaticText* SummaryText() const { return m_summaryText; }
    wxImageList* ImageList() const { return m_imageList; }
    const ItemStore& Items() const { return m_items; }
    // The identifier the next item recorded gets.
    ItemId NextId() const { return m_items.NextId(); }

    // Every message box of the window goes through here; tests replace it
    // to record the box instead of blocking on it.
    typedef int (*MessageBoxFunction)(const wxString& text,
                                      const wxString& caption, long style);
    static MessageBoxFunction s_messageBox;
    // The File Details box goes through here: by default the box, which
    // shows what the disk is still asked for as it comes; tests replace it.
    typedef int (*DetailsBoxFunction)(MainWindow& window, FileDetails& details);
    static DetailsBoxFunction s_detailsBox;
    static ScanStages* s_scanStages;

private:
    class ScanSession;

    wxString PickerPath() const;
    // Puts `path` into the picker; during a scan, not where the user has
    // changed the field since the scan began.
    void ShowInPicker(const wxString& path);
    void PrepareList();
    // Shows the level of `folder`, its first `rows` rows, with the line
    // `line` and its path in the field, all three in one frame; the row of
    // `current`, one of its children, becomes the current row, or else,
    // where `takeKeys`, the first, the keys in the rows. Its names' width
    // is the one kept for it, else the one measured ahead where
    // `measuredAhead`, else measured from its rows.
    void ShowFolder(ItemId folder, long rows, const LineView& line, ItemId current,
                    bool measuredAhead, bool takeKeys);
    // Paints the window now, its list laid out first: the rows and the line
    // in one paint.
    void PaintNow();
    // Draws `line` under the list; where `nameTable`, a screen reader's
    // table of the rows is named as it says.
    void DrawLine(const LineView& line, bool nameTable);
    // The line of the folder shown (m_line), drawn.
    void DrawShownLine();
    // Enables the controls as `controls` says, and labels Start's button.
    void ApplyControls(const ControlsView& controls);
    // Gives the list the keyboard focus with its first row current, so
    // that arrows, Home/End and Enter work at once.
    void FocusFirstRow();
    // Makes `row` the current and only selected row, scrolled into view,
    // with the keyboard focus on the list.
    void FocusRow(long row);
    // Every key the window acts on, wherever the focus is.
    void OnCharHook(wxKeyEvent& event);
    // The keys during a scan, as the controls of what it does say.
    void OnScanKey(wxKeyEvent& event);
    // Activates the list's current row, as a double-click on it would;
    // answers whether there was one.
    bool ActivateCurrentRow();
    // What activating the list's row `row` does: opens a folder (or goes
    // back, for ".."), or shows a file's details.
    void ActivateRow(long row);
    // ".." or a going-back key during a scan.
    void GoBackDuringScan();
    void ShowFileDetails(ItemId id);
    // The summary line for a width: the path shortened in the middle so
    // that the count and the total stay in view.
    void FitSummary();
    void FitIconsToScale();
    // Fits the window to a display too small for it; answers whether it
    // had to.
    bool FitToDisplay();
    // Gives up the width, then the height, that the window needs beyond
    // `room` (its client area's), down to what the controls need whole.
    void GiveUpWidth(const wxSize& room);
    // The side panel in one column or two, the rest giving up what they
    // must; answers whether the window then fits `room`.
    bool FitsWithSidePanel(bool twoColumns, const wxSize& room);
    void GiveUpHeight(const wxSize& room);
    void ArrangeSidePanel(bool twoColumns);
    void OnDpiChanged(wxDPIChangedEvent& event);
    // Where the list's rows come from: the store, and the model's views.
    void SetListSources();
    // The steps of a scan's outcome.
    ItemId StartFolder(const wxString& path);
    // The level counted (Done), or stopped with its rows shown: its line.
    void ShowCounted(ItemId folderId);
    // The box of a folder that could not be opened, with the system's
    // reason (`error`, errno or its code on Windows) when there is one.
    void ReportNotOpened(ItemId folderId, const wxString& path, int error);
    void ShowStopped(ItemId folderId, const wxString& path);
    // Stops the running scan, if any.
    void StopScan();

    wxDirPickerCtrl* m_dirPicker;
    wxCheckBox* m_hiddenCheckBox;
    InventoryListCtrl* m_listCtrl;
    wxPanel* m_sidePanel;
    wxStaticText* m_summaryText;
    wxImageList* m_imageList;
    ItemStore m_items;

    ScanSession* m_session = nullptr; // the scan running, if any
    ScanOutcome m_lastOutcome = ScanOutcome::Done;
    double m_iconScale = 1.0; // the content scale the list's images are for
    ItemId m_shownId = -1;    // the folder the list shows
    LineSubject m_line;       // what the line speaks of, when no scan runs
    Wording m_words;          // names and reasons as the window shows them
    wxString m_summaryPath;   // the summary line drawn: the folder's path, its tail
    wxString m_summaryTail;
    wxString m_fieldAtScan;   // what the field held when the running scan began
};

#endif
