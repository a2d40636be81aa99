#include "resources/iconresources.h"

#ifdef __WXMSW__

// The icon groups FOLDER and FILE of vorlund.rc. Loaded at their own 16 by
// 16 pixels: at the default size Windows stretches them to its large icon
// size (32 by 32), which the list's 16-pixel image list shows cut into
// pieces.
wxIcon LoadIconResource(const wxString& name)
{
    wxIcon icon(name, wxBITMAP_TYPE_ICO_RESOURCE, 16, 16);
    return icon.IsOk() ? icon : wxNullIcon;
}

#else

#include "resources/file.xpm"
#include "resources/folder.xpm"

// Elsewhere the pictures are compiled in as XPM data.
wxIcon LoadIconResource(const wxString& name)
{
    if (name.IsSameAs(wxT("folder"), false))
        return wxIcon(folder_xpm);
    if (name.IsSameAs(wxT("file"), false))
        return wxIcon(file_xpm);
    return wxNullIcon;
}

#endif
