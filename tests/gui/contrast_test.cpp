// Every coloured text of the window, read off a screenshot of the real
// window under the current theme (the suite runs under a light and a dark
// one): its colour must stand out from the pixels behind it by at least
// 3:1 (WCAG 2 contrast of relative luminances).
#include "windowfixture.h"

#include "support/temptree.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/hyperlink.h> // before its generic part
#include <wx/generic/hyperlink.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace
{

double Channel(unsigned char value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& colour)
{
    return 0.2126 * Channel(colour.Red()) + 0.7152 * Channel(colour.Green()) +
           0.0722 * Channel(colour.Blue());
}

double Contrast(const wxColour& a, const wxColour& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One coloured text: where it is on the screen and the colour it is
// drawn in.
struct ColouredText
{
    wxString what;
    wxRect screen;
    wxColour colour;
};

// What a screenshot shows inside one rectangle.
struct Area
{
    wxColour background; // the most common colour
    int textPixels = 0;  // pixels of the text's own colour
};

Area Measure(const wxImage& shot, const wxRect& rect, const wxColour& text)
{
    std::map<unsigned long, int> counts;
    Area area;
    const wxRect inside = rect.Intersect(wxRect(0, 0, shot.GetWidth(), shot.GetHeight()));
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y)
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x)
        {
            const wxColour pixel(shot.GetRed(x, y), shot.GetGreen(x, y),
                                 shot.GetBlue(x, y));
            ++counts[pixel.GetRGB()];
            if (pixel == text)
                ++area.textPixels;
        }
    unsigned long most = 0;
    int best = -1;
    for (const auto& count : counts)
        if (count.second > best)
            most = count.first, best = count.second;
    area.background.SetRGB(static_cast<wxUint32>(most));
    return area;
}

class ContrastTest : public WindowFixture
{
protected:
    // A folder whose listing has a row of every size class, below the
    // starting folder so that it has a "go back" row too.
    void FillAndShow()
    {
        const unsigned long long MB = 1ULL << 20, GB = 1ULL << 30;
        m_tree.File("top/sub/huge/f", 11 * GB);
        m_tree.File("top/sub/large/f", 2 * GB);
        m_tree.File("top/sub/small/f", 1);
        m_tree.File("top/sub/f1", 2 * GB);
        m_tree.File("top/sub/f2", 200 * MB);
        m_tree.File("top/sub/f3", 20 * MB);
        m_tree.File("top/sub/f4", 2 * MB);
        m_tree.File("top/sub/f5", 20 * 1024);
        m_tree.File("top/sub/f6", 100);

        m_window->DirPicker()->SetPath(wxString::FromUTF8(m_tree.Path("top")));
        wxCommandEvent click(wxEVT_BUTTON, ID_BUTTON);
        m_window->GetEventHandler()->ProcessEvent(click);
        wxListEvent open(wxEVT_LIST_ITEM_ACTIVATED, ID_LISTCTRL);
        open.m_itemIndex = m_window->ListCtrl()->FindRow(wxT("sub"));
        m_window->ListCtrl()->GetEventHandler()->ProcessEvent(open);
        ASSERT_EQ(m_window->ListCtrl()->RowCount(), 10);
        m_window->Show();
    }

    std::vector<ColouredText> Texts() const
    {
        std::vector<ColouredText> texts;
        wxWindow* start = m_window->FindWindow(ID_BUTTON);
        texts.push_back({wxT("Start"), start->GetScreenRect(),
                         start->GetForegroundColour()});
        for (wxWindow* child : m_window->SidePanel()->GetChildren())
        {
            wxStaticText* text = dynamic_cast<wxStaticText*>(child);
            const bool legend = text && (text->GetLabel().StartsWith(wxT("Folder ")) ||
                                         text->GetLabel().StartsWith(wxT("File ")));
            if (legend)
                texts.push_back({text->GetLabel(), text->GetScreenRect(),
                                 text->GetForegroundColour()});
        }
        wxGenericHyperlinkCtrl* link =
            dynamic_cast<wxGenericHyperlinkCtrl*>(m_window->FindWindow(ID_HYPERLINKCTRL));
        if (link)
            texts.push_back({wxT("link"), link->GetScreenRect(), link->GetNormalColour()});
        InventoryListCtrl* list = m_window->ListCtrl();
        for (long row = 0; row < list->RowCount(); ++row)
        {
            wxRect rect;
            list->GetItemRect(row, rect);
            rect.SetPosition(list->ClientToScreen(rect.GetPosition()));
            texts.push_back({wxT("row ") + list->RowName(row) + wxT(" ") + list->RowSize(row),
                             rect, list->RowColour(row)});
        }
        return texts;
    }

    // A screenshot of the whole screen once every text shows in its colour
    // (or after a few seconds of waiting for the window to be drawn).
    wxImage Screenshot(const std::vector<ColouredText>& texts)
    {
        const wxString file = wxString::FromUTF8(m_tree.Path("shot.png"));
        wxImage shot;
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            for (int i = 0; i < 5; ++i)
                wxTheApp->Yield();
            const std::string command =
                "import -window root '" + file.ToStdString() + "'";
            if (std::system(command.c_str()) != 0 || !shot.LoadFile(file, wxBITMAP_TYPE_PNG))
                continue;
            bool drawn = true;
            for (const ColouredText& text : texts)
                drawn = drawn && Measure(shot, text.screen, text.colour).textPixels > 0;
            if (drawn)
                break;
            wxMilliSleep(100);
        }
        return shot;
    }

    void Keep(const wxImage& shot) const
    {
        const char* folder = std::getenv("VORLUND_SCREENSHOTS");
        if (!folder || !*folder)
            return;
        const char* theme = std::getenv("GTK_THEME");
        wxString name = theme && *theme ? wxString(theme) : wxString(wxT("default"));
        name.Replace(wxT(":"), wxT("-"));
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        shot.GetSubImage(m_window->GetScreenRect().Intersect(
                             wxRect(0, 0, shot.GetWidth(), shot.GetHeight())))
            .SaveFile(wxString(folder) + wxT("/window-") + name + wxT(".png"),
                      wxBITMAP_TYPE_PNG);
    }

    TempTree m_tree;
};

TEST_F(ContrastTest, EveryColouredTextStandsOutFromItsBackground)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    FillAndShow();
    const std::vector<ColouredText> texts = Texts();
    ASSERT_EQ(texts.size(), 1u + 9u + 1u + 10u); // Start, legend, link, rows
    const wxImage shot = Screenshot(texts);
    ASSERT_TRUE(shot.IsOk());
    Keep(shot);

    for (const ColouredText& text : texts)
    {
        SCOPED_TRACE(text.what.utf8_str().data());
        const Area area = Measure(shot, text.screen, text.colour);
        EXPECT_GT(area.textPixels, 0) << "not drawn in its colour";
        const double contrast = Contrast(text.colour, area.background);
        EXPECT_GE(contrast, 3.0)
            << "colour " << text.colour.GetAsString(wxC2S_HTML_SYNTAX)
            << " on " << area.background.GetAsString(wxC2S_HTML_SYNTAX);
        std::printf("contrast %5.2f  %s\n", contrast, text.what.utf8_str().data());
    }
}

} // namespace
