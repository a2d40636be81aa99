// MainWindow: construction, destruction, image list and icon resources.
#include "mainwindow/mainwindow.h"

#include "core/walk/folderscan.h"
#include "resources/iconresources.h"

#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/event.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>

#include <algorithm>

#include "mainwindow/listctrl/inventorylistctrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainWindow, wxDialog);

MainWindow::MainWindow()
{
    Init();
}

MainWindow::MainWindow(wxWindow* parent, int id, const wxString& caption,
                       const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool MainWindow::Create(wxWindow* parent, int id, const wxString& caption,
                        const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxDialogNameStr);

    CreateControls();
    FitIconsToScale();
    // The folder in every size drawn: the title bar and the task switcher
    // take the one their display scale asks for.
    SetIcons(IconBundleResource(wxT("folder")));
    Bind(wxEVT_DPI_CHANGED, &MainWindow::OnDpiChanged, this);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    const bool tight = FitToDisplay();
    Centre(wxBOTH);
    // A window about as tall as the display starts at its top: centred, the
    // frame the window manager adds would push its bottom off the screen.
    if (tight)
        Move(GetPosition().x, wxDisplay(this).GetClientArea().y);
    return true;
}

MainWindow::~MainWindow()
{
    // The list is destroyed after this body, with the other children: it
    // must neither draw with the image list nor ask for the texts of items
    // once they are gone.
    if (m_listCtrl)
    {
        m_listCtrl->ClearRows();
        m_listCtrl->SetSources(nullptr, nullptr);
        m_listCtrl->SetImageList(NULL, wxIMAGE_LIST_SMALL);
    }
    delete m_imageList;
    // The store's items would otherwise outlive the window.
    ClearContent();
}

void MainWindow::Init()
{
    m_dirPicker = NULL;
    m_hiddenCheckBox = NULL;
    m_listCtrl = NULL;
    m_sidePanel = NULL;
    m_summaryText = NULL;

    m_imageList = new wxImageList(16, 16, true, 1);
    m_imageList->Add(LoadIconResource(wxT("folder")));
    m_imageList->Add(LoadIconResource(wxT("file")));
}

// The list's images for the window's scale. On Windows the image list
// holds physical pixels: 16 at 96 DPI, 32 at 192. On GTK it keeps 16
// logical pixels, and its pictures, drawn at the content scale, carry it.
void MainWindow::FitIconsToScale()
{
    const int logical = FromDIP(16);
    const double scale = GetContentScaleFactor();
    if (m_imageList->GetSize() == wxSize(logical, logical) &&
        scale == m_iconScale)
        return;
    if (m_listCtrl)
        m_listCtrl->SetImageList(NULL, wxIMAGE_LIST_SMALL);
    m_imageList->Destroy();
    m_imageList->Create(logical, logical, true, 1);
    for (const wxString name : {wxT("folder"), wxT("file")})
    {
        if (scale == 1.0)
            m_imageList->Add(LoadIconResource(name, logical));
        else
            m_imageList->Add(IconBitmapFor(name, logical, scale));
    }
    m_iconScale = scale;
    if (m_listCtrl)
        m_listCtrl->SetImageList(m_imageList, wxIMAGE_LIST_SMALL);
}

// The window moved to a display of another scale. The toolkit has already
// scaled fonts, borders and the window's limits; what the program sized in
// pixels itself follows here.
void MainWindow::OnDpiChanged(wxDPIChangedEvent& event)
{
    FitIconsToScale();
    if (m_listCtrl && m_listCtrl->GetColumnCount() == 2)
    {
        // Every width measured is in pixels of the old scale.
        m_listCtrl->NameFit().Forget();
        m_listCtrl->FitColumns();
    }
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Layout();
    event.Skip();
}

namespace
{

// What the field and the list keep of their width, and the side panel of
// its height, however small the display: in pixels at 96 DPI.
const int kNarrowestField = 160;
const int kNarrowestList = 240;
const int kLowestSidePanel = 60;
// The rows the list keeps room for.
const int kFewestRows = 5;

} // namespace

