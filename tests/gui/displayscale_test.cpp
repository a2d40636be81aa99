// The window at the display's scale. Run as the display comes, and again
// at twice the scale (GDK_SCALE=2 on GTK, 192 DPI under Wine), where
// VORLUND_EXPECT_ICON_PIXELS says how many physical pixels the list's
// icons must have.
#include "windowfixture.h"

#include "resources/iconresources.h"
#include "support/temptree.h"

#include <wx/filepicker.h>
#include <wx/imaglist.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

class DisplayScaleTest : public WindowFixture
{
protected:
    // Physical pixels of the list's icons at the window's scale.
    int IconPixels() const
    {
        return static_cast<int>(std::lround(m_window->FromDIP(16) *
                                            m_window->GetContentScaleFactor()));
    }
};

// Two bitmaps are the same picture: same physical size, same pixels.
void ExpectSamePicture(const wxBitmap& shown, const wxBitmap& drawn)
{
    const wxImage a = shown.ConvertToImage(), b = drawn.ConvertToImage();
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            const bool clearA = a.HasAlpha() ? a.GetAlpha(x, y) < 128
                                             : a.IsTransparent(x, y);
            const bool clearB = b.HasAlpha() ? b.GetAlpha(x, y) < 128
                                             : b.IsTransparent(x, y);
            ASSERT_EQ(clearA, clearB) << "at " << x << "," << y;
            if (clearA)
                continue;
            ASSERT_EQ(wxColour(a.GetRed(x, y), a.GetGreen(x, y), a.GetBlue(x, y)),
                      wxColour(b.GetRed(x, y), b.GetGreen(x, y), b.GetBlue(x, y)))
                << "at " << x << "," << y;
        }
}

} // namespace

// Each size is a drawing of its own: the larger ones are not the 16-pixel
// picture enlarged, and the 16-pixel one is the original.
TEST(IconResources, EverySizeIsDrawnForItself)
{
    for (const char* name : {"folder", "file"})
    {
        SCOPED_TRACE(name);
        for (int size : {16, 20, 24, 32, 40, 48})
            EXPECT_EQ(LoadIconResource(name, size).GetSize(), wxSize(size, size));
        const wxImage small = wxBitmap(LoadIconResource(name, 16)).ConvertToImage();
        const wxImage large = wxBitmap(LoadIconResource(name, 32)).ConvertToImage();
        const wxImage doubled = small.Scale(32, 32, wxIMAGE_QUALITY_NEAREST);
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differing += large.GetRed(x, y) != doubled.GetRed(x, y) ||
                             large.GetBlue(x, y) != doubled.GetBlue(x, y);
        EXPECT_GT(differing, 32);
        // A size between the drawn ones is the next larger drawing, reduced.
        EXPECT_EQ(LoadIconResource(name, 28).GetSize(), wxSize(28, 28));
    }
    EXPECT_EQ(IconBundleResource(wxT("folder")).GetIconCount(), 6u);
    EXPECT_FALSE(LoadIconResource(wxT("nothing"), 32).IsOk());
}

TEST_F(DisplayScaleTest, ListImagesAreDrawnForTheScale)
{
    const int logical = m_window->FromDIP(16);
    const int pixels = IconPixels();
    if (const char* expected = std::getenv("VORLUND_EXPECT_ICON_PIXELS"))
    {
        ASSERT_EQ(pixels, std::atoi(expected)) << "the display's scale";
    }
    wxImageList* images = m_window->ImageList();
    EXPECT_EQ(m_window->ListCtrl()->GetImageList(wxIMAGE_LIST_SMALL), images);
    EXPECT_EQ(images->GetSize(), wxSize(logical, logical));
    ASSERT_EQ(images->GetImageCount(), 2);
    const char* names[] = {"folder", "file"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(names[i]);
        const wxBitmap shown = images->GetBitmap(i);
        ExpectSamePicture(shown, wxBitmap(LoadIconResource(names[i], pixels)));
    }
}

// After a scan at this scale: the sizes, the legend and the hint are whole,
// and the window fits on a 1920 by 1080 screen.
TEST_F(DisplayScaleTest, NothingIsCutAndTheWindowFits)
{
    TempTree tree;
    tree.File("big/disk.img", 11ULL << 30);
    tree.File("notes.txt", 700);
    m_window->Show();
    StartAt(tree.Root());
    InventoryListCtrl* list = m_window->ListCtrl();
    ASSERT_EQ(list->RowCount(), 2);
    ASSERT_EQ(list->RowSize(0), wxT("11.00 GB"));
    EXPECT_EQ(list->GetColumnWidth(1), m_window->FromDIP(150));
    const int sizeText = list->GetTextExtent(wxT("11.00 GB")).x;
    EXPECT_GE(list->GetColumnWidth(1), sizeText + m_window->FromDIP(12));

    for (wxWindow* child : m_window->SidePanel()->GetChildren())
    {
        wxStaticText* text = dynamic_cast<wxStaticText*>(child);
        if (!text)
            continue;
        SCOPED_TRACE(text->GetLabel().utf8_str().data());
        const wxSize best = text->GetBestSize(), size = text->GetSize();
        EXPECT_GE(size.x, best.x);
        EXPECT_GE(size.y, best.y);
    }
    // In physical pixels: GTK gives sizes in logical ones.
    const wxSize window = m_window->GetSize() * m_window->GetContentScaleFactor();
    EXPECT_LE(window.x, 1920);
    EXPECT_LE(window.y, 1080);
    m_window->Hide();
}
