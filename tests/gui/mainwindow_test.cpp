// The main window as created: controls, layout, resources and ending.
#include "windowfixture.h"

#include <gtest/gtest-spi.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/hyperlink.h> // before its generic part
#include <wx/generic/hyperlink.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>

#include <map>
#include <set>

namespace
{

using MainWindowTest = WindowFixture;

// Checks the window straight after creation, before a folder has been processed: the picker and
// the empty list are there, and the item store behind them holds nothing.
TEST_F(MainWindowTest, StartsEmptyWithTheDocumentsFolderPicked)
{
    // These are assertions that end the test, because the checks below dereference the same
    // pointers; a missing control then fails here instead of crashing the run.
    ASSERT_NE(m_window->DirPicker(), nullptr);
    ASSERT_NE(m_window->HiddenCheckBox(), nullptr);
    ASSERT_NE(m_window->ListCtrl(), nullptr);
    ASSERT_NE(m_window->SidePanel(), nullptr);
    ASSERT_NE(m_window->SummaryText(), nullptr);

    EXPECT_EQ(m_window->DirPicker()->GetPath(),
              wxStandardPaths::Get().GetDocumentsDir());
    EXPECT_FALSE(m_window->HiddenCheckBox()->GetValue());
    EXPECT_TRUE(m_window->ListCtrl()->InReportView());
    // The columns are not part of the created window: report view is on, but with neither columns
    // nor rows.
    EXPECT_EQ(m_window->ListCtrl()->GetColumnCount(), 0);
    EXPECT_EQ(m_window->ListCtrl()->GetItemCount(), 0);
    // Compared by address: the list must draw from the very image list the window holds, not from
    // an equal copy.
    EXPECT_EQ(m_window->ListCtrl()->GetImageList(wxIMAGE_LIST_SMALL),
              m_window->ImageList());
    EXPECT_TRUE(m_window->SummaryText()->GetLabel().empty());
    EXPECT_EQ(m_window->NextId(), 0);
    EXPECT_TRUE(m_window->Items().empty());
    EXPECT_EQ(m_window->GetTitle(), wxT("Vorlund test"));
}

// The size at creation, the minimum size and the best size must all agree, so any shrinking would
// cut into what the sizers asked for.
TEST_F(MainWindowTest, CannotShrinkBelowItsFittedSize)
{
    const wxSize fitted = m_window->GetSize();
    EXPECT_EQ(m_window->GetMinSize(), fitted);
    EXPECT_NE(fitted, wxSize(640, 480));
    EXPECT_EQ(fitted, m_window->GetBestSize());
}

// Enlarges the window by 200 by 100 and checks who gets the space: the list takes both amounts,
// the side panel only the 100 in height, the Start button nothing.
TEST_F(MainWindowTest, GrowsInTheListColumnAndRowOnly)
{
    wxWindow* start = m_window->FindWindow(ID_BUTTON);
    const wxSize listBefore = m_window->ListCtrl()->GetSize();
    const wxSize panelBefore = m_window->SidePanel()->GetSize();
    const wxSize startBefore = start->GetSize();

    m_window->SetSize(m_window->GetSize() + wxSize(200, 100));
    // Lays the sizers out now, so that the sizes read below are the new ones without waiting for
    // the event loop to deliver a size event.
    m_window->Layout();

    EXPECT_EQ(m_window->ListCtrl()->GetSize(), listBefore + wxSize(200, 100));
    EXPECT_EQ(m_window->SidePanel()->GetSize().x, panelBefore.x);
    EXPECT_EQ(m_window->SidePanel()->GetSize().y, panelBefore.y + 100);
    EXPECT_EQ(start->GetSize(), startBefore);

    wxWindow* quit = m_window->FindWindow(ID_BUTTON_QUIT);
    const wxRect client = m_window->GetClientRect();
    // Both edges come from GetRight, so the difference is exactly the 5 pixel border, which also
    // shows that Quit moved along with the right edge.
    EXPECT_EQ(quit->GetRect().GetRight(), client.GetRight() - 5);
}

// Looks each control up by identifier and checks its class and, where one is given, its label;
// then walks all controls to make sure that whatever lies outside the identifier range is a plain
// static one.
TEST_F(MainWindowTest, EveryWindowHasItsIdentifier)
{
    struct Expected { int id; wxClassInfo* type; const char* label; };
    const Expected expected[] = {
        {ID_DIRPICKERCTRL, wxCLASSINFO(wxDirPickerCtrl), nullptr},
        {ID_BUTTON, wxCLASSINFO(wxButton), "Start"},
        {ID_BUTTON_QUIT, wxCLASSINFO(wxButton), "Quit"},
        {ID_LISTCTRL, wxCLASSINFO(wxListCtrl), nullptr},
        {ID_HYPERLINKCTRL, wxCLASSINFO(wxGenericHyperlinkCtrl), "TALMOR"},
        {ID_CHECKBOX, wxCLASSINFO(wxCheckBox),
         "Include hidden files (requires re-processing)"},
        {ID_PANEL, wxCLASSINFO(wxPanel), nullptr},
    };
    EXPECT_EQ(m_window->GetId(), ID_MAINWINDOW);
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.id);
        wxWindow* window = m_window->FindWindow(e.id);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsKindOf(e.type));
        // A null label in the table means that the label is not checked, only the identifier and
        // the class.
        if (e.label)
        {
            EXPECT_EQ(window->GetLabel(), wxString(e.label));
        }
    }

    int statics = 0;
    for (wxWindow* control : Controls())
    {
        EXPECT_NE(control->GetId(), 10007);
        // Treats the identifiers from ID_DIRPICKERCTRL to ID_PANEL as one unbroken range, so a new
        // control numbered inside it passes here unnoticed, while one numbered outside it must be
        // wxID_STATIC.
        const bool known = control->GetId() >= ID_DIRPICKERCTRL &&
                           control->GetId() <= ID_PANEL;
        if (!known)
        {
            EXPECT_EQ(control->GetId(), wxID_STATIC) << control->GetLabel();
            ++statics;
        }
    }
    // 19 in all; adding or removing a static control anywhere in the window changes this sum.
    EXPECT_EQ(statics, 16 + 3);
}