// On a display smaller than the fitted window (a laptop at twice the scale
// shows 640 by 450 of 1280 by 900 pixels; a tiling compositor's half of a
// screen is 640 wide), the layout gives way until the window fits the
// display's work area: the field and the list give up width; where the
// height is short, the side panel is laid out wider and lower when the
// width allows it, then the list gives up height down to five rows and the
// side panel scrolls its texts. The window then takes what room there is,
// up to its size as laid out. Where the window fits, nothing changes.
bool MainWindow::FitToDisplay()
{
    if (!dynamic_cast<wxScrolledWindow*>(m_sidePanel) || !GetSizer())
        return false;
    const wxRect area = wxDisplay(this).GetClientArea();
    // The size asked for, not the size had: a window manager may already
    // have cut that to the screen. Before it is shown, a GTK window's
    // frame is not known, and a window manager may draw one larger than the
    // one the toolkit knows (Wine's windows under an X window manager): the
    // allowance is at least a common frame's.
    const wxSize known = GetSize() - GetClientSize();
    const wxSize frame(std::max(known.x, FromDIP(10)), std::max(known.y, FromDIP(40)));
    const wxSize room = area.GetSize() - frame;
    const wxSize whole = GetSizer()->GetMinSize();
    if (whole.x <= room.x && whole.y <= room.y)
        return false;
    GiveUpWidth(room);
    if (GetSizer()->GetMinSize().y > room.y && !FitsWithSidePanel(true, room))
        FitsWithSidePanel(false, room);
    GetSizer()->SetSizeHints(this);
    SetClientSize(std::min(whole.x, room.x), std::min(whole.y, room.y));
    return true;
}

bool MainWindow::FitsWithSidePanel(bool twoColumns, const wxSize& room)
{
    ArrangeSidePanel(twoColumns);
    m_sidePanel->SetMinSize(wxDefaultSize);
    GiveUpWidth(room);
    GiveUpHeight(room);
    GiveUpWidth(room); // a side panel that scrolls is wider by its bar
    const wxSize need = GetSizer()->GetMinSize();
    return need.x <= room.x && need.y <= room.y;
}

void MainWindow::GiveUpWidth(const wxSize& room)
{
    const int excess = GetSizer()->GetMinSize().x - room.x;
    if (excess <= 0)
        return;
    // Both stand in the grid's first column: each gives up what is missing.
    const wxSize field = m_dirPicker->GetMinSize(), list = m_listCtrl->GetMinSize();
    m_dirPicker->SetMinSize(
        wxSize(std::max(FromDIP(kNarrowestField), std::min(field.x, field.x - excess)), field.y));
    m_listCtrl->SetMinSize(
        wxSize(std::max(FromDIP(kNarrowestList), std::min(list.x, list.x - excess)), list.y));
}

void MainWindow::GiveUpHeight(const wxSize& room)
{
    int excess = GetSizer()->GetMinSize().y - room.y;
    if (excess <= 0)
        return;
    // The list first, down to five rows, so that the side panel's texts
    // stay whole where they can.
    const wxSize list = m_listCtrl->GetMinSize();
    m_listCtrl->SetMinSize(
        wxSize(list.x, std::max(m_listCtrl->HeightForRows(kFewestRows), list.y - excess)));
    excess = GetSizer()->GetMinSize().y - room.y;
    if (excess <= 0)
        return;
    // Then the side panel scrolls its texts in what height is left.
    wxScrolledWindow* panel = static_cast<wxScrolledWindow*>(m_sidePanel);
    const wxSize best = panel->GetBestSize();
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, panel);
    panel->SetScrollRate(0, FromDIP(10));
    panel->SetMinSize(wxSize(best.x + std::max(scrollBar, 0),
                             std::max(FromDIP(kLowestSidePanel), best.y - excess)));
}

bool MainWindow::ShowToolTips()
{
    return true;
}

wxBitmap MainWindow::GetBitmapResource(const wxString& WXUNUSED(name))
{
    return wxNullBitmap;
}

wxIcon MainWindow::GetIconResource(const wxString& name)
{
    if (name == wxT("folder"))
        return LoadIconResource(wxT("folder"));
    return wxNullIcon;
}
