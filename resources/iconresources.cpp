#include "resources/iconresources.h"

#include <wx/image.h>

#include <cmath>

namespace
{

// The sizes the pictures are drawn at, smallest first.
const int kDrawnSizes[] = {16, 20, 24, 32, 40, 48};

} // namespace

#ifdef __WXMSW__

// The icon groups FOLDER and FILE of vorlund.rc hold every drawn size;
// Windows picks the image of the size asked for, or scales the nearest one.
// Without a size it would take its large icon size (32 by 32) for the list's
// small images.
wxIcon LoadIconResource(const wxString& name, int pixels)
{
    wxIcon icon(name, wxBITMAP_TYPE_ICO_RESOURCE, pixels, pixels);
    return icon.IsOk() ? icon : wxNullIcon;
}

#else

#include "resources/file.xpm"
#include "resources/file20.xpm"
#include "resources/file24.xpm"
#include "resources/file32.xpm"
#include "resources/file40.xpm"
#include "resources/file48.xpm"
#include "resources/folder.xpm"
#include "resources/folder20.xpm"
#include "resources/folder24.xpm"
#include "resources/folder32.xpm"
#include "resources/folder40.xpm"
#include "resources/folder48.xpm"

namespace
{

// The drawn size to show at `pixels`: that size, else the next larger one.
int DrawnSizeFor(int pixels)
{
    for (int size : kDrawnSizes)
        if (size >= pixels)
            return size;
    return kDrawnSizes[sizeof kDrawnSizes / sizeof kDrawnSizes[0] - 1];
}

// Elsewhere the pictures are compiled in as XPM data.
const char* const* XpmOf(const wxString& name, int size)
{
    const bool folder = name.IsSameAs(wxT("folder"), false);
    if (!folder && !name.IsSameAs(wxT("file"), false))
        return nullptr;
    switch (size)
    {
    case 20: return folder ? folder20_xpm : file20_xpm;
    case 24: return folder ? folder24_xpm : file24_xpm;
    case 32: return folder ? folder32_xpm : file32_xpm;
    case 40: return folder ? folder40_xpm : file40_xpm;
    case 48: return folder ? folder48_xpm : file48_xpm;
    default: return folder ? folder_xpm : file_xpm;
    }
}

} // namespace

wxIcon LoadIconResource(const wxString& name, int pixels)
{
    const char* const* xpm = XpmOf(name, DrawnSizeFor(pixels));
    if (!xpm)
        return wxNullIcon;
    wxIcon icon(xpm);
    if (icon.GetWidth() == pixels)
        return icon;
    wxImage scaled = icon.ConvertToImage().Scale(pixels, pixels,
                                                 wxIMAGE_QUALITY_HIGH);
    wxIcon sized;
    sized.CopyFromBitmap(wxBitmap(scaled));
    return sized;
}

#endif

wxBitmap IconBitmapFor(const wxString& name, int logical, double scale)
{
    const int pixels = static_cast<int>(std::lround(logical * scale));
    const wxIcon icon = LoadIconResource(name, pixels);
    if (!icon.IsOk())
        return wxNullBitmap;
    wxBitmap bitmap(icon);
    if (scale != 1.0)
        bitmap = wxBitmap(bitmap.ConvertToImage(), -1, scale);
    return bitmap;
}

wxIconBundle IconBundleResource(const wxString& name)
{
    wxIconBundle bundle;
    for (int size : kDrawnSizes)
    {
        const wxIcon icon = LoadIconResource(name, size);
        if (icon.IsOk())
            bundle.AddIcon(icon);
    }
    return bundle;
}
