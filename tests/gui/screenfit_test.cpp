// The window on whatever display it is given: after a Start it lies within
// the display's work area, every control the user sees is whole, none
// overlaps another, and the list has room for five rows. tests/CMakeLists.txt
// runs it on a table of displays (size and scale), each a virtual X server
// of that size under a window manager, and the Wayland test runs it under
// a Wayland compositor. Where VORLUND_EXPECT_WHOLE_LAYOUT is set, the
// display has room for the window as laid out by default, and the layout
// must be exactly that.
#include "windowfixture.h"

#include "core/text/sizeclass.h"
#include "support/temptree.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

namespace
{

std::string Describe(const wxWindow* window)
{
    std::ostringstream out;
    out << wxString(window->GetClassInfo()->GetClassName()).utf8_str().data() << " \""
        << window->GetLabel().utf8_str().data() << "\" at " << window->GetRect().x << ","
        << window->GetRect().y << " " << window->GetRect().width << "x"
        << window->GetRect().height;
    return out.str();
}

// A control whose whole text or picture must be in view: its size at least
// the one it asks for.
bool AsksForItsSize(const wxWindow* window)
{
    return dynamic_cast<const wxButton*>(window) || dynamic_cast<const wxCheckBox*>(window) ||
           dynamic_cast<const wxStaticText*>(window);
}

bool IsLegendLine(const wxWindow* window)
{
    for (const vorlund::LegendLine& line : vorlund::Legend())
        if (window->GetLabel() == wxGetTranslation(line.label))
            return true;
    return false;
}

class ScreenFitTest : public WindowFixture
{
protected:
    // Handles the window's events until the window manager (or the
    // compositor) has placed and sized it: its size the same for a while.
    void Settle()
    {
        wxStopWatch clock;
        wxRect last;
        int same = 0;
        while (clock.Time() < 5000 && same < 15)
        {
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const wxRect now = m_window->GetScreenRect();
            same = now == last ? same + 1 : 0;
            last = now;
        }
    }

    // Every control of `parent` in view is whole within `room` (its
    // parent's area) and overlaps no other of its kin.
    void ExpectWholeAndApart(const std::vector<wxWindow*>& kin, const wxRect& room)
    {
        for (size_t i = 0; i < kin.size(); ++i)
        {
            const wxWindow* control = kin[i];
            SCOPED_TRACE(Describe(control));
            EXPECT_TRUE(room.Contains(control->GetRect())) << "cut by its parent's edge";
            if (AsksForItsSize(control))
            {
                const wxSize best = control->GetBestSize(), size = control->GetSize();
                EXPECT_GE(size.x, best.x) << "narrower than its text";
                EXPECT_GE(size.y, best.y) << "lower than its text";
            }
            for (size_t j = i + 1; j < kin.size(); ++j)
                EXPECT_FALSE(control->GetRect().Intersects(kin[j]->GetRect()))
                    << "overlaps " << Describe(kin[j]);
        }
    }

    static std::vector<wxWindow*> ShownChildren(const wxWindow* parent)
    {
        std::vector<wxWindow*> shown;
        for (wxWindow* child : parent->GetChildren())
            if (child->IsShown() && !child->IsTopLevel())
                shown.push_back(child);
        return shown;
    }
};

} // namespace

