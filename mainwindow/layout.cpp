// MainWindow: the window made, its controls and sizers, how they give way
// on a display too small for them, and what follows the display's scale.
#include "mainwindow/mainwindow.h"

#include "app/buildsettings.h"
#include "core/text/sizeclass.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/linkctrl.h"
#include "mainwindow/listctrl/listaccessibility.h"
#include "resources/iconresources.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

namespace
{

wxFont EmphasisFont()
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                  wxFONTWEIGHT_BOLD, false, wxT("Tahoma"));
}

wxFont LinkFont()
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                  wxFONTWEIGHT_NORMAL, false, wxT("Sans"));
}

// The size-class colours, the Start label and the link are chosen for a
// light background; on a dark theme most of them could not be read. There
// the list, the legend's panel and the Start button get a light background
// of their own (and dark plain text), and the link a light blue; on a light
// theme nothing changes.
void KeepColouredTextsReadable(wxWindow* list, wxWindow* panel, wxButton* start,
                               wxHyperlinkCtrlBase* link)
{
    if (!wxSystemSettings::GetAppearance().IsUsingDarkBackground())
        return;
    for (wxWindow* light : {list, panel})
    {
        light->SetBackgroundColour(*wxWHITE);
        light->SetForegroundColour(*wxBLACK);
    }
    for (wxWindow* child : panel->GetChildren())
        if (!child->UseForegroundColour()) // the legend keeps its colours
            child->SetForegroundColour(*wxBLACK);
    start->SetBackgroundColour(*wxWHITE); // the label keeps its colour
    const wxColour lightBlue(140, 180, 255);
    link->SetNormalColour(lightBlue);
    link->SetVisitedColour(lightBlue);
    link->SetHoverColour(lightBlue);
}

// The side panel right of the list: note, legend and navigation hint.
void FillSidePanel(wxPanel* panel)
{
    wxBoxSizer* sideSizer = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(sideSizer);
    const int border = panel->FromDIP(5);

    wxStaticText* note = new wxStaticText(panel, wxID_STATIC,
        _("Please note that it may take some time to get results, "
          "depending on a number of files."));
    note->Wrap(panel->FromDIP(120));
    sideSizer->Add(note, 0, wxEXPAND | wxALL, border);

    sideSizer->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition,
                                    wxDefaultSize, wxLI_HORIZONTAL),
                   0, wxEXPAND | wxALL, border);

    wxStaticText* title = new wxStaticText(panel, wxID_STATIC, _("Legend:"));
    title->SetFont(EmphasisFont());
    sideSizer->Add(title, 0, wxALL, border);

    for (const vorlund::LegendLine& line : vorlund::Legend())
    {
        wxStaticText* text = new wxStaticText(panel, wxID_STATIC,
                                              wxGetTranslation(line.label));
        text->SetForegroundColour(wxColour(line.colour.red, line.colour.green,
                                           line.colour.blue, 255));
        sideSizer->Add(text, 0, wxALL, border);
    }

    sideSizer->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition,
                                    wxDefaultSize, wxLI_HORIZONTAL),
                   0, wxEXPAND | wxALL, border);

    wxStaticText* hint = new wxStaticText(panel, wxID_STATIC,
        _("Double-click on a folder to drill down, use \"..\" to go back to "
          "the parent folder"));
    hint->Wrap(panel->FromDIP(120));
    sideSizer->Add(hint, 0, wxEXPAND | wxALL, border);
}

} // namespace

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