// Collects only tooltips that are not empty and compares the whole map, so an extra tooltip fails
// the test just as a missing or changed one does.
TEST_F(MainWindowTest, ExactlyFiveControlsHaveTooltips)
{
    std::map<int, wxString> tips;
    for (wxWindow* control : Controls())
    {
        // A picker hands its tooltip on to the parts it is made of.
        wxPickerBase* picker = dynamic_cast<wxPickerBase*>(control);
        wxWindow* tipped = picker ? picker->GetPickerCtrl() : control;
        if (!tipped->GetToolTipText().empty())
            tips[control->GetId()] = tipped->GetToolTipText();
    }

    const std::map<int, wxString> expected = {
        {ID_DIRPICKERCTRL, wxT("Select starting folder to calculate size")},
        {ID_CHECKBOX, wxT("Should hidden files be included in the list")},
        {ID_BUTTON, wxT("Display inventory for selected folder")},
        {ID_HYPERLINKCTRL, wxT("Visit developers website")},
        {ID_BUTTON_QUIT, wxT("Quit this application")},
    };
    EXPECT_EQ(tips, expected);
}

// Reads the side panel's static texts in child order: 0 is the note, 1 the title, 2 to 10 the
// entries and 11 the hint. Creating them in another order breaks the test even if the panel looks
// the same.
TEST_F(MainWindowTest, LegendShowsTheNineClassesInTheirColours)
{
    struct Entry { const char* text; wxColour colour; };
    const Entry legend[] = {
        {"Folder > 10GB", wxColour(255, 0, 0)},
        {"Folder 1GB - 10GB", wxColour(160, 0, 0)},
        {"Folder < 1GB", wxColour(65, 131, 106)},
        {"File > 1GB", wxColour(0, 0, 255)},
        {"File 100MB - 1GB", wxColour(0, 0, 192)},
        {"File 10MB - 100MB", wxColour(0, 0, 96)},
        {"File 1MB - 10MB", wxColour(0, 0, 32)},
        {"File 10KB - 1MB", wxColour(63, 63, 63)},
        {"File < 10KB", wxColour(138, 138, 138)},
    };

    std::vector<wxStaticText*> texts;
    for (wxWindow* child : m_window->SidePanel()->GetChildren())
        if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
            texts.push_back(text);
    ASSERT_EQ(texts.size(), 12u); // note, title, nine entries, hint

    // The note and the hint are wrapped at 120 pixels.
    const auto unwrapped = [](wxStaticText* text) {
        // Wrapping puts a line break where a space was, so turning breaks back into spaces gives
        // the original sentence, wherever the font made it break.
        wxString label = text->GetLabel();
        label.Replace(wxT("\n"), wxT(" "));
        return label;
    };
    EXPECT_EQ(unwrapped(texts[0]),
              wxT("Please note that it may take some time to get results, "
                  "depending on a number of files."));
    EXPECT_EQ(texts[1]->GetLabel(), wxT("Legend:"));
    EXPECT_EQ(unwrapped(texts[11]),
              wxT("Double-click on a folder to drill down, use \"..\" to go "
                  "back to the parent folder"));
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(legend[i].text);
        // Entry i sits two places on, after the note and the title: i = 0 reads texts[2] and i = 8
        // reads texts[10].
        EXPECT_EQ(texts[i + 2]->GetLabel(), wxString(legend[i].text));
        EXPECT_EQ(texts[i + 2]->GetForegroundColour(), legend[i].colour);
    }
    // At least two breaks, so three lines or more: proof that the note really was wrapped.
    EXPECT_GT(texts[0]->GetLabel().Freq('\n'), 1u);
    // Each line is measured in the control's own font, so the limit holds whatever font the system
    // supplies.
    for (wxStaticText* wrapped : {texts[0], texts[11]})
        for (const wxString& line : wxSplit(wrapped->GetLabel(), '\n'))
            EXPECT_LE(wrapped->GetTextExtent(line).x, 120) << line;
}