TEST_F(ScreenFitTest, EveryControlIsWholeOnTheDisplay)
{
    TempTree tree;
    for (const char* folder : {"Music", "Photos", "Projects", "Videos"})
        tree.File(std::string(folder) + "/a.bin", 3 << 20);
    for (const char* file : {"notes.txt", "report.pdf", "song.flac"})
        tree.File(file, 70000);
    m_window->Show();
    StartAt(tree.Root());
    InventoryListCtrl* list = m_window->ListCtrl();
    ASSERT_EQ(list->RowCount(), 7);
    Settle();

    const wxRect area = wxDisplay(m_window).GetClientArea();
    const wxRect window = m_window->GetScreenRect();
    std::printf("display's work area %dx%d at %d,%d; window %dx%d at %d,%d; client %dx%d\n",
                area.width, area.height, area.x, area.y, window.width, window.height, window.x,
                window.y, m_window->GetClientSize().x, m_window->GetClientSize().y);
    // Where the toolkit cannot know where the window is (a Wayland
    // session), its size must fit.
    EXPECT_LE(window.width, area.width);
    EXPECT_LE(window.height, area.height);
    if (window.GetPosition() != wxPoint(0, 0))
    {
        EXPECT_TRUE(area.Contains(window)) << "the window leaves the work area";
    }

    {
        SCOPED_TRACE("the window's controls");
        ExpectWholeAndApart(ShownChildren(m_window), wxRect(m_window->GetClientSize()));
    }
    {
        // The side panel may scroll its texts up and down, never sideways.
        SCOPED_TRACE("the side panel's texts");
        wxScrolledWindow* panel = dynamic_cast<wxScrolledWindow*>(m_window->SidePanel());
        ASSERT_TRUE(panel);
        const wxSize client = panel->GetClientSize(), virtualSize = panel->GetVirtualSize();
        int unitX = 0, unitY = 0;
        panel->GetScrollPixelsPerUnit(&unitX, &unitY);
        const bool scrolls = virtualSize.y > client.y;
        if (scrolls)
        {
            EXPECT_GT(unitY, 0) << "taller than its room, and it does not scroll";
        }
        ExpectWholeAndApart(ShownChildren(panel),
                            wxRect(0, 0, client.x, scrolls ? virtualSize.y : client.y));
    }
    {
        // The field keeps room for a path, its button is whole.
        SCOPED_TRACE("the folder picker");
        wxTextCtrl* field = m_window->DirPicker()->GetTextCtrl();
        ASSERT_TRUE(field);
        EXPECT_GE(field->GetSize().x, m_window->FromDIP(120));
        ExpectWholeAndApart(ShownChildren(m_window->DirPicker()),
                            wxRect(m_window->DirPicker()->GetClientSize()));
    }
    // The list has room for five rows below its header.
    const wxRect row = [&] {
        wxRect rect;
        list->GetItemRect(0, rect);
        return rect;
    }();
    ASSERT_GT(row.height, 0);
    const int rowsHeight = list->RowsWindow() ? list->RowsWindow()->GetClientSize().y
                                              : list->GetClientSize().y - row.y;
    EXPECT_GE(rowsHeight, 5 * row.height) << "the list shows fewer than five rows";

    if (std::getenv("VORLUND_EXPECT_WHOLE_LAYOUT"))
    {
        SCOPED_TRACE("a display with room for the whole layout");
        EXPECT_EQ(list->GetMinSize(), m_window->FromDIP(wxSize(480, 340)));
        EXPECT_EQ(m_window->DirPicker()->GetMinSize().x, m_window->FromDIP(420));
        // The legend in one column, each line under the one before.
        int x = -1, y = -1;
        for (wxWindow* child : m_window->SidePanel()->GetChildren())
        {
            if (!IsLegendLine(child))
                continue;
            if (x >= 0)
            {
                EXPECT_EQ(child->GetPosition().x, x);
            }
            EXPECT_GT(child->GetPosition().y, y);
            x = child->GetPosition().x;
            y = child->GetPosition().y;
        }
        EXPECT_FALSE(dynamic_cast<wxScrolledWindow*>(m_window->SidePanel())->HasScrollbar(wxVERTICAL));
    }
    if (const char* file = std::getenv("VORLUND_SCREENSHOT"))
    {
        // The screen as the user sees it, for a person to look at: from
        // the X server, or from the Wayland compositor.
        const bool wayland = std::getenv("GDK_BACKEND") &&
                             std::string(std::getenv("GDK_BACKEND")) == "wayland";
        const std::string command =
            (wayland ? "grim '" : "import -window root '") + std::string(file) + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    m_window->Hide();
}
