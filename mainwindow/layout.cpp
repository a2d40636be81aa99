// MainWindow: the controls and sizers of the window.
#include "mainwindow/mainwindow.h"

#include "app/buildsettings.h"
#include "core/text/sizeclass.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/linkctrl.h"
#include "mainwindow/listctrl/listaccessibility.h"

#include <wx/button.h>
#include <wx/checkbox.h>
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
    m_listCtrl->SetSources(
        [this](ItemId id, int column) { return RowText(id, column); },
        [this](ItemId id) {
            return InventoryListCtrl::Look{RowImage(id), RowColour(id)};
        },
        [this](ItemId id) -> const char* {
            const Item* item = m_items.Find(id);
            return item ? item->name.Bytes() : nullptr;
        });
    m_listCtrl->SetNoteSource([this](ItemId id) { return RowNote(id); });
    KeepColouredTextsReadable(m_listCtrl, m_sidePanel, start, link);
    NameFieldByLabel(m_dirPicker->GetTextCtrl(), pickerLabel);
    NameLink(link, link->GetLabel());
    NameStatusBar(m_summaryText);
    ExposeAsTable(m_listCtrl);
}