// The side panel's texts as built, in one column, the note and the hint
// wrapped to 120 pixels; or, for a display too short for them, the note
// and the hint wrapped twice as wide and the legend's lines in two columns,
// in the same order, read across. Its children and their order stay as
// they are, so that it can go either way.
void MainWindow::ArrangeSidePanel(bool twoColumns)
{
    wxSizer* sideSizer = m_sidePanel->GetSizer();
    if (!sideSizer)
        return;
    // The texts and lines as the sizer holds them, those of a sizer of
    // columns among them: note, line, title, the legend's lines, line, hint.
    std::vector<wxWindow*> windows;
    for (wxSizerItem* item : sideSizer->GetChildren())
    {
        if (item->IsWindow())
            windows.push_back(item->GetWindow());
        else if (item->IsSizer())
            for (wxSizerItem* inner : item->GetSizer()->GetChildren())
                if (inner->IsWindow())
                    windows.push_back(inner->GetWindow());
    }
    const size_t legendFirst = 3, legendCount = vorlund::Legend().size();
    if (windows.size() != legendFirst + legendCount + 2)
        return;
    const int border = m_sidePanel->FromDIP(5);
    for (wxWindow* window : {windows.front(), windows.back()})
    {
        wxStaticText* text = dynamic_cast<wxStaticText*>(window);
        if (!text)
            continue;
        wxString label = text->GetLabel();
        label.Replace(wxT("\n"), wxT(" "));
        text->SetLabel(label);
        text->Wrap(m_sidePanel->FromDIP(twoColumns ? 240 : 120));
    }
    sideSizer->Clear(false); // the windows stay; a sizer of columns goes
    sideSizer->Add(windows[0], 0, wxEXPAND | wxALL, border);
    sideSizer->Add(windows[1], 0, wxEXPAND | wxALL, border);
    sideSizer->Add(windows[2], 0, wxALL, border);
    wxSizer* legend = sideSizer;
    if (twoColumns)
    {
        legend = new wxFlexGridSizer(2, 0, 0);
        sideSizer->Add(legend, 0, wxALL, 0);
    }
    for (size_t i = 0; i < legendCount; ++i)
        legend->Add(windows[legendFirst + i], 0, wxALL, border);
    sideSizer->Add(windows[legendFirst + legendCount], 0, wxEXPAND | wxALL, border);
    sideSizer->Add(windows[legendFirst + legendCount + 1], 0, wxEXPAND | wxALL, border);
    m_sidePanel->InvalidateBestSize();
}