TEST_F(MainWindowTest, EmphasisAndLinkFonts)
{
    wxWindow* start = m_window->FindWindow(ID_BUTTON);
    EXPECT_EQ(start->GetForegroundColour(), wxColour(128, 0, 0));

    // The title is found by its label, since static texts share one identifier.
    wxWindow* title = nullptr;
    for (wxWindow* child : m_window->SidePanel()->GetChildren())
        if (child->GetLabel() == wxT("Legend:"))
            title = child;
    ASSERT_NE(title, nullptr);

    for (wxWindow* emphasised : {start, title})
    {
        const wxFont font = emphasised->GetFont();
        EXPECT_EQ(font.GetPointSize(), 8);
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(font.GetFaceName(), wxT("Tahoma"));
    }

    const wxFont link = m_window->FindWindow(ID_HYPERLINKCTRL)->GetFont();
    EXPECT_EQ(link.GetPointSize(), 8);
    EXPECT_EQ(link.GetWeight(), wxFONTWEIGHT_NORMAL);
    // The generic hyperlink control underlines its font by default, so this holds only while the
    // window gives it another font.
    EXPECT_FALSE(link.GetUnderlined());

    const wxFont quit = m_window->FindWindow(ID_BUTTON_QUIT)->GetFont();
    EXPECT_NE(quit.GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(MainWindowTest, BottomRowTexts)
{
    // Holds the labels of direct children only; texts inside the side panel are not among them.
    // Presence is checked, not order or number.
    std::set<wxString> labels;
    for (wxWindow* control : m_window->GetChildren())
        labels.insert(control->GetLabel());
    EXPECT_TRUE(labels.count(wxT("Starting point:")));
    EXPECT_TRUE(labels.count(wxT("Vorlund ver.")));
    EXPECT_TRUE(labels.count(wxT("1.0.080812")));
}

// Uses no fixture, as the window must not be created here: the controls stay null until creation,
// while the image list, with two 16 by 16 images, exists from the constructor on.
TEST(MainWindowConstruction, DefaultConstructorOnlyInitialises)
{
    MainWindow window;
    EXPECT_EQ(window.DirPicker(), nullptr);
    EXPECT_EQ(window.HiddenCheckBox(), nullptr);
    EXPECT_EQ(window.ListCtrl(), nullptr);
    EXPECT_EQ(window.SidePanel(), nullptr);
    EXPECT_EQ(window.SummaryText(), nullptr);
    ASSERT_NE(window.ImageList(), nullptr);
    EXPECT_EQ(window.ImageList()->GetImageCount(), 2);
    EXPECT_EQ(window.ImageList()->GetSize(), wxSize(16, 16));
    EXPECT_EQ(window.NextId(), 0);
    EXPECT_TRUE(window.Items().empty());
}

// Icon names match exactly, case included; the bitmap lookup answers for no name tried here, not
// even the one that has an icon.
TEST_F(MainWindowTest, IconResourcesAnswerOnlyForFolder)
{
    const wxIcon folder = m_window->GetIconResource(wxT("folder"));
    ASSERT_TRUE(folder.IsOk());
    EXPECT_EQ(folder.GetSize(), wxSize(16, 16));
    // The title bar has the folder in every size drawn, to pick from.
    const wxIconBundle titleBar = m_window->GetIcons();
    ASSERT_EQ(titleBar.GetIconCount(), 6u);
    // Without FALLBACK_NONE the bundle could answer with an icon of another size, and a missing
    // size would go unnoticed.
    for (int size : {16, 20, 24, 32, 40, 48})
        EXPECT_TRUE(titleBar.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE).IsOk())
            << size;

    for (const char* name : {"Folder", "FOLDER", "file", "", "nothing"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_window->GetIconResource(name).IsOk());
    }
    for (const char* name : {"folder", "file", "anything"})
        EXPECT_FALSE(m_window->GetBitmapResource(name).IsOk());
}

// Sends the click from inside the modal loop; the loop must return the button's own identifier,
// which tells Quit from closing, and leave the window hidden.
TEST_F(MainWindowTest, QuitEndsTheModalLoopWithItsIdentifier)
{
    wxWindow* quit = m_window->FindWindow(ID_BUTTON_QUIT);
    const int result = RunModal([quit] {
        wxCommandEvent click(wxEVT_BUTTON, ID_BUTTON_QUIT);
        click.SetEventObject(quit);
        quit->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(result, ID_BUTTON_QUIT);
    EXPECT_FALSE(m_window->IsShown());
}

TEST_F(MainWindowTest, ClosingEndsTheLoopWithCancel)
{
    MainWindow* window = m_window;
    EXPECT_EQ(RunModal([window] { window->Close(); }), wxID_CANCEL);
}

// With no scan running, Escape must leave the dialog modal, though dialogs commonly treat it as
// Cancel.
TEST_F(MainWindowTest, EscapeDoesNotEndTheLoop)
{
    MainWindow* window = m_window;
    bool stillModal = false;
    const int result = RunModal([window, &stillModal] {
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(escape);
        // Read before EndModal, which would itself end the modal state.
        stillModal = window->IsModal();
        // The test has to end the loop itself, or RunModal would not return; 4242 differs from
        // wxID_CANCEL, so the result shows which call ended it.
        window->EndModal(4242);
    });
    EXPECT_TRUE(stillModal);
    EXPECT_EQ(result, 4242);
}

// Passes only if the toolkit's assertion is reported as one nonfatal test failure containing the
// message; otherwise failed assertions in other tests could go unnoticed.
TEST(AssertHandler, ToolkitAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("deliberate"), "deliberate");
}

} // namespace