void MainWindow::CreateControls()
{
    wxBoxSizer* mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);
    // Every length below is in pixels at 96 DPI, scaled to the window's
    // DPI (on GTK, which scales by itself, they stay as they are).
    const int border = FromDIP(5);

    wxBoxSizer* topStrip = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(topStrip, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);

    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableRow(1);
    grid->AddGrowableCol(0);
    mainSizer->Add(grid, 1, wxEXPAND | wxALL, 0);

    wxBoxSizer* folderColumn = new wxBoxSizer(wxVERTICAL);
    grid->Add(folderColumn, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 0);

    wxBoxSizer* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderColumn->Add(folderRow, 1, wxEXPAND | wxALL, 0);
    wxStaticText* pickerLabel = new wxStaticText(this, wxID_STATIC, _("Starting point:"));
    folderRow->Add(pickerLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);

    // No wxDIRP_CHANGE_DIR: the program never uses the working directory,
    // and with it every partial path typed into the field, which does not
    // exist yet, opened an error box and swallowed the keys after it.
    m_dirPicker = new wxDirPickerCtrl(this, ID_DIRPICKERCTRL, wxEmptyString,
        wxEmptyString, wxDefaultPosition, FromDIP(wxSize(420, -1)),
        wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    if (ShowToolTips())
        m_dirPicker->SetToolTip(_("Select starting folder to calculate size"));
    // The toolkit limits the field to 512 characters on GTK: a path typed
    // or reached deeper than that would be cut off, and Start would take
    // what is left of it.
    if (m_dirPicker->GetTextCtrl())
        m_dirPicker->GetTextCtrl()->SetMaxLength(0);
    folderRow->Add(m_dirPicker, 1,
                   wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, border);

    wxBoxSizer* optionRow = new wxBoxSizer(wxHORIZONTAL);
    folderColumn->Add(optionRow, 0, wxEXPAND | wxALL, 0);
    m_hiddenCheckBox = new wxCheckBox(this, ID_CHECKBOX,
        _("Include hidden files (requires re-processing)"));
    m_hiddenCheckBox->SetValue(false);
    if (ShowToolTips())
        m_hiddenCheckBox->SetToolTip(
            _("Should hidden files be included in the list"));
    optionRow->Add(m_hiddenCheckBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);

    wxBoxSizer* startCell = new wxBoxSizer(wxHORIZONTAL);
    grid->Add(startCell, 0, wxEXPAND | wxALL, 0);
    wxButton* start = new wxButton(this, ID_BUTTON, _("Start"));
    if (ShowToolTips())
        start->SetToolTip(_("Display inventory for selected folder"));
    start->SetForegroundColour(wxColour(128, 0, 0, 255));
    start->SetFont(EmphasisFont());
    startCell->Add(start, 1, wxEXPAND | wxALL, border);

    m_listCtrl = new InventoryListCtrl(this, ID_LISTCTRL, wxDefaultPosition,
        FromDIP(wxSize(480, 340)), wxLC_REPORT | wxBORDER_SUNKEN);
    grid->Add(m_listCtrl, 1, wxEXPAND | wxLEFT | wxTOP, border);

    // A panel that can scroll its texts, which it does only where the
    // window would not fit on the display (FitToDisplay).
    m_sidePanel = new wxScrolledWindow(this, ID_PANEL, wxDefaultPosition,
        wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL | wxVSCROLL);
    grid->Add(m_sidePanel, 0,
              wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxTOP | wxRIGHT, border);
    FillSidePanel(m_sidePanel);
    // Nothing in the panel takes input, and a panel without such children
    // takes the focus itself: a stop between the list and the link that
    // holds the focus invisibly. Neither the toolkit's navigation nor GTK's
    // own focus chain stops there.
    m_sidePanel->DisableFocusFromKeyboard();
    m_sidePanel->SetCanFocus(false);

    wxBoxSizer* summaryRow = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(summaryRow, 0, wxEXPAND | wxALL, border);
    // Its width is the row's, whatever its text: a long path is shortened
    // to fit (FitSummary), never the window widened for it.
    m_summaryText = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxST_NO_AUTORESIZE);
    m_summaryText->SetMinSize(wxSize(FromDIP(50), -1));
    m_summaryText->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        FitSummary();
    });
    summaryRow->Add(m_summaryText, 1, wxALIGN_CENTER_VERTICAL | wxALL, border);

    mainSizer->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition,
                                    wxDefaultSize, wxLI_HORIZONTAL),
                   0, wxEXPAND | wxLEFT | wxRIGHT, border);

    wxBoxSizer* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    mainSizer->Add(bottomRow, 0, wxEXPAND | wxLEFT | wxRIGHT, border);

    wxBoxSizer* linkColumn = new wxBoxSizer(wxVERTICAL);
    bottomRow->Add(linkColumn, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    wxHyperlinkCtrlBase* link = NewLinkCtrl(this, ID_HYPERLINKCTRL, _("TALMOR"),
                                            wxT(VORLUND_WEBSITE),
                                            wxHL_ALIGN_RIGHT | wxBORDER_NONE);
    if (ShowToolTips())
        link->SetToolTip(_("Visit developers website"));
    link->SetFont(LinkFont());
    linkColumn->Add(link, 0, wxALL, border);

    wxBoxSizer* versionRow = new wxBoxSizer(wxHORIZONTAL);
    linkColumn->Add(versionRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
    versionRow->Add(new wxStaticText(this, wxID_STATIC, _("Vorlund ver.")), 0,
                    wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, border);
    versionRow->Add(new wxStaticText(this, wxID_STATIC, _("1.0.080812")), 0,
                    wxALIGN_CENTER_VERTICAL | wxBOTTOM, border);

    bottomRow->Add(FromDIP(50), FromDIP(5), 1, wxALIGN_CENTER_VERTICAL | wxALL, border);

    wxButton* quit = new wxButton(this, ID_BUTTON_QUIT, _("Quit"));
    if (ShowToolTips())
        quit->SetToolTip(_("Quit this application"));
    bottomRow->Add(quit, 0, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, border);

    m_dirPicker->SetPath(wxStandardPaths::Get().GetDocumentsDir());
    m_listCtrl->SetImageList(m_imageList, wxIMAGE_LIST_SMALL);
    SetListSources();
    KeepColouredTextsReadable(m_listCtrl, m_sidePanel, start, link);
    NameFieldByLabel(m_dirPicker->GetTextCtrl(), pickerLabel);
    NameLink(link, link->GetLabel());
    NameStatusBar(m_summaryText);
    ExposeAsTable(m_listCtrl);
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
